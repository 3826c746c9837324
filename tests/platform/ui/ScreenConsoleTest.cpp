// The console's commands against a small scene on the manual clock: what each
// command touched, scrolled or typed, and what it printed; its reading of a
// pipe; and the screen text printed as the screen changes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "UITestFixture.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenConsole.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"

namespace {

using pf::Rect;

/// A navigation stack whose first screen has an "Open" button, a "Hold me"
/// view that takes long presses, a text field and a table of 100 rows; "Open"
/// pushes a second screen. All the scene receives goes to `log`.
struct ConsoleScene : pf::TableViewDataSource, pf::TableViewDelegate, pf::AlertViewDelegate {
    std::vector<std::string> log;
    std::shared_ptr<pf::ViewController> first = pf::ViewController::create();
    std::shared_ptr<pf::NavigationController> nav;
    // The frame is 280 points high, which is the page the scroll test counts in, and it ends at y
    // 480, so the toolbar that another test adds at y 490 does not cover it.
    std::shared_ptr<pf::TableView> table = pf::TableView::create(Rect(0, 200, 320, 280));
    std::shared_ptr<pf::TextField> field = pf::TextField::create(Rect(10, 150, 200, 30));

    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) override { return 100; }
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& t,
                                                             const pf::IndexPath& p) override {
        // The text is set on each call, because a reused cell still carries the text of the row it
        // showed before. Row 0 shows "Song 1", so texts, log entries and the console's row numbers
        // all count from one.
        auto cell = t->dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, "row");
        cell->textLabel()->setText("Song " + std::to_string(p.row + 1));
        return cell;
    }
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>&, const pf::IndexPath& p) override {
        log.push_back("selected " + std::to_string(p.row + 1));
    }
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>&, long index) override {
        log.push_back("alert button " + std::to_string(index));
    }

    // `me` has to be the pointer that owns this object: the table's setters take shared pointers,
    // and the scene cannot make one from `this`. The handlers below hold a plain `this`, so the
    // scene has to outlive the touches.
    void show(const std::shared_ptr<ConsoleScene>& me) {
        first->setTitle("First");
        auto open = pf::Button::buttonWithType(pf::ButtonType::System);
        open->setFrame(Rect(10, 70, 100, 40));
        open->setTitle("Open");
        open->addTarget(
            [this] {
                log.push_back("open");
                auto second = pf::ViewController::create();
                second->setTitle("Second");
                // `nav` is still null when this handler is made. It is read through `this` at the
                // time of the tap, after show() has set it. Without animation the new screen is on
                // top at once.
                nav->pushViewController(second, false);
            },
            pf::kControlEventTouchUpInside);
        auto hold = pf::Label::create(Rect(200, 70, 110, 60));
        hold->setText("Hold me");
        hold->setUserInteractionEnabled(true);
        hold->addGestureRecognizer(pf::LongPressGestureRecognizer::create([this](pf::GestureRecognizer& r) {
            // A recognizer can call its handler for several states of one press; logging Began
            // alone gives one entry for each hold.
            if (r.state() == pf::GestureRecognizer::State::Began) log.push_back("long press");
        }));
        table->setDataSource(me);
        table->setDelegate(me);
        first->view()->addSubview(open);
        first->view()->addSubview(hold);
        first->view()->addSubview(field);
        first->view()->addSubview(table);
        nav = pf::NavigationController::create(first);
        pf::UITestDriver::showRoot(nav);
    }
};

class ScreenConsoleTest : public pftest::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        scene = std::make_shared<ConsoleScene>();
        scene->show(scene);
        // "test" becomes the prefix of what the console prints. Results go to `out` and usage
        // errors to `err`, so a test can tell a command that found nothing from one that was not
        // understood.
        console = pf::ScreenConsole::create(
            "test", [this](const std::string& s) { out.push_back(s); },
            [this](const std::string& s) { err.push_back(s); });
    }
    void TearDown() override {
        // The console goes before the scene it works on, and both go before the base fixture takes
        // the kit down: the reverse of the order in SetUp.
        console.reset();
        scene.reset();
        UITest::TearDown();
    }
    /// Runs a command and lets the kit act on it.
    bool run(const std::string& line) {
        // The result is taken before the kit runs, so it tells whether the console accepted the
        // command; what the command did shows in the scene after runUntilIdle(). The clock is not
        // moved on here, so a test that waits for an animation or a held finger calls advance()
        // itself.
        const bool ran = console->run(line);
        pf::UITestDriver::runUntilIdle();
        return ran;
    }

    std::shared_ptr<ConsoleScene> scene;
    std::shared_ptr<pf::ScreenConsole> console;
    std::vector<std::string> out, err;
};

