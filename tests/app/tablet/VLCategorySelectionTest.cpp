// The tablet category screen's selection mode and the commands it carries
// out itself: long presses, a local rename on a real folder tree (the
// extension kept, the thumbnail carried over, collisions, links and paths
// outside the app's folders refused), the name rules in the Confirm button
// and in the commands, the device's rename and new folder as their finish
// notifications report, the favourites limit and the playlist outcomes.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLHintBarView.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFavoriteItem.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPhotoItem.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/VLAlertManager.h"
#include "app/toolkit/UIAlertController_TextFieldAlerts.h"
#include "app/toolkit/VLAttributedLabel.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

namespace fs = std::filesystem;
using tablettest::TabletTest;

// Follows the chain from proxy to writer to bar to label and answers an empty string when a link
// is missing, so a screen without a hint fails the caller's comparison instead of crashing. The
// label keeps its text in pieces, which are joined in order.
std::string selectionHintText(VLCategoryViewController& screen) {
    auto writer = screen.sharedActionBarProxy()->hintBarWriter();
    if (!writer || !writer->hintBarView() || !writer->hintBarView()->hintBarlabel()) return "";
    std::string text;
    for (const auto& element : writer->hintBarView()->hintBarlabel()->elements()) text += element->text();
    return text;
}

// Reads just the first line, which is enough because the files written here hold a single line. A
// missing file gives an empty string, so a comparison with the expected contents fails on that
// too.
std::string selectionReadFile(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

// Stands in for the app's activity list and records what the commands report. The two vectors grow
// together, so infos[i] holds the details of added[i].
class SelectionActivities : public VLActivityNotifications {
public:
    std::vector<std::pair<long, long>> added;
    std::vector<pf::Dictionary> infos;
    void addActivityNotification(long type, long status, const pf::Dictionary& info) override {
        added.emplace_back(type, status);
        infos.push_back(info);
    }
};

/// Counts what the commands ask of the screen instead of fetching.
class SelectionScreen : public VLCategoryViewController {
public:
    int refreshes = 0;
    int firstPages = 0;
    void refreshView() override { ++refreshes; }
    // Answers true without asking for data, so the caller goes on as if a fetch had started and no
    // listing arrives to disturb the test.
    bool fetchFirstPage() override {
        ++firstPages;
        return true;
    }
};

// Fixture whose tests share two global objects, the activity provider and the local playlist that
// holds the selection. Both are set up afresh before a test and reset after it, so one test's
// selection or recorder does not reach the next. It also makes two real folders, one inside the
// app's base path and one outside it.
class VLCategorySelectionTest : public TabletTest {
protected:
    void SetUp() override {
        // The base set-up runs first because the lines below rely on the home folder and the app's
        // base path.
        TabletTest::SetUp();
        activities = std::make_shared<SelectionActivities>();
        // The fixture keeps its own shared pointer to the recorder, so tests can read it after the
        // commands have written to it through the provider.
        VLActivityNotificationsProvider::setCurrent(activities);
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        pictures = VLLocalContentManager::basePath() + "/Pictures";
        fs::create_directories(pictures);
        outside = home_.path() + "/outside";
        fs::create_directories(outside);
    }
    void TearDown() override {
        // Undone before the base tear-down, in the reverse order of SetUp, while the environment
        // the base class provides still stands.
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLActivityNotificationsProvider::setCurrent(nullptr);
        TabletTest::TearDown();
    }
    /// The whole model: the favourite records are in it.
    VLPelloranAppDelegate::ModelFactory modelFactory() const override { return VLCreateObjectModel; }
    // The local-content flag is what these tests rely on to have renames carried out on disk. The
    // device test further down opens its screen without it and gets a request instead.
    std::shared_ptr<SelectionScreen> localScreen() {
        auto screen = showCategory<SelectionScreen>(8);
        screen->setIsLocalContent(true);
        return screen;
    }
    // Makes an item and a real file behind it. The contents spell the original file name, so after
    // a rename a test can tell which file it is looking at. The item's thumbnail is left untouched
    // when none is given.
    std::shared_ptr<VLBaseItem> localPhoto(const std::string& path, const std::string& thumb = "") {
        auto item = VLPhotoItem::itemWithDictionary(
            pf::Dictionary{{"title", fs::path(path).filename().string()}, {"url", path}, {"entityID", path}});
        if (!thumb.empty()) item->setThumbUrl(thumb);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a command touches it.
        std::ofstream(path) << "pixels of " << fs::path(path).filename().string();
        return item;
    }
    // A selection has two halves, the mark on the item and its entry in the shared playlist. Both
    // are set directly here, without the screen, so a test can start from a given selection.
    static void select(const std::shared_ptr<VLBaseItem>& item) {
        item->setSelected(true);
        VLDataManager::sharedInstance()->addLocalPlaylistItem(item);
    }

    std::shared_ptr<SelectionActivities> activities;
    std::string pictures;
    std::string outside;
};

TEST_F(VLCategorySelectionTest, ALocalPhotoIsRenamedOnDiskKeepingItsExtensionAndThumbnail) {
    auto screen = localScreen();
    auto photo = localPhoto(pictures + "/photo.jpg", "/thumbs/photo-small.jpg");
    select(photo);
    // The name is given without an extension: "holiday" for photo.jpg becomes holiday.jpg. A true
    // result does not mean the rename worked, since the refused and failed renames below return
    // true as well, so the outcome is read from the disk, the alerts and the activities.
    ASSERT_TRUE(screen->renameFolderOrFile("holiday"));
    EXPECT_FALSE(fs::exists(pictures + "/photo.jpg"));
    ASSERT_TRUE(fs::exists(pictures + "/holiday.jpg"));
    // The old contents under the new name show that the file itself was moved, not that a new one
    // was made.
    EXPECT_EQ(selectionReadFile(pictures + "/holiday.jpg"), "pixels of photo.jpg");
    // The thumbnail was set on the item, yet it is looked up here by the new path, so the rename
    // has to record it under that path.
    EXPECT_EQ(VLLocalContentManager::sharedInstance()->thumbnailUrlForLocalItemAtPath(pictures + "/holiday.jpg"),
              std::optional<std::string>("/thumbs/photo-small.jpg"));
    EXPECT_EQ(selectionHintText(*screen), "Renamed photo.jpg to holiday.jpg.");
    EXPECT_EQ(screen->refreshes, 1);
    ASSERT_EQ(activities->added.size(), 1u);
    // The pair is type, then status. Status 6 comes with the completed rename here, and 5 with the
    // renames that fail in the next two tests.
    EXPECT_EQ(activities->added[0], (std::pair<long, long>{8, 6}));
    EXPECT_EQ(activities->infos[0]["oldName"].stringValue(), "photo.jpg");
    EXPECT_EQ(activities->infos[0]["newName"].stringValue(), "holiday.jpg");
    EXPECT_EQ(activities->infos[0]["nrOfCompleteItems"].integerValue(), 1);
    EXPECT_EQ(alertCount(), 0u);
}

// A plain POSIX rename silently replaces an existing target, so the command has to notice the
// collision itself. Both files are read back, because a check that they exist would not reveal an
// overwrite.
TEST_F(VLCategorySelectionTest, ARenameOntoAnExistingFileOverwritesNothingAndReportsTheError) {
    auto screen = localScreen();
    auto photo = localPhoto(pictures + "/photo.jpg");
    std::ofstream(pictures + "/holiday.jpg") << "the other holiday";
    select(photo);
    ASSERT_TRUE(screen->renameFolderOrFile("holiday"));
    EXPECT_EQ(selectionReadFile(pictures + "/photo.jpg"), "pixels of photo.jpg");
    EXPECT_EQ(selectionReadFile(pictures + "/holiday.jpg"), "the other holiday");
    EXPECT_EQ(alertCount(), 1u) << "the file-system error";
    ASSERT_EQ(activities->added.size(), 1u);
    EXPECT_EQ(activities->added[0], (std::pair<long, long>{8, 5}));
    // The failed rename is still recorded as an activity, with a count of 0 where a completed one
    // has 1.
    EXPECT_EQ(activities->infos[0]["nrOfCompleteItems"].integerValue(), 0);
    EXPECT_EQ(screen->refreshes, 0);
}

TEST_F(VLCategorySelectionTest, PathsOutsideTheAppsFoldersAreNeverRenamed) {
    auto screen = localScreen();
    const std::string target = outside + "/private.jpg";
    std::ofstream(target) << "not the app's";
    // A link inside the app's folder that points outside, and a path that climbs out.
    fs::create_symlink(target, pictures + "/link.jpg");
    // The first two paths begin inside the app's folder as text and lead outside it only once
    // resolved, so comparing prefixes would let them through. The three steps up in the second
    // have to match how deep the base path lies below the home folder, or it would miss the
    // target.
    for (const std::string& path : {pictures + "/link.jpg", pictures + "/../../../outside/private.jpg", target}) {
        SCOPED_TRACE(path);
        VLAlertManager::sharedManager()->discardAllAlerts();
        // A leftover item would make two selected, and that is refused whatever the path, so the
        // pass would no longer test the path. The recorded activities are not cleared, which is
        // why the last one is read below.
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        // The item is built by hand because localPhoto would write to the path, and writing
        // through the link would overwrite the very file that must stay unchanged.
        auto item = VLPhotoItem::itemWithDictionary(pf::Dictionary{{"title", "private.jpg"}, {"url", path}});
        select(item);
        ASSERT_TRUE(screen->renameFolderOrFile("public"));
        EXPECT_TRUE(fs::exists(target));
        // A rename that slipped through could leave public.jpg beside the real file or beside the
        // link, so both folders are checked.
        EXPECT_FALSE(fs::exists(outside + "/public.jpg"));
        EXPECT_FALSE(fs::exists(pictures + "/public.jpg"));
        EXPECT_EQ(alertCount(), 1u);
        EXPECT_EQ(activities->added.back(), (std::pair<long, long>{8, 5}));
    }
    // is_symlink looks at the link itself and does not follow it, so this fails if the link was
    // moved or replaced by a plain file.
    EXPECT_TRUE(fs::is_symlink(pictures + "/link.jpg"));
}

TEST_F(VLCategorySelectionTest, TheNameRulesHoldInTheConfirmButtonAndInTheCommands) {
    auto screen = localScreen();
    auto photo = localPhoto(pictures + "/photo.jpg");
    // The listing holds the photo itself, so that the name "photo" is already taken when the
    // rename alert checks it.
    screen->dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(photo)}));
    select(photo);
    // Each row gives a text and whether Confirm should be enabled for it in the rename alert and
    // in the new-folder alert. The two columns differ for "photo" alone, refused for the rename
    // and allowed for a folder. 255 characters is the longest name accepted and 256 the first
    // refused.
    struct Case {
        std::string text;
        bool rename, create;
    } cases[] = {
        {"holiday", true, true},
        {"photo", false, true},
        {"", false, false},
        {".hidden", false, false},
        {" lead", false, false},
        {"a/b", false, false},
        {"../up", false, false},
        {std::string(255, 'n'), true, true},
        {std::string(256, 'n'), false, false},
    };
    // Both alerts run through the same table and the same text-field handler; the tag decides
    // which column is expected.
    for (long tag : {kVLTextFieldAlertTagRenameFileOrFolder, kVLTextFieldAlertTagCreateFolder}) {
        if (tag == kVLTextFieldAlertTagRenameFileOrFolder) {
            fileOrFolderRenameAlertForItem(photo, screen);
        } else {
            createFolderAlertWithPresenter(screen);
        }
        auto alert = std::dynamic_pointer_cast<pf::AlertController>(screen->presentedViewController());
        ASSERT_TRUE(alert && !alert->textFields().empty());
        const auto& field = alert->textFields().front();
        // Typing is not cut off at the limit: even 300 characters may be entered. The length rule
        // is applied by the Confirm button, as the 256-character row shows.
        EXPECT_TRUE(screen->shouldChangeCharactersInRange(field, {0, 0}, std::string(300, 'x')));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(tag) + " \"" + c.text.substr(0, 20) + "\"");
            field->setText(c.text);
            // The change handler is called by hand after the text is set, since it is what brings
            // the button up to date.
            screen->alertTextFieldDidChange(field);
            // The last action is the button under test, while the one at index 0 is tapped below
            // to close the alert.
            EXPECT_EQ(alert->actions().back()->isEnabled(),
                      tag == kVLTextFieldAlertTagRenameFileOrFolder ? c.rename : c.create);
        }
        alert->tapActionAtIndex(0);
        // Lets the dismissal finish, so that the next round finds its own alert as the presented
        // controller and not this one.
        pf::UITestDriver::advance(1);
    }
    // The commands refuse the same names themselves: nothing moves, no request goes out.
    for (const auto& c : cases) {
        // Skips the names that are valid for a folder: "holiday", "photo" and the 255-character
        // one. The six rows left are invalid for both commands.
        if (c.create) continue;
        SCOPED_TRACE(c.text.substr(0, 20));
        VLAlertManager::sharedManager()->discardAllAlerts();
        EXPECT_TRUE(screen->renameFolderOrFile(c.text));
        EXPECT_EQ(alertCount(), 1u) << "Invalid Characters";
        // Cleared between the two commands as well, so that a count of 1 belongs to the folder
        // command alone.
        VLAlertManager::sharedManager()->discardAllAlerts();
        EXPECT_TRUE(screen->createFolderWithName(c.text, "/Data"));
        EXPECT_EQ(alertCount(), 1u);
    }
    EXPECT_TRUE(fs::exists(pictures + "/photo.jpg"));
    // An invalid name is refused before anything is attempted and leaves no activity, unlike the
    // collision above, which records a failed one.
    EXPECT_TRUE(activities->added.empty());
    // Two selected: even a good name is refused.
    select(localPhoto(pictures + "/other.jpg"));
    VLAlertManager::sharedManager()->discardAllAlerts();
    EXPECT_TRUE(screen->renameFolderOrFile("holiday"));
    EXPECT_EQ(alertCount(), 1u);
    EXPECT_TRUE(fs::exists(pictures + "/photo.jpg"));
}

