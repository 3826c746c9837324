#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pf {

class RunLoop;

/// An input source of run loops. A custom source runs its handler on a loop
/// that has it in the running mode once it was signalled (any thread may
/// signal it; the loops it is in wake up). A port never fires: it only keeps
/// a loop from running dry, as a thread that waits for performs needs.
class RunLoopSource : public std::enable_shared_from_this<RunLoopSource> {
public:
    static std::shared_ptr<RunLoopSource> create(std::function<void()> handler);
    /// A source that never fires.
    static std::shared_ptr<RunLoopSource> port();

    /// Marks the source ready and wakes the loops it is in. Nothing for a port.
    void signal();
    bool isSignalled() const;
    /// Removes the source from every loop; it never fires again.
    void invalidate();
    bool isValid() const;

    struct Private;
    RunLoopSource(const Private&, std::function<void()> handler, bool isPort);

private:
    friend class RunLoop;

    void addLoop(const std::shared_ptr<RunLoop>& loop);

    const std::function<void()> handler_;
    const bool isPort_;
    std::atomic<bool> signalled_{false};
    std::atomic<bool> valid_{true};
    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<RunLoop>> loops_;
};

}  // namespace pf
