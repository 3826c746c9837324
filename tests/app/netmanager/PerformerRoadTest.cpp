// A list screen's operation performer against the simulated device on
// loopback, through the landed network manager: a delete and a copy reach
// the device's file-operation endpoint with their JSON bodies, a device that
// is not connected fails at once; a playlist is created, a second one of the
// same name is refused with code 95, and one asked while not connected fails
// at once; a slideshow and a playlist are renamed, shared and deleted there;
// a dropped connection and a refused rename end with a failure.

#include <gtest/gtest.h>

#include <functional>

#include "app/content/PerformerTestSupport.h"
#include "app/core/ItemTestSupport.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/NetManagerTestSupport.h"
#include "support/SimDevice.h"

namespace {

/// The data manager's list of running batches.
struct RoadBatches : VLBatchOperationRegistry {
    std::vector<VLBatchOperationPtr> list;
    bool hasBatchOperations() const override { return !list.empty(); }
    std::vector<VLBatchOperationPtr> batchOperations() const override { return list; }
    void addBatchOperation(const VLBatchOperationPtr& b) override { list.push_back(b); }
    // Removes each entry equal to `b`; a batch that is not in the list changes nothing.
    void removeBatchOperation(const VLBatchOperationPtr& b) override { std::erase(list, b); }
    void removeAllBatchOperation() override { list.clear(); }
};

/// The landed network manager behind a device with file control.
struct RoadServices : VLOperationServices {
    // Both answers are a fixed yes, whatever revision is asked for, so neither check can turn an
    // operation away before it gets to the device.
    bool isFileControlOperationSupported() const override { return true; }
    bool isRevisionOfAPI(const std::string&, const std::string&) const override { return true; }
};

// Joins a connected manager, a running simulated device and the process-wide providers that the
// performer's operations go through. The providers are static, so what SetUp installs, TearDown
// has to clear again, or the next test would inherit this one's gates and batches.
class PerformerRoadTest : public conntest::ConnectionTest {
protected:
    // The providers go in before installServices, and the device address before the ping answer.
    // The answer is handed over directly instead of waiting for a real ping, and the test goes on
    // only if the manager then reports a service state of 1.
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        ASSERT_TRUE(device.running());
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        VLWebServiceFeatureGatesProvider::setCurrent(gates);
        VLBatchOperationRegistryProvider::setCurrent(batches);
        VLOperationServicesProvider::setCurrent(std::make_shared<RoadServices>());
        manager->installServices();
        manager->updateIP(device.address());
        manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        // With both pings cancelled, the connected state rests on the answer given above and not
        // on the timing of a ping.
        net->cancelPing();
        net->cancelWakeUpPing();
        ASSERT_EQ(manager->serviceOK(), 1);
        // The data manager is a shared instance; playlists left by an earlier test would break
        // checks such as the empty local list in the delete test.
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        // The queue is shared too, and a suspended queue would accept operations without starting
        // them.
        RQEHTTPRequest::sharedFileOperationQueue()->setSuspended(false);
    }
    // Operations are cancelled and the main loop is drained while the providers are still
    // installed, so a late completion does not run after they have been cleared. The base fixture
    // goes down last.
    void TearDown() override {
        device.reset();
        RQEHTTPRequest::sharedFileOperationQueue()->cancelAllOperations();
        // Cancelling does not empty the queue at once, as a running operation still has to finish.
        // The result is ignored: if the limit passes, the teardown simply goes on.
        wstest::runMainUntil([] { return RQEHTTPRequest::sharedFileOperationQueue()->operations().empty(); }, 10);
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        net->cancelAllButPing();
        net->cancelWakeUpPing();
        pf::test::runUntilIdle();
        VLOperationServicesProvider::setCurrent(nullptr);
        VLBatchOperationRegistryProvider::setCurrent(nullptr);
        VLWebServiceFeatureGatesProvider::setCurrent(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        conntest::ConnectionTest::TearDown();
    }
    // Builds a song item from a URL alone. The title is the last path component, so
    // "/static/Data/Music/a.mp3" gets the title "a.mp3".
    VLBaseItemPtr deviceFile(const std::string& url) {
        return VLMusicSongItem::itemWithDictionary(pf::Dictionary{{"title", pf::lastPathComponent(url)}, {"url", url}},
                                                   stack.main);
    }
    // Gives copies of the matching requests in log order. It is a snapshot: a request that arrives
    // later needs a new call.
    std::vector<pftest::SimDeviceRequest> requestsTo(const std::string& endpoint) {
        std::vector<pftest::SimDeviceRequest> out;
        for (const auto& r : device.requests())
            if (r.endpoint == endpoint) out.push_back(r);
        return out;
    }
    /// The real song URLs the device lists.
    std::vector<std::string> songURLs() {
        // Holds at most three URLs, and stays empty if the reply has no item array. The tests
        // therefore assert on the size before they index it.
        std::vector<std::string> urls;
        const pf::Value all = device.get("/getSong.psp?start=0&count=3").json();
        if (const pf::Array* list = all["data"]["items"].array())
            for (const auto& s : *list) urls.push_back(s["url"].stringValue());
        return urls;
    }

    /// The playlists of a kind the device lists now ("getPlaylist.psp" or "getPhotoPlaylist.psp").
    pf::Array devicePlaylists(const std::string& endpoint) {
        // Asks the device directly, past the network manager, so the checks see what the device
        // stores. Only the first 50 entries are read; a playlist after those would look as if it
        // did not exist.
        const pf::Value all = device.get("/" + endpoint + "?start=0&count=50").json();
        const pf::Array* list = all["data"]["items"].array();
        return list ? *list : pf::Array();
    }
    // The first entry with the title wins. An empty dictionary means that none was found, which is
    // why callers test empty() both for "created" and for "deleted".
    pf::Dictionary playlistTitled(const std::string& endpoint, const std::string& title) {
        for (const auto& p : devicePlaylists(endpoint))
            if (p["title"].stringValue() == title && p.dictionary()) return *p.dictionary();
        return {};
    }
    /// Waits for the screen's next outcome and gives it.
    std::string nextOutcome(const std::shared_ptr<performertest::Screen>& screen) {
        // Only outcomes added after this point count. With one outcome already stored, it waits
        // for a second, so call it right after starting an operation that finishes later; one that
        // fails inside the call would be missed. After the time limit it gives "none", which
        // contains neither " YES " nor " NO ".
        const std::size_t before = screen->outcomes.size();
        if (!wstest::runMainUntil([&] { return screen->outcomes.size() > before; }, 30)) return "none";
        return screen->outcomes.back();
    }

    // Items are created in `stack.main`, so the stack has to live as long as the items the tests
    // make.
    itemtest::ItemStack stack;
    pftest::SimDevice device;
    std::shared_ptr<wstest::FakeGates> gates = std::make_shared<wstest::FakeGates>();
    std::shared_ptr<RoadBatches> batches = std::make_shared<RoadBatches>();
};

TEST_F(PerformerRoadTest, ADeleteReachesTheFileOperationEndpointWithItsJSONBody) {
    const auto urls = songURLs();
    ASSERT_GE(urls.size(), 2u) << "the device lists songs";
    auto screen = performertest::Screen::create(2);
    screen->select({deviceFile(urls[0]), deviceFile(urls[1])});
    // Choice 3, once confirmed, goes out as DELETE. The copy test sets type 2 on the proxy instead
    // and gets COPY from the same confirmation.
    screen->performer->handleSelectedFileOperation(3);
    screen->performer->handleStateConfirmation();
    // Read before the main loop runs again, so this is the state the confirmation itself leaves
    // behind.
    EXPECT_EQ(screen->fileProxy->fileOperationState(), 1) << "requested";
    EXPECT_TRUE(VLDataManager::sharedInstance()->localPlaylists().empty());

    // Waits for the request to show up in the device's log, not for an outcome on the screen: this
    // test is about what is sent.
    ASSERT_TRUE(pf::test::runUntil([&] { return !requestsTo("fileOperation.psp").empty(); }, 30));
    const auto sent = requestsTo("fileOperation.psp");
    ASSERT_FALSE(sent.empty());
    // Checked before it is dereferenced on the next line, as a request may lack the parameter.
    ASSERT_TRUE(sent[0].param("operation"));
    EXPECT_EQ(sent[0].param("operation")->value, "DELETE");
    ASSERT_TRUE(sent[0].param("url"));
    // The "url" parameter carries a JSON text, not a plain URL. For two selected songs, data.files
    // has two entries and data.count repeats the number as 2.
    const pf::Value body = pf::JSON::JSONObjectWithString(sent[0].param("url")->value);
    ASSERT_TRUE(body["data"]["files"].array()) << sent[0].param("url")->value;
    EXPECT_EQ(body["data"]["files"].count(), 2u);
    EXPECT_EQ(body["data"]["count"].integerValue(), 2);
}

TEST_F(PerformerRoadTest, ACopyCarriesItsEncodedDestinationAndANotConnectedDeviceFailsAtOnce) {
    const auto urls = songURLs();
    ASSERT_FALSE(urls.empty());
    wstest::NotificationRecorder posted;
    auto screen = performertest::Screen::create(1);
    // The current folder is where the copy goes and the source folder is where the songs are. The
    // two paths differ, so the destination check below would notice if they were swapped.
    screen->fileProxy->setCurrentFolder(VLFolderItem::folderWithName(std::string("Data"), "/static/Data", stack.main));
    screen->fileProxy->setSourceFolder(
        VLFolderItem::folderWithName(std::string("Music"), "/static/Data/Music", stack.main));
    screen->fileProxy->setFileOperationType(2);
    screen->select({deviceFile(urls[0])});
    screen->performer->handleStateConfirmation();
    ASSERT_TRUE(pf::test::runUntil([&] { return !requestsTo("fileOperation.psp").empty(); }, 30));
    const auto sent = requestsTo("fileOperation.psp");
    EXPECT_EQ(sent[0].param("operation")->value, "COPY");
    EXPECT_EQ(sent[0].param("destinationUrl")->value, "/static/Data");

    // Not connected: nothing is sent and the failure is posted at once.
    manager->setServiceOK(0);
    // Empties the log so that the loop below looks only at requests that arrive after the
    // connection was marked as lost.
    device.clearRequests();
    auto again = performertest::Screen::create(1);
    again->select({deviceFile(urls[0])});
    again->performer->deleteSelectedItems();
    // The main loop has not run since the call, so the failure is looked for straight away.
    EXPECT_FALSE(posted.named(kVLFileOperationsFailedNotification).empty());
    // Gives a delete that was queued by mistake the chance to be sent before the log is checked.
    pf::test::runUntilIdle();
    // The copy above, refused by the device, may still be retried; the delete is never sent.
    for (const auto& r : requestsTo("fileOperation.psp")) {
        const auto operation = r.param("operation");
        EXPECT_TRUE(operation && operation->value != "DELETE");
    }
}

TEST_F(PerformerRoadTest, APlaylistIsCreatedOnTheDeviceAndASecondOfThatNameIsRefused) {
    const auto urls = songURLs();
    ASSERT_FALSE(urls.empty());
    auto screen = performertest::Screen::create(2);
    screen->select({deviceFile(urls[0])});
    screen->performer->createPlaylistWithName("Road trip");
    ASSERT_TRUE(wstest::runMainUntil([&] { return !screen->outcomes.empty(); }, 30));
    // In the outcome text the middle word tells success or failure and the last part is the error
    // code: "none" here, 95 for the refused name below.
    EXPECT_EQ(screen->outcomes.front(), "1 YES none");
    // One create must lead to exactly one request; a repeated one would run into the name the
    // first had just taken.
    EXPECT_EQ(requestsTo("createPlaylist.psp").size(), 1u);

    screen->select({deviceFile(urls[0])});
    screen->performer->createPlaylistWithName("Road trip");
    // The first outcome stays in the list, so the second attempt is finished when the size reaches
    // 2.
    ASSERT_TRUE(wstest::runMainUntil([&] { return screen->outcomes.size() == 2; }, 30));
    EXPECT_EQ(screen->outcomes.back(), "1 NO 95") << "the device refuses the existing name";
    // The name is still held by the performer after the refusal.
    EXPECT_EQ(screen->performer->nameForPlaylist(), "Road trip");

    // Not connected: nothing is sent and the block fails at once.
    manager->setServiceOK(0);
    device.clearRequests();
    screen->select({deviceFile(urls[0])});
    screen->performer->createPlaylistWithName("Coast");
    // No waiting here: the third outcome has to be in the list by the time createPlaylistWithName
    // returns.
    ASSERT_EQ(screen->outcomes.size(), 3u);
    // rfind with position 0 tests only the start of the text: "1 NO 95" gives 0 and "1 YES none"
    // gives npos. The error code is left open.
    EXPECT_EQ(screen->outcomes.back().rfind("1 NO", 0), 0u) << screen->outcomes.back();
    pf::test::runUntilIdle();
    EXPECT_TRUE(requestsTo("createPlaylist.psp").empty());
}

TEST_F(PerformerRoadTest, ASlideshowAndAPlaylistAreRenamedSharedAndDeletedOnTheDevice) {
    // `photoList` points into this value, and the slideshow's `member` function reads through it
    // later, so `photos` has to stay alive for the whole test.
    const pf::Value photos = device.get("/getPhoto.psp?start=0&count=2").json();
    const pf::Array* photoList = photos["data"]["items"].array();
    ASSERT_TRUE(photoList && !photoList->empty());
    // One row for each kind, so both go through the same steps. `listing` and `details` are the
    // values the two screens are created with, `member` makes the item to put in, and `playlist`
    // turns the device's dictionary into the item type of that kind.
    const struct {
        const char* name;
        unsigned long listing, details;
        const char* endpoint;
        std::function<VLBaseItemPtr()> member;
        std::function<VLBaseItemPtr(const pf::Dictionary&)> playlist;
    } kinds[] = {
        {"slideshow", 30, 42, "getPhotoPlaylist.psp",
         [&]() -> VLBaseItemPtr { return VLPhotoItem::itemWithDictionary(*(*photoList)[0].dictionary(), stack.main); },
         [&](const pf::Dictionary& d) -> VLBaseItemPtr {
             // A slideshow is represented by a media category item, while the music row uses a
             // playlist item.
             return VLMediaCategoryItem::itemWithDictionary(d, stack.main);
         }},
        {"playlist", 14, 15, "getPlaylist.psp", [&]() -> VLBaseItemPtr { return deviceFile(songURLs().at(0)); },
         [&](const pf::Dictionary& d) -> VLBaseItemPtr {
             return VLMusicPlaylistItem::itemWithDictionary(d, stack.main);
         }},
    };
    // Both rounds use the names "Harbour" and "Quay" on the same device. Each lookup goes to the
    // endpoint of its own kind, and each round ends by deleting what it made.
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        auto lists = performertest::Screen::create(kind.listing);
        lists->select({kind.member()});
        lists->performer->createPlaylistWithName("Harbour");
        // The search is for " YES " with its spaces, so a refusal and the "none" of a timeout both
        // stop the test here.
        ASSERT_NE(nextOutcome(lists).find(" YES "), std::string::npos);
        // Read back from the device, because the details screen's reference is built from the
        // device's own record of the playlist.
        pf::Dictionary made = playlistTitled(kind.endpoint, "Harbour");
        ASSERT_FALSE(made.empty()) << "created on the device";

        // The details screen of the new one renames it.
        auto details = performertest::Screen::create(kind.details);
        details->reference = kind.playlist(made);
        details->performer->renamePlaylistWithName("Quay");
        ASSERT_NE(nextOutcome(details).find(" YES "), std::string::npos) << details->outcomes.back();
        // The old name must be gone as well; otherwise a copy under the new name would pass for a
        // rename.
        EXPECT_TRUE(playlistTitled(kind.endpoint, "Harbour").empty());
        pf::Dictionary renamed = playlistTitled(kind.endpoint, "Quay");
        ASSERT_FALSE(renamed.empty()) << "renamed on the device";
        // Fixes the starting point: the flag is false after the rename, so the true found later
        // comes from the sharing step.
        EXPECT_FALSE(renamed["isShared"].boolValue());

        // Shared with others, then deleted.
        details->reference = kind.playlist(renamed);
        details->performer->onEditByOthers();
        ASSERT_NE(nextOutcome(details).find(" YES "), std::string::npos) << details->outcomes.back();
        EXPECT_TRUE(playlistTitled(kind.endpoint, "Quay")["isShared"].boolValue()) << "shared on the device";
        // The reference is rebuilt from a fresh record after each change, so the deletion works on
        // an item with the current name and shared flag.
        details->reference = kind.playlist(playlistTitled(kind.endpoint, "Quay"));
        details->performer->proceedWithPlaylistDeletion();
        ASSERT_NE(nextOutcome(details).find(" YES "), std::string::npos) << details->outcomes.back();
        EXPECT_TRUE(playlistTitled(kind.endpoint, "Quay").empty()) << "deleted on the device";
    }
}

