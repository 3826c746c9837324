/*
 * Checks the controller from both ends: what its calls make the receiver log, and what the
 * receiver's reports and failures make the controller store, post or pass to its delegate. A
 * request appears in the receiver's log as soon as it is sent, while its answer waits until
 * settleCast, so some tests read the log without settling. The first fixture starts unconnected,
 * and its tests connect when they need to. The second starts with a song already queued and
 * follows the completion blocks, which the controller keeps by request number until an answer or a
 * lost connection uses them up.
 */
#include "app/casting/ChromecastDeviceController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/cast/CastConstants.h"
#include "platform/media/cast/CastMediaInformation.h"
#include "platform/media/cast/CastMediaMetadata.h"
#include "platform/system/SystemLog.h"
#include "tests/app/casting/CastingTestSupport.h"

namespace {

using casttest::CastingTest;
using casttest::castModel;
using casttest::settleCast;

// Nothing has to listen at this address, because the fixture's receiver doesn't fetch media.
constexpr char kMediaAddress[] = "http://127.0.0.1:9/static/Data/Music/Coastline.mp3";

pf::URLPtr controllerTestURL(const std::string& text) {
    return pf::URL::URLWithString(text);
}

class ChromecastDeviceControllerTest : public CastingTest {
protected:
    /// A medium of the given duration on the receiver, playing.
    void loadMediumOfDuration(double seconds) {
        // The medium goes straight to the media channel, since the controller's own loadMedia
        // takes no duration and leaves it at 0. The receiver must be connected first, or there is
        // no channel to call.
        auto media = pf::CastMediaInformation::create(kMediaAddress, pf::kCastMediaStreamTypeNone, "audio/mp3",
                                                      pf::CastMediaMetadata::create(), seconds);
        ASSERT_NE(controller->mediaControlChannel()->loadMedia(media, true, 0), pf::kCastInvalidRequestID);
        // The duration is known to the controller only once the receiver's status has arrived.
        settleCast();
        ASSERT_DOUBLE_EQ(controller->streamDuration(), seconds);
    }
    std::vector<pf::Dictionary> seeks() const { return receiver->mediaRequests("SEEK"); }
};

TEST_F(ChromecastDeviceControllerTest, AFractionIsRoundedToHundredthsOfTheDurationAndClamped) {
    connectToReceiver();
    loadMediumOfDuration(200);
    struct Case {
        float fraction;
        double seconds;
    };
    // 0.125 is 12.5 hundredths, which go away from zero to 13.
    for (const Case& c : {Case{0.125f, 26}, Case{1.7f, 200}, Case{-0.2f, 0}, Case{0.504f, 100}}) {
        SCOPED_TRACE(c.fraction);
        // The log is emptied for each case, so that the single SEEK found below belongs to this
        // fraction.
        receiver->clearLog();
        controller->setPlaybackPercent(c.fraction);
        ASSERT_EQ(seeks().size(), 1u);
        // The comparison allows a small difference because the fraction is a float.
        EXPECT_NEAR(seeks()[0]["currentTime"].doubleValue(), c.seconds, 1e-4);
        EXPECT_FALSE(seeks()[0].contains("resumeState")) << "the play state is left as it is";
    }
}

// A medium is loaded and has a status here, but its duration is 0. Both kinds of seek must then
// send nothing: holding 10 seconds to a length of 0 would throw playback back to the start.
TEST_F(ChromecastDeviceControllerTest, NothingIsSoughtWithoutADuration) {
    connectToReceiver();
    ASSERT_TRUE(
        controller->loadMedia(controllerTestURL(kMediaAddress), nullptr, "Song", std::nullopt, "audio/mp3", 0, true));
    settleCast();
    ASSERT_TRUE(controller->mediaStatus());
    EXPECT_EQ(controller->streamDuration(), 0);
    controller->setPlaybackPercent(0.5f);
    controller->seekToTimeInterval(10, pf::kCastMediaResumeStatePlay);
    EXPECT_TRUE(seeks().empty());
}

TEST_F(ChromecastDeviceControllerTest, ASeekToATimeStaysInsideTheMediumAndPassesTheResumeState) {
    connectToReceiver();
    loadMediumOfDuration(200);
    struct Case {
        double to;
        long resumeState;
        double seconds;
        const char* resume;  // empty: not sent
    };
    // 250 is cut to the length of 200 and -3 is raised to 0. The states 1 and 2 travel as texts,
    // while 0 adds nothing to the request.
    for (const Case& c : {Case{250, 0, 200, ""}, Case{-3, 1, 0, "PLAYBACK_START"}, Case{50, 2, 50, "PLAYBACK_PAUSE"}}) {
        SCOPED_TRACE(c.to);
        receiver->clearLog();
        controller->seekToTimeInterval(c.to, c.resumeState);
        ASSERT_EQ(seeks().size(), 1u);
        EXPECT_DOUBLE_EQ(seeks()[0]["currentTime"].doubleValue(), c.seconds);
        // A key that isn't there reads as an empty text, which is how the first case checks that
        // no resume state was sent.
        EXPECT_EQ(seeks()[0]["resumeState"].stringValue(), c.resume);
    }
}

TEST_F(ChromecastDeviceControllerTest, AnItemWithoutMimeTypeIsSkippedWithAToast) {
    connectToReceiver();
    // The result is true although nothing is loaded. It means the item was dealt with, here by
    // skipping it, and so differs from the false given when there is no connection or the kit
    // keeps refusing.
    EXPECT_TRUE(
        controller->loadMedia(controllerTestURL(kMediaAddress), nullptr, "Song", std::nullopt, std::nullopt, 0, true));
    EXPECT_TRUE(receiver->mediaRequests("LOAD").empty());
    EXPECT_EQ(toastMessages(), std::vector<std::string>{"Items not supported. Skipping them."});
    // The toast is the newest subview, at the back of the list, and the window's first view is the
    // one before it.
    EXPECT_EQ(pf::UITestDriver::keyWindow()->subviews().back()->frame(),
              pf::UITestDriver::keyWindow()->subviews().front()->bounds())
        << "the toast takes the bounds of the window's last view before it";
}

TEST_F(ChromecastDeviceControllerTest, ALoadTheKitRefusesIsAskedAgainUpToFiftyTimes) {
    connectToReceiver();
    // All fifty attempts are refused, so the controller gives up: false, a count of 50 and no LOAD
    // in the log.
    receiver->refuseRequests(50);
    EXPECT_FALSE(
        controller->loadMedia(controllerTestURL(kMediaAddress), nullptr, "Song", std::nullopt, "audio/mp3", 0, true));
    EXPECT_EQ(receiver->refusedCount(), 50);
    EXPECT_TRUE(receiver->mediaRequests("LOAD").empty());

    // One refusal fewer lets the fiftieth attempt through. The receiver's count carries on from
    // before, hence 50 + 49 = 99.
    receiver->refuseRequests(49);
    EXPECT_TRUE(
        controller->loadMedia(controllerTestURL(kMediaAddress), nullptr, "Song", std::nullopt, "audio/mp3", 0, true));
    EXPECT_EQ(receiver->refusedCount(), 99);
    EXPECT_EQ(receiver->mediaRequests("LOAD").size(), 1u);
}

TEST_F(ChromecastDeviceControllerTest, NothingLoadsWithoutAConnection) {
    EXPECT_FALSE(
        controller->loadMedia(controllerTestURL(kMediaAddress), nullptr, "Song", std::nullopt, "audio/mp3", 0, true));
    // Without a connection the call fails silently. The skip toast belongs to unsupported items
    // and must not appear here.
    EXPECT_TRUE(toastMessages().empty());
}

TEST_F(ChromecastDeviceControllerTest, TheLoadCarriesGenericMetadataAsGiven) {
    connectToReceiver();
    // The first load has an empty title and no image, the second an image but neither title nor
    // subtitle. Together they separate a text that is empty, which is sent, from one that is
    // absent, which is left out.
    ASSERT_TRUE(
        controller->loadMedia(controllerTestURL(kMediaAddress), nullptr, "", "An Artist", "audio/mp3", 12.5, false));
    ASSERT_TRUE(controller->loadMedia(controllerTestURL(kMediaAddress),
                                      controllerTestURL("http://127.0.0.1:9/thumb.png"), std::nullopt, std::nullopt,
                                      "audio/mp3", 0, true));
    auto loads = receiver->mediaRequests("LOAD");
    ASSERT_EQ(loads.size(), 2u);

    // Wrapped as a Value, the request can be read several levels deep, and a missing key gives
    // none instead of failing.
    const pf::Value first(loads[0]);
    EXPECT_EQ(first["media"]["contentId"].stringValue(), kMediaAddress);
    EXPECT_EQ(first["media"]["streamType"].stringValue(), "NONE");
    EXPECT_EQ(first["media"]["contentType"].stringValue(), "audio/mp3");
    EXPECT_EQ(first["media"]["metadata"]["metadataType"].integerValue(), 0);
    ASSERT_TRUE(first["media"]["metadata"]["title"].isString()) << "an empty title is still a title";
    EXPECT_EQ(first["media"]["metadata"]["title"].stringValue(), "");
    EXPECT_EQ(first["media"]["metadata"]["subtitle"].stringValue(), "An Artist");
    EXPECT_TRUE(first["media"]["metadata"]["images"].isNone());
    EXPECT_FALSE(first["autoplay"].boolValue());
    EXPECT_DOUBLE_EQ(first["currentTime"].doubleValue(), 12.5);

    const pf::Value second(loads[1]);
    EXPECT_TRUE(second["media"]["metadata"]["title"].isNone());
    EXPECT_TRUE(second["media"]["metadata"]["subtitle"].isNone());
    ASSERT_EQ(second["media"]["metadata"]["images"].count(), 1u);
    EXPECT_EQ(second["media"]["metadata"]["images"][0]["url"].stringValue(), "http://127.0.0.1:9/thumb.png");
    // The controller supplies this size itself along with the image address. It isn't measured, as
    // nothing is loaded from that address.
    EXPECT_EQ(second["media"]["metadata"]["images"][0]["width"].integerValue(), 200);
    EXPECT_EQ(second["media"]["metadata"]["images"][0]["height"].integerValue(), 100);
}

// The text must match exactly. A capital letter or a trailing space is enough to make it an
// ordinary message, and so is the right text on another namespace.
TEST_F(ChromecastDeviceControllerTest, OnlyTheExactUnsupportedTextsOnTheOwnNamespaceRunTheSkipRule) {
    connectToReceiver();
    struct Case {
        const char* text;
        const char* space;
        bool acts;
    };
    const Case cases[] = {
        {"unsupported", kVLChromecastMessageNamespace, true},
        {"unsupported unfinished", kVLChromecastMessageNamespace, true},
        {"Unsupported", kVLChromecastMessageNamespace, false},
        {"unsupported ", kVLChromecastMessageNamespace, false},
        {"playing", kVLChromecastMessageNamespace, false},
        {"unsupported", "urn:x-cast:com.example.other", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " on " + c.space);
        // Three songs from the first: the rule's jump to the second shows it ran.
        std::vector<pf::CastMediaInformationPtr> songs;
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
            songs.push_back(pf::CastMediaInformation::create(std::string("http://127.0.0.1:9/") + name,
                                                             pf::kCastMediaStreamTypeNone, "audio/mp3", nullptr, 0));
        // The queue is started afresh at the first song for each case, because an earlier case may
        // have moved it on to the second.
        controller->playMediaItems(songs, 0, nullptr);
        settleCast();
        // Toasts from an earlier case would still be on the window and spoil the count below.
        for (const auto& view : pf::UITestDriver::keyWindow()->subviews())
            if (std::dynamic_pointer_cast<VLToastNotificationView>(view)) view->removeFromSuperview();
        // Emptied after the queue has settled, so that a QUEUE_UPDATE found later can only come
        // from the message.
        receiver->clearLog();

        receiver->sendMessage(c.space, c.text);
        settleCast();
        const bool jumped = !receiver->mediaRequests("QUEUE_UPDATE").empty();
        EXPECT_EQ(jumped, c.acts);
        EXPECT_EQ(toastMessages().size(), c.acts ? 1u : 0u);
        if (c.acts) {
            EXPECT_EQ(toastMessages()[0], "Next item is unsupported. Skipping it.");
        }
    }
}

TEST_F(ChromecastDeviceControllerTest, ATextFromAChannelOfAnotherNamespaceIsIgnored) {
    connectToReceiver();
    // The controller's method is called directly with a channel it doesn't own. That tests the
    // controller's own check of the namespace, independent of which messages the kit would
    // deliver.
    auto other = pf::CastTextChannel::create("urn:x-cast:com.example.other");
    controller->didReceiveTextMessage(other, "unsupported", other->protocolNamespace());
    EXPECT_TRUE(toastMessages().empty());
}

TEST_F(ChromecastDeviceControllerTest, ConnectingGoesThroughLaunchingToReady) {
    std::vector<std::string> console;
    // The sink writes into a local list, so it has to be taken out again before the test ends, as
    // is done right after settling.
    pf::SystemLog::setSink([&](std::string_view line) { console.emplace_back(line); });
    controller->connectToDevice(receiver->device());
    EXPECT_FALSE(controller->isConnected()) << "nothing has answered yet";
    EXPECT_EQ(controller->getDeviceName(), "Living Room");

    // Letting just one callback through stops the sequence between the device connection and the
    // answer to the launch. Settling fully would skip past this middle state, in which isConnected
    // is already true but there is no media channel.
    ASSERT_EQ(castModel().release(1), 1u);  // the device connection is up
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(controller->isConnected()) << "connected while the application is launched";
    EXPECT_FALSE(controller->mediaControlChannel());
    EXPECT_EQ(receiver->messageTypes().back(), "LAUNCH");
    EXPECT_EQ(receiver->runningApplicationID(), kVLChromecastDefaultReceiverApplicationID);
    // Observers aren't told at this point. The notification comes once the application runs, and
    // the count is 1 after settling.
    EXPECT_EQ(connectionNotifications, 0);

    settleCast();
    pf::SystemLog::setSink({});
    ASSERT_TRUE(controller->mediaControlChannel());
    ASSERT_TRUE(controller->messageChannel());
    EXPECT_EQ(controller->messageChannel()->protocolNamespace(), "urn:x-cast:testHalvornCast");
    EXPECT_TRUE(controller->messageChannel()->isConnected());
    EXPECT_EQ(receiver->mediaRequests("GET_STATUS").size(), 1u);
    ASSERT_EQ(delegate->connected.size(), 1u);
    EXPECT_TRUE(delegate->connected[0]->isEqual(*receiver->device()));
    EXPECT_EQ(connectionNotifications, 1);
    EXPECT_EQ(controller->deviceManager()->clientPackageName(), "com.halvorn.pelloran");
    EXPECT_NE(std::find(console.begin(), console.end(), "message channel is ok"), console.end());
}

TEST_F(ChromecastDeviceControllerTest, TheReceiverApplicationIsASetting) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // The controller already exists when the setting is written, so the application number must be
    // read when connecting and not when the controller is created.
    defaults->setObject(pf::Value("C0FFEE42"), kUserDefaultsChromecastReceiverApplicationIDKey);
    controller->connectToDevice(receiver->device());
    settleCast();
    defaults->removeObjectForKey(kUserDefaultsChromecastReceiverApplicationIDKey);
    EXPECT_EQ(receiver->runningApplicationID(), "C0FFEE42");
}

