// File operations, rename, folder creation and playlist changes on the
// request engine against the simulated device, with a manual clock driving
// the start delay and the 3 s polls: what reaches the wire (the JSON inside
// the bodies, checked structurally) and what the app learns from the
// device's operations, refusals and replies.

#include <gtest/gtest.h>

#include <functional>

#include "app/netmanager/VLRequestBuilder.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLGetPlaylistsAPI.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "app/webservice/VLWebServiceOperationItems.h"
#include "platform/foundation/JSON.h"
#include "support/FileOperationFakes.h"
#include "support/SimDevice.h"

namespace {

using namespace wstest;

// Gives an item the three keys that the batches here carry. The url is stored exactly as passed,
// so a percent escape in it is part of the value that later reaches the wire.
pf::Value fileEntry(const std::string& url, unsigned long long size) {
    pf::Dictionary d;
    d.set("url", url);
    d.set("size", size);
    d.set("contentType", 1);
    return pf::Value(d);
}

class DeviceFileOperationsTest : public FileOperationTest {
protected:
    // The inherited set-up runs first because the connection filled in here belongs to it. The
    // address can only be copied once the device is up, and the ASSERT ends the set-up otherwise.
    // With the engine link factory installed, the calls become real exchanges with the device.
    void SetUp() override {
        FileOperationTest::SetUp();
        ASSERT_TRUE(device.running());
        connection->address = device.address();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        VLRequestBuilderServicesProvider::setCurrent(std::make_shared<VLRequestBuilderServices>());
    }
    // The builder services are held by a static provider that outlives the fixture, so they are
    // cleared here, before the inherited tear-down, in the reverse of the set-up's order.
    void TearDown() override {
        VLRequestBuilderServicesProvider::setCurrent(nullptr);
        FileOperationTest::TearDown();
    }

    /// Runs the main thread's ready work until `done` holds; false when it did
    /// not within a bound (a guard against hangs: the manual clock stands still).
    bool pumpUntil(const std::function<bool()>& done) { return runMainUntil(done); }
    // Counts from the start of the test, not from the last call. To wait for a second notification
    // of the same name, pass 2: with the default of 1 the first one would satisfy the wait at
    // once.
    bool posted(const std::string& name, std::size_t times = 1) {
        return pumpUntil([&] {
            std::size_t n = 0;
            for (const Posted& p : notifications.posted) n += p.name == name;
            return n >= times;
        });
    }

    // gtest builds a new fixture for every test, so the device's request record starts empty and
    // the tests can index it from 0.
    pftest::SimDevice device;
};

TEST_F(DeviceFileOperationsTest, ACopyIsAcceptedPolledEntryByEntryAndRecordedWithItsCounts) {
    // The url comes from the device itself, so that the first entry surely exists. This GET is
    // recorded too: it takes index 0, which puts the operation at index 1 and the polls from index
    // 2.
    const pf::Value songs = device.get("/getSong.psp?start=0&count=2&order=ASC&orderby=ALPHA").json();
    const std::string first = songs["data"]["items"][0]["url"].stringValue();
    auto batch = VLBatchOperation::create();
    batch->setOperationType(VLBatchOperationCopy);
    batch->setDestinationFolderURL("/static/Data/Music");
    // One song the device has and one it lacks, so that a single batch yields both a completed and
    // a failed entry.
    batch->setItems({fileEntry(first, 100), fileEntry("/static/Data/Music/Missing%20Song.wav", 100)});
    auto api = fileOperations();
    api->startBatchOperation(batch);
    // The first request of a series is held back for 3 s, so nothing is sent until the clock has
    // moved this far.
    advance(3);
    ASSERT_TRUE(posted(kVLFileOperationStartedNotification));
    // The copy travels as a part of its own (the two entries fit below the limit).
    const VLBatchOperationPtr part = batchOf(notifications.posted[0]);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->items().size(), 2u);

