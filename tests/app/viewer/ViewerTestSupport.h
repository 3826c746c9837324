#pragma once

// The photo viewer on a headless tablet: the UI test driver's window on a
// manual clock, a fresh home with its own cache manager (whose delivery
// queue is a thread of its own), a recording fake of the feed's picture
// queue, recording neighbours and a test delegate standing in for the image
// play handler. Photos are delivered as the network manager reports a
// finished download: the real feed scales them and announces them.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/core/LocalStoreTestSupport.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLPhotoFeedServices.h"
#include "app/core/VLPhotoItem.h"
#include "app/viewer/VLImageViewerNeighbours.h"
#include "app/viewer/VLImageViewerViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/Label.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/ImageFixtures.h"

namespace viewertest {

using ItemPtr = std::shared_ptr<VLBaseItem>;

/// The picture queue as the feed sees it: every call recorded.
class RecordingPictureQueue : public VLPhotoFeedServices {
public:
    void downloadImageItem(const ItemPtr& item, const std::string&, bool) override {
        std::lock_guard lock(mutex);
        downloads.push_back(item);
    }
    void updateImageProgressDelegateWithItem(const ItemPtr& item) override {
        std::lock_guard lock(mutex);
        progress.push_back(item);
    }
    void setImageDwnloadDelegate(std::weak_ptr<VLNetManagerImageDownloadDelegate>) override {}
    std::mutex mutex;
    std::vector<ItemPtr> downloads, progress;
};

class RecordingViewerNeighbours : public VLImageViewerAppNeighbours {
public:
    bool isCastConnected() const override { return cast; }
    void streamPhoto(const ItemPtr& item) override { streamed.push_back(item); }
    bool isRelayConnection() const override { return relay; }
    void reconnectRelay(std::function<void(bool)> completion) override {
        std::lock_guard lock(mutex);
        ++reconnects;
        pendingReconnect = std::move(completion);
    }
    void incViewCountOfItem(const ItemPtr& item) override {
        std::lock_guard lock(mutex);
        viewCounts.push_back(item);
    }
    void userDidSignificantEvent() override {}
    void rateApp() override {}
    bool isDuringMailPresentation() const override { return false; }
    void showNoImageAvailableAlert() override { ++noImageAlerts; }
    std::shared_ptr<pf::ViewController> makeNowPlayingScreen(
        const std::shared_ptr<VLNowPlayingViewControlleriPhoneDelegate>&) override {
        ++nowPlayingScreens;
        return std::make_shared<pf::ViewController>();
    }
    /// The device list stands in as a plain screen presented by the viewer.
    void showStreamingDeviceList(const std::shared_ptr<pf::ViewController>& from) override {
        ++deviceLists;
        deviceList = std::make_shared<pf::ViewController>();
        from->presentViewController(deviceList, false);
    }

    long viewCountsOf(const ItemPtr& item) {
        std::lock_guard lock(mutex);
        long n = 0;
        for (const auto& i : viewCounts) n += i == item;
        return n;
    }
    std::function<void(bool)> takeReconnect() {
        std::lock_guard lock(mutex);
        return std::exchange(pendingReconnect, {});
    }

    std::mutex mutex;
    bool cast = false;
    std::atomic<bool> relay{false};
    int reconnects = 0;
    std::function<void(bool)> pendingReconnect;
    std::vector<ItemPtr> viewCounts, streamed;
    int noImageAlerts = 0;
    int nowPlayingScreens = 0, deviceLists = 0;
    std::shared_ptr<pf::ViewController> deviceList;
};

/// The image play handler's part: dismisses on done, records batches, names a grid cell.
class TestViewerDelegate : public VLImageViewerViewControllerDelegate {
public:
    void viewerViewControllerDone(VLImageViewerScreen& viewer, bool animated) override {
        done.push_back(animated);
        viewer.setImageViewerDelegate(nullptr);
        if (auto c = viewer.viewController())
            if (auto presenter = c->presentingViewController()) presenter->dismissViewControllerAnimated(animated);
    }
    std::optional<pf::Dictionary> infoDidChangeInViewController(VLImageViewerScreen&,
                                                                const std::shared_ptr<VLPhotoItem>& photo) override {
        asked.push_back(photo);
        if (!cellFrame) return std::nullopt;
        return pf::Dictionary{{"frameValue", pf::Value(pf::ObjectPtr(pf::GeometryValue::withRect(*cellFrame)))}};
    }
    void refreshDataSourceWithNextBatch(bool next) override { batches.push_back(next); }
    std::vector<bool> done, batches;
    std::vector<std::shared_ptr<VLPhotoItem>> asked;
    std::optional<pf::Rect> cellFrame;
};

class ViewerTest : public localstoretest::LocalStoreTest {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
        queue = std::make_shared<RecordingPictureQueue>();
        VLPhotoFeedServicesProvider::setCurrent(queue);
        neighbours = std::make_shared<RecordingViewerNeighbours>();
        VLImageViewerNeighboursProvider::setCurrent(neighbours);
        LocalStoreTest::SetUp();
        delegate = std::make_shared<TestViewerDelegate>();
        root = std::make_shared<pf::ViewController>();
        window = pf::UITestDriver::showRoot(root);
        pf::UITestDriver::runUntilIdle();
    }
    void TearDown() override {
        if (viewer) {
            settle();
            root->dismissViewControllerAnimated(false);
            pf::UITestDriver::runUntilIdle();
            viewer.reset();
        }
        settle();
        window->setRootViewController(nullptr);
        window.reset();
        root.reset();
        pf::UITestDriver::runUntilIdle();
        LocalStoreTest::TearDown();
        VLImageViewerNeighboursProvider::setCurrent(std::make_shared<VLImageViewerAppNeighbours>());
        VLPhotoFeedServicesProvider::setCurrent(nullptr);
    }

