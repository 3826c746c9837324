#pragma once

// The seam between the foundation helpers and the services of later
// subsystems (connection, content, cloud sync, action bar): the helpers read
// through a narrow interface whose implementation the application installs at
// launch, and tests install small fakes. Until one is installed, `current()`
// is null and the helpers behave as when nothing is known.

#include <memory>
#include <mutex>
#include <utility>

template <class Interface>
class VLServiceProvider {
public:
    /// The installed implementation, or null; safe from any thread.
    static std::shared_ptr<Interface> current() {
        std::lock_guard lock(mutex());
        return slot();
    }
    /// Installs (or, with null, removes) the implementation.
    static void setCurrent(std::shared_ptr<Interface> implementation) {
        {
            std::lock_guard lock(mutex());
            slot().swap(implementation);
        }
        // The one replaced goes here, unlocked: its destructor may ask the provider.
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::shared_ptr<Interface>& slot() {
        static std::shared_ptr<Interface> s;
        return s;
    }
};
