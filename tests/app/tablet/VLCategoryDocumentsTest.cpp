// The tablet category screen opening documents: the fetch behind the
// full-screen spinner (the same-document lock, the 0.2-s delay, the close
// button after 20 s), the menu by system version and size, the share sheet
// or the preview error when no menu can be shown, exports to other apps, the
// preview notice, files downloaded for sharing, and a fetch that fails or a
// document that another screen asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/content/VLDataManager.h"
#include "app/content/VLDataManagerServices.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLOtherItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/tablet/VLDocumentsCategoryViewController.h"
#include "app/toolkit/VLActivityView.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/DocumentInteractionController.h"
#include "tests/app/tablet/TabletTestSupport.h"
#include "support/app/ServiceFloorSeamDoubles.h"

namespace {

namespace fs = std::filesystem;
using tablettest::TabletTest;
// Unsigned long long like the item sizes it is multiplied into: 20 * kDocsMiB is 20,971,520 bytes.
constexpr unsigned long long kDocsMiB = 1024 * 1024;

/// Takes the document requests; a test answers them as the device would.
class DocumentFetches : public NullDataManagerServices {
public:
    // Keeps what a later answer needs: the address asked for, the path the file is to be written
    // to, and the callback that reports the result.
    struct Fetch {
        std::string url, path;
        DocumentAction action;
    };
    std::vector<Fetch> fetches;
    // Nothing is answered here. The action waits in the record until a test calls answer(), which
    // lets the test look at the screen while the fetch is still out.
    bool fetchDocumentForUrl(const std::string& url, const std::string& path, DocumentAction action) override {
        fetches.push_back({url, path, std::move(action)});
        return true;
    }
    /// The download arrives whole (a sparse file of the size), or is cut short.
    void answer(std::size_t index, bool success, unsigned long long size = 1024) {
        // at() throws when no such fetch was made, so a test that answers too early fails here
        // instead of reading past the end. Answered fetches stay in the list, so the indexes keep
        // counting up through a test.
        const Fetch& f = fetches.at(index);
        if (success) {
            // The file has to exist at its full size before the action runs, since the action may
            // open it straight away. resize_file extends the empty file without writing its
            // contents.
            fs::create_directories(fs::path(f.path).parent_path());
            std::ofstream(f.path).close();
            fs::resize_file(f.path, size);
        }
        // A failed download sends the same path and address with success false, and no file is
        // created for it.
        f.action(pf::Dictionary{{"success", success}, {"DownloadPath", f.path}, {"Url", f.url}});
    }
};

class VLCategoryDocumentsTest : public TabletTest {
protected:
    void SetUp() override {
        TabletTest::SetUp();
        // The recording double is installed before a test creates its screen, so the document
        // requests of that screen arrive here.
        fetches = std::make_shared<DocumentFetches>();
        VLDataManagerServicesProvider::setCurrent(fetches);
        // With one application registered for general data, a menu has something to offer. The
        // test without applications takes this registration away again.
        pf::DocumentInteractionController::registerApplication("com.example.reader", {"public.data"});
        // The block captures this fixture, so the token is kept as a member and released first in
        // TearDown; a notice posted later must not reach a destroyed counter.
        previews = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLDocumentPreviewNotification, nullptr, [this](const pf::Notification&) { ++previewNotices; });
    }
    void TearDown() override {
        previews.reset();
        // No selected item outlives the store it came from.
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        // The delegate is shared between tests and may be absent. What a test left in it, such as
        // an open menu's controller or the item being shared, would otherwise carry over to the
        // next one.
        if (auto app = VLAppDelegateProvider::current()) {
            app->setDocumentInteractionController(nullptr);
            app->setCurrentItemForSharing(nullptr);
            app->clearURLsTransferedBetweenApps();
        }
        // Some tests set an older system version, which decides the kind of menu and must not leak
        // into the next test.
        pf::Device::resetCurrentDevice();
        // What the store's teardown still asks meets answers of nothing known.
        VLDataManagerServicesProvider::setCurrent(std::make_shared<NullDataManagerServices>());
        TabletTest::TearDown();
    }
    // The title also serves as the entity identifier and the end of the url. Two calls with the
    // same title therefore give separate objects that stand for the same document.
    static std::shared_ptr<VLDocumentItem> document(const std::string& title, unsigned long long size = 1024) {
        auto item = VLDocumentItem::itemWithDictionary(
            pf::Dictionary{{"title", title}, {"url", "/Data/Docs/" + title}, {"entityID", title}});
        item->setSize(size);
        return item;
    }
    /// A tap on the document and its fetch, 0.2 s later.
    void tap(VLCategoryViewController& screen, const std::shared_ptr<VLBaseItem>& item) {
        screen.showDocumentItem(item, nullptr);
        // 0.25 s is just past the 0.2-s delay, so the request has been made when this returns. A
        // test that needs the time before the fetch calls showDocumentItem itself.
        pf::UITestDriver::advance(0.25);
    }
    static pf::DocumentInteractionController::Menu shownMenu() {
        // No controller on show and a controller without a visible menu both read as None.
        auto shown = pf::DocumentInteractionController::controllerShowingMenu();
        return shown ? shown->visibleMenu() : pf::DocumentInteractionController::Menu::None;
    }

