/*
 * Works out the application's root folder once, keeps it under a mutex, and builds the other
 * folders from it. Each getter goes through root(), so a call to setRoot() affects later calls but
 * not paths already handed out.
 */
#include "platform/foundation/Home.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace pf {

namespace {

std::mutex gMutex;
std::string gRoot;

std::string defaultRoot() {
    // A variable set to an empty string counts as unset.
    if (const char* home = std::getenv("PELLORAN_HOME"); home && *home) return home;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::string(data) + "/pelloran";
    if (const char* user = std::getenv("HOME"); user && *user) return std::string(user) + "/.local/share/pelloran";
    return "/tmp/pelloran";
}

std::string ensured(std::string path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return path;
}

}  // namespace

std::string Home::root() {
    std::lock_guard lock(gMutex);
    if (gRoot.empty()) {
        gRoot = defaultRoot();
        while (gRoot.size() > 1 && gRoot.back() == '/') gRoot.pop_back();
    }
    return ensured(gRoot);
}

void Home::setRoot(const std::string& path) {
    std::lock_guard lock(gMutex);
    // An empty path makes the next root() work out the default again. Trailing slashes go because
    // appGroupContainer() appends to the last name: "/a/b/" would give "/a/b/-AppGroups".
    gRoot = path;
    while (gRoot.size() > 1 && gRoot.back() == '/') gRoot.pop_back();
}

std::string Home::documents() {
    return ensured(root() + "/Documents");
}
std::string Home::library() {
    return ensured(root() + "/Library");
}
std::string Home::caches() {
    return ensured(root() + "/Library/Caches");
}
std::string Home::temporaryDirectory() {
    return ensured(root() + "/tmp") + "/";
}

std::string Home::appGroupContainer(const std::string& groupIdentifier) {
    // A sibling of the home named after it, so two homes never share groups.
    return ensured(root() + "-AppGroups/" + groupIdentifier);
}

}  // namespace pf
