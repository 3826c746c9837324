// Pause, seek, volume, play state and the position estimate of the
// streaming manager, on a TV of the in-memory network and on a Cast
// receiver of the in-memory Cast model, on the manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/URL.h"
#include "platform/media/cast/CastMediaControlChannel.h"
#include "platform/media/cast/CastMediaInformation.h"
#include "platform/media/cast/CastMediaMetadata.h"
#include "platform/media/cast/CastSimulatedReceiver.h"
#include "tests/app/casting/StreamingTestSupport.h"

namespace {

using namespace streamingtest;

// Copies the full capability set and drops one name, so a TV made from it can do everything but
// that. Erasing a name that is not in the set changes nothing, and the result would then be the
// full set.
std::set<std::string> controlCapabilitiesWithout(const std::string& name) {
    auto caps = pf::CastingDeviceModel::fullCapabilities();
    caps.erase(name);
    return caps;
}

// Each test brings a TV or a Cast receiver to a known state with one of the helpers below, calls
// the manager, and then lets the other side's answer through by hand. Whatever is checked before
// that answer is what the manager does on its own. The TV helpers rely on the name "Den", since
// log lines and answers are matched by a "Den: " prefix.
class StreamingControlTest : public StreamingTest {
protected:
    void TearDown() override {
        // The observer's callback writes to a vector local to the test body, which is gone by now,
        // so the observation is let go before the base teardown runs. In a test that set none,
        // this does nothing.
        positionObservation.reset();
        StreamingTest::TearDown();
    }

    /// A TV with these capabilities, connected and playing a song cast to it; the log cleared.
    pf::SimulatedConnectableDevicePtr tvPlayingASong(
        std::set<std::string> caps = pf::CastingDeviceModel::fullCapabilities()) {
        auto tv = devices().addDevice("Den", "webOS TV", {pf::kWebOSTVService}, std::move(caps));
        discover();
        connectTV(tv);
        manager->streamSong(song("/m/a.wav", "A", "B"), 0);
        // The media control exists only once the TV has accepted the cast. Without this answer,
        // pause, seek and the position queries would find nothing cast.
        answer("Den: playMedia", true);
        // A fatal assertion is not possible here, because it returns without a value and this
        // helper returns the TV.
        EXPECT_TRUE(manager->mediaControl());
        // Discovery, connection and the cast have left calls and notifications behind. Clearing
        // both lets a test count from zero.
        devices().clearLog();
        playStates.clear();
        return tv;
    }

