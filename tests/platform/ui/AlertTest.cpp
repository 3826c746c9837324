/*
 * Runs alert views, action sheets and alert controllers through showing, tapping and dismissal on
 * a clock that the tests move themselves. Delegates and handlers write each call into a log, and
 * the tests compare that log as a whole, so order counts as much as content. Answers go through
 * UITestDriver, which finds a button by its title and says whether the tap was taken. Presenting
 * and dismissing take time, so a test advances the clock before it expects the calls made at their
 * end.
 */
#include <gtest/gtest.h>

#include "UITestFixture.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"

using namespace pf;

namespace {

class AlertTest : public pftest::UITest {};

using Lines = std::vector<std::string>;

// Logs each call behind the tag of its alert. An alert whose tag was never set logs 0, which is
// why many expected lines start with 0. The two settings choose what the delegate answers when it
// is asked.
struct AlertDelegate : AlertViewDelegate {
    pftest::Log log;
    // While this is empty the delegate expresses no wish, and the first other button can be
    // tapped.
    std::optional<bool> enableFirstOther;
    bool answersCancel = false;
    std::string tagged(const std::shared_ptr<AlertView>& a) { return std::to_string(a->tag()) + " "; }
    void clickedButtonAtIndex(const std::shared_ptr<AlertView>& a, long i) override {
        log(tagged(a) + "clicked " + std::to_string(i));
    }
    // It logs only when it takes the cancel on itself, so a log without the cancel line belongs to
    // the path through the button.
    bool alertViewCancel(const std::shared_ptr<AlertView>& a) override {
        if (answersCancel) log(tagged(a) + "cancel");
        return answersCancel;
    }
    void willPresentAlertView(const std::shared_ptr<AlertView>& a) override { log(tagged(a) + "willPresent"); }
    void didPresentAlertView(const std::shared_ptr<AlertView>& a) override { log(tagged(a) + "didPresent"); }
    void willDismissWithButtonIndex(const std::shared_ptr<AlertView>& a, long i) override {
        log(tagged(a) + "willDismiss " + std::to_string(i));
    }
    void didDismissWithButtonIndex(const std::shared_ptr<AlertView>& a, long i) override {
        log(tagged(a) + "didDismiss " + std::to_string(i));
    }
    std::optional<bool> alertViewShouldEnableFirstOtherButton(const std::shared_ptr<AlertView>&) override {
        return enableFirstOther;
    }
};

}  // namespace

TEST_F(AlertTest, ATapTellsTheDelegateInOrder) {
    auto delegate = std::make_shared<AlertDelegate>();
    // The cancel button has index 0 and the others follow in the given order, so Delete is 1 and
    // Keep is 2. The delegate is told these numbers.
    auto alert = AlertView::create("Delete", "Delete the file?", delegate, "Cancel", {"Delete", "Keep"});
    alert->setTag(1060);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    // Will-present comes inside show; did-present needs the clock to move.
    EXPECT_EQ(delegate->log.lines, (Lines{"1060 willPresent"}));
    UITestDriver::advance(0.2);
    EXPECT_TRUE(UITestDriver::answerAlert("Delete"));
    // Did-dismiss waits for the alert to go away.
    EXPECT_EQ(delegate->log.lines,
              (Lines{"1060 willPresent", "1060 didPresent", "1060 clicked 1", "1060 willDismiss 1"}));
    // The tap has been reported, but the alert counts as visible until its dismissal has run.
    EXPECT_TRUE(alert->isVisible());
    UITestDriver::advance(0.2);
    EXPECT_EQ(delegate->log.lines.back(), "1060 didDismiss 1");
    EXPECT_FALSE(alert->isVisible());
    EXPECT_FALSE(UITestDriver::answerAlert("Keep"));  // gone
}

TEST_F(AlertTest, DismissingInCodeIsNotAClick) {
    auto delegate = std::make_shared<AlertDelegate>();
    auto alert = AlertView::create("Busy", "", delegate, "OK");
    alert->show();
    // Drops the will-present line, so that only the dismissal is compared.
    delegate->log.clear();
    // Without animation both dismiss calls come before this returns, and no clicked line is among
    // them.
    alert->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(delegate->log.lines, (Lines{"0 willDismiss 0", "0 didDismiss 0"}));
}