TEST_F(ChromecastDeviceControllerTest, AFailedConnectionOrLaunchAlertsAndCleansUpOnce) {
    // A failed connection and a failed launch stop at different stages, the second with the device
    // already connected. Both must end in the same state, with the manager, channels, name and
    // volume cleared.
    for (bool launch : {false, true}) {
        SCOPED_TRACE(launch ? "launch" : "connect");
        // The counters, and the alerts still on screen, carry over from one pass to the next.
        // Without clearing them the second pass could not tell one clean-up from two.
        connectionNotifications = 0;
        delegate->disconnects = 0;
        pf::internal::AlertBase::removeAllVisible();
        if (launch)
            receiver->failNextLaunch();
        else
            receiver->failNextConnect(nullptr);
        controller->connectToDevice(receiver->device());
        settleCast();
        EXPECT_EQ(alertMessages(),
                  std::vector<std::string>{"There was a problem communicating with the streaming device. Please make "
                                           "sure the device is turned on and connected to your network."});
        EXPECT_EQ(connectionNotifications, 1);
        EXPECT_EQ(delegate->disconnects, 1);
        EXPECT_FALSE(controller->isConnected());
        EXPECT_EQ(controller->getDeviceName(), "");
        EXPECT_FALSE(controller->deviceManager());
        EXPECT_FALSE(controller->mediaControlChannel());
        EXPECT_DOUBLE_EQ(controller->deviceVolumeValue(), 0);
    }
}

