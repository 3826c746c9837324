// The result player base: what a tap or a selection plays and how, leaving
// the search for an aggregate hit, the open-in menu by system version, the
// download watcher on the manual clock, a filtered song that leaves a stored
// item alone, and rows removed only for what the device's batch deleted.

#include <gtest/gtest.h>

#include "FiltersTestSupport.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLObjectModel.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLAlertView.h"
#include "app/foundation/VLConstants.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/playback/VLRatingServices.h"
#include "app/search/VLAdvSearchPlayerController.h"
#include "app/search/VLAdvSearchPlayerNeighbours.h"
#include "app/search/VLAdvSearchProxy.h"
#include "app/search/VLAdvancedSearchDelegate.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/FetchRequest.h"
#include "platform/system/Analytics.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"

namespace {

using pf::UITestDriver;

// Stands in for the rest of the app: each override that takes part in a check notes what the
// player asked for, and nothing is shown, played, downloaded or deleted. Tests steer it through
// casting and activities and read the lists and counters afterwards.
struct AdvRecordingNeighbours : VLAdvSearchPlayerAppNeighbours {
    struct Picture {
        std::optional<std::string> url;
        bool autoplay;
    };
    std::vector<Picture> pictures;
    std::vector<std::vector<std::string>> songLists;
    std::vector<long> indexes;
    std::vector<std::vector<std::string>> videoPlays;  // the selection list when the dispatcher was asked
    int downloads = 0;
    int deletes = 0;
    std::vector<std::string> fetchedDocuments;
    bool casting = false;
    pf::Array activities;

