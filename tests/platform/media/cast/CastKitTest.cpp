// The Cast sender kit over the in-memory receiver model: what it sends, and
// what it makes of what receivers answer.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/media/cast/CastConstants.h"
#include "platform/media/cast/CastDeviceManager.h"
#include "platform/media/cast/CastDeviceScanner.h"
#include "platform/media/cast/CastMediaControlChannel.h"
#include "platform/media/cast/CastReceiverModel.h"
#include "platform/media/cast/CastSimulatedReceiver.h"
#include "platform/media/cast/CastTextChannel.h"

namespace {

// The model is shared by the whole process, so the fixture resets it both before and after each
// test.
pf::CastReceiverModel& kitModel() {
    return pf::CastReceiverModel::shared();
}

/// Releases and runs until nothing waits.
void kitSettle() {
    // Delivering a message can make the kit or the receiver send another, so release and main loop
    // alternate until the model is empty. The limit of 1000 rounds keeps an endless exchange from
    // hanging the test.
    for (int round = 0; round < 1000 && kitModel().pendingCount() > 0; ++round) {
        kitModel().release();
        pf::test::runUntilIdle();
    }
}

// Listens to the scanner, the manager and both channels at once and turns their callbacks into
// short lines in one log. Sharing the log lets a test check the order of events across these
// objects, not just that they happened.
class KitEvents : public pf::CastDeviceScannerListener,
                  public pf::CastDeviceManagerDelegate,
                  public pf::CastMediaControlChannelDelegate,
                  public pf::CastTextChannelDelegate {
public:
    void deviceDidComeOnline(const pf::CastDevicePtr& device) override {
        log.push_back("online " + device->friendlyName());
    }
    void deviceDidGoOffline(const pf::CastDevicePtr& device) override {
        log.push_back("offline " + device->friendlyName());
    }
    using pf::CastTextChannelDelegate::didConnect;
    // Declaring this overload would hide the text channel's didConnect, which is why the using
    // declaration above brings that one back.
    void didConnect(const Manager&) override { log.push_back("connected"); }
    void didFailToConnectWithError(const Manager&, const pf::ErrorPtr&) override { log.push_back("connect failed"); }
    void didConnectToCastApplication(const Manager&, const pf::CastApplicationMetadataPtr& metadata,
                                     const std::string& sessionID, bool) override {
        log.push_back("application " + metadata->applicationID() + " " + sessionID);
    }
    void didFailToConnectToApplicationWithError(const Manager&, const pf::ErrorPtr&) override {
        log.push_back("launch failed");
    }
    void didDisconnectWithError(const Manager&, const pf::ErrorPtr& error) override {
        // A null error marks a disconnection that was asked for; one with an error is logged as a
        // loss.
        log.push_back(error ? "lost" : "disconnected");
    }
    void didDisconnectFromApplicationWithError(const Manager&, const pf::ErrorPtr&) override {
        log.push_back("application gone");
    }
    void volumeDidChangeToLevel(const Manager&, float level, bool muted) override {
        // The level is a fraction, logged as a whole percentage with the rest cut off: 1.0 gives
        // "volume 100".
        log.push_back("volume " + std::to_string(static_cast<int>(level * 100)) + (muted ? " muted" : ""));
    }
    void didUpdateStatus(const Channel&) override { log.push_back("status"); }
    void didCompleteLoadWithSessionID(const Channel&, long) override { log.push_back("loaded"); }
    void didFailToLoadMediaWithError(const Channel&, const pf::ErrorPtr& error) override {
        log.push_back("load failed " + std::to_string(error->code()));
    }
    void requestDidCompleteWithID(const Channel&, long id) override { log.push_back("done " + std::to_string(id)); }
    void didCancelRequestWithID(const Channel&, long id) override { log.push_back("cancelled " + std::to_string(id)); }
    void didReplaceRequestWithID(const Channel&, long id) override { log.push_back("replaced " + std::to_string(id)); }
    void requestDidFailWithID(const Channel&, long id, const pf::ErrorPtr&) override {
        log.push_back("failed " + std::to_string(id));
    }
    void didReceiveTextMessage(const std::shared_ptr<pf::CastTextChannel>&, const std::string& message,
                               const std::string& space) override {
        log.push_back("text " + message + " on " + space);
    }

    // Hands over the log and leaves it empty, so the next check sees just what happened since.
    // Helpers also call it to throw away the events of their own setup.
    std::vector<std::string> take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};

// Gives each test one simulated receiver, a listener and a hand-driven clock. Tests that need a
// running application call launch() first, and those that need a media session then call queueOf()
// or load something themselves.
class CastKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        kitModel().reset();
        receiver = kitModel().addReceiver("Den", "Chromecast");
        // The songs' URLs are not served by these tests, so the receiver must accept them without
        // fetching.
        receiver->setFetchesMedia(false);
        events = std::make_shared<KitEvents>();
    }
    // The manager and media channel are let go before the model is emptied. The last run of the
    // main loop uses up callbacks still posted, so that they cannot reach the next test.
    void TearDown() override {
        manager.reset();
        media.reset();
        receiver.reset();
        kitModel().reset();
        pf::test::runUntilIdle();
    }

    /// Connected to the application "APP" with a media channel and a text channel.
    void launch() {
        // The order matters: the connection has to settle before an application can be launched,
        // and the launch has to settle before the channels are added.
        manager = pf::CastDeviceManager::create(receiver->device(), "com.example.sender");
        manager->setDelegate(events);
        manager->connect();
        kitSettle();
        ASSERT_NE(manager->launchApplication("APP"), pf::kCastInvalidRequestID);
        kitSettle();
        media = pf::CastMediaControlChannel::create();
        media->setDelegate(events);
        text = pf::CastTextChannel::create("urn:x-cast:com.example.app");
        text->setDelegate(events);
        ASSERT_TRUE(manager->addChannel(media));
        ASSERT_TRUE(manager->addChannel(text));
        // No settling is needed here: a channel added while the application runs is connected at
        // once.
        ASSERT_TRUE(media->isConnected());
        // Clearing both logs lets a test compare against exact lists without the traffic of the
        // setup.
        events->take();
        receiver->clearLog();
    }
    /// A queue of `count` songs on the receiver, settled.
    void queueOf(int count) {
        // Needs launch() first, since it sends through the media channel. It leaves a media
        // session in place, which play, pause and the queue edits require.
        std::vector<pf::CastQueueItemPtr> items;
        for (int i = 0; i < count; ++i) items.push_back(song(i));
        ASSERT_NE(media->queueLoadItems(items, 0, pf::kCastMediaRepeatModeUnchanged), pf::kCastInvalidRequestID);
        kitSettle();
        ASSERT_TRUE(media->mediaStatus());
        events->take();
        receiver->clearLog();
    }
    // The index goes into the URL, so songs can be told apart, and the final 2 is the preload
    // time. No item ID is passed; tests read the IDs from the receiver's queue after loading.
    static pf::CastQueueItemPtr song(int i) {
        return pf::CastQueueItem::create(
            pf::CastMediaInformation::create("http://127.0.0.1:9/" + std::to_string(i) + ".mp3",
                                             pf::kCastMediaStreamTypeNone, "audio/mp3", nullptr, 0),
            true, 0, 2);
    }
    // Call this after a request has gone out, as the list is empty after clearLog() and back()
    // needs an element. Requests are listed as soon as they are sent, before the answer is
    // released.
    pf::Dictionary lastMediaRequest() const { return receiver->mediaRequests().back(); }

    // Playback time moves just when a test advances this clock, which makes exact position checks
    // possible.
    pf::test::ManualClockScope clock;
    std::shared_ptr<pf::CastSimulatedReceiver> receiver;
    std::shared_ptr<KitEvents> events;
    // The manager and the channels stay null until launch() or the test itself creates them.
    pf::CastDeviceManagerPtr manager;
    pf::CastMediaControlChannelPtr media;
    pf::CastTextChannelPtr text;
};