TEST_F(VLCategorySelectionTest, ADeviceRenameOrNewFolderThatFailsShowsItsErrorOnceAndLeavesNoSpinner) {
    // No device answers: the network manager reports the failure at once.
    auto screen = showCategory<SelectionScreen>(7);
    auto item = VLBaseItem::baseItem();
    item->setTitle("Report.pdf");
    item->setUrl("/Data/Report.pdf");
    screen->dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(item)}));
    select(item);
    // The counts are taken after the screen is shown, because showing it may already have fetched
    // or refreshed. What matters below is that they do not move.
    const int pages = screen->firstPages, refreshes = screen->refreshes;
    ASSERT_TRUE(screen->renameFolderOrFile("Final"));
    // Checked before time is advanced, so the error has to arrive within the call itself.
    EXPECT_EQ(alertCount(), 1u);
    EXPECT_FALSE(item->selected()) << "the marks are dropped";
    // A later notice is nobody's.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLRenameFileOrFolderFinishedNotification, nullptr,
                                                                  pf::Dictionary{});
    // Moves time on so that a delayed refetch, a second alert or a lingering spinner would show in
    // the checks that follow. The notice just posted must not add an alert either, so the screen
    // has to stop listening after the first answer.
    pf::UITestDriver::advance(6);
    EXPECT_EQ(alertCount(), 1u);
    EXPECT_EQ(screen->firstPages, pages) << "no refetch after a failure";
    // Holds both when no overlay was made and when one exists but has been taken out of the view
    // tree.
    EXPECT_FALSE(screen->activityOverlay() && screen->activityOverlay()->superview()) << "spinner gone";
    EXPECT_TRUE(activities->added.empty()) << "a device rename is not a local activity";

    VLAlertManager::sharedManager()->discardAllAlerts();
    ASSERT_TRUE(screen->createFolderWithName("Trips", "/Data"));
    pf::UITestDriver::advance(6);
    EXPECT_EQ(alertCount(), 1u) << "the request's error, not a created-folder hint";
    // The new folder failed, so the listing is not refreshed for it.
    EXPECT_EQ(screen->refreshes, refreshes);
    EXPECT_FALSE(screen->activityOverlay() && screen->activityOverlay()->superview());
}

