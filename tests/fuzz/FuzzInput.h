#pragma once

// Splitting one fuzz input into the several pieces a target feeds to its
// parser, so seeds stay readable text: pieces are separated by a newline,
// and the last piece takes the rest (newlines included).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline std::vector<std::string> pieces(const std::uint8_t* data, std::size_t size, std::size_t count) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> out;
    while (out.size() + 1 < count) {
        std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) break;
        out.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    out.emplace_back(rest);
    out.resize(count);
    return out;
}

}  // namespace fuzz