    std::shared_ptr<DocumentFetches> fetches;
    std::shared_ptr<pf::NotificationToken> previews;
    int previewNotices = 0;
};

TEST_F(VLCategoryDocumentsTest, ASecondTapOnTheDocumentBeingFetchedIsIgnored) {
    auto screen = showCategory(4);
    auto report = document("report.pdf");
    tap(*screen, report);
    ASSERT_EQ(fetches->fetches.size(), 1u);
    EXPECT_TRUE(screen->multipleDocumentTapLock());
    EXPECT_TRUE(screen->spinnerActivityView());
    // A new object with the same title, so the lock has to recognise the document by its data and
    // not by its pointer.
    tap(*screen, document("report.pdf"));
    EXPECT_EQ(fetches->fetches.size(), 1u) << "the same document";
    // The lock holds back the document being fetched, not other ones, even though the first answer
    // is still out.
    tap(*screen, document("other.pdf"));
    ASSERT_EQ(fetches->fetches.size(), 2u) << "another document starts at once";
    EXPECT_EQ(fetches->fetches[1].url, "/Data/Docs/other.pdf");
    // Index 1 is other.pdf. Its arrival opens the menu and takes the spinner down although
    // report.pdf was not answered.
    fetches->answer(1, true);
    EXPECT_EQ(shownMenu(), pf::DocumentInteractionController::Menu::Options);
    EXPECT_FALSE(screen->spinnerActivityView());
    EXPECT_EQ(previewNotices, 1);
}

TEST_F(VLCategoryDocumentsTest, TappedRowsOfTheDocumentsScreenReachTheMenuThroughTheTapDecision) {
    auto screen = showCategory<VLDocumentsCategoryViewController>(4);
    auto report = document("report.pdf");
    // A real file with an absolute path as its url, in contrast to the report, whose url is a path
    // on the device.
    const fs::path otherPath = fs::path(home_.path()) / "Documents" / "notes.bin";
    fs::create_directories(otherPath.parent_path());
    std::ofstream(otherPath) << "notes";
    auto other = VLOtherItem::itemWithDictionary(
        pf::Dictionary{{"title", "notes.bin"}, {"url", otherPath.string()}, {"entityID", "notes.bin"}});
    deliver(*screen, pf::Array{pf::Value(report), pf::Value(other)}, 2);

    ASSERT_TRUE(screen->handleItemSelection(report, std::nullopt, screen->tableView()));
    // The tapped document is remembered at once, before the delay has passed and the fetch has
    // started.
    EXPECT_EQ(screen->currentTappedDocument(), report);
    pf::UITestDriver::advance(0.25);
    ASSERT_EQ(fetches->fetches.size(), 1u) << "a device document is fetched first";
    fetches->answer(0, true);
    auto shown = pf::DocumentInteractionController::controllerShowingMenu();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->visibleMenu(), pf::DocumentInteractionController::Menu::Options);
    EXPECT_FALSE(screen->spinnerActivityView());
    // Closing the menu as the user would must free the lock taken by the tap.
    shown->userDismissMenu();
    EXPECT_FALSE(screen->multipleDocumentTapLock());

    // A file already on the tablet opens at once, without a fetch or a spinner.
    ASSERT_TRUE(screen->handleItemSelection(other, std::nullopt, nullptr));
    // The clock was not moved after this tap, so a menu at this point also shows that the 0.2-s
    // delay does not apply to a local file.
    EXPECT_EQ(fetches->fetches.size(), 1u);
    shown = pf::DocumentInteractionController::controllerShowingMenu();
    ASSERT_TRUE(shown && shown->URL());
    EXPECT_EQ(fs::path(shown->URL()->path()), otherPath);
    EXPECT_FALSE(screen->spinnerActivityView());
    shown->userDismissMenu();

    // Selecting: a tap marks the row and opens nothing.
    screen->sharedActionBarProxy()->layoutForState(1);
    ASSERT_TRUE(screen->handleItemSelection(report, std::nullopt, nullptr));
    // Waits past the fetch delay; a fetch wrongly scheduled by the tap would otherwise go
    // unnoticed in the count below.
    pf::UITestDriver::advance(0.25);
    EXPECT_TRUE(report->selected());
    EXPECT_EQ(fetches->fetches.size(), 1u);
    EXPECT_FALSE(pf::DocumentInteractionController::controllerShowingMenu());
}