    // Counts the logged calls that begin with the prefix, answered or not; rfind from position 0
    // can match only at the start of the line. The prefix may be as wide as needed: "Den: get"
    // takes in getPosition as well as getDuration, and "Den: seek 50" would also count a seek to
    // 500. The log must be returned by reference, as the two iterators come from separate calls.
    long callsStartingWith(const std::string& prefix) const {
        return std::count_if(devices().callLog().begin(), devices().callLog().end(),
                             [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }

    /// Answers every pending position request.
    void answerPositions() {
        while (devices().complete("Den: getPosition", true)) settle();
    }

    /// A Cast receiver found and connected through the manager.
    std::shared_ptr<pf::CastSimulatedReceiver> connectedReceiver() {
        auto receiver = pf::CastReceiverModel::shared().addReceiver("Kitchen", "Chromecast Ultra");
        receiver->setFetchesMedia(false);
        discover();
        pf::CastReceiverModel::shared().release();
        settle();
        auto offered = manager->availableDevices();
        EXPECT_EQ(offered.size(), 1u);
        // The expectation above has already failed the test, but does not stop it; taking the
        // first element of an empty list would be undefined.
        if (offered.empty()) return receiver;
        manager->connectToDevice(offered[0]);
        settleReceiver();
        EXPECT_TRUE(manager->chromecastDeviceController()->isConnected());
        return receiver;
    }
    static void settleReceiver() {
        // Delivering one message can make either side send another, so a single release is not
        // enough for an exchange such as connecting or loading. The limit of 100 rounds keeps two
        // sides that answer each other without end from hanging the test; reaching it is not
        // reported here, and shows only in the checks that follow.
        for (int i = 0; i < 100 && pf::CastReceiverModel::shared().pendingCount(); ++i) {
            pf::CastReceiverModel::shared().release();
            settle();
        }
    }
    /// A medium of `duration` seconds loaded on the connected receiver.
    void loadOnReceiver(double duration) {
        auto metadata = pf::CastMediaMetadata::create();
        metadata->setString("Holiday", pf::kCastMetadataKeyTitle);
        metadata->setString("Movie", pf::kCastMetadataKeySubtitle);
        // Two images, because one test counts both in the announced description and another
        // expects the first of them as the thumbnail.
        metadata->addImage({"http://10.0.0.5/v/a.jpg", 200, 100});
        metadata->addImage({"http://10.0.0.5/v/b.jpg", 200, 100});
        auto media = pf::CastMediaInformation::create("http://10.0.0.5/v/a.mp4", pf::kCastMediaStreamTypeNone,
                                                      "video/mp4", metadata, duration);
        // The medium is loaded through the controller's channel and not by a cast of the manager,
        // so the manager learns of it from the receiver's status. A failed assertion leaves only
        // this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(manager->chromecastDeviceController()->mediaControlChannel()->loadMedia(media, true, 0),
                  pf::kCastInvalidRequestID);
        settleReceiver();
    }

    std::shared_ptr<pf::KeyValueObservation> positionObservation;
};

// Takes one capability away at a time and checks that the query for it turns false while the
// queries for the others stay true. A query that asked for a neighbour's name would fail in two
// rounds.
TEST_F(StreamingControlTest, EachCapabilityQueryAsksItsOwnCapabilityName) {
    using Query = bool (VLStreamingManager::*)() const;
    struct Case {
        const char* missing;
        Query query;
    };
    // The volume query stands in two rows, since it needs both names and must turn false when
    // either is missing. A new capability query needs a row here to be covered.
    const Case cases[] = {
        {pf::kMediaControlSeek, &VLStreamingManager::hasSeekControllingCapabilities},
        {pf::kMediaControlFastForward, &VLStreamingManager::hasFastForwardCapabilities},
        {pf::kMediaControlRewind, &VLStreamingManager::hasRewindCapabilities},
        {pf::kMediaControlPlayState, &VLStreamingManager::hasGetPlayStateCapabilities},
        {pf::kMediaControlPosition, &VLStreamingManager::hasGetPositionCapabilities},
        {pf::kMediaControlDuration, &VLStreamingManager::hasGetDurationCapabilities},
        {pf::kVolumeControlSet, &VLStreamingManager::hasVolumeControllingCapabilities},
        {pf::kVolumeControlGet, &VLStreamingManager::hasVolumeControllingCapabilities},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        // Also shows that the previous round's disconnection took effect; otherwise a TV still
        // connected would answer for this one. The raw pointer is needed because smart pointers do
        // not overload the ->* operator.
        EXPECT_FALSE((manager.get()->*c.query)()) << "nothing connected";
        auto tv = devices().addDevice(std::string("TV without ") + c.missing, "webOS TV", {pf::kWebOSTVService},
                                      controlCapabilitiesWithout(c.missing));
        discover();
        connectTV(tv);
        EXPECT_FALSE((manager.get()->*c.query)());
        for (const Case& other : cases) {
            // Compares the queries, not the names. In the round without volume set, the row for
            // volume get holds the same query, which is rightly false, so it must be skipped: a
            // volume round checks six other rows, a seek round seven.
            if (other.query != c.query) {
                EXPECT_TRUE((manager.get()->*other.query)()) << other.missing;
            }
        }
        // Disconnect first, then remove the TV, so that the next round starts with nothing
        // connected and finds only its own TV.
        manager->disconnectFromDevice();
        settle();
        devices().removeDevice(tv);
    }
}

TEST_F(StreamingControlTest, VolumeNeedsBothSetAndGet) {
    auto tv = tvPlayingASong(controlCapabilitiesWithout(pf::kVolumeControlGet));
    tv->reportVolume(0.7);
    settle();
    // The report is stored even without the capability; it is the public getter that hides it and
    // gives 0.
    EXPECT_DOUBLE_EQ(manager->LGDeviceVolumeValue(), 0.7);
    EXPECT_DOUBLE_EQ(manager->deviceVolumeValue(), 0) << "no volume capability";
    manager->setDeviceVolumeValue(0.4);
    // The TV does have the set capability, yet nothing is sent: the setter asks for the pair, as
    // the getter does.
    EXPECT_EQ(callsStartingWith("Den: setVolume"), 0);
}

TEST_F(StreamingControlTest, VolumeGoesToTheTVAndObserversHearOfItsReport) {
    auto tv = tvPlayingASong();
    int wakes = 0;
    auto observation =
        manager->observe("deviceVolumeValue", 0, [&](pf::Observable*, const pf::Dictionary&) { ++wakes; });
    manager->setDeviceVolumeValue(0.4);
    // Compares the whole log, so an extra volume request beside the set would fail too.
    EXPECT_EQ(devices().callLog(), std::vector<std::string>{"Den: setVolume 0.40"});
    EXPECT_EQ(wakes, 0) << "the TV's answer is not awaited and changes nothing";
    tv->reportVolume(0.4);
    settle();
    EXPECT_EQ(wakes, 1);
    EXPECT_DOUBLE_EQ(manager->deviceVolumeValue(), 0.4);
}

TEST_F(StreamingControlTest, ThePositionIsAskedOncePerFiveSecondsAndAdvancesOnlyWhilePlaying) {
    auto tv = tvPlayingASong();
    tv->reportPlayState(pf::MediaControlPlayState::Playing);
    settle();
    // Only prepares what the TV will answer; the manager hears of it when a position request is
    // completed. Until then the estimate stays at 0.
    tv->setReportedPosition(40);
    EXPECT_DOUBLE_EQ(manager->streamPosition(), 0);
    // The manual clock stands still during these reads, and the first request is still unanswered;
    // neither may lead to a second one.
    for (int i = 0; i < 1000; ++i) (void)manager->streamPosition();
    EXPECT_EQ(callsStartingWith("Den: getPosition"), 1) << "one request for 1,001 reads";
    answerPositions();
    EXPECT_DOUBLE_EQ(manager->streamPosition(), 40);
    pf::UITestDriver::advance(1);
    EXPECT_DOUBLE_EQ(manager->streamPosition(), 41) << "the reported position plus a second";
    EXPECT_EQ(callsStartingWith("Den: getPosition"), 1);
    pf::UITestDriver::advance(3);
    EXPECT_DOUBLE_EQ(manager->streamPosition(), 44);
    EXPECT_EQ(callsStartingWith("Den: getPosition"), 1) << "4 s after the last request";
    // The steps of 1, 3 and 1 s make 5 s since the first request, so the next read sends the
    // second.
    pf::UITestDriver::advance(1);
    (void)manager->streamPosition();
    EXPECT_EQ(callsStartingWith("Den: getPosition"), 2);

    tv->reportPlayState(pf::MediaControlPlayState::Paused);
    settle();
    tv->setReportedPosition(45);
    // The second request went out while playing and is answered after the pause. Its 45 becomes
    // the estimate, which then has to stand still.
    answerPositions();
    const double paused = manager->streamPosition();
    EXPECT_DOUBLE_EQ(paused, 45);
    // Only 3 s after the second request, so this read may not send a third; a longer step would
    // mix the pause check with a new request.
    pf::UITestDriver::advance(3);
    EXPECT_DOUBLE_EQ(manager->streamPosition(), paused) << "no advance while paused";
    EXPECT_EQ(callsStartingWith("Den: getPosition"), 2);
}

TEST_F(StreamingControlTest, PollingCostsAtMostOneRequestPerFiveSecondsAndWakesObserversOnlyOnChange) {
    auto tv = tvPlayingASong();
    tv->reportPlayState(pf::MediaControlPlayState::Playing);
    settle();
    std::vector<double> seen;
    // The value is read from the observed object inside the callback, so each entry is what the
    // manager held at the moment of that wake.
    positionObservation = manager->observe("mediaStreamPosition", 0, [&](pf::Observable* o, const pf::Dictionary&) {
        seen.push_back(o->valueForKey("mediaStreamPosition").doubleValue());
    });
    double reported = 0;
    // 10,000 reads over 60 s, ten at a time: reads at one instant change nothing.
    for (int i = 0; i < 1000; ++i) {
        // After a request the next one is due at 5 s, which in steps of 0.06 s is reached after 84
        // steps, at 5.04 s. Requests thus fall on steps 1, 85, 169 and so on up to 925, twelve in
        // all.
        pf::UITestDriver::advance(0.06);
        for (int j = 0; j < 10; ++j) (void)manager->streamPosition();
        // The TV answers each request at once, a little behind the estimate.
        if (!devices().pendingCalls().empty()) {
            // The estimate has grown by 5.04 s between two later requests and the answer by 4.9 s,
            // so those answers pull it back by 0.14 s. That is a real change and may wake the
            // observer.
            reported += 4.9;
            tv->setReportedPosition(reported);
            answerPositions();
        }
    }
    EXPECT_LE(callsStartingWith("Den: getPosition"), 12);
    EXPECT_GE(callsStartingWith("Den: getPosition"), 11);
    ASSERT_FALSE(seen.empty());
    // Two equal neighbours would mean a wake without a change. A step backwards is allowed, since
    // an answer may correct the estimate downwards.
    for (std::size_t i = 1; i < seen.size(); ++i) ASSERT_NE(seen[i], seen[i - 1]) << "a wake without a change at " << i;
    // The last of twelve answers is 58.8, given at 55.5 s; the 4.5 s that remain bring the
    // estimate to about 63.3, within the tolerance.
    EXPECT_NEAR(manager->streamPosition(), 60, 6);
}

TEST_F(StreamingControlTest, PauseAndResumeSetTheStateOnlyWhenTheTVConfirms) {
    auto tv = tvPlayingASong();
    (void)manager->streamPosition();
    // Makes sure there is a date to lose; without the read before it, the checks after the pause
    // would pass even if pausing cleared nothing.
    ASSERT_TRUE(manager->hasLastRealUpdateDate());
    manager->pauseCastMedia(true);
    // Both dates go when the pause is requested, before the TV has answered, while the play state
    // waits for the answer.
    EXPECT_FALSE(manager->hasLastRealUpdateDate());
    EXPECT_FALSE(manager->hasLastEstimatedUpdateDate());
    EXPECT_TRUE(playStates.empty());
    // The TV model sends no play state report here, so the new state and its notification come
    // from the confirmed request alone.
    answer("Den: pause session-1", true);
    EXPECT_EQ(manager->playState(), VLStreamingPlayStatePaused);
    ASSERT_EQ(playStates.size(), 1u);
    EXPECT_EQ(playStates[0].userInfo()[kVLStreamingDevicePlayState].integerValue(), VLStreamingPlayStatePaused);

    manager->pauseCastMedia(false);
    answer("Den: play session-1", false);
    EXPECT_EQ(manager->playState(), VLStreamingPlayStatePaused) << "a refused resume changes nothing";
    EXPECT_EQ(playStates.size(), 1u);
    manager->pauseCastMedia(false);
    answer("Den: play session-1", true);
    EXPECT_EQ(manager->playState(), VLStreamingPlayStatePlaying);
    ASSERT_EQ(playStates.size(), 2u);
    EXPECT_EQ(playStates[1].userInfo()[kVLStreamingDevicePlayState].integerValue(), VLStreamingPlayStatePlaying);
}

TEST_F(StreamingControlTest, ASeekSetsTheEstimateAtOnceAndAgainOnConfirmation) {
    auto tv = tvPlayingASong();
    tv->setReportedDuration(200);
    // The getter returns the stored duration and sends a request as a side effect, so the first
    // read gives 0 and a read after the answer gives 200.
    EXPECT_DOUBLE_EQ(manager->streamDuration(), 0) << "the answer is not awaited";
    answer("Den: getDuration", true);
    EXPECT_DOUBLE_EQ(manager->streamDuration(), 200);
    while (devices().complete("Den: getDuration", true)) settle();
    int seekFinished = 0;
    tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLStreamingDeviceSeekFinishedNotification, nullptr, [&](const pf::Notification&) { ++seekFinished; }));

