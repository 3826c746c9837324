// The hint bar on the manual clock (auto-hide, the user's tap, a hint while
// it slides out, font shrink) and the texts its writer composes (selection,
// confirmations, file-operation outcomes, preparations, playlists).

#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/actionbar/VLHintBarView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/core/VLFolderItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLConstants.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/VLAttributedLabel.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "tests/app/actionbar/ActionBarTestSupport.h"

namespace {

using actionbartest::ActionBarTest;
using pf::UITestDriver;

// The bar's hidden place under the action bar, and where it comes in.
constexpr double kHiddenY = 20, kShownY = 50;

// Keeps the animated flag of each reported move, so the length of the list tells how often the bar
// came in or went out. A new text on a bar already in adds no entry.
class HintBarMoves : public VLVLHintBarViewDelegateProtocol {
public:
    void hintBarDidMove(bool animated) override { moves.push_back(animated); }
    std::vector<bool> moves;
};

// Stands for the screen behind the bar. Its answer decides whether an empty selection is worth the
// hint "Tap items to select."
class ItemsOnScreen : public VLHintBarDispayHandlerDelegate {
public:
    bool itemsAvailable() const override { return available; }
    bool available = true;
};

class HintBarTest : public ActionBarTest {
protected:
    void SetUp() override {
        ActionBarTest::SetUp();
        window = pf::Window::create(pf::Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
        // The bar is 30 high and starts at y = 20; it comes in by its own height, to 50.
        bar = VLHintBarView::initWithFrame(pf::Rect(0, kHiddenY, 320, 30));
        window->addSubview(bar);
        moves = std::make_shared<HintBarMoves>();
        bar->setDelegate(moves);
        handler = std::make_shared<VLHintBarDisplayHandler>();
        handler->setHintBarView(bar);
        // The fixture holds the screen because the handler does not keep it alive; one test
        // releases it to see what the handler then assumes.
        screen = std::make_shared<ItemsOnScreen>();
        handler->setHintBarDisplayHandlerDelegate(screen);
    }
    // The bar and window are let go before the base TearDown, which sets the language back and
    // takes the environment away.
    void TearDown() override {
        bar.reset();
        window.reset();
        ActionBarTest::TearDown();
    }

    /// The text the bar shows, its elements joined (an image counts as "[image]").
    std::string shown() const {
        std::string text;
        // Joining the elements lets a test compare one string even where an image splits the
        // sentence.
        for (const auto& element : bar->hintBarlabel()->elements())
            text += element->image ? "[image]" : element->text();
        return text;
    }

    std::shared_ptr<pf::Window> window;
    std::shared_ptr<VLHintBarView> bar;
    std::shared_ptr<HintBarMoves> moves;
    std::shared_ptr<VLHintBarDisplayHandler> handler;
    std::shared_ptr<ItemsOnScreen> screen;
};

// On the manual clock the first text comes at 0 s and the second at 3.0 s. The bar is still in at
// 6.5 s, when the first timer would long have hidden it, and goes at 7.1 s, 4.1 s after the second
// text.
TEST_F(HintBarTest, ASecondTextRestartsTheFourSecondTimer) {
    EXPECT_TRUE(bar->hintBarHidden());
    bar->showHintBarWithPlainText("first", true);
    EXPECT_FALSE(bar->hintBarHidden());
    UITestDriver::advance(0.5);
    EXPECT_EQ(bar->frame().origin.y, kShownY);
    UITestDriver::advance(2.5);
    bar->showHintBarWithPlainText("second", true);
    EXPECT_EQ(bar->frame().origin.y, kShownY) << "already in: only the text changes";
    EXPECT_EQ(shown(), "second");
    UITestDriver::advance(3.5);
    EXPECT_FALSE(bar->hintBarHidden()) << "4 s after the first text, 3.5 after the second";
    UITestDriver::advance(0.6);
    EXPECT_TRUE(bar->hintBarHidden());
    // The hidden flag turns true as soon as the bar starts to leave, while its frame gets back
    // only when the slide ends, so the position is checked half a second later.
    UITestDriver::advance(0.5);
    EXPECT_EQ(bar->frame().origin.y, kHiddenY);
    // One entry for coming in and one for going out; the second text moved nothing.
    EXPECT_EQ(moves->moves, (std::vector<bool>{true, true}));
}

TEST_F(HintBarTest, ATapHidesTheBarAndTellsOnce) {
    int closed = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(kVLHintBarClosedByUserNotifications,
                                                                             nullptr, [&](const pf::Notification& n) {
                                                                                 EXPECT_FALSE(n.object());
                                                                                 EXPECT_TRUE(n.userInfo().empty());
                                                                                 ++closed;
                                                                             });
    bar->showHintBarWithPlainText("Tap items to select.", false);
    EXPECT_EQ(bar->frame().origin.y, kShownY) << "at once without animation";
    UITestDriver::advance(1);
    ASSERT_TRUE(UITestDriver::tap(bar));
    EXPECT_TRUE(bar->hintBarHidden());
    EXPECT_EQ(closed, 1);
    // Runs past the four seconds of the timer started by the hint. Its late firing must neither
    // post the notification again nor report another move.
    UITestDriver::advance(5);
    EXPECT_EQ(closed, 1) << "the timer finds the bar hidden";
    EXPECT_EQ(bar->frame().origin.y, kHiddenY);
    // The bar came in without animation but leaves with it: a tap slides it out however it was
    // shown.
    EXPECT_EQ(moves->moves, (std::vector<bool>{false, true}));
    bar->hideHintBarWithAnimation(true);
    EXPECT_EQ(moves->moves.size(), 2u) << "hiding a hidden bar does nothing";
}

TEST_F(HintBarTest, AHintWhileTheBarSlidesOutBringsItBack) {
    bar->showHintBarWithPlainText("first", true);
    UITestDriver::advance(1);
    bar->hideHintBarWithAnimation(true);
    // Only 0.1 s into the slide out the bar is still moving but already counts as hidden, so the
    // next hint has to bring it in again and not merely change its text.
    UITestDriver::advance(0.1);
    bar->showHintBarWithPlainText("second", true);
    EXPECT_FALSE(bar->hintBarHidden());
    UITestDriver::advance(0.5);
    // The interrupted slide must not finish later and pull the bar away under the new hint.
    EXPECT_EQ(bar->frame().origin.y, kShownY);
    EXPECT_EQ(shown(), "second");
    // 0.5 + 3.5 makes the full 4 s since the second text, so the bar hides at this very step and
    // then needs time to slide.
    UITestDriver::advance(3.5);
    EXPECT_TRUE(bar->hintBarHidden());
    UITestDriver::advance(0.5);
    EXPECT_EQ(bar->frame().origin.y, kHiddenY);
}

TEST_F(HintBarTest, ATextTooWideShrinksTheFontAndTheNextStartsAfresh) {
    const double defaultSize = defaultHintTextFont()->pointSize();
    // 120 wide letters do not fit in 320 points at the default size, which forces the bar to
    // shrink its font.
    const std::string wide(120, 'W');
    bar->showHintBarWithPlainText(wide, false);
    const auto label = bar->hintBarlabel();
    EXPECT_LT(label->font()->pointSize(), defaultSize);
    EXPECT_EQ(label->font()->pointSize(), std::floor(label->font()->pointSize())) << "a whole point size";
    // Unlimited width makes the label answer the length of the whole text on one line, which can
    // then be held against the bar's 320.
    const pf::Size fitted = label->sizeThatFits(pf::Size{std::numeric_limits<double>::max(), 30});
    EXPECT_LE(fitted.width, 320) << "the text now fits on one line";
    bar->showHintBarWithPlainText("short", false);
    // The size is worked out anew for each text; were the shrunken font kept, a short hint after a
    // long one would stay tiny.
    EXPECT_EQ(label->font()->pointSize(), defaultSize);

    // However narrow the bar, the font keeps at least one point.
    auto narrow = VLHintBarView::initWithFrame(pf::Rect(0, 0, 2, 30));
    // No size makes this text fit in 2 points, so the shrinking ends at its lower limit and not by
    // fitting.
    narrow->showHintBarWithPlainText(wide, false);
    EXPECT_EQ(narrow->hintBarlabel()->font()->pointSize(), 1);
}

TEST_F(HintBarTest, OutcomeSentencesCountWhatRemains) {
    // Remaining is total less finalized less failed, never below 0: 5 - 1 - 1 = 3, while 2 - 2 - 1
    // gives 0 and not -1. Exactly 1 reads "1 item"; other counts, 0 included, read "item(s)". The
    // failure clause appears when something failed, and "Operation complete." when nothing
    // remains, even for a total of 0.
    const struct {
        const char* kind;
        long total, finalized, failed;
        std::optional<std::string> destination;
        const char* expected;
    } cases[] = {
        {"copy", 1, 0, 0, std::nullopt, "Remaining to copy 1 item."},
        {"copy", 7, 0, 0, std::nullopt, "Remaining to copy 7 item(s)."},
        {"copy", 2, 1, 0, std::nullopt, "Remaining to copy 1 item."},
        {"copy", 5, 3, 2, "Photos", "Remaining to copy 0 item(s) to Photos. failed to copy 2. Operation complete."},
        {"copy", 2, 2, 1, std::nullopt, "Remaining to copy 0 item(s). failed to copy 1. Operation complete."},
        {"move", 5, 1, 1, "Music", "Remaining to move 3 item(s) to Music. failed to move 1."},
        {"move", 4, 2, 1, "Music", "Remaining to move 1 item to Music. failed to move 1."},
        {"delete", 3, 3, 0, std::nullopt, "Remaining to delete 0 item(s). Operation complete."},
        {"delete", 0, 0, 0, std::nullopt, "Remaining to delete 0 item(s). Operation complete."},
        {"delete", 6, 0, 6, std::nullopt, "Remaining to delete 0 item(s). failed to delete 6. Operation complete."},
        {"delete", 9, 0, 1, std::nullopt, "Remaining to delete 8 item(s). failed to delete 1."},
    };
    for (const auto& c : cases) {
        // As a std::string the kind is compared by its text; == on two char pointers would compare
        // addresses.
        const std::string kind = c.kind;
        if (kind == "copy")
            handler->showCopyOperationOutcomeTotalFileNumber(c.total, c.finalized, c.failed, c.destination, false);
        else if (kind == "move")
            handler->showMoveOperationOutcomeTotalFileNumber(c.total, c.finalized, c.failed, c.destination, false);
        else  // as the operation performer reaches it
            static_cast<VLHintBarDisplayHandlerInterface&>(*handler).showDeleteOperationOutcomeTotalFileNumber(
                c.total, c.finalized, c.failed, false);
        EXPECT_EQ(shown(), c.expected) << kind << " " << c.total << "/" << c.finalized << "/" << c.failed;
    }
}

TEST_F(HintBarTest, ComposedTextsAreLookedUpWhole) {
    // The table has "copying" on its own as well, yet the English word goes into the key: with
    // "copie" put in first, "Preparing for file copie" would find nothing. Literals are split
    // before "chec" because c is a hex digit and would be read as part of the \x escape.
    useLanguageTable("fr", {{"Preparing for file copying", "Pr\xC3\xA9paration de la copie"},
                            {"copying", "copie"},
                            {"Remaining to copy %d item(s).", "Encore %d \xC3\xA0 copier."},
                            {"Failed to",
                             "\xC3\x89"
                             "chec :"},
                            {"Copy", "Copier"},
                            {"\xC3\x89"
                             "chec : copier %d.",
                             "\xC3\x89"
                             "CHEC DE %d COPIES."},
                            {"Operation complete.", "Termin\xC3\xA9."}});
    handler->showPreparationForFileCopyAnimated(false);
    EXPECT_EQ(shown(), "Pr\xC3\xA9paration de la copie");
    handler->showPreparationForFileMoveAnimated(false);
    EXPECT_EQ(shown(), "Preparing for file moving") << "no translation: the composed key itself";
    // 4 - 1 - 1 leaves 2, so no closing sentence follows. For the failure clause "Failed to" and
    // "Copy" are translated first, the second is lower-cased, and the joined "Échec : copier %d."
    // is looked up again. Its translation is lower-cased in turn, accented letter included.
    handler->showCopyOperationOutcomeTotalFileNumber(4, 1, 1, std::nullopt, false);
    EXPECT_EQ(shown(),
              "Encore 2 \xC3\xA0 copier. \xC3\xA9"
              "chec de 1 copies.")
        << "the clause lower-cased";
    // A word that is absent, empty or only blanks falls back to "operation". The French table has
    // no such key, so the English text shows.
    for (const std::optional<std::string>& word :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("  ")}) {
        handler->showPreparationForFileOperation(word, false);
        EXPECT_EQ(shown(), "Preparing for file operation");
    }
}

TEST_F(HintBarTest, SelectionWordingByKind) {
    auto file = VLVideoItem::videoItem(main());
    auto other = VLVideoItem::videoItem(main());
    auto folder = VLFolderItem::folderItem(main());
    auto second = VLFolderItem::folderItem(main());
    // One kind alone names itself, in the singular for 1; files and folders mixed become "items".
    const struct {
        std::vector<VLBaseItemPtr> selection;
        const char* expected;
    } cases[] = {
        {{file}, "Selected 1 file. Tap an action button."},
        {{file, other}, "Selected 2 files. Tap an action button."},
        {{folder}, "Selected 1 folder. Tap an action button."},
        {{folder, second}, "Selected 2 folders. Tap an action button."},
        {{folder, file}, "Selected 2 items. Tap an action button."},
        {{}, "Tap items to select."},
    };
    for (const auto& c : cases) {
        // select() only adds, so without this the items of the case before would be counted among
        // the kinds.
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        select(c.selection);
        // The number is handed in while the kinds come from the data manager's list, so both have
        // to describe the same selection.
        handler->showSelectedItemsNumberInHintBar(static_cast<long>(c.selection.size()), false);
        EXPECT_EQ(shown(), c.expected);
    }
    // Nothing selected on a screen without items: the bar stays as it is.
    bar->showHintBarWithPlainText("before", false);
    screen->available = false;
    handler->showSelectedItemsNumberInHintBar(0, false);
    EXPECT_EQ(shown(), "before");
    // Releases the last owner of the screen. The handler must cope with a delegate that is gone
    // and takes it as having no items.
    screen.reset();
    handler->showSelectedItemsNumberInHintBar(0, false);
    EXPECT_EQ(shown(), "before") << "a screen gone answers no items";
}

TEST_F(HintBarTest, ConfirmationsCarryTheCheckBoxImage) {
    // Has to be registered first: under this fixture no drawn images are found, and the handler
    // would have no check box to put in the text.
    pf::Image::registerNamed("_checkbox_checkOnly", pf::Size{16, 16});
    // The deletion message counts the real selection, so two files are put into it.
    select({VLVideoItem::videoItem(main()), VLVideoItem::videoItem(main())});
    handler->showHintBarConfirmForDeletionMessage();
    EXPECT_EQ(shown(), "Selected 2 files. Tap [image] to delete.");
    handler->showHintBarConfirmForDeleteSlideshowMessage();
    // No space stands between the question and the image, unlike in the message for files.
    EXPECT_EQ(shown(), "Delete the slideshow?[image] to delete.");
    handler->showHintBarConfirmForDeletePlaylistMessage();
    EXPECT_EQ(shown(), "Are you sure you want to delete this playlist?") << "a phone shows the question alone";
    // The idiom is read when the message is composed, so the same handler now adds the image and
    // the closing words.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    handler->showHintBarConfirmForDeletePlaylistMessage();
    EXPECT_EQ(shown(), "Are you sure you want to delete this playlist?[image] to delete.");
}

TEST_F(HintBarTest, RenameFolderAndPlaylistOutcomes) {
    handler->showRenameOperationOutcomeInitialName("Holiday", "Summer", false);
    EXPECT_EQ(shown(), "Renamed Holiday to Summer.");
    handler->showCreatedFolderOperationOutcome("Scans", false);
    // The sentence is fixed; the folder's name passed in does not appear in it.
    EXPECT_EQ(shown(), "Folder Succesfully Created");
    handler->showHintBarSuccessfullyCreatedPlaylist("Road", false, "playlist");
    EXPECT_EQ(shown(), "Successfully created playlist Road");
    handler->showHintBarSuccessfullyCreatedPlaylist("Beach", false, "slideshow");
    EXPECT_EQ(shown(), "Successfully created slideshow Beach");
    // Without a name the sentence is still shown and ends in the space that would have come before
    // it.
    handler->showHintBarSuccessfullyUpdatedPlaylist(std::nullopt, false, "playlist");
    EXPECT_EQ(shown(), "Successfully updated playlist ");
    handler->showHintBarSuccessfullyUpdatedPlaylist("Beach", false, "album");
    // The type word picks the sentence rather than being put into it, so an unknown word leaves
    // nothing to show.
    EXPECT_EQ(shown(), "") << "another type word: the bar comes in with no text";
    EXPECT_FALSE(bar->hintBarHidden());
    handler->showCannotSelectFolderMessageInHintBar();
    EXPECT_EQ(shown(), "You cannot select folders.");
    handler->showCannotSelectFileMessageInHintBar();
    EXPECT_EQ(shown(), "You cannot select files during other operations.");
}

}  // namespace
