#pragma once

#include <msgpack.hpp>

#include <cstdint>
#include <string>

namespace Kesp {

// Readers of interface replies: an array whose leading elements have the
// listed types; missing ones keep their defaults, extra ones are ignored.
// False when the reply is not an array or an element has another type.
class ArrayReader {
public:
    explicit ArrayReader(const msgpack::object& o) : o_(o) {}
    bool isArray() const { return o_.type == msgpack::type::ARRAY; }
    bool text(uint32_t i, std::string& out) const {
        if (i >= o_.via.array.size) return true;
        const msgpack::object& e = o_.via.array.ptr[i];
        if (e.type == msgpack::type::STR) {
            out.assign(e.via.str.ptr, e.via.str.size);
        } else if (e.type == msgpack::type::BIN) {
            out.assign(e.via.bin.ptr, e.via.bin.size);
        } else {
            return false;
        }
        return true;
    }
    bool integer(uint32_t i, int32_t& out) const {
        if (i >= o_.via.array.size) return true;
        const msgpack::object& e = o_.via.array.ptr[i];
        if (e.type != msgpack::type::POSITIVE_INTEGER && e.type != msgpack::type::NEGATIVE_INTEGER) return false;
        try {
            out = e.as<int32_t>();
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }
    bool flag(uint32_t i, bool& out) const {
        if (i >= o_.via.array.size) return true;
        const msgpack::object& e = o_.via.array.ptr[i];
        if (e.type != msgpack::type::BOOLEAN) return false;
        out = e.via.boolean;
        return true;
    }

private:
    const msgpack::object& o_;
};

}  // namespace Kesp
