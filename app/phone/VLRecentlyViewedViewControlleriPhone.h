#pragma once

// The phone's list of the recently viewed items of one kind: one page of
// 28, never paged further, refreshed when the list of viewed items changes.

#include "app/phone/VLItemBaseViewControlleriPhone.h"

class VLRecentlyViewedViewControlleriPhone : public VLItemBaseViewControlleriPhone {
public:
    static constexpr long kRecentlyViewedPageSize = 28;

    ~VLRecentlyViewedViewControlleriPhone() override;
    void initWithNibName() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    long pageSize() override { return kRecentlyViewedPageSize; }
    void prefetchModeChanged(const pf::Notification& notification) override { (void)notification; }
    void recentlyViewedListUpdated(const pf::Notification& notification);

    bool shouldRefreshAfterDocumentView = false;
};
