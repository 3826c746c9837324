/*
 * Places, draws and fades the menu panels. Showing runs the will-show hook, puts the dimming view
 * and then the panel into the display window, and fades both in; hiding fades them out and then
 * takes both off the screen. One geometry pass turns the menu size, anchor and display type into
 * the frame, the display and content rectangles and the pointer corners, which layout and drawing
 * then read. A show counter ties each fade's completion to the show it belongs to. The subclasses
 * put a table or a view controller into the frame of the base scroll view, the latter by way of
 * the show and hide hooks.
 */
#include "app/actionbar/VLMenuOverlay.h"

#include <algorithm>
#include <cmath>

#include "app/actionbar/VLMenuOverlayItemConstants.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kPointerHeight = 15;
constexpr double kPointerHalfWidth = 15;
// The panel's right edge keeps at least this much room past the anchor.
constexpr double kAnchorAllowance = 30;
constexpr double kFadeDuration = 0.3;
constexpr double kTitleHeight = 50;
constexpr double kBorderWidth = 3;
constexpr double kDimmingAlpha = 0.3;

}  // namespace

// A frame with both dimensions non-zero sets the menu size; otherwise the default size stays. The
// subviews are made later, in createObjects, because that step needs shared_from_this, which does
// not work inside a constructor.
VLMenuOverlay::VLMenuOverlay(const pf::Rect& frame) : pf::View(frame), menuSize_(kDefaultOverlayViewSize) {
    if (frame.width() != 0 && frame.height() != 0) menuSize_ = frame.size;
    displayRect_ = pf::Rect(0, 0, menuSize_.width, menuSize_.height);
    contentRect_ = displayRect_;
    overlayBackgroundColor = pf::Color::whiteColor();
    overlayMarginColor = pf::Color::whiteColor();
}

VLMenuOverlay::~VLMenuOverlay() {
    layer()->removeAllAnimations();
    referenceWindow_.reset();
}

void VLMenuOverlay::createObjects() {
    pf::View::setHidden(true);
    setAlpha(0);
    setBackgroundColor(pf::Color::clearColor());

    transparentView_ = pf::View::create(pf::Rect());
    transparentView_->setBackgroundColor(pf::Color::colorWithWhite(0, kDimmingAlpha));
    transparentView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    // The panel owns the dimming view, which holds the recogniser and its closure; a strong
    // pointer in there would form a cycle and keep the panel alive for good.
    std::weak_ptr<VLMenuOverlay> weakSelf = std::static_pointer_cast<VLMenuOverlay>(shared_from_this());
    transparentView_->addGestureRecognizer(pf::TapGestureRecognizer::create([weakSelf](pf::GestureRecognizer&) {
        if (auto self = weakSelf.lock()) self->hide();
    }));

    titleLabel_ = pf::Label::create();
    titleLabel_->setBackgroundColor(pf::Color::clearColor());
    titleLabel_->setTextColor(UIControlsDefaultTextColor());
    const double sizeBefore = titleLabel_->font() ? titleLabel_->font()->pointSize() : 17;
    titleLabel_->setFont(defaultHeadlineTextFont());
    titleLabel_->setTextAlignment(pf::TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    titleLabel_->setMinimumScaleFactor(6 / sizeBefore);
    titleLabel_->setBaselineAdjustment(pf::BaselineAdjustment::AlignCenters);
    addSubview(titleLabel_);

    baseScrollView_ = pf::ScrollView::create();
    baseScrollView_->setBackgroundColor(pf::Color::clearColor());
    addSubview(baseScrollView_);
}

// The reference view is held weakly, so once it is destroyed the key window takes over. The result
// can still be null, and callers test for that.
std::shared_ptr<pf::View> VLMenuOverlay::displayWindow() const {
    if (auto view = referenceWindow_.lock()) return view;
    return pf::Application::sharedApplication()->keyWindow();
}

double VLMenuOverlay::cornerRadius() const {
    switch (layoutType_) {
        case 1:
            return 10;
        case 2:
            return 0.1;
        default:
            return 0;
    }
}

double VLMenuOverlay::margin() const {
    return layoutType_ == 0 || layoutType_ == 1 ? 5 : 0;
}

void VLMenuOverlay::setLayoutType(long type) {
    layoutType_ = type;
    normalizeGeometry();
}

// A non-zero type is only a request: the geometry pass replaces it with 1 or 2 according to the
// anchor's place in the window.
void VLMenuOverlay::setDisplayType(long type) {
    displayType_ = type;
    normalizeGeometry();
}

void VLMenuOverlay::setMenuSize(pf::Size size) {
    if (size.width <= 0 || size.height < 0) return;
    menuSize_ = size;
    normalizeGeometry();
}

// Only the origin of the frame has a lasting effect, and only for display type 0; the size is
// worked out again from the menu size.
void VLMenuOverlay::setFrame(const pf::Rect& frame) {
    pf::View::setFrame(frame);
    normalizeGeometry();
}

void VLMenuOverlay::show() {
    displayType_ = 0;
    menuOrigin_ = menuOrigin2_ = menuOrigin3_ = pf::Point{0, 0};
    displayMenu();
}

void VLMenuOverlay::showFromPoint(pf::Point point) {
    originalOrigin_ = point;
    // Provisional, as the geometry pass in displayMenu switches to 2 when the panel goes above the
    // point.
    displayType_ = 1;
    displayMenu();
}

void VLMenuOverlay::displayMenu() {
    ++showCount_;
    menuWillShow();
    auto window = displayWindow();
    // The dimming view goes in before the panel so that it lies beneath it and taps on the panel
    // do not land on it.
    if (window) window->addSubview(transparentView_);
    normalizeGeometry();
    if (window) window->addSubview(std::static_pointer_cast<pf::View>(shared_from_this()));
    pf::View::setHidden(false);
    transparentView_->setAlpha(0);
    std::weak_ptr<VLMenuOverlay> weakSelf = std::static_pointer_cast<VLMenuOverlay>(shared_from_this());
    pf::View::animateWithDuration(
        kFadeDuration, 0, 0,
        [weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->setAlpha(1);
                self->transparentView_->setAlpha(1);
            }
        },
        [weakSelf, shown = showCount_](bool) {
            auto self = weakSelf.lock();
            // Skips the did-show hook when a newer show has started or the panel has left the
            // screen, or never entered it for want of a window.
            if (self && self->showCount_ == shown && self->superview()) self->menuDidShow();
        });
}