    int successes = 0;
    std::vector<pf::ErrorPtr> failures;
    auto ok = [&] { ++successes; };
    auto fail = [&](const pf::ErrorPtr& e) { failures.push_back(e); };
    // The argument is a fraction of the duration, so the duration has to be known first: 0.5 of
    // 200 s is 100 s, the number in the logged call.
    manager->seekToPosition(0.5, ok, fail);
    EXPECT_DOUBLE_EQ(manager->LGDeviceStreamPosition(), 100);
    EXPECT_EQ(callsStartingWith("Den: seek 100.000"), 1);
    EXPECT_EQ(seekFinished, 0);
    // Something moves the estimate before the TV confirms; the confirmation puts it back.
    tv->setReportedPosition(7);
    (void)manager->streamPosition();
    answer("Den: getPosition", true);
    // Confirms that the late position answer really replaced the estimate; otherwise the 100 after
    // the confirmation could be left from the request.
    ASSERT_DOUBLE_EQ(manager->LGDeviceStreamPosition(), 7);
    answer("Den: seek", true);
    EXPECT_DOUBLE_EQ(manager->LGDeviceStreamPosition(), 100);
    EXPECT_EQ(seekFinished, 1);
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(failures.empty());

    manager->seekToPosition(0.25, ok, fail);
    EXPECT_DOUBLE_EQ(manager->LGDeviceStreamPosition(), 50);
    answer("Den: seek 50.000", false);
    EXPECT_EQ(seekFinished, 2) << "a failed seek still ends the seek";
    EXPECT_EQ(successes, 1);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0]);

    // Both handlers are left out, so the confirmation must cope with empty callbacks and still
    // post the end of the seek.
    manager->seekToPosition(0.1);
    answer("Den: seek 20.000", true);
    EXPECT_EQ(seekFinished, 3) << "without handlers";
}

