#pragma once

// The moments timeline: one section per day of the device's photos and
// videos, newest first, each headed by the day and showing at most
// `itemsInSection` of its items with a link to the day grid; its data comes
// from the timeline loader, and a fast scroller at the right edge jumps
// through the days (VLMomentsViewController+FastScroller.cpp).

#include <memory>
#include <optional>
#include <string>

#include "app/moments/VLMomentsPlayerController.h"
#include "app/moments/VLMomentsSectionHeaderView.h"
#include "app/moments/VLMomentsTimelineLoader.h"
#include "platform/ui/GestureRecognizer.h"

namespace pf {
class ImageView;
class PanGestureRecognizer;
}  // namespace pf

/// The fast scroller's figures.
inline constexpr double kVLFastScrollerWidth = 153;
inline constexpr double kVLFastScrollerKnobWidth = 48;
inline constexpr double kVLFastScrollerInitialTop = 3;
inline constexpr double kVLFastScrollerHeight = 40;
inline constexpr double kVLMomentsTopViewHeight = 64;
/// Fewer days than this show no knob.
inline constexpr long kVLFastScrollerMinimumDays = 10;

class VLMomentsViewController : public VLMomentsPlayerController,
                                public VLMomentsTimelineScreen,
                                public MomentsSectionHeaderDelegate {
public:
    VLMomentsViewController();
    ~VLMomentsViewController() override;

    std::shared_ptr<pf::Label> titleLabel;
    std::shared_ptr<pf::Button> browseMenuButton;
    std::shared_ptr<pf::Label> noContentAvailableLabel;
    bool shouldScrollToTop = false;
    VLMomentsTimelineLoaderPtr loader;

    // ---- Fast scroller (outlets, constraints, flags)
    std::shared_ptr<pf::View> fastScrollerInfoView;
    std::shared_ptr<pf::Label> fastScrollLabel;
    std::shared_ptr<pf::ImageView> fastScrollerThumbImage;
    std::shared_ptr<pf::PanGestureRecognizer> fastScrollPanGesture;
    double fastScrollerTrailingConstraint = 0;
    double fastScrollerTopConstraint = kVLFastScrollerInitialTop;
    double fastScrollerWidthConstraint = kVLFastScrollerWidth;
    double fastScrollerHeightConstraint = kVLFastScrollerHeight;
    double topViewHeightConstraint = kVLMomentsTopViewHeight;
    double scrollerKnobWidthConstraint = kVLFastScrollerKnobWidth;
    bool canHide = false;
    bool animating = false;
    bool dragInProgress = false;
    bool monthChanged = false;

    void awakeFromNib() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    /// The Back button on the left and the title, beside the base's buttons.
    void layoutTopBar() override;

    std::string momentsTitle() const;
    void languageChanged(const pf::Notification& n) override;
    void chromecastDeviceListChangedNotification(const pf::Notification& n) override;
    void setShouldScrollToTop(bool v) { shouldScrollToTop = v; }
    void backButtonAction(const pf::ObjectPtr& sender);
    void didTapHeaderWithDateSummary(const VLMomentsDateSummaryPtr& day) override;
    std::shared_ptr<pf::ViewController> destinationForSegue(const std::string& identifier) override;
    void prepareMomentsSegue(const std::string& identifier, const std::shared_ptr<pf::ViewController>& dest,
                             const pf::ObjectPtr& sender) override;

    // ---- Data side (the loader)
    void collectionViewRefresh(const pf::ObjectPtr& sender) override;
    bool answersRefetchDataAfterDelete() const override { return true; }
    void refetchDataAfterDelete() override;
    bool answersUpdateScreenContent() const override { return true; }
    void updateScreenContent() override;
    void fetchDetailsIfNeededForSection(long section);
    void reloadTimeline() override;
    void stopActivityIndicator() override;
    void setNoContentLabelHidden(bool hidden) override;
    void endRefreshing() override;

    // ---- Collection view
    long numberOfSectionsInCollectionView(const std::shared_ptr<pf::CollectionView>& cv) override;
    long numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>& cv, long section) override;
    std::shared_ptr<pf::CollectionViewCell> cellForItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& cv,
                                                                   const pf::IndexPath& p) override;
    std::shared_ptr<pf::CollectionReusableView> viewForSupplementaryElementOfKind(
        const std::shared_ptr<pf::CollectionView>& cv, const std::string& kind, const pf::IndexPath& p) override;

    // ---- Fast scroller
    double trackLength();
    void updateFastScrollerVisibility(long days);
    void updateFastScrollerAfterDelayMoveOffScreen(double seconds, bool off);
    void scrollViewWillBeginDragging(const std::shared_ptr<pf::ScrollView>& sv) override;
    void scrollViewDidScroll(const std::shared_ptr<pf::ScrollView>& sv) override;
    void scrollViewDidEndDecelerating(const std::shared_ptr<pf::ScrollView>& sv) override;
    void scrollViewDidEndScrollingAnimation(const std::shared_ptr<pf::ScrollView>& sv) override;
    long sectionOfFirstVisibleItem();
    void scrollToSectionAnimated(long section, bool animated);
    void fastScrollerPanGesture(pf::GestureRecognizer& recognizer);
    /// One event of the knob's drag: the finger's y in the screen's view and in the recognizer's own.
    void handleFastScrollerPan(pf::GestureRecognizer::State state, double yInView, double yInOwnView);
    void fastScrollReleasedAtSection(long section);
    void setupSimpleFastScrollKnob();
    void setupFastScrollKnobWithLabel(const VLMomentsDateSummaryPtr& day);
    double adjustedYPositionMaxAllowed(double y, double maxAllowed) const;
    /// Whether the knob's finger moves (cells then request no thumbnail).
    bool knobFingerMoving() const;

private:
    std::shared_ptr<VLMomentsViewController> strongTimeline();
    void layoutFastScroller();
};
