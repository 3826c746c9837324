#pragma once

// The running program driven from a terminal or a pipe: one command a line,
// each run on the main thread, and the key window's screen text printed
// whenever it changes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ScreenInput.h"

namespace pf {

/// Runs typed commands against what the screen shows. Touches go through the
/// windows' touch input at the view's centre (through `ScreenInput`, so an
/// alert on screen takes them as it takes a pointer), and time passes on the
/// kit's clock, so the kit's recognizers and animations see a person's hand.
///
///     tap TEXT       the topmost visible view whose screen text holds TEXT
///     row N | TEXT   a row of the front table (N from 1), scrolled on screen first
///     long TEXT      a long press on the view, as tap finds it
///     back           the back button of the visible navigation bar
///     scroll down|up|top|bottom   a drag of the front scroll view
///     type TEXT      typed into the first responder
///     alert TITLE    the button of the alert on top
///     screen         prints the screen text
///     home           the phone's home screen (HomeScreen.h)
///
/// A command that finds nothing prints "<name>: no TEXT on screen" and changes
/// nothing; an unknown one prints the usage on the error output.
class ScreenConsole : public std::enable_shared_from_this<ScreenConsole> {
public:
    using Print = std::function<void(const std::string&)>;
    /// How long `long` holds the finger down.
    static constexpr double kLongPressDuration = 1.0;

    /// `name` starts the lines it prints; `out` and `err` take whole lines, without their line ends.
    static std::shared_ptr<ScreenConsole> create(std::string name, Print out, Print err);

    /// Runs one command line; on the main thread. False when it found nothing or was not understood.
    bool run(const std::string& line);
    /// Reads lines from `fd` on a thread of its own, until its end, each run on
    /// the main run loop in order. The thread blocks in its reads; it holds
    /// nothing of the console, so a console that goes runs no more lines.
    void readFrom(int fd);
    std::string usage() const;

private:
    ScreenConsole(std::string name, Print out, Print err);
    void notFound(const std::string& text);
    bool tapText(const std::string& text, double holdFor);
    bool tapRow(const std::string& which);
    bool goBack();
    bool scroll(const std::string& where);
    bool answerAlert(const std::string& title);
    /// A press and release at the screen point; the release after `holdFor` seconds on the kit's clock.
    void touch(Point screenPoint, double holdFor);

    std::string name_;
    Print out_;
    Print err_;
    /// The finger of a long press still down; a new command lifts it first.
    std::shared_ptr<ScreenInput> holding_;
};

/// Prints the key window's screen text whenever it changes: checked after
/// each display pass, at once while a burst of `kBurst` prints lasts, and
/// then at most `kMaxPerSecond` times a second (changes meanwhile are printed
/// once, as the screen is when the next print is due). A command's result is
/// thus printed as it comes, and an animation does not flood the terminal.
class ScreenTextWatch {
public:
    static constexpr double kMaxPerSecond = 10;
    static constexpr double kBurst = 3;

    /// `print` takes the whole text. The first pass prints what is on screen,
    /// unless `printedAlready`: then what is on screen now counts as printed.
    explicit ScreenTextWatch(std::function<void(const std::string&)> print, bool printedAlready = false);
    ~ScreenTextWatch();
    ScreenTextWatch(const ScreenTextWatch&) = delete;
    ScreenTextWatch& operator=(const ScreenTextWatch&) = delete;

private:
    void passEnded();
    void printIfChanged();

    std::function<void(const std::string&)> print_;
    std::uint64_t observer_ = 0;
    std::string last_;
    bool printedOnce_ = false;
    /// Prints that may go at once; refilled at `kMaxPerSecond`, up to `kBurst`.
    double allowance_ = kBurst;
    double refilledAt_ = 0;
    bool pending_ = false;
    void refill();
};

}  // namespace pf
