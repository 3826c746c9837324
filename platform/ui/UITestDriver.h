#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/IndexPath.h"
#include "platform/ui/Geometry.h"

namespace pf {

class CollectionView;
class ScrollView;
class TableView;
class TextField;
class View;
class ViewController;
class Window;

/// Drives the UI kit as a user would, from tests: taps routed by hit testing,
/// typing, answers to alerts, gestures, the passing of time, and what the
/// screen shows, as text.
///
/// The screen text lists the visible windows (lowest first) and in each the
/// visible view tree: a line per controller whose view is on screen (its class
/// and title), and a line per view that shows something of its own (labels,
/// buttons, fields, bars...), indented by depth; then the alerts on screen.
class UITestDriver {
public:
    /// A fresh application, device, screen and registries, on a fresh manual clock (at 0).
    static void reset();
    /// A key, visible window as large as the screen with `root` as its root controller.
    static std::shared_ptr<Window> showRoot(const std::shared_ptr<ViewController>& root);
    static std::shared_ptr<Window> keyWindow();

    // Time.
    /// Moves the kit's clock on, running what falls due (animations, delayed completions, timers) and the display pass.
    static void advance(double seconds);
    /// Runs what is due now, including the next turn's work and the display pass.
    static void runUntilIdle();
    /// Removes the running animations of a view and its subviews, so that
    /// their completions report finished = false (on the next turn).
    static void interruptAnimations(const std::shared_ptr<View>& view);

    // Taps. Each is a real touch at the view's centre, routed by hit testing;
    // false (and no touch) when the view is hidden, off screen or covered there.
    static bool tap(const std::shared_ptr<View>& view);
    static bool doubleTap(const std::shared_ptr<View>& view);
    static bool tapAt(Point windowPoint, const std::shared_ptr<Window>& window = nullptr);
    /// The visible button with that title (the topmost window first).
    static bool tapButton(const std::string& title);
    /// The visible navigation-bar or toolbar item with that title.
    static bool tapBarItem(const std::string& title);
    /// The back button of the visible navigation bar.
    static bool tapBackButton();
    /// The visible tab bar's tab with that title.
    static bool tapTab(const std::string& title);
    /// A tap outside the visible pop-over, which dismisses it when its delegate agrees.
    static bool tapOutsidePopover();

    /// Taps the button (or action) with that title on the alert on top
    /// (an alert view, an action sheet or a presented alert controller).
    static bool answerAlert(const std::string& buttonTitle);

    /// Focuses the field (as a tap would) and types the text one character at a time.
    static bool typeText(const std::shared_ptr<TextField>& field, const std::string& text);

    // Gestures over a view, in its coordinates (its centre when not given).
    static bool longPress(const std::shared_ptr<View>& view, double duration = 1.0);
    static bool swipe(const std::shared_ptr<View>& view, Point from, Point to, int steps = 4);
    static bool pan(const std::shared_ptr<View>& view, Point from, Point to, int steps = 5, double duration = 0.25);
    /// Two fingers 100 points apart about the view's centre, ending `scale` times as far apart.
    static bool pinch(const std::shared_ptr<View>& view, double scale, int steps = 5);
    static bool rotate(const std::shared_ptr<View>& view, double radians, int steps = 5);

    // The screen.
    static std::string screenText();
    /// Views on screen, top window first and front-most first.
    static std::vector<std::shared_ptr<View>> visibleViews();
    /// Whether the view shows on screen (itself and its superviews visible, inside the window).
    static bool isOnScreen(const std::shared_ptr<View>& view);

    // Scroll views, tables and collections.
    /// A drag that leaves the content at `offset` (see ScrollView::dragToContentOffset).
    static bool scrollTo(const std::shared_ptr<ScrollView>& scrollView, Point offset);
    /// Scrolls the row on screen when it is not, then taps it (near its
    /// leading edge, clear of the controls a cell may hold). False when the tap
    /// cannot reach it.
    static bool selectRow(const std::shared_ptr<TableView>& table, const IndexPath& indexPath);
    static bool selectItem(const std::shared_ptr<CollectionView>& collection, const IndexPath& indexPath);
    /// Swipes across the row and, with `confirm`, taps its delete button.
    static bool swipeToDelete(const std::shared_ptr<TableView>& table, const IndexPath& indexPath, bool confirm = true);
    /// A line per row on screen, in order: the row's own text, then what the
    /// views inside its cell show, joined by " | ".
    static std::vector<std::string> visibleRowsText(const std::shared_ptr<TableView>& table);
    /// The same for the items of a collection on screen.
    static std::vector<std::string> visibleItemsText(const std::shared_ptr<CollectionView>& collection);
};

}  // namespace pf