TEST_F(VLCategoryDocumentsTest, TheSpinnersCloseButtonComesAfterTwentySecondsAndNoSecondSpinnerMeanwhile) {
    auto screen = showCategory(4);
    tap(*screen, document("slow.pdf"));
    auto spinner = screen->spinnerActivityView();
    ASSERT_TRUE(spinner && spinner->superview());
    EXPECT_TRUE(spinner->closeSpinnerViewButton()->isHidden());
    // tap() has already used 0.25 s, so this reaches 19.75 s and the button must still be hidden.
    // The next step of 0.6 s reaches 20.35 s, past the limit of 20.
    pf::UITestDriver::advance(19.5);
    EXPECT_TRUE(spinner->closeSpinnerViewButton()->isHidden());
    pf::UITestDriver::advance(0.6);
    EXPECT_FALSE(spinner->closeSpinnerViewButton()->isHidden());
    // The button takes the spinner off the screen but does not end the fetch, so the screen keeps
    // its reference.
    spinner->closeSpinnerViewButton()->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    EXPECT_FALSE(spinner->superview());
    EXPECT_EQ(screen->spinnerActivityView(), spinner) << "kept until the document arrives or fails";
    // The kept reference is what shows that a spinner was already used: the next tap neither
    // replaces it nor puts it back on the screen.
    tap(*screen, document("next.pdf"));
    EXPECT_EQ(screen->spinnerActivityView(), spinner);
    EXPECT_FALSE(spinner->superview()) << "no second spinner";
}

TEST_F(VLCategoryDocumentsTest, OnSystemsFrom8_0To8_2LargeFilesGetTheOpenInMenu) {
    // Two limits are tested from both sides. A document gets the open-in menu at 20 MiB but not at
    // 19, a photo at 25 MiB but not at 24, and both only on 8.0 to 8.2. On 8.3 a document of 20
    // MiB already gets the options menu.
    struct Case {
        const char* version;
        bool photo;
        unsigned long long size;
        pf::DocumentInteractionController::Menu menu;
    } cases[] = {
        {"8.0", false, 20 * kDocsMiB, pf::DocumentInteractionController::Menu::OpenIn},
        {"8.2", false, 20 * kDocsMiB, pf::DocumentInteractionController::Menu::OpenIn},
        {"8.1", false, 19 * kDocsMiB, pf::DocumentInteractionController::Menu::Options},
        {"8.3", false, 20 * kDocsMiB, pf::DocumentInteractionController::Menu::Options},
        {"10.3", false, 25 * kDocsMiB, pf::DocumentInteractionController::Menu::Options},
        {"8.1", true, 25 * kDocsMiB, pf::DocumentInteractionController::Menu::OpenIn},
        {"8.1", true, 24 * kDocsMiB, pf::DocumentInteractionController::Menu::Options},
    };
    auto screen = showCategory(4);
    auto app = VLAppDelegateProvider::current();
    ASSERT_TRUE(app);
    const std::string file = VLLocalContentManager::basePath() + "/shown.bin";
    fs::create_directories(VLLocalContentManager::basePath());
    // One small file serves all the cases. The size that decides is the one set on the item, so no
    // large files are needed.
    std::ofstream(file) << "x";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.photo ? " photo " : " document ") + std::to_string(c.size));
        // Set inside the loop, because the version is looked up when the menu is about to be shown
        // and not when the screen is created.
        pf::Device::currentDevice()->setSystemVersion(c.version);
        std::shared_ptr<VLBaseItem> item;
        if (c.photo) {
            item = VLPhotoItem::itemWithDictionary(pf::Dictionary{{"title", "p.jpg"}, {"url", "/p.jpg"}});
        } else {
            item = document("d.pdf");
        }
        item->setSize(c.size);
        // Must come before the viewer is shown: the current item for sharing supplies the size and
        // tells a photo from a document.
        app->setCurrentItemForSharing(item);
        screen->showDocumentViewerWithURL(pf::URL::fileURLWithPath(file));
        EXPECT_EQ(shownMenu(), c.menu);
        // The menu is closed before the next case, so that shownMenu() cannot report the one left
        // from this case.
        if (auto shown = pf::DocumentInteractionController::controllerShowingMenu()) shown->userDismissMenu();
        EXPECT_FALSE(screen->multipleDocumentTapLock()) << "closing the menu frees the lock";
    }
}