void VLMenuOverlay::menuDidShow() {
    setAlpha(1);
}

void VLMenuOverlay::hide() {
    if (!superview()) return;
    menuWillHide();
    std::weak_ptr<VLMenuOverlay> weakSelf = std::static_pointer_cast<VLMenuOverlay>(shared_from_this());
    pf::View::animateWithDuration(
        kFadeDuration, 0, 0,
        [weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->setAlpha(0);
                self->transparentView_->setAlpha(0);
            }
        },
        [weakSelf, shown = showCount_](bool) {
            // A show since this fade began keeps the panel up.
            auto self = weakSelf.lock();
            // If the first show sets the count to 1 and a second raises it to 2 during the fade,
            // this completion still carries 1 and leaves the panel alone.
            if (self && self->showCount_ == shown) self->removeFromScreen();
        });
}

void VLMenuOverlay::removeFromScreen() {
    // The hook runs while the panel is still in its superview, so overrides can release their
    // content first.
    menuDidHide();
    removeFromSuperview();
    transparentView_->removeFromSuperview();
    transparentView_->setAlpha(1);
    layer()->removeAllAnimations();
    // The reference view lasts for one showing; without a new setReferenceWindow call the next
    // show uses the key window.
    referenceWindow_.reset();
}

void VLMenuOverlay::menuDidHide() {
    setAlpha(0);
    pf::View::setHidden(true);
}

// Follows the display type settled by the last geometry pass. With a window 800 high and the
// anchor at 300, type 1 gives 500. Room for the pointer is not deducted.
double VLMenuOverlay::maximumMenuHeightToFitDisplay() const {
    auto window = displayWindow();
    const double H = window ? window->bounds().height() : 0;
    const double py = originalOrigin_.y;
    switch (displayType_) {
        case 0:
            return H;
        case 1:
            return H - py;
        case 2:
            return std::min(H, py);
        default:
            return 0;
    }
}

