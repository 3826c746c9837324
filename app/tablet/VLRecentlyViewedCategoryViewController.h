#pragma once

// The device's recently viewed items, of the kind the filter picks. It pages
// by 28 whatever the prefetch setting, never fetches backwards, and
// refreshes when the device records a newly viewed item (for documents, only
// once it is shown again).

#include "app/tablet/VLCategoryViewController.h"

class VLRecentlyViewedCategoryViewController : public VLCategoryViewController {
public:
    static std::shared_ptr<VLRecentlyViewedCategoryViewController> create() {
        return VLCategoryViewController::create<VLRecentlyViewedCategoryViewController>();
    }
    ~VLRecentlyViewedCategoryViewController() override;
    bool shouldRefreshAfterDocumentView() const { return shouldRefreshAfterDocumentView_; }

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    long pageSize() override { return kPageSize; }
    void prefetchModeChanged(const pf::Notification& notification) override { (void)notification; }
    void addInitialObservers() override;
    void recentlyViewedListUpdated(const pf::Notification& notification);

    VLRecentlyViewedCategoryViewController() = default;
    void setupAfterCreation() override;

private:
    bool shouldRefreshAfterDocumentView_ = false;
};