TEST_F(StreamingControlTest, WithoutTheCapabilityNothingIsSentAndOnlyTheSyncsAnswer) {
    // Just enough to cast a song and close it: the media control exists, so it is the missing
    // capabilities that stop the calls, not a missing cast.
    auto tv = tvPlayingASong({pf::kMediaPlayerPlayAudio, pf::kMediaPlayerClose});
    int answers = 0;
    std::vector<pf::ErrorPtr> failures;
    // Both handlers count, because without the capability a seek calls neither of them.
    manager->seekToPosition(
        0.5, [&] { ++answers; }, [&](const pf::ErrorPtr&) { ++answers; });
    manager->pauseCastMedia(true);
    manager->fastForward();
    manager->rewind();
    EXPECT_DOUBLE_EQ(manager->streamPosition(), 0);
    EXPECT_DOUBLE_EQ(manager->streamDuration(), 0);
    EXPECT_EQ(manager->playState(), VLStreamingPlayStateUnknown);
    manager->syncStreamPositionWithSuccess([&](double) { ++answers; },
                                           [&](const pf::ErrorPtr& e) { failures.push_back(e); });
    manager->syncStreamDurationWithSuccess([&](double) { ++answers; },
                                           [&](const pf::ErrorPtr& e) { failures.push_back(e); });
    // The message is evaluated only when the check fails, and then the log has a first entry.
    EXPECT_TRUE(devices().callLog().empty()) << devices().callLog().front();
    EXPECT_EQ(answers, 0);
    ASSERT_EQ(failures.size(), 2u);
    // A missing capability is told by a null error. A refusal by the TV, or asking with nothing
    // cast, gives a real error, so a failure handler must not assume that it gets one.
    EXPECT_FALSE(failures[0]);
    EXPECT_FALSE(failures[1]);
}

