#pragma once

// The account sign-in library's URL callback: the application hands every
// URL it is asked to open to it first. Headless there is no library: the
// handler records what it was given and claims only the URLs whose scheme a
// test registered as its callback scheme.

#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace pf {

class SignInURLHandler {
public:
    struct Call {
        std::string url;
        std::string sourceApplication;
        Value annotation;
    };
    /// True when the URL was the sign-in callback.
    static bool handleURL(const URLPtr& url, const std::string& sourceApplication, const Value& annotation);
    static void setCallbackScheme(const std::string& scheme);
    static std::vector<Call> calls();
    static void resetForTesting();
};

}  // namespace pf
