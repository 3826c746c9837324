#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Object.h"
#include "platform/ui/QueuedAlert.h"

/// The one list every modal alert of the application goes through, shown or
/// waiting, in the order added, each at most once. The application asks it
/// whether an alert of a kind (its tag) is up or waiting, and takes alerts
/// away again: all, those of a tag, or those of a delegate. A `VLAlertView`
/// leaves the list on its own once it is no longer displayed, an alert in its
/// own window once it is dismissed. The manager never shows a waiting alert
/// by itself. Main thread only.
class VLAlertManager : public pf::Object,
                       public pf::KeyValueObserver,
                       public std::enable_shared_from_this<VLAlertManager> {
public:
    /// The system alert view or an alert in its own window.
    using AlertPtr = pf::QueuedAlertPtr;

    /// The process-wide manager, made on first use; it lives as long as the process.
    static std::shared_ptr<VLAlertManager> sharedManager();

    /// False for none or an alert already in the list.
    bool addAlertToQueue(const AlertPtr& alert);
    /// `addAlertToQueue:andShow:`: adds it and, when asked, shows it (unless
    /// it is up already), giving the keyboard to its first text field.
    bool addAlertToQueue(const AlertPtr& alert, bool show);

    /// A queued alert with the tag is visible.
    bool isDisplayingAlertWithTag(long tag);
    /// A queued alert is visible.
    bool isDisplayingAlert();
    /// An alert with the tag is queued, visible or not.
    bool isQueuingAlertWithTag(long tag);

    // Each true when at least one alert was dismissed or removed.
    bool discardAlertWithTag(long tag);
    bool discardAllAlerts();
    /// The alerts whose delegate (or real delegate) is the object.
    template <class T>
    bool discardAlertsWithDelegate(const T* delegate) {
        return discardAlertsWithDelegateIdentity(identityOf(delegate));
    }
    bool discardAlertsWithDelegateIdentity(const void* delegate);

    // The steps the calls above are made of.
    bool isDisplayingAlertByCheckingTag(bool checkTag, long tag, bool checkVisibility, bool visibleState);
    /// The queued alerts that match, in order, after adopting the alert shown
    /// on screen when it is not in the list.
    std::vector<AlertPtr> retrieveAllAlertsWithSpecificTag(bool checkTag, long tag, bool checkDelegate,
                                                           const void* delegate);
    /// Leaves the reconnecting alert while it may not be closed.
    bool dismissAndRemoveAlerts(const std::vector<AlertPtr>& alerts);
    bool dismissOrRemove(const AlertPtr& alert);

    /// An alert view's "isDisplayed" turned false: it leaves the list.
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

    /// The list, in order.
    const std::vector<AlertPtr>& alertQueue() const { return alertQueue_; }

    VLAlertManager(const VLAlertManager&) = delete;
    VLAlertManager& operator=(const VLAlertManager&) = delete;

private:
    VLAlertManager() = default;

    template <class T>
    static const void* identityOf(const T* p) {
        if constexpr (std::is_polymorphic_v<T>) {
            return p ? dynamic_cast<const void*>(p) : nullptr;
        } else {
            return p;
        }
    }
    bool contains(const AlertPtr& alert) const;
    /// The custom-view alert of the application delegate goes too (with its delegate when given).
    bool discardCustomViewAlert(bool checkDelegate, const void* delegate);

    std::vector<AlertPtr> alertQueue_;
};