void VLMenuOverlay::normalizeGeometry() {
    // Does nothing before createObjects has made the label, and the flag stops a nested call while
    // the frame is being set.
    if (normalizing_ || !titleLabel_) return;
    normalizing_ = true;
    auto window = displayWindow();
    const double W = window ? window->bounds().width() : frame().width();
    const double H = window ? window->bounds().height() : frame().height();
    const double px = originalOrigin_.x, py = originalOrigin_.y;
    const pf::Size m = menuSize_;

    // Above needs an anchor in the lower half with room for the whole menu: in a window 800 high,
    // an anchor at 600 and a menu 300 high give 2, while an anchor at 350 gives 1. The test of H
    // also prevents a division by zero.
    if (displayType_ != 0) displayType_ = (H > 0 && py / H > 0.5 && py >= m.height) ? 2 : 1;
    const double width = std::min(m.width, W);
    double x;
    if (displayType_ == 0) {
        // Kept where its frame puts it, inside the window.
        x = std::max(0.0, std::min(frame().origin.x, W - width));
    } else {
        // Centred on the anchor, then pushed inside the window, with the anchor allowance applied
        // last so that it wins over the window's edge. For a window 320 wide, a panel 200 wide and
        // an anchor at 300, x goes from 200 to 120 and ends at 130, so the right edge is at 330.
        x = px - width * 0.5;
        if (x + width > W) x = W - width;
        if (x < 0) x = 0;
        if (x + width < px + kAnchorAllowance) x = px + kAnchorAllowance - width;
    }
    x = std::floor(x);
    double height;
    if (displayType_ == 1)
        height = std::min(m.height + kPointerHeight, H - kPointerHeight);
    else if (displayType_ == 2)
        height = std::min(m.height, py);
    else
        height = std::min(m.height, H);
    height = std::floor(height);
    double y;
    if (displayType_ == 1) {
        y = py;
    } else if (displayType_ == 2) {
        // An anchor at 600 and a height of 300 give 285, so the panel's bottom edge, where the
        // pointer's tip lies, is at 585.
        y = py - kPointerHeight - height;
    } else {
        y = std::max(frame().origin.y, 0.0);
        // The height is at most H, so moving the panel up to fit cannot make y negative.
        if (y + height > H) y = H - height;
    }
    y = std::floor(y);
    // The qualified call bypasses this class's own setFrame, which would start the geometry pass
    // again.
    pf::View::setFrame(pf::Rect(x, y, width, height));

    if (displayType_ == 1)
        displayRect_ = pf::Rect(0, kPointerHeight, m.width, m.height - kPointerHeight);
    else if (displayType_ == 2)
        displayRect_ = pf::Rect(0, 0, m.width, m.height - kPointerHeight);
    else
        displayRect_ = pf::Rect(0, 0, m.width, m.height);
    const double inset = margin();
    contentRect_ = displayRect_.insetBy(inset, inset);
    normalizeMenuOrigins(x, height);
    normalizing_ = false;
    setNeedsLayout();
    layoutIfNeeded();
    setNeedsDisplay();
}

void VLMenuOverlay::normalizeMenuOrigins(double panelX, double panelHeight) {
    // The anchor is in window coordinates and the pointer is drawn in the panel's own: an anchor
    // at 300 with the panel at 130 gives a tip at 170 and base corners at 155 and 185.
    const double tip = originalOrigin_.x - panelX;
    if (displayType_ == 1) {
        menuOrigin_ = {tip, 0};
        menuOrigin2_ = {tip - kPointerHalfWidth, kPointerHeight};
        menuOrigin3_ = {tip + kPointerHalfWidth, kPointerHeight};
    } else if (displayType_ == 2) {
        // In the strip the display rectangle leaves free at the panel's bottom.
        menuOrigin_ = {tip, panelHeight};
        menuOrigin2_ = {tip - kPointerHalfWidth, panelHeight - kPointerHeight};
        menuOrigin3_ = {tip + kPointerHalfWidth, panelHeight - kPointerHeight};
    } else {
        menuOrigin_ = menuOrigin2_ = menuOrigin3_ = {0, 0};
    }
}

void VLMenuOverlay::layoutSubviews() {
    pf::View::layoutSubviews();
    if (!titleLabel_) return;
    // Without a title the label collapses to zero height and the scroll view takes the whole
    // content rectangle.
    const double titleHeight = titleLabel_->text().empty() ? 0 : kTitleHeight;
    const pf::Rect c = contentRect_;
    titleLabel_->setFrame(pf::Rect(c.origin.x, c.origin.y, c.width(), titleHeight));
    baseScrollView_->setFrame(pf::Rect(c.origin.x, c.origin.y + titleHeight, c.width(), c.height() - titleHeight));
    if (auto window = displayWindow()) transparentView_->setFrame(window->bounds());
}

