// The phone's item list screen after a file leaves the list: which menu the
// document viewer opens by system version and size, which typed names enable
// the rename and new-folder alerts, a rename of a phone file on the real file
// system, the hint totals and row marks of the device's batch operations,
// their clean-up per screen kind, the cancel menu, and playlist outcomes.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/actionbar/VLHintBarView.h"
#include "app/actionbar/VLThumbnailMenuOverlayHandler.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/toolkit/UIAlertController_TextFieldAlerts.h"
#include "app/toolkit/VLAttributedLabel.h"
#include "app/webservice/VLFileOperationServices.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UITestDriver.h"
#include "tests/app/content/ContentTestSupport.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

using Items = std::vector<std::shared_ptr<VLBaseItem>>;

// Exercises what the phone's list screen does around files: the viewer, name alerts, renames,
// batch progress, the cancel menu and playlist results. The fixture shows a DocumentsList, fills
// it with items and makes it the application delegate's browse screen. Tests then call the screen
// or post batch notifications, and read the hint text, the alert queue, the row marks and the
// number of refreshes. Selected items and running batches live in the shared data manager, which
// is emptied before and after a test. No page is ever fetched, and delayed refreshes come when a
// test advances the UI driver.
constexpr unsigned long long kMiB = 1024 * 1024;

// Accepts a request and never answers it, so no page can replace the items a test has put in the
// list.
class StillDocumentPages : public VLContentHandler {
public:
    bool fetchPageWithRange(pf::Range, long, long, const std::optional<std::string>&, const std::optional<std::string>&,
                            const std::shared_ptr<VLBaseItem>&, long) override {
        return true;
    }
};

/// Counts refreshes instead of fetching.
class DocumentsList : public VLItemBaseViewControlleriPhone {
public:
    // The overrides read these two fields at each call, so a test can change the kind of a screen
    // that is already shown.
    bool local = false;
    bool folderBrowse = false;
    int refreshes = 0;
    bool isLocalContent() const override { return local; }
    bool isFolderBrowseScreen() const override { return folderBrowse; }
    // The base refresh is left out, so the count goes up while the data source stays as the test
    // set it.
    void refreshView() override { ++refreshes; }
};

/// The browse screen as the application delegate finds its screens.
class DocumentsRootScreen : public pf::ViewController, public VLRootScreen {
public:
    // Empty until a test supplies it. The delegate gets the controller through the accessor below
    // and acts on its top screen.
    std::shared_ptr<pf::NavigationController> screens;
    std::shared_ptr<pf::NavigationController> navigationControllerForScreens() const override { return screens; }
};

class RecordingActivities : public VLActivityNotifications {
public:
    // Type and status of each notification in order of arrival; the dictionary that comes with
    // them is dropped.
    std::vector<std::pair<long, long>> added;
    void addActivityNotification(long type, long status, const pf::Dictionary&) override {
        added.emplace_back(type, status);
    }
};

