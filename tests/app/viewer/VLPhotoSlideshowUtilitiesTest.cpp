// The slideshow settings over the standard user defaults: what a first read
// stores and announces, what the setters refuse, and the angle table.

#include <numbers>

#include "app/foundation/VLConstants.h"
#include "app/viewer/VLPhotoSlideshowUtilities.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/UITestDriver.h"
#include "support/TestSupport.h"

namespace {

// Exercises slideshow settings that live in the standard user defaults and announce their changes
// by notification. The fixture listens for three notifications and appends each name to one list,
// so tests can compare both what was posted and in which order. Getters matter as much as setters
// here, because some of them store a default and post on their first read; a test therefore clears
// the list before the part it wants to observe.
class VLPhotoSlideshowUtilitiesTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        auto center = pf::NotificationCenter::defaultCenter();
        // Each observer captures its own name, since the callback ignores the notification it
        // receives, and it also captures the fixture, which must outlive it.
        for (const char* name :
             {kVLPhotoLoopChangedNotification, kVLPhotoShuffleChangedNotification, kVLLanguageChangedNotification})
            tokens_.push_back(center->addObserverForName(
                name, nullptr, [this, name](const pf::Notification&) { posted.push_back(name); }));
    }
    void TearDown() override {
        // Ends the observers before the fixture they point to goes away.
        tokens_.clear();
        // Both orientations belong to shared objects and would otherwise carry over into later
        // tests.
        pf::Device::currentDevice()->setOrientation(pf::DeviceOrientation::Portrait);
        pf::Application::sharedApplication()->setStatusBarOrientation(pf::InterfaceOrientation::Portrait);
    }
    // Reads the defaults directly. Going through a getter could store the very value the test
    // wants to find out about.
    static pf::Value stored(const char* key) { return pf::UserDefaults::standardUserDefaults()->objectForKey(key); }

    std::vector<std::string> posted;
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens_;
};

TEST_F(VLPhotoSlideshowUtilitiesTest, FirstReadsStoreTheirDefaultAndAnnounceItOnce) {
    EXPECT_TRUE(photoShouldLoop());
    EXPECT_EQ(posted, std::vector<std::string>{kVLPhotoLoopChangedNotification});
    EXPECT_TRUE(stored(kUserDefaultsUserPhotoLoopKey).boolValue());
    EXPECT_TRUE(photoShouldLoop());
    EXPECT_EQ(posted.size(), 1u) << "a second read posts nothing";

    posted.clear();
    EXPECT_FALSE(photoShouldShuffle());
    EXPECT_EQ(selectedTimingValueIndex(), 0);
    // The shuffle and timer settings share one notification, so the first read of each adds the
    // same name and two entries are expected.
    EXPECT_EQ(posted,
              (std::vector<std::string>{kVLPhotoShuffleChangedNotification, kVLPhotoShuffleChangedNotification}));
    // Checks for presence rather than value, because a missing entry and a stored false would both
    // look like shuffle being off.
    EXPECT_TRUE(stored(kUserDefaultsUserPhotoShuffleKey).hasValue());
    EXPECT_EQ(stored(kUserDefaultsUserPhotoTimerKey).integerValue(), 0);

    // The transition reads 0 and writes nothing.
    posted.clear();
    EXPECT_EQ(selectedTransition(), 0);
    EXPECT_FALSE(stored(kUserDefaultsUserTransitionKey).hasValue());
    EXPECT_TRUE(posted.empty());
}

TEST_F(VLPhotoSlideshowUtilitiesTest, SettersStoreAndAnnounceThroughTheirNotification) {
    // Loop and shuffle are set to the opposite of their first-read defaults, so reading them back
    // cannot succeed by falling back to a default.
    setPhotoShouldLoop(false);
    setPhotoShouldShuffle(true);
    setTimingValueIndex(3);
    setTransition(VLSlideshowTransitionOrigami);
    // The timer is announced as a shuffle change and the transition as a language change.
    // Observers rely on these pairings, so a setter that posts another name would leave them
    // unaware.
    EXPECT_EQ(posted, (std::vector<std::string>{kVLPhotoLoopChangedNotification, kVLPhotoShuffleChangedNotification,
                                                kVLPhotoShuffleChangedNotification, kVLLanguageChangedNotification}));
    EXPECT_FALSE(photoShouldLoop());
    EXPECT_TRUE(photoShouldShuffle());
    EXPECT_EQ(selectedTimingValueIndex(), 3);
    EXPECT_EQ(selectedTransition(), VLSlideshowTransitionOrigami);
    EXPECT_EQ(selectedSlideTime(false), 20);
}