void VLMenuOverlay::drawRect(const pf::Rect& rect) {
    pf::View::drawRect(rect);
    pf::GraphicsContext* context = pf::GraphicsGetCurrentContext();
    if (!context) return;
    context->setLineWidth(kBorderWidth);
    // A stroke is centred on its path, so an inset of half the line width, 1.5, keeps the whole
    // border inside the display rectangle.
    const pf::Rect rounded = displayRect_.insetBy(kBorderWidth / 2, kBorderWidth / 2);
    if (layoutType_ == 0) {
        if (overlayBackgroundColor) context->setFillColor(*overlayBackgroundColor);
        context->fillRect(displayRect_);
        if (overlayMarginColor) context->setStrokeColor(*overlayMarginColor);
        const double top = displayRect_.origin.y;
        const double bottom = displayRect_.origin.y + displayRect_.height() - kBorderWidth / 2;
        // Layout type 0 gets a line along the top and the bottom only, with no sides and no
        // rounded corners.
        context->strokeLine({displayRect_.origin.x, top}, {displayRect_.origin.x + displayRect_.width(), top});
        context->strokeLine({displayRect_.origin.x, bottom}, {displayRect_.origin.x + displayRect_.width(), bottom});
    } else {
        if (overlayBackgroundColor) context->setFillColor(*overlayBackgroundColor);
        context->fillRoundedRect(rounded, cornerRadius());
        if (overlayMarginColor) context->setStrokeColor(*overlayMarginColor);
        context->strokeRoundedRect(rounded, cornerRadius());
    }
    if (displayType_ != 0) {
        if (overlayMarginColor) context->setFillColor(*overlayMarginColor);
        // Filled with the margin colour and not the background colour, so the pointer matches the
        // border it grows from.
        context->fillTriangle(menuOrigin_, menuOrigin2_, menuOrigin3_);
    }
}

// ---- Table panel

void VLTableMenuOverlay::createObjects() {
    // The base call comes first because the table takes its starting frame from the scroll view
    // made there. The table is then added to the panel itself, as a sibling above that scroll
    // view.
    VLMenuOverlay::createObjects();
    tableView_ = pf::TableView::create(baseScrollView()->frame(), pf::TableViewStyle::Plain);
    tableView_->setBackgroundColor(pf::Color::clearColor());
    tableView_->setSeparatorStyle(pf::TableViewCellSeparatorStyle::SingleLine);
    tableView_->setSeparatorColor(cellSeparatorColor());
    tableView_->setClipsToBounds(true);
    tableView_->setBounces(true);
    tableView_->setUserInteractionEnabled(true);
    baseScrollView()->setUserInteractionEnabled(true);
    addSubview(tableView_);
}

void VLTableMenuOverlay::layoutSubviews() {
    VLMenuOverlay::layoutSubviews();
    if (tableView_) tableView_->setFrame(baseScrollView()->frame());
}

// ---- Pop-over look-alike

VLViewControllerMenuOverlay::~VLViewControllerMenuOverlay() {
    // The hosted controller goes through its hide calls.
    if (!displayViewController_) return;
    // Speaks to the controller directly instead of through the hide hooks, which would also change
    // the panel being destroyed. The view is touched only if it has been loaded.
    displayViewController_->viewWillDisappear(true);
    if (auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(displayViewController_))
        navigation->popToRootViewControllerAnimated(false);
    displayViewController_->viewDidDisappear(true);
    if (displayViewController_->isViewLoaded()) displayViewController_->view()->removeFromSuperview();
}

void VLViewControllerMenuOverlay::setDisplayViewController(const std::shared_ptr<pf::ViewController>& controller) {
    if (controller == displayViewController_) return;
    if (displayViewController_) {
        // The hooks act on the stored controller, so the old one must pass through them before the
        // field is replaced. Passing null just takes the old one out.
        menuWillHide();
        menuDidHide();
    }
    displayViewController_ = controller;
    if (displayViewController_) {
        menuWillShow();
        menuDidShow();
    }
}

void VLViewControllerMenuOverlay::menuWillShow() {
    if (!displayViewController_) return;
    auto view = displayViewController_->view();
    const pf::Size size = view->frame().size;
    view->setFrame(pf::Rect(0, 0, size.width, size.height));
    // Needed on every show, since menuDidHide takes the view out again.
    baseScrollView()->addSubview(view);
    displayViewController_->viewWillAppear(true);
}

void VLViewControllerMenuOverlay::menuDidShow() {
    VLMenuOverlay::menuDidShow();
    if (displayViewController_) displayViewController_->viewDidAppear(true);
}

void VLViewControllerMenuOverlay::menuWillHide() {
    if (!displayViewController_) return;
    displayViewController_->viewWillDisappear(true);
    // A navigation controller is taken back to its root without animation, so it does not reappear
    // on a deeper screen the next time.
    if (auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(displayViewController_))
        navigation->popToRootViewControllerAnimated(false);
}

void VLViewControllerMenuOverlay::menuDidHide() {
    VLMenuOverlay::menuDidHide();
    if (!displayViewController_) return;
    displayViewController_->viewDidDisappear(true);
    displayViewController_->view()->removeFromSuperview();
}

void VLViewControllerMenuOverlay::layoutSubviews() {
    VLMenuOverlay::layoutSubviews();
    // Uses the scroll view's bounds because this view lies inside it, whereas the table panel uses
    // the frame for a sibling. The size given in menuWillShow is therefore replaced at the next
    // layout.
    if (displayViewController_ && displayViewController_->isViewLoaded())
        displayViewController_->view()->setFrame(baseScrollView()->bounds());
}
