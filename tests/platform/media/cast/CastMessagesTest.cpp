/*
 * Checks how Cast messages are parsed from JSON and how a media status is written to it, with no
 * connection involved. Parsing has stages: an unreadable payload gives no message, a readable one
 * with wrong fields gives a message marked as not well formed, and a good one also gives its
 * contents. Tables of payloads probe those boundaries for media and receiver messages. A round
 * trip checks that the writer and the reader agree, and the last checks cover how the namespace
 * decides the way a payload is read.
 */
#include "platform/media/cast/CastMessages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/media/cast/CastConstants.h"

namespace {

using pf::CastMediaMessage;

TEST(CastMessagesTest, AMediaMessageIsReadOnlyAsTheProtocolHasIt) {
    struct Case {
        const char* payload;
        bool read;  // a JSON dictionary with a text type
        // Whether the fields have the right types and values. An unknown message type can still be
        // well formed, which lets newer messages be ignored without counting as errors.
        bool wellFormed;
        // Stays 0 when the message is not well formed, so a caller does not receive half-read
        // entries.
        std::size_t statuses;
    };
    const std::string entry =
        R"({"mediaSessionId":3,"playerState":"PLAYING","currentTime":12.5,"media":{"contentId":"http://h/a.mp3"}})";
    // Has to outlive the table, which keeps just a pointer to its characters.
    const std::string good = R"({"type":"MEDIA_STATUS","requestId":7,"status":[)" + entry + "]}";
    // The bad payloads mostly differ from a good one in a single respect. An empty status list is
    // valid and means no session, while a missing one or a dictionary in its place is not. A
    // number written as text, an unknown player state, media without a content ID and the
    // fractional request ID 1.5 are refused as well.
    const Case cases[] = {
        {"not json", false, false, 0},
        {"[1,2]", false, false, 0},
        {"{}", false, false, 0},
        {R"({"type":5})", false, false, 0},
        {good.c_str(), true, true, 1},
        {R"({"type":"MEDIA_STATUS","status":[]})", true, true, 0},
        {R"({"type":"MEDIA_STATUS"})", true, false, 0},
        {R"({"type":"MEDIA_STATUS","status":{}})", true, false, 0},
        {R"({"type":"MEDIA_STATUS","status":[{"playerState":"PLAYING"}]})", true, false, 0},
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":"3","playerState":"PLAYING"}]})", true, false, 0},
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":3,"playerState":"DANCING"}]})", true, false, 0},
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":3,"playerState":"IDLE","media":{"contentType":"a"}}]})",
         true, false, 0},
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":3,"playerState":"IDLE","items":[{"itemId":"1"}]}]})",
         true, false, 0},
        {R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":3,"playerState":"IDLE","currentTime":"soon"}]})", true,
         false, 0},
        {R"({"type":"MEDIA_STATUS","requestId":1.5,"status":[]})", true, false, 0},
        {R"({"type":"LOAD_FAILED","requestId":4})", true, true, 0},
        {R"({"type":"SOMETHING_NEW","requestId":4})", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        std::optional<CastMediaMessage> message = pf::readCastMediaMessage(c.payload);
        // Fatal, because the checks that follow rely on knowing whether there is a message to look
        // into.
        ASSERT_EQ(message.has_value(), c.read);
        if (!message) continue;
        EXPECT_EQ(message->wellFormed, c.wellFormed);
        EXPECT_EQ(message->status.size(), c.statuses);
    }
    auto read = pf::readCastMediaMessage(good);
    EXPECT_EQ(read->requestID, 7);
    EXPECT_TRUE(read->isKnownType());
    EXPECT_EQ(read->status[0]->mediaSessionID, 3);
    EXPECT_EQ(read->status[0]->playerState, pf::kCastMediaPlayerStatePlaying);
    EXPECT_DOUBLE_EQ(read->status[0]->streamPosition, 12.5);
    EXPECT_EQ(read->status[0]->mediaInformation->contentID(), "http://h/a.mp3");
    // The type is unknown but the message is still returned, so the caller can tell "new to us"
    // from "broken".
    EXPECT_FALSE(pf::readCastMediaMessage(R"({"type":"SOMETHING_NEW"})")->isKnownType());
}

