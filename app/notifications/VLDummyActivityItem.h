#pragma once

// One running transfer or file operation as a row (kind 6): its activity
// type, status, progress and the information dictionary that identifies its
// request in the network manager's queues. Progress may arrive on any
// thread; "progress" and "activityStatus" are observable. File-operation
// rows follow their batch's notices; on release a row asks the transfers
// to detach it from its request while `shouldRemoveTransferDelegates` is set.

#include <atomic>
#include <mutex>

#include "app/http/RQEProgressDelegate.h"
#include "app/notifications/VLDummyNotificationItem.h"
#include "platform/foundation/Value.h"

namespace pf {
class Notification;
}

class VLDummyActivityItem : public VLDummyNotificationItem, public RQEProgressDelegate {
public:
    /// Progress at least 0, kind 6, `shouldRemoveTransferDelegates` set, and
    /// the notices of its activity type observed.
    static std::shared_ptr<VLDummyActivityItem> dummyActivityItemWithType(long long activityType, long long statusType,
                                                                          double progress,
                                                                          const pf::Dictionary& activityUserInfo);
    VLDummyActivityItem(long long activityType, long long statusType, double progress, pf::Dictionary activityUserInfo);
    ~VLDummyActivityItem() override;

    long long activityType() const { return activityType_; }
    void setActivityType(long long type) { activityType_ = type; }
    virtual long long activityStatus() const { return activityStatus_.load(); }
    /// Announces "activityStatus".
    virtual void setActivityStatus(long long status);
    virtual double progress() const { return progress_.load(); }
    /// Stores the fraction and sets the status: complete at 1 or more, in
    /// progress above 0, waiting otherwise. Announces both.
    virtual void setProgress(double progress);
    pf::Dictionary activityUserInfo() const;
    void setActivityUserInfo(pf::Dictionary info);
    bool shouldRemoveTransferDelegates() const { return shouldRemoveTransferDelegates_.load(); }
    void setShouldRemoveTransferDelegates(bool on) { shouldRemoveTransferDelegates_ = on; }

    /// The activity's title and message.
    std::string title() const override;
    std::string message() const override;

    /// A file-operation notice: acts only on a notice with a batch record
    /// that is this row's (equal progress identifiers where both have one).
    void notificationUpdatesOccurred(const pf::Notification& notification);

    pf::Value valueForKey(const std::string& key) const override;
    std::string className() const override { return "VLDummyActivityItem"; }

protected:
    /// Observes the notices of the activity type (after construction, as it needs the shared pointer).
    void registerObservers();
    void storeProgress(double progress) { progress_ = progress; }

private:
    std::atomic<long long> activityType_;
    std::atomic<long long> activityStatus_;
    std::atomic<double> progress_;
    mutable std::mutex infoMutex_;
    pf::Dictionary activityUserInfo_;
    std::atomic<bool> shouldRemoveTransferDelegates_{true};
    bool observing_ = false;
};

using VLDummyActivityItemPtr = std::shared_ptr<VLDummyActivityItem>;
