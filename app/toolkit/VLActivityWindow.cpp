/*
 * Builds a half-transparent black window with a spinner that turns from construction on. The
 * activityWindow function picks a frame for the main screen and the interface's orientation, then
 * hands it to create; making the window visible is left to the caller.
 */
#include "app/toolkit/VLActivityWindow.h"

#include <utility>

#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"

VLActivityWindow::VLActivityWindow(const pf::Rect& frame) : pf::Window(frame) {
    setAlpha(0.6);
    setBackgroundColor(pf::Color::blackColor());
    spinner_ = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::WhiteLarge);
    // Placed once, from the size passed in; this class does not centre it again when the frame
    // changes.
    spinner_->setCenter({frame.width() / 2, frame.height() / 2});
    spinner_->startAnimating();
    addSubview(spinner_);
}

std::shared_ptr<VLActivityWindow> VLActivityWindow::create(const pf::Rect& frame) {
    return std::make_shared<VLActivityWindow>(frame);
}

std::shared_ptr<VLActivityWindow> VLActivityWindow::activityWindow() {
    auto screen = pf::Screen::mainScreen();
    // Without a main screen a portrait 320 by 568 frame stands in, and it is turned below like a
    // real one.
    pf::Rect bounds = screen ? screen->bounds() : pf::Rect(0, 0, 320, 568);
    // It must cover the whole screen: in a landscape interface the wide side
    // runs across, whether or not the screen's bounds already turned with it.
    const auto orientation = pf::Application::sharedApplication()->statusBarOrientation();
    const bool landscape = orientation == pf::InterfaceOrientation::LandscapeLeft ||
                           orientation == pf::InterfaceOrientation::LandscapeRight;
    // Swaps only when the sides disagree with the orientation: in landscape 320 by 568 becomes 568
    // by 320, while bounds already 568 by 320 stay as they are.
    if (landscape && bounds.size.height > bounds.size.width) std::swap(bounds.size.width, bounds.size.height);
    return create(pf::Rect(bounds.origin, bounds.size));
}
