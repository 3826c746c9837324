// The rating prompt with the application's own services around it: a
// 4-star answer opens the store's review page after the probe on loopback
// answered; a 2-star answer shows the waiting overlay, fetches the simulated
// device's firmware log archive and opens the feedback mail with it
// attached, and the mail going out counts this version as rated.

#include <filesystem>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/support/ConnectionTestSupport.h"
#include "app/connection/support/DeviceStatusTestSupport.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/notifications/Ratewell.h"
#include "app/notifications/VLRatingAlertView.h"
#include "app/notifications/VLRatingView.h"
#include "app/transfers/VLTransfersInstall.h"
#include "app/webservice/VLFirmwareLoggingAPI.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/system/NetworkInterfaces.h"
#include "platform/system/NetworkReachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "support/Peers.h"
#include "support/SimDevice.h"

namespace rating_e2e_test {

namespace fs = std::filesystem;

/// The connection fixture's flags, and a reachable zero address for the rating's check.
class RatingReachability : public pf::NetworkReachabilityModel {
public:
    // Takes the model already installed by the connection fixture. It must be non-null, since the
    // fallback below dereferences it without a check.
    explicit RatingReachability(std::shared_ptr<pf::NetworkReachabilityModel> others) : others_(std::move(others)) {}
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget& target) override {
        // A target may carry no address, so the optional is tested before it is read. Only the
        // IPv6 any-address is answered here; that is the address the rating's network check asks
        // about.
        if (target.address && *target.address == pf::SocketAddress::ipv6Any())
            return pf::kNetworkReachabilityFlagsReachable;
        // Other targets keep the fixture's flags, so the device connection set up earlier does not
        // change when this model is installed over it.
        return others_->flagsForTarget(target);
    }

private:
    std::shared_ptr<pf::NetworkReachabilityModel> others_;
};

constexpr char kReviewScheme[] = "store-review";
// Names both the file written into the device's library and the attachment looked for in the mail,
// so the two must stay equal.
constexpr char kArchiveName[] = "A1.tar.gz";

