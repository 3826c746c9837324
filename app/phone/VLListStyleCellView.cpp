/*
 * Builds a list row's view tree in code and hands it out through the nib registry, so a caller
 * loads it by layout name. A call to create first makes sure the layouts are registered, picks a
 * name from the item and the screen flag, loads it and resizes the result to the requested frame.
 * The builder computes its frames from one set of row metrics, connects the outlets and leaves the
 * state-dependent parts hidden for the row to reveal. A press on a download button travels from
 * the button's target to the view's method of that action and on to the delegate, which is held
 * weakly.
 */
#include "app/phone/VLListStyleCellView.h"

#include "app/core/VLMusicSongItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"

namespace {

// Sizes in points from which the builder derives the frames; width and height also serve as the
// registered size of the layout.
struct RowLayoutMetrics {
    double width;
    double height;
    double thumbnail;  // side of the square thumbnail
};

// The song layout uses these metrics too, so a change here moves both phone layouts.
constexpr RowLayoutMetrics kPhoneRowMetrics{320, 60, 50};
constexpr RowLayoutMetrics kTabletRowMetrics{768, 50, 40};

// Flexible width lets the text grow with the row when create gives the view a frame wider than its
// layout.
std::shared_ptr<pf::Label> rowLabel(const pf::Rect& frame, double size, pf::ColorPtr color) {
    auto label = std::make_shared<pf::Label>(frame);
    label->setFont(pf::Font::systemFontOfSize(size));
    label->setTextColor(std::move(color));
    label->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    return label;
}

// One builder for the three layouts: the song layout puts the duration where
// the others put the item count, which is the same place.
std::vector<pf::ObjectPtr> buildListStyleCellView(const RowLayoutMetrics& m) {
    auto view = pf::Nib::decoded(std::make_shared<VLListStyleCellView>(pf::Rect{0, 0, m.width, m.height}));
    // The thumbnail is centred vertically and has the same margin on its left. On the phone this
    // gives (60 - 50) / 2 = 5, so the text starts at 5 * 2 + 50 = 60; on the tablet the margin is
    // also 5 and the text starts at 50.
    const double inset = (m.height - m.thumbnail) / 2;
    const double textX = inset * 2 + m.thumbnail;
    const double right = m.width - 10;
    const pf::Rect thumb{inset, inset, m.thumbnail, m.thumbnail};

    view->thumbnailImageView = std::make_shared<pf::ImageView>(thumb);
    view->thumbnailImageView->setContentMode(pf::ContentMode::ScaleAspectFill);
    // Aspect fill can draw past the frame, so the picture has to be clipped to the square.
    view->thumbnailImageView->setClipsToBounds(true);
    view->unsupportedIndicatorImageView = std::make_shared<pf::ImageView>(thumb);
    view->unsupportedIndicatorImageView->setHidden(true);
    view->checkMarkImageView = std::make_shared<pf::ImageView>(pf::Rect{inset, inset, 20, 20});
    view->checkMarkImageView->setHidden(true);
    // Sits in the lower right corner of the thumbnail: on the phone it runs from 39 to 55 in both
    // directions, and the thumbnail ends at 55.
    view->cloudStorageSyncIndicatorImageView =
        std::make_shared<pf::ImageView>(pf::Rect{inset + m.thumbnail - 16, inset + m.thumbnail - 16, 16, 16});
    view->cloudStorageSyncIndicatorImageView->setHidden(true);

    // Three text lines share the height left by a 4 point margin above and below: (50 - 8) / 3 =
    // 14 on the tablet. The 90 points taken from the text width leave room for the 80 point column
    // at the right and a gap of 10.
    const double line = (m.height - 8) / 3;
    view->titleLabel = rowLabel({textX, 4, right - textX - 90, line}, 15, pf::Color::blackColor());
    view->representedItemDetailsLabel1 =
        rowLabel({textX, 4 + line, right - textX - 90, line}, 11, pf::Color::darkGrayColor());
    view->representedItemDetailsLabel2 =
        rowLabel({textX, 4 + 2 * line, right - textX - 90, line}, 11, pf::Color::darkGrayColor());
    view->itemCountLabel = rowLabel({right - 80, 4 + line, 80, line}, 11, pf::Color::darkGrayColor());
    view->itemCountLabel->setTextAlignment(pf::TextAlignment::Right);
    view->representedItemDetailsLabel3 = rowLabel({right - 80, 4 + 2 * line, 80, line}, 11, pf::Color::darkGrayColor());
    view->representedItemDetailsLabel3->setTextAlignment(pf::TextAlignment::Right);
    view->songPlayedIndicator = std::make_shared<pf::ImageView>(pf::Rect{right - 100, 4, 14, 14});
    view->songPlayedIndicator->setHidden(true);

    // The progress bar takes the second and third lines; the four download
    // buttons share one place at the right edge.
    view->progressView = VLProgressView::create({textX, m.height - 20, right - textX - 40, 16}, 1);
    view->progressView->setHidden(true);
    // On the phone the button spans 280 to 310 and the progress bar ends at 60 + 210 = 270, so the
    // two stay 10 points apart.
    const pf::Rect buttonFrame{right - 30, (m.height - 30) / 2, 30, 30};
    auto button = [&](std::shared_ptr<pf::Button>& outlet,
                      void (VLListStyleCellView::*action)(const std::shared_ptr<pf::Button>&)) {
        outlet = std::make_shared<pf::Button>(buttonFrame);
        outlet->setHidden(true);
        // The view owns the button and the button owns this closure, so strong captures would form
        // a cycle and neither would be freed.
        std::weak_ptr<VLListStyleCellView> weakView = view;
        std::weak_ptr<pf::Button> weakButton = outlet;
        outlet->addTarget(
            [weakView, weakButton, action] {
                if (auto owner = weakView.lock()) (owner.get()->*action)(weakButton.lock());
            },
            pf::kControlEventTouchUpInside);
    };
    button(view->pauseDownloadButton, &VLListStyleCellView::onPause);
    button(view->inProgressDownloadButton, &VLListStyleCellView::onDownload);
    button(view->waitingDownloadButton, &VLListStyleCellView::onWaiting);
    button(view->finishedDownloadButton, &VLListStyleCellView::onPlay);

    view->marrowindProgressView = VLMarrowindOverlayView::initWithFrame({0, 0, m.width, m.height});
    view->marrowindProgressView->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    view->marrowindProgressView->setHidden(true);
    // Left out of the subview list below, because the row adds this overlay only while there is
    // activity to show and removes it afterwards.
    view->activityOverlayView = VLActivityIOverlayView::create({0, 0, m.width, m.height});

    // Later entries are drawn above earlier ones: the marks lie over the thumbnail, and the
    // operation overlay, last in the list, covers the whole row.
    for (const std::shared_ptr<pf::View>& subview : std::vector<std::shared_ptr<pf::View>>{
             view->thumbnailImageView, view->unsupportedIndicatorImageView, view->checkMarkImageView,
             view->cloudStorageSyncIndicatorImageView, view->titleLabel, view->representedItemDetailsLabel1,
             view->representedItemDetailsLabel2, view->representedItemDetailsLabel3, view->itemCountLabel,
             view->songPlayedIndicator, view->progressView, view->pauseDownloadButton, view->inProgressDownloadButton,
             view->waitingDownloadButton, view->finishedDownloadButton, view->marrowindProgressView})
        view->addSubview(subview);
    return {view};
}

}  // namespace

