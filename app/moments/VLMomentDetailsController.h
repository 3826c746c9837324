#pragma once

// All items of one moments day in a grid: the day's cached items at once,
// then the missing ones from the device page by page; pull to refresh; after
// a delete it asks for the day again and closes when the day is gone.

#include <memory>
#include <string>

#include "app/moments/VLMomentsPlayerController.h"

class VLMomentDetailsController : public VLMomentsPlayerController {
public:
    VLMomentDetailsController();
    ~VLMomentDetailsController() override;

    std::shared_ptr<pf::Label> titleLabel;
    std::shared_ptr<pf::Button> moreMenuDetailButton;
    std::shared_ptr<pf::ActivityIndicatorView> loadingMoreIndicator;

    void awakeFromNib() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::string momentDetailsTitle() const;
    void languageChanged(const pf::Notification& n) override;
    void layoutTopBar() override;
    void chromecastDeviceListChangedNotification(const pf::Notification& n) override;
    void moreMenuDetailAction(const pf::ObjectPtr& sender);
    std::shared_ptr<pf::View> nowPlayingAnchor() const override { return moreMenuDetailButton; }

    void collectionViewRefresh(const pf::ObjectPtr& sender) override;
    bool answersRefetchDataAfterDelete() const override { return true; }
    void refetchDataAfterDelete() override;

    long numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>& cv, long section) override;
    std::shared_ptr<pf::CollectionViewCell> cellForItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& cv,
                                                                   const pf::IndexPath& p) override;

    /// The day's cached items for the current device, sorted; empty when none.
    std::vector<VLMomentsDateItemPtr> cachedItems() const;

private:
    std::shared_ptr<VLMomentDetailsController> strongDetails();
};
