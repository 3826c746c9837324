#pragma once

#include <string>

#include "platform/foundation/Value.h"

/// MD5 of all the bytes, 32 lower-case hexadecimal digits: the letter case
/// the device announces firmware digests in.
std::string MD5(const pf::Data& data);
