#pragma once

// The data manager's neighbours for its tests: recording stand-ins of the
// network manager, transfers and connection manager, a document download
// over the real URL loading (used against the simulated device), a small
// headless screen whose table rows select into the selection list, and a
// fixture whose store also holds the favourites.

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/content/ContentTestSupport.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDataManagerServices.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLObjectModel.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/URLSession.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "support/app/ServiceFloorSeamDoubles.h"

namespace datamanagertest {

/// Records what the data manager asks; answers as the test sets.
class RecordingServices : public NullDataManagerServices {
public:
    struct DocumentRequest {
        std::string url;
        std::string downloadPath;
        DocumentAction action;
    };
    bool connected = true;
    std::vector<DocumentRequest> documentRequests;
    std::vector<std::string> detachedProgressUrls;
    std::optional<VLDownloadRecordURLs> record;
    std::vector<std::string> recordLookups;
    std::vector<std::pair<bool, bool>> cancels;
    std::size_t queued = 0;
    bool restorePending = false;
    int resumes = 0;
    bool nas = false;
    /// When set, a document request is handed on to it.
    std::shared_ptr<VLDataManagerServices> downloads;

    bool fetchDocumentForUrl(const std::string& url, const std::string& path, DocumentAction action) override {
        documentRequests.push_back({url, path, action});
        if (!connected) return false;
        if (downloads) return downloads->fetchDocumentForUrl(url, path, std::move(action));
        return true;
    }
    void removeDownloadProgressDelegateForUrl(const std::string& url) override { detachedProgressUrls.push_back(url); }
    std::optional<VLDownloadRecordURLs> getDownloadingItemFromAllDevicesForTemporaryItemWithURL(
        const std::string& url) override {
        recordLookups.push_back(url);
        return record;
    }
    void cancelItem(const std::shared_ptr<VLBaseItem>&, bool suspend, bool refresh) override {
        cancels.emplace_back(suspend, refresh);
    }
    std::size_t downloadQueueOperationCount() const override { return queued; }
    bool shouldRestoreDownload() const override { return restorePending; }
    void resumeAllAutoUploadTasks() override { ++resumes; }
    bool isConnectedToNASDevice() const override { return nas; }
};

/// Downloads documents from a device's files with the URL loading: the
/// device's base URL plus the item's path; the answer on the main thread.
class URLSessionDownloads : public NullDataManagerServices {
public:
    explicit URLSessionDownloads(std::string baseURL) : baseURL_(std::move(baseURL)) {}

    bool fetchDocumentForUrl(const std::string& url, const std::string& path, DocumentAction action) override {
        auto request = pf::URLRequest::requestWithURL(pf::URL::URLWithString(baseURL_ + url));
        auto session =
            pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
        auto task = session->dataTaskWithRequest(
            request, [url, path, action](const pf::Data& data, const pf::HTTPURLResponsePtr& response,
                                         const pf::ErrorPtr& error) {
                bool success = !error && response && response->statusCode() == 200;
                if (success) {
                    std::ofstream out(path, std::ios::binary);
                    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
                    success = static_cast<bool>(out);
                }
                pf::Dictionary result{{"success", success}, {"DownloadPath", path}, {"Url", url}};
                pf::DispatchQueue::main().async([action, result] { action(result); });
            });
        task->resume();
        return true;
    }

private:
    std::string baseURL_;
};

/// The notifications of one name, with their user info.
class Posts {
public:
    explicit Posts(const std::string& name) {
        token_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
            name, nullptr, [this](const pf::Notification& n) { infos.push_back(n.userInfo()); });
    }
    std::vector<pf::Dictionary> infos;

private:
    std::shared_ptr<pf::NotificationToken> token_;
};