TEST_F(CastKitTest, NothingArrivesUntilItIsReleased) {
    auto scanner = pf::CastDeviceScanner::create();
    scanner->addListener(events);
    scanner->startScan();
    // Running the main loop alone must not be enough: the model holds back the news of the
    // receiver until it is released.
    pf::test::runUntilIdle();
    EXPECT_TRUE(events->log.empty());
    EXPECT_TRUE(scanner->devices().empty());
    kitSettle();
    EXPECT_EQ(events->take(), std::vector<std::string>{"online Den"});
    ASSERT_EQ(scanner->devices().size(), 1u);

    // Both changes happen before anything is released, yet each is reported, in order, instead of
    // the two cancelling out.
    auto attic = kitModel().addReceiver("Attic", "Chromecast Audio");
    kitModel().removeReceiver(attic);
    kitSettle();
    EXPECT_EQ(events->take(), (std::vector<std::string>{"online Attic", "offline Attic"}));

    manager = pf::CastDeviceManager::create(receiver->device(), "com.example.sender");
    manager->setDelegate(events);
    manager->connect();
    // The call returns while the connection is still under way; the delegate hears of success
    // after the release.
    EXPECT_EQ(manager->connectionState(), pf::CastDeviceManager::ConnectionState::Connecting);
    kitSettle();
    EXPECT_EQ(events->take(), std::vector<std::string>{"connected"});
    const long launch = manager->launchApplication("APP");
    ASSERT_NE(launch, pf::kCastInvalidRequestID);
    EXPECT_FALSE(manager->isConnectedToApplication());
    // Exactly one message is waiting, and it alone causes both the application event and the
    // volume event checked below.
    ASSERT_EQ(kitModel().release(), 1u);
    pf::test::runUntilIdle();
    const auto launched = events->take();
    ASSERT_EQ(launched.size(), 2u);
    // Finding the text at position 0 is a prefix test, which leaves the end of the session ID
    // open.
    EXPECT_EQ(launched[0].rfind("application APP session-", 0), 0u);
    EXPECT_EQ(launched[1], "volume 100") << "the receiver's volume comes with its status";
    EXPECT_EQ(receiver->runningApplicationID(), "APP");
}