TEST_F(ScreenConsoleTest, TapFindsTheViewByItsTextAndBackReturns) {
    ASSERT_TRUE(run("tap Open"));
    EXPECT_EQ(scene->log, std::vector<std::string>{"open"});
    EXPECT_EQ(scene->nav->topViewController()->title(), "Second");

    ASSERT_TRUE(run("back"));
    // Gives the pop a second of the manual clock to finish before the top screen is compared.
    pf::UITestDriver::advance(1);
    EXPECT_EQ(scene->nav->topViewController(), scene->first);
    EXPECT_FALSE(run("back")) << "the first screen has no back button";
    // The failed command reports on `out`. The check at the end of the test that `err` is empty
    // holds because a known command that finds nothing is no usage error.
    EXPECT_EQ(out.back(), "test: no back button on screen");

    // Two taps in quick succession are two taps.
    ASSERT_TRUE(run("tap Open"));
    ASSERT_TRUE(run("back"));
    pf::UITestDriver::advance(1);
    EXPECT_EQ(scene->log, (std::vector<std::string>{"open", "open"}));
    EXPECT_TRUE(err.empty());
}

TEST_F(ScreenConsoleTest, TapOnAToolbarTouchesTheItemNamedNotTheBarsMiddle) {
    // The flexible space pushes "Edit" and "Done" to the two ends, so the bar's middle, at x 160,
    // belongs to neither. A touch there would log nothing, while one on the wrong item would log
    // the other title.
    auto toolbar = std::make_shared<pf::Toolbar>(Rect(0, 490, 320, 44));
    auto item = [this](const std::string& title) {
        // The title is captured by value, since the handler runs long after this call has
        // returned.
        return pf::BarButtonItem::withTitle(title, pf::BarButtonItemStyle::Plain,
                                            [this, title] { scene->log.push_back("bar " + title); });
    };
    toolbar->setItems(
        {item("Edit"), pf::BarButtonItem::withSystemItem(pf::BarButtonSystemItem::FlexibleSpace, {}), item("Done")});
    scene->first->view()->addSubview(toolbar);
    // The bar needs a layout pass before the console can find its items at their places.
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(run("tap Done"));
    ASSERT_TRUE(run("tap Edit"));
    EXPECT_EQ(scene->log, (std::vector<std::string>{"bar Done", "bar Edit"}));
}

TEST_F(ScreenConsoleTest, WhatIsNotOnScreenIsReportedAndChangesNothing) {
    struct Case {
        const char* line;
        const char* printed;
    };
    // Rows 0 and 101 are the numbers just outside the valid 1 to 100. "Song 200" matches no row,
    // so the whole table can be searched in vain, which is what the offset check is there for.
    for (const Case& c :
         {Case{"tap Close", "test: no Close on screen"}, Case{"long Close", "test: no Close on screen"},
          Case{"row 101", "test: no row 101 on screen"}, Case{"row 0", "test: no row 0 on screen"},
          Case{"row Song 200", "test: no row Song 200 on screen"}, Case{"type hello", "test: no text field on screen"},
          Case{"alert OK", "test: no alert on screen"}}) {
        SCOPED_TRACE(c.line);
        const pf::Point offset = scene->table->contentOffset();
        EXPECT_FALSE(run(c.line));
        // An assertion that stops the test, because back() on an empty vector is undefined.
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), c.printed);
        EXPECT_EQ(scene->table->contentOffset(), offset) << "a search that finds nothing leaves the table where it was";
    }
    // A touch sent by mistake, a held one included, gets two seconds to show up in the log before
    // it is checked.
    pf::UITestDriver::advance(2);
    EXPECT_TRUE(scene->log.empty());
    EXPECT_TRUE(err.empty());
}