    // Reduces items to their addresses for easy comparison. An item without one becomes "?", so
    // the list keeps its length and order.
    static std::vector<std::string> urls(const Items& items) {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(i->itemUrl().value_or("?"));
        return out;
    }
    void presentPictureItem(const std::shared_ptr<VLPlayDispatcher>&, const std::shared_ptr<VLBaseItem>& item,
                            bool autoplay) override {
        pictures.push_back({item ? item->itemUrl() : std::nullopt, autoplay});
    }
    void updateCurrentItemIndex(long index) override { indexes.push_back(index); }
    void playMusicSongItems(const std::shared_ptr<VLPlayDispatcher>&, const Items& songs) override {
        songLists.push_back(urls(songs));
    }
    void playSelectedItems(const std::shared_ptr<VLPlayDispatcher>&, unsigned long contentType,
                           unsigned long filterContentType) override {
        // Only videos reach the dispatcher this way in these tests, so both numbers must be the
        // video type.
        EXPECT_EQ(contentType, 1u);
        EXPECT_EQ(filterContentType, 1u);
        // The call does not carry the items. They lie in the shared data manager, so they have to
        // be copied now; a later look could find another selection.
        videoPlays.push_back(urls(VLDataManager::sharedInstance()->localPlaylists()));
    }
    void downloadSelectedItems(const std::shared_ptr<VLOperationPerformer>&,
                               const std::shared_ptr<pf::View>&) override {
        ++downloads;
    }
    void deleteSelectedItems(const std::shared_ptr<VLOperationPerformer>&) override { ++deletes; }
    void fetchAndCacheDocumentDictionary(const pf::Dictionary& hit) override {
        fetchedDocuments.push_back(hit["url"].stringValue());
    }
    void incViewCountOfItem(const pf::Dictionary&) override {}
    void cancelCacheOperations() override {}
    // Tied to the activities, so emptying that array is how a test tells the watcher that the last
    // download has ended.
    bool hasDownloads() override { return !activities.empty(); }
    pf::Array downloadsAsActivityItems() override { return activities; }
    bool isCasting() override { return casting; }
};

// Writes every call into one list of short texts, so that a single comparison checks the calls,
// their arguments and their order.
struct AdvRecordingDelegate : VLAdvancedSearchDelegate {
    std::vector<std::string> calls;
    void prepareForSearchDismiss(const pf::Value& v) override {
        // Keeps "no value" apart from false, because leaving for the current place passes no value
        // while leaving through the presenter passes YES.
        calls.push_back("prepare:" + (v.isNone() ? std::string("nil") : v.boolValue() ? "YES" : "NO"));
    }
    void navigateToAggregateItem(const pf::Dictionary& item, const pf::Value& type) override {
        calls.push_back("navigate:" + item["title"].stringValue() + ":" + type.stringValue());
    }
    void didSelectItem(const pf::Dictionary& item, const pf::Value& type) override {
        calls.push_back("select:" + item["title"].stringValue() + ":" + type.stringValue());
    }
    void performNavigation(const pf::Value& type) override { calls.push_back("perform:" + type.stringValue()); }
};

// Counts the two rating calls: a good outcome adds an event, a failure sets the count back.
struct AdvRecordingRating : VLRatingServices {
    int events = 0;
    int resets = 0;
    void userDidSignificantEvent(long, bool) override { ++events; }
    void resetSignificantEventCount() override { ++resets; }
};

// Replaces the two hooks a result screen fills in, and records their arguments without calling the
// base class.
class AdvTestPlayerScreen : public VLAdvSearchPlayerController {
public:
    // An entry without an address is the notice that the number of downloads changed; the others
    // carry the progress of one item.
    std::vector<std::pair<float, std::optional<std::string>>> progress;
    std::vector<std::set<std::string>> deletedBatches;
    void updateUIProgress(float p, const std::optional<std::string>& url) override { progress.emplace_back(p, url); }
    void updateContentAfterDelete(const std::set<std::string>& deleted) override { deletedBatches.push_back(deleted); }
};

// The address doubles as the UID, so hits with different addresses are also different items.
pf::Dictionary advPlayerHit(const std::string& kind, const std::string& title, const std::string& url) {
    return pf::Dictionary{{"type", kind}, {"title", title}, {"url", url}, {"UID", url}};
}

class AdvSearchPlayerTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        appDelegate = std::make_shared<VLPelloranAppDelegate>(VLCreateObjectModel);
        appDelegate->configureAnalytics();
        // Cleared after the configuration, so that eventLabels() returns only what the test itself
        // caused.
        appDelegate->googleDataFormatTracker()->clearSentHits();
        // The providers and the delegate have to be in place before the screen is built and
        // presented, since the screen's code looks them up there.
        VLAppDelegateProvider::setCurrent(appDelegate);
        neighbours = std::make_shared<AdvRecordingNeighbours>();
        VLAdvSearchPlayerNeighboursProvider::setCurrent(neighbours);
        rating = std::make_shared<AdvRecordingRating>();
        VLRatingServicesProvider::setCurrent(rating);
        delegate = std::make_shared<AdvRecordingDelegate>();
        // Category 2 is videos. It decides the wording of the analytics labels, even for hits of
        // another kind.
        proxy = VLAdvSearchProxy::initWithFilterType(2, "http://127.0.0.1:9", std::nullopt);
        proxy->delegate = delegate;
        presenter = pf::ViewController::create();
        UITestDriver::showRoot(presenter);
        screen = std::make_shared<AdvTestPlayerScreen>();
        screen->searchProxy = proxy;
        nav = pf::NavigationController::create(screen);
        presenter->presentViewController(nav, false);
        UITestDriver::runUntilIdle();
    }
    // The screens go first, while the recording objects are still installed. After that the shared
    // managers are emptied and the providers set back, because they outlive the test.
    void TearDown() override {
        nav.reset();
        screen.reset();
        presenter.reset();
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        pf::DocumentInteractionController::resetForTesting();
        VLAlertManager::sharedManager()->discardAllAlerts();
        VLRatingServicesProvider::setCurrent(nullptr);
        VLAdvSearchPlayerNeighboursProvider::setCurrent(std::make_shared<VLAdvSearchPlayerAppNeighbours>());
        VLAppDelegateProvider::setCurrent(nullptr);
        // The menu test changes the version of the one shared device object, so the value the
        // other tests run with is put back.
        pf::Device::currentDevice()->setSystemVersion("10.3");
    }

    // Joins the action and the label of each event with a bar and leaves out hits of other types,
    // in the order they were sent.
    std::vector<std::string> eventLabels() {
        std::vector<std::string> out;
        for (const auto& hit : appDelegate->googleDataFormatTracker()->sentHits())
            if (hit.type == pf::AnalyticsHit::Type::Event) out.push_back(hit.action + "|" + hit.label);
        return out;
    }

    // Declared first and therefore destroyed last: the scope outlasts the screens and recorders
    // declared after it.
    filterstest::UIScope ui;
    std::shared_ptr<VLPelloranAppDelegate> appDelegate;
    std::shared_ptr<AdvRecordingNeighbours> neighbours;
    std::shared_ptr<AdvRecordingRating> rating;
    std::shared_ptr<AdvRecordingDelegate> delegate;
    VLAdvSearchProxyPtr proxy;
    std::shared_ptr<pf::ViewController> presenter;
    std::shared_ptr<AdvTestPlayerScreen> screen;
    std::shared_ptr<pf::NavigationController> nav;
};

}  // namespace

