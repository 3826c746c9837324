#pragma once

#include "relay/core/buffer/tqMappedByteBuffer.h"

#include <initializer_list>
#include <string>

namespace Kesp {

class tqUCTokenBase;

/// One received credentials message, mapped where it was received.
class tqTokenMappedByteBuffer : public tqMappedByteBuffer {
public:
    tqTokenMappedByteBuffer() : tqMappedByteBuffer(nullptr, 0) {}
    tqTokenMappedByteBuffer(uint8_t* p, int length);
    /// The code, and the fields: each expected one and the padding, each once, nothing else.
    bool unpackTokens(std::string& code, std::initializer_list<tqUCTokenBase*> fields) const;
};

}  // namespace Kesp