/// A list screen: one row per item; selecting a row puts its item in the
/// selection list, deselecting takes it out.
class SelectionScreen : public pf::ViewController,
                        public pf::TableViewDataSource,
                        public pf::TableViewDelegate,
                        public std::enable_shared_from_this<SelectionScreen> {
public:
    static std::shared_ptr<SelectionScreen> create(std::vector<VLBaseItemPtr> items) {
        auto screen = std::make_shared<SelectionScreen>();
        screen->items = std::move(items);
        screen->table = pf::TableView::create(pf::Rect(0, 0, 320, 480));
        screen->table->setAllowsMultipleSelection(true);
        screen->table->setDataSource(screen);
        screen->table->setDelegate(screen);
        screen->view()->addSubview(screen->table);
        return screen;
    }

    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) override {
        return static_cast<long>(items.size());
    }
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tv,
                                                             const pf::IndexPath& p) override {
        auto cell = tv->dequeueReusableCellWithIdentifier("Item");
        if (!cell) cell = std::make_shared<pf::TableViewCell>(pf::TableViewCellStyle::Default, "Item");
        cell->textLabel()->setText(items[static_cast<std::size_t>(p.row)]->title().value_or(""));
        return cell;
    }
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>&, const pf::IndexPath& p) override {
        VLDataManager::sharedInstance()->addLocalPlaylistItem(items[static_cast<std::size_t>(p.row)]);
    }
    void didDeselectRowAtIndexPath(const std::shared_ptr<pf::TableView>&, const pf::IndexPath& p) override {
        VLDataManager::sharedInstance()->removeLocalPlaylistItem(items[static_cast<std::size_t>(p.row)]);
    }

    std::vector<VLBaseItemPtr> items;
    std::shared_ptr<pf::TableView> table;
};

/// The content fixture over the application's whole model, with recording
/// neighbours, an own cache and local store, and an empty data manager.
class DataManagerTest : public contenttest::ContentTest {
protected:
    void SetUp() override {
        contenttest::ContentTest::SetUp();
        recorder = std::make_shared<RecordingServices>();
        VLDataManagerServicesProvider::setCurrent(recorder);
        VLCacheManager::setSharedInstance(VLCacheManager::create());
        VLLocalContentManager::setSharedInstance(VLLocalContentManager::create());
        clearManager();
    }
    void TearDown() override {
        pf::test::runUntilIdle();
        pf::UITestDriver::reset();
        pf::Clock::setCurrent(pf::Clock::real());
        clearManager();
        // What the store's teardown still asks meets answers of nothing known.
        VLDataManagerServicesProvider::setCurrent(std::make_shared<NullDataManagerServices>());
        VLCacheManager::setSharedInstance(nullptr);
        VLLocalContentManager::setSharedInstance(nullptr);
        contenttest::ContentTest::TearDown();
    }
    VLPelloranAppDelegate::ModelFactory modelFactory() const override { return VLCreateObjectModel; }

    static void clearManager() {
        auto dm = VLDataManager::sharedInstance();
        dm->removeAllLocalPlaylists();
        dm->removeAllBatchOperation();
        dm->removeAllFromMoveOrCopyList();
    }

    /// Shows a screen in a fresh UI kit. The store and the network work on
    /// threads of their own, so the clock stays the real one.
    void show(const std::shared_ptr<pf::ViewController>& screen) {
        pf::UITestDriver::reset();
        pf::Clock::setCurrent(pf::Clock::real());
        pf::UITestDriver::showRoot(screen);
    }

    /// The store closed and opened again from its file, as at a new launch.
    void restartStore() {
        pf::test::runUntilIdle();
        VLAppDelegateProvider::setCurrent(nullptr);
        delegate_.reset();
        delegate_ = std::make_shared<VLPelloranAppDelegate>(modelFactory());
        VLAppDelegateProvider::setCurrent(delegate_);
        ASSERT_TRUE(delegate_->persistentStoreCoordinator());
    }

    /// A plain item of the main context.
    VLBaseItemPtr item(const std::string& title, const std::optional<std::string>& url) {
        auto made = VLBaseItem::baseItem(main());
        made->setTitle(title);
        made->setUrl(url);
        return made;
    }

    std::shared_ptr<RecordingServices> recorder;
};

}  // namespace datamanagertest