TEST_F(ChromecastDeviceControllerTest, DisconnectingLeavesTheApplicationWithoutAnAlert) {
    connectToReceiver();
    controller->disconnectFromDevice();
    settleCast();
    EXPECT_TRUE(alertMessages().empty());
    // One notification came from connecting and one from disconnecting.
    EXPECT_EQ(connectionNotifications, 2);
    EXPECT_EQ(delegate->disconnects, 1);
    EXPECT_FALSE(controller->isConnected());
    EXPECT_EQ(receiver->connectedSenders(), 0u);
    const auto types = receiver->messageTypes();
    ASSERT_GE(types.size(), 2u);
    // Two CLOSE messages are expected at the end, the application's and then the device
    // connection's. By the end no sender is left on the receiver.
    EXPECT_EQ(types[types.size() - 2], "CLOSE") << "the application is left first";
    EXPECT_EQ(types.back(), "CLOSE");
}

TEST_F(ChromecastDeviceControllerTest, TheReceiverApplicationEndingCleansUpWithoutAnAlert) {
    connectToReceiver();
    // Here the receiver ends the session. The controller gives up the whole connection, not just
    // the application, but shows no alert as it does for a failed launch.
    receiver->stopApplication();
    settleCast();
    EXPECT_TRUE(alertMessages().empty());
    EXPECT_EQ(connectionNotifications, 2);
    EXPECT_FALSE(controller->isConnected());
    EXPECT_FALSE(controller->mediaControlChannel());
}

