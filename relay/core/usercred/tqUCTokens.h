#pragma once

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/serialize/TlvTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kesp {

class tqByteBuffer;

/// Describes one field of a credentials message: its tag, its type code and
/// the caller's value.
class tqUCTokenBase {
public:
    tqUCTokenBase(uint32_t tag, uint32_t type) : tag_(tag), type_(type) {}
    virtual ~tqUCTokenBase() = default;
    virtual void* getPointer() = 0;
    uint32_t tag() const { return tag_; }
    uint32_t type() const { return type_; }

private:
    uint32_t tag_;
    uint32_t type_;
};

class tqUCTokenWriteString : public tqUCTokenBase {
public:
    tqUCTokenWriteString(uint32_t tag, const std::string& v) : tqUCTokenBase(tag, TQ_TYPE_STRING), v_(v) {}
    void* getPointer() override { return const_cast<std::string*>(&v_); }

private:
    const std::string& v_;
};

class tqUCTokenWriteByteBuffer : public tqUCTokenBase {
public:
    tqUCTokenWriteByteBuffer(uint32_t tag, const tqByteBuffer& v) : tqUCTokenBase(tag, TQ_TYPE_BYTEBUFFER), v_(v) {}
    void* getPointer() override { return const_cast<tqByteBuffer*>(&v_); }

private:
    const tqByteBuffer& v_;
};

class tqUCTokenWriteUint32 : public tqUCTokenBase {
public:
    tqUCTokenWriteUint32(uint32_t tag, uint32_t v) : tqUCTokenBase(tag, TQ_TYPE_UINT32), v_(v) {}
    void* getPointer() override { return &v_; }

private:
    uint32_t v_;
};

class tqUCTokenReadString : public tqUCTokenBase {
public:
    tqUCTokenReadString(uint32_t tag, std::string& v) : tqUCTokenBase(tag, TQ_TYPE_STRING), v_(v) {}
    void* getPointer() override { return &v_; }

private:
    std::string& v_;
};

class tqUCTokenReadByteBuffer : public tqUCTokenBase {
public:
    tqUCTokenReadByteBuffer(uint32_t tag, tqByteBuffer& v) : tqUCTokenBase(tag, TQ_TYPE_BYTEBUFFER), v_(v) {}
    void* getPointer() override { return &v_; }

private:
    tqByteBuffer& v_;
};

class tqUCTokenReadUint32 : public tqUCTokenBase {
public:
    tqUCTokenReadUint32(uint32_t tag, uint32_t& v) : tqUCTokenBase(tag, TQ_TYPE_UINT32), v_(v) {}
    void* getPointer() override { return &v_; }

private:
    uint32_t& v_;
};

class tqUCTokenReadByteBufferList : public tqUCTokenBase {
public:
    tqUCTokenReadByteBufferList(uint32_t tag, std::vector<tqDynaByteBuffer>& v)
        : tqUCTokenBase(tag, TQ_TYPE_BUFFERLIST), v_(v) {}
    void* getPointer() override { return &v_; }

private:
    std::vector<tqDynaByteBuffer>& v_;
};

// One class per field, with its fixed tag.
#define KESP_UC_TOKEN(Name, Base, Tag, ValueType)           \
    class Name : public Base {                              \
    public:                                                 \
        explicit Name(ValueType v) : Base(tqTag(Tag), v) {} \
    };

KESP_UC_TOKEN(tqUCTokenEmailWrite, tqUCTokenWriteString, "EMAL", const std::string&)
KESP_UC_TOKEN(tqUCTokenHintWrite, tqUCTokenWriteString, "HINT", const std::string&)
KESP_UC_TOKEN(tqUCTokenLocalesWrite, tqUCTokenWriteString, "LOCA", const std::string&)
KESP_UC_TOKEN(tqUCTokenLocalesRead, tqUCTokenReadString, "LOCA", std::string&)
KESP_UC_TOKEN(tqUCTokenPublicKeyWrite, tqUCTokenWriteByteBuffer, "PUBK", const tqByteBuffer&)
KESP_UC_TOKEN(tqUCTokenAccessKeyWrite, tqUCTokenWriteByteBuffer, "AKEY", const tqByteBuffer&)
KESP_UC_TOKEN(tqUCTokenCertificateRead, tqUCTokenReadByteBuffer, "CERT", tqByteBuffer&)
KESP_UC_TOKEN(tqUCTokenPrivateKeyWrite, tqUCTokenWriteByteBuffer, "BLOB", const tqByteBuffer&)
KESP_UC_TOKEN(tqUCTokenPrivateKeyRead, tqUCTokenReadByteBuffer, "BLOB", tqByteBuffer&)
KESP_UC_TOKEN(tqUCTokenDeviceListWrite, tqUCTokenWriteByteBuffer, "BLOB", const tqByteBuffer&)
KESP_UC_TOKEN(tqUCTokenDeviceListRead, tqUCTokenReadByteBuffer, "BLOB", tqByteBuffer&)
KESP_UC_TOKEN(tqUCTokenVersionWrite, tqUCTokenWriteUint32, "VERS", uint32_t)
KESP_UC_TOKEN(tqUCTokenVersionRead, tqUCTokenReadUint32, "VERS", uint32_t&)
KESP_UC_TOKEN(tqUCTokenUserIDWrite, tqUCTokenWriteString, "USEI", const std::string&)
KESP_UC_TOKEN(tqUCTokenConfirmationCodeWrite, tqUCTokenWriteString, "CONF", const std::string&)
KESP_UC_TOKEN(tqUCTokenUserMinRead, tqUCTokenReadUint32, "USMN", uint32_t&)
KESP_UC_TOKEN(tqUCTokenUserMaxRead, tqUCTokenReadUint32, "USMX", uint32_t&)
KESP_UC_TOKEN(tqUCTokenDeviceMinRead, tqUCTokenReadUint32, "DVMN", uint32_t&)
KESP_UC_TOKEN(tqUCTokenDeviceMaxRead, tqUCTokenReadUint32, "DVMX", uint32_t&)
KESP_UC_TOKEN(tqUCTokenInviteIDWrite, tqUCTokenWriteUint32, "IVID", uint32_t)
KESP_UC_TOKEN(tqUCTokenAnonymousInviteIDWrite, tqUCTokenWriteString, "AIID", const std::string&)
KESP_UC_TOKEN(tqUCTokenInviteAccessKeyWrite, tqUCTokenWriteByteBuffer, "AIAK", const tqByteBuffer&)
KESP_UC_TOKEN(tqUCTokenInvitationListRead, tqUCTokenReadByteBufferList, "GAIL", std::vector<tqDynaByteBuffer>&)
KESP_UC_TOKEN(tqUCTokenStatusRead, tqUCTokenReadUint32, "STAT", uint32_t&)

#undef KESP_UC_TOKEN

}  // namespace Kesp
