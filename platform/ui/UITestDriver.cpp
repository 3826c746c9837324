/*
 * Drives an application in tests as a user would: it finds what is on screen, sends touches
 * through the window's hit testing, and reads back what is shown. Searches by title go through
 * visibleViews, which lists front views first, so the first match is the one in front. A gesture
 * that goes through ends in runUntilIdle, so the work it queued is done when the caller looks. No
 * state is kept here between calls; reset() clears the state the kit shares, and so belongs
 * between tests.
 */
#include "platform/ui/UITestDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/ManualClock.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/DocumentMenuViewController.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/InstalledExtensions.h"
#include "platform/ui/Label.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Nib.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Touch.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/internal/AlertBase.h"
#include "platform/ui/internal/DisplayPass.h"

namespace pf {

namespace {

// The application's list is taken as back to front; the reversal is done on a copy.
std::vector<std::shared_ptr<Window>> windowsTopFirst() {
    auto w = Application::sharedApplication()->windows();
    std::reverse(w.begin(), w.end());
    return w;
}

// Front-most first.
void collect(const ViewPtr& view, std::vector<ViewPtr>& out) {
    // Hiding a view hides its subtree, so the walk stops here. Otherwise later subviews, which lie
    // on top, go first and the view itself comes after everything it holds.
    if (view->isHidden() || view->alpha() < 0.01) return;
    auto subs = view->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) collect(*it, out);
    out.push_back(view);
}

// Any view other than a navigation bar or toolbar gives an empty list, so callers can pass each
// view they meet.
std::vector<std::shared_ptr<BarButtonItem>> barItems(const ViewPtr& v) {
    std::vector<std::shared_ptr<BarButtonItem>> items;
    if (auto bar = std::dynamic_pointer_cast<NavigationBar>(v)) {
        for (auto& i : bar->displayedLeftItems()) items.push_back(i);
        for (auto& i : bar->displayedRightItems()) items.push_back(i);
    } else if (auto tb = std::dynamic_pointer_cast<Toolbar>(v)) {
        items = tb->items();
    }
    return items;
}

// Starts at the topmost presented controller of each window and walks down through the presenters,
// so an alert is found even when something else was presented over it.
std::shared_ptr<AlertController> topAlertController() {
    for (auto& w : windowsTopFirst()) {
        auto root = w->rootViewController();
        if (!root) continue;
        for (auto c = root->topmostPresented(); c; c = c->presentingViewController())
            if (auto a = std::dynamic_pointer_cast<AlertController>(c)) return a;
    }
    return nullptr;
}

void describeElement(const ViewPtr& view, const Rect& windowBounds, int depth, std::string& out) {
    if (view->isHidden() || view->alpha() < 0.01) return;
    Rect inWindow = view->convertRectToView(view->bounds(), nullptr);
    // Only a view with a real area outside the window is pruned. An empty or null rectangle is let
    // through, because a zero-sized container can still hold subviews that show.
    if (!inWindow.isNull() && !inWindow.isEmpty() && !inWindow.intersects(windowBounds)) return;
    auto indent = [](int d) { return std::string(static_cast<std::size_t>(d) * 2, ' '); };
    // A controller's view gets a heading line with class name and title, and its content moves one
    // level in. Alert controllers get no heading; their views are still described.
    if (auto c = view->owningViewController(); c && !std::dynamic_pointer_cast<AlertController>(c)) {
        std::string line = c->className();
        if (!c->title().empty()) line += " \"" + c->title() + "\"";
        out += indent(depth) + line + "\n";
        ++depth;
    }
    if (auto text = view->screenText(); !text.empty()) {
        out += indent(depth) + text + "\n";
        ++depth;  // what it holds, under it
    }
    if (!view->screenTextIncludesSubviews()) return;
    for (auto& s : std::vector<ViewPtr>(view->subviews())) describeElement(s, windowBounds, depth, out);
}

Point centreInWindow(const ViewPtr& view) {
    Rect b = view->bounds();
    return view->convertPointToView(b.center(), nullptr);
}

}  // namespace