TEST_F(PerformerRoadTest, ADeviceThatDropsTheRequestOrRefusesItEndsTheDialogueWithAFailure) {
    const auto urls = songURLs();
    ASSERT_FALSE(urls.empty());
    auto lists = performertest::Screen::create(14);
    lists->select({deviceFile(urls[0])});
    // Set before the create is started. Only the create endpoint is named, so getPlaylist.psp can
    // still be asked afterwards whether a playlist came into being.
    device.closeConnection("createPlaylist.psp", -1);
    lists->performer->createPlaylistWithName("Dropped");
    const std::string dropped = nextOutcome(lists);
    // Just the failure is required; a dropped connection is not tied to a particular error code
    // here.
    EXPECT_EQ(dropped.rfind("1 NO", 0), 0u) << dropped;
    EXPECT_TRUE(playlistTitled("getPlaylist.psp", "Dropped").empty());
    device.reset();

    // A playlist of the device itself, neither the phone's nor shared: the rename is refused.
    const pf::Array existing = devicePlaylists("getPlaylist.psp");
    ASSERT_FALSE(existing.empty());
    // Kept from before the rename, as the last check looks for the playlist under its old title.
    const std::string title = existing[0]["title"].stringValue();
    auto details = performertest::Screen::create(15);
    details->reference = VLMusicPlaylistItem::itemWithDictionary(*existing[0].dictionary(), stack.main);
    details->performer->renamePlaylistWithName("Mine now");
    const std::string refused = nextOutcome(details);
    // Here the code matters: the device answered and refused, with the same 95 that a name already
    // in use gets. Together with the old title still being listed, this shows that the rename
    // changed nothing.
    EXPECT_NE(refused.find(" NO 95"), std::string::npos) << refused;
    EXPECT_FALSE(playlistTitled("getPlaylist.psp", title).empty()) << "the device's playlist keeps its name";
}

}  // namespace
