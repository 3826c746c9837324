// The streaming manager's receiver queue: the app's items turned into Cast
// descriptions and handed to a receiver of the in-memory Cast model, and the
// answers without a Cast receiver.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "platform/media/cast/CastSimulatedReceiver.h"
#include "tests/app/casting/StreamingTestSupport.h"

namespace {

using namespace streamingtest;

// Adds item builders and a connected receiver to the shared fixture. A test calls
// connectReceiver(), gives the manager items, may read the requests at once, and runs
// settleQueue() before it looks at results that depend on the receiver's answers.
class StreamingQueueTest : public StreamingTest {
protected:
    // Artist, album and thumbnail are optional so that a test can tell a missing value from an
    // empty one. The title is fixed, and songs are told apart by their URL.
    std::shared_ptr<VLMusicSongItem> queueSong(const std::string& url, std::optional<std::string> artist = "A",
                                               std::optional<std::string> album = "B",
                                               std::optional<std::string> thumb = std::nullopt) {
        auto s = VLMusicSongItem::musicSongItem(main());
        s->setUrl(url);
        s->setTitle("Coastline");
        s->setArtist(std::move(artist));
        s->setAlbum(std::move(album));
        s->setThumbUrl(std::move(thumb));
        return s;
    }
    // The thumbnail address is made from the video's own: "/v/a.mp4" gets "/v/a.mp4.jpg".
    std::shared_ptr<VLVideoItem> queueVideo(const std::string& url) {
        auto v = VLVideoItem::videoItem(main());
        v->setUrl(url);
        v->setThumbUrl(url + ".jpg");
        v->setTitle("Holiday");
        return v;
    }
    // Photos cannot be queued. They are mixed into lists to show that they are dropped.
    std::shared_ptr<VLPhotoItem> queuePhoto(const std::string& url) {
        auto p = VLPhotoItem::photoItem(main());
        p->setUrl(url);
        p->setTitle("Beach");
        return p;
    }

    // Call this inside ASSERT_NO_FATAL_FAILURE: a failed ASSERT here returns only from this
    // helper, and the test would carry on without a usable receiver. The receiver must exist
    // before discover(), and its log is cleared last so that tests see only their own requests.
    void connectReceiver() {
        receiver = pf::CastReceiverModel::shared().addReceiver("Kitchen", "Chromecast Ultra");
        receiver->setFetchesMedia(false);
        discover();
        pf::CastReceiverModel::shared().release();
        settle();
        auto offered = manager->availableDevices();
        ASSERT_EQ(offered.size(), 1u);
        manager->connectToDevice(offered[0]);
        settleQueue();
        ASSERT_TRUE(manager->hasQueueCapabilities());
        receiver->clearLog();
    }
    // One answer can lead to further requests, so releasing and settling repeat until nothing is
    // pending. The limit of 100 rounds turns an endless exchange into a failed expectation and not
    // a hanging test.
    static void settleQueue() {
        for (int i = 0; i < 100 && pf::CastReceiverModel::shared().pendingCount(); ++i) {
            pf::CastReceiverModel::shared().release();
            settle();
        }
    }
    // Requests are logged when they are sent, so this can be read before settleQueue(). Tests use
    // that to check a request apart from its answer.
    std::vector<pf::Dictionary> loads() const { return receiver->mediaRequests("QUEUE_LOAD"); }

