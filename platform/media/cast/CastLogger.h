#pragma once

#include <functional>
#include <string_view>

namespace pf {

/// Where the kit's own log lines go: to the sink an application installs,
/// or nowhere. Main thread only.
class CastLogger {
public:
    using Sink = std::function<void(std::string_view function, std::string_view message)>;

    static void setSink(Sink sink);
    static void log(std::string_view function, std::string_view message);
};

}  // namespace pf