class ItemListDocumentsTest : public contenttest::ContentTest {
protected:
    void SetUp() override {
        contenttest::ContentTest::SetUp();
        pf::UITestDriver::reset();
        VLItemListNeighboursProvider::setCurrent(std::make_shared<NullItemListNeighbours>());
        activities = std::make_shared<RecordingActivities>();
        VLActivityNotificationsProvider::setCurrent(activities);
        // The data manager is shared by the whole process. A leftover selection would change which
        // names the rename alert accepts, and leftover batches would be added to the hint totals.
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        VLDataManager::sharedInstance()->batchOperations().clear();
        // Gives the viewer an application to open files with. It is registered anew for each test,
        // because one of them removes all applications.
        pf::DocumentInteractionController::registerApplication("com.example.reader", {"public.data"});
    }
    void TearDown() override {
        // The delegate lets go of the list before the fixture drops its own reference, so the
        // delegate cannot keep it alive into the rest of the clean-up.
        if (auto delegate = VLAppDelegateProvider::current()) delegate->setBrowseScreen(nullptr);
        screen.reset();
        VLDataManager::sharedInstance()->batchOperations().clear();
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        VLActivityNotificationsProvider::setCurrent(nullptr);
        VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
        VLAlertManager::sharedManager()->discardAllAlerts();
        // Undoes the system versions that the viewer tests set on the shared device.
        pf::Device::resetCurrentDevice();
        pf::UITestDriver::runUntilIdle();
        pf::UITestDriver::reset();
        contenttest::ContentTest::TearDown();
    }
    // Each call replaces `screen`, so a loop over cases gets a new list in every round, while the
    // selection and the batches in the data manager carry over.
    std::shared_ptr<DocumentsList> list(unsigned long type, const Items& items = {}) {
        screen = VLItemBaseViewControlleriPhone::create<DocumentsList>();
        screen->displayProxy()->setContentType(type);
        screen->displayProxy()->setListStyle(2);
        screen->setFetchContentHandler(std::make_shared<StillDocumentPages>());
        pf::UITestDriver::showRoot(screen);
        screen->viewWillAppear(false);
        screen->viewDidAppear(false);
        pf::Array entries;
        for (const auto& item : items) entries.push_back(pf::Value(item));
        // Set after the appearance, so that nothing the screen does while appearing can replace
        // the items.
        screen->dataHelper().setDataSource(pf::Value(entries));
        // The list itself stands in as the browse screen until a test sets up a root screen with a
        // navigation controller.
        VLAppDelegateProvider::current()->setBrowseScreen(screen);
        return screen;
    }
    // The title doubles as the entity ID, so items that must be told apart within a test need
    // different titles.
    static pf::Dictionary entry(const std::string& title, const std::string& url) {
        return pf::Dictionary{{"title", title}, {"url", url}, {"entityID", title}};
    }
    static std::shared_ptr<VLDocumentItem> document(const std::string& title, unsigned long long size = 0) {
        auto item = VLDocumentItem::itemWithDictionary(entry(title, "/d/" + title));
        item->setSize(size);
        return item;
    }
    static std::shared_ptr<VLVideoItem> video(const std::string& title) {
        return VLVideoItem::itemWithDictionary(entry(title, "/v/" + title));
    }
    // Joins the text pieces of the hint bar and skips its images, so a whole sentence can be
    // compared. The view must be loaded, as the bar is reached through the screen.
    std::string hint() const {
        std::string text;
        const auto& bar = screen->sharedOrOwnActionBarProxy()->actionBarController()->hintBarView();
        for (const auto& element : bar->hintBarlabel()->elements())
            if (!element->image) text += element->text();
        return text;
    }
    // The queue belongs to a shared manager, so tests compare with a count taken earlier or
    // discard all alerts first.
    static std::size_t alerts() { return VLAlertManager::sharedManager()->alertQueue().size(); }
    // The three counts are independent of the number of items: a batch may hold one item and a
    // total of 5. The hint tests go by the counts, the row tests by the items.
    static std::shared_ptr<VLBatchOperation> batch(long type, const Items& items, long total, long done, long failed) {
        auto b = VLBatchOperation::create();
        b->setOperationType(type);
        pf::Array entries;
        for (const auto& item : items) entries.push_back(pf::Value(item));
        b->setItems(entries);
        b->setTotalOperations(total);
        b->setCompletedOperations(done);
        b->setFailedOperations(failed);
        return b;
    }
    // The sender is null, so the screen can find the batch only under its key in the user info.
    static void post(const char* name, const std::shared_ptr<VLBatchOperation>& b) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            name, nullptr, pf::Dictionary{{kVLFileOperationBatchOperationKey, pf::Value(b)}});
    }

    std::shared_ptr<RecordingActivities> activities;
    std::shared_ptr<DocumentsList> screen;
};