TEST_F(AdvSearchPlayerTest, ATappedVideoPlaysAloneAndASelectionPlaysWhole) {
    const std::vector<pf::Dictionary> videos = {advPlayerHit("VIDEO", "A", "/v/A.mp4"),
                                                advPlayerHit("VIDEO", "B", "/v/B.mp4"),
                                                advPlayerHit("VIDEO", "C", "/v/C.mp4")};
    // An everywhere search changes the label to "AdvancedSearchEverywhere - Videos"; it has no
    // influence on which items play.
    proxy->everywhereSearch = true;
    // B was tapped among three, and only B is handed over: a tapped video does not pull its
    // neighbours along.
    screen->playItem(videos[1], 201, videos);
    ASSERT_EQ(neighbours->videoPlays.size(), 1u);
    EXPECT_EQ(neighbours->videoPlays[0], (std::vector<std::string>{"/v/B.mp4"}));
    // Checked after the hand-over: the items were wanted only for the call.
    EXPECT_TRUE(screen->currentItems.empty());
    EXPECT_EQ(screen->tappedItemContentType, 1u);
    // Keeps the results as they are when the user comes back from the player.
    EXPECT_TRUE(proxy->preventScreenRefresh);

    // No tapped item means a selection, which plays whole and in the order given.
    screen->playItem(std::nullopt, 201, {videos[0], videos[2]});
    ASSERT_EQ(neighbours->videoPlays.size(), 2u);
    EXPECT_EQ(neighbours->videoPlays[1], (std::vector<std::string>{"/v/A.mp4", "/v/C.mp4"}));
    const auto labels = eventLabels();
    // One event for each play, however many items it covers: the first had one video and the
    // second had two.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0],
              "Operation Type: Play atomic item(s) found by advanced search|AdvancedSearchEverywhere - Videos");
}

TEST_F(AdvSearchPlayerTest, PhotosOpenOneOrRunAsASlideshowAndSongsStartAtTheTappedOne) {
    const std::vector<pf::Dictionary> photos = {advPlayerHit("PHOTO", "P1", "/p/1.png"),
                                                advPlayerHit("PHOTO", "P2", "/p/2.png")};
    // Without a tapped photo the show starts at the first and runs by itself; with one, as in the
    // next call, that photo opens and stays.
    screen->playItem(std::nullopt, 301, photos);
    screen->playItem(photos[1], 301, photos);
    ASSERT_EQ(neighbours->pictures.size(), 2u);
    EXPECT_TRUE(neighbours->pictures[0].autoplay);
    EXPECT_EQ(neighbours->pictures[0].url, "/p/1.png");
    EXPECT_FALSE(neighbours->pictures[1].autoplay);
    EXPECT_EQ(neighbours->pictures[1].url, "/p/2.png");
    // Even after a single photo was tapped, both remain available, so the viewer can move on to
    // its neighbours.
    EXPECT_EQ(screen->retrieveDisplayedPictureItems().size(), 2u);
    EXPECT_EQ(screen->tappedItemContentType, 3u);

    const std::vector<pf::Dictionary> songs = {advPlayerHit("MUSIC", "S1", "/m/1.mp3"),
                                               advPlayerHit("MUSIC", "S2", "/m/2.flac"),
                                               advPlayerHit("MUSIC", "S3", "/m/3.M4A")};
    screen->playItem(songs[2], 401, songs);
    ASSERT_EQ(neighbours->songLists.size(), 1u);
    EXPECT_EQ(neighbours->songLists[0], (std::vector<std::string>{"/m/1.mp3", "/m/3.M4A"}))
        << "a song the app cannot play is left out";
    // S3 was third in the hits, at index 2. With the .flac left out it is second, so the index
    // must be worked out on the filtered list; otherwise it would point past the end.
    EXPECT_EQ(neighbours->indexes, (std::vector<long>{1}));
    neighbours->casting = true;
    screen->playItem(songs[1], 401, songs);
    ASSERT_EQ(neighbours->songLists.size(), 2u);
    EXPECT_EQ(neighbours->songLists[1].size(), 3u) << "a receiver plays it";
    // While casting nothing is filtered, so the tapped .flac keeps index 1 in a list of three.
    EXPECT_EQ(neighbours->indexes.back(), 1);
}

