#pragma once

// The seam between the floors: a lower floor reads a service of a higher one
// through a narrow interface, whose implementation the composition root
// installs at launch (tests install small fakes).
//
// `required()` is the look-up for a service the running application must
// have: an empty slot is reported by the interface's name (an error in the
// log, and a failure in tests) and answers null, which the caller handles as
// the service being unavailable. `current()` stays for the services whose
// absence is normal.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <utility>

/// The readable C++ name of a service interface.
std::string VLServiceName(const std::type_info& interface);

/// Reports a required service that nothing installed: logged as an error
/// naming it, then passed to the handler tests set. Never fails the caller.
void VLReportMissingService(const std::string& name);

/// Hears every report of a missing required service (tests turn it into a failure).
using VLMissingServiceHandler = std::function<void(const std::string& name)>;
/// Sets the handler (empty: none) and answers the one it replaces.
VLMissingServiceHandler VLSetMissingServiceHandler(VLMissingServiceHandler handler);

template <class Interface>
class VLServiceProvider {
public:
    /// The installed implementation, or null; safe from any thread.
    static std::shared_ptr<Interface> current() {
        std::lock_guard lock(mutex());
        return slot();
    }
    /// The installed implementation of a service the application must have;
    /// an empty slot is reported by name and answers null.
    static std::shared_ptr<Interface> required() {
        std::shared_ptr<Interface> installed = current();
        if (!installed) VLReportMissingService(name());
        return installed;
    }
    /// Installs (or, with null, removes) the implementation.
    static void setCurrent(std::shared_ptr<Interface> implementation) {
        {
            std::lock_guard lock(mutex());
            slot().swap(implementation);
        }
        // The one replaced goes here, unlocked: its destructor may ask the provider.
    }
    /// The interface's name, as reports give it.
    static std::string name() { return VLServiceName(typeid(Interface)); }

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
