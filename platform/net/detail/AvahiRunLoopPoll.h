#pragma once

// Avahi's poll interface on the main run loop. A helper thread waits in
// poll(2) for the watched descriptors and the earliest time-out, then
// signals a run loop source and waits, without polling again, until the main
// thread has run the callbacks that are due. So every Avahi callback runs on
// the main thread and nothing spins.
//
// Avahi's time-outs are wall-clock dates of its own protocol timers (packet
// pacing towards real peers), so they are kept in real time whatever the
// project's Clock says.

#include <memory>

#include "platform/foundation/Error.h"

struct AvahiPoll;

namespace pf::detail {

class AvahiRunLoopPoll {
public:
    /// Main thread only; none (with `error` set) when the helper cannot start.
    static std::unique_ptr<AvahiRunLoopPoll> create(ErrorPtr* error);
    /// Main thread only, after everything that used the interface was freed.
    ~AvahiRunLoopPoll();
    AvahiRunLoopPoll(const AvahiRunLoopPoll&) = delete;
    AvahiRunLoopPoll& operator=(const AvahiRunLoopPoll&) = delete;

    const AvahiPoll* api() const;

    struct State;
    explicit AvahiRunLoopPoll(std::unique_ptr<State> state);

private:
    std::unique_ptr<State> state_;
};

}  // namespace pf::detail
