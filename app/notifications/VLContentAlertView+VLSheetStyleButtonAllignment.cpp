// The sheet-style mode of the content alert: full-width 50-point rows, the
// first button at the bottom, a grey gradient panel with a soft shadow, a
// short pop-in, and re-centring when the device turns.

#include <atomic>

#include "app/notifications/VLContentAlertView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UIConstants.h"
#include "platform/ui/Window.h"

namespace {

// Shared by every sheet-style dialog; set each time the screen size is counted.
std::atomic<double> gSheetButtonHeight{0};
// Stays 0, like the button height, until countScreenSizeSheetStyle runs; that method is the only
// writer of both.
std::atomic<double> gSheetSeparatorHeight{0};

// Takes a grey level from 0 to 255 and scales it to the 0 to 1 range: 218 becomes about 0.855. The
// parameter is a double, so the division keeps its fraction.
pf::ColorPtr sheetGrey(double white) {
    return pf::Color::colorWithWhite(white / 255, 1);
}

}  // namespace

double VLContentAlertView::sheetButtonHeight() {
    return gSheetButtonHeight.load();
}

double VLContentAlertView::sheetSeparatorHeight() {
    return gSheetSeparatorHeight.load();
}

// Removes any earlier registration first, so an alert shown twice still handles each turn once. It
// needs an alert already owned by a shared pointer, which create() provides.
void VLContentAlertView::observeOrientation() {
    auto centre = pf::NotificationCenter::defaultCenter();
    centre->removeObserver(this, pf::kDeviceOrientationDidChangeNotification);
    centre->addObserver(std::static_pointer_cast<VLContentAlertView>(shared_from_this()),
                        &VLContentAlertView::handleOrientationChange, pf::kDeviceOrientationDidChangeNotification);
}

// The dialog has to be built before the last call, which uses dialogView_ without a null check.
// Observing can start earlier because the orientation handler returns while there is no dialog.
void VLContentAlertView::showAlert() {
    observeOrientation();
    dialogView_ = createContainerViewForSheetStyleButtons();
    setUpDialogViewAndAnimate();
}

// Besides returning the screen size, this sets the shared row and separator heights, so it must
// run before anything that reads them: the dialog size, the separators and the buttons.
pf::Size VLContentAlertView::countScreenSizeSheetStyle() {
    const bool titled = !buttonTitles_.empty();
    gSheetButtonHeight = titled ? kDefaultButtonHeight : 0;
    gSheetSeparatorHeight = titled ? kDefaultSeparatorHeight : 0;
    return pf::Screen::mainScreen()->bounds().size;
}

// Adds one row and one separator per title to the content's height. Content of 300 by 150 with two
// titles gives 300 by 252: 150 + 2 * 50 + 2 * 1. Without titles the dialog is exactly as large as
// its content.
pf::Size VLContentAlertView::countDialogSizeSheetStyle() {
    const double n = static_cast<double>(buttonTitles_.size());
    const pf::Size content = containerView_->frame().size;
    return {content.width, content.height + n * sheetButtonHeight() + n * sheetSeparatorHeight()};
}

// Falls back to an empty 300 by 150 content view, since the size count reads the content's frame.
// Subviews go in from back to front: separators, content, then buttons. The content keeps its own
// frame inside the dialog.
std::shared_ptr<pf::View> VLContentAlertView::createContainerViewForSheetStyleButtons() {
    if (!containerView_) containerView_ = pf::View::create(pf::Rect(0, 0, 300, 150));
    const pf::Size screenSize = countScreenSizeSheetStyle();
    const pf::Size dialogSize = countDialogSizeSheetStyle();
    setFrame(pf::Rect(0, 0, screenSize.width, screenSize.height));
    auto dialog = setUpDialogContainerForDialogSize(dialogSize, screenSize);
    addSeparatingLinesBetweenButtonsInView(dialog);
    dialog->addSubview(containerView_);
    addButtonsToViewSheetStyle(dialog);
    return dialog;
}

// Centres the dialog on the screen: a 300 by 252 dialog on a 320 by 480 screen starts at (10,
// 114). The gradient and the shadow path are sized once from the dialog's bounds, so code that
// resizes the dialog later has to update both.
std::shared_ptr<pf::View> VLContentAlertView::setUpDialogContainerForDialogSize(pf::Size dialogSize,
                                                                                pf::Size screenSize) {
    auto dialog =
        pf::View::create(pf::Rect((screenSize.width - dialogSize.width) / 2,
                                  (screenSize.height - dialogSize.height) / 2, dialogSize.width, dialogSize.height));
    auto gradient = pf::GradientLayer::layer();
    gradient->setFrame(dialog->bounds());
    gradient->setColors({sheetGrey(218), sheetGrey(233), sheetGrey(218)});
    gradient->setCornerRadius(kCornerRadius);
    // Index 0 puts the gradient at the back, behind the content and buttons added afterwards.
    dialog->layer()->insertSublayer(gradient, 0);
    dialog->layer()->setCornerRadius(kCornerRadius);
    dialog->layer()->setBorderColor(sheetGrey(198));
    dialog->layer()->setBorderWidth(1);
    dialog->layer()->setShadowRadius(12);
    dialog->layer()->setShadowOpacity(0.1);
    dialog->layer()->setShadowOffset(pf::Size{-6, -6});
    dialog->layer()->setShadowColor(pf::Color::blackColor());
    dialog->layer()->setShadowPath(pf::Layer::ShadowPath{dialog->layer()->bounds(), kCornerRadius});
    return dialog;
}