// SetUp runs in layers: a connected simulated device, then the application with its delegate and
// window, then the rating prompt. The tests touch a star and follow the effects through opened
// URLs, device requests and the mail composer presented on root.
class RatingEndToEndTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        archiveBytes = pftest::patternBytes(20000);
        // The directory and the archive are put in place before the device is started on this
        // library.
        fs::create_directories(library.path() + "/Data/Logs");
        pftest::writeFile(library.path() + "/Data/Logs/" + kArchiveName, archiveBytes);
        device = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{library.path()});
        ASSERT_TRUE(device->running());
        VLInstallTransfers();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        manager->installServices();
        net->installServices();
        // The connection is made by hand: Wi-Fi up, the device's address set, then a successful
        // ping result passed in. The check of serviceOK below stops the setup if these steps did
        // not give a usable connection.
        manager->setWifiUP(true);
        manager->updateIP(device->address());
        manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        // The ping result was supplied directly, so outstanding pings are cancelled before the
        // tests begin.
        net->cancelPing();
        net->cancelWakeUpPing();
        ASSERT_EQ(manager->serviceOK(), 1);
        // Only getLogs is announced as available, which is the one API the low-star path needs.
        VLAPIVersionsManager::sharedInstance()->setAvailableAPIs(dstest::apiList({"getLogs"}));
        VLAPIVersionsManager::sharedInstance()->installServices();
        // The archive is named at the first fetch by its id.
        device->familyControl("maintenance", {{"archivePolls", 0}, {"fileSize", std::to_string(archiveBytes.size())}});
        VLCacheManager::setSharedInstance(VLCacheManager::create());
        VLLocalContentManager::setSharedInstance(nullptr);

        pf::UITestDriver::reset();
        // The shared application is reset before it is fetched, so the list of opened URLs starts
        // empty. The two-star test relies on this when it expects a size of 0.
        pf::Application::resetSharedApplication();
        application = pf::Application::sharedApplication();
        application->registerURLScheme(kReviewScheme);
        delegate = std::make_shared<VLPelloranAppDelegate>();
        application->setDelegate(delegate);
        VLAppDelegateProvider::setCurrent(delegate);
        ASSERT_TRUE(delegate->managedObjectContext());
        window = pf::Window::create(pf::Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
        root = pf::ViewController::create();
        pf::UITestDriver::showRoot(root);
        pf::UITestDriver::runUntilIdle();
        delegate->setBrowseScreen(root);

        // Installed after the connection is up, wrapping the fixture's own model rather than
        // replacing its answers.
        pf::NetworkReachability::setModel(std::make_shared<RatingReachability>(reachability));
        // The probe address is pointed at the loopback server before the prompt is created, so the
        // network check stays on this machine.
        pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(probeServer.url("/echo")),
                                                            kVLRatewellProbeURLKey);
        pf::MailComposeViewController::setCanSendMail(true);
        // A Ratewell instance left by an earlier test would carry its state over, so it is dropped
        // before the prompt is installed.
        Ratewell::resetSharedInstanceForTesting();
        VLInstallRatingPrompt();
        // Requests made while connecting are forgotten here, so logRequests() counts from the
        // moment the test body starts.
        device->clearRequests();
    }
    void TearDown() override {
        // An alert left open by a failed assertion is closed while the window and the application
        // still exist.
        if (auto alert = Ratewell::sharedInstance()->ratingAlert(); alert && alert->isVisible()) alert->close();
        pf::UITestDriver::advance(1);
        VLUninstallRatingPrompt();
        Ratewell::resetSharedInstanceForTesting();
        // Operations are cancelled first and the device is reset before the wait, so the wait is
        // not for work that is still queued to start.
        if (net && net->itemQueue) net->itemQueue->cancelAllOperations();
        if (device) device->reset();
        if (net && net->itemQueue) net->itemQueue->waitUntilAllOperationsAreFinished();
        net->cancelAllButPing();
        net->cancelWakeUpPing();
        pf::test::runUntilIdle();
        // The delegate's link to the screen and the application's links to the delegate are cut
        // before the objects themselves are released.
        delegate->setBrowseScreen(nullptr);
        application->setDelegate(nullptr);
        VLAppDelegateProvider::setCurrent(nullptr);
        delegate.reset();
        root.reset();
        window.reset();
        pf::UITestDriver::reset();
        pf::Application::resetSharedApplication();
        VLAPIVersionsManager::resetSharedInstance();
        VLCacheManager::setSharedInstance(nullptr);
        VLLocalContentManager::setSharedInstance(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        device.reset();
        VLUninstallTransfers();
        conntest::ConnectionTest::TearDown();
    }

    /// The rating alert, answered with a touch on the star.
    void answerWithStars(int stars) {
        // Star numbers start at 1 and the list at 0, so 4 stars reads index 3. The frame's centre
        // is converted from the rating view to window coordinates, because the touch is delivered
        // to the window. A failed assertion here leaves only this helper; the test body carries
        // on.
        auto prompt = Ratewell::sharedInstance();
        prompt->showRatingAlert();
        auto alert = prompt->ratingAlert();
        ASSERT_TRUE(alert && alert->isVisible());
        auto view = alert->ratingView();
        const pf::Rect frame = view->stars().at(static_cast<std::size_t>(stars - 1))->frame();
        const pf::Point centre{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
        auto touches = window->beginTouches({view->convertPointToView(centre, window.get())});
        window->endTouches(touches);
    }
    // Null when nothing is presented, and also when the presented controller is something other
    // than a mail composer. The waiting overlay therefore does not count as the mail.
    std::shared_ptr<pf::MailComposeViewController> composer() const {
        return std::dynamic_pointer_cast<pf::MailComposeViewController>(root->presentedViewController());
    }
    std::shared_ptr<VLFirmwareLoggingAPI> logging() const {
        return std::dynamic_pointer_cast<VLFirmwareLoggingAPI>(net->api(VLNetManager::Family::getFirmwareLog));
    }
    std::size_t logRequests() {
        std::size_t n = 0;
        // Each fetch of the log API counts, whether it asks for a new archive or for one by id.
        for (const auto& r : device->requests()) n += r.endpoint == "getLogs.psp" ? 1 : 0;
        return n;
    }

    // Declared before device, so it is destroyed after it and the directory outlives the device
    // started on it.
    pftest::TempDir library;
    std::string archiveBytes;
    std::unique_ptr<pftest::SimDevice> device;
    pftest::MisbehavingServer probeServer;
    std::shared_ptr<pf::Application> application;
    std::shared_ptr<VLPelloranAppDelegate> delegate;
    std::shared_ptr<pf::Window> window;
    std::shared_ptr<pf::ViewController> root;
};

// No loop is run between the touch and the checks, so the review page must open and the rating
// must be stored within the touch itself.
TEST_F(RatingEndToEndTest, FourStarsOpenTheStoresReviewPage) {
    const std::size_t before = application->openedURLs().size();
    answerWithStars(4);
    ASSERT_EQ(application->openedURLs().size(), before + 1);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test on the scheme.
    EXPECT_EQ(application->openedURLs().back().rfind(std::string(kReviewScheme) + "://", 0), 0u)
        << application->openedURLs().back();
    EXPECT_TRUE(pf::UserDefaults::standardUserDefaults()->boolForKey(
        ratedCurrentVersionDefaultsKey(VLRatewellAppNeighbours().bundleVersion())));
    EXPECT_EQ(logRequests(), 0u);
}

// The mail depends on two fetches: the first yields an archive id, the second, one poll interval
// later, yields the archive's address. The test stops between them to show that the mail is held
// back.
TEST_F(RatingEndToEndTest, TwoStarsOpenTheFeedbackMailWithTheDevicesLogArchiveAttached) {
    answerWithStars(2);
    EXPECT_EQ(application->openedURLs().size(), 0u);
    // The device names an archive, and names its address at the fetch by id a poll later.
    ASSERT_TRUE(pf::test::runUntilWoken(
        [&] { return logging() && logging()->logArchiveID() && !logging()->isLogsRequestRunning(); }, 30));
    EXPECT_EQ(composer(), nullptr) << "the mail waits for the archive";
    // Moves the test clock by exactly one poll interval, which makes the second fetch due without
    // a real wait.
    pf::test::advance(VLFirmwareLoggingAPI::kArchivePollInterval);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return composer() != nullptr; }, 30));
    // One request for the id and one by that id; a third would mean the polling went on after the
    // archive was named.
    EXPECT_EQ(logRequests(), 2u);

    const auto& message = composer()->message();
    // Points into the message's attachment list, so it is used only before the mail is sent.
    const pf::MailComposeViewController::Attachment* archive = nullptr;
    for (const auto& attachment : message.attachments)
        if (attachment.fileName == kArchiveName) archive = &attachment;
    // Stops the test when no attachment has the name, since the next line dereferences the
    // pointer.
    ASSERT_TRUE(archive) << "the device's log archive is attached";
    EXPECT_EQ(std::string(archive->data.begin(), archive->data.end()), archiveBytes);

    // Sent: this version counts as rated and is not asked again.
    ASSERT_TRUE(composer()->userSend());
    // Lets the composer's dismissal and the work queued by the result finish before the stored
    // flag is read.
    pf::UITestDriver::advance(1);
    pf::test::runUntilIdle();
    EXPECT_TRUE(pf::UserDefaults::standardUserDefaults()->boolForKey(
        ratedCurrentVersionDefaultsKey(VLRatewellAppNeighbours().bundleVersion())));
}

}  // namespace rating_e2e_test
