#pragma once

// SIGPIPE held back on the calling thread while it sends with a call that
// takes no MSG_NOSIGNAL (splice, sendfile to a socket its peer closed), and
// taken before it is let through again.

#include <signal.h>

#include <cerrno>
#include <ctime>

namespace pf::detail {

class QuietPipe {
public:
    QuietPipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        // One already pending is someone else's: it stays, and nothing is held back.
        active_ = !pipePending() && pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
    }
    ~QuietPipe() {
        if (!active_) return;
        const int saved = errno;
        // Taken whether or not the call failed: one that moved some bytes
        // before the peer's reset answers a count and still raised it.
        if (pipePending()) {
            const timespec none{};
            while (sigtimedwait(&pipe_, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
        errno = saved;
    }
    QuietPipe(const QuietPipe&) = delete;
    QuietPipe& operator=(const QuietPipe&) = delete;

    /// False when a SIGPIPE was pending already: the caller's sends are not shielded.
    bool active() const { return active_; }

private:
    static bool pipePending() {
        sigset_t pending;
        sigemptyset(&pending);
        return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
    }

    sigset_t pipe_;
    sigset_t old_;
    bool active_ = false;
};

}  // namespace pf::detail
