// The viewer with the real picture queue: the network manager downloads the
// photos from the simulated device on loopback, the feed scales them, the
// viewer decodes and shows them; a file the device does not have and a
// dropped connection take the failure path.

#include "app/transfers/TransfersTestSupport.h"

#include "app/core/VLPhotoItem.h"
#include "app/foundation/VLAlertManager.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/viewer/VLImageViewerNeighbours.h"
#include "app/viewer/VLImageViewerViewController.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/Device.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ImageFixtures.h"

namespace {

/// Nothing of the relay, casting or rating is reached from here.
class QuietViewerNeighbours : public VLImageViewerAppNeighbours {
public:
    bool isCastConnected() const override { return false; }
    bool shouldDisplayStreamingButton() const override { return false; }
    bool isRelayConnection() const override { return false; }
    void userDidSignificantEvent() override {}
    void rateApp() override {}
    bool isDuringMailPresentation() const override { return false; }
    void showNoImageAvailableAlert() override {
        ++alerts;
        VLImageViewerAppNeighbours::showNoImageAvailableAlert();
    }
    void incViewCountOfItem(const std::shared_ptr<VLBaseItem>&) override { ++views; }
    std::atomic<int> alerts{0}, views{0};
};

class ViewerEndToEndTest : public transferstest::TransfersTest {
protected:
    void SetUp() override {
        TransfersTest::SetUp();
        // The photos are the main context's: a read of one on another queue stops the test.
        pf::ManagedObjectContext::setConcurrencyDebugEnabled(true);
        pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
        quiet = std::make_shared<QuietViewerNeighbours>();
        VLImageViewerNeighboursProvider::setCurrent(quiet);
        photosFolder = files.folder.path() + "/Data/Photos";
        std::filesystem::create_directories(photosFolder);
        root = std::make_shared<pf::ViewController>();
        window = pf::UITestDriver::showRoot(root);
    }
    void TearDown() override {
        VLAlertManager::sharedManager()->discardAllAlerts();
        if (viewer) {
            root->dismissViewControllerAnimated(false);
            settle();
            viewer.reset();
        }
        window->setRootViewController(nullptr);
        window.reset();
        root.reset();
        settle();
        VLImageViewerNeighboursProvider::setCurrent(std::make_shared<VLImageViewerAppNeighbours>());
        TransfersTest::TearDown();
    }
    /// A photo of the device: a 4000 x 3000 JPEG, or a name the device has no file for.
    std::shared_ptr<VLPhotoItem> devicePhoto(const std::string& name, bool present = true) {
        const std::string path = photosFolder + "/" + name;
        if (present) {
            if (pattern.empty()) {
                pattern = files.folder.path() + "/pattern.jpg";
                pftest::makePatternJPEG(pattern, 4000, 3000, 85);
            }
            std::filesystem::copy_file(pattern, path);
        }
        auto item = VLPhotoItem::itemWithDictionary(
            pf::Dictionary{
                {"id", "photo-" + name}, {"url", "/static/Data/Photos/" + name}, {"title", name}, {"name", name}},
            delegate->managedObjectContext());
        item->setSize(present ? std::filesystem::file_size(path) : 1000);
        return item;
    }
    void present(const std::vector<std::shared_ptr<VLBaseItem>>& list) {
        viewer = VLImageViewerViewController::create(VLImageViewerViewController::kStyleBrowse, list[0], list);
        root->presentViewController(viewer, false);
        settle();
    }
    bool waitFor(const std::function<bool()>& done) { return wstest::runMainUntil(done, 60); }
    static bool shows(const VLPhotoSlideViewPtr& page) { return page && page->fullImage() != nullptr; }

    std::shared_ptr<QuietViewerNeighbours> quiet;
    std::string photosFolder, pattern;
    std::shared_ptr<pf::ViewController> root;
    std::shared_ptr<pf::Window> window;
    std::shared_ptr<VLImageViewerViewController> viewer;
};

TEST_F(ViewerEndToEndTest, ThirtyDevicePhotosArePagedThroughEachShowingItsPixels) {
    std::vector<std::shared_ptr<VLBaseItem>> list;
    for (int i = 0; i < 30; ++i) list.push_back(devicePhoto("big" + std::to_string(i) + ".jpg"));
    present(list);
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(viewer->currentItem(), list[i]);
        ASSERT_TRUE(waitFor([&] { return shows(viewer->currentPageView()); })) << "photo " << i;
        auto image = viewer->currentPageView()->fullImage();
        // The feed's scaled copy: the photo's proportions, decoded to real pixels of the pattern.
        EXPECT_NEAR(image->size().width / image->size().height, 4.0 / 3.0, 0.01) << i;
        auto pixels = image->bitmap();
        ASSERT_NE(pixels, nullptr) << i;
        EXPECT_NE(pixels->pixel(0, 0), pixels->pixel(pixels->width() / 2, pixels->height() / 2)) << i;
        if (i + 1 < 30) {
            auto container = viewer->containerView();
            ASSERT_TRUE(pf::UITestDriver::scrollTo(
                container, {(viewer->indexOfCurrentPage() + 1.0) * container->frame().width(), 0}));
            settle();
        }
    }
    EXPECT_EQ(viewer->titleLabel()->text(), "30-30");
    // The last photo's count is queued behind its image: waited for, however slowly it comes.
    EXPECT_TRUE(waitFor([&] { return quiet->views.load() >= 30; })) << quiet->views.load();
}

TEST_F(ViewerEndToEndTest, AMissingFileAndADroppedConnectionTakeTheFailurePath) {
    auto missing = devicePhoto("gone.jpg", false);
    auto cut = devicePhoto("cut.jpg");
    pftest::SimDevice::FileImpairment drop;
    drop.dropAfter = 4096;
    device->impairFile("cut.jpg", drop, -1);
    present({missing, cut});
    ASSERT_TRUE(waitFor([&] { return viewer->failedItemsCount() == 2; }));
    settle();
    EXPECT_FALSE(shows(viewer->currentPageView()));
    EXPECT_FALSE(shows(viewer->nextPageView()));
    // The feed fetches the missing photo again on its first failure, and that
    // failure can be heard after the other photo's: asked for again then, the
    // alert is still the one the user sees.
    EXPECT_GE(quiet->alerts.load(), 1);
    const auto unavailable = VLAlertManager::sharedManager()->retrieveAllAlertsWithSpecificTag(
        true, kVLAlertTagNoImageAvailable, false, nullptr);
    EXPECT_EQ(unavailable.size(), 1u) << "every photo failed: one alert";
    EXPECT_NE(pf::UITestDriver::screenText().find("The selected images are not available."), std::string::npos);
    EXPECT_EQ(root->presentedViewController(), viewer);
}

}  // namespace

TEST_F(ViewerEndToEndTest, APhotoTooLargeToDownloadTellsThePreviewIsUnavailable) {
    auto huge = devicePhoto("huge.jpg", false);
    huge->setSize(50ULL * 1024 * 1024);
    present({huge});
    ASSERT_TRUE(
        waitFor([] { return pf::UITestDriver::screenText().find("Preview Unavailable") != std::string::npos; }));
    for (const auto& request : device->requests())
        EXPECT_EQ(request.path.find("huge.jpg"), std::string::npos) << "nothing is downloaded for it";
    VLAlertManager::sharedManager()->discardAllAlerts();
}
