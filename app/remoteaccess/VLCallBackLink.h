#pragma once

#include "platform/foundation/Object.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// A process-wide registry of named callbacks into bridge objects, one per
/// class that uses it (made on first use, kept for the process).
class VLCallBackLink : public pf::Object {
public:
    struct Entry {
        std::string name;
        const void* target;  // identity only: the registry keeps nothing alive
        std::string signature;
        std::string selector;
    };

    /// The registry of a class, by the class's name.
    static std::shared_ptr<VLCallBackLink> registryFor(const std::string& className);

    void addCallBackCall(const std::string& name, const void* target, const std::string& signature,
                         const std::string& selector);
    /// Removes every entry of that very object.
    void deleteCallBackCall(const void* target);
    std::vector<Entry> entries() const;

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};