// Fields are given distinct, mostly non-default values, so one that is lost or swapped on the way
// shows up in the comparison.
TEST(CastMessagesTest, AStatusReadsBackAsItWasWritten) {
    auto metadata = pf::CastMediaMetadata::create(pf::kCastMediaMetadataTypeMusicTrack);
    metadata->setString("Coastline", pf::kCastMetadataKeyTitle);
    metadata->addImage({"http://h/a.png", 200, 100});
    // Metadata, image, length and custom data are all filled in, as isEqual() below compares the
    // media as a whole.
    auto media = pf::CastMediaInformation::create("http://h/a.mp3", pf::kCastMediaStreamTypeNone, "audio/mp3", metadata,
                                                  181, pf::Value(pf::Dictionary{{"mine", 1}}));
    pf::CastMediaStatus status;
    status.mediaSessionID = 9;
    status.playerState = pf::kCastMediaPlayerStatePaused;
    status.idleReason = pf::kCastMediaPlayerIdleReasonNone;
    status.streamPosition = 33;
    status.mediaInformation = media;
    status.volume = 0.5;
    status.isMuted = true;
    status.currentItemID = 12;
    status.repeatMode = pf::kCastMediaRepeatModeAllAndShuffle;
    // The last argument is the item ID, 12, the same as currentItemID above, so looking up that ID
    // must find index 0.
    status.queueItems = {pf::CastQueueItem::create(media, true, 0, 2, {1, 2}, {}, 12)};

    auto read = pf::readCastMediaStatus(pf::Value(pf::castMediaStatusJSON(status)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->mediaSessionID, 9);
    EXPECT_EQ(read->playerState, pf::kCastMediaPlayerStatePaused);
    EXPECT_DOUBLE_EQ(read->streamPosition, 33);
    EXPECT_TRUE(read->mediaInformation->isEqual(*media));
    EXPECT_DOUBLE_EQ(read->volume, 0.5);
    EXPECT_TRUE(read->isMuted);
    EXPECT_EQ(read->currentItemID, 12);
    EXPECT_EQ(read->repeatMode, pf::kCastMediaRepeatModeAllAndShuffle);
    ASSERT_EQ(read->queueItemCount(), 1);
    EXPECT_EQ(read->queueItemAtIndex(0)->itemID(), 12);
    EXPECT_EQ(read->queueItemAtIndex(0)->activeTrackIDs(), (std::vector<long>{1, 2}));
    EXPECT_DOUBLE_EQ(read->queueItemAtIndex(0)->preloadTime(), 2);
    // One item means index 0 is the last; asking past the end gives null rather than failing.
    EXPECT_EQ(read->queueItemAtIndex(1), nullptr);
    EXPECT_EQ(read->queueIndexForItemID(12), 0);
}

TEST(CastMessagesTest, AReceiverMessageIsReadOnlyAsTheProtocolHasIt) {
    // The two raw strings are adjacent, so the compiler joins them into one JSON text.
    auto status = pf::readCastReceiverMessage(
        R"({"type":"RECEIVER_STATUS","requestId":2,"status":{"applications":[{"appId":"A1","sessionId":"s",)"
        R"("displayName":"App","namespaces":[{"name":"urn:x-cast:x"}]}],"volume":{"level":0.25,"muted":false}}})");
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->wellFormed);
    ASSERT_EQ(status->applications.size(), 1u);
    EXPECT_EQ(status->applications[0].applicationID, "A1");
    EXPECT_EQ(status->applications[0].namespaces, std::vector<std::string>{"urn:x-cast:x"});
    // The level is optional; falling back to -1 makes a missing one fail the comparison instead of
    // reading an empty value.
    EXPECT_DOUBLE_EQ(status->volumeLevel.value_or(-1), 0.25);
    EXPECT_EQ(status->muted, false);

    // In turn: no status, a list for a status, a numeric application ID and a volume level given
    // as text. Each is readable JSON with a type, so a message comes back, but its contents stay
    // empty.
    for (const char* bad : {R"({"type":"RECEIVER_STATUS"})", R"({"type":"RECEIVER_STATUS","status":[]})",
                            R"({"type":"RECEIVER_STATUS","status":{"applications":[{"appId":1,"sessionId":"s"}]}})",
                            R"({"type":"RECEIVER_STATUS","status":{"volume":{"level":"loud"}}})"}) {
        SCOPED_TRACE(bad);
        auto read = pf::readCastReceiverMessage(bad);
        ASSERT_TRUE(read);
        EXPECT_FALSE(read->wellFormed);
        EXPECT_TRUE(read->applications.empty());
        EXPECT_FALSE(read->volumeLevel);
    }
    // JSON that breaks off cannot be read at all, so no message comes back.
    EXPECT_FALSE(pf::readCastReceiverMessage("{\"type\":"));

    // The same payload is read in two ways: an application's namespace takes it as plain text,
    // while the media namespace demands JSON and finds it unreadable.
    auto text = pf::readCastMessage("urn:x-cast:testHalvornCast", "unsupported");
    EXPECT_EQ(text.kind, pf::CastInboundMessage::Kind::Text);
    EXPECT_EQ(text.text, "unsupported");
    EXPECT_EQ(pf::readCastMessage(pf::kCastMediaNamespace, "unsupported").kind,
              pf::CastInboundMessage::Kind::Unreadable);
}

}  // namespace
