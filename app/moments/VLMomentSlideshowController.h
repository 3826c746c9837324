#pragma once

// The moments module's full-screen pager over one day's items or a
// selection, with its slideshow (interval, shuffle, loop, music), lazy full
// images with a progress bar and one neighbour prefetched, videos played
// through the play handler, and the photo on screen cast while a cast device
// is connected. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/VLMomentsDateItem.h"
#include "app/core/VLMomentsDateSummary.h"
#include "app/http/IMXWebImageManagerDelegate.h"
#include "app/moments/VLMomentSlideCell.h"
#include "app/moments/VLMomentsProxy.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/foundation/IndexPath.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Button.h"

namespace pf {
class ActivityIndicatorView;
class Button;
class Label;
class Notification;
class ProgressView;
class URL;
}  // namespace pf

inline constexpr char kVLDurtionMultiplierKey[] = "com.halvorn.pelloran.VLFiltersCategory.kVLDurtionMultiplierKey";
inline constexpr char kVLShuffleStateKey[] = "com.halvorn.pelloran.VLFiltersCategory.kVLShuffleStateKey";
inline constexpr char kVLLoopStateKey[] = "com.halvorn.pelloran.VLFiltersCategory.kVLLoopStateKey";
/// The interval is the multiplier times this, at most the longest.
inline constexpr unsigned long kVLSlideshowIntervalStep = 5;
inline constexpr unsigned long kVLSlideshowLongestInterval = 30;
/// A slide whose full image is not in memory is tried again this much later.
inline constexpr double kVLSlideshowImageRetryDelay = 3;
/// Full images above this many points a side are scaled into that box.
inline constexpr double kVLSlideshowImageCap = 1024;
/// A day's missing items come in pages of this many.
inline constexpr long kVLMomentsDayPage = 180;

class VLMomentSlideshowController : public VLBackgroundPlaybackViewController,
                                    public pf::CollectionViewDataSource,
                                    public pf::CollectionViewDelegateFlowLayout,
                                    public MomentsSlideCellDelegate,
                                    public IMXWebImageManagerDelegate {
public:
    VLMomentSlideshowController();
    ~VLMomentSlideshowController() override;

    /// Newest first ("dateString" descending), then by name.
    static void sortItems(std::vector<VLMomentsDateItemPtr>& items);
    /// Whether full images above the cap are scaled into it (on unless a benchmark compares without).
    static void setCapsFullImages(bool caps);
    static bool capsFullImages();

    // ---- Inputs
    VLMomentsProxyPtr momentsProxy;
    VLMomentsDateSummaryPtr currentDate;
    VLMomentsDateItemPtr tappedItem;
    std::optional<std::vector<VLMomentsDateItemPtr>> managedObjectItems;
    bool slideshowAvailable = false;
    bool slideshowEnabled = false;

    // ---- State
    std::vector<VLMomentsDateItemPtr> slideshowItemsDataSource;
    pf::IndexPath currentIndexPath;
    std::optional<pf::IndexPath> displayedIndexPath;
    double lastContentOffset = 0;
    long direction = 1;
    bool shuffle = false, loop = false, backFromVideo = false, remoteStreaming = false, freshStart = true,
         donePressed = false;
    unsigned long slideshowTimer = kVLSlideshowIntervalStep;
    /// Whether the slideshow runs.
    bool slideshowRunning = false;
    bool controlsHidden = false;

    std::shared_ptr<pf::CollectionView> collectionView;
    std::shared_ptr<pf::CollectionViewFlowLayout> flowLayout;
    std::shared_ptr<pf::ProgressView> downloadProgressView;
    std::shared_ptr<pf::View> slideshowSettingsView;
    std::shared_ptr<pf::Label> titleLabel;
    std::shared_ptr<pf::Button> doneButton, playButton, slideshowCastButton, shuffleButton, loopButton, durationButton,
        musicButton;
    double widthConstraintSlideshowCastButton = 44;
    std::shared_ptr<pf::ActivityIndicatorView> fetchMoreActivityIndicator;

    /// The list the pager shows.
    std::vector<VLMomentsDateItemPtr> currentDataSource() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Actions
    void doneButtonAction(const pf::ObjectPtr& sender);
    void startSlideshowAction(const pf::ObjectPtr& sender);
    void durationButtonAction(const pf::ObjectPtr& sender);
    void shuffleButtonAction(const pf::ObjectPtr& sender);
    void loopButtonAction(const pf::ObjectPtr& sender);
    void musicAction(const pf::ObjectPtr& sender);
    void slideshowCastButtonAction(const pf::ObjectPtr& sender);
    void didTapCell() override;
    void startSlideshow(const pf::ObjectPtr& sender) override { startSlideshowAction(sender); }
    void didTapPlayVideo() override;

    // ---- Steps
    void setupSettings();
    void setSlideshowOn(bool on);
    void nextSlide();
    void updateTitle();
    void showOrHidePlaybackControlsAfterDelay(double delay);
    void requestFullImageForIndexPath(const std::optional<pf::IndexPath>& path, bool offScreenAllowed);
    std::optional<pf::IndexPath> visibleIndexPath();
    void scrollToIndex(long index, bool animated);
    void centerCurrentPage();
    void computeRemoteStreaming();
    bool shouldStreamPhoto(const VLMomentsDateItemPtr& item) const;
    void castCurrentItemIfNeeded();
    void chromecastDeviceConnectionChanged(const pf::Notification& n);
    void chromecastDeviceListChanged(const pf::Notification& n);
    void updateCastButton();
    std::shared_ptr<pf::URL> fullImageURL(const VLMomentsDateItemPtr& item) const;
    std::shared_ptr<pf::URL> thumbnailURL(const VLMomentsDateItemPtr& item) const;
    static bool fullImageCached(const std::shared_ptr<pf::URL>& url, bool memoryOnly);
    void countView(const VLMomentsDateItemPtr& item);

    // ---- Collection view
    long numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>& cv, long section) override;
    std::shared_ptr<pf::CollectionViewCell> cellForItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& cv,
                                                                   const pf::IndexPath& p) override;
    void scrollViewDidScroll(const std::shared_ptr<pf::ScrollView>& sv) override;
    void scrollViewDidEndScrollingAnimation(const std::shared_ptr<pf::ScrollView>& sv) override;
    void scrollViewDidEndDecelerating(const std::shared_ptr<pf::ScrollView>& sv) override;
    void viewWillLayoutSubviews() override;
    void viewDidLayoutSubviews() override;

    /// Downloaded images above the cap are scaled into it.
    pf::ImagePtr transformDownloadedImage(const std::shared_ptr<IMXWebImageManager>& m, const pf::ImagePtr& image,
                                          const pf::URLPtr& url) override;
    /// The cap while it holds: a big photo is decoded small, never at full size.
    double longestKeptSideOfImageForURL(const std::shared_ptr<IMXWebImageManager>& m, const pf::URLPtr& url) override;

    /// The item cast last (its UID): a photo is cast again only when it changes.
    std::optional<std::string> lastCastUID;
    /// Full images whose download failed, by URL, and how often.
    std::map<std::string, int> failedFullImages;
    /// Full-image downloads running, by URL.
    std::map<std::string, bool> fullImagesInFlight;

private:
    void addObservers();
    void removeObservers();
    std::shared_ptr<VLMomentSlideshowController> strongSelf() { return self<VLMomentSlideshowController>(); }
    long countAtAppearance_ = 0;
};