// The limit is checked against the total after adding, and it is all or nothing. With 175 stored,
// six more make 181 and none is added, although five would fit. With 174 stored, six more make
// exactly 180 and all are added.
TEST_F(VLCategorySelectionTest, FavouritesStopAtOneHundredAndEighty) {
    auto screen = showCategory(1);
    constexpr long kAddToFavorites = 4;
    for (const auto& c : {std::pair<int, bool>{175, true}, std::pair<int, bool>{174, false}}) {
        SCOPED_TRACE(c.first);
        VLAlertManager::sharedManager()->discardAllAlerts();
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        // The second pass would otherwise start from the records of the first. A failed fetch is
        // treated as an empty list, and the count asserted after the save would then reveal any
        // leftovers.
        const auto old = main()->executeFetchRequest(pf::FetchRequest(kVLFavoriteItemEntity));
        for (const auto& record : old.value_or(std::vector<pf::ManagedObjectPtr>{})) main()->deleteObject(record);
        for (int i = 0; i < c.first; ++i) {
            auto record = main()->insertNewObject<VLFavoriteItem>(kVLFavoriteItemEntity);
            ASSERT_TRUE(record);
            record->setUrl("/pinned/" + std::to_string(i));
            record->setDeviceUID("UID-1");
        }
        // One save commits both the deletions and the new records, before the total is read.
        ASSERT_TRUE(main()->save());
        ASSERT_EQ(VLDataManager::sharedInstance()->totalNumberOfFavorites(), c.first);
        for (auto& item : tablettest::tabletNumberedItems(6, "Fav")) select(item.objectAs<VLBaseItem>());
        screen->prepareScreenForFileOperation(kAddToFavorites);
        // The command finishes later, so the test waits for the sign that fits the case: the alert
        // when the limit refuses, or a growing total when it does not.
        ASSERT_TRUE(pump([&] {
            return c.second ? alertCount() == 1 : VLDataManager::sharedInstance()->totalNumberOfFavorites() > c.first;
        }));
        if (c.second) {
            EXPECT_EQ(VLDataManager::sharedInstance()->totalNumberOfFavorites(), c.first) << "nothing added";
        } else {
            EXPECT_EQ(alertCount(), 0u);
            EXPECT_EQ(VLDataManager::sharedInstance()->totalNumberOfFavorites(), 180);
        }
    }
}