void VLContentAlertView::addSeparatingLinesBetweenButtonsInView(const std::shared_ptr<pf::View>& view) {
    const pf::Rect bounds = view->bounds();
    const double row = sheetButtonHeight();
    const double line = sheetSeparatorHeight();
    for (std::size_t i = 0; i < buttonTitles_.size(); ++i) {
        // Counts up from the bottom edge: in a dialog 252 high with rows of 50, the lines for
        // buttons 0 and 1 sit at y 201 and 151, directly above the top edges of those buttons.
        const double y = bounds.size.height - static_cast<double>(i + 1) * row - line;
        auto separator = pf::View::create(pf::Rect(0, y, bounds.size.width, line));
        separator->setBackgroundColor(sheetGrey(198));
        view->addSubview(separator);
    }
}

void VLContentAlertView::addButtonsToViewSheetStyle(const std::shared_ptr<pf::View>& view) {
    const pf::Rect bounds = view->bounds();
    const double row = sheetButtonHeight();
    // makeDialogButton appends to this list, so without clearing it a second layout would leave
    // old buttons in front and an index would no longer find its button.
    buttons_.clear();
    for (std::size_t i = 0; i < buttonTitles_.size(); ++i) {
        // The index becomes the button's tag, which is the number the delegate receives on a tap.
        auto button = makeDialogButton(buttonTitles_[i], static_cast<long>(i));
        button->setFrame(pf::Rect(0, bounds.size.height - static_cast<double>(i + 1) * row, bounds.size.width, row));
        view->addSubview(button);
    }
}

// Needs dialogView_ to be set. It attaches the alert to the parent view or the first window, then
// animates from the enlarged, half-transparent state to the final one.
void VLContentAlertView::setUpDialogViewAndAnimate() {
    const double scale = pf::Screen::mainScreen()->scale();
    dialogView_->layer()->setShouldRasterize(true);
    // Matches the raster cache to the screen's pixel density; at a lower scale the text and edges
    // would look blurred on a dense screen.
    dialogView_->layer()->setRasterizationScale(scale);
    layer()->setShouldRasterize(true);
    layer()->setRasterizationScale(scale);
    setBackgroundColor(pf::Color::clearColor());
    addSubview(dialogView_);
    auto self = std::static_pointer_cast<pf::View>(shared_from_this());
    // With a parent view the dialog keeps the position worked out from the screen size. Otherwise
    // it is centred on the screen again and the alert goes into the first window; if there are no
    // windows, it is attached nowhere.
    if (auto parent = parentView()) {
        parent->addSubview(self);
    } else {
        const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
        dialogView_->setCenter(pf::Point{screen.width / 2, screen.height / 2});
        auto windows = pf::Application::sharedApplication()->windows();
        if (!windows.empty()) windows.front()->addSubview(self);
    }
    // The starting state has to be set outside the animation block, as the block's values are the
    // end state: alpha goes from 0.5 to 1 and scale from 1.3 to 1.
    dialogView_->setAlpha(0.5);
    dialogView_->setTransform(pf::AffineTransform::makeScale(1.3, 1.3));
    pf::View::animateWithDuration(kAnimationDuration, 0, 0, [this] {
        setBackgroundColor(pf::Color::colorWithRed(0, 0, 0, 0.4));
        dialogView_->setAlpha(1);
        dialogView_->setTransform(pf::AffineTransform::makeScale(1, 1));
    });
}

// Stretches the alert over the turned screen and centres the dialog again at its old size. On a
// 480 by 320 screen without a keyboard, a 300 by 252 dialog moves to (90, 34).
void VLContentAlertView::handleOrientationChange(const pf::Notification& notification) {
    if (!dialogView_) return;
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    double keyboardHeight = 0;
    // A notice that carries no keyboard frame leaves the height at 0, so the dialog is centred on
    // the whole screen.
    if (auto frame = notification.userInfo()[pf::kKeyboardFrameBeginUserInfoKey].objectAs<pf::GeometryValue>())
        keyboardHeight = frame->rectValue().size.height;
    pf::View::animateWithDuration(kAnimationDuration, 0, 0, [this, screen, keyboardHeight] {
        setFrame(pf::Rect(0, 0, screen.width, screen.height));
        // Reads the bounds because a scale transform changes a view's frame but not its bounds.
        const pf::Size size = dialogView_->bounds().size;
        dialogView_->setFrame(pf::Rect((screen.width - size.width) / 2,
                                       (screen.height - keyboardHeight - size.height) / 2, size.width, size.height));
    });
}