TEST_F(ChromecastDeviceControllerTest, AVolumeReportIsStoredAndPosted) {
    connectToReceiver();
    // Connecting may already have brought a volume report, so the list is emptied to count just
    // the one below.
    volumeNotifications.clear();
    receiver->reportVolume(0.35, true);
    settleCast();
    ASSERT_EQ(volumeNotifications.size(), 1u);
    const pf::Notification& n = volumeNotifications[0];
    // The sender is compared as a pf::Object pointer, the type in which the notification holds it.
    EXPECT_EQ(n.object().get(), static_cast<pf::Object*>(controller.get()));
    EXPECT_FLOAT_EQ(static_cast<float>(n.userInfo()[kVLStreamingDeviceVolume].doubleValue()), 0.35f);
    // The muted flag has to arrive as a real boolean and not as a number that merely reads as one.
    ASSERT_TRUE(n.userInfo()[kVLStreamingDeviceIsMuted].isBool());
    EXPECT_TRUE(n.userInfo()[kVLStreamingDeviceIsMuted].boolValue());
    EXPECT_FLOAT_EQ(controller->deviceVolume(), 0.35f);
    EXPECT_TRUE(controller->deviceMuted());
    EXPECT_FLOAT_EQ(static_cast<float>(controller->deviceVolumeValue()), 0.35f);

    // Setting the volume sends a request and leaves the stored value alone. The receiver's own
    // report then brings 0.8 and posts the second notification, so the stored volume follows what
    // the device really has.
    controller->setDeviceVolumeValue(0.8);
    EXPECT_FLOAT_EQ(controller->deviceVolume(), 0.35f) << "stored only when the receiver reports it";
    settleCast();
    EXPECT_FLOAT_EQ(controller->deviceVolume(), 0.8f);
    EXPECT_EQ(volumeNotifications.size(), 2u);
}