TEST_F(StreamingControlTest, SyncsStoreWhatTheTVAnswersOrPassItsError) {
    auto tv = tvPlayingASong();
    tv->setReportedPosition(12);
    tv->setReportedDuration(300);
    std::vector<double> values;
    std::vector<pf::ErrorPtr> failures;
    manager->syncStreamPositionWithSuccess([&](double v) { values.push_back(v); },
                                           [&](const pf::ErrorPtr& e) { failures.push_back(e); });
    manager->syncStreamDurationWithSuccess([&](double v) { values.push_back(v); },
                                           [&](const pf::ErrorPtr& e) { failures.push_back(e); });
    // Both requests are under way together and are answered separately; each answer has to reach
    // its own handler and its own stored value.
    answer("Den: getPosition", true);
    answer("Den: getDuration", true);
    EXPECT_EQ(values, (std::vector<double>{12, 300}));
    EXPECT_DOUBLE_EQ(manager->LGDeviceStreamPosition(), 12);
    EXPECT_DOUBLE_EQ(manager->LGDeviceDuration(), 300);
    manager->syncStreamPositionWithSuccess([&](double v) { values.push_back(v); },
                                           [&](const pf::ErrorPtr& e) { failures.push_back(e); });
    answer("Den: getPosition", false);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0]);
    // The refused request added no value: only the failure handler was called.
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(StreamingControlTest, FastForwardRewindAndStopOnATV) {
    auto tv = tvPlayingASong();
    (void)manager->streamPosition();
    manager->fastForward();
    // As with a pause, the date goes as soon as the request is made, since the skip makes the old
    // position useless.
    EXPECT_FALSE(manager->hasLastRealUpdateDate());
    manager->rewind();
    EXPECT_EQ(callsStartingWith("Den: fastForward session-1"), 1);
    EXPECT_EQ(callsStartingWith("Den: rewind session-1"), 1);
    ASSERT_TRUE(manager->streamingMediaInfo());
    manager->stopCastMedia();
    EXPECT_EQ(callsStartingWith("Den: closeMedia session-1"), 1);
    // The media information is cleared on the request itself; the TV's answer to closeMedia is
    // still pending here.
    EXPECT_FALSE(manager->streamingMediaInfo());
    EXPECT_FALSE(manager->mediaStreamTitle());
    EXPECT_FALSE(manager->getStreamingMediaInfo());
}