TEST_F(ScreenConsoleTest, UnknownCommandsPrintTheUsageOnTheErrorOutput) {
    // The lines fail in different ways: an unknown word, a missing argument, a direction that does
    // not exist, and extra words after commands that take none.
    for (const char* line : {"jump", "tap", "scroll sideways", "screen now", "back twice"}) {
        SCOPED_TRACE(line);
        // Cleared for each line, so that the size of one below counts this line's message alone.
        err.clear();
        EXPECT_FALSE(run(line));
        ASSERT_EQ(err.size(), 1u);
        EXPECT_NE(err[0].find("usage: tap TEXT"), std::string::npos);
    }
    EXPECT_TRUE(run("   ")) << "an empty line does nothing";
    EXPECT_TRUE(scene->log.empty());
}

TEST_F(ScreenConsoleTest, RowsAreTakenByNumberOrTextAndScrolledOnScreenFirst) {
    // Row 80 lies far below the first page, and row 3 then lies above what is showing, so the
    // table has to scroll both ways before the touches.
    ASSERT_TRUE(run("row Song 80"));
    ASSERT_TRUE(run("row 3"));
    // Index 2 is the row the command calls 3.
    EXPECT_TRUE(
        pf::UITestDriver::isOnScreen(scene->table->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(2, 0))));
    ASSERT_TRUE(run("row 100"));
    EXPECT_EQ(scene->log, (std::vector<std::string>{"selected 80", "selected 3", "selected 100"}));
}

TEST_F(ScreenConsoleTest, ScrollDragsTheFrontScrollView) {
    const double top = scene->table->minimumContentOffset().y, bottom = scene->table->maximumContentOffset().y;
    const double page = scene->table->bounds().height();
    struct Case {
        const char* line;
        double expected;
    };
    // The cases share one table, and each starts where the one before ended: down twice is top +
    // 560 with a page of 280, up once is top + 280. At either end a further scroll still succeeds
    // and stays put.
    for (const Case& c : {Case{"scroll down", top + page}, Case{"scroll down", top + 2 * page},
                          Case{"scroll up", top + page}, Case{"scroll bottom", bottom}, Case{"scroll down", bottom},
                          Case{"scroll top", top}, Case{"scroll up", top}}) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(run(c.line));
        // The offset is compared exactly, so the drag and any movement after it must have come to
        // rest.
        pf::UITestDriver::advance(3);
        EXPECT_DOUBLE_EQ(scene->table->contentOffset().y, c.expected);
    }
}

TEST_F(ScreenConsoleTest, LongHoldsTheFingerDownAndTapDoesNot) {
    ASSERT_TRUE(run("tap Hold me"));
    // Two seconds show that the long press is absent, not merely late.
    pf::UITestDriver::advance(2);
    EXPECT_TRUE(scene->log.empty());
    ASSERT_TRUE(run("long Hold me"));
    EXPECT_TRUE(scene->log.empty()) << "not yet";
    // run() returned with the finger still down and the clock unmoved; the press begins once the
    // full duration has passed.
    pf::UITestDriver::advance(pf::ScreenConsole::kLongPressDuration);
    EXPECT_EQ(scene->log, std::vector<std::string>{"long press"});
}

TEST_F(ScreenConsoleTest, TypeGoesToTheFirstResponderAndAlertsAreAnswered) {
    ASSERT_TRUE(scene->field->becomeFirstResponder());
    // All that follows the command word is typed, the space included.
    ASSERT_TRUE(run("type Holiday 2026"));
    EXPECT_EQ(scene->field->text(), "Holiday 2026");
    scene->field->resignFirstResponder();

    auto alert = pf::AlertView::create("Delete?", "", scene, "Cancel", {"Delete"});
    alert->show();
    pf::UITestDriver::advance(1);
    // With an alert up, the message names the missing button; with none, the same command reports
    // that there is no alert.
    EXPECT_FALSE(run("alert Keep"));
    EXPECT_EQ(out.back(), "test: no Keep on screen");
    EXPECT_FALSE(run("tap Open")) << "the alert takes every touch";
    ASSERT_TRUE(run("alert Delete"));
    pf::UITestDriver::advance(1);
    // The indexes start with the cancel button at 0, so "Delete" is 1. The absence of "open" shows
    // that the refused tap did not reach the button under the alert.
    EXPECT_EQ(scene->log, std::vector<std::string>{"alert button 1"});
}