TEST_F(ChromecastDeviceControllerTest, PlayingMediaFollowsThePlayerState) {
    EXPECT_FALSE(controller->isPlayingMedia());
    connectToReceiver();
    EXPECT_FALSE(controller->isPlayingMedia()) << "no media status yet: the state is 0";
    ASSERT_TRUE(
        controller->loadMedia(controllerTestURL(kMediaAddress), nullptr, "Song", std::nullopt, "audio/mp3", 0, true));
    settleCast();
    struct Case {
        long state;
        bool playing;
    };
    // States 2, 3 and 4 count as playing media, 1 doesn't, and neither does the 0 seen before
    // there is a status.
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{3, true}, Case{4, true}}) {
        SCOPED_TRACE(c.state);
        const int changes = delegate->stateChanges;
        receiver->setPlayerState(c.state);
        receiver->reportStatus();
        settleCast();
        EXPECT_EQ(controller->playerState(), c.state);
        EXPECT_EQ(controller->isPlayingMedia(), c.playing);
        // The count has to grow, but by how much is left open, since one report may lead to
        // several calls.
        EXPECT_GT(delegate->stateChanges, changes);
    }
}

TEST_F(ChromecastDeviceControllerTest, PauseResumeAndStopNeedAMediaStatus) {
    connectToReceiver();
    // The receiver is connected at this point but no media status has arrived, so both calls are
    // dropped before anything is sent.
    controller->pauseCastMedia(true);
    controller->stopCastMedia();
    EXPECT_TRUE(receiver->mediaRequests("PAUSE").empty());
    EXPECT_TRUE(receiver->mediaRequests("STOP").empty());
    ASSERT_TRUE(
        controller->loadMedia(controllerTestURL(kMediaAddress), nullptr, "Song", std::nullopt, "audio/mp3", 0, true));
    settleCast();
    // One method serves both directions: true sends PAUSE and false sends PLAY.
    controller->pauseCastMedia(true);
    controller->pauseCastMedia(false);
    controller->stopCastMedia();
    EXPECT_EQ(receiver->mediaRequests("PAUSE").size(), 1u);
    EXPECT_EQ(receiver->mediaRequests("PLAY").size(), 1u);
    EXPECT_EQ(receiver->mediaRequests("STOP").size(), 1u);
}

