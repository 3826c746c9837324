/*
 * Drives the application from lines of text and prints what its screen shows. readFrom reads lines
 * on a thread of its own and posts each to the main run loop, where run() splits off the verb and
 * hands the rest to one method. Taps, rows and back look for their target among the visible views
 * and end in touch(), which plays the finger. ScreenTextWatch works apart from the commands: it
 * follows display passes and prints changed text, within a limited rate.
 */
#include "platform/ui/ScreenConsole.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ExtensionScreenView.h"
#include "platform/ui/HomeScreen.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/internal/AlertBase.h"
#include "platform/ui/internal/DisplayPass.h"
#include "platform/ui/internal/ToolbarSlots.h"

namespace pf {

namespace {

using ViewPtr = std::shared_ptr<View>;

// The carriage return is stripped too, so lines ending in CR LF read the same; blanks alone give
// an empty string.
std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

/// What a view and everything inside it show.
std::string textInside(const ViewPtr& view) {
    std::string out = view->screenText();
    // The view decides whether its children count; a hidden child is left out with everything
    // inside it.
    if (view->screenTextIncludesSubviews())
        for (const auto& s : view->subviews())
            if (!s->isHidden()) out += "\n" + textInside(s);
    return out;
}

/// A point of the view (its own coordinates) on the screen.
std::optional<Point> onScreen(const ViewPtr& view, Point local) {
    auto window = view->window();
    // Without a window the view has no place on the screen, and callers take that as nothing to
    // touch.
    if (!window) return std::nullopt;
    const Point inWindow = view->convertPointToView(local, nullptr);
    const Rect f = window->frame(), b = window->bounds();
    // Takes off the window's bounds origin and adds its frame origin: y 30 in a window with bounds
    // at 0 and frame at 100 is 130 on the screen.
    return Point{inWindow.x - b.minX() + f.minX(), inWindow.y - b.minY() + f.minY()};
}

std::shared_ptr<AlertController> topAlertController() {
    auto windows = Application::sharedApplication()->windows();
    // Windows are tried from last to first, and each one from its topmost presented controller
    // back through the presenters, so an alert with something presented over it is still found.
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
        auto root = (*w)->rootViewController();
        if (!root) continue;
        for (auto c = root->topmostPresented(); c; c = c->presentingViewController())
            if (auto a = std::dynamic_pointer_cast<AlertController>(c)) return a;
    }
    return nullptr;
}

template <typename T>
std::shared_ptr<T> frontMost(const std::function<bool(const T&)>& wanted) {
    // The first match wins, so the order of visibleViews() decides which view counts as front.
    for (const auto& v : UITestDriver::visibleViews())
        if (auto t = std::dynamic_pointer_cast<T>(v); t && UITestDriver::isOnScreen(v) && wanted(*t)) return t;
    return nullptr;
}

/// The rows of a table in order, sections one after another.
std::vector<IndexPath> allRows(TableView& table) {
    std::vector<IndexPath> rows;
    for (long s = 0; s < table.numberOfSections(); ++s)
        for (long r = 0; r < table.numberOfRowsInSection(s); ++r) rows.push_back(IndexPath::indexPathForRow(r, s));
    return rows;
}

}  // namespace

std::shared_ptr<ScreenConsole> ScreenConsole::create(std::string name, Print out, Print err) {
    // The console has to be owned by a shared_ptr: touch() and readFrom() keep weak references,
    // which would be empty without one, and their later work would be dropped.
    return std::shared_ptr<ScreenConsole>(new ScreenConsole(std::move(name), std::move(out), std::move(err)));
}

ScreenConsole::ScreenConsole(std::string name, Print out, Print err)
    : name_(std::move(name)), out_(std::move(out)), err_(std::move(err)) {}

std::string ScreenConsole::usage() const {
    return "usage: tap TEXT | row N | row TEXT | long TEXT | back | scroll down|up|top|bottom | type TEXT | "
           "alert TITLE | screen | home";
}

void ScreenConsole::notFound(const std::string& text) {
    out_(name_ + ": no " + text + " on screen");
}

