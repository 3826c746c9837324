// The photos screen against the simulated device, with the application's
// play dispatcher and photo handler: a tapped photo of a 210-photo page opens
// the viewer at it, and the viewer's next batch brings the device's next page
// into the viewer's photos.

#include <gtest/gtest.h>

#include "app/connection/support/ConnectionTestSupport.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/playback/VLImagePlayHandler.h"
#include "app/tablet/VLPhotosCategoryViewController.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/SimDevice.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

// The connection fixture is held as a plain member here. The using-declarations make its managers
// and its set-up and tear-down callable from the test class, and the empty TestBody lets the
// struct be instantiated, since gtest leaves that method pure virtual.
struct MediaDeviceManagers : conntest::ConnectionTest {
    using ConnectionTest::manager;
    using ConnectionTest::net;
    using ConnectionTest::SetUp;
    using ConnectionTest::TearDown;
    void TestBody() override {}
};

/// The viewer as the photo handler drives it: what it was given, and its delegate.
class RecordingViewer : public VLImageViewerScreen {
public:
    std::shared_ptr<pf::ViewController> viewController() override { return controller; }
    void setImageViewerDelegate(const std::shared_ptr<VLImageViewerViewControllerDelegate>& d) override {
        // Kept weakly, so the viewer does not keep its delegate alive; the test has to lock it
        // before asking for the next batch.
        delegate = d;
    }
    Items dataSource() const override { return items; }
    void setDataSource(const Items& list) override { items = list; }
    void setCurrentItem(const std::shared_ptr<VLBaseItem>& item) override { current = item; }
    void setStartSlideshowForPlayButton(bool) override {}
    void setIsCustomSlideshow(bool) override {}
    void setStyle(long s) override { style = s; }

    std::shared_ptr<pf::ViewController> controller = pf::ViewController::create();
    std::weak_ptr<VLImageViewerViewControllerDelegate> delegate;
    Items items;
    std::shared_ptr<VLBaseItem> current;
    // Stays -1 until setStyle is called, so a style that was not handed over does not pass
    // unnoticed.
    long style = -1;
};

class RecordingViewerServices : public VLImageViewerServices {
public:
    std::shared_ptr<VLImageViewerScreen> imageViewerWithStyle(long, const std::shared_ptr<VLBaseItem>&,
                                                              const VLImageViewerScreen::Items&) override {
        // A fresh viewer per call, with just the latest one kept. The arguments are dropped, so
        // the photos, current item and style the test reads came in through the setters.
        viewer = std::make_shared<RecordingViewer>();
        return viewer;
    }
    std::shared_ptr<RecordingViewer> viewer;
};

class VLMediaCategoriesDeviceTest : public tablettest::TabletTest {
protected:
    // Called at the head of a test, before its screen is created: the services and the current
    // device that the screen works with are put in place here. An ASSERT that fails in here leaves
    // this function only.
    void start(std::vector<std::string> generate) {
        simDevice = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{}, std::move(generate));
        ASSERT_TRUE(simDevice->running());
        managers.SetUp();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        managers.manager->installServices();
        managers.net->installServices();
        managers.manager->updateIP(simDevice->address());
        // A ping answer fed in by hand marks the service as reachable, which the serviceOK check
        // below relies on; the pings still pending are then cancelled.
        managers.manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        managers.net->cancelPing();
        managers.net->cancelWakeUpPing();
        ASSERT_EQ(managers.manager->serviceOK(), 1);
        managers.manager->setCurrentDevice(device);
        viewers = std::make_shared<RecordingViewerServices>();
        VLImageViewerServicesProvider::setCurrent(viewers);
        // Requests made during the set-up are forgotten, so the test starts with an empty record.
        simDevice->clearRequests();
    }
    void TearDown() override {
        // Screens go first, with a presented viewer dismissed before its presenter loses its
        // window, while the services and managers they use are still there.
        for (const auto& window : pf::Application::sharedApplication()->windows()) {
            if (auto root = window->rootViewController()) root->dismissViewControllerAnimated(false);
            window->setRootViewController(nullptr);
        }
        windows.clear();
        VLImageViewerServicesProvider::setCurrent(nullptr);
        // Without a device, start did not get as far as setting up the managers, so there is
        // nothing of theirs to take down.
        if (simDevice) {
            managers.net->cancelAllButPing();
            managers.net->cancelWakeUpPing();
            // The loop runs dry after the cancelling, so that work still queued ends before the
            // link factory and the managers go.
            pf::test::runUntilIdle();
            VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
            managers.TearDown();
        }
        TabletTest::TearDown();
    }
    bool idle(VLCategoryViewController& screen) {
        // The result is taken before the settling below, so it tells whether the fetch itself
        // ended in time; false means it was still running at the limit.
        const bool done = pf::test::runUntilWoken([&] { return !screen.fetchContentHandler()->fetchingContent(); }, 60);
        contenttest::settle(threaded());
        pf::UITestDriver::runUntilIdle();
        return done;
    }

    // Declared before the managers and therefore destroyed after them, so the device outlives what
    // talks to it.
    std::unique_ptr<pftest::SimDevice> simDevice;
    MediaDeviceManagers managers;
    std::shared_ptr<RecordingViewerServices> viewers;
};