    std::shared_ptr<pf::CastSimulatedReceiver> receiver;
};

TEST_F(StreamingQueueTest, WithoutACastReceiverEveryOperationAnswersNoAndTouchesNothing) {
    // The second round shows that a connected TV is no substitute for a Cast receiver: the answers
    // must be the same, and the TV's log, emptied after connecting, must stay empty.
    for (bool tvConnected : {false, true}) {
        SCOPED_TRACE(tvConnected ? "a TV connected" : "nothing connected");
        if (tvConnected) {
            auto tv = addTV("Den");
            discover();
            connectTV(tv);
            devices().clearLog();
        }
        std::vector<std::string> answers;
        // Builds a handler that records its own name with the result. The shared list then shows
        // that each handler ran once and in call order, and it is compared without settling, so
        // the answers come before the calls return.
        auto completion = [&](const char* name) {
            return [&answers, name](bool ok) { answers.push_back(std::string(name) + (ok ? " YES" : " NO")); };
        };
        const VLStreamingManager::Items items{queueSong("/m/a.mp3")};
        manager->playItems(
            items, 0, [&] { answers.push_back("play success"); },
            [&](const pf::ErrorPtr& e) { answers.push_back(e ? "play error" : "play failure"); });
        manager->enqueueItems(
            items, [&] { answers.push_back("enqueue success"); },
            [&](const pf::ErrorPtr& e) { answers.push_back(e ? "enqueue error" : "enqueue failure"); });
        manager->playNextQueueItemWithCompletion(completion("next"));
        manager->playPreviousQueueItemWithCompletion(completion("previous"));
        manager->playQueueItemAtIndex(1, completion("jump"));
        manager->queueMoveItemFromIndex(0, 1, completion("move"));
        manager->queueRemoveItemAtIndex(0, completion("remove"));
        manager->setRepeatMode(3, completion("repeat"));
        // The exception among the operations: removing everything from a queue that does not exist
        // counts as a success.
        manager->queueRemoveItemsWithSuccess([&] { answers.push_back("remove all success"); },
                                             [&](const pf::ErrorPtr&) { answers.push_back("remove all failure"); });
        // Absent handlers are fine.
        manager->playItems(items, 0, nullptr, nullptr);
        manager->playNextQueueItemWithCompletion(nullptr);
        EXPECT_EQ(answers,
                  (std::vector<std::string>{"play failure", "enqueue failure", "next NO", "previous NO", "jump NO",
                                            "move NO", "remove NO", "repeat NO", "remove all success"}));
        EXPECT_FALSE(manager->hasQueueCapabilities());
        EXPECT_FALSE(manager->hasQueueInfoCapabilities());
        // The largest signed 64-bit value means that there is no current item. Zero would be
        // mistaken for the first entry.
        EXPECT_EQ(manager->currentItemIdx(), 9223372036854775807LL);
        EXPECT_EQ(manager->queueItemsCount(), 0u);
        EXPECT_FALSE(manager->queueItemInfoForIndex(0));
        EXPECT_TRUE(devices().callLog().empty());
        EXPECT_TRUE(neighbours->viewed.empty());
    }
}

TEST_F(StreamingQueueTest, OnlySongsAndVideosAreQueuedAndTheIndexCountsInTheShortenedList) {
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    int successes = 0;
    // The photo is dropped, which leaves the song at 0 and the video at 1. The start index 1 is
    // not adjusted, so the video starts, although index 1 of the given list was the song.
    manager->playItems(
        {queuePhoto("/p/a.png"), queueSong("/m/a.mp3", "A", "B", "/m/a.jpg"), queueVideo("/v/a.mp4")}, 1,
        [&] { ++successes; }, nullptr);
    ASSERT_EQ(loads().size(), 1u);
    const pf::Value load(loads()[0]);
    ASSERT_EQ(load["items"].count(), 2u);
    EXPECT_EQ(load["startIndex"].integerValue(), 1) << "passed on unchanged";
    const auto song = load["items"][0]["media"];
    EXPECT_EQ(song["contentId"].stringValue(), "http://10.0.0.5/m/a.mp3");
    EXPECT_EQ(song["metadata"]["metadataType"].integerValue(), 3);
    EXPECT_EQ(song["metadata"]["title"].stringValue(), "Coastline");
    EXPECT_EQ(song["metadata"]["subtitle"].stringValue(), "A - B");
    EXPECT_EQ(song["metadata"]["images"][0]["url"].stringValue(), "http://10.0.0.5/m/a.jpg");
    const auto video = load["items"][1]["media"];
    EXPECT_EQ(video["contentId"].stringValue(), "http://10.0.0.5/v/a.mp4");
    EXPECT_EQ(video["contentType"].stringValue(), "video/mp4");
    EXPECT_EQ(video["metadata"]["metadataType"].integerValue(), 1);
    EXPECT_EQ(video["metadata"]["subtitle"].stringValue(), "Movie");
    settleQueue();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(manager->queueItemsCount(), 2u);
    EXPECT_EQ(manager->currentItemIdx(), 1);
}

// One view is counted for the whole list, and the start index 2 has no influence on which item
// that is.
TEST_F(StreamingQueueTest, TheFirstGivenItemIsCountedAsViewed) {
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    auto first = queueSong("/m/first.mp3");
    manager->playItems({first, queueSong("/m/second.mp3"), queueSong("/m/third.mp3")}, 2, nullptr, nullptr);
    ASSERT_EQ(neighbours->viewed.size(), 1u);
    auto viewed = std::dynamic_pointer_cast<VLBaseItem>(neighbours->viewed[0].object());
    ASSERT_TRUE(viewed);
    EXPECT_EQ(viewed->url(), "/m/first.mp3") << "the first item given, not the one at the start index";
    // Compares pointers, not contents: the notification must carry a separate object even though
    // the URL is the same.
    EXPECT_NE(viewed, std::static_pointer_cast<VLBaseItem>(first)) << "a plain item made from its dictionary";
}

// An empty artist or album counts as missing, so "" with "B" gives "B" without a dash. No receiver
// is connected here, as the description is built from the item alone.
TEST_F(StreamingQueueTest, SubtitlesOfSongsFollowArtistAndAlbum) {
    struct Case {
        std::optional<std::string> artist, album;
        const char* subtitle;  // empty: none sent
    };
    const Case cases[] = {{"A", "B", "A - B"}, {"A", std::nullopt, "A"}, {"", "B", "B"}, {std::nullopt, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtitle);
        auto media = manager->castMediaInformationForItem(queueSong("/m/a.mp3", c.artist, c.album));
        ASSERT_TRUE(media);
        // An absent subtitle becomes an empty text here, which lets the row without artist and
        // album use the same comparison.
        EXPECT_EQ(media->metadata()->stringForKey(pf::kCastMetadataKeySubtitle).value_or(""), c.subtitle);
    }
    EXPECT_FALSE(manager->castMediaInformationForItem(queuePhoto("/p/a.png")));
}

// The player state picks the request: an idle receiver gets QUEUE_LOAD starting at 0, a playing
// one QUEUE_INSERT. The queue has to settle between the two calls, since the manager learns that
// something plays only from the receiver's answer.
TEST_F(StreamingQueueTest, AnIdleReceiverStartsANewQueueAndAPlayingOneAppends) {
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    int successes = 0, failures = 0;
    manager->enqueueItems(
        {queueSong("/m/a.mp3"), queueSong("/m/b.mp3")}, [&] { ++successes; }, [&](const pf::ErrorPtr&) { ++failures; });
    ASSERT_EQ(loads().size(), 1u) << "nothing plays: a new queue";
    EXPECT_EQ(pf::Value(loads()[0])["startIndex"].integerValue(), 0);
    EXPECT_TRUE(receiver->mediaRequests("QUEUE_INSERT").empty());
    settleQueue();
    EXPECT_EQ(successes, 1);
    ASSERT_EQ(manager->chromecastDeviceController()->playerState(), VLStreamingPlayStatePlaying);

    manager->enqueueItems(
        {queuePhoto("/p/a.png"), queueVideo("/v/c.mp4")}, [&] { ++successes; },
        [&](const pf::ErrorPtr&) { ++failures; });
    // The photo is left out of the append as well, so one item is inserted and the queue grows
    // from 2 to 3.
    auto inserts = receiver->mediaRequests("QUEUE_INSERT");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_EQ(pf::Value(inserts[0])["items"].count(), 1u);
    EXPECT_EQ(loads().size(), 1u);
    settleQueue();
    EXPECT_EQ(successes, 2);
    EXPECT_EQ(manager->queueItemsCount(), 3u);

    // Has to be set before the append, because it applies to requests still to come.
    receiver->answerNextRequests(pf::CastSimulatedReceiver::Outcome::Fail);
    manager->enqueueItems(
        {queueSong("/m/d.mp3")}, [&] { ++successes; },
        [&](const pf::ErrorPtr& e) {
            ++failures;
            EXPECT_FALSE(e) << "the failure carries no error";
        });
    settleQueue();
    EXPECT_EQ(failures, 1) << "a refused append reaches the failure handler";
}

TEST_F(StreamingQueueTest, TooLongAListKeepsTheItemsAroundTheStart) {
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    VLStreamingManager::Items items;
    // The number in each URL is the item's place in the full list, so it can still be recognised
    // after the list is cut.
    for (int i = 0; i < 150; ++i) items.push_back(queueSong("/m/" + std::to_string(i) + ".mp3"));
    manager->playItems(items, 120, nullptr, nullptr);
    ASSERT_EQ(loads().size(), 1u);
    const pf::Value load(loads()[0]);
    ASSERT_EQ(load["items"].count(), 100u);
    // The index counts in the shortened list, so 120 would lie outside its 100 entries. It is read
    // from the request and used to look up the item: the test fixes which song starts, not where
    // the kept range begins.
    const long start = load["startIndex"].integerValue();
    EXPECT_EQ(load["items"][static_cast<std::size_t>(start)]["media"]["contentId"].stringValue(),
              "http://10.0.0.5/m/120.mp3")
        << "the tapped item is still the one started";
    settleQueue();
    // Drops the earlier load from the log. The receiver is playing by now, so the same 150 items
    // go out as an insert, which is cut to 100 too.
    receiver->clearLog();
    manager->enqueueItems(items, nullptr, nullptr);
    ASSERT_EQ(receiver->mediaRequests("QUEUE_INSERT").size(), 1u);
    EXPECT_EQ(pf::Value(receiver->mediaRequests("QUEUE_INSERT")[0])["items"].count(), 100u);
}

TEST_F(StreamingQueueTest, ItemInformationLeavesOutWhatIsEmpty) {
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    manager->playItems(
        {queueSong("/m/bare.mp3", std::nullopt, std::nullopt), queueSong("/m/full.mp3", "A", "B", "/t.jpg")}, 0,
        nullptr, nullptr);
    settleQueue();
    auto bare = manager->queueItemInfoForIndex(0);
    ASSERT_TRUE(bare);
    // Comparing the complete key list shows that subtitle and thumbnail are left out altogether
    // and not sent as empty values.
    EXPECT_EQ(bare->keys(), (std::vector<std::string>{"title", "type"}));
    EXPECT_EQ((*bare)["title"].stringValue(), "Coastline");
    EXPECT_EQ((*bare)["type"].stringValue(), "audio/mpeg");
    auto full = manager->queueItemInfoForIndex(1);
    ASSERT_TRUE(full);
    EXPECT_EQ((*full)["subtitle"].stringValue(), "A - B");
    auto thumb = std::dynamic_pointer_cast<pf::URL>((*full)["thumbnail"].object());
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->absoluteString(), "http://10.0.0.5/t.jpg");
    // The queue holds entries 0 and 1, so index 2 is just past the end and gives nothing.
    EXPECT_FALSE(manager->queueItemInfoForIndex(2));
}