TEST_F(CastKitTest, TheQueueRequestsCarryTheProtocolsFields) {
    launch();
    std::vector<pf::CastQueueItemPtr> items{song(0), song(1), song(2)};
    const long load = media->queueLoadItems(items, 1, pf::kCastMediaRepeatModeUnchanged);
    ASSERT_NE(load, pf::kCastInvalidRequestID);
    // Read before settling, so this is the request as sent, not a result of the receiver's answer.
    pf::Dictionary sent = lastMediaRequest();
    EXPECT_EQ(sent["type"].stringValue(), "QUEUE_LOAD");
    EXPECT_EQ(sent["requestId"].integerValue(), load);
    EXPECT_EQ(sent["startIndex"].integerValue(), 1);
    // "Unchanged" is expressed by leaving the field out, not by sending a value for it.
    EXPECT_FALSE(sent.contains("repeatMode"));
    EXPECT_EQ(sent["items"].count(), 3u);
    kitSettle();
    // The new status is reported before the request is done, so a delegate told of completion can
    // already read the new state.
    EXPECT_EQ(events->take(), (std::vector<std::string>{"status", "done " + std::to_string(load)}));
    const std::vector<long> ids = receiver->queueItemIDs();
    ASSERT_EQ(ids.size(), 3u);
    // Start index 1 makes the second of the three items the current one.
    EXPECT_EQ(receiver->currentItemID(), ids[1]);
    const long session = media->mediaStatus()->mediaSessionID;

    // A second load replaces the queue instead of adding to it, so the item IDs must be read again
    // before the edits below.
    ASSERT_NE(media->queueLoadItems(items, 0, pf::kCastMediaRepeatModeAll), pf::kCastInvalidRequestID);
    EXPECT_EQ(lastMediaRequest()["repeatMode"].stringValue(), "REPEAT_ALL");
    kitSettle();

    struct Case {
        // A callable, because a request must go out when its case is reached in the loop, not
        // while the table is being built.
        std::function<long()> request;
        pf::Dictionary expected;  // fields besides requestId and mediaSessionId
        std::vector<std::string> absent;
    };
    // Ids of the queue as it stands: none of them goes before the last case.
    const std::vector<long> q = receiver->queueItemIDs();
    ASSERT_EQ(q.size(), 3u);
    // The cases build on one another, so their order matters. Calling the inserted songs x and y,
    // the queue goes from q0 q1 q2 to q0 q1 q2 x, then y q0 q1 q2 x. Moving q0 to the end gives y
    // q1 q2 x q0, moving q2 gives y q2 q1 x q0, and the removal leaves y q2 x. An invalid ID as
    // the place to insert means the end, sent by omitting insertBefore.
    const std::vector<Case> cases = {
        {[&] { return media->queueInsertItems({song(7)}, pf::kCastMediaQueueInvalidItemID); },
         {{"type", "QUEUE_INSERT"}},
         {"insertBefore"}},
        {[&] { return media->queueInsertItems({song(8)}, q[0]); },
         {{"type", "QUEUE_INSERT"}, {"insertBefore", q[0]}},
         {}},
        {[&] { return media->queueJumpToItemWithID(q[2]); },
         {{"type", "QUEUE_UPDATE"}, {"currentItemId", q[2]}},
         {"repeatMode"}},
        {[&] { return media->queueSetRepeatMode(pf::kCastMediaRepeatModeSingle); },
         {{"type", "QUEUE_UPDATE"}, {"repeatMode", "REPEAT_SINGLE"}},
         {"currentItemId"}},
        {[&] { return media->queueMoveItemWithID(q[0], pf::kCastMediaQueueInvalidItemID); },
         {{"type", "QUEUE_REORDER"}, {"itemIds", pf::Array{pf::Value(q[0])}}},
         {"insertBefore"}},
        {[&] { return media->queueMoveItemWithID(q[2], q[1]); },
         {{"type", "QUEUE_REORDER"}, {"itemIds", pf::Array{pf::Value(q[2])}}, {"insertBefore", q[1]}},
         {}},
        {[&] {
             return media->queueRemoveItemsWithIDs({q[0], q[1]});
         },
         {{"type", "QUEUE_REMOVE"}, {"itemIds", pf::Array{pf::Value(q[0]), pf::Value(q[1])}}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected["type"].stringValue());
        // Counting first proves that the call sent exactly one message and that lastMediaRequest()
        // does not return an older one.
        const std::size_t before = receiver->mediaRequests().size();
        const long id = c.request();
        ASSERT_NE(id, pf::kCastInvalidRequestID);
        ASSERT_EQ(receiver->mediaRequests().size(), before + 1);
        sent = lastMediaRequest();
        EXPECT_EQ(sent["requestId"].integerValue(), id);
        EXPECT_EQ(sent["mediaSessionId"].integerValue(), media->mediaStatus()->mediaSessionID);
        for (const auto& [key, value] : c.expected) EXPECT_EQ(sent[key], value) << key;
        for (const auto& key : c.absent) EXPECT_FALSE(sent.contains(key)) << key;
        kitSettle();
        // Status events may come first, so just the last event is compared.
        EXPECT_EQ(events->take().back(), "done " + std::to_string(id)) << "the receiver acted on it";
    }
    EXPECT_NE(session, 0);
    // The receiver's queue after them: y (before q0), then q2 before q1, the rest removed.
    const std::vector<long> after = receiver->queueItemIDs();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1], q[2]);
    // The jump to q2 still holds after the later moves and removals around it.
    EXPECT_EQ(receiver->currentItemID(), q[2]);
    EXPECT_EQ(receiver->repeatMode(), pf::kCastMediaRepeatModeSingle);
}