// A TV that refuses a pause, a resume, a seek or a stop: the user hears of
// each in the casting toast. Asked with nothing cast, a seek, the position
// and the duration fail at once, with an error, and send nothing.
TEST_F(StreamingControlTest, RefusedPauseResumeSeekAndStopAreToldInTheCastToast) {
    // Connected but with nothing cast, so there is no media control, although the TV has the
    // capabilities.
    auto idle = addTV("Den");
    discover();
    connectTV(idle);
    std::vector<pf::ErrorPtr> failures;
    auto failed = [&](const pf::ErrorPtr& e) { failures.push_back(e); };
    manager->seekToPosition(
        0.5, [] { ADD_FAILURE() << "a seek with nothing cast"; }, failed);
    manager->syncStreamPositionWithSuccess([](double) { ADD_FAILURE() << "a position with nothing cast"; }, failed);
    manager->syncStreamDurationWithSuccess([](double) { ADD_FAILURE() << "a duration with nothing cast"; }, failed);
    // No answer was released in between, so all three handlers were called before the methods
    // returned.
    ASSERT_EQ(failures.size(), 3u);
    for (const auto& e : failures) {
        ASSERT_TRUE(e);
        EXPECT_EQ(e->domain(), kVLStreamingErrorDomain);
    }
    EXPECT_EQ(callsStartingWith("Den: seek"), 0);
    EXPECT_EQ(callsStartingWith("Den: get"), 0);
    // From here on only the refused seek has a failure handler, which is why the last check
    // expects exactly one.
    failures.clear();

    manager->streamSong(song("/m/a.wav", "A", "B"), 0);
    answer("Den: playMedia", true);
    manager->pauseCastMedia(true);
    answer("Den: pause session-1", false);
    manager->pauseCastMedia(false);
    answer("Den: play session-1", false);
    manager->seekToPosition(
        0.5, [] { ADD_FAILURE() << "a refused seek succeeded"; }, failed);
    // The duration was never asked for in this test, so the prefix leaves the target position
    // open.
    answer("Den: seek", false);
    manager->stopCastMedia();
    answer("Den: closeMedia session-1", false);
    // The first entry belongs to the seek with nothing cast, so that failure is shown to the user
    // as well. The two syncs that failed beside it show nothing.
    EXPECT_EQ(castToasts(),
              (std::vector<std::string>{"Cast: The receiver did not seek.", "Cast: The receiver did not pause.",
                                        "Cast: The receiver did not resume.", "Cast: The receiver did not seek.",
                                        "Cast: The receiver did not stop."}));
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(StreamingControlTest, PlayStateReportsPostOnceAndFinishedClearsTheMedia) {
    auto tv = tvPlayingASong();
    ASSERT_TRUE(manager->isPlayingMedia()) << "something is cast";
    EXPECT_FALSE(manager->isStreamingContent()) << "only a Cast receiver streams content";
    tv->reportPlayState(pf::MediaControlPlayState::Playing);
    // Both reports are sent before either is handled, and they still make one notification.
    tv->reportPlayState(pf::MediaControlPlayState::Playing);
    settle();
    ASSERT_EQ(playStates.size(), 1u) << "a repeated state posts nothing";
    EXPECT_EQ(playStates[0].userInfo()[kVLStreamingDevicePlayState].integerValue(), VLStreamingPlayStatePlaying);
    tv->reportPlayState(pf::MediaControlPlayState::Finished);
    settle();
    ASSERT_EQ(playStates.size(), 2u);
    EXPECT_EQ(playStates[1].userInfo()[kVLStreamingDevicePlayState].integerValue(), VLStreamingPlayStateFinished);
    // With the information gone and the state finished, neither reason to count as playing is
    // left. The buffering report below brings one back through the state alone.
    EXPECT_FALSE(manager->streamingMediaInfo());
    EXPECT_FALSE(manager->isPlayingMedia());
    tv->reportPlayState(pf::MediaControlPlayState::Buffering);
    settle();
    EXPECT_TRUE(manager->isPlayingMedia()) << "buffering counts as playing";
}

TEST_F(StreamingControlTest, SubscriptionsAreRenewedWithEachMediaControl) {
    auto caps = pf::CastingDeviceModel::fullCapabilities();
    caps.insert(pf::kMediaControlMetadataSubscribe);
    auto tv = tvPlayingASong(caps);
    EXPECT_EQ(tv->playStateSubscriberCount(), 1u);
    EXPECT_EQ(tv->mediaInfoSubscriberCount(), 1u);
    tv->reportMediaInfo(pf::Dictionary{{"title", "Shoreline"}, {"iconURL", "http://10.0.0.5/art.jpg"}});
    settle();
    EXPECT_EQ(manager->mediaStreamTitle(), "Shoreline");
    // The report has no subtitle, so the one made from the cast song stays: a report replaces only
    // the fields it carries.
    EXPECT_EQ(manager->mediaStreamSubtitle(), "A - B") << "the cast song's own subtitle";
    ASSERT_TRUE(manager->mediaStreamThumbnailURL());
    EXPECT_EQ(manager->mediaStreamThumbnailURL()->absoluteString(), "http://10.0.0.5/art.jpg");
    ASSERT_TRUE(manager->streamingMediaInfo());
    EXPECT_EQ(manager->streamingMediaInfo()->mediaTitle, "Shoreline");

    manager->streamSong(song("/m/b.wav"), 0);
    // The old subscriptions end when the new cast is requested, not when it is accepted. The TV's
    // late reports on the old song can then not be taken for the new one.
    EXPECT_EQ(tv->playStateSubscriberCount(), 0u) << "ended before the next cast";
    EXPECT_EQ(tv->mediaInfoSubscriberCount(), 0u);
    answer("Den: playMedia", true);
    // Exactly one, not two: a subscription left over from the first cast would show here.
    EXPECT_EQ(tv->playStateSubscriberCount(), 1u);
    EXPECT_EQ(tv->mediaInfoSubscriberCount(), 1u);

    // Without media information a report creates it.
    tv->reportPlayState(pf::MediaControlPlayState::Finished);
    settle();
    ASSERT_FALSE(manager->streamingMediaInfo());
    tv->reportMediaInfo(pf::Dictionary{{"subtitle", "Live"}});
    settle();
    ASSERT_TRUE(manager->streamingMediaInfo());
    EXPECT_EQ(manager->streamingMediaInfo()->mediaSubtitle, "Live");
    // The new information starts empty; the earlier title "Shoreline" must not come back with it.
    EXPECT_FALSE(manager->streamingMediaInfo()->mediaTitle);

    manager->disconnectFromDevice();
    answer("Den: closeMedia", true);
    EXPECT_EQ(tv->playStateSubscriberCount(), 0u);
    EXPECT_EQ(tv->mediaInfoSubscriberCount(), 0u);
}

TEST_F(StreamingControlTest, ACastReceiverSkipsByTwoPercentOfTheDuration) {
    auto receiver = connectedReceiver();
    ASSERT_NO_FATAL_FAILURE(loadOnReceiver(100));
    receiver->setStreamPosition(10);
    // Setting the position changes only the receiver; the manager's side hears of it through a
    // status report, which must also be delivered before the skip is worked out from it.
    receiver->reportStatus();
    settleReceiver();
    receiver->clearLog();
    manager->fastForward();
    auto seeks = receiver->mediaRequests("SEEK");
    ASSERT_EQ(seeks.size(), 1u);
    // Two percent of 100 s is 2 s, so from 10 s the skip goes to 12 s.
    EXPECT_NEAR(seeks[0]["currentTime"].doubleValue(), 12, 1e-6);
    // Lets the first seek finish before the receiver is moved to 1 s, so that its status cannot
    // overwrite the new position.
    settleReceiver();
    receiver->setStreamPosition(1);
    receiver->reportStatus();
    settleReceiver();
    receiver->clearLog();
    manager->rewind();
    seeks = receiver->mediaRequests("SEEK");
    ASSERT_EQ(seeks.size(), 1u);
    // From 1 s, two seconds back would be -1 s; the request carries 0.
    EXPECT_DOUBLE_EQ(seeks[0]["currentTime"].doubleValue(), 0) << "-1 s handed on, the controller stops at 0";
}

TEST_F(StreamingControlTest, ACastReceiversStateIsAnnouncedOnceAndFinishedIdleIsFive) {
    auto receiver = connectedReceiver();
    EXPECT_TRUE(manager->hasQueueCapabilities());
    for (auto query : {&VLStreamingManager::hasSeekControllingCapabilities, &VLStreamingManager::hasRewindCapabilities,
                       &VLStreamingManager::hasVolumeControllingCapabilities})
        EXPECT_TRUE((manager.get()->*query)()) << "a connected Cast receiver can do everything";
    ASSERT_NO_FATAL_FAILURE(loadOnReceiver(100));
    ASSERT_FALSE(playStates.empty());
    EXPECT_EQ(playStates.back().userInfo()[kVLStreamingDevicePlayState].integerValue(), VLStreamingPlayStatePlaying);
    auto info = std::dynamic_pointer_cast<VLStreamingMediaInfo>(playStates.back().object());
    ASSERT_TRUE(info) << "the media description goes with it";
    EXPECT_EQ(info->mediaTitle, "Holiday");
    EXPECT_EQ(info->thumbnailImages.size(), 2u);
    EXPECT_TRUE(manager->isStreamingContent());
    // Loading may announce more than one state on the way to playing, so later checks count from
    // here and not from a fixed number.
    const auto before = playStates.size();
    receiver->reportStatus();
    settleReceiver();
    EXPECT_EQ(playStates.size(), before) << "the same state again";
    receiver->setPlayerState(1, 1);
    receiver->reportStatus();
    settleReceiver();
    ASSERT_EQ(playStates.size(), before + 1);
    EXPECT_EQ(playStates.back().userInfo()[kVLStreamingDevicePlayState].integerValue(), VLStreamingPlayStateFinished);
    // The stored play state follows a Cast receiver too, despite the name of its getter.
    EXPECT_EQ(manager->LGDevicePlayState(), VLStreamingPlayStateFinished);
}

TEST_F(StreamingControlTest, ACastReceiversPositionAndDescriptionComeFromTheController) {
    auto receiver = connectedReceiver();
    ASSERT_NO_FATAL_FAILURE(loadOnReceiver(100));
    receiver->setStreamPosition(30);
    receiver->reportStatus();
    settleReceiver();
    // No position request is answered here, unlike on a TV: the value comes from the last status
    // the controller received.
    EXPECT_NEAR(manager->streamPosition(), 30, 1e-6);
    EXPECT_DOUBLE_EQ(manager->streamDuration(), 100);
    EXPECT_NEAR(manager->mediaStreamPosition(), 30, 1e-6);
    manager->syncStreamInfo();
    EXPECT_EQ(manager->mediaStreamTitle(), "Holiday");
    EXPECT_EQ(manager->mediaStreamSubtitle(), "Movie");
    EXPECT_EQ(manager->mediaStreamMimeType(), "video/mp4");
    ASSERT_TRUE(manager->mediaStreamThumbnailURL());
    // The first of the two images of the medium becomes the thumbnail.
    EXPECT_EQ(manager->mediaStreamThumbnailURL()->absoluteString(), "http://10.0.0.5/v/a.jpg");
    auto info = manager->getStreamingMediaInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->contentType, "video/mp4");
    ASSERT_TRUE(info->thumbnailUrl);
    EXPECT_EQ(info->thumbnailUrl->absoluteString(), "http://10.0.0.5/v/a.jpg");

    int successes = 0;
    receiver->clearLog();
    manager->seekToPosition(
        0.5, [&] { ++successes; }, nullptr);
    // Success is called before the receiver has handled the seek; nothing was delivered in
    // between. On a TV it waits for the confirmation.
    EXPECT_EQ(successes, 1) << "answered at once";
    ASSERT_EQ(receiver->mediaRequests("SEEK").size(), 1u);
    // Half of the 100 s medium: the fraction is turned into seconds before it is sent.
    EXPECT_NEAR(receiver->mediaRequests("SEEK")[0]["currentTime"].doubleValue(), 50, 1e-4);
}

}  // namespace