TEST_F(AdvSearchPlayerTest, AnAggregateHitLeavesTheSearchFromTheCurrentPlaceOrThroughThePresenter) {
    // A folder in a plain file search, or a hit of the category's own kind, is selected in the
    // current place. An everywhere search or another kind goes through the presenter, with
    // navigate before the dismissal and perform after it.
    const struct {
        const char* name;
        long long category;
        bool everywhere;
        long long type;
        std::vector<std::string> calls;
    } cases[] = {
        {"a folder while searching files", 6, false, 602, {"prepare:nil", "select:Trips:602"}},
        {"a folder in an everywhere search of videos",
         2,
         true,
         602,
         {"prepare:YES", "navigate:Trips:602", "perform:602"}},
        {"the category's own kind", 402, false, 402, {"prepare:nil", "select:Trips:402"}},
        {"another kind", 4, false, 402, {"prepare:YES", "navigate:Trips:402", "perform:402"}},
    };
    for (const auto& c : cases) {
        delegate->calls.clear();
        proxy->categoryType = c.category;
        proxy->everywhereSearch = c.everywhere;
        // Each case ends with the screen dismissed, so the next has to present it again. The first
        // finds it already up from SetUp.
        if (!presenter->presentedViewController()) presenter->presentViewController(nav, false);
        UITestDriver::runUntilIdle();
        screen->playItem(pf::Dictionary{{"type", "FOLDER"}, {"title", "Trips"}}, c.type, {});
        // At most one call of two, or two of three, may have been made by now. This catches a
        // player that does not wait for the dismissal.
        EXPECT_LE(delegate->calls.size(), c.calls.size() - 1) << c.name << ": the last call waits for the dismissal";
        // Lets the dismissal finish; its completion makes the last call.
        UITestDriver::advance(1);
        UITestDriver::runUntilIdle();
        EXPECT_EQ(delegate->calls, c.calls) << c.name;
        EXPECT_FALSE(presenter->presentedViewController()) << c.name;
    }
}

TEST_F(AdvSearchPlayerTest, TheDocumentMenuDependsOnTheSystemVersion) {
    const std::string path = pf::Home::documents() + "/Report.pdf";
    // The file has to exist, as the document controller works on a local file and takes its name
    // from the path.
    pf::FileManager::defaultManager()->createFileAtPath(path, pf::Data{'%', 'P'}, pf::Dictionary{});
    const auto url = pf::URL::fileURLWithPath(path);
    // Only 8.2 gets the open-in menu. 7.1, 8.3 and 10.3 get the options menu, so neither "older
    // than 8.3" nor "8 and up" would describe the rule.
    const struct {
        const char* version;
        bool appInstalled;
        pf::DocumentInteractionController::Menu menu;
        const char* alert;  // none: no alert
    } cases[] = {
        {"8.2", true, pf::DocumentInteractionController::Menu::OpenIn, nullptr},
        {"8.3", true, pf::DocumentInteractionController::Menu::Options, nullptr},
        {"7.1", true, pf::DocumentInteractionController::Menu::Options, nullptr},
        {"10.3", true, pf::DocumentInteractionController::Menu::Options, nullptr},
        {"10.3", false, pf::DocumentInteractionController::Menu::None, "Unable to find the app"},
    };
    for (const auto& c : cases) {
        // Also forgets the registered apps, so the last case really finds none to open the file.
        pf::DocumentInteractionController::resetForTesting();
        VLAlertManager::sharedManager()->discardAllAlerts();
        if (c.appInstalled)
            pf::DocumentInteractionController::registerApplication("viewer",
                                                                   {pf::DocumentInteractionController::kAnyDataType});
        pf::Device::currentDevice()->setSystemVersion(c.version);
        // The counters run on through all the cases, so each one is compared with the values from
        // just before its call.
        const int events = rating->events, resets = rating->resets;
        screen->showDocumentViewerWithURL(url);
        ASSERT_TRUE(screen->documentInteractionController) << c.version;
        EXPECT_EQ(screen->documentInteractionController->visibleMenu(), c.menu) << c.version;
        EXPECT_EQ(screen->documentInteractionController->name(), "Report.pdf");
        if (c.alert) {
            // With no app to open the document, the significant events start again from zero, the
            // controller loses its delegate and an alert is queued.
            EXPECT_EQ(rating->resets, resets + 1) << c.version;
            EXPECT_FALSE(screen->documentInteractionController->delegate());
            const auto& queue = VLAlertManager::sharedManager()->alertQueue();
            ASSERT_FALSE(queue.empty()) << c.version;
            // The new alert is at the back of the queue, and the cast confirms that it is the
            // app's own kind of alert with a title.
            auto alert = std::dynamic_pointer_cast<VLAlertView>(queue.back());
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->title(), c.alert);
        } else {
            EXPECT_EQ(rating->events, events + 1) << c.version;
        }
        // Closes the menu so that the next version starts with none on screen.
        screen->documentInteractionController->dismissMenuAnimated(false);
    }
}