// Requests that make no sense are turned down at the call itself, by an invalid ID, with nothing
// sent and no callback to wait for.
TEST_F(CastKitTest, WhatTheProtocolCannotCarryIsNotSent) {
    launch();
    EXPECT_EQ(media->play(), pf::kCastInvalidRequestID) << "no media session yet";
    EXPECT_EQ(media->queueJumpToItemWithID(4), pf::kCastInvalidRequestID);
    // An empty list has no item to start with, and in the next line index 1 is out of range for a
    // list of one, where 0 is the sole valid start.
    EXPECT_EQ(media->queueLoadItems({}, 0, 0), pf::kCastInvalidRequestID);
    EXPECT_EQ(media->queueLoadItems({song(0)}, 1, 0), pf::kCastInvalidRequestID);
    queueOf(2);
    // A request to change nothing would have no field to carry, so "unchanged" is valid when
    // loading but not here.
    EXPECT_EQ(media->queueSetRepeatMode(pf::kCastMediaRepeatModeUnchanged), pf::kCastInvalidRequestID);
    EXPECT_EQ(media->queueJumpToItemWithID(pf::kCastMediaQueueInvalidItemID), pf::kCastInvalidRequestID);
    EXPECT_EQ(media->queueRemoveItemsWithIDs({}), pf::kCastInvalidRequestID);
    // Here the request itself is valid but the receiver refuses the message, and the caller sees
    // the same invalid ID. The refusal covers one message, so the second play() goes through.
    receiver->refuseRequests(1);
    EXPECT_EQ(media->play(), pf::kCastInvalidRequestID);
    EXPECT_EQ(receiver->refusedCount(), 1);
    // The log was cleared by queueOf(), so its being empty also shows that the three calls before
    // the refusal sent nothing.
    EXPECT_TRUE(receiver->mediaRequests().empty());
    EXPECT_NE(media->play(), pf::kCastInvalidRequestID);
}

