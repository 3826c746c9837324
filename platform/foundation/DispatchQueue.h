#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Date.h"

namespace pf {

/// A dispatch queue. The main queue runs its blocks on the main run loop in
/// the default and common modes. Serial queues run one block at a time in
/// order; concurrent queues run blocks side by side, and a barrier block runs
/// alone after the blocks before it and before those after it. Global queues
/// are concurrent queues by priority. All but the main queue run on a small
/// shared pool of threads.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    enum class Priority { High, Default, Low, Background };
    enum class Kind { Serial, Concurrent };

    static DispatchQueue& main();
    static DispatchQueue& global(Priority priority = Priority::Default);
    static std::shared_ptr<DispatchQueue> create(std::string label, Kind kind = Kind::Serial);

    ~DispatchQueue();
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const;
    bool isMain() const;
    /// Whether the calling thread is running a block of this queue.
    bool isCurrent() const;

    void async(std::function<void()> block);
    /// Runs the block and returns when it finished. On the main queue from a
    /// background thread it waits until the main loop ran it; from the main
    /// thread it runs at once. A sync onto the serial queue the caller is
    /// running on is a programming error that aborts with a message.
    void sync(const std::function<void()>& block);
    /// On a concurrent queue: the block waits for the blocks before it and
    /// holds back those after it. On serial and global queues: async/sync.
    void barrierAsync(std::function<void()> block);
    void barrierSync(const std::function<void()>& block);
    /// Queues the block `delay` seconds from now on the current Clock.
    void after(TimeInterval delay, std::function<void()> block);

    struct Private;
    enum class Type { Main, Serial, Concurrent, Global };
    DispatchQueue(const Private&, Type type, std::string label, int priority);

private:
    struct Impl;
    struct Running;
    void submit(std::function<void()> block, bool barrier);
    void syncRun(const std::function<void()>& block, bool barrier);
    void drain();
    void finished(bool barrier);
    void pump();

    const Type type_;
    const std::string label_;
    const int priority_;
    std::unique_ptr<Impl> impl_;
};

/// The token of dispatchOnce.
using DispatchOnceToken = std::once_flag;

/// Runs `block` once per token, however many threads arrive; the others wait until it finished.
void dispatchOnce(DispatchOnceToken& token, const std::function<void()>& block);

}  // namespace pf