TEST_F(ItemListDocumentsTest, TheViewerPicksItsMenuBySystemVersionAndSize) {
    // Below 8.3 a video without a set size gets OpenIn, and so do documents of 20 and 30 MiB,
    // while one of 10 MiB gets Options; exactly 20 MiB falls on the large side. From 8.3 on it is
    // Options throughout. "8.10" has to count as later than "8.3", which a comparison as text
    // would turn round.
    struct Case {
        const char* version;
        std::function<std::shared_ptr<VLBaseItem>()> item;
        pf::DocumentInteractionController::Menu menu;
    } cases[] = {
        {"8.1", [] { return document("big.pdf", 30 * kMiB); }, pf::DocumentInteractionController::Menu::OpenIn},
        {"8.1", [] { return document("small.pdf", 10 * kMiB); }, pf::DocumentInteractionController::Menu::Options},
        {"8.1", [] { return document("edge.pdf", 20 * kMiB); }, pf::DocumentInteractionController::Menu::OpenIn},
        {"8.3", [] { return document("big.pdf", 30 * kMiB); }, pf::DocumentInteractionController::Menu::Options},
        {"8.10", [] { return document("big.pdf", 30 * kMiB); }, pf::DocumentInteractionController::Menu::Options},
        {"8.0", [] { return video("tiny.mp4"); }, pf::DocumentInteractionController::Menu::OpenIn},
        {"8.2.1", [] { return video("tiny.mp4"); }, pf::DocumentInteractionController::Menu::OpenIn},
        {"9.0", [] { return video("tiny.mp4"); }, pf::DocumentInteractionController::Menu::Options},
    };
    for (const auto& c : cases) {
        auto item = c.item();
        SCOPED_TRACE(std::string(c.version) + " " + item->title().value_or(""));
        pf::Device::currentDevice()->setSystemVersion(c.version);
        list(4, {item});
        // The test creates no file at the path it passes, so the kind and size that decide the
        // menu have to come from this item.
        VLAppDelegateProvider::current()->setCurrentItemForSharing(item);
        screen->showDocumentViewerWithURL(pf::URL::fileURLWithPath("/tmp/" + item->title().value_or("")));
        auto shown = VLAppDelegateProvider::current()->documentInteractionController();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->visibleMenu(), c.menu);
        EXPECT_FALSE(VLAppDelegateProvider::current()->currentItemForSharing()) << "cleared after every attempt";
        // Closes the menu, so that the next round does not start with one still open.
        shown->userDismissMenu();
    }
}

TEST_F(ItemListDocumentsTest, TheViewerIsIgnoredWhileSelectingAndBelowEightTheMenuFallsBackToAnAlert) {
    auto doc = document("notes.txt", 100);
    list(4, {doc});
    screen->sharedOrOwnActionBarProxy()->layoutForState(1);
    // The tapped document is a trace of the viewer: an attempt that is carried out clears it, so a
    // document that is still there means the request was ignored.
    screen->showDocumentItem(doc);
    ASSERT_EQ(screen->currentTappedDocument(), doc);
    // Kept to show that the ignored request did not replace the delegate's viewer either.
    const auto before = VLAppDelegateProvider::current()->documentInteractionController();
    screen->showDocumentViewerWithURL(pf::URL::fileURLWithPath("/tmp/notes.txt"));
    EXPECT_EQ(screen->currentTappedDocument(), doc) << "a request in the selection state leaves the document";
    EXPECT_EQ(VLAppDelegateProvider::current()->documentInteractionController(), before);

    screen->sharedOrOwnActionBarProxy()->layoutForState(0);
    pf::Device::currentDevice()->setSystemVersion("7.1");
    // Takes away the reader registered in SetUp. Without an application for the file no menu can
    // open, which leaves the alert. The tapped document is cleared although nothing was shown.
    pf::DocumentInteractionController::removeAllApplications();
    const std::size_t queued = alerts();
    screen->showDocumentViewerWithURL(pf::URL::fileURLWithPath("/tmp/notes.txt"));
    EXPECT_EQ(alerts(), queued + 1) << "the preview error";
    EXPECT_FALSE(screen->currentTappedDocument());
}