TEST_F(VLCategoryDocumentsTest, WithNoAppForTheFileTheShareSheetOrThePreviewErrorIsOffered) {
    auto screen = showCategory(4);
    // Undoes the registration made in SetUp, so no application can take the file and no menu can
    // be shown.
    pf::DocumentInteractionController::removeAllApplications();
    tap(*screen, document("odd.xyz"));
    fetches->answer(0, true);
    EXPECT_EQ(shownMenu(), pf::DocumentInteractionController::Menu::None);
    // On the default system version the share sheet takes the menu's place. The tap is then
    // finished: document, lock and spinner are all released, and the flag that protects a menu
    // from reloads is not left set.
    EXPECT_TRUE(std::dynamic_pointer_cast<pf::ActivityViewController>(screen->presentedViewController()));
    EXPECT_FALSE(screen->currentTappedDocument());
    EXPECT_FALSE(screen->multipleDocumentTapLock());
    EXPECT_FALSE(screen->spinnerActivityView());
    EXPECT_FALSE(VLCategoryViewController::shouldSkipDocumentInteractionControllerDismissalAtReload());
    // The sheet has to be gone before the second half, which expects that no controller is
    // presented.
    screen->dismissViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();

    // On 7.1 the same situation ends in an alert instead of a sheet. The count is compared with
    // the one before the tap, so earlier alerts do not matter.
    pf::Device::currentDevice()->setSystemVersion("7.1");
    const std::size_t before = alertCount();
    tap(*screen, document("odder.xyz"));
    // Index 1, because the answered fetch of odd.xyz is still at index 0.
    fetches->answer(1, true);
    EXPECT_EQ(alertCount(), before + 1) << "Preview error";
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(VLCategoryDocumentsTest, ALocalVideosFolderPostsNoPreviewNotice) {
    auto screen = showCategory(8);
    screen->setIsLocalContent(true);
    auto folder = VLFolderItem::itemWithDictionary(
        pf::Dictionary{{"title", "Videos"}, {"url", VLLocalContentManager::basePath() + "/Content/Videos"}});
    // The folder's absolute address is set separately from the url given in the dictionary; both
    // name the same Videos folder under the base path.
    folder->setFolderAbsUrl(VLLocalContentManager::basePath() + "/Content/Videos");
    auto app = VLAppDelegateProvider::current();
    const std::string file = VLLocalContentManager::basePath() + "/clip.mp4";
    fs::create_directories(VLLocalContentManager::basePath());
    std::ofstream(file) << "x";
    for (const bool videos : {true, false}) {
        SCOPED_TRACE(videos);
        // The file and the screen stay the same in both passes and the current folder alone
        // changes: with the Videos folder no notice is posted, with no folder one is.
        screen->fileOperationProxy()->setCurrentFolder(videos ? folder : nullptr);
        const int before = previewNotices;
        screen->showDocumentViewerWithURL(pf::URL::fileURLWithPath(file));
        EXPECT_EQ(previewNotices, before + (videos ? 0 : 1)) << (folder->folderAbsUrl().value_or("?"));
        if (auto shown = pf::DocumentInteractionController::controllerShowingMenu()) shown->userDismissMenu();
    }
    (void)app;
}

TEST_F(VLCategoryDocumentsTest, OnlyTheScreenThatAskedOpensTheDocument) {
    // Both screens show the same content type and are alive together, so the type cannot tell
    // which of them should react to the answer.
    auto asking = showCategory(4);
    auto other = showCategory(4);
    tap(*asking, document("mine.pdf"));
    auto app = VLAppDelegateProvider::current();
    fetches->answer(0, true);
    EXPECT_FALSE(other->multipleDocumentTapLock());
    auto shown = pf::DocumentInteractionController::controllerShowingMenu();
    ASSERT_TRUE(shown);
    // The controller's delegate shows which screen opened the menu.
    EXPECT_EQ(shown->delegate(), std::dynamic_pointer_cast<pf::DocumentInteractionControllerDelegate>(asking));
    // The document of nobody's request: no screen acts.
    shown->userDismissMenu();
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        kVLDocumentBecameAvailableNotification, nullptr, pf::Dictionary{{kVLDocumentPathKey, "/tmp/stray.pdf"}});
    EXPECT_EQ(shownMenu(), pf::DocumentInteractionController::Menu::None);
    (void)app;
}