TEST_F(AdvSearchPlayerTest, TheWatcherTellsACountChangeAndStopsWhenNoDownloadIsLeft) {
    const std::string temp = pf::Home::temporaryDirectory() + "/part";
    // The progress is the size of this partial file over the item's full size: 25 bytes of 100
    // give 0.25.
    pf::FileManager::defaultManager()->createFileAtPath(temp, pf::Data(25, 'x'), pf::Dictionary{});
    auto activity = [&](const std::string& url, long size) {
        return pf::Value(VLDummyActivityItem::dummyActivityItemWithType(
            1, 0, 0, pf::Dictionary{{"url", url}, {"size", size}, {"downloadTempURL", temp}}));
    };
    // Set before the download is asked for, because the watcher consults the list and would stop
    // if it were empty.
    neighbours->activities = {activity("/v/A.mp4", 100)};
    screen->downloadItems({advPlayerHit("VIDEO", "A", "/v/A.mp4")});
    EXPECT_EQ(neighbours->downloads, 1);
    ASSERT_TRUE(screen->downloadWatcherTimer);
    // One tick makes two calls here: the count went from none to one, and the single item reports
    // its progress.
    UITestDriver::advance(0.5);
    ASSERT_EQ(screen->progress.size(), 2u);
    EXPECT_EQ(screen->progress[0], (std::pair<float, std::optional<std::string>>{0, std::nullopt}))
        << "the first tick sees a new count";
    EXPECT_FLOAT_EQ(screen->progress[1].first, 0.25f);
    EXPECT_EQ(screen->progress[1].second, "/v/A.mp4");
    UITestDriver::advance(0.5);
    EXPECT_EQ(screen->progress.size(), 3u) << "the same count: one call per item";

    // The second item makes the next tick three calls: the count notice, then one for each item.
    // That takes the total from 3 to 6.
    neighbours->activities.push_back(activity("/v/B.mp4", 0));
    UITestDriver::advance(0.5);
    ASSERT_EQ(screen->progress.size(), 6u);
    EXPECT_EQ(screen->progress[3].second, std::nullopt);
    // Both activities share the same partial file, so B has 25 bytes on disk. With a total of 0
    // there is nothing to divide by, and the progress stays 0.
    EXPECT_FLOAT_EQ(screen->progress[5].first, 0) << "a size of 0 counts as no progress";

    // With no download left the tick sends one last count notice and drops the timer, so the next
    // 2 s add nothing.
    neighbours->activities.clear();
    UITestDriver::advance(0.5);
    ASSERT_EQ(screen->progress.size(), 7u);
    EXPECT_EQ(screen->progress[6], (std::pair<float, std::optional<std::string>>{0, std::nullopt}));
    EXPECT_FALSE(screen->downloadWatcherTimer);
    UITestDriver::advance(2);
    EXPECT_EQ(screen->progress.size(), 7u) << "stopped";
}