void UITestDriver::reset() {
    // Tests run on a manual clock of their own, starting at 0.
    Clock::setCurrent(std::make_shared<ManualClock>());
    internal::AlertBase::removeAllVisible();
    // The qualified call runs Responder's own version and bypasses overrides, so the outgoing
    // responder's subclass behaviour does not run during the teardown.
    if (auto fr = Responder::firstResponder()) fr->Responder::resignFirstResponder();
    Application::resetSharedApplication();
    Device::resetCurrentDevice();
    Screen::resetMainScreen();
    // Comes after the teardown above, so that tasks queued by those steps are dropped as well.
    UIRuntime::reset();
    Image::removeAllNamed();
    Nib::removeAll();
    Storyboard::removeAll();
    Font::resetFontNames();
    Font::setContentSizeCategory(kContentSizeCategoryLarge);
    Label::appearance().reset();
    Label::setLayoutMetrics(nullptr);
    NavigationBar::appearance().reset();
    BarButtonItem::appearance().reset();
    View::setAnimationsEnabled(true);
    WebView::resetForTesting();
    DocumentInteractionController::resetForTesting();
    // A composed application's extensions leave the sheets and menus with their processes.
    InstalledExtensions::uninstallAll();
    ActivityViewController::resetForTesting();
    DocumentMenuViewController::resetForTesting();
    MailComposeViewController::resetForTesting();
    AudioSession::resetForTesting();
}

std::shared_ptr<Window> UITestDriver::showRoot(const std::shared_ptr<ViewController>& root) {
    auto window = Window::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // One display pass runs before the window is handed back, so the test does not have to turn
    // the loop first.
    internal::runDisplayPass();
    return window;
}

std::shared_ptr<Window> UITestDriver::keyWindow() {
    return Application::sharedApplication()->keyWindow();
}

void UITestDriver::advance(double seconds) {
    UIRuntime::advance(seconds);
}

void UITestDriver::runUntilIdle() {
    UIRuntime::runUntilIdle();
}

// Goes through the whole subtree, since each layer holds its own animations. The loop is not run
// here: anything the removal queues waits for the caller's next advance or runUntilIdle.
void UITestDriver::interruptAnimations(const std::shared_ptr<View>& view) {
    if (!view) return;
    view->layer()->removeAllAnimations();
    for (auto& s : std::vector<ViewPtr>(view->subviews())) interruptAnimations(s);
}

// Asks whether the view and its ancestors are shown and its bounds overlap the window's. It does
// not ask whether another view covers it, which is why tap() also does a hit test.
bool UITestDriver::isOnScreen(const std::shared_ptr<View>& view) {
    if (!view) return false;
    auto window = view->window();
    if (!window || window->isHidden()) return false;
    for (auto v = view; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.01) return false;
    Rect inWindow = view->convertRectToView(view->bounds(), nullptr);
    return inWindow.intersects(window->bounds());
}

// Without a window the key window takes the touch. True means that a touch was delivered, not that
// a control acted on it.
bool UITestDriver::tapAt(Point p, const std::shared_ptr<Window>& window) {
    auto w = window ? window : keyWindow();
    if (!w) return false;
    auto touches = w->beginTouches({p}, 1);
    if (touches.empty()) return false;
    w->endTouches(touches);
    runUntilIdle();
    return true;
}

bool UITestDriver::tap(const std::shared_ptr<View>& view) {
    if (!isOnScreen(view)) return false;
    auto window = view->window();
    Point p = centreInWindow(view);
    auto hit = window->hitTest(p, nullptr);
    // The hit may be the view, something inside it, or an ancestor: a label that takes no touches
    // passes them to the cell around it. A sibling lying over the view fails the test, as it would
    // stop a real finger.
    if (!hit || !(hit == view || hit->isDescendantOfView(view.get()) || view->isDescendantOfView(hit.get())))
        return false;
    return tapAt(p, window);
}

bool UITestDriver::doubleTap(const std::shared_ptr<View>& view) {
    if (!isOnScreen(view)) return false;
    auto window = view->window();
    Point p = centreInWindow(view);
    // The tap count goes 1, then 2, as for a real double tap. The clock is not advanced between
    // the two, so no delay set here can separate them.
    for (long count : {1L, 2L}) {
        auto touches = window->beginTouches({p}, count);
        if (touches.empty()) return false;
        window->endTouches(touches);
    }
    runUntilIdle();
    return true;
}

std::vector<std::shared_ptr<View>> UITestDriver::visibleViews() {
    std::vector<ViewPtr> out;
    // A window is itself a view, so collect() also leaves out hidden windows.
    for (auto& w : windowsTopFirst()) collect(w, out);
    return out;
}

