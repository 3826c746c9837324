#pragma once

#include <msgpack.hpp>

#include <cstdint>
#include <string>

#include "relay/core/rpc/blob.h"

namespace msgpack {
namespace myrpc {

/// Packs in the raw family only: text and byte blobs are raw values (fix raw,
/// raw 16, raw 32), never str 8, bin or ext, which older peers cannot read.
class RawPacker {
public:
    /// Room an outgoing message starts with.
    static constexpr std::size_t kInitialBytes = 8192;

    RawPacker() : buffer_(kInitialBytes), packer_(buffer_) {}

    RawPacker& array(uint32_t n) {
        packer_.pack_array(n);
        return *this;
    }
    RawPacker& nil() {
        packer_.pack_nil();
        return *this;
    }
    RawPacker& raw(const char* data, std::size_t length) {
        packer_.pack_v4raw(static_cast<uint32_t>(length));
        packer_.pack_v4raw_body(data, static_cast<uint32_t>(length));
        return *this;
    }
    RawPacker& value(const std::string& text) { return raw(text.data(), text.size()); }
    RawPacker& value(const char* text) { return raw(text, std::char_traits<char>::length(text)); }
    RawPacker& value(const Kesp::blob& b) { return raw(reinterpret_cast<const char*>(b.data()), b.size()); }
    RawPacker& value(bool b) {
        if (b) {
            packer_.pack_true();
        } else {
            packer_.pack_false();
        }
        return *this;
    }
    RawPacker& value(int32_t v) {
        packer_.pack_int32(v);
        return *this;
    }
    RawPacker& value(int64_t v) {
        packer_.pack_int64(v);
        return *this;
    }
    RawPacker& value(uint32_t v) {
        packer_.pack_uint32(v);
        return *this;
    }
    RawPacker& value(uint8_t v) {
        packer_.pack_uint8(v);
        return *this;
    }

    const char* data() const { return buffer_.data(); }
    std::size_t size() const { return buffer_.size(); }

private:
    msgpack::sbuffer buffer_;
    msgpack::packer<msgpack::sbuffer> packer_;
};

}  // namespace myrpc
}  // namespace msgpack
