#pragma once

// How far a process's resident memory rose while a test ran: the kernel's
// high-water mark, set back to the present size at the start.

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace pftest {

// gcc names the sanitizers with macros of its own, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define PFTEST_RESIDENT_ASAN 1
#elif defined(__SANITIZE_THREAD__)
#define PFTEST_RESIDENT_TSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PFTEST_RESIDENT_ASAN 1
#elif __has_feature(thread_sanitizer)
#define PFTEST_RESIDENT_TSAN 1
#endif
#endif

/// What a process may keep resident for a reply of `limitMiB`: the limit, a
/// copy of it for its reader and the allocator's slack; under AddressSanitizer
/// also the freed buffers it holds back (256 MiB of quarantine) and its
/// shadow, under ThreadSanitizer its shadow, several times what is touched.
inline long allowedRiseMiB(long limitMiB) {
#if defined(PFTEST_RESIDENT_ASAN)
    return 4 * limitMiB + 256 + limitMiB;
#elif defined(PFTEST_RESIDENT_TSAN)
    return 5 * 4 * limitMiB;
#else
    return 4 * limitMiB;
#endif
}

/// The peak resident size of a process (this one by default) from now on.
class PeakResidentSinceNow {
public:
    explicit PeakResidentSinceNow(pid_t pid = 0) : dir_(pid ? "/proc/" + std::to_string(pid) : "/proc/self") {
        std::ofstream(dir_ + "/clear_refs") << "5";
        start_ = field("VmRSS:");
    }
    /// How far the peak rose over the resident size at the start (MiB).
    long riseMiB() const { return (field("VmHWM:") - start_) / 1024; }

private:
    long field(const char* name) const {
        std::ifstream status(dir_ + "/status");
        std::string word;
        while (status >> word) {
            if (word == name) {
                long kib = 0;
                status >> kib;
                return kib;
            }
        }
        return 0;
    }
    std::string dir_;
    long start_ = 0;
};

}  // namespace pftest