TEST_F(CastKitTest, EachAnswerOfTheReceiverReachesItsRequest) {
    launch();
    queueOf(2);
    using Outcome = pf::CastSimulatedReceiver::Outcome;
    struct Case {
        Outcome outcome;
        const char* heard;
    };
    // The same pause request is answered in four ways, and each must end in its own callback with
    // the ID that pause() returned.
    for (const Case& c : {Case{Outcome::Complete, "done "}, Case{Outcome::Cancel, "cancelled "},
                          Case{Outcome::Replace, "replaced "}, Case{Outcome::Fail, "failed "}}) {
        receiver->answerNextRequests(c.outcome);
        const long id = media->pause();
        ASSERT_NE(id, pf::kCastInvalidRequestID);
        kitSettle();
        EXPECT_EQ(events->take().back(), c.heard + std::to_string(id));
    }
    receiver->failNextLoad();
    ASSERT_NE(media->loadMedia(song(3)->mediaInformation(), true, 0), pf::kCastInvalidRequestID);
    kitSettle();
    // A failed load is reported through the load callback alone, with its code, and not a second
    // time as a failed request.
    EXPECT_EQ(events->take(), std::vector<std::string>{"load failed 30"});
}

TEST_F(CastKitTest, WhatTheReceiverSendsAmissIsDroppedOrFailsItsRequest) {
    launch();
    queueOf(2);
    // Kept as a pointer, so the comparison below shows that the status object was not even
    // replaced by an equal one.
    const pf::CastMediaStatusPtr status = media->mediaStatus();
    const std::string space = pf::kCastMediaNamespace;
    // In turn: text that is not JSON, an unknown type, a status that is not a list, an entry with
    // nothing but a session ID, and bytes that are not valid UTF-8. None answers a request, so all
    // are dropped without an event.
    for (const char* payload : {"not json", "{\"type\":\"SOMETHING_NEW\"}", "{\"type\":\"MEDIA_STATUS\",\"status\":7}",
                                "{\"type\":\"MEDIA_STATUS\",\"status\":[{\"mediaSessionId\":1}]}", "\xff\xfe"}) {
        SCOPED_TRACE(payload);
        receiver->sendMessage(space, payload);
        kitSettle();
        EXPECT_TRUE(events->take().empty());
        EXPECT_EQ(media->mediaStatus(), status) << "the last good status stays";
    }
    // An unreadable receiver status must not be taken as news that the application has stopped.
    receiver->sendMessage(pf::kCastReceiverNamespace, "{\"type\":\"RECEIVER_STATUS\",\"status\":null}");
    receiver->sendMessage(pf::kCastReceiverNamespace, "][");
    kitSettle();
    EXPECT_TRUE(events->take().empty());
    EXPECT_TRUE(manager->isConnectedToApplication());

    // A malformed answer to a request still out fails that request.
    receiver->answerNextRequests(pf::CastSimulatedReceiver::Outcome::Unanswered);
    const long id = media->requestStatus();
    // The session ID is text where a number is needed, but the request ID is readable, so the
    // failure can be tied to its request instead of leaving it waiting.
    receiver->sendMessage(space, "{\"type\":\"MEDIA_STATUS\",\"requestId\":" + std::to_string(id) +
                                     ",\"status\":[{\"mediaSessionId\":\"x\",\"playerState\":\"IDLE\"}]}");
    kitSettle();
    EXPECT_EQ(events->take(), std::vector<std::string>{"failed " + std::to_string(id)});
}