TEST_F(VLCategoryDocumentsTest, ADownloadCutShortLeavesNoSpinnerNoLockAndNoAlert) {
    auto screen = showCategory(4);
    const std::size_t before = alertCount();
    auto report = document("cut.pdf");
    tap(*screen, report);
    // A failed fetch has to undo everything the tap set up: spinner, lock and remembered document.
    // If the lock stayed, the second tap at the end would be ignored.
    fetches->answer(0, false);
    EXPECT_FALSE(screen->spinnerActivityView());
    EXPECT_FALSE(screen->multipleDocumentTapLock());
    EXPECT_FALSE(screen->currentTappedDocument());
    EXPECT_EQ(alertCount(), before);
    EXPECT_EQ(shownMenu(), pf::DocumentInteractionController::Menu::None);
    // The same object as before. While it was being fetched this tap would have been ignored;
    // after the failure it makes a second request.
    tap(*screen, report);
    EXPECT_EQ(fetches->fetches.size(), 2u) << "the same document can be asked for again";
}

TEST_F(VLCategoryDocumentsTest, AnExportIsTrackedFromItsBeginningToItsEnd) {
    auto screen = showCategory(4);
    std::vector<std::pair<std::string, bool>> transfers;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        VLTransferFileBetweenAppsNotification, nullptr, [&](const pf::Notification& n) {
            // Records the item's address and the ended flag of each notice, so that both the order
            // and the pairing can be checked.
            transfers.emplace_back(n.userInfo()[kVLURLOfItemKey].stringValue(),
                                   n.userInfo()[kVLTransferEndedKey].boolValue());
        });
    tap(*screen, document("send.pdf"));
    fetches->answer(0, true);
    auto shown = pf::DocumentInteractionController::controllerShowingMenu();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(VLCategoryViewController::shouldSkipDocumentInteractionControllerDismissalAtReload());
    // Read while the menu is still open, since choosing an application ends the menu's work with
    // the file.
    const std::string url = shown->URL()->absoluteString();
    // Both notices have arrived when this call returns; the main loop is not run in between.
    ASSERT_TRUE(shown->userChooseApplication("com.example.reader"));
    ASSERT_EQ(transfers.size(), 2u);
    // The beginning comes first with false, then the end with true, for the same address. After
    // that the list of addresses in transfer must be empty again.
    EXPECT_EQ(transfers[0], (std::pair<std::string, bool>{url, false}));
    EXPECT_EQ(transfers[1], (std::pair<std::string, bool>{url, true}));
    EXPECT_TRUE(VLAppDelegateProvider::current()->URLsTransferedBetweenApps().empty());
    EXPECT_FALSE(VLCategoryViewController::shouldSkipDocumentInteractionControllerDismissalAtReload());
    EXPECT_FALSE(screen->multipleDocumentTapLock());
}