TEST_F(ItemListDocumentsTest, TheNameAlertsEnableConfirmOnlyForAcceptableNames) {
    auto report = document("Report.pdf");
    list(7, {report});
    // The item is called Report.pdf, so typing "Report" would change nothing and is refused for a
    // rename but accepted for a new folder. 255 characters pass, 256 do not. An empty name, a
    // leading dot or space, a slash and control characters fail for both. The nul case gives its
    // length of 5, because otherwise the string would end at "nul", an acceptable name.
    struct Case {
        std::string text;
        bool rename, create;
    } cases[] = {
        {"", false, false},
        {"Report", false, true},
        {"Final", true, true},
        {std::string(255, 'n'), true, true},
        {std::string(256, 'n'), false, false},
        {".hidden", false, false},
        {" lead", false, false},
        {"a/b", false, false},
        {std::string("tab\there"), false, false},
        {std::string("nul\0x", 5), false, false},
    };
    // A rename needs exactly this one selected item; the end of the test adds a second.
    VLDataManager::sharedInstance()->addLocalPlaylistItem(report);
    for (long tag : {kVLTextFieldAlertTagRenameFileOrFolder, kVLTextFieldAlertTagCreateFolder}) {
        if (tag == kVLTextFieldAlertTagRenameFileOrFolder)
            fileOrFolderRenameAlertForItem(report, screen);
        else
            createFolderAlertWithPresenter(screen);
        auto alert = std::dynamic_pointer_cast<pf::AlertController>(screen->presentedViewController());
        ASSERT_TRUE(alert && !alert->textFields().empty());
        const auto& field = alert->textFields().front();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(tag) + " \"" + c.text + "\"");
            field->setText(c.text);
            // The handler is called directly after the text is set, in place of a user typing.
            screen->alertTextFieldDidChange(field);
            // The confirm button is the last action and the one that closes the alert without
            // confirming is the first, so the order of the actions matters here and in the tap
            // below.
            EXPECT_EQ(alert->actions().back()->isEnabled(),
                      tag == kVLTextFieldAlertTagRenameFileOrFolder ? c.rename : c.create);
        }
        alert->tapActionAtIndex(0);
        // Gives the dismissal time to finish, so that the next alert can be presented.
        pf::UITestDriver::advance(1);
    }
    // Two selected: a rename never confirms.
    VLDataManager::sharedInstance()->addLocalPlaylistItem(document("Other.pdf"));
    fileOrFolderRenameAlertForItem(report, screen);
    auto alert = std::dynamic_pointer_cast<pf::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    // The same name was accepted with one item selected, so only the second selection can be the
    // reason for the refusal.
    alert->textFields().front()->setText("Final");
    screen->alertTextFieldDidChange(alert->textFields().front());
    EXPECT_FALSE(alert->actions().back()->isEnabled());
}