bool UITestDriver::tapButton(const std::string& title) {
    // The first on-screen button with the title decides: if it is disabled the answer is false,
    // and no button further back is tried.
    for (auto& v : visibleViews())
        if (auto b = std::dynamic_pointer_cast<Button>(v); b && b->currentTitle() == title && isOnScreen(b))
            return b->isEnabled() && tap(b);
    return false;
}

bool UITestDriver::tapBarItem(const std::string& title) {
    for (auto& v : visibleViews()) {
        if (!isOnScreen(v)) continue;
        for (auto& item : barItems(v)) {
            if (item->displayTitle() != title) continue;
            // An item with a custom view is tapped by touch, with the hit test that involves; a
            // plain item is triggered directly.
            if (auto custom = item->customView()) return tap(custom);
            bool ran = item->tap();
            runUntilIdle();
            return ran;
        }
    }
    return false;
}

bool UITestDriver::tapBackButton() {
    // The front-most navigation bar on screen settles the result, even when it has no back button
    // to tap.
    for (auto& v : visibleViews())
        if (auto bar = std::dynamic_pointer_cast<NavigationBar>(v); bar && isOnScreen(bar)) {
            bool ran = bar->tapBackButton();
            runUntilIdle();
            return ran;
        }
    return false;
}

bool UITestDriver::tapTab(const std::string& title) {
    for (auto& v : visibleViews()) {
        auto bar = std::dynamic_pointer_cast<TabBar>(v);
        if (!bar || !isOnScreen(bar)) continue;
        // The tap goes through the tab bar controller, found as the owner of the bar's superview.
        // A bar used without such a controller is skipped.
        auto owner = bar->superview()
                         ? std::dynamic_pointer_cast<TabBarController>(bar->superview()->owningViewController())
                         : nullptr;
        if (!owner) continue;
        auto& items = bar->items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->title() == title) {
                bool ran = owner->tapTab(static_cast<long>(i));
                runUntilIdle();
                return ran;
            }
    }
    return false;
}

bool UITestDriver::tapOutsidePopover() {
    // Popovers shown as views of their own are tried first; the loop over windows then handles
    // popovers that belong to a presented controller.
    for (auto& v : visibleViews())
        if (auto p = std::dynamic_pointer_cast<PopoverView>(v))
            if (auto c = p->popoverController()) {
                bool ran = c->dismissByUser();
                runUntilIdle();
                return ran;
            }
    for (auto& w : windowsTopFirst()) {
        auto root = w->rootViewController();
        if (!root) continue;
        // Goes from the topmost presented controller down, stopping before the root, which is not
        // itself presented here. Controllers without a popover are passed over.
        for (auto c = root->topmostPresented(); c && c != root; c = c->presentingViewController())
            if (auto pp = c->popoverPresentationController()) {
                bool ran = pp->dismissByUser();
                runUntilIdle();
                return ran;
            }
    }
    return false;
}

bool UITestDriver::answerAlert(const std::string& buttonTitle) {
    // The last visible alert is the one answered. Alert controllers are considered only when there
    // is no such alert, so a title that does not match is not tried on them.
    auto alerts = internal::AlertBase::visibleAlerts();
    bool ran = false;
    if (!alerts.empty())
        ran = alerts.back()->tapButtonWithTitle(buttonTitle);
    else if (auto a = topAlertController())
        ran = a->tapActionWithTitle(buttonTitle);
    runUntilIdle();
    return ran;
}

bool UITestDriver::typeText(const std::shared_ptr<TextField>& field, const std::string& text) {
    if (!field) return false;
    // Focus comes first, as it would for a user, and a field that refuses it receives no text.
    if (!field->isFirstResponder() && !field->becomeFirstResponder()) return false;
    bool all = true;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so the text is cut only before a
        // leading byte. For "aé" (61 C3 A9) the field gets "a", then C3 A9 together.
        if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // The insertion stands left of &&, so the remaining characters are still typed after one
        // is refused; the result then stays false.
        all = field->insertText(text.substr(start, i - start)) && all;
        start = i;
    }
    runUntilIdle();
    return all;
}

