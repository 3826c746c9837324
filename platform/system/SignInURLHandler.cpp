/*
 * Records each URL it is handed and claims those whose scheme equals the registered one. The
 * scheme and the record are shared by the whole process, and one mutex guards both.
 */
#include "platform/system/SignInURLHandler.h"

#include <mutex>

namespace pf {

namespace {
std::mutex gSignInURLHandlerMutex;
std::string gScheme;
std::vector<SignInURLHandler::Call> gCalls;
}  // namespace

bool SignInURLHandler::handleURL(const URLPtr& url, const std::string& sourceApplication, const Value& annotation) {
    std::lock_guard lock(gSignInURLHandlerMutex);
    // Recorded before the decision, so unclaimed URLs are listed too; a null URL is kept as an
    // empty string.
    gCalls.push_back({url ? url->absoluteString() : std::string(), sourceApplication, annotation});
    // With no scheme registered nothing is claimed.
    return url && !gScheme.empty() && url->scheme() == gScheme;
}

void SignInURLHandler::setCallbackScheme(const std::string& scheme) {
    std::lock_guard lock(gSignInURLHandlerMutex);
    gScheme = scheme;
}

std::vector<SignInURLHandler::Call> SignInURLHandler::calls() {
    std::lock_guard lock(gSignInURLHandlerMutex);
    return gCalls;
}

void SignInURLHandler::resetForTesting() {
    std::lock_guard lock(gSignInURLHandlerMutex);
    gScheme.clear();
    gCalls.clear();
}

}  // namespace pf