TEST_F(AdvSearchPlayerTest, AFilteredSongLeavesAStoredItemAlone) {
    auto context = appDelegate->managedObjectContext();
    auto stored =
        VLMusicSongItem::itemWithDictionary(pf::Dictionary{{"title", "Old"}, {"url", "/m/Old.flac"}}, context);
    // Saved first, so that the item is really in the store and not just pending when the filter
    // runs.
    appDelegate->saveContext();
    // Counts the songs in the store by address. The comparison yields 0 or 1, which is added to n.
    auto songsWithURL = [&] {
        auto request = pf::FetchRequest::fetchRequestWithEntityName("VLMusicSongItem");
        long n = 0;
        if (auto found = context->executeFetchRequest(*request, nullptr))
            for (const auto& o : *found)
                n += std::dynamic_pointer_cast<VLBaseItem>(o)->itemUrl() == std::optional<std::string>("/m/Old.flac");
        return n;
    };
    ASSERT_EQ(songsWithURL(), 1);
    // With the filter on, the .flac cannot be played and is left out of the result. Turning a hit
    // into an item can touch the context, and here an item with the same address is already there.
    auto items =
        screen->coreDataItemsFromDictionaries({advPlayerHit("MUSIC", "Old", "/m/Old.flac")}, std::nullopt, true);
    EXPECT_TRUE(items.empty());
    // Zero would mean that the filter had deleted the user's song, and two that an item made for
    // the hit had stayed in the store.
    EXPECT_EQ(songsWithURL(), 1) << "the stored song is still there, and no other was left behind";
    EXPECT_FALSE(stored->isDeleted());
}

TEST_F(AdvSearchPlayerTest, RowsGoOnlyForWhatTheDevicesBatchDeleted) {
    const std::vector<pf::Dictionary> hits = {advPlayerHit("DOC", "A", "/d/A.pdf"),
                                              advPlayerHit("DOC", "B", "/d/B.pdf")};
    // Reports a finished batch the way the device's file operations do, then runs the loop so that
    // the screen has handled it before the checks.
    auto post = [](const VLBatchOperationPtr& batch) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            kVLFileOperationsFinishedNotification, nullptr,
            pf::Dictionary{{kVLFileOperationBatchOperationKey, pf::Value(batch)}});
        UITestDriver::runUntilIdle();
    };
    // Cancelled: nothing is handed over.
    screen->deleteItems(hits);
    // The deletion waits behind a question. Cancel leaves itemsToDelete filled, but nothing is
    // passed on.
    ASSERT_TRUE(UITestDriver::answerAlert("Cancel"));
    UITestDriver::advance(1);
    EXPECT_EQ(neighbours->deletes, 0);
    EXPECT_EQ(screen->itemsToDelete.size(), 2u);

    screen->deleteItems(hits);
    ASSERT_TRUE(UITestDriver::answerAlert("OK"));
    UITestDriver::advance(1);
    EXPECT_EQ(neighbours->deletes, 1);
    // As with playing, the two items are handed over through the shared data manager's list, not
    // as arguments.
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylistsCount(), 2u);
    EXPECT_TRUE(screen->deletedBatches.empty()) << "nothing goes before the device answers";

    // The right operation on a file that was not asked for. The screen also sees batches started
    // elsewhere and must compare the addresses.
    auto other = VLBatchOperation::create();
    other->setOperationType(VLBatchOperationDelete);
    other->setItems({pf::Value(pf::Dictionary{{"url", "/d/Z.pdf"}})});
    post(other);
    // The reverse case: one of the screen's own files, but moved and not deleted. The type of the
    // operation has to match as well.
    auto move = VLBatchOperation::create();
    move->setOperationType(VLBatchOperationMove);
    move->setItems({pf::Value(pf::Dictionary{{"url", "/d/A.pdf"}})});
    post(move);
    EXPECT_TRUE(screen->deletedBatches.empty()) << "another batch is not ours";

    auto ours = VLBatchOperation::create();
    ours->setOperationType(VLBatchOperationDelete);
    pf::Array entries;
    // Uses the very items that were handed over, so this batch holds item objects, while the
    // failed list below holds a plain dictionary with a url.
    for (const auto& item : VLDataManager::sharedInstance()->localPlaylists()) entries.push_back(pf::Value(item));
    ours->setItems(entries);
    // B failed on the device, so its row has to stay. Of the two items only A is reported as
    // deleted.
    ours->setFailedItems(pf::Array{pf::Value(pf::Dictionary{{"url", "/d/B.pdf"}})});
    post(ours);
    ASSERT_EQ(screen->deletedBatches.size(), 1u);
    EXPECT_EQ(screen->deletedBatches[0], (std::set<std::string>{"/d/A.pdf"}));
    const auto labels = eventLabels();
    ASSERT_FALSE(labels.empty());
    // The hits are documents, but the label says videos: it follows the proxy's category, and
    // without an everywhere search the longer form is not used.
    EXPECT_EQ(labels.back(), "Operation Type: Delete item(s) found by advanced search|AdvancedSearchVideos");
}
