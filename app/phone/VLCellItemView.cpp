/*
 * Builds the tile's view tree in code, registers it as a named layout, and keeps its geometry
 * right as the tile is resized. Creating a tile registers the layout when it is not there yet,
 * loads it, falls back to a bare view when loading gives no tile, and then adds what the layout
 * does not hold: the border layer and the overlay styles. In the fallback the public subview
 * pointers stay null, so the methods test the one they work on first. A resize keeps the tile's
 * own aspect ratio, and a layout pass places the progress view again.
 */
#include "app/phone/VLCellItemView.h"

#include "app/core/VLCacheManager.h"
#include "app/core/VLCellConstants.h"
#include "app/foundation/VLMathUtilities.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/ui/Color.h"
#include "platform/ui/Nib.h"

namespace {

// The phone's tile: 102 x 144, a square image over a two-line title.
constexpr double kTileDesignWidth = 102;
constexpr double kTileDesignHeight = 144;

// The owner passed by the loader is not used. The tile is the single top-level object returned,
// and create() relies on it being the last one.
std::vector<pf::ObjectPtr> buildCellItemView(const pf::ObjectPtr&) {
    auto view = pf::Nib::decoded(std::make_shared<VLCellItemView>(pf::Rect{0, 0, kTileDesignWidth, kTileDesignHeight}));
    const pf::Rect image{0, 0, kTileDesignWidth, kTileDesignWidth};
    view->placeholderImageView = std::make_shared<pf::ImageView>(image);
    view->placeholderImageView->setContentMode(pf::ContentMode::ScaleAspectFill);
    view->placeholderImageView->setClipsToBounds(true);
    view->incompatibilityIndicatorView = std::make_shared<pf::ImageView>(image);
    view->incompatibilityIndicatorView->setHidden(true);
    view->titleLabel = std::make_shared<pf::Label>(pf::Rect{0, kTileDesignWidth + 2, kTileDesignWidth, 40});
    view->titleLabel->setFont(pf::Font::systemFontOfSize(11));
    view->titleLabel->setNumberOfLines(2);
    view->titleLabel->setTextAlignment(pf::TextAlignment::Center);
    // As wide as the tile, which a row narrows beside the letter index.
    view->titleLabel->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    view->checkMark = std::make_shared<pf::ImageView>(pf::Rect{4, 4, 22, 22});
    view->checkMark->setHidden(true);
    view->smallFolderIndicatorView =
        std::make_shared<pf::ImageView>(pf::Rect{kTileDesignWidth - 24, kTileDesignWidth - 24, 24, 24});
    view->smallFolderIndicatorView->setHidden(true);
    view->cloudStorageBadgeImageView = std::make_shared<pf::ImageView>(pf::Rect{kTileDesignWidth - 20, 4, 16, 16});
    view->cloudStorageBadgeImageView->setHidden(true);
    view->progressView = VLProgressView::create(
        {0, kTileDesignWidth - kVLCellItemViewProgressHeight, kTileDesignWidth, kVLCellItemViewProgressHeight}, 3);
    view->progressView->setHidden(true);
    view->marrowindProgressView = VLMarrowindOverlayView::initWithFrame(image);
    view->marrowindProgressView->setHidden(true);
    view->activityOverlayView = VLActivityIOverlayView::create(image);
    // Later subviews are drawn over earlier ones, so the marks and progress views lie above the
    // image. The activity overlay is left out on purpose of this list:
    // showActivityOverlayWithTitle attaches it on first use and tells that case by its missing
    // superview.
    for (const std::shared_ptr<pf::View>& subview : std::vector<std::shared_ptr<pf::View>>{
             view->placeholderImageView, view->incompatibilityIndicatorView, view->titleLabel, view->checkMark,
             view->smallFolderIndicatorView, view->cloudStorageBadgeImageView, view->progressView,
             view->marrowindProgressView})
        view->addSubview(subview);
    return {view};
}

}  // namespace

// May be called any number of times; a layout already registered under the name stays in place.
void VLCellItemView::registerLayout() {
    if (!pf::Nib::exists(kVLCellItemViewNib))
        pf::Nib::registerNib(kVLCellItemViewNib, {kTileDesignWidth, kTileDesignHeight}, buildCellItemView);
}

