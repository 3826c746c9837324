// The network manager's phone side: the camera roll, the clean-up of
// running downloads before stored items go, and when the background upload
// session is made.

#include <gtest/gtest.h>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/content/VLContentConstants.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Device.h"
#include "support/TestSupport.h"

namespace {

// Lets a test switch the data-plan permission. The fixture installs one as the current
// application, so a manager made by fresh() gets its answer from here.
class DataPlanApplication : public VLConnectionApplication {
public:
    bool dataPlan = false;
    bool allowsCommunicationOverDataPlan() const override { return dataPlan; }
};

class PhotoLibraryPartTest : public pftest::HomeTest {
protected:
    // The photo libraries and the current application are process-wide, so they are set before a
    // test can create a manager that reads them.
    void SetUp() override {
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        VLConnectionApplicationProvider::setCurrent(application);
    }
    // The shared manager goes first, while the application and the libraries it was created with
    // are still in place. The assets library is waited for before its reset, so that earlier work
    // does not run into the emptied state.
    void TearDown() override {
        VLNetManager::resetSharedInstance();
        VLConnectionApplicationProvider::setCurrent(nullptr);
        pf::Device::resetCurrentDevice();
        pf::URLSession::restartBackgroundTransfersForTesting();
        pf::AssetsLibrary::waitUntilIdle();
        pf::PhotoLibrary::reset();
        pf::AssetsLibrary::reset();
    }
    // Drops the shared instance before asking for it again, so the creation code runs anew under
    // the settings the test has just made. Settings changed after this call are not seen by that
    // creation.
    std::shared_ptr<VLNetManager> fresh() {
        VLNetManager::resetSharedInstance();
        return VLNetManager::sharedInstance();
    }
    std::shared_ptr<DataPlanApplication> application = std::make_shared<DataPlanApplication>();
};

// Two conditions together hold the session back: an earlier upload marked as in progress, and a
// system of 8.3 or later. Each one alone still gives a session, as the rows for 8.2 in progress
// and 8.3 without an upload show.
TEST_F(PhotoLibraryPartTest, TheSessionIsPutOffWhileAnEarlierUploadMayRunOnEightThreeOrLater) {
    struct Case {
        bool uploadInProgress;
        const char* version;
        bool made;
    };
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // "8.10" checks that versions are compared part by part. Read as text or as a decimal number
    // it would come before "8.3", yet 10 is greater than 3, so the session must be held back.
    for (const Case& c : {Case{true, "8.3", false}, Case{true, "8.2", true}, Case{false, "8.3", true},
                          Case{true, "8.10", false}, Case{true, "10.3", false}, Case{false, "7.1", true}}) {
        SCOPED_TRACE(std::string(c.version) + (c.uploadInProgress ? " in progress" : ""));
        // Every row that makes a session uses the same identifier, so the background transfers are
        // restarted to keep one row from meeting the session of the row before.
        pf::URLSession::restartBackgroundTransfersForTesting();
        defaults->setBool(c.uploadInProgress, kUserDefaultsAutoUploadInProgress);
        defaults->setBool(!c.made, kUserDefaultsBAckgroundSessionNotInitialised);
        pf::Device::currentDevice()->setSystemVersion(c.version);
        auto net = fresh();
        auto session = net->backgroundNSURLSession();
        EXPECT_EQ(bool(session), c.made);
        EXPECT_EQ(defaults->boolForKey(kUserDefaultsBAckgroundSessionNotInitialised), !c.made);
        if (!session) continue;
        // The session is made once and kept: a second call hands back the same object.
        EXPECT_EQ(net->backgroundNSURLSession(), session);
        const auto& configuration = session->configuration();
        EXPECT_EQ(configuration.identifier, pf::Bundle::mainBundle()->bundleIdentifier());
        EXPECT_EQ(configuration.HTTPMaximumConnectionsPerHost, 1);
        // The timeouts are in seconds, so both the wait for data and the whole transfer may last
        // one hour.
        EXPECT_EQ(configuration.timeoutIntervalForRequest, 3600);
        EXPECT_EQ(configuration.timeoutIntervalForResource, 3600);
    }
}

TEST_F(PhotoLibraryPartTest, CellularAccessFollowsTheDataPlanSetting) {
    // With no upload marked as running, the session is made whatever system version the device
    // reports, and the loop can look at its configuration.
    pf::UserDefaults::standardUserDefaults()->setBool(false, kUserDefaultsAutoUploadInProgress);
    for (bool dataPlan : {false, true}) {
        pf::URLSession::restartBackgroundTransfersForTesting();
        // Set before fresh(), because the manager's own configuration is checked below as well as
        // the session's, and both must carry the same answer.
        application->dataPlan = dataPlan;
        auto session = fresh()->backgroundNSURLSession();
        ASSERT_TRUE(session);
        EXPECT_EQ(session->configuration().allowsCellularAccess, dataPlan);
        EXPECT_EQ(VLNetManager::sharedInstance()->configuration.allowsCellularAccess, dataPlan);
    }
}

// The notification must reach requests in both queues. Each loses its "item" entry and both
// progress receivers, while the rest of its user info, here "path", stays.
TEST_F(PhotoLibraryPartTest, StoredItemsAboutToGoLeaveOnlyTheItemAndTheProgressReceivers) {
    auto net = fresh();
    net->itemQueue = pf::OperationQueue::create();
    // Suspended queues hold the requests back, so they are still waiting when the notification
    // comes and no connection is tried.
    for (const auto& queue : {net->itemQueue, net->picturesQueue}) queue->setSuspended(true);
    // The test holds the receiver to the end, so the empty delegates checked below come from the
    // clean-up and not from a receiver that was already destroyed.
    auto receiver = std::make_shared<RQEProgressDelegate>();
    std::vector<std::shared_ptr<RQEHTTPRequest>> requests;
    for (const auto& queue : {net->itemQueue, net->picturesQueue}) {
        auto request = RQEHTTPRequest::requestWithURL(pf::URL::URLWithString("http://127.0.0.1:9/x"));
        request->setUserInfo(pf::Dictionary{{"item", "stored"}, {"path", "/x"}});
        request->setDownloadProgressDelegate(receiver);
        request->setUploadProgressDelegate(receiver);
        queue->addOperation(request);
        requests.push_back(request);
    }
    // A queue may also hold operations that are not requests. The clean-up has to pass over this
    // one without treating it as a request.
    auto other = std::make_shared<pf::BlockOperation>();
    net->itemQueue->addOperation(other);
    // The checks follow without any waiting, so the clean-up must be finished when the post
    // returns.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLPersistentFetchItemsWillDeleteNotification,
                                                                  nullptr);
    for (const auto& request : requests) {
        const pf::Dictionary* info = request->userInfo().dictionary();
        ASSERT_TRUE(info);
        EXPECT_FALSE(info->contains("item"));
        EXPECT_EQ((*info)["path"].stringValue(), "/x");
        EXPECT_FALSE(request->downloadProgressDelegate());
        EXPECT_FALSE(request->uploadProgressDelegate());
    }
    for (const auto& queue : {net->itemQueue, net->picturesQueue}) queue->cancelAllOperations();
}