bool ScreenConsole::run(const std::string& line) {
    const std::string command = trimmed(line);
    // A blank line counts as done, and it returns before a held finger is lifted.
    if (command.empty()) return true;
    const auto space = command.find_first_of(" \t");
    // Without a blank, space is npos and the whole command is the verb.
    const std::string verb = command.substr(0, space);
    const std::string argument = space == std::string::npos ? std::string() : trimmed(command.substr(space));
    // A finger still down from a long press comes up before anything else happens.
    if (holding_) {
        // The press is cancelled, not ended with pointerUp, and its timed release is called off
        // with it.
        holding_->pointerCancel();
        holding_.reset();
        UIRuntime::cancel(this);
    }
    // This and "home" come before the extension check, so they work while an extension's screen is
    // in front.
    if (verb == "screen" && argument.empty()) {
        out_(name_ + ": screen\n" + UITestDriver::screenText() + name_ + ": end of screen");
        return true;
    }
    // The phone's home screen, over the application.
    if (verb == "home" && argument.empty()) {
        HomeScreen::show();
        return true;
    }
    // While a sheet shows an extension's screen, what a person does goes to the extension.
    if (auto extension = ExtensionScreenView::front()) {
        // True whatever the extension makes of the command; it has out_ to answer through.
        extension->runCommand(command, out_);
        return true;
    }
    if (verb == "back" && argument.empty()) return goBack();
    // A verb without its argument, or one such as "scroll left", falls through to the usage text.
    if (!argument.empty()) {
        if (verb == "tap") return tapText(argument, 0);
        if (verb == "long") return tapText(argument, kLongPressDuration);
        if (verb == "row") return tapRow(argument);
        if (verb == "scroll" && (argument == "down" || argument == "up" || argument == "top" || argument == "bottom"))
            return scroll(argument);
        if (verb == "alert") return answerAlert(argument);
        if (verb == "type") {
            auto responder = Responder::firstResponder();
            // A null first responder fails both casts as well, so this also covers no field having
            // the keyboard.
            if (!std::dynamic_pointer_cast<TextField>(responder) && !std::dynamic_pointer_cast<TextView>(responder)) {
                notFound("text field");
                return false;
            }
            ScreenInput().typeText(argument);
            return true;
        }
    }
    err_(usage());
    return false;
}

void ScreenConsole::touch(Point screenPoint, double holdFor) {
    // A fresh hand for every command: two commands in quick succession are two taps, not a double tap.
    auto input = std::make_shared<ScreenInput>();
    input->pointerDown(screenPoint);
    if (holdFor <= 0) {
        input->pointerUp(screenPoint);
        return;
    }
    // Kept while the finger is down, so that the next command can cancel it.
    holding_ = input;
    std::weak_ptr<ScreenConsole> weak = weak_from_this();
    UIRuntime::after(holdFor, this, [weak, input, screenPoint] {
        auto self = weak.lock();
        // The input is compared as well, so this release cannot end a hold that belongs to another
        // press.
        if (!self || self->holding_ != input) return;
        // Cleared first, so the hold is over before anything the release sets off can run.
        self->holding_.reset();
        input->pointerUp(screenPoint);
    });
}

bool ScreenConsole::tapText(const std::string& text, double holdFor) {
    // An alert on screen takes every touch: only its buttons can be tapped.
    const auto alerts = internal::AlertBase::visibleAlerts();
    if (!alerts.empty()) {
        // The last alert in the list takes the tap. Part of a title is enough: "Del" taps "Delete"
        // through its full title. The hold time plays no part here.
        const auto& top = alerts.back();
        for (long i = 0; i < top->numberOfButtons(); ++i)
            if (holds(top->buttonTitleAtIndex(i), text)) return top->tapButtonWithTitle(top->buttonTitleAtIndex(i));
        notFound(text);
        return false;
    }
    for (const auto& view : UITestDriver::visibleViews()) {
        if (!UITestDriver::isOnScreen(view) || !holds(view->screenText(), text)) continue;
        // The view's centre is the target unless a bar below gives a closer rectangle.
        Rect target = view->bounds();
        // A bar draws its plain items and back button itself: the touch goes where the item is.
        if (auto bar = std::dynamic_pointer_cast<NavigationBar>(view)) {
            // A plain item comes before the back button when both hold the text; when neither
            // does, the bar's centre stays the target.
            if (auto item = bar->plainItemRect(text)) {
                target = *item;
            } else if (auto back = bar->backButtonRect(); back && holds(bar->backButtonTitle(), text)) {
                target = *back;
            }
        } else if (auto toolbar = std::dynamic_pointer_cast<Toolbar>(view)) {
            if (auto item = internal::toolbarPlainItemRect(*toolbar, text)) target = *item;
        }
        // A view without a point on the screen is passed over and the search goes on.
        if (auto point = onScreen(view, target.center())) {
            touch(*point, holdFor);
            return true;
        }
    }
    notFound(text);
    return false;
}