TEST_F(ItemListDocumentsTest, APhoneFileIsRenamedInPlaceAndNeverOverAnotherFile) {
    auto files = pf::FileManager::defaultManager();
    const std::string folder = home_.path() + "/Local Content";
    ASSERT_TRUE(files->createDirectoryAtPath(folder, true));
    const std::string report = folder + "/Report.pdf";
    std::ofstream(report) << "report";

    auto item = document("Report.pdf");
    // The item has to carry the real path, because the rename works on the file behind it.
    item->setUrl(report);
    list(8, {item})->local = true;
    VLDataManager::sharedInstance()->addLocalPlaylistItem(item);
    // The typed name has no extension and the file keeps its own: "Final" for Report.pdf becomes
    // Final.pdf.
    ASSERT_TRUE(screen->renameFolderOrFile("Final"));
    EXPECT_FALSE(files->fileExistsAtPath(report));
    EXPECT_TRUE(files->fileExistsAtPath(folder + "/Final.pdf"));
    EXPECT_EQ(hint(), "Renamed Report.pdf to Final.pdf.");
    ASSERT_EQ(activities->added.size(), 1u);
    // The rename is reported as type 8 with status 6. The refused one further down has the same
    // type and status 5.
    EXPECT_EQ(activities->added.back(), (std::pair<long, long>{8, 6}));

    // Back to the old name while another Report.pdf has come: refused, both kept.
    std::ofstream(report) << "newer";
    // Points the item at the place where the file is now, so that the second rename starts from
    // Final.pdf.
    item->setUrl(folder + "/Final.pdf");
    const std::size_t queued = alerts();
    // The result is true although the rename is refused. It does not tell whether the file was
    // renamed; the alert and the status do.
    ASSERT_TRUE(screen->renameFolderOrFile("Report"));
    EXPECT_TRUE(files->fileExistsAtPath(report));
    EXPECT_TRUE(files->fileExistsAtPath(folder + "/Final.pdf"));
    // Reads the file back, since its existence alone would not show whether "report" had
    // overwritten "newer".
    std::ifstream kept(report);
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "newer");
    EXPECT_EQ(alerts(), queued + 1);
    EXPECT_EQ(activities->added.back(), (std::pair<long, long>{8, 5}));
}

TEST_F(ItemListDocumentsTest, ANameWithASlashOrAControlCharacterIsRefusedBeforeAnyRequest) {
    auto item = document("Report.pdf");
    list(7, {item});
    VLDataManager::sharedInstance()->addLocalPlaylistItem(item);
    for (const std::string& name : {std::string("a/b"), std::string("x\ny"), std::string(256, 'z')}) {
        // Emptied before each call, so that exactly one alert can be expected from it.
        VLAlertManager::sharedManager()->discardAllAlerts();
        // True for a refused name as well; the alert is the only sign of the refusal.
        EXPECT_TRUE(screen->createFolderWithName(name, "/data"));
        EXPECT_EQ(alerts(), 1u) << "the invalid-characters alert";
        VLAlertManager::sharedManager()->discardAllAlerts();
        EXPECT_TRUE(screen->renameFolderOrFile(name));
        EXPECT_EQ(alerts(), 1u);
    }
    // No request went out: a finish notification finds nobody waiting for it.
    const int before = screen->refreshes;
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLCreateNewFolderFinishedNotification);
    // Long enough for a delayed refresh, such as the one 3 s after a finished batch, to show
    // itself.
    pf::UITestDriver::advance(6);
    EXPECT_EQ(screen->refreshes, before);
}

TEST_F(ItemListDocumentsTest, AFolderCreationThatFailedAsAWholeShowsItsErrorNotTheCreatedHint) {
    auto item = document("Report.pdf");
    list(7, {item});
    VLAlertManager::sharedManager()->discardAllAlerts();
    // No device answers here: the request fails as a whole, with its error.
    ASSERT_TRUE(screen->createFolderWithName("Holiday", "/data"));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(alerts(), 1u) << "the request's error";
    // Looks for the localized success text anywhere in the hint, so the check does not depend on
    // the language or the folder name.
    EXPECT_EQ(hint().find(VLLocalizedString(kVLHintBarCreatedFolderOperationSuccessStatus)), std::string::npos)
        << hint();
    // Lets work that was put off run while the screen still exists.
    pf::UITestDriver::advance(6);
}