TEST_F(VLCategorySelectionTest, ALongPressEntersSelectionOnlyWhereTheBarCanEdit) {
    auto screen = showCategory(1);
    auto items = tablettest::tabletNumberedItems(3, "Clip");
    deliver(*screen, items, 3);
    auto proxy = screen->sharedActionBarProxy();
    auto first = items[0].objectAs<VLBaseItem>();
    auto second = items[1].objectAs<VLBaseItem>();
    // Entering selection depends on the bar offering Edit, so this is established first; without
    // it the presses below would be refused for another reason.
    const bool canEdit = proxy->actionBarController()->editButtonIsDisplayedInActionBar();
    ASSERT_TRUE(canEdit) << "a videos list offers Edit";
    // A running file operation refuses the item.
    second->setCurrentExecutingFileOperation(3);
    // A refused press leaves the bar in state 0 and explains itself in the hint bar. Nothing is
    // selected, as the playlist size of 1 after the next press confirms.
    screen->longPressInViewRemoteItemPressed(nullptr, second);
    EXPECT_EQ(proxy->actionBarState(), 0);
    EXPECT_EQ(selectionHintText(*screen), "You cannot select files during other operations.");

    screen->longPressInViewRemoteItemPressed(nullptr, first);
    EXPECT_EQ(proxy->actionBarState(), 1);
    EXPECT_TRUE(first->selected());
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylists().size(), 1u);
    // This counts the items that may be selected, not those that are: three in the listing less
    // the busy one gives 2, while a single item is selected.
    EXPECT_EQ(screen->validSelectedItemsCount(), 2) << "the busy one does not count";
    // While selecting, a long press toggles.
    second->setCurrentExecutingFileOperation(0);
    // The second item is no longer busy, so the press that was refused before now adds it to the
    // selection.
    screen->cellItemViewRemoteItemLongPressed(nullptr, second);
    EXPECT_TRUE(second->selected());
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylists().size(), 2u);
    screen->cellItemViewRemoteItemLongPressed(nullptr, first);
    EXPECT_FALSE(first->selected());
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylists().size(), 1u);
}

