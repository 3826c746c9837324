/*
 * Lays a spinner and a caption over a host view while work runs, and hides them afterwards. The
 * create function builds the two subviews and the default look; showing then attaches the overlay
 * to a host, sizes it to the host's bounds and sets the caption. The title and hide calls repeat
 * themselves on the main thread when they come from another one. Layout centres the spinner and
 * gives the caption the space below it.
 */
#include "app/toolkit/VLActivityIOverlayView.h"

#include <cmath>

#include "app/toolkit/UIFont_Additions.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Color.h"

VLActivityIOverlayView::VLActivityIOverlayView(const pf::Rect& frame) : pf::View(frame) {}

std::shared_ptr<VLActivityIOverlayView> VLActivityIOverlayView::create(const pf::Rect& frame) {
    auto view = std::make_shared<VLActivityIOverlayView>(frame);
    // Setup runs here and not in the constructor, so an overlay made by the constructor alone has
    // no spinner or label, and setStyle and the show and hide calls would dereference null.
    view->performInitSetup();
    return view;
}

void VLActivityIOverlayView::performInitSetup() {
    // Must come first: the defaults end in setStyle, which uses both the label and the spinner.
    createObjects();
    setupDefaults();
}

void VLActivityIOverlayView::createObjects() {
    // The null checks here and for the label keep a repeated call from adding a second pair.
    if (!spinner_) {
        spinner_ = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::White);
        addSubview(spinner_);
    }
    if (!label_) {
        label_ = std::make_shared<pf::Label>(pf::Rect{});
        label_->setBackgroundColor(pf::Color::clearColor());
        label_->setTextColor(pf::Color::whiteColor());
        label_->setLineBreakMode(pf::LineBreakMode::WordWrapping);
        label_->setNumberOfLines(0);
        // Set before the minimum scale below, which divides by this font's point size: a 16 point
        // font would give 8 / 16 = 0.5.
        label_->setFont(defaultBodyTextFont());
        label_->setTextAlignment(pf::TextAlignment::Center);
        label_->setBaselineAdjustment(pf::BaselineAdjustment::AlignCenters);
        label_->setAdjustsFontSizeToFitWidth(true);
        // It may shrink down to 8 points.
        label_->setMinimumScaleFactor(8 / label_->font()->pointSize());
        addSubview(label_);
    }
}

void VLActivityIOverlayView::setupDefaults() {
    setAutoresizesSubviews(true);
    setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    setHidden(true);
    setContentMode(pf::ContentMode::ScaleAspectFit);
    setBackgroundColor(pf::Color::clearColor());
    // Replaces the clear background set just above with white at 0.8, and sets the caption and
    // spinner to match.
    setStyle(1);
}

void VLActivityIOverlayView::setStyle(long style) {
    // Stored before the switch, so style() returns even a value without a case, such as 7.
    style_ = style;
    using S = pf::ActivityIndicatorViewStyle;
    switch (style) {
        case 0:
            setBackgroundColor(pf::Color::clearColor());
            label_->setTextColor(pf::Color::whiteColor());
            spinner_->setActivityIndicatorViewStyle(S::WhiteLarge);
            break;
        case 1:
            setBackgroundColor(pf::Color::colorWithWhite(1, 0.8));
            label_->setTextColor(pf::Color::darkGrayColor());
            spinner_->setActivityIndicatorViewStyle(S::Gray);
            break;
        case 2:
            setBackgroundColor(pf::Color::colorWithWhite(0, 0.8));
            label_->setTextColor(pf::Color::whiteColor());
            spinner_->setActivityIndicatorViewStyle(S::WhiteLarge);
            break;
        case 3:
            setBackgroundColor(pf::Color::blackColor());
            label_->setTextColor(pf::Color::whiteColor());
            spinner_->setActivityIndicatorViewStyle(S::WhiteLarge);
            break;
        case 4:
            setBackgroundColor(pf::Color::whiteColor());
            label_->setTextColor(pf::Color::darkGrayColor());
            spinner_->setActivityIndicatorViewStyle(S::Gray);
            break;
        // The background and caption keep the colours of the style before; only the spinner
        // changes.
        default:
            spinner_->setActivityIndicatorViewStyle(S::WhiteLarge);
            break;
    }
}

void VLActivityIOverlayView::showActivityOverlayInView(const std::shared_ptr<pf::View>& view,
                                                       const std::string& title) {
    if (!view) return;
    // Attached before the title call at the end, which does nothing without a superview.
    if (superview() != view) view->addSubview(self<VLActivityIOverlayView>());
    view->bringSubviewToFront(self<VLActivityIOverlayView>());
    // The host's bounds and not its frame, because a subview is placed in its host's coordinates:
    // a 300 by 200 host at (20, 40) is covered from its own corner, not from (20, 40).
    setFrame(view->bounds());
    showActivityOverlayWithTitle(title);
}

void VLActivityIOverlayView::showActivityOverlayWithTitle(const std::string& title) {
    if (!pf::RunLoop::isMainThread()) {
        // The strong reference and the copied title keep both alive until the main loop runs the
        // block. The second call then finds itself on the main thread and goes on below.
        auto me = self<VLActivityIOverlayView>();
        pf::RunLoop::main().perform([me, title] { me->showActivityOverlayWithTitle(title); });
        return;
    }
    // Checked on the main thread when the work is really done, so an overlay removed in the
    // meantime stays hidden.
    auto parent = superview();
    if (!parent) return;
    setHidden(false);
    if (!spinner_->isAnimating()) spinner_->startAnimating();
    parent->bringSubviewToFront(self<VLActivityIOverlayView>());
    label_->setText(title);
    setNeedsDisplay();
}

void VLActivityIOverlayView::hideActivityOverlay() {
    if (!pf::RunLoop::isMainThread()) {
        // Holds the overlay alive until the main loop has carried out the hide.
        auto me = self<VLActivityIOverlayView>();
        pf::RunLoop::main().perform([me] { me->hideActivityOverlay(); });
        return;
    }
    setHidden(true);
    if (spinner_->isAnimating()) spinner_->stopAnimating();
    label_->setText("");
}

void VLActivityIOverlayView::layoutSubviews() {
    const pf::Rect B = bounds();
    // The bounds' middle, whatever their origin.
    spinner_->setCenter({B.midX(), B.midY()});
    // For a 320 by 480 overlay with its origin at zero and a spinner 37 high, s is 18 and m is 32.
    // The spinner's centre is at y 240, so the caption starts at (32, 258), is 256 wide and 222
    // high, and ends at the bottom edge, 480.
    const double s = std::floor(spinner_->frame().height() / 2);
    const double m = std::floor(frame().width() * 0.1);
    label_->setFrame(pf::Rect(B.minX() + m, std::floor(spinner_->center().y + s), B.width() - 2 * m,
                              std::floor(B.height() / 2 - s)));
    // The limit is strict: a height of 49 gets the 13 point font, a height of 50 does not.
    if (B.height() < 50) label_->setFont(pf::Font::systemFontOfSize(13));
}

void VLActivityIOverlayView::willMoveToSuperview(const std::shared_ptr<pf::View>& newSuperview) {
    // No new superview means removal. Hidden here, the overlay does not reappear merely by being
    // added again; it needs a show call.
    if (!newSuperview) setHidden(true);
    pf::View::willMoveToSuperview(newSuperview);
}