    const auto record = device.requests();
    ASSERT_EQ(record.size(), 2u);  // the song page, the operation
    const auto& sent = record[1];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.endpoint, "fileOperation.psp");
    EXPECT_EQ(sent.paramNames(), (std::vector<std::string>{"operation", "destinationUrl", "forceOverwrite", "url"}));
    EXPECT_EQ(sent.param("operation")->value, "COPY");
    EXPECT_EQ(sent.param("destinationUrl")->raw, "/static/Data/Music");
    EXPECT_EQ(sent.param("forceOverwrite")->value, "0");
    // The parameter's value is itself a JSON document in a string. Parsing it keeps the check
    // independent of key order and spacing.
    const pf::Value doc = pf::JSON::JSONObjectWithString(sent.param("url")->value);
    EXPECT_EQ(doc["data"]["count"].integerValue(), 2);
    EXPECT_EQ(doc["data"]["files"][0].stringValue(), first);
    EXPECT_EQ(doc["data"]["files"][1].stringValue(), "/static/Data/Music/Missing%20Song.wav");
    EXPECT_EQ(doc["data"]["folders"].count(), 0u);
    EXPECT_EQ(records->pauses >= 2, true);  // the request's start and the acceptance

    // The device gets through one entry per poll. The first poll finds the existing song copied
    // (completed 1), and the second finds the missing one failed and the operation ended, with a
    // total of 2.
    advance(3);
    ASSERT_TRUE(posted(kVLFileOperationGetProgressNotification));
    EXPECT_EQ(part->completedOperations().integerValue(), 1);
    advance(3);
    ASSERT_TRUE(posted(kVLFileOperationsFinishedNotification));
    EXPECT_EQ(part->failedOperations().integerValue(), 1);
    EXPECT_EQ(part->totalOperations().integerValue(), 2);
    ASSERT_EQ(activities->added.size(), 1u);
    // One failure out of two still ends as Complete. Only an operation in which everything failed
    // is recorded as Failed.
    EXPECT_EQ(activities->added[0].status, VLActivityStatusComplete);
    EXPECT_EQ(records->resumes, 1);
    // The argument skips that many records: the song page and the operation are left out, which
    // leaves exactly the two polls.
    const auto polls = device.requests(2);
    ASSERT_EQ(polls.size(), 2u);
    for (const auto& p : polls) {
        EXPECT_EQ(p.endpoint, "getOperationStatus.psp");
        // The id was given by the device when it accepted the operation, and the part keeps it as
        // its progressID. Comparing the whole list also shows that a poll carries no other
        // parameter.
        EXPECT_EQ(p.rawParams(),
                  (std::vector<std::string>{"optID=" + std::to_string(part->progressID().integerValue())}));
    }
}

// No operation is started: the status is asked for directly, with an id this device never handed
// out. The notification says failed, while the activity says Complete and the batch's record is
// removed.
TEST_F(DeviceFileOperationsTest, AnOperationTheDeviceNoLongerKnowsCountsAsCompleteButIsReportedFailed) {
    auto batch = VLBatchOperation::create();
    batch->setOperationType(VLBatchOperationDelete);
    batch->setProgressID(4711);
    // The stored uid is made equal to that of the connection, so the record being followed up
    // belongs to the device that is now connected.
    records->storedUID = connection->uid;
    fileOperations()->getFileOperationStatusForBatchOperation(batch);
    ASSERT_TRUE(posted(kVLFileOperationsFailedNotification));
    EXPECT_EQ(device.requests().size(), 4u);  // the poll and its three retries
    ASSERT_EQ(activities->added.size(), 1u);
    EXPECT_EQ(activities->added[0].status, VLActivityStatusComplete);
    EXPECT_EQ(records->removed, (std::vector<VLBatchOperationPtr>{batch}));
}

TEST_F(DeviceFileOperationsTest, CreateFolderOutcomesReachTheMainThread) {
    auto api = fileOperations();
    api->createNewfolderWithPath("/static/Data/Holiday%20Plans");
    ASSERT_TRUE(posted(kVLCreateNewFolderFinishedNotification));
    // The folder exists by now, so the device refuses. The notification has the same name as for a
    // success, hence the wait for two of them; the outcome has to be read from userInfo.
    api->createNewfolderWithPath("/static/Data/Holiday%20Plans");
    ASSERT_TRUE(posted(kVLCreateNewFolderFinishedNotification, 2));

    ASSERT_EQ(activities->added.size(), 2u);
    EXPECT_EQ(activities->added[0].status, VLActivityStatusComplete);
    EXPECT_EQ(activities->added[1].status, VLActivityStatusFailed);
    // A success leaves the key out altogether instead of reporting zero failures, so its presence
    // is what marks a refusal.
    EXPECT_FALSE(notifications.posted[0].userInfo.contains(kVLActivityNotificationCreateFolderFailedKey));
    EXPECT_EQ(notifications.posted[1].userInfo[kVLActivityNotificationCreateFolderFailedKey]["failed"].integerValue(),
              1);
    EXPECT_EQ(notifications.onMainThread, (std::vector<bool>{true, true}));

    const auto record = device.requests();
    ASSERT_EQ(record.size(), 2u);  // one attempt each
    EXPECT_EQ(record[0].method, "POST");
    EXPECT_EQ(record[0].header("Accept"), "application/json");
    // The path was passed with %20 but stands decoded in the JSON: "Holiday%20Plans" becomes
    // "Holiday Plans". The urls of a copy, in contrast, keep their escapes.
    const pf::Value folders = pf::JSON::JSONObjectWithString(record[0].param("folders")->value);
    ASSERT_EQ(folders.count(), 1u);
    EXPECT_EQ(folders[0].stringValue(), "/static/Data/Holiday Plans");
}