TEST_F(ChromecastDeviceControllerTest, ALoadTheReceiverCannotPlayPostsTheFinishedState) {
    connectToReceiver();
    receiver->failNextLoad();
    // The load itself returns true, because the request was accepted. That the medium can't be
    // played shows later, as a play state notification with the value 5 and no sender.
    ASSERT_TRUE(
        controller->loadMedia(controllerTestURL(kMediaAddress), nullptr, "Song", std::nullopt, "audio/mp3", 0, true));
    settleCast();
    ASSERT_EQ(playStates.size(), 1u);
    EXPECT_EQ(playStates[0].object(), nullptr);
    EXPECT_EQ(playStates[0].userInfo()[kVLStreamingDevicePlayState].integerValue(), 5);
}

TEST_F(ChromecastDeviceControllerTest, ScanningReportsReceiversComingOnline) {
    controller->performScan(true);
    settleCast();
    EXPECT_EQ(delegate->discoveries, 1);
    ASSERT_EQ(controller->deviceScanner()->devices().size(), 1u);
    EXPECT_EQ(controller->deviceScanner()->devices()[0]->friendlyName(), "Living Room");
    // A receiver that appears during a scan is reported by itself, so the count goes from 1 to 2.
    auto kitchen = castModel().addReceiver("Kitchen", "Chromecast");
    settleCast();
    EXPECT_EQ(delegate->discoveries, 2);
    castModel().removeReceiver(kitchen);
    settleCast();
    EXPECT_EQ(delegate->discoveries, 2) << "going offline changes nothing";
    EXPECT_EQ(controller->deviceScanner()->devices().size(), 1u);

    // Receivers added after the scan has stopped are not reported, and the count stays at 2.
    controller->performScan(false);
    castModel().addReceiver("Study", "Chromecast");
    settleCast();
    EXPECT_EQ(delegate->discoveries, 2);
    EXPECT_FALSE(controller->deviceScanner()->scanning());
}

// ---- Answers to queue requests