TEST_F(VLPhotoSlideshowUtilitiesTest, ValuesOutsideTheirRangesAreRefusedOrReadAsWipe) {
    // Neither starting value is 0, so a refused call that reset the setting instead of leaving it
    // alone would be noticed.
    setTimingValueIndex(2);
    setTransition(VLSlideshowTransitionCurl);
    posted.clear();
    // Valid timer indices run from 0 to 4, which makes 5 the first one refused; the transitions
    // have the same range.
    for (long bad : {5L, -1L, 100L}) setTimingValueIndex(bad);
    for (long bad : {7L, 5L, -1L}) setTransition(bad);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(selectedTimingValueIndex(), 2);
    EXPECT_EQ(selectedTransition(), VLSlideshowTransitionCurl);

    // A kind stored by something else that is no kind reads as Wipe, so the slideshow never waits on it.
    auto defaults = pf::UserDefaults::standardUserDefaults();
    for (long long unknown : {7LL, -3LL}) {
        // Written straight into the defaults, because setTransition() would refuse these numbers
        // and the getter's own check would never be reached.
        defaults->setObject(pf::Value(unknown), kUserDefaultsUserTransitionKey);
        EXPECT_EQ(selectedTransition(), VLSlideshowTransitionWipe) << unknown;
    }
    // Text is not matched against the transition names: even the name of a real kind reads as
    // Wipe, not as kind 1.
    defaults->setObject(pf::Value("Cube"), kUserDefaultsUserTransitionKey);
    EXPECT_EQ(selectedTransition(), VLSlideshowTransitionWipe);
}

TEST_F(VLPhotoSlideshowUtilitiesTest, NamesAndSlideTimes) {
    // Kinds outside 0 to 4 have an empty name, so a caller gets text back for any of these
    // numbers.
    const std::vector<std::pair<long, std::string>> names{{0, "Wipe"},    {1, "Cube"}, {2, "Curl"}, {3, "Dissolve"},
                                                          {4, "Origami"}, {5, ""},     {-1, ""}};
    for (const auto& [kind, name] : names) EXPECT_EQ(nameOfTransition(kind), name) << kind;

    // Streaming raises the shortest time from 5 to 7 and leaves the longest at 30.
    const std::vector<std::tuple<long, bool, double>> times{
        {0, false, 5}, {0, true, 7}, {1, true, 10}, {4, false, 30}, {4, true, 30}};
    for (const auto& [index, streaming, seconds] : times) {
        // The slide time takes no index of its own; it follows the stored one, so that has to be
        // set first.
        setTimingValueIndex(index);
        EXPECT_EQ(selectedSlideTime(streaming), seconds) << index << " " << streaming;
    }
}

TEST_F(VLPhotoSlideshowUtilitiesTest, AngleFollowsTheInterfaceAndTheDevice) {
    constexpr double half = std::numbers::pi / 2;
    using IO = pf::InterfaceOrientation;
    using DO = pf::DeviceOrientation;
    // Only a landscape interface with an upright or upside-down device gives a quarter turn. The
    // sign flips between the two landscape sides and again when the device is upside down:
    // LandscapeLeft with Portrait is +half, and LandscapeRight with PortraitUpsideDown is +half
    // again. The remaining rows give 0.
    const std::vector<std::tuple<IO, DO, double>> table{
        {IO::LandscapeLeft, DO::Portrait, half},
        {IO::LandscapeLeft, DO::PortraitUpsideDown, -half},
        {IO::LandscapeLeft, DO::FaceUp, 0},
        {IO::LandscapeRight, DO::Portrait, -half},
        {IO::LandscapeRight, DO::PortraitUpsideDown, half},
        {IO::LandscapeRight, DO::LandscapeLeft, 0},
        {IO::Portrait, DO::Portrait, 0},
        {IO::PortraitUpsideDown, DO::PortraitUpsideDown, 0},
    };
    for (const auto& [bar, device, angle] : table) {
        // Turning the device may turn the interface: the interface is set last.
        pf::Device::currentDevice()->setOrientation(device);
        pf::Application::sharedApplication()->setStatusBarOrientation(bar);
        EXPECT_DOUBLE_EQ(angleForDeviceOrientation(), angle)
            << static_cast<long>(bar) << " " << static_cast<long>(device);
    }
}

}  // namespace