// The marks a page clears, over a listing that grows page by page: what is
// marked, flushed, marked on another screen, brought in already marked, or
// left behind when items leave the listing, as select all and deselect leave it.
TEST_F(VLCategorySelectionTest, APageClearsEveryMarkHoweverTheListingGrew) {
    // Gives the items identities built from the prefix and their title. The prefix differs between
    // the two pages and from case to case, so no two items are taken for the same one.
    auto identified = [](long count, const std::string& prefix) {
        pf::Array items = tablettest::tabletNumberedItems(count, prefix);
        for (auto& v : items) v.objectAs<VLBaseItem>()->setEntityID(prefix + *v.objectAs<VLBaseItem>()->title());
        return items;
    };
    // Writes one digit per item in listing order, so a failed comparison shows exactly which items
    // kept their mark.
    auto marks = [](const pf::Array& items) {
        std::string out;
        for (const auto& v : items) out += v.objectAs<VLBaseItem>()->selected() ? '1' : '0';
        return out;
    };
    // The first array is taken by value, so the caller's page keeps its length. The items
    // themselves are shared, and a mark set through one array is seen through the other.
    auto joined = [](pf::Array a, const pf::Array& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto manager = VLDataManager::sharedInstance();
    // The function receives the screen under test, a second screen, the first page and the items
    // to come. It returns the listing that is delivered next.
    struct Case {
        const char* what;
        // Between the first page and the grown listing: marks set, and the listing shown then.
        std::function<pf::Array(VLCategoryViewController&, VLCategoryViewController&, const pf::Array&,
                                const pf::Array&)>
            between;
    };
    const std::vector<Case> cases = {
        {"marked here, then the selection flushed",
         [&](VLCategoryViewController& screen, VLCategoryViewController&, const pf::Array& first,
             const pf::Array& more) {
             screen.markItemsFromArray(pf::Array{first[0], first[2]}, true);
             // Flushing empties the playlist without going through the screen, so the next page
             // cannot rely on the playlist to learn which items still carry a mark.
             manager->flushPlaylistLocal();
             return joined(first, more);
         }},
        {"marked on another screen showing the same items, then flushed",
         [&](VLCategoryViewController&, VLCategoryViewController& other, const pf::Array& first,
             const pf::Array& more) {
             // The mark is set through the other screen, so the one under test has no record of
             // its own of having made it.
             other.markItemsFromArray(pf::Array{first[1]}, true);
             manager->flushPlaylistLocal();
             return joined(first, more);
         }},
        {"a new page's item arrives marked",
         [&](VLCategoryViewController&, VLCategoryViewController&, const pf::Array& first, const pf::Array& more) {
             // The mark is set on the item alone, with no screen and no playlist entry involved,
             // so it can be found only by looking at the arriving items.
             more[1].objectAs<VLBaseItem>()->setSelected(true);
             return joined(first, more);
         }},
        {"items leave the listing, a kept one marked since and flushed",
         [&](VLCategoryViewController& screen, VLCategoryViewController&, const pf::Array& first,
             const pf::Array& more) {
             screen.markItemsFromArray(pf::Array{first[3]}, true);
             manager->flushPlaylistLocal();
             // The first two of five items leave and three arrive, which makes six. The item
             // marked at index 3 moves to index 1, so a remembered position would point at the
             // wrong one.
             return joined(pf::Array(first.begin() + 2, first.end()), more);
         }},
        {"select all, then the selection flushed",
         [&](VLCategoryViewController& screen, VLCategoryViewController&, const pf::Array& first,
             const pf::Array& more) {
             screen.markDataAsSelected(true);
             EXPECT_EQ(manager->localPlaylistsCount(), first.size());
             manager->flushPlaylistLocal();
             return joined(first, more);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = showCategory(1);
        auto other = showCategory(1);
        const pf::Array first = identified(5, std::string("A") + c.what);
        const pf::Array more = identified(3, std::string("B") + c.what);
        deliver(*screen, first, 8);
        // Both screens show the same item objects, which is what lets a mark made on one turn up
        // on the other.
        deliver(*other, first, 8);
        ASSERT_EQ(marks(first), "00000");
        const pf::Array grown = c.between(*screen, *other, first, more);
        // This delivery is the step under test: it has to clear the marks left by the case,
        // whichever way they came about.
        deliver(*screen, grown, 8);
        EXPECT_EQ(marks(grown), std::string(grown.size(), '0'));
        EXPECT_EQ(manager->localPlaylistsCount(), 0u);
        // Marks set now are cleared by the next page as well.
        screen->markItemsFromArray(pf::Array{grown.back()}, true);
        EXPECT_EQ(manager->localPlaylistsCount(), 1u);
        // Deselecting through the screen clears both halves of the selection, the marks on the
        // items and the playlist entries.
        screen->markDataAsSelected(false);
        EXPECT_EQ(marks(grown), std::string(grown.size(), '0'));
        EXPECT_EQ(manager->localPlaylistsCount(), 0u);
        manager->flushPlaylistLocal();
    }
}

// Select all is offered while an item that may be selected is not: the
// count the bar reads stops past the selection, and its answers are those
// of the whole listing.
TEST_F(VLCategorySelectionTest, SelectAllIsOfferedUntilEveryItemThatMayBeSelectedIs) {
    auto screen = showCategory(1);
    pf::Array items = tablettest::tabletNumberedItems(12, "Clip");
    // Gives each item an identity of its own, taken from its title, so the twelve stay distinct in
    // the playlist.
    for (auto& v : items) v.objectAs<VLBaseItem>()->setEntityID(*v.objectAs<VLBaseItem>()->title());
    items[4].objectAs<VLBaseItem>()->setCurrentExecutingFileOperation(3);  // busy: never selectable
    deliver(*screen, items, 12);
    auto proxy = screen->sharedActionBarProxy();
    auto manager = VLDataManager::sharedInstance();
    const long kSelectAll = 30;
    EXPECT_TRUE(proxy->enableItemForType(kSelectAll)) << "nothing selected";
    screen->markItemsFromArray(pf::Array{items[0]}, true);
    EXPECT_TRUE(proxy->enableItemForType(kSelectAll));
    // Twelve items less the busy one leave 11 to select. From here the command must be disabled
    // although one item in the listing is still unselected.
    screen->markDataAsSelected(true);
    EXPECT_EQ(manager->localPlaylistsCount(), 11u) << "the busy item is left out";
    EXPECT_FALSE(items[4].objectAs<VLBaseItem>()->selected());
    EXPECT_FALSE(proxy->enableItemForType(kSelectAll)) << "all that may be are selected";
    EXPECT_EQ(screen->validSelectedItemsCount(), 11);
    // Drops the selection to 10 of 11, which is enough for select all to be offered again.
    screen->markItemsFromArray(pf::Array{items[7]}, false);
    EXPECT_TRUE(proxy->enableItemForType(kSelectAll)) << "one deselected";
    screen->markDataAsSelected(false);
    EXPECT_EQ(manager->localPlaylistsCount(), 0u);
    for (const auto& v : items) EXPECT_FALSE(v.objectAs<VLBaseItem>()->selected());
}

TEST_F(VLCategorySelectionTest, AnOldStyleNameAlertConfirmsOnlyWithText) {
    auto screen = showCategory(7);
    auto alert = pf::AlertView::create("Name", "", screen, "Cancel", {"OK"});
    // Comparing with a filled optional also fails when the screen gives no answer at all, so it
    // has to decide explicitly in each of the three situations.
    EXPECT_EQ(screen->alertViewShouldEnableFirstOtherButton(alert), std::optional<bool>(true)) << "no text field";
    alert->setAlertViewStyle(pf::AlertViewStyle::PlainTextInput);
    // The same alert now has a text field that is still empty, so its first button must be
    // disabled; a single character enables it.
    EXPECT_EQ(screen->alertViewShouldEnableFirstOtherButton(alert), std::optional<bool>(false));
    alert->textFieldAtIndex(0)->setText("x");
    EXPECT_EQ(screen->alertViewShouldEnableFirstOtherButton(alert), std::optional<bool>(true));
}

TEST_F(VLCategorySelectionTest, PlaylistOutcomesReachTheHintBarAndAGoneScreenIsNotKeptAlive) {
    auto screen = showCategory(14);
    // The name is set before the block runs because the success hint is expected to contain it.
    screen->operationPerformer()->setNameForPlaylist("Road trip");
    auto block = screen->playlistOperationCompletionBlock();
    block(VLPlaylistOperationCreate, true, nullptr);
    // Looks for the playlist's name alone, so the rest of the sentence may change without breaking
    // the test.
    EXPECT_NE(selectionHintText(*screen).find("Road trip"), std::string::npos);
    // The failure is measured against the count at this point, so alerts raised earlier do not
    // matter.
    const std::size_t before = alertCount();
    block(VLPlaylistOperationRename, false, pf::Error::create(kVLQuillonErrorDomain, 906, {}));
    EXPECT_EQ(alertCount(), before + 1);
    // The block holds the screen weakly: once the screen goes, an answer does nothing.
    std::weak_ptr<VLCategoryViewController> weak = screen;
    // This screen is created but never shown, so the test holds the one reference it knows of. A
    // shown screen could be kept alive by whatever presents it, and resetting the pointer would
    // then prove nothing about the block.
    auto kept = VLCategoryViewController::create();
    auto lateBlock = kept->playlistOperationCompletionBlock();
    std::weak_ptr<VLCategoryViewController> weakKept = kept;
    kept.reset();
    // The block still exists here, so the screen could not have expired if the block owned it.
    EXPECT_TRUE(weakKept.expired());
    // There is no result to compare: the call passes by returning without touching the destroyed
    // screen.
    lateBlock(VLPlaylistOperationCreate, true, nullptr);
}

}  // namespace