// Runs on every create; a name that already exists keeps its builder, so repeated calls change
// nothing.
void VLListStyleCellView::registerLayouts() {
    if (!pf::Nib::exists(kVLListStyleCellViewNib))
        pf::Nib::registerNib(kVLListStyleCellViewNib, {kTabletRowMetrics.width, kTabletRowMetrics.height},
                             [](const pf::ObjectPtr&) { return buildListStyleCellView(kTabletRowMetrics); });
    if (!pf::Nib::exists(kVLListStyleCellViewiPhoneNib))
        pf::Nib::registerNib(kVLListStyleCellViewiPhoneNib, {kPhoneRowMetrics.width, kPhoneRowMetrics.height},
                             [](const pf::ObjectPtr&) { return buildListStyleCellView(kPhoneRowMetrics); });
    if (!pf::Nib::exists(kVLListStyleSongCellViewiPhoneNib))
        pf::Nib::registerNib(kVLListStyleSongCellViewiPhoneNib, {kPhoneRowMetrics.width, kPhoneRowMetrics.height},
                             [](const pf::ObjectPtr&) { return buildListStyleCellView(kPhoneRowMetrics); });
}

// The item matters on a small screen only. A null item fails the cast and gets the plain phone
// layout.
const char* VLListStyleCellView::layoutNameForItem(const VLBaseItem* item, bool smallScreen) {
    if (!smallScreen) return kVLListStyleCellViewNib;
    return dynamic_cast<const VLMusicSongItem*>(item) ? kVLListStyleSongCellViewiPhoneNib
                                                      : kVLListStyleCellViewiPhoneNib;
}

std::shared_ptr<VLListStyleCellView> VLListStyleCellView::create(const pf::Rect& frame, const VLBaseItem* item,
                                                                 bool smallScreen) {
    // Has to come before the load, which finds the layout by its registered name.
    registerLayouts();
    // The owner is a throwaway: the layout connects everything to the loaded view.
    auto owner = std::make_shared<VLListStyleCellView>(frame);
    std::vector<pf::ObjectPtr> objects = pf::Nib::loadNibNamed(layoutNameForItem(item, smallScreen), owner);
    if (!objects.empty()) {
        if (auto loaded = std::dynamic_pointer_cast<VLListStyleCellView>(objects.back())) {
            // The layout was built at its own size, for example 320 by 60, and takes the caller's
            // frame here.
            loaded->setFrame(frame);
            return loaded;
        }
    }
    return std::make_shared<VLListStyleCellView>(frame);
}

void VLListStyleCellView::setFrame(const pf::Rect& frame) {
    pf::View::setFrame(frame);
    // Asks for a layout pass even when only the origin changed, so layoutSubviews gets to restore
    // the stacking order.
    setNeedsLayout();
}

void VLListStyleCellView::layoutSubviews() {
    pf::View::layoutSubviews();
    // Brings this view above siblings that the parent added later. Without a parent there is
    // nothing to reorder.
    if (auto parent = superview()) parent->bringSubviewToFront(std::static_pointer_cast<pf::View>(shared_from_this()));
}

// The delegate's answer is dropped here and in the three methods below, and without a living
// delegate the press has no effect.
void VLListStyleCellView::onWaiting(const std::shared_ptr<pf::Button>& sender) {
    if (auto d = delegate()) d->onWaiting(sender);
}
void VLListStyleCellView::onDownload(const std::shared_ptr<pf::Button>& sender) {
    if (auto d = delegate()) d->onDownload(sender);
}
void VLListStyleCellView::onPause(const std::shared_ptr<pf::Button>& sender) {
    if (auto d = delegate()) d->onPause(sender);
}
void VLListStyleCellView::onPlay(const std::shared_ptr<pf::Button>& sender) {
    if (auto d = delegate()) d->onPlay(sender);
}
