/*
 * Decodes and encodes percent escapes in text, byte by byte when encoding.
 */
#include "app/core/internal/VLItemText.h"

#include "platform/foundation/PercentEncoding.h"

namespace vlitem {

std::string decodedURLString(std::string_view text) {
    return pf::stringByRemovingPercentEncoding(text).value_or(std::string(text));
}

std::string encodedURLParameterString(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '~';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high four bits give the first digit and the low four the second: "/" is 0x2F and
            // becomes %2F. The unsigned byte keeps both indexes within 0 to 15.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace vlitem