TEST_F(ItemListDocumentsTest, BatchTotalsAddUpEveryRecordedBatchOfTheType) {
    auto a = video("a"), b = video("b");
    list(7, {a, b});
    // A reference to the data manager's own list, so the additions and the clear below change what
    // the screen reads.
    auto& recorded = VLDataManager::sharedInstance()->batchOperations();
    recorded.push_back(batch(2, {a}, 5, 1, 1));
    recorded.push_back(batch(2, {b}, 5, 1, 0));
    recorded.push_back(batch(2, {}, 5, 0, 0));
    // A batch of another type, which must stay out of the sum: with it the total would be 24 and
    // the finished count 11.
    recorded.push_back(batch(3, {}, 9, 9, 0));
    screen->updateHintViewWithCorrectStatusOfFileOperation(recorded.front());
    // 15 in all, 2 finished and 1 failed: 12 remain.
    EXPECT_EQ(hint(), "Remaining to copy 12 item(s). failed to copy 1.") << hint();

    // A type no recorded batch has uses the batch's own numbers; type 4 shows nothing.
    recorded.clear();
    // With nothing recorded, the batch passed in supplies the numbers: 4 in all, 1 finished and
    // none failed leave 3.
    screen->updateHintViewWithCorrectStatusOfFileOperation(batch(3, {a, b}, 4, 1, 0));
    EXPECT_EQ(hint(), "Remaining to delete 3 item(s).") << hint();
    screen->updateHintViewWithCorrectStatusOfFileOperation(batch(4, {a}, 3, 0, 0));
    // Type 4 leaves the bar untouched, so the text of the previous call is still there.
    EXPECT_EQ(hint(), "Remaining to delete 3 item(s).");
}

TEST_F(ItemListDocumentsTest, StartMarksTheRowsAndTheFinishClearsThemAndDropsTheBatch) {
    auto a = video("a"), b = video("b"), c = video("c");
    list(7, {a, b, c});
    // Leaves out the row in the middle, to show that rows are marked by their item and not as a
    // range.
    auto running = batch(3, {a, c}, 2, 0, 0);
    // The notification does not record the batch, so the test does. The screen has to remove it
    // when the batch finishes.
    VLDataManager::sharedInstance()->batchOperations().push_back(running);
    post(kVLFileOperationStartedNotification, running);
    EXPECT_EQ(screen->fileOperationProxy()->fileOperationState(), 2);
    // The mark is the operation type of the batch, here 3, and 0 means that no operation runs on
    // the row.
    EXPECT_EQ(a->currentExecutingFileOperation(), 3);
    EXPECT_EQ(b->currentExecutingFileOperation(), 0);
    EXPECT_EQ(c->currentExecutingFileOperation(), 3);

    running->setCompletedOperations(2);
    const int before = screen->refreshes;
    post(kVLFileOperationsFinishedNotification, running);
    EXPECT_EQ(a->currentExecutingFileOperation(), 0);
    EXPECT_EQ(c->currentExecutingFileOperation(), 0) << "every row of the batch is cleared";
    EXPECT_TRUE(VLDataManager::sharedInstance()->batchOperations().empty());
    EXPECT_EQ(screen->fileOperationProxy()->fileOperationState(), 0);
    // Stops short of the 3 s delay; the further second brings the time to 3.5 s and passes it.
    pf::UITestDriver::advance(2.5);
    EXPECT_EQ(screen->refreshes, before);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(screen->refreshes, before + 1) << "the list is refreshed 3 s later";
}