TEST_F(DeviceFileOperationsTest, ARenameOnTheOldRevisionEndsWithTheDevicesReply) {
    const pf::Value songs = device.get("/getSong.psp?start=0&count=1&order=ASC&orderby=ALPHA").json();
    auto api = fileOperations();
    api->renameFileOrFolder(std::make_shared<FakeFile>(false, "a", songs["data"]["items"][0]["url"].stringValue()),
                            "New%20Name.wav");
    ASSERT_TRUE(posted(kVLRenameFileOrFolderFinishedNotification));
    EXPECT_FALSE(notifications.posted[0].userInfo.contains(kVLFetchContentErrorKey));
    // Index 0 after skipping the song page is the rename. The new name is decoded before it is
    // sent, so "New%20Name.wav" arrives with a plain space.
    EXPECT_EQ(device.requests(1)[0].param("newName")->value, "New Name.wav");

    // A refused rename ends under the same Finished name as a successful one; only the error
    // stored in userInfo tells them apart.
    api->renameFileOrFolder(std::make_shared<FakeFile>(false, "b", "/static/Data/Nothing%20Here.wav"), "c");
    ASSERT_TRUE(posted(kVLRenameFileOrFolderFinishedNotification, 2));
    const auto error = notifications.posted[1].userInfo[kVLFetchContentErrorKey].objectAs<pf::Error>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 404);
    // One song page, one rename that succeeded at once, and four attempts at the one that was
    // refused.
    EXPECT_EQ(device.requests().size(), 1u + 1u + 4u);
}

TEST_F(DeviceFileOperationsTest, MusicPlaylistsAreMadeAndDeletedWithTheDevicesCounts) {
    struct Delegate : VLGetPlaylistsAPIDelegate {
        int finished = 0;
        pf::Array items;
        void editMusicPlaylistListingAPIFinished() override { ++finished; }
        void playlistListingAPIFinished(const pf::Array& i, const pf::Value&) override { items = i; }
    };
    auto delegate = std::make_shared<Delegate>();
    // A recorder of its own, so that the size of its list counts playlist creations and nothing
    // else.
    NotificationRecorder changes({kVLMusicPlaylistCreateFinishedNotification});
    // Keeps each API object until the test ends. The requests finish later than the statement that
    // starts them, and the pointer returned by make() is gone by then.
    std::vector<std::shared_ptr<VLBaseWebServiceAPI>> alive;
    auto make = [&] {
        auto a = VLGetPlaylistsAPI::create();
        a->setDelegate(delegate);
        alive.push_back(a);
        return a;
    };
    pf::Dictionary songEntry;
    songEntry.set("url", "/static/Data/Music/Coastline.wav");
    make()->createCustomPlaylistWithName("Mine", {pf::Value(songEntry)});
    ASSERT_TRUE(pumpUntil([&] { return changes.posted.size() == 1; }));
    EXPECT_TRUE(changes.posted[0].userInfo.empty());
    // The same name again is refused by the device.
    make()->createCustomPlaylistWithName("Mine.m3u", {pf::Value(songEntry)});
    ASSERT_TRUE(pumpUntil([&] { return changes.posted.size() == 2; }));
    const auto refused = changes.posted[1].userInfo[kVLFetchContentErrorKey].objectAs<pf::Error>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code(), 95);

    make()->fetchPlaylistListing();
    // The playlist made above is one of the three. The refused second attempt added none.
    ASSERT_TRUE(pumpUntil([&] { return delegate->items.size() == 3; }));
    std::string mine;
    for (const pf::Value& p : delegate->items) {
        // The device chooses the url of a new playlist, so the owner id is used to find it among
        // those the device already had.
        if (p["ownerId"].stringValue() == ownership->owner) mine = p["url"].stringValue();
    }
    ASSERT_FALSE(mine.empty());

    pf::Dictionary own, other;
    own.set("url", mine);
    // A url the device has no playlist for, which supplies the one failure in the counts below.
    other.set("url", "/static/Data/Music/Gone.m3u");
    auto batch = VLBatchOperation::create();
    batch->setOperationType(VLBatchOperationDeleteMusicPlaylists);
    batch->setItems({pf::Value(own), pf::Value(other)});
    make()->deleteCustomPlaylistsForBatch(batch);
    // The clock is not advanced here: the counts arrive with the reply to the deletion itself,
    // without a status poll.
    ASSERT_TRUE(posted(kVLFileOperationsFinishedNotification));
    EXPECT_EQ(batch->totalOperations().integerValue(), 2);
    EXPECT_EQ(batch->failedOperations().integerValue(), 1);
    EXPECT_EQ(batch->completedOperations().integerValue(), 1);
    // The last recorded request still being the deletion confirms that no poll followed it.
    const auto sent = device.requests().back();
    EXPECT_EQ(sent.endpoint, "deletePlaylist.psp");
    const pf::Value doc = pf::JSON::JSONObjectWithString(sent.param("playlist")->value);
    EXPECT_EQ(doc["data"]["count"].integerValue(), 2);
    EXPECT_EQ(doc["data"]["items"][0].stringValue(), mine);
    EXPECT_EQ(sent.param("ownerId")->value, ownership->owner);
}

}  // namespace