TEST_F(PhotoLibraryPartTest, TheCameraRollIsLoadedAtCreationWithItsTitleOrTheDefaultName) {
    // The later photo is added first, so the order of adding and the order of dates differ.
    // Finding the one dated 100 in front of the one dated 200 shows that the result is sorted by
    // date, oldest first.
    auto late =
        pf::AssetsLibrary::addSavedPhoto(pf::Data{1}, std::nullopt, pf::Date::dateWithTimeIntervalSince1970(200));
    auto early =
        pf::AssetsLibrary::addSavedPhoto(pf::Data{2}, std::nullopt, pf::Date::dateWithTimeIntervalSince1970(100));
    struct Case {
        bool present;
        std::optional<std::string> title;
        std::string name;
    };
    // The default name covers two cases: an album without a title, and no album at all. In the
    // last row the title "Film" is given but has no effect, because the album is absent.
    for (const Case& c : {Case{true, std::string("Film"), "Film"}, Case{true, std::nullopt, "Camera Roll"},
                          Case{false, std::string("Film"), "Camera Roll"}}) {
        pf::AssetCollection::setUserLibraryAlbum(c.present, c.title);
        auto net = fresh();
        EXPECT_EQ(net->currentAssetCollectionName, c.name);
        EXPECT_EQ(bool(net->assetCollection), c.present);
        EXPECT_EQ(bool(net->assetsFetchResults), c.present);
        // Without an album the fetch results are null, so they must not be dereferenced below.
        if (!c.present) continue;
        ASSERT_EQ(net->assetsFetchResults->count(), 2u);
        EXPECT_EQ(net->assetsFetchResults->firstObject(), early);
    }
}

}  // namespace
