#pragma once

// What runs now in one family of transfers (downloads, uploads, file
// operations or imports), with "Cancel All". When it goes away its rows are
// detached from the live transfers, which go on.

#include "app/notifications/VLNotificationsViewController.h"

inline constexpr char kVLNotificationsVCCancelAll[] = "Cancel All";

class VLActivitiesViewController : public VLNotificationsViewController {
public:
    static constexpr double kCancelAllRefetchDelay = 1.5;

    explicit VLActivitiesViewController(std::string nibName = kVLActivitiesVCXib);
    static std::shared_ptr<VLActivitiesViewController> create(const std::string& nibName = kVLActivitiesVCXib);
    ~VLActivitiesViewController() override;

    std::shared_ptr<pf::Button> cancelAllButton() const { return cancelAllButton_.lock(); }
    void connectOutlets(const Outlets& outlets) override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void handleComponentTextUpdates() override;
    void handleDisplayForCurrentData() override;
    void handleDisplayForNoData() override;
    void didPerformCancelAll(const pf::ObjectPtr& sender);
    bool handleNotificationDismissal(const pf::ObjectPtr& notification) override;
    void removeProgressDelegates();

private:
    std::weak_ptr<pf::Button> cancelAllButton_;
};
