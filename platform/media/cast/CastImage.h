#pragma once

#include <string>

namespace pf {

/// An image of media metadata: its address and its size in pixels (0: not given).
struct CastImage {
    std::string url;
    long width = 0;
    long height = 0;

    bool operator==(const CastImage&) const = default;
};

}  // namespace pf