TEST_F(ItemListDocumentsTest, CleanUpDependsOnTheScreenAndTwoBatchesWithinFiveSecondsRefreshOnce) {
    // On a videos screen the records of a finished copy or move stay and that of a delete goes. A
    // folder browser drops the record of a copy as well.
    struct Case {
        const char* name;
        long type;
        bool folderBrowse;
        bool cleaned;
    } cases[] = {
        {"copy on a videos screen", 2, false, false},
        {"move on a videos screen", 1, false, false},
        {"delete on a videos screen", 3, false, true},
        {"copy on a folder browser", 2, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the time left by one round cannot count towards the five seconds of the
        // next.
        VLAppDelegateProvider::current()->lastDate.reset();
        auto a = video("a");
        list(1, {a})->folderBrowse = c.folderBrowse;
        auto done = batch(c.type, {a}, 1, 1, 0);
        VLDataManager::sharedInstance()->batchOperations() = {done};
        post(kVLFileOperationsFinishedNotification, done);
        EXPECT_EQ(VLDataManager::sharedInstance()->batchOperations().empty(), c.cleaned);
        // Removes the record that an uncleaned case has left behind.
        VLDataManager::sharedInstance()->batchOperations().clear();
    }

    // Two deletes ending 1 s apart, a third batch still running: both records go, one refresh.
    VLAppDelegateProvider::current()->lastDate.reset();
    auto a = video("a"), b = video("b");
    list(7, {a, b});
    auto first = batch(3, {a}, 1, 1, 0), second = batch(3, {b}, 1, 1, 0), other = batch(2, {}, 4, 0, 0);
    // The running batch must survive, so finished batches have to be removed one by one and not by
    // emptying the list.
    VLDataManager::sharedInstance()->batchOperations() = {first, second, other};
    const int before = screen->refreshes;
    post(kVLFileOperationsFinishedNotification, first);
    pf::UITestDriver::advance(1);
    post(kVLFileOperationsFinishedNotification, second);
    const auto& left = VLDataManager::sharedInstance()->batchOperations();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front(), other);
    // Passes the 3 s delay of both batches, counted from either finish, so a second refresh would
    // have been seen.
    pf::UITestDriver::advance(10);
    EXPECT_EQ(screen->refreshes, before + 1);
}

TEST_F(ItemListDocumentsTest, ARenameFinishOnAnEmptyListChangesNothing) {
    list(7, {});
    // A finished rename carries the old path and the new name for its row to take over. An empty
    // list has no such row, and no delayed refresh may follow either.
    auto rename = batch(11, {}, 1, 1, 0);
    rename->setFileOrFolderToBeRenamed("/data/Old");
    rename->setFinalNameOfFileOrFolder("New");
    VLDataManager::sharedInstance()->batchOperations() = {rename};
    const int before = screen->refreshes;
    post(kVLFileOperationsFinishedNotification, rename);
    pf::UITestDriver::advance(5);
    EXPECT_EQ(screen->refreshes, before);
}

TEST_F(ItemListDocumentsTest, TheCancelMenuOpensOnlyOnADeviceFolderScreen) {
    for (unsigned long type : {1UL, 2UL, 3UL, 4UL, 7UL}) {
        SCOPED_TRACE(type);
        auto a = video("a");
        // A new list for each type, so no menu is left over from the round before.
        list(type, {a});
        screen->cancelFileOperation(a);
        const auto& menu = screen->fileOperationOverlayController();
        EXPECT_EQ(menu != nullptr, type == 7);
        if (!menu) continue;
        EXPECT_EQ(menu->overlayType(), 7);
        EXPECT_EQ(menu->overlayFrame().size.width, 320);
        // The same item 54 is enabled under overlay type 7 and not under type 6, so the overlay
        // type takes part in the decision.
        EXPECT_TRUE(screen->enableMenuItemForType(54, 7));
        EXPECT_FALSE(screen->enableMenuItemForType(54, 6));
        // The same menu next time, with the batch looked up again.
        screen->cancelFileOperation(a);
        EXPECT_EQ(screen->fileOperationOverlayController(), menu);
    }
}

