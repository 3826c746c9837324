// The controller against a receiver of the Cast model that fetches what it is
// given from the simulated storage device, on the real clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/casting/CastMediaInformation+VLAdditions.h"
#include "app/casting/ChromecastDeviceController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/URL.h"
#include "platform/media/cast/CastConstants.h"
#include "support/SimDevice.h"
#include "tests/app/casting/CastingTestSupport.h"

namespace {

using casttest::CastingTest;
using casttest::settleCast;

// Fixture that joins the inherited controller and receiver to a storage device of its own. Media
// travels from device to receiver over sockets, so a test can check both ends: the requests the
// device logged and the state the controller reports.
class ChromecastEndToEndTest : public CastingTest {
protected:
    void SetUp() override {
        // The base runs first because the lines below work on the receiver it provides, and
        // because the clock reset must outlast whatever clock the base leaves current.
        CastingTest::SetUp();
        // Receivers fetch over real sockets: time is the real clock's.
        pf::Clock::setCurrent(nullptr);
        receiver->setFetchesMedia(true);
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // without a running device.
        ASSERT_TRUE(device.running());
        // Starts the request log empty, so a request found later was made during the test itself.
        device.clearRequests();
    }
    void TearDown() override {
        CastingTest::TearDown();
        pf::Clock::setCurrent(nullptr);
    }

    // The file name is appended as it stands. A name with a space has to be percent-encoded by the
    // caller, as the queue test does.
    std::string songAddress(const std::string& file) const { return device.baseURL() + "/static/Data/Music/" + file; }

    /// Found by the scanner under the receiver's friendly name, connected and launched.
    void connectThroughTheScanner() {
        controller->performScan(true);
        settleCast();
        ASSERT_EQ(delegate->discoveries, 1);
        pf::CastDevicePtr found;
        // The pointer stays null when no device bears the name, and the assertion after the loop
        // then stops the helper before it connects to nothing.
        for (const auto& d : controller->deviceScanner()->devices())
            if (d->friendlyName() == "Living Room") found = d;
        ASSERT_TRUE(found);
        controller->connectToDevice(found);
        settleCast();
        ASSERT_TRUE(controller->isConnected());
        ASSERT_TRUE(controller->mediaControlChannel());
        ASSERT_TRUE(controller->messageChannel());
    }

