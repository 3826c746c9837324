#pragma once

#include "relay/core/buffer/tqDynaByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace Kesp {

class tqUCTokenBase;

/// Builds one outgoing credentials message: 'G', the 24-bit body length,
/// the code, the fields, then the padding field that makes the whole
/// message a multiple of 16 bytes.
class tqTokenByteBuffer : public tqDynaByteBuffer {
public:
    static constexpr size_t kHeaderSize = 8;
    static constexpr int kInitialCapacity = 256;

    tqTokenByteBuffer();
    bool packTokens(const std::string& code, std::initializer_list<tqUCTokenBase*> fields);
};

}  // namespace Kesp
