/*
 * Colours a label's text by a device's activity, which is asked for asynchronously. A global map,
 * guarded by gMutex, ties a label to its latest operation. Starting a fetch cancels the previous
 * one, records the new one and then starts it; the answer hops to the main thread and is applied
 * only if its operation is still the recorded one. Labels are held weakly, so a pending answer
 * does not keep one alive.
 */
#include "app/foundation/UILabel+DeviceStatus.h"

#include <mutex>
#include <unordered_map>

#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Thread.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"

namespace {

// The toolkit's colours as its Part defines them.
pf::ColorPtr brandRedColor() {
    return pf::Color::colorWithRed(220 / 255.0, 31 / 255.0, 46 / 255.0, 1);
}
pf::ColorPtr cellTextColor() {
    return pf::Color::darkGrayColor();
}
pf::ColorPtr deviceStatusDisabledTextColor() {
    return pf::Color::colorWithRed(176 / 255.0, 176 / 255.0, 176 / 255.0, 1);
}

/// The current fetch of each label, held strongly as long as the label lives.
struct Fetch {
    // The map key is a bare address that a later label may reuse; this weak pointer tells the two
    // apart and shows when the entry can be dropped.
    std::weak_ptr<pf::Label> label;
    std::shared_ptr<pf::BlockOperation> operation;
};

std::mutex gMutex;
std::unordered_map<const pf::Label*, Fetch>& fetches() {
    static std::unordered_map<const pf::Label*, Fetch> all;
    return all;
}

// Callers hold gMutex.
void dropGoneLabels() {
    std::erase_if(fetches(), [](const auto& entry) { return entry.second.label.expired(); });
}

/// The label's entry; none for an entry left by a gone label at the same address. Callers hold gMutex.
Fetch* entryOf(const std::shared_ptr<pf::Label>& label) {
    auto found = fetches().find(label.get());
    if (found == fetches().end() || found->second.label.lock() != label) return nullptr;
    return &found->second;
}

bool isCurrentFetch(const std::shared_ptr<pf::Label>& label, const std::weak_ptr<pf::BlockOperation>& operation) {
    std::lock_guard lock(gMutex);
    Fetch* fetch = entryOf(label);
    // The map holds the current operation strongly, so its weak pointer still locks. A replaced
    // operation yields either another pointer or null, and neither equals the recorded one.
    return fetch && fetch->operation == operation.lock();
}

}  // namespace

void cancelCurrentStatusFetch(const std::shared_ptr<pf::Label>& label) {
    if (!label) return;
    std::shared_ptr<pf::BlockOperation> operation;
    {
        std::lock_guard lock(gMutex);
        Fetch* fetch = entryOf(label);
        if (!fetch) return;
        operation = std::move(fetch->operation);
        fetches().erase(label.get());
    }
    // Cancelled after gMutex is released, so that anything the cancellation runs can take the
    // non-recursive mutex. The local pointer keeps the operation alive once its entry is erased.
    operation->cancel();
}

std::shared_ptr<pf::BlockOperation> currentStatusFetch(const std::shared_ptr<pf::Label>& label) {
    std::lock_guard lock(gMutex);
    Fetch* fetch = entryOf(label);
    return fetch ? fetch->operation : nullptr;
}

void setLabelColorAccordintToDeviceStatus(const std::shared_ptr<pf::Label>& label,
                                          const std::shared_ptr<VLDeviceActivity>& device, bool failedToConnect) {
    if (!label || !device) return;
    cancelCurrentStatusFetch(label);
    std::weak_ptr<pf::Label> weakLabel = label;
    auto operation = std::make_shared<pf::BlockOperation>();
    // The block is stored in the operation itself, so capturing it strongly would be a cycle that
    // never frees it.
    std::weak_ptr<pf::BlockOperation> weakOperation = operation;
    operation->addExecutionBlock([weakLabel, device, failedToConnect, weakOperation] {
        device->isActiveWithCompletionBlock([weakLabel, failedToConnect, weakOperation](bool active) {
            auto colour = [weakLabel, failedToConnect, weakOperation, active] {
                auto target = weakLabel.lock();
                if (!target || !isCurrentFetch(target, weakOperation)) return;
                // A failed connection wins over the answer: red is used even when the device
                // reports active.
                target->setTextColor(failedToConnect ? brandRedColor()
                                     : active        ? cellTextColor()
                                                     : deviceStatusDisabledTextColor());
            };
            // A synchronous dispatch to the main queue from the main thread would deadlock, so
            // there the closure runs directly.
            if (pf::Thread::isMainThread()) {
                colour();
            } else {
                pf::DispatchQueue::main().sync(colour);
            }
        });
    });
    // Attached before it starts, so that even a quick answer finds it current.
    {
        std::lock_guard lock(gMutex);
        dropGoneLabels();
        fetches()[label.get()] = Fetch{label, operation};
    }
    // Started outside the lock, because isCurrentFetch takes the same mutex when the answer
    // arrives.
    operation->start();
}