    // Built before SetUp and destroyed after TearDown, so it exists for as long as the receiver
    // may still fetch from it.
    pftest::SimDevice device;
};

TEST_F(ChromecastEndToEndTest, AReceiverPlaysWhatItFetchesFromTheDevice) {
    connectThroughTheScanner();
    const std::string address = songAddress("Coastline.wav");
    ASSERT_TRUE(controller->loadMedia(pf::URL::URLWithString(address), nullptr, "Coastline", "The Harbour Lights",
                                      "audio/wav", 0, true));
    settleCast();

    // The receiver, not the phone's own code, asked the device for the medium.
    auto requests = device.waitForRequests(1);
    // Searches the whole log instead of taking the first entry, so another request ahead of the
    // fetch does no harm.
    auto fetch = std::find_if(requests.begin(), requests.end(), [](const pftest::SimDeviceRequest& r) {
        return r.path == "/static/Data/Music/Coastline.wav";
    });
    ASSERT_NE(fetch, requests.end());
    EXPECT_EQ(fetch->method, "GET");
    // Both ends of a byte range are inclusive, so this asks for the first 1024 bytes.
    EXPECT_EQ(fetch->header("Range"), "bytes=0-1023");
    EXPECT_EQ(receiver->fetchedURLs(), std::vector<std::string>{address});

    ASSERT_TRUE(controller->mediaStatus());
    EXPECT_EQ(controller->playerState(), pf::kCastMediaPlayerStatePlaying);
    EXPECT_TRUE(controller->isPlayingMedia());
    ASSERT_TRUE(controller->mediaInformation());
    EXPECT_EQ(controller->mediaInformation()->contentID(), address);

    std::vector<pf::CastMediaInformationPtr> songs;
    for (const char* file :
         {"Dust and Gold.wav", "Coastline.wav", "Far Signal.wav", "Glass River.wav", "Blue Lanterns.wav"}) {
        std::string path;
        // Encodes spaces and nothing else, which is enough for these names: "Far Signal.wav"
        // becomes "Far%20Signal.wav". The title below is cut from the unencoded name.
        for (const char* c = file; *c; ++c) path += *c == ' ' ? std::string("%20") : std::string(1, *c);
        const std::string name = file;
        // Dropping four characters removes ".wav": "Coastline.wav" has 13, which leaves the 9 of
        // "Coastline".
        songs.push_back(mediaInfoWithSongURL(pf::URL::URLWithString(songAddress(path)), nullptr,
                                             name.substr(0, name.size() - 4), "", "audio/wav"));
        ASSERT_TRUE(songs.back());
    }
    std::vector<bool> answers;
    controller->playMediaItems(songs, 1, [&](bool ok) { answers.push_back(ok); });
    settleCast();
    EXPECT_EQ(answers, std::vector<bool>{true});

    const auto types = receiver->messageTypes();
    // Each search starts where the previous one stopped, which proves the order and not just the
    // presence. If one type is missing, the later searches run over an empty range and also give
    // end(), so the single check on the last one covers all three.
    auto launch = std::find(types.begin(), types.end(), "LAUNCH");
    auto load = std::find(launch, types.end(), "LOAD");
    auto queue = std::find(load, types.end(), "QUEUE_LOAD");
    EXPECT_NE(queue, types.end()) << "LAUNCH, then LOAD, then QUEUE_LOAD";
    const pf::Value loaded(receiver->mediaRequests("LOAD").at(0));
    EXPECT_EQ(loaded["media"]["contentId"].stringValue(), address);
    const pf::Value queued(receiver->mediaRequests("QUEUE_LOAD").at(0));
    EXPECT_EQ(queued["items"].count(), 5u);
    EXPECT_EQ(queued["startIndex"].integerValue(), 1);
    EXPECT_EQ(controller->numberOfQueueItems(), 5);
    EXPECT_EQ(controller->currentItemIdx(), 1);
}

TEST_F(ChromecastEndToEndTest, AnAddressTheReceiverCannotFetchFailsTheLoad) {
    connectThroughTheScanner();
    // The load is accepted here although the file cannot be fetched. The failure arrives later, as
    // a play state notification, so it is checked after settling.
    ASSERT_TRUE(controller->loadMedia(pf::URL::URLWithString(songAddress("Missing.wav")), nullptr, "Missing",
                                      std::nullopt, "audio/wav", 0, true));
    settleCast();
    ASSERT_EQ(playStates.size(), 1u);
    EXPECT_EQ(playStates[0].userInfo()[kVLStreamingDevicePlayState].integerValue(), 5);
    EXPECT_FALSE(controller->mediaStatus());
}

TEST_F(ChromecastEndToEndTest, AReceiverThatDropsTheConnectionIsCleanedUpOnce) {
    connectThroughTheScanner();
    ASSERT_TRUE(controller->loadMedia(pf::URL::URLWithString(songAddress("Coastline.wav")), nullptr, "Coastline",
                                      std::nullopt, "audio/wav", 0, true));
    // Nothing settles between the load and the drop, so the clean-up also has to cope with a load
    // that was just sent.
    receiver->dropConnection(pf::Error::withDescription(pf::kCastErrorDomain, pf::kCastErrorCodeNetworkError, "lost"));
    settleCast();
    EXPECT_EQ(delegate->disconnects, 1);
    EXPECT_EQ(connectionNotifications, 2) << "one when ready, one when lost";
    EXPECT_EQ(alertMessages().size(), 1u);
    EXPECT_FALSE(controller->isConnected());
    EXPECT_FALSE(controller->mediaControlChannel());
    EXPECT_EQ(controller->getDeviceName(), "");
    EXPECT_EQ(receiver->connectedSenders(), 0u);
}

TEST_F(ChromecastEndToEndTest, AReceiverThatNeverAnswersTheLaunchKeepsTheConnection) {
    receiver->setAnswersLaunch(false);
    // Connects directly, since the scanner helper asserts a media control channel and none appears
    // without an answered launch. The answer is switched off beforehand so that it applies to this
    // launch.
    controller->connectToDevice(receiver->device());
    settleCast();
    EXPECT_TRUE(controller->isConnected());
    EXPECT_FALSE(controller->mediaControlChannel());
    // Being connected is not enough for a notification: the device name is already known, yet
    // nothing is announced while the launch is unanswered.
    EXPECT_EQ(connectionNotifications, 0);
    EXPECT_EQ(controller->getDeviceName(), "Living Room");
}

}  // namespace
