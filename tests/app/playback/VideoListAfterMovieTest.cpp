// Back from a movie to the phone's list of videos: the browse menu opens
// Videos from the simulated device, a tapped video plays through the play
// handler to its own end (or the user leaves it), the movie screen goes, and
// the list the user left holds its videos again once the device has answered
// the wake-up that follows, with no other screen put over it.

#include "app/playback/PlayHandlerTestSupport.h"

#include <algorithm>
#include <filesystem>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLLandedConnectionDeviceWork.h"
#include "app/connection/support/DeviceStatusTestSupport.h"
#include "app/content/VLDataManager.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/phone/VLItemVideosViewControlleriPhone.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UITestDriver.h"
#include "support/Peers.h"

namespace {

/// Bound for each wait on the device, only against a hang.
constexpr double kAfterMovieBound = 30;
constexpr double kAfterMovieSeconds = 3;

/// A device library of two short movies.
struct AfterMovieLibrary {
    pftest::TempDir folder;
    AfterMovieLibrary() {
        std::filesystem::create_directories(folder.path() + "/Data/Videos");
        pf::Array videos;
        for (const char* name : {"Clip One", "Clip Two"}) {
            const std::string file = std::string(name).replace(4, 1, "") + ".mp4";
            pftest::makeMovie(folder.path() + "/Data/Videos/" + file, kAfterMovieSeconds);
            videos.push_back(pf::Dictionary{{"title", name},
                                            {"file", file},
                                            {"genre", "Nature"},
                                            {"year", "2020"},
                                            {"album", "Trips"},
                                            {"date", 1600000000L},
                                            {"duration", static_cast<long>(kAfterMovieSeconds)}});
        }
        auto text = pf::JSON::stringWithJSONObject(pf::Value(pf::Dictionary{{"videos", videos}}));
        if (!text) ADD_FAILURE() << "the library's metadata";
        pftest::writeFile(folder.path() + "/library.json", text.value_or(""));
    }
    static AfterMovieLibrary& shared() {
        static AfterMovieLibrary* library = new AfterMovieLibrary;
        return *library;
    }
};

class VideoListAfterMovieTest : public playbacktest::EngineTest {
protected:
    void SetUp() override {
        playbacktest::EngineTest::SetUp();
        // This device serves the two movies; the screens list them through the network manager.
        device->reset();
        device =
            std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{AfterMovieLibrary::shared().folder.path()});
        ASSERT_TRUE(device->running());
        net->installServices();
        // Names under "local." find no one at once, on no real network.
        pf::setServiceDiscoveryBackend(pf::InMemoryServiceRegistry::create());
        // The connection's follow-up calls reach the device, and its navigation the application, as at launch.
        pf::UserDefaults::standardUserDefaults()->setObject("127.0.0.1:9",
                                                            VLPelloranConnectionManager::kSupportSiteHostKey);
        VLInstallLandedConnectionDeviceWork();
        VLAPIVersionsManager::sharedInstance()->setAvailableAPIs(dstest::apiList({"getSSID", "getCategoryCount"}));
        VLConnectionApplicationProvider::setCurrent(delegate);
        manager->setIsAPMode(true);

        // Connected as after a launch: the device named and counted.
        manager->updateIP(device->address());
        ASSERT_FALSE(device->waitForRequests(1).empty());
        manager->setCurrentDevice(conntest::drive("SIM-0001", device->address()));
        manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7", 0, "SIM-0001"));
        net->cancelPing();
        net->cancelWakeUpPing();
        ASSERT_EQ(manager->serviceOK(), 1);
        ASSERT_TRUE(waitForDevice([this] {
            return manager->pelloranSSID() == "SimDrive" && VLDataManager::sharedInstance()->totalNumberOfVideos() == 2;
        }));

        installPhoneBrowseScreens();
        browse = VLBrowseTableViewControlleriPhone::create();
        delegate->setBrowseScreen(browse);
        auto window = delegate->window();
        window->setRootViewController(pf::NavigationController::create(browse));
        window->makeKeyAndVisible();
        pf::test::runUntilIdle();
    }
    void TearDown() override {
        if (delegate) {
            if (auto window = delegate->window()) {
                if (auto root = window->rootViewController()) root->dismissViewControllerAnimated(false);
                window->setRootViewController(nullptr);
            }
            delegate->setBrowseScreen(nullptr);
        }
        browse.reset();
        if (manager) {
            manager->cancelStatusRequests();
            manager->stopScannerStatusTimer();
        }
        pf::test::runUntilIdle();
        VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
        VLRootScreenFactoryProvider::setCurrent(nullptr);
        playbacktest::EngineTest::TearDown();
        VLAPIVersionsManager::resetSharedInstance();
        VLCloudServiceConnectionProvider::setCurrent(nullptr);
        pf::setServiceDiscoveryBackend(nullptr);
    }

