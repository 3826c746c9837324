#include "app/remoteaccess/VLCallBackLink.h"

#include "app/foundation/VLFileLog.h"

#include <map>

std::shared_ptr<VLCallBackLink> VLCallBackLink::registryFor(const std::string& className) {
    static std::mutex mutex;
    static auto* registries = new std::map<std::string, std::shared_ptr<VLCallBackLink>>();
    std::lock_guard<std::mutex> l(mutex);
    auto& r = (*registries)[className];
    if (!r) r = std::make_shared<VLCallBackLink>();
    return r;
}

void VLCallBackLink::addCallBackCall(const std::string& name, const void* target, const std::string& signature,
                                     const std::string& selector) {
    std::lock_guard<std::mutex> l(mutex_);
    entries_.push_back({name, target, signature, selector});
}

void VLCallBackLink::deleteCallBackCall(const void* target) {
    std::string removed;
    {
        std::lock_guard<std::mutex> l(mutex_);
        std::vector<Entry> kept;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].target == target) {
                removed += (removed.empty() ? "" : ", ") + std::to_string(i);
            } else {
                kept.push_back(entries_[i]);
            }
        }
        entries_.swap(kept);
    }
    if (!removed.empty()) VLFileLog(VLLogLevelDebug, VLLogContextNet, "Removing: %@", "(" + removed + ")");
}

std::vector<VLCallBackLink::Entry> VLCallBackLink::entries() const {
    std::lock_guard<std::mutex> l(mutex_);
    return entries_;
}