namespace {

// Moves fingers from `from` to `to` (window points) in steps, the clock moving `duration` in all.
bool stroke(const std::shared_ptr<Window>& window, std::vector<Point> from, std::vector<Point> to, int steps,
            double duration, double holdFirst = 0) {
    // The points in `from` and `to` pair up by index, so `to` needs at least as many as `from`.
    auto touches = window->beginTouches(from, 1);
    if (touches.empty()) return false;
    if (holdFirst > 0) UIRuntime::advance(holdFirst);
    steps = std::max(steps, 1);
    for (int s = 1; s <= steps; ++s) {
        // Runs from 1/steps to exactly 1: four steps give 0.25, 0.5, 0.75 and 1, so the last move
        // lands on `to`.
        double t = static_cast<double>(s) / steps;
        std::vector<Point> now;
        for (std::size_t i = 0; i < from.size(); ++i)
            now.push_back({from[i].x + (to[i].x - from[i].x) * t, from[i].y + (to[i].y - from[i].y) * t});
        // The clock moves before the touches do, so each move comes at a later time than the one
        // before. A duration of 0 leaves the whole stroke at one instant.
        if (duration > 0) UIRuntime::advance(duration / steps);
        window->moveTouches(touches, now);
    }
    window->endTouches(touches);
    UIRuntime::runUntilIdle();
    return true;
}

}  // namespace

bool UITestDriver::longPress(const std::shared_ptr<View>& view, double duration) {
    if (!isOnScreen(view)) return false;
    auto window = view->window();
    auto touches = window->beginTouches({centreInWindow(view)}, 1);
    if (touches.empty()) return false;
    // Timers that come due while the finger is down run here, before the release.
    UIRuntime::advance(duration);
    window->endTouches(touches);
    runUntilIdle();
    return true;
}

bool UITestDriver::swipe(const std::shared_ptr<View>& view, Point from, Point to, int steps) {
    if (!isOnScreen(view)) return false;
    auto window = view->window();
    // Both ends are converted to window points before the touch begins, so the path stays fixed
    // even if the view moves under the finger. A swipe takes 0.1 seconds in all, whatever the
    // number of steps.
    return stroke(window, {view->convertPointToView(from, nullptr)}, {view->convertPointToView(to, nullptr)}, steps,
                  0.1);
}

bool UITestDriver::pan(const std::shared_ptr<View>& view, Point from, Point to, int steps, double duration) {
    if (!isOnScreen(view)) return false;
    auto window = view->window();
    return stroke(window, {view->convertPointToView(from, nullptr)}, {view->convertPointToView(to, nullptr)}, steps,
                  duration);
}

bool UITestDriver::pinch(const std::shared_ptr<View>& view, double scale, int steps) {
    if (!isOnScreen(view)) return false;
    auto window = view->window();
    Point c = centreInWindow(view);
    // Distances of each finger from the centre: a scale of 2 spreads them from 100 points apart to
    // 200, and 0.5 closes them to 50.
    double d0 = 50, d1 = 50 * scale;
    return stroke(window, {{c.x - d0, c.y}, {c.x + d0, c.y}}, {{c.x - d1, c.y}, {c.x + d1, c.y}}, steps, 0.25);
}

bool UITestDriver::rotate(const std::shared_ptr<View>& view, double radians, int steps) {
    if (!isOnScreen(view)) return false;
    auto window = view->window();
    Point c = centreInWindow(view);
    // Moves the touches itself instead of using stroke(), whose straight paths would bring the
    // fingers closer together on the way; here they keep 100 points apart on a circle.
    auto touches = window->beginTouches({{c.x - 50, c.y}, {c.x + 50, c.y}}, 1);
    if (touches.empty()) return false;
    steps = std::max(steps, 1);
    for (int s = 1; s <= steps; ++s) {
        double a = radians * s / steps;
        // With y growing downwards, a positive angle turns clockwise on screen: at a quarter turn
        // the right-hand finger is 50 points below the centre.
        double dx = 50 * std::cos(a), dy = 50 * std::sin(a);
        UIRuntime::advance(0.25 / steps);
        window->moveTouches(touches, {{c.x - dx, c.y - dy}, {c.x + dx, c.y + dy}});
    }
    window->endTouches(touches);
    runUntilIdle();
    return true;
}

std::string UITestDriver::screenText() {
    std::string out;
    auto key = keyWindow();
    // Windows are listed in the application's own order, not front first, with their content one
    // level in.
    for (auto& w : Application::sharedApplication()->windows()) {
        if (w->isHidden()) continue;
        out += w == key ? "window (key)\n" : "window\n";
        for (auto& s : std::vector<ViewPtr>(w->subviews())) describeElement(s, w->bounds(), 1, out);
    }
    // These alerts are kept in a list of their own, so they are added after the windows.
    for (auto& a : internal::AlertBase::visibleAlerts()) out += a->screenText() + "\n";
    return out;
}

}  // namespace pf