    /// The videos screen on top of the browse menu's container, if any.
    std::shared_ptr<VLItemVideosViewControlleriPhone> videosOnTop() const {
        auto container = browse->navigationControllerForScreens();
        return container ? std::dynamic_pointer_cast<VLItemVideosViewControlleriPhone>(container->topViewController())
                         : nullptr;
    }
    /// The titles of the videos the screen's list holds.
    static std::vector<std::string> listed(const std::shared_ptr<VLItemVideosViewControlleriPhone>& screen) {
        std::vector<std::string> titles;
        const VLDataHelper& data = screen->dataHelper();
        for (long section = 0; section < data.currentDataSourceNumberOfSections(); ++section)
            for (long i = 0; i < data.currentDataSourceNumberOfRowsInSection(section); ++i)
                if (auto video = data.currentDataSourceItemForSection(section, i).objectAs<VLVideoItem>())
                    titles.push_back(video->title().value_or(""));
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    /// Taps the label that shows `text` on screen, as a finger would.
    static bool tapText(const std::string& text) {
        for (const auto& view : pf::UITestDriver::visibleViews())
            if (auto label = std::dynamic_pointer_cast<pf::Label>(view); label && label->text() == text)
                return pf::UITestDriver::tap(label);
        return false;
    }
    static bool waitForDevice(const std::function<bool()>& done) {
        return pf::test::runUntilWoken(
            [&done] {
                pf::test::runUntilIdle();
                return done();
            },
            kAfterMovieBound);
    }
    bool deviceWasAsked(const std::string& endpoint) const {
        const auto requests = device->requests();
        return std::any_of(requests.begin(), requests.end(),
                           [&](const pftest::SimDeviceRequest& r) { return r.endpoint == endpoint; });
    }

    std::shared_ptr<VLBrowseTableViewControlleriPhone> browse;
};

TEST_F(VideoListAfterMovieTest, TheListTheUserLeftHoldsItsVideosAfterTheMovie) {
    // The menu's Videos row opens the device's videos.
    ASSERT_TRUE(tapText("Videos")) << pf::UITestDriver::screenText();
    ASSERT_TRUE(waitForDevice([this] {
        auto screen = videosOnTop();
        return screen && listed(screen).size() == 2;
    })) << pf::UITestDriver::screenText();
    const auto screen = videosOnTop();

    struct Case {
        const char* video;
        bool userLeaves;  // else the movie plays to its end
    };
    for (const Case& c : {Case{"Clip One", false}, Case{"Clip Two", true}}) {
        SCOPED_TRACE(std::string(c.video) + (c.userLeaves ? ", left by the user" : ", played to its end"));
        ASSERT_TRUE(tapText(c.video)) << pf::UITestDriver::screenText();
        // The handler's start step after its protection check, then the player
        // prepared a second later and shown over the menu.
        bool checked = false;
        delegate->URLLoadingQueue()->async([&checked] { checked = true; });
        ASSERT_TRUE(waitForDevice([&checked] { return checked; }));
        advance(1);
        auto movie = std::dynamic_pointer_cast<pf::MoviePlayerViewController>(browse->presentedViewController());
        ASSERT_TRUE(movie) << pf::UITestDriver::screenText();

        device->clearRequests();
        VLDataManager::sharedInstance()->setTotalNumberOfVideos(-1);
        if (c.userLeaves) {
            advance(1);
            pf::NotificationCenter::defaultCenter()->postNotificationName(
                pf::MPMoviePlayerPlaybackDidFinishNotification, movie->moviePlayer(),
                pf::Dictionary{{pf::MPMoviePlayerPlaybackDidFinishReasonUserInfoKey,
                                static_cast<long>(pf::MovieFinishReason::UserExited)}});
        } else {
            for (int i = 0; i <= kAfterMovieSeconds && browse->presentedViewController(); ++i) advance(1);
        }
        // The movie's screen goes and the list is on screen again.
        ASSERT_EQ(browse->presentedViewController(), nullptr);
        movie.reset();

        // The wake-up that follows the movie, and the calls its answer makes.
        ASSERT_TRUE(waitForDevice([this] { return deviceWasAsked("getCategoryCount.psp"); }))
            << "the device was not woken after the movie";
        ASSERT_TRUE(waitForDevice([] { return VLDataManager::sharedInstance()->totalNumberOfVideos() == 2; }));

        EXPECT_EQ(videosOnTop(), screen) << "no other screen over the list";
        EXPECT_TRUE(waitForDevice([&] { return listed(screen).size() == 2; }));
        EXPECT_EQ(listed(screen), (std::vector<std::string>{"Clip One", "Clip Two"}));
        screen->tableView()->reloadData();
        const std::string shown = pf::UITestDriver::screenText();
        EXPECT_NE(shown.find(c.video), std::string::npos) << shown;
        EXPECT_EQ(shown.find("No contents available"), std::string::npos) << shown;
    }
}

}  // namespace