TEST_F(AlertTest, TheSystemCancelsThroughTheDelegateOrTheCancelButton) {
    for (bool answers : {true, false}) {
        auto delegate = std::make_shared<AlertDelegate>();
        delegate->answersCancel = answers;
        auto alert = AlertView::create("T", "M", delegate, "Cancel", {"OK"});
        alert->show();
        delegate->log.clear();
        // A delegate that answers true has handled the cancel, and no click is reported. Otherwise
        // the cancel button counts as clicked. Either way the alert is dismissed with index 0.
        alert->cancelBySystem();
        Lines expected = answers ? Lines{"0 cancel", "0 willDismiss 0", "0 didDismiss 0"}
                                 : Lines{"0 clicked 0", "0 willDismiss 0", "0 didDismiss 0"};
        EXPECT_EQ(delegate->log.lines, expected) << answers;
    }
}

TEST_F(AlertTest, TextInputAndTheFirstOtherButton) {
    auto delegate = std::make_shared<AlertDelegate>();
    auto alert = AlertView::create("Rename", "", delegate, "Cancel", {"Save"});
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    ASSERT_TRUE(alert->textFieldAtIndex(0));
    // The plain style has one field; an index past the end gives null.
    EXPECT_EQ(alert->textFieldAtIndex(1), nullptr);
    alert->show();
    // Showing the alert puts the cursor in its first field without a tap.
    EXPECT_TRUE(alert->textFieldAtIndex(0)->isFirstResponder());
    delegate->enableFirstOther = false;
    // A disabled button does not take the tap, so the alert stays open for the steps below.
    EXPECT_FALSE(UITestDriver::answerAlert("Save"));
    EXPECT_NE(alert->screenText().find("[Save (disabled)]"), std::string::npos);
    EXPECT_TRUE(UITestDriver::typeText(alert->textFieldAtIndex(0), "notes"));
    // Nothing happens between this change and the tap, so the delegate's answer must be fetched
    // anew when the button is used and not kept from before.
    delegate->enableFirstOther = true;
    EXPECT_TRUE(UITestDriver::answerAlert("Save"));
    // The field and its text outlive the tap, so a delegate can still read what was typed.
    EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "notes");
    alert->setAlertViewStyle(AlertViewStyle::LoginAndPasswordInput);
    EXPECT_TRUE(alert->textFieldAtIndex(1)->isSecureTextEntry());
}

TEST_F(AlertTest, TheNewestAlertTakesTheTaps) {
    auto delegate = std::make_shared<AlertDelegate>();
    auto first = AlertView::create("First", "", delegate, "OK");
    auto second = AlertView::create("Second", "", delegate, "Fine");
    first->setTag(1);
    second->setTag(2);
    first->show();
    second->show();
    // The first alert is covered by the second and refuses even a tap sent straight to it.
    EXPECT_FALSE(first->tapButtonAtIndex(0));
    EXPECT_FALSE(UITestDriver::answerAlert("OK"));
    EXPECT_TRUE(UITestDriver::answerAlert("Fine"));
    // The second alert has to be gone before the first one takes taps again.
    UITestDriver::advance(0.2);
    EXPECT_TRUE(UITestDriver::answerAlert("OK"));
}

TEST_F(AlertTest, ActionSheetsPutTheDestructiveButtonFirstAndCancelLast) {
    // Only two of the callbacks are overridden, so the will-present and will-dismiss steps do not
    // show in this log.
    struct Delegate : ActionSheetDelegate {
        pftest::Log log;
        void clickedButtonAtIndex(const std::shared_ptr<ActionSheet>&, long i) override {
            log("clicked " + std::to_string(i));
        }
        void didDismissWithButtonIndex(const std::shared_ptr<ActionSheet>&, long i) override {
            log("didDismiss " + std::to_string(i));
        }
    };
    auto delegate = std::make_shared<Delegate>();
    auto sheet = ActionSheet::create("Sort", delegate, "Cancel", "Delete all", {"By name", "By date"});
    // Buttons are numbered in the order they are shown: Delete all 0, By name 1, By date 2, Cancel
    // 3. Here cancel comes last, while in an alert view it is 0.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    auto host = ViewController::create();
    UITestDriver::showRoot(host);
    sheet->showInView(host->view());
    EXPECT_NE(UITestDriver::screenText().find("action sheet \"Sort\" [Delete all] [By name] [By date] [Cancel]"),
              std::string::npos);
    EXPECT_TRUE(UITestDriver::answerAlert("By date"));
    UITestDriver::advance(0.2);
    EXPECT_EQ(delegate->log.lines, (Lines{"clicked 2", "didDismiss 2"}));
}