    static std::vector<ItemPtr> photos(int count, const std::string& prefix = "p") {
        std::vector<ItemPtr> out;
        for (int i = 0; i < count; ++i) {
            const std::string name = prefix + std::to_string(i);
            auto item = VLPhotoItem::itemWithDictionary(
                pf::Dictionary{{"id", name}, {"url", "/photos/" + name + ".jpg"}, {"name", name + ".jpg"}});
            item->setSize(1000);
            out.push_back(item);
        }
        return out;
    }

    /// Creates the viewer as the play handler does and presents it over the root screen.
    std::shared_ptr<VLImageViewerViewController> present(const std::vector<ItemPtr>& list, const ItemPtr& first,
                                                         long style = VLImageViewerViewController::kStyleBrowse) {
        viewer = VLImageViewerViewController::create(style, first, list);
        viewer->setImageViewerDelegate(delegate);
        root->presentViewController(viewer, false);
        pf::UITestDriver::runUntilIdle();
        return viewer;
    }

    /// The delivery queue and the main queue run what they hold.
    void settle() {
        for (int round = 0; round < 5; ++round) {
            cache_->waitForPhotoQueues();
            while (pf::RunLoop::main().runReadyWork()) {
            }
            pf::UITestDriver::runUntilIdle();
        }
    }

    /// A fixture made once per test run by ImageMagick, in the test's home.
    std::string fixture(const std::string& name, const std::string& size = "64x48", const std::string& colour = "red") {
        const std::string path = home_.path() + "/fixture-" + name;
        if (!std::filesystem::exists(path)) pftest::makeSolidImage(size, colour, path);
        return path;
    }

    /// The network manager's report of a finished download of the file, as the feed hears it.
    void deliver(const ItemPtr& item, const std::string& file, bool success = true) {
        const std::string downloaded = home_.path() + "/dl-" + std::to_string(++deliveries_);
        if (success) std::filesystem::copy_file(file, downloaded);
        cache_->imageDownloadFinished(pf::Dictionary{{kVLNetManImageInfoSuccessKey, success},
                                                     {kVLNetManImageInfoDownloadPathKey, downloaded},
                                                     {kVLNetManImageInfoImageItemKey, item}});
        settle();
    }

    /// A ready notification naming a file as it stands (no scaling), on the delivery queue's thread.
    void announceReady(const ItemPtr& item, const std::string& path) {
        pf::Dictionary info{{kVLCacheManagerImageItemKey, item}, {kVLCacheManagerImageScaledImagePathKey, path}};
        postOnOtherThread(kVLCacheManagerImageReadyNotification, info);
    }
    void announceFailed(const ItemPtr& item) {
        postOnOtherThread(kVLCacheManagerImageFailedNotification, pf::Dictionary{{kVLCacheManagerImageItemKey, item}});
    }
    void postOnOtherThread(const char* name, const pf::Dictionary& info) {
        auto cache = cache_;
        std::thread([name, info, cache] {
            pf::NotificationCenter::defaultCenter()->postNotificationName(name, cache, info);
        }).join();
        settle();
    }

    /// Drags the container to a slot, as a finger would, and lets it settle.
    void dragToSlot(long slot) {
        auto container = viewer->containerView();
        ASSERT_TRUE(pf::UITestDriver::scrollTo(container, {slot * container->frame().width(), 0}));
        settle();
    }
    std::string title() const { return viewer->titleLabel()->text(); }
    /// The slot each page is in.
    long slotOf(const VLPhotoSlideViewPtr& page) const {
        return static_cast<long>(page->frame().origin.x / viewer->containerView()->frame().width());
    }

    std::shared_ptr<RecordingPictureQueue> queue;
    std::shared_ptr<RecordingViewerNeighbours> neighbours;
    std::shared_ptr<TestViewerDelegate> delegate;
    std::shared_ptr<pf::ViewController> root;
    std::shared_ptr<pf::Window> window;
    std::shared_ptr<VLImageViewerViewController> viewer;
    int deliveries_ = 0;
};

}  // namespace viewertest
