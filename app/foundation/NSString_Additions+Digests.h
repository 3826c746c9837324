#pragma once

// Base64 and hexadecimal digests of texts (the image loader's Basic
// authorisation header, firmware image checks).

#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

/// RFC 4648 Base64, standard alphabet, "=" padding, no line breaks.
std::string base64StringforData(const pf::Data& data);
/// SHA-256 of the text's UTF-8 bytes, 64 lower-case hexadecimal digits.
std::string SHA256(std::string_view text);
/// MD5 of the text's UTF-8 bytes up to the first zero byte (the text as a C
/// string), 32 upper-case hexadecimal digits.
std::string MD5String(std::string_view text);
