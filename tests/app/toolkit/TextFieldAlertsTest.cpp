// The six naming alerts, answered through the screen they are presented on.

#include <gtest/gtest.h>

#include "app/content/VLDataManager.h"
#include "app/core/ItemTestSupport.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/toolkit/UIAlertController_TextFieldAlerts.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TextField.h"
#include "tests/app/toolkit/AlertCatalogueSupport.h"

namespace alerttest {
namespace {

using pf::UITestDriver;

/// A content screen: it presents the alerts, hears their edits and records its answers.
class Screen : public pf::ViewController, public VLTextFieldAlertScreen, public pf::TextFieldDelegate {
public:
    // When the screen doesn't answer, it returns false and logs nothing, so an empty log shows
    // that neither the request nor a refresh was recorded.
    bool renameFolderOrFile(const std::string& newName) override {
        if (!answers) return false;
        log.push_back("rename " + newName);
        return true;
    }
    bool createFolderWithName(const std::string& name, const std::string& path) override {
        if (!answers) return false;
        log.push_back("create " + name + " in " + path);
        return true;
    }
    // Logs whatever `answers` says, so an unwanted refresh after a refused request would show up.
    void refreshView() override { log.push_back("refresh"); }
    // Takes the alert from the screen's own presentation and ignores the field it is given, so
    // Confirm is re-evaluated only for an alert presented on this screen. If something else is
    // presented, the cast yields null.
    void alertTextFieldDidChange(const std::shared_ptr<pf::TextField>&) override {
        updateTextFieldAlertConfirmAction(std::dynamic_pointer_cast<pf::AlertController>(presentedViewController()));
    }
    bool answers = true;
    std::vector<std::string> log;
};

// Plays the owner of the playlist and slideshow alerts: it names the screen to present on and logs
// each answer with its tag, as in "ok 1010 Mix" or "cancel 1010".
class Performer : public VLTextFieldAlertPerformer {
public:
    // Gives null once the screen is gone or the weak pointer has been reset, which is how a
    // performer without a screen is produced.
    std::shared_ptr<pf::ViewController> operatorPerformerDelegate() const override { return screen.lock(); }
    bool alertControllerClickedOKForTag(long tag, const std::string& text) override {
        log.push_back("ok " + std::to_string(tag) + " " + text);
        return true;
    }
    bool alertControllerClickedCancelForTag(long tag) override {
        log.push_back("cancel " + std::to_string(tag));
        return true;
    }
    // Weak, so the fixture alone decides how long the screen lives.
    std::weak_ptr<pf::ViewController> screen;
    std::vector<std::string> log;
};

// Shows one screen as the root, points the performer at it and supplies helpers that read or edit
// whichever alert is up at the moment.
class TextFieldAlertsTest : public AlertCatalogueTest {
protected:
    void SetUp() override {
        AlertCatalogueTest::SetUp();
        UITestDriver::showRoot(screen);
        performer->screen = screen;
        // The data manager is shared and outlives a test. The number of items in this list affects
        // whether a rename can be confirmed, so leftovers would change the results; it is emptied
        // here and again in TearDown.
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    }
    void TearDown() override {
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        AlertCatalogueTest::TearDown();
    }
    // Moves the test clock on by a second so that a pending presentation can finish, then looks
    // the alert up afresh. Null means that no alert is up, so tests assert on it before going
    // further.
    std::shared_ptr<pf::AlertController> presented() {
        UITestDriver::advance(1);
        return std::dynamic_pointer_cast<pf::AlertController>(screen->presentedViewController());
    }
    // Requires a presented alert with at least one text field.
    std::shared_ptr<pf::TextField> field() { return presented()->textFields().front(); }
    // Relies on the confirming button being the last one, after Cancel.
    bool confirmEnabled() { return presented()->actions().back()->isEnabled(); }
    /// Replaces the field's text by typing, as the user would.
    void retype(const std::string& text) {
        // Empty text offers no key to press, so a single "x" is put in and deleted again, which
        // makes emptying the field a real edit. A failed ASSERT in here leaves only this helper,
        // not the calling test.
        if (text.empty()) {
            field()->setText("x");
            ASSERT_TRUE(field()->becomeFirstResponder());
            ASSERT_TRUE(field()->deleteBackward());
            // Lets whatever the deletion set off finish before the caller looks at the confirming
            // button.
            UITestDriver::runUntilIdle();
            return;
        }
        // Cleared first because typing adds to what is there: "Holiday 2" typed after "Holiday"
        // would otherwise give "HolidayHoliday 2".
        field()->setText("");
        ASSERT_TRUE(UITestDriver::typeText(field(), text));
    }
    // The title carries the full name with its extension; the rename alert is what separates the
    // two.
    VLBaseItemPtr file(const std::string& title) {
        auto item = VLBaseItem::baseItem(stack.main);
        item->setTitle(title);
        return item;
    }
    VLBaseItemPtr folder(const std::string& name) {
        auto item = VLFolderItem::folderItem(stack.main);
        item->setFolderName(name);
        return item;
    }