TEST_F(CastKitTest, TextsGoToTheChannelOfTheirNamespace) {
    launch();
    receiver->sendMessage("urn:x-cast:com.example.app", "hello");
    // No channel was added for this namespace, so the message is dropped and the log holds a
    // single text.
    receiver->sendMessage("urn:x-cast:com.example.other", "hello");
    kitSettle();
    EXPECT_EQ(events->take(), std::vector<std::string>{"text hello on urn:x-cast:com.example.app"});
}

TEST_F(CastKitTest, ThePositionMovesOnWhilePlaying) {
    launch();
    // A length of 60 seconds gives the position an upper bound to stop at; the load below starts
    // at 10.
    auto long_song = pf::CastMediaInformation::create("http://127.0.0.1:9/long.mp3", pf::kCastMediaStreamTypeNone,
                                                      "audio/mp3", nullptr, 60);
    ASSERT_NE(media->loadMedia(long_song, true, 10), pf::kCastInvalidRequestID);
    kitSettle();
    // The position is worked out from the last status and the time since: 10 + 5 = 15, then 10 +
    // 105 = 115, which is held at the length of 60.
    EXPECT_DOUBLE_EQ(media->approximateStreamPosition(), 10);
    clock.advance(5);
    EXPECT_DOUBLE_EQ(media->approximateStreamPosition(), 15);
    clock.advance(100);
    EXPECT_DOUBLE_EQ(media->approximateStreamPosition(), 60) << "not past the end";
    // Set before the pause so that the status coming back with the answer carries 20. While
    // paused, the 5 seconds that follow add nothing.
    receiver->setStreamPosition(20);
    ASSERT_NE(media->pause(), pf::kCastInvalidRequestID);
    kitSettle();
    clock.advance(5);
    EXPECT_DOUBLE_EQ(media->approximateStreamPosition(), 20) << "paused";
}

TEST_F(CastKitTest, TheEndOfTheConnectionGivesUpWhatIsStillOut) {
    launch();
    queueOf(1);
    // Leaves the pause request waiting, so there is something to give up when the connection ends.
    receiver->answerNextRequests(pf::CastSimulatedReceiver::Outcome::Unanswered);
    const long id = media->pause();
    ASSERT_TRUE(manager->leaveApplication());
    // The channel is cut off at once, without settling, and refuses new requests from then on.
    EXPECT_FALSE(media->isConnected());
    EXPECT_EQ(media->play(), pf::kCastInvalidRequestID);
    manager->disconnect();
    kitSettle();
    // The waiting request is cancelled rather than failed, and its owner hears of it before the
    // disconnection is reported.
    EXPECT_EQ(events->take(), (std::vector<std::string>{"cancelled " + std::to_string(id), "disconnected"}));
    EXPECT_EQ(receiver->messageTypes().back(), "CLOSE");
    EXPECT_EQ(receiver->connectedSenders(), 0u);

    // The same manager may connect again after a disconnect. The failure is reported to the
    // delegate even though it carries no error here.
    receiver->failNextConnect(nullptr);
    manager->connect();
    kitSettle();
    EXPECT_EQ(events->take(), std::vector<std::string>{"connect failed"});
}

}  // namespace