class ChromecastCompletionTest : public ChromecastDeviceControllerTest {
protected:
    // Queue requests need a queue to add to, so one song is started first. It is given no
    // completion block and is settled here, which leaves the block list empty and keeps its
    // request from using up an outcome a test sets for later ones.
    void SetUp() override {
        ChromecastDeviceControllerTest::SetUp();
        connectToReceiver();
        song = pf::CastMediaInformation::create("http://127.0.0.1:9/a.mp3", pf::kCastMediaStreamTypeNone, "audio/mp3",
                                                nullptr, 0);
        controller->playMediaItems({song}, 0, nullptr);
        settleCast();
    }
    pf::CastMediaInformationPtr song;
};

TEST_F(ChromecastCompletionTest, EachAnswerOfTheReceiverGivesItsCompletion) {
    using Outcome = pf::CastSimulatedReceiver::Outcome;
    struct Case {
        Outcome outcome;
        bool success;
    };
    // Only a completed request gives true. Cancelled, replaced and failed requests all give false,
    // so a caller can't tell those three apart.
    for (const Case& c : {Case{Outcome::Complete, true}, Case{Outcome::Cancel, false}, Case{Outcome::Replace, false},
                          Case{Outcome::Fail, false}}) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        // The outcome must be set before the request is sent, as it applies to the requests that
        // follow.
        receiver->answerNextRequests(c.outcome);
        std::vector<bool> answers;
        controller->enqueueMediaItems({song}, [&](bool ok) { answers.push_back(ok); });
        EXPECT_TRUE(answers.empty()) << "answered when the receiver answers";
        EXPECT_EQ(controller->completionBlocks().size(), 1u);
        settleCast();
        EXPECT_EQ(answers, std::vector<bool>{c.success});
        // The block is taken out of the list once it has run, so a later answer can't run it
        // again.
        EXPECT_TRUE(controller->completionBlocks().empty());
    }
}

TEST_F(ChromecastCompletionTest, AnswersFindTheirRequestsWhenTheyComeLater) {
    // The failure applies to the first request and the second is answered normally. With both out
    // at once, the differing answers show that each block is found by its own request number and
    // not mixed up with the other.
    receiver->answerNextRequests(pf::CastSimulatedReceiver::Outcome::Fail);
    std::vector<std::string> answers;
    controller->enqueueMediaItems({song}, [&](bool ok) { answers.push_back(ok ? "first yes" : "first no"); });
    controller->enqueueMediaItems({song}, [&](bool ok) { answers.push_back(ok ? "second yes" : "second no"); });
    ASSERT_EQ(controller->completionBlocks().size(), 2u);
    settleCast();
    EXPECT_EQ(answers, (std::vector<std::string>{"first no", "second yes"}));
}

TEST_F(ChromecastCompletionTest, AnAnswerForAnUnknownRequestOnlyLogs) {
    bool answered = false;
    controller->enqueueMediaItems({song}, [&](bool) { answered = true; });
    // The one waiting request's number is read so that the two made-up numbers below, 1000 and
    // 1001 higher, are sure to match nothing in the list.
    const long pending = controller->completionBlocks().begin()->first;
    std::vector<std::string> console;
    pf::SystemLog::setSink([&](std::string_view line) { console.emplace_back(line); });
    controller->requestDidCompleteWithID(controller->mediaControlChannel(), pending + 1000);
    controller->requestDidFailWithID(controller->mediaControlChannel(), pending + 1001, nullptr);
    pf::SystemLog::setSink({});
    EXPECT_FALSE(answered);
    // The real request's block must still be waiting. The two stray answers add one log line each
    // and nothing else.
    EXPECT_EQ(controller->completionBlocks().size(), 1u);
    EXPECT_EQ(console.size(), 2u);
}

TEST_F(ChromecastCompletionTest, ALostConnectionAnswersWhatIsStillOut) {
    // The receiver will not answer this request at all, so the false received below can only come
    // from the controller's clean-up when the connection drops. Without that, the caller would
    // wait for good.
    receiver->answerNextRequests(pf::CastSimulatedReceiver::Outcome::Unanswered);
    std::vector<bool> answers;
    controller->enqueueMediaItems({song}, [&](bool ok) { answers.push_back(ok); });
    receiver->dropConnection(pf::Error::withDescription(pf::kCastErrorDomain, pf::kCastErrorCodeNetworkError, "gone"));
    settleCast();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(controller->completionBlocks().empty());
    EXPECT_EQ(delegate->disconnects, 1);
}

}  // namespace