TEST_F(VLCategoryDocumentsTest, AFileDownloadedForSharingOpensOnlyFromTheAppsFolders) {
    auto screen = showCategory(4);
    auto net = VLNetManager::sharedInstance();
    const std::string inside = VLLocalContentManager::basePath() + "/Documents/shared.pdf";
    fs::create_directories(fs::path(inside).parent_path());
    std::ofstream(inside) << "x";
    // This file exists too, so it is its place outside the base path that keeps it from opening,
    // and not a missing file.
    const std::string outside = home_.path() + "/elsewhere.pdf";
    std::ofstream(outside) << "x";
    for (const auto& [path, opens] : {std::pair<std::string, bool>{outside, false}, {inside, true}}) {
        SCOPED_TRACE(path);
        // Set again in each pass, because handling the notice clears the address. It matches the
        // item url in the notice, which ties the finished download to the request.
        net->setCurrentContentForSharing(4);
        net->setCurrentURLForSharing("/Data/Docs/shared.pdf");
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            kVLDownloadedForSharingFinishedNotification, nullptr,
            pf::Dictionary{
                {kVLDictionaryRepresentingVLBaseItemKey,
                 pf::Dictionary{{kVLBaseItemDownloadURL, path}, {kVLBaseItemUrl, "/Data/Docs/shared.pdf"}}}});
        EXPECT_EQ(shownMenu() != pf::DocumentInteractionController::Menu::None, opens);
        // The pending request is cleared whether or not the file was opened.
        EXPECT_FALSE(net->currentURLForSharing());
        if (auto shown = pf::DocumentInteractionController::controllerShowingMenu()) shown->userDismissMenu();
    }
    // The network manager is a shared instance, so the content type set above is put back for
    // later tests.
    net->setCurrentContentForSharing(0);
}

}  // namespace

namespace {

TEST_F(VLCategoryDocumentsTest, LeavingTheScreenBeforeTheFetchStartsLeavesNoSpinnerBehind) {
    auto screen = showCategory(4);
    auto nav = screen->navigationController();
    // Called directly and not through tap(), which would move the clock past the delay. The
    // spinner is already up before the fetch starts.
    screen->showDocumentItem(document("left.pdf"), nullptr);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(screen->spinnerActivityView());
    // Another screen comes over it within the 0.2 s: the fetch still starts, and its answer frees the screen.
    auto next = VLCategoryViewController::create();
    // The content type is set before the push, so the new screen has it when it appears.
    next->displayProxy()->setContentType(1);
    nav->pushViewController(next, false);
    pf::UITestDriver::advance(0.3);
    ASSERT_EQ(fetches->fetches.size(), 1u);
    // The asking screen is now covered. The arrival still has to release its spinner and lock, but
    // it must not open a menu over the other screen.
    fetches->answer(0, true);
    EXPECT_FALSE(screen->spinnerActivityView());
    EXPECT_FALSE(screen->multipleDocumentTapLock());
    EXPECT_EQ(shownMenu(), pf::DocumentInteractionController::Menu::None) << "no menu from a screen not shown";
}

TEST_F(VLCategoryDocumentsTest, ATableReloadKeepsTheDocumentBeingFetchedAndClosesAMenuNotGuarded) {
    auto screen = showCategory(4);
    auto report = document("kept.pdf");
    tap(*screen, report);
    // A reload during the fetch must not forget the tapped document, because the answer still has
    // to find the screen that asked for it.
    screen->reloadData();
    EXPECT_EQ(screen->currentTappedDocument(), report) << "still being fetched";
    fetches->answer(0, true);
    ASSERT_NE(shownMenu(), pf::DocumentInteractionController::Menu::None);
    screen->reloadData();
    EXPECT_NE(shownMenu(), pf::DocumentInteractionController::Menu::None) << "the menu's own guard keeps it";
    // The flags belong to the class and not to one screen. While they are set a reload leaves the
    // menu open; once they are cleared the same reload closes it.
    VLCategoryViewController::clearDocumentInteractionFlags();
    screen->reloadData();
    EXPECT_EQ(shownMenu(), pf::DocumentInteractionController::Menu::None);
}

}  // namespace