// The handler of a chosen action waits until the dismissal is complete, so it may present
// something else from the same host.
TEST_F(AlertTest, AlertControllerRunsTheHandlerAfterItHasGone) {
    pftest::Log log;
    struct Host : ViewController {
        pftest::Log* log;
        // Would put a line in the shared log if the alert pushed its presenter off the screen; the
        // checks below expect none.
        void viewWillDisappear(bool) override { (*log)("host disappears"); }
    };
    auto host = std::make_shared<Host>();
    host->log = &log;
    UITestDriver::showRoot(host);
    auto alert = AlertController::alertControllerWithTitle("Sign in", "Your account", AlertControllerStyle::Alert);
    alert->addAction(AlertAction::actionWithTitle("Cancel", AlertActionStyle::Cancel, [&](auto&) { log("cancel"); }));
    // The controller already has a cancel action and drops this one without failing. Sign in,
    // added next, is therefore the last action, which actions().back() relies on below.
    alert->addAction(AlertAction::actionWithTitle("Other cancel", AlertActionStyle::Cancel));
    EXPECT_EQ(alert->actions().size(), 1u);  // one cancel action only
    // The alert owns its actions and they own their handlers. A handler holding the alert strongly
    // would form a cycle that never frees it.
    std::weak_ptr<AlertController> weakAlert = alert;
    alert->addAction(AlertAction::actionWithTitle("Sign in", AlertActionStyle::Default, [&](auto& action) {
        log("handler " + action->title() +
            ", still presented: " + (weakAlert.lock()->presentingViewController() ? "yes" : "no"));
    }));
    // The handler runs with the new field, so tag and placeholder can be set before the alert is
    // shown.
    alert->addTextFieldWithConfigurationHandler([](auto& field) {
        field->setTag(1015);
        field->setPlaceholder("Name");
    });
    host->presentViewController(alert, true);
    UITestDriver::advance(0.35);
    EXPECT_TRUE(log.lines.empty());  // an alert leaves its presenter on screen
    EXPECT_TRUE(UITestDriver::typeText(alert->textFields().at(0), "kim"));
    alert->actions().back()->setEnabled(false);
    // Disabling an action that is already on screen takes effect at once.
    EXPECT_FALSE(UITestDriver::answerAlert("Sign in"));
    alert->actions().back()->setEnabled(true);
    EXPECT_TRUE(UITestDriver::answerAlert("Sign in"));
    // The tap was accepted, yet the handler has not run; it follows once the clock has passed the
    // dismissal.
    EXPECT_TRUE(log.lines.empty());
    UITestDriver::advance(0.35);
    EXPECT_EQ(log.lines, (Lines{"handler Sign in, still presented: no"}));
    EXPECT_EQ(host->presentedViewController(), nullptr);
}

TEST_F(AlertTest, ActionSheetControllersNeedAnAnchorOnAPad) {
    // The idiom is set before the sheet is made and presented; on a pad the sheet is shown as a
    // popover and needs a place to point at.
    Device::currentDevice()->setUserInterfaceIdiom(UserInterfaceIdiom::Pad);
    auto host = ViewController::create();
    UITestDriver::showRoot(host);
    auto sheet = AlertController::alertControllerWithTitle("", "", AlertControllerStyle::ActionSheet);
    sheet->addAction(AlertAction::actionWithTitle("Share", AlertActionStyle::Default));
    host->presentViewController(sheet, false);
    // Without an anchor the presentation is dropped with a warning, and the host stays free to
    // present again.
    EXPECT_EQ(host->presentedViewController(), nullptr);
    EXPECT_NE(UIRuntime::warnings().back().find("needs a source view"), std::string::npos);
    // An action sheet takes no text fields: the call is ignored, and the list stays empty.
    sheet->addTextFieldWithConfigurationHandler(nullptr);
    EXPECT_TRUE(sheet->textFields().empty());
    sheet->popoverPresentationController()->setSourceView(host->view());
    sheet->popoverPresentationController()->setSourceRect(Rect(100, 100, 10, 10));
    host->presentViewController(sheet, false);
    EXPECT_EQ(host->presentedViewController(), sheet);
    // The anchor starts at 100 and is 10 high, so its lower edge is at 110.
    EXPECT_EQ(sheet->view()->frame().origin.y, 110);  // below the anchor
    // A tap beside the popover closes it although the sheet has no cancel action.
    EXPECT_TRUE(UITestDriver::tapOutsidePopover());
    UITestDriver::advance(0.35);
    EXPECT_EQ(host->presentedViewController(), nullptr);
}