std::shared_ptr<VLCellItemView> VLCellItemView::create(const pf::Rect& frame) {
    registerLayout();
    auto owner = std::make_shared<VLCellItemView>(frame);
    std::vector<pf::ObjectPtr> objects = pf::Nib::loadNibNamed(kVLCellItemViewNib, owner);
    std::shared_ptr<VLCellItemView> view =
        objects.empty() ? nullptr : std::dynamic_pointer_cast<VLCellItemView>(objects.back());
    // This tile has no subviews at all, only the frame, and createObjects still gives it a border
    // layer.
    if (!view) view = std::make_shared<VLCellItemView>(frame);
    view->setUserInteractionEnabled(true);
    view->createObjects();
    return view;
}

void VLCellItemView::createObjects() {
    if (marrowindProgressView) marrowindProgressView->setListStyleOverlay(false);
    if (activityOverlayView) {
        activityOverlayView->setStyle(1);
        activityOverlayView->activityLabel()->setFont(defaultCaptionTextFont());
    }
    borderLayer = pf::Layer::layer();
    // A negative inset grows the frame: an image at 0, 0 of 102 x 102 gives a border at -2, -2 of
    // 106 x 106.
    if (placeholderImageView) borderLayer->setFrame(placeholderImageView->frame().insetBy(-2, -2));
    layer()->addSublayer(borderLayer);
}

void VLCellItemView::showMark(bool show) {
    if (!checkMark || checkMark->isHidden() == !show) return;
    checkMark->setHidden(!show);
}

void VLCellItemView::showGroupIndicator(bool show) {
    if (!smallFolderIndicatorView) return;
    if (smallFolderIndicatorView->isHidden() != !show) smallFolderIndicatorView->setHidden(!show);
    if (show) {
        // The corner image is fetched only when the indicator is shown without one, and is dropped
        // again on hiding, so repeated calls with true do not go back to the cache.
        if (!smallFolderIndicatorView->image())
            smallFolderIndicatorView->setImage(
                VLCacheManager::sharedInstance()->imageWithFilename(std::string("img_thumbnail_group_frame_corner")));
    } else {
        smallFolderIndicatorView->setImage(nullptr);
    }
}

void VLCellItemView::showActivityOverlayWithTitle(const std::string& title) {
    if (!activityOverlayView) return;
    if (!activityOverlayView->superview())
        activityOverlayView->showActivityOverlayInView(placeholderImageView, title);
    else
        activityOverlayView->showActivityOverlayWithTitle(title);
}

void VLCellItemView::hideActivityOverlay() {
    if (activityOverlayView) activityOverlayView->hideActivityOverlay();
}

void VLCellItemView::setFrame(const pf::Rect& rect) {
    const pf::Rect current = frame();
    // The ratio comes from the present frame, so a tile of 102 x 144 keeps about 1.41: a request
    // for 204 x 288 is taken as it is, while a square one is fitted first. A tile of zero width
    // has no ratio and takes any rectangle unchanged.
    const double ratio = current.size.width > 0 ? current.size.height / current.size.width : 0;
    pf::Rect fitted = rect;
    if (ratio > 0 && rect.size.width > 0 && ratio != rect.size.height / rect.size.width)
        fitted = aspectFitFrameFromRect(rect, ratio);
    if (fitted == current) return;
    pf::View::setFrame(fitted);
}

void VLCellItemView::layoutSubviews() {
    pf::View::layoutSubviews();
    updateProgressDisplay();
}

void VLCellItemView::updateProgressDisplay() {
    // A hidden progress view is not placed, so after showing it a layout pass or a direct call is
    // needed.
    if (!progressView || progressView->isHidden() || !placeholderImageView) return;
    const pf::Rect image = placeholderImageView->bounds();
    const double title = titleLabel ? titleLabel->frame().size.height : 0;
    if (downloadTypeWAN)
        progressView->setFrame(image);
    else
        progressView->setFrame({image.origin.x, image.size.height - kVLCellItemViewProgressHeight - title,
                                image.size.width, kVLCellItemViewProgressHeight});
}
