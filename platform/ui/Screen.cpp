/*
 * Works out the main screen's rectangles from a portrait size, the interface's orientation and the
 * status bar.
 */
#include "platform/ui/Screen.h"

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

namespace pf {

namespace {

std::shared_ptr<Screen>& sharedScreenSlot() {
    // Made on first use and returned by reference, so that resetMainScreen can replace it.
    static std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    return screen;
}

}  // namespace

std::shared_ptr<Screen> Screen::mainScreen() {
    return sharedScreenSlot();
}

void Screen::resetMainScreen() {
    // Whoever holds the old screen keeps it; later calls to mainScreen() get the new one.
    sharedScreenSlot() = std::make_shared<Screen>();
}

Size Screen::portraitSize() const {
    if (size_) return *size_;
    return Device::currentDevice()->isPad() ? Size{768, 1024} : Size{320, 568};
}

Rect Screen::bounds() const {
    Size s = portraitSize();
    auto o = Application::sharedApplication()->statusBarOrientation();
    bool landscape = o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
    // From version 8, 320 x 568 becomes 568 x 320 in landscape.
    if (landscape && Device::currentDevice()->compareSystemVersion("8.0") >= 0) return Rect(0, 0, s.height, s.width);
    return Rect(0, 0, s.width, s.height);
}

Rect Screen::nativeBounds() const {
    Size s = portraitSize();
    // At scale 2, 320 x 568 points are 640 x 1136 pixels.
    return Rect(0, 0, s.width * scale_, s.height * scale_);
}

Rect Screen::applicationFrame() const {
    Rect b = bounds();
    double bar = Application::sharedApplication()->statusBarFrame().height();
    return Rect(0, bar, b.width(), b.height() - bar);
}

}  // namespace pf