    itemtest::ItemStack stack;
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<Performer> performer = std::make_shared<Performer>();
};

// Follows one rename from start to finish. For "Holiday.mov" the message shows the full name,
// while the field starts as "Holiday".
TEST_F(TextFieldAlertsTest, RenamingAFileStartsWithoutItsExtensionAndNeedsAChangedName) {
    auto holiday = file("Holiday.mov");
    // Puts exactly one item in the shared list; with two there, Confirm would stay disabled.
    VLDataManager::sharedInstance()->addLocalPlaylistItem(holiday);
    fileOrFolderRenameAlertForItem(holiday, screen);
    auto alert = presented();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Rename");
    EXPECT_EQ(alert->message(), "Holiday.mov");
    ASSERT_EQ(alert->textFields().size(), 1u);
    EXPECT_EQ(field()->text(), "Holiday");
    EXPECT_EQ(field()->tag(), 1015);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "Cancel");
    EXPECT_EQ(alert->actions()[0]->style(), pf::AlertActionStyle::Cancel);
    EXPECT_EQ(alert->actions()[1]->title(), "Confirm");
    EXPECT_FALSE(confirmEnabled());
    // Typing the starting text again is an edit but not a change of name, so Confirm must stay
    // off.
    retype("Holiday");
    EXPECT_FALSE(confirmEnabled()) << "the old name";
    retype("Holiday 2");
    EXPECT_TRUE(confirmEnabled());
    ASSERT_TRUE(UITestDriver::answerAlert("Confirm"));
    UITestDriver::advance(1);
    // The screen receives the name as typed, without the extension, and is refreshed only after
    // the rename.
    EXPECT_EQ(screen->log, (std::vector<std::string>{"rename Holiday 2", "refresh"}));
}

// Only the last extension of a file is left out, so "notes.tar.gz" starts as "notes.tar". A name
// without a dot stays whole, and so does a folder's name even with a dot in it.
TEST_F(TextFieldAlertsTest, StartingTextsOfFilesAndFolders) {
    struct Case {
        VLBaseItemPtr item;
        const char* text;
    };
    // The braced list lives until the loop ends, so the reference stays valid, and all three items
    // are made before the first alert opens.
    for (const Case& c :
         {Case{file("notes.tar.gz"), "notes.tar"}, Case{file("README"), "README"}, Case{folder("a.b"), "a.b"}}) {
        fileOrFolderRenameAlertForItem(c.item, screen);
        EXPECT_EQ(field()->text(), c.text);
        // Each alert is answered before the next one opens, since the screen's presented
        // controller is what the helpers read.
        ASSERT_TRUE(UITestDriver::answerAlert("Cancel"));
        UITestDriver::advance(1);
    }
    EXPECT_EQ(screen->log, (std::vector<std::string>{"refresh", "refresh", "refresh"})) << "cancel refreshes";
}

// "c" and "fresh name" are changed names, which would do for a single item; here the second item
// in the list is what keeps Confirm off.
TEST_F(TextFieldAlertsTest, WithTwoItemsSelectedRenameIsNeverEnabled) {
    auto a = file("a.txt");
    VLDataManager::sharedInstance()->addLocalPlaylistsFromArray({a, file("b.txt")});
    fileOrFolderRenameAlertForItem(a, screen);
    for (const char* text : {"c", "a", "a.txt", "fresh name"}) {
        retype(text);
        EXPECT_FALSE(confirmEnabled()) << text;
    }
}

TEST_F(TextFieldAlertsTest, NewFolderNamesAsTheNameRulesSay) {
    // The current folder as components; joined with "/" they give the "Data/Trips" expected in the
    // log.
    netManager->path = {"Data", "Trips"};
    struct Case {
        std::string name;
        bool enabled;
    };
    // A dot is refused in front but accepted further in, and a backslash is refused in both
    // places. The name with a zero byte is built with an explicit length of 3, because a plain
    // literal would end after "a". The last two rows fix the limit: 255 characters pass, 256
    // don't.
    const Case cases[] = {
        {"Trips 2024", true},
        {" leading space", false},
        {".hidden", false},
        {"a/b", false},
        {"a:b", false},
        {"a|b", false},
        {"\\lead", false},
        {"a\\b", false},
        {"a;b{c}.d", true},
        {"a\"b", false},
        {std::string("a\0b", 3), false},
        {std::string(255, 'n'), true},
        {std::string(256, 'n'), false},
    };
    createFolderAlertWithPresenter(screen);
    EXPECT_EQ(presented()->title(), "Create Folder");
    EXPECT_EQ(presented()->message(), "Enter the name of the new folder");
    EXPECT_EQ(field()->text(), "");
    EXPECT_FALSE(confirmEnabled());
    // All names go through the same open alert, so Confirm has to switch off again as well as on.
    for (const Case& c : cases) {
        retype(c.name);
        EXPECT_EQ(confirmEnabled(), c.enabled) << "[" << c.name << "]";
    }
    // The last row left a refused name of 256 characters in the field, so an accepted one is typed
    // before confirming.
    retype("Trips 2024");
    ASSERT_TRUE(UITestDriver::answerAlert("Confirm"));
    UITestDriver::advance(1);
    EXPECT_EQ(screen->log, (std::vector<std::string>{"create Trips 2024 in Data/Trips", "refresh"}));

    createFolderAlertWithPresenter(screen);
    ASSERT_TRUE(UITestDriver::answerAlert("Cancel"));
    UITestDriver::advance(1);
    // Still the two entries of the confirmed folder. Unlike the rename alert, cancelling here
    // doesn't refresh.
    EXPECT_EQ(screen->log.size(), 2u) << "cancel does nothing";

    // A folder path from the root (its first component empty) keeps its leading "/".
    netManager->path = {"", "static", "Data"};
    createFolderAlertWithPresenter(screen);
    retype("New");
    ASSERT_TRUE(UITestDriver::answerAlert("Confirm"));
    UITestDriver::advance(1);
    // Index 2 because the cancelled alert added no entry. If nothing was logged, at() throws
    // instead of reading past the end.
    EXPECT_EQ(screen->log.at(2), "create New in /static/Data");
}

// A refusal from the screen must also suppress the refresh, and the alert still goes away.
TEST_F(TextFieldAlertsTest, AScreenThatDoesNotAnswerGetsNothingAndTheTextIsDropped) {
    screen->answers = false;
    createFolderAlertWithPresenter(screen);
    retype("New");
    ASSERT_TRUE(UITestDriver::answerAlert("Confirm"));
    UITestDriver::advance(1);
    EXPECT_TRUE(screen->log.empty());
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(TextFieldAlertsTest, PlaylistAndSlideshowAlertsReportTheirTagsToThePerformer) {
    auto playlist = VLMusicPlaylistItem::playlistItem(stack.main);
    // The same item serves both rename alerts: its name becomes the starting text of the playlist
    // one (1011), while the slideshow one (1014) is expected to start empty.
    playlist->setFriendlyName("Road");
    struct Case {
        std::function<void()> open;
        long tag;
        const char* title;
        const char* start;
        const char* confirm;
    };
    // The lambdas capture the locals by reference, which holds because they run only inside this
    // test.
    const Case cases[] = {
        {[&] { createMusicPlaylistAlertWithPresenter(performer); }, 1010, "New Playlist", "", "Save"},
        {[&] { musicPlaylistRenameAlertForItem(playlist, performer); }, 1011, "Rename playlist", "Road", "Rename"},
        {[&] { createPhotoSlideshowAlertWithPresenter(performer); }, 1013, "New photo slideshow", "", "Save"},
        {[&] { photoSlideshowRenameAlertForItem(playlist, performer); }, 1014, "Rename the slideshow", "", "Rename"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        c.open();
        ASSERT_TRUE(presented());
        EXPECT_EQ(presented()->title(), c.title);
        EXPECT_EQ(field()->text(), c.start);
        EXPECT_EQ(field()->tag(), c.tag);
        // Confirm starts off even when the field already holds "Road"; it takes an edit to enable
        // it.
        EXPECT_FALSE(confirmEnabled());
        ASSERT_TRUE(UITestDriver::answerAlert("Cancel"));
        UITestDriver::advance(1);
        EXPECT_EQ(performer->log.back(), "cancel " + std::to_string(c.tag));

        // Cancelling dismissed the first alert, so a second one is opened for the confirming half.
        c.open();
        // Retypes the old name where there is one and "x" where the start is empty. Retyping
        // "Road" enables the button here, whereas the file rename refuses an unchanged name.
        retype(c.start[0] ? c.start : "x");
        EXPECT_TRUE(confirmEnabled()) << "any text, the old name too";
        retype("");
        EXPECT_FALSE(confirmEnabled());
        // The empty text just checked has disabled the button, so a new name is needed before it
        // can be pressed.
        retype("Mix");
        ASSERT_TRUE(UITestDriver::answerAlert(c.confirm));
        UITestDriver::advance(1);
        EXPECT_EQ(performer->log.back(), "ok " + std::to_string(c.tag) + " Mix");
    }
}

TEST_F(TextFieldAlertsTest, APerformerWithoutAScreenShowsNothing) {
    // Only the performer's link is cut. The fixture still shows the screen, so the final check can
    // tell that nothing was presented on it.
    performer->screen.reset();
    createMusicPlaylistAlertWithPresenter(performer);
    createMusicPlaylistAlertWithPresenter(nullptr);
    EXPECT_FALSE(presented());
}

}  // namespace
}  // namespace alerttest
