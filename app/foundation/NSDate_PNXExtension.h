#pragma once

#include <string>

#include "platform/foundation/Date.h"

/// The date as HTTP headers write it: "Thu, 14 Jul 2016 09:05:03 GMT".
std::string rfc1123String(pf::Date date);