TEST_F(VLMediaCategoriesDeviceTest, TheFortiethPhotoOpensTheViewerThereAndItsNextBatchIsTheDevicesNextPage) {
    // 420 photos make exactly two pages of 210: the first for the screen, the second for the
    // viewer's batch.
    start({"photos=420"});
    auto screen = VLPhotosCategoryViewController::create();
    screen->displayProxy()->setListStyle(VLListStyleThumbnails);
    // Set before the screen is shown, because showing it sends the first request and the page size
    // of 210 depends on prefetching.
    screen->prefetchHandler().setIsPrefetchEnabled(true);
    windows.push_back(pf::UITestDriver::showRoot(pf::NavigationController::create(screen)));
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(idle(*screen));
    ASSERT_EQ(screen->dataHelper().allCount(), 420);
    const pf::Array page = screen->dataItems();
    ASSERT_EQ(page.size(), 210u) << "one page of 210 with prefetching on";
    pf::UITestDriver::advance(1);
    // Indexes start at 0, so 39 is the fortieth photo. It lies inside the first page and can be
    // opened without another fetch.
    auto fortieth = page[39].objectAs<VLBaseItem>();
    ASSERT_TRUE(fortieth);
    EXPECT_TRUE(screen->handleItemSelection(fortieth, std::nullopt, nullptr));
    pf::UITestDriver::runUntilIdle();
    auto viewer = viewers->viewer;
    ASSERT_TRUE(viewer) << "the viewer was made";
    EXPECT_EQ(viewer->current, fortieth);
    EXPECT_EQ(viewer->style, VLImagePlayHandler::kVLImageViewerStyleBrowse);
    ASSERT_EQ(viewer->items.size(), 210u);
    EXPECT_EQ(screen->presentedViewController(), viewer->controller);
    // Paged past 0.6 of its photos, the viewer asks for the next batch.
    auto asks = viewer->delegate.lock();
    ASSERT_TRUE(asks);
    // Cleared just before the batch is asked for, so a page request found afterwards cannot be the
    // one for the first page.
    simDevice->clearRequests();
    asks->refreshDataSourceWithNextBatch(true);
    ASSERT_TRUE(idle(*screen));
    // The end of the screen's fetch does not yet prove that the viewer was given the photos, so
    // its own list is waited for: 210 + 210 = 420.
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return viewer->items.size() == 420; }, 30)) << viewer->items.size();
    EXPECT_EQ(viewer->items[39], fortieth) << "the photos before stay in place";
    bool askedDevice = false;
    // A request with a "count" parameter is taken for a page request. One is enough, and others
    // without it, made in the same stretch, do not disturb the check.
    for (const auto& request : simDevice->requests()) askedDevice = askedDevice || request.param("count") != nullptr;
    EXPECT_TRUE(askedDevice) << "the next page came from the device";
}

}  // namespace
