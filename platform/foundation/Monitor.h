#pragma once

#include <utility>

namespace pf {

/// The recursive per-object lock behind synchronized(): one monitor per
/// object address, alive while a thread holds or waits for it.
class Monitor {
public:
    /// Holds the monitor of `object` while it lives; a null object holds nothing.
    class Guard {
    public:
        explicit Guard(const void* object);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        const void* object_;
        void* entry_;
    };
};

/// Runs `fn` holding the monitor of `object` and returns what it returns. The
/// same thread may enter the monitor again from inside; monitors of
/// different objects never block each other. A null object runs `fn` unguarded.
template <class F>
decltype(auto) synchronized(const void* object, F&& fn) {
    Monitor::Guard guard(object);
    return std::forward<F>(fn)();
}

}  // namespace pf
