/*
 * Lays a half-transparent white sheet with an operation icon over an item. The overlay type
 * selects a normal and a highlighted image, and the list style decides how the image is fitted at
 * the next layout. A tap on the image reaches the delegate only while the type is the waiting one,
 * as a request to cancel the item's file operation.
 */
#include "app/toolkit/VLMarrowindOverlayView.h"

#include <algorithm>

#include "app/core/VLCacheManager.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"

std::shared_ptr<VLMarrowindOverlayView> VLMarrowindOverlayView::initWithFrame(const pf::Rect& frame) {
    auto overlay = std::make_shared<VLMarrowindOverlayView>(frame);
    overlay->setupDefaults();
    return overlay;
}

std::shared_ptr<VLMarrowindOverlayView> VLMarrowindOverlayView::initWithFrame(const pf::Rect& frame, long type) {
    auto overlay = initWithFrame(frame);
    // Must follow the defaults, which reset the type and clear both images.
    overlay->setOperationIconForOverlayType(type);
    return overlay;
}

// Can be run again to reset an overlay: the image view and recognizer are created once and kept,
// while type, item and images are cleared. It needs an overlay already owned by a shared_ptr,
// because of shared_from_this().
void VLMarrowindOverlayView::setupDefaults() {
    type_ = kVLOverlayTypeNone;
    listStyle_ = true;
    if (!imageView_) {
        imageView_ = std::make_shared<pf::ImageView>(bounds());
        imageView_->setContentMode(pf::ContentMode::ScaleAspectFit);
        addSubview(imageView_);
    }
    item_.reset();
    imageView_->setImage(nullptr);
    imageView_->setHighlightedImage(nullptr);
    setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    setBackgroundColor(pf::Color::colorWithWhite(1, 0.5));
    if (!recognizer_) {
        // The overlay owns the image view, which holds the recognizer and its callback. A strong
        // pointer here would close that circle and keep the overlay alive for good.
        std::weak_ptr<VLMarrowindOverlayView> weak =
            std::static_pointer_cast<VLMarrowindOverlayView>(shared_from_this());
        recognizer_ = pf::TapGestureRecognizer::create([weak](pf::GestureRecognizer& r) {
            if (auto overlay = weak.lock()) overlay->handleGesture(r);
        });
        recognizer_->setEnabled(true);
        imageView_->setUserInteractionEnabled(true);
        // Attached to the image view, not the overlay, so taps beside the icon do not count.
        imageView_->addGestureRecognizer(recognizer_);
    }
}

// State 1 asks for the pressed variant and any other value for the normal one: type 5 with state 1
// gives "_content_thumbnail_overlay_delete_down". An unlisted type gives no name.
std::optional<std::string> VLMarrowindOverlayView::imageNameForOverlayType(long type, long state) {
    const bool down = state == 1;
    std::string name;
    switch (type) {
        case 1:
            name = "_content_thumbnail_overlay_move";
            break;
        case 2:
            name = "_content_thumbnail_overlay_copy";
            break;
        case 3:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
            name = "_content_thumbnail_overlay_delete";
            break;
        case kVLOverlayTypeWaiting:
            name = "_content_thumbnail_overlay_waiting";
            break;
        case kVLOverlayTypeCloudSync:
            // Returns before the suffix is added, so this type has the same image in both states.
            return std::string("ico_thumbnail_overlay_sync");
        default:
            return std::nullopt;
    }
    return down ? name + "_down" : name;
}

std::shared_ptr<pf::Image> VLMarrowindOverlayView::imageForOverlayType(long type, long state) {
    auto name = imageNameForOverlayType(type, state);
    return name ? VLCacheManager::sharedInstance()->imageWithFilename(*name) : nullptr;
}

void VLMarrowindOverlayView::setOperationIconForOverlayType(long type) {
    // The type and the images change together, so an unchanged type needs no new lookup.
    if (type == type_) return;
    type_ = type;
    // A type without a name yields a null image, which removes the previous icon.
    imageView_->setImage(imageForOverlayType(type, 0));
    imageView_->setHighlightedImage(imageForOverlayType(type, 1));
    setNeedsDisplay();
}

void VLMarrowindOverlayView::setListStyleOverlay(bool list) {
    listStyle_ = list;
    setNeedsLayout();
}

void VLMarrowindOverlayView::handleGesture(pf::GestureRecognizer&) {
    // The recognizer stays enabled for every type, so the filtering happens here.
    if (type_ == kVLOverlayTypeWaiting) waitingFilePressed(nullptr);
}

void VLMarrowindOverlayView::waitingFilePressed(const pf::ObjectPtr&) {
    // The delegate is held weakly; if it is gone, the tap does nothing.
    if (auto d = delegate_.lock()) (void)d->cancelFileOperation(item_);
}

void VLMarrowindOverlayView::layoutSubviews() {
    pf::View::layoutSubviews();
    if (imageView_) {
        const pf::Rect b = bounds();
        if (listStyle_) {
            // In list style the icon is a square at the left of the row: bounds of 200 by 50 give
            // 50 by 50. Otherwise the image view fills the bounds.
            const double side = std::min(b.width(), b.height());
            imageView_->setFrame(pf::Rect(0, 0, side, side));
        } else {
            imageView_->setFrame(b);
        }
    }
    setNeedsDisplay();
}

void VLMarrowindOverlayView::setFrame(const pf::Rect& frame) {
    pf::View::setFrame(frame);
    // A new frame needs a new layout pass, because the image view's frame is derived from the
    // bounds there.
    setNeedsLayout();
}
