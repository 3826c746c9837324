#pragma once

#include "relay/core/identity/IMM_blob.h"

namespace Kesp {

class ICertificate;
class IKey;

/// The process-wide store of this machine's own identity. Statuses: 0 success,
/// any other value failure.
class IMeMyselfAndI {
public:
    /// The instance, made on first use; every call adds one to the use count.
    static IMeMyselfAndI* GetInstance();
    /// Gives back an instance from GetInstance; the last one destroys it.
    static void FreeInstance(IMeMyselfAndI* instance);

    int myCertificate(ICertificate& output);
    int myPrivateKey(IKey& output);

    virtual int myCertificate_impl(IMM_blob& output) = 0;
    virtual int myID_impl(IMM_blob& output) = 0;
    virtual int myPrivateKey_impl(IMM_blob& output) = 0;
    virtual int mySerialNumber_impl(IMM_blob& output) = 0;
    virtual int setMyID_impl(const IMM_blob& id) = 0;
    virtual int setMyCertificateAndPrivateKey_impl(const IMM_blob& certificate, const IMM_blob& privateKey) = 0;
    virtual int setMySerialNumber_impl(const IMM_blob& serialNumber) = 0;
    virtual ~IMeMyselfAndI() = default;
};

}  // namespace Kesp