TEST_F(ItemListDocumentsTest, PlaylistOutcomesShowTheirHintByType) {
    // Type 6 shows the new name, type 4 the title of the playlist itself and type 1 the name of
    // the one just made. Types 5 and 3 leave the hint empty.
    struct Case {
        long type;
        unsigned long content;
        std::string shows;
    } cases[] = {
        {6, 14, "Renamed"}, {4, 15, "Mix"}, {1, 14, "Made"}, {5, 14, ""}, {3, 14, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        list(c.content);
        auto playlist = VLMusicPlaylistItem::itemWithDictionary(entry("Mix", "/p/Mix.m3u"));
        // Type 4 takes its name from this item, while types 1 and 6 take theirs from the performer
        // set up below.
        screen->setReferenceItem(playlist);
        screen->operationPerformer()->setNameForPlaylist(c.type == 1 ? "Made" : "Renamed");
        // Empties the bar first, so that an earlier text can neither satisfy a case nor spoil one
        // that expects nothing.
        screen->sharedOrOwnActionBarProxy()->actionBarController()->hintBarView()->showHintBarWithPlainText("", false);
        // Called directly with type, success and error, so no playlist request is needed.
        screen->playlistOperationCompletionBlock()(c.type, true, nullptr);
        if (c.shows.empty())
            EXPECT_EQ(hint(), "");
        else
            EXPECT_NE(hint().find(c.shows), std::string::npos) << hint();
    }
    // A failure with an error shows it once; a failed create keeps the selection.
    list(14);
    auto song = VLMusicPlaylistItem::itemWithDictionary(entry("Kept", "/p/Kept.m3u"));
    VLDataManager::sharedInstance()->addLocalPlaylistItem(song);
    const std::size_t queued = alerts();
    // Type 1 is a create. Its failure adds one alert and leaves the selected item in place.
    screen->playlistOperationCompletionBlock()(1, false, pf::Error::create(kVLQuillonErrorDomain, 97));
    EXPECT_EQ(alerts(), queued + 1);
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylistsCount(), 1u);
}

TEST_F(ItemListDocumentsTest, TheApplicationReachesTheListOnTopOfItsScreensAsAContentScreen) {
    auto doc = document("report.pdf", 100);
    list(7, {doc});
    // The delegate works with screens through this interface, so the values below are what it sees
    // of the list.
    auto content = VLContentScreenOf(screen);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->screenKind(), VLContentScreen::Kind::phoneItemList);
    EXPECT_EQ(content->displayContentType(), 7);
    EXPECT_EQ(content->listStyle(), 2);
    EXPECT_EQ(content->tableView(), screen->tableView());
    EXPECT_TRUE(content->hasDataSource());
    EXPECT_TRUE(content->hasActionBarProxy());
    EXPECT_FALSE(content->isLocalContent());

    auto root = std::make_shared<DocumentsRootScreen>();
    // Lies below the list, so there is a screen to go back to when the partitions change.
    auto first = std::make_shared<pf::ViewController>();
    root->screens = pf::NavigationController::create(first);
    root->screens->pushViewController(screen, false);
    pf::UITestDriver::showRoot(root->screens);
    auto delegate = VLAppDelegateProvider::current();
    delegate->setBrowseScreen(root);
    pf::UITestDriver::runUntilIdle();
    // Counted only after the queue is drained, because showing the list may refresh it too.
    const int shownRefreshes = screen->refreshes;
    delegate->refreshCurrentController();
    EXPECT_EQ(screen->refreshes, shownRefreshes + 1);

    // A long-pressed file opens in the list's viewer, but not while the list selects.
    const auto url = pf::URL::fileURLWithPath("/tmp/report.pdf");
    screen->sharedOrOwnActionBarProxy()->layoutForState(1);
    delegate->prepareCurrentController(screen, nullptr, url);
    // No viewer has been opened in this test so far, so none here means that the request was
    // ignored.
    EXPECT_FALSE(delegate->documentInteractionController());
    screen->sharedOrOwnActionBarProxy()->layoutForState(0);
    delegate->prepareCurrentController(screen, nullptr, url);
    auto shown = delegate->documentInteractionController();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->name(), "report.pdf");
    ASSERT_TRUE(shown->URL());
    EXPECT_EQ(shown->URL()->path(), "/tmp/report.pdf");
    delegate->setDocumentInteractionController(nullptr);

    // New partitions: a device folder on top goes back to the first screen and is listed again.
    const int before = screen->refreshes;
    // The list is popped and still refreshed once. The fixture's reference keeps it alive, so the
    // count can be read afterwards.
    delegate->handlePartitionChangesAtFetchComplete(true);
    EXPECT_EQ(root->screens->topViewController(), first);
    EXPECT_EQ(screen->refreshes, before + 1);
}

}  // namespace
