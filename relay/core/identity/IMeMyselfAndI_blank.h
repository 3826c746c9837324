#pragma once

#include "relay/core/identity/IMeMyselfAndI.h"

namespace Kesp {

/// The identity store of a program without a built-in identity: every
/// operation fails (status 1) and changes nothing.
class IMeMyselfAndI_blank : public IMeMyselfAndI {
public:
    int myCertificate_impl(IMM_blob&) override { return 1; }
    int myID_impl(IMM_blob&) override { return 1; }
    int myPrivateKey_impl(IMM_blob&) override { return 1; }
    int mySerialNumber_impl(IMM_blob&) override { return 1; }
    int setMyID_impl(const IMM_blob&) override { return 1; }
    int setMyCertificateAndPrivateKey_impl(const IMM_blob&, const IMM_blob&) override { return 1; }
    int setMySerialNumber_impl(const IMM_blob&) override { return 1; }
};

}  // namespace Kesp