TEST_F(ScreenConsoleTest, ScreenPrintsTheScreenText) {
    ASSERT_TRUE(run("screen"));
    ASSERT_EQ(out.size(), 1u);
    // The whole block comes in a single call, so it is one entry in `out`. The expected text is
    // built after the command, which works because nothing on screen changes in between.
    EXPECT_EQ(out[0], "test: screen\n" + pf::UITestDriver::screenText() + "test: end of screen");
    EXPECT_NE(out[0].find("Hold me"), std::string::npos);
}

TEST_F(ScreenConsoleTest, LinesReadFromAPipeRunInOrderOnTheMainLoop) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    console->readFrom(fds[0]);
    // The three lines end in three ways: a newline, a carriage return with a newline, and the end
    // of the input. A carriage return left on "back" would make it an unknown command.
    const std::string input = "tap Open\nback\r\nscreen";  // the last line without its line end
    ASSERT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    // Closing the write end gives the reader its end of file, which completes the last line. The
    // loop below waits without a time limit for that line's output.
    close(fds[1]);
    // Each line arrives as a block on the main loop, which wakes for it.
    while (out.empty()) pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
    pf::UITestDriver::runUntilIdle();
    close(fds[0]);
    EXPECT_EQ(scene->log, std::vector<std::string>{"open"});
    EXPECT_EQ(scene->nav->topViewController(), scene->first) << "back ran after the tap";
    // "tap" and "back" print nothing when they succeed, so the one entry is the screen's.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].rfind("test: screen\n", 0), 0u);
}

TEST_F(ScreenConsoleTest, TheWatchPrintsABurstOfChangesAtOnceThenAtMostTenASecond) {
    std::vector<std::string> printed;
    auto label = pf::Label::create(Rect(10, 120, 200, 20));
    label->setText("0");
    scene->first->view()->addSubview(label);
    pf::UITestDriver::runUntilIdle();
    // Held by a pointer so that the test can destroy the watch midway and see that the printing
    // stops.
    auto watch = std::make_unique<pf::ScreenTextWatch>([&](const std::string& s) { printed.push_back(s); });
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(printed.size(), 1u) << "what is on screen first";

    // A pass with nothing new prints nothing.
    pf::UITestDriver::advance(1);
    // Asks for a redraw with the same text, so the watch has to compare what it would print, not
    // just notice a pass.
    label->setNeedsDisplay();
    pf::UITestDriver::advance(1);
    EXPECT_EQ(printed.size(), 1u);

    // Six changes within 60 ms: the first three at once, the other three once, as the screen is when due.
    for (int i = 1; i <= 6; ++i) {
        label->setText(std::to_string(i));
        pf::UITestDriver::advance(0.01);
    }
    ASSERT_EQ(printed.size(), 4u) << "a burst of three at once";
    // The quotes are part of the search, so the label's text is matched and not a digit elsewhere
    // in the printout.
    EXPECT_NE(printed.back().find("\"3\""), std::string::npos) << printed.back();
    pf::UITestDriver::advance(0.1);
    // The changes to 4, 5 and 6 share one print, made from the screen at that time: it shows 6,
    // and 4 and 5 are skipped.
    ASSERT_EQ(printed.size(), 5u);
    EXPECT_NE(printed.back().find("\"6\""), std::string::npos) << printed.back();

    // A change every 10 ms for two seconds, once the burst is spent: about ten prints a second.
    const std::size_t before = printed.size();
    for (int i = 0; i < 200; ++i) {
        label->setText("a" + std::to_string(i));
        pf::UITestDriver::advance(0.01);
    }
    // Two seconds at ten a second make about 20 prints from 200 changes; the bounds leave room for
    // prints at either edge of the span.
    EXPECT_GE(printed.size() - before, 19u);
    EXPECT_LE(printed.size() - before, 22u);

    watch.reset();
    label->setText("gone");
    pf::UITestDriver::advance(1);
    const std::size_t after = printed.size();
    pf::UITestDriver::advance(1);
    EXPECT_EQ(printed.size(), after) << "nothing after the watch went";
    // The count above covers the last second alone; this also rules out a print of the new text in
    // the second before it.
    for (const auto& p : printed) EXPECT_EQ(p.find("\"gone\""), std::string::npos);
}

}  // namespace