TEST_F(StreamingQueueTest, AFiveItemQueueIsSteppedMovedAndRepeatedOnTheReceiver) {
    ASSERT_NO_FATAL_FAILURE(connectReceiver());
    VLStreamingManager::Items items;
    for (int i = 0; i < 5; ++i) items.push_back(queueSong("/m/" + std::to_string(i) + ".mp3"));
    std::vector<std::int64_t> indexes;
    // The handler asks the observed object for the value and ignores the change dictionary. Once
    // the queue has loaded, the first index reported must be 0.
    auto observation = manager->observe("currentItemIdx", 0, [&](pf::Observable* o, const pf::Dictionary&) {
        indexes.push_back(o->valueForKey("currentItemIdx").integerValue());
    });
    std::vector<bool> answers;
    auto record = [&](bool ok) { answers.push_back(ok); };
    // The current index goes from 0 to 1 with next, to 3 with the jump and to 2 with previous.
    // Each step settles first, because the following one starts from the index the receiver has
    // confirmed.
    manager->playItems(items, 0, nullptr, nullptr);
    settleQueue();
    manager->playNextQueueItemWithCompletion(record);
    settleQueue();
    EXPECT_EQ(manager->currentItemIdx(), 1);
    manager->playQueueItemAtIndex(3, record);
    settleQueue();
    manager->playPreviousQueueItemWithCompletion(record);
    settleQueue();
    EXPECT_EQ(manager->currentItemIdx(), 2);
    // Taken before the move, so ids[0] is the entry that index 0 stood for when the move was asked
    // for. The receiver is addressed by item ID, not by position.
    const auto ids = receiver->queueItemIDs();
    manager->queueMoveItemFromIndex(0, 4, record);
    settleQueue();
    // Moving entry 0 towards the end shifts song 2 from index 2 to 1, so this removes the item
    // that was current, and four of five remain.
    manager->queueRemoveItemAtIndex(1, record);
    settleQueue();
    manager->setRepeatMode(3, record);
    settleQueue();
    EXPECT_EQ(manager->repeatMode(), 3u);
    // One answer each for next, jump, previous, move, remove and repeat makes six. The load adds a
    // seventh message to the receiver's log but no answer, as it was given no handlers.
    EXPECT_EQ(answers, std::vector<bool>(6, true));
    EXPECT_EQ(receiver->messageTypes(),
              (std::vector<std::string>{"QUEUE_LOAD", "QUEUE_UPDATE", "QUEUE_UPDATE", "QUEUE_UPDATE", "QUEUE_REORDER",
                                        "QUEUE_REMOVE", "QUEUE_UPDATE"}));
    const auto reorder = receiver->mediaRequests("QUEUE_REORDER");
    ASSERT_EQ(reorder.size(), 1u);
    EXPECT_EQ(pf::Value(reorder[0])["itemIds"][0].integerValue(), ids[0]);
    EXPECT_EQ(manager->queueItemsCount(), 4u);
    ASSERT_FALSE(indexes.empty());
    EXPECT_EQ(indexes.front(), 0);

    int removedAll = 0;
    // With a receiver connected, success has to mean more than an answer: the queue must really be
    // empty afterwards.
    manager->queueRemoveItemsWithSuccess([&] { ++removedAll; }, nullptr);
    settleQueue();
    EXPECT_EQ(removedAll, 1);
    EXPECT_EQ(manager->queueItemsCount(), 0u);
}

}  // namespace