bool ScreenConsole::tapRow(const std::string& which) {
    auto table = frontMost<TableView>([](const TableView&) { return true; });
    if (!table) {
        notFound("table");
        return false;
    }
    const std::vector<IndexPath> rows = allRows(*table);
    std::optional<IndexPath> chosen;
    // Digits alone are a position counted from 1 through all sections: with sections of 3 and 2
    // rows, "row 4" is the first row of the second section. A row whose text is just a number can
    // therefore not be chosen by that text.
    if (std::all_of(which.begin(), which.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // More than nine digits count as 0, which is out of range, so std::stoul never gets a
        // number it would throw on.
        const unsigned long n = which.size() > 9 ? 0 : std::stoul(which);
        if (n >= 1 && n <= rows.size()) chosen = rows[n - 1];
    } else {
        // The rows on screen first, then the others in order, each scrolled on screen to be read.
        for (const auto& p : table->indexPathsForVisibleRows())
            if (auto cell = table->cellForRowAtIndexPath(p); cell && holds(textInside(cell), which)) {
                chosen = p;
                break;
            }
        if (!chosen) {
            // Remembered because the search scrolls the table; when no row matches, the table goes
            // back to this offset.
            const Point was = table->contentOffset();
            for (const auto& p : rows) {
                // A row without a cell has to be scrolled to, and the layout has to run at once,
                // before the cell can be asked for again and read.
                if (!table->cellForRowAtIndexPath(p)) {
                    table->scrollToRowAtIndexPath(p, TableViewScrollPosition::Middle, false);
                    table->layoutIfNeeded();
                }
                if (auto cell = table->cellForRowAtIndexPath(p); cell && holds(textInside(cell), which)) {
                    chosen = p;
                    break;
                }
            }
            if (!chosen) table->setContentOffset(was, false);
        }
    }
    if (!chosen) {
        notFound("row " + which);
        return false;
    }
    // A row chosen by number may be off screen, since that path has not scrolled yet.
    if (!table->cellForRowAtIndexPath(*chosen)) {
        table->scrollToRowAtIndexPath(*chosen, TableViewScrollPosition::Middle, false);
        table->layoutIfNeeded();
    }
    auto cell = table->cellForRowAtIndexPath(*chosen);
    // Touches five points in from the left edge at mid height, clear of controls placed further
    // right in the cell.
    auto point = cell ? onScreen(cell, {cell->bounds().minX() + 5, cell->bounds().midY()}) : std::nullopt;
    if (!point) {
        notFound("row " + which);
        return false;
    }
    touch(*point, 0);
    return true;
}

// Tries three things in order: a navigation bar's own back button, a custom left item of that bar
// that says "Back", and last an enabled button recognised by its image name. The first one with a
// point on the screen is tapped.
bool ScreenConsole::goBack() {
    for (const auto& view : UITestDriver::visibleViews()) {
        auto bar = std::dynamic_pointer_cast<NavigationBar>(view);
        if (!bar || !UITestDriver::isOnScreen(bar)) continue;
        if (auto back = bar->backButtonRect()) {
            if (auto point = onScreen(bar, back->center())) {
                touch(*point, 0);
                return true;
            }
        }
        // Screens that put a button of their own where the back button goes.
        for (const auto& item : bar->displayedLeftItems()) {
            auto custom = item->customView();
            if (!custom || !UITestDriver::isOnScreen(custom)) continue;
            if (!holds(item->displayTitle(), "Back") && !holds(textInside(custom), "Back")) continue;
            if (auto point = onScreen(custom, custom->bounds().center())) {
                touch(*point, 0);
                return true;
            }
        }
    }
    // Screens without a bar that draw a back arrow of their own (an image named "...back"),
    // or, at the first level, the button back to the menu ("...-menu").
    for (const auto& view : UITestDriver::visibleViews()) {
        auto button = std::dynamic_pointer_cast<Button>(view);
        if (!button || !button->isEnabled() || !UITestDriver::isOnScreen(button)) continue;
        auto image = button->imageForState(kControlStateNormal);
        // A button without an image gets an empty name, which has neither ending.
        const std::string name = image ? image->name() : std::string();
        auto endsWith = [&](const std::string& tail) {
            // The size is checked first, because the subtraction would wrap round for a name
            // shorter than the tail.
            return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (!endsWith("back") && !endsWith("-menu")) continue;
        if (auto point = onScreen(button, button->bounds().center())) {
            touch(*point, 0);
            return true;
        }
    }
    notFound("back button");
    return false;
}

bool ScreenConsole::scroll(const std::string& where) {
    auto scrollView = frontMost<ScrollView>([](const ScrollView& s) {
        // Views with no vertical room to move are skipped, so a scrollable one behind them can be
        // found.
        return s.isScrollEnabled() && s.minimumContentOffset().y < s.maximumContentOffset().y;
    });
    if (!scrollView) {
        notFound("scroll view");
        return false;
    }
    const Point now = scrollView->contentOffset();
    const double lo = scrollView->minimumContentOffset().y, hi = scrollView->maximumContentOffset().y;
    const double page = scrollView->bounds().height();
    double y = now.y;
    // A page is the visible height, cut off at the end: from 300 with a page of 500 and an end at
    // 600, the result is 600, not 800.
    if (where == "down") y = std::min(hi, now.y + page);
    if (where == "up") y = std::max(lo, now.y - page);
    if (where == "top") y = lo;
    if (where == "bottom") y = hi;
    // Already at the end: nothing is dragged, but the command still counts as done.
    if (y != now.y) scrollView->dragToContentOffset({now.x, y});
    return true;
}

bool ScreenConsole::answerAlert(const std::string& title) {
    const auto alerts = internal::AlertBase::visibleAlerts();
    if (!alerts.empty()) {
        const auto& top = alerts.back();
        // The exact title is tried before a part of one, so "OK" is not taken by an earlier "OK,
        // later".
        if (top->tapButtonWithTitle(title)) return true;
        for (long i = 0; i < top->numberOfButtons(); ++i)
            if (holds(top->buttonTitleAtIndex(i), title)) return top->tapButtonWithTitle(top->buttonTitleAtIndex(i));
    } else if (auto controller = topAlertController()) {
        if (controller->tapActionWithTitle(title)) return true;
    } else {
        notFound("alert");
        return false;
    }
    // An alert is there but has no such button, so the title is named and not the alert.
    notFound(title);
    return false;
}

void ScreenConsole::readFrom(int fd) {
    std::weak_ptr<ScreenConsole> weak = weak_from_this();
    // The detached thread runs until the input ends or a read fails, so the descriptor has to stay
    // open that long. It holds the console weakly: lines that arrive after the console is gone are
    // read and dropped.
    std::thread([fd, weak] {
        std::string pending;
        char chunk[4096];
        auto send = [&weak](std::string line) {
            // Commands touch views, so they run on the main run loop and not on this thread, in
            // the order they were read.
            RunLoop::main().perform([weak, line = std::move(line)] {
                if (auto console = weak.lock()) console->run(line);
            });
        };
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            // A signal interrupted the read before any data came; that is not the end of input.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            pending.append(chunk, static_cast<std::size_t>(n));
            // A chunk may hold several lines or part of one: "tap A\nta" sends "tap A" and keeps
            // "ta" for the next read.
            for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                send(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
        // The last line may come without a line break.
        if (!trimmed(pending).empty()) send(pending);
    }).detach();
}

ScreenTextWatch::ScreenTextWatch(std::function<void(const std::string&)> print, bool printedAlready)
    : print_(std::move(print)) {
    // Text the caller has already printed counts as the first print: it uses one of the burst, and
    // the next print waits for a change.
    if (printedAlready) {
        last_ = UITestDriver::screenText();
        printedOnce_ = true;
        refilledAt_ = UIRuntime::now();
        allowance_ = kBurst - 1;
    }
    observer_ = internal::addDisplayPassObserver([this] { passEnded(); });
    // Asks for a pass now, so the first text does not wait for something to change on screen.
    internal::requestDisplayPass();
}

ScreenTextWatch::~ScreenTextWatch() {
    // The observer and the timer both capture a plain this, so both have to go before the object
    // does.
    internal::removeDisplayPassObserver(observer_);
    UIRuntime::cancel(this);
}

void ScreenTextWatch::refill() {
    const double now = UIRuntime::now();
    // The allowance grows with time up to kBurst: 0.4 left and 0.5 / kMaxPerSecond seconds later
    // gives 0.9.
    allowance_ = std::min(kBurst, allowance_ + (now - refilledAt_) * kMaxPerSecond);
    refilledAt_ = now;
}

void ScreenTextWatch::passEnded() {
    // A print is already due and will show the screen as it is then, so passes until that time add
    // nothing.
    if (pending_) return;
    refill();
    // The first print goes out whatever the allowance.
    if (!printedOnce_ || allowance_ >= 1) return printIfChanged();
    // The burst is spent: printed once when the next print is due, as the screen is then.
    if (UITestDriver::screenText() == last_) return;
    pending_ = true;
    // Waits just until a whole print is allowed: with 0.25 left, 0.75 / kMaxPerSecond seconds.
    UIRuntime::after((1 - allowance_) / kMaxPerSecond, this, [this] {
        pending_ = false;
        // Credits the time waited before the print takes its share.
        refill();
        printIfChanged();
    });
}

void ScreenTextWatch::printIfChanged() {
    std::string text = UITestDriver::screenText();
    // The screen may have changed back during the wait; then nothing is printed and no allowance
    // is used.
    if (printedOnce_ && text == last_) return;
    printedOnce_ = true;
    // Held at zero, since the first print may come with less than one left.
    allowance_ = std::max(0.0, allowance_ - 1);
    last_ = std::move(text);
    print_(last_);
}

}  // namespace pf
