#include "platform/foundation/FileCoordinator.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/foundation/Digest.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/URL.h"

namespace pf {

namespace {

// The coordinationClaims this process holds, by normalised path.
struct CoordinatedItemClaim {
    std::thread::id owner;
    int depth = 0;
    int fd = -1;
    std::string lockPath;
};

std::mutex coordinationClaimsMutex;
std::condition_variable coordinationClaimReleased;
std::unordered_map<std::string, CoordinatedItemClaim> coordinationClaims;

std::string normalisedCoordinatedPath(const URL& url) {
    std::string path = std::filesystem::path(url.path()).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Takes the other processes' lock: an flock on a file named after the item.
// Its last holder removes the file while holding it, so a waiter that wakes
// on a removed file takes the one now at the path.
int lockCoordinatedItemAcrossProcesses(const std::string& lockPath, ErrorPtr* error) {
    for (;;) {
        int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (error) *error = Error::posix(errno, lockPath);
            return -1;
        }
        while (::flock(fd, LOCK_EX) < 0 && errno == EINTR) {
        }
        struct stat held {
        }, atPath{};
        if (::fstat(fd, &held) == 0 && ::stat(lockPath.c_str(), &atPath) == 0 && held.st_ino == atPath.st_ino &&
            held.st_dev == atPath.st_dev)
            return fd;
        ::close(fd);
    }
}

void unlockCoordinatedItemAcrossProcesses(int fd, const std::string& lockPath) {
    ::unlink(lockPath.c_str());
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

}  // namespace

std::shared_ptr<FileCoordinator> FileCoordinator::create() {
    return std::make_shared<FileCoordinator>();
}

std::string FileCoordinator::lockDirectory() {
    return Home::appGroupContainer(".coordination");
}

bool FileCoordinator::coordinateWritingItemAtURL(const URL& url, unsigned options, ErrorPtr* error,
                                                 const std::function<void(const URLPtr& newURL)>& accessor) {
    (void)options;
    const std::string key = normalisedCoordinatedPath(url);
    const std::thread::id self = std::this_thread::get_id();
    bool first = false;
    {
        std::unique_lock lock(coordinationClaimsMutex);
        for (;;) {
            auto it = coordinationClaims.find(key);
            if (it == coordinationClaims.end()) {
                coordinationClaims.emplace(key, CoordinatedItemClaim{self, 1, -1, {}});
                first = true;
                break;
            }
            if (it->second.owner == self) {
                ++it->second.depth;
                break;
            }
            coordinationClaimReleased.wait(lock);
        }
    }
    auto release = [&key] {
        std::lock_guard lock(coordinationClaimsMutex);
        auto it = coordinationClaims.find(key);
        if (--it->second.depth > 0) return;
        if (it->second.fd >= 0) unlockCoordinatedItemAcrossProcesses(it->second.fd, it->second.lockPath);
        coordinationClaims.erase(it);
        coordinationClaimReleased.notify_all();
    };
    if (first) {
        // Only the claim's owner reaches these fields until it gives the claim up.
        const std::string lockPath = lockDirectory() + "/" + Digest::hex(DigestAlgorithm::SHA256, key) + ".lock";
        const int fd = lockCoordinatedItemAcrossProcesses(lockPath, error);
        if (fd < 0) {
            release();
            return false;
        }
        std::lock_guard lock(coordinationClaimsMutex);
        CoordinatedItemClaim& claim = coordinationClaims.find(key)->second;
        claim.fd = fd;
        claim.lockPath = lockPath;
    }
    struct Release {
        std::function<void()> body;
        ~Release() { body(); }
    } guard{release};
    if (accessor) accessor(URL::fileURLWithPath(url.path()));
    return true;
}

}  // namespace pf
