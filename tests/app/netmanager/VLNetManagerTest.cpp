// The request facade's frame: family slots and their cancels, the keep-alive
// starters' gates, the processing-status mapping, the kept request objects
// and creation that is asked for itself.

#include "app/netmanager/VLNetManager.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/connection/support/ConnectionTestSupport.h"
#include "app/webservice/VLGetFolderContentsAPI.h"
#include "app/webservice/VLGetSongsAPI.h"
#include "app/webservice/VLPingAPI.h"
#include "app/webservice/VLWakeUpPingUtility.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/testing/MainLoop.h"

namespace {

using Family = VLNetManager::Family;

/// A request object that records how it was cancelled.
class FakeRequest : public VLBaseWebServiceAPI {
public:
    static std::shared_ptr<FakeRequest> create() { return std::shared_ptr<FakeRequest>(new FakeRequest); }
    void cancel() override {
        ++cancels;
        // Noted before the base class cancels, so the record shows whether the caller had already
        // detached the delegate.
        delegateAtCancel = delegate() != nullptr;
        VLBaseWebServiceAPI::cancel();
    }
    void requestFinished(const VLWebServiceResponse&) override {}
    void requestFailed(const VLWebServiceResponse&) override {}
    int cancels = 0;
    bool delegateAtCancel = false;
};

// Stands for the movie proxy: working says whether a video streams, and prepared counts the calls
// made before going to the background.
struct Proxy : VLMovieProxy {
    bool working = false;
    int prepared = 0;
    bool isWorking() const override { return working; }
    void prepareForBackgroundAndWaitUntilDone(bool) override { ++prepared; }
};

class VLNetManagerTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        VLWebServiceLinkFactoryProvider::setCurrent(links);
    }
    // Undoes this fixture's own providers before the base fixture is taken down. The proxy factory
    // is cleared for every test, so none inherits another's proxy.
    void TearDown() override {
        VLNetManager::setProxyManagerFactory(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        conntest::ConnectionTest::TearDown();
    }
    // Puts a recording request with the manager as its delegate into the family's slot, so a test
    // can see whether a cancel detached it first.
    std::shared_ptr<FakeRequest> fill(Family family) {
        auto request = FakeRequest::create();
        request->setDelegate(std::static_pointer_cast<VLWebServiceDelegate>(net));
        net->setAPI(family, request);
        return request;
    }
    // The factory returns the same object the test keeps, and the manager fetches it at once.
    // Changing working afterwards therefore changes what the manager sees.
    std::shared_ptr<Proxy> proxy() {
        auto p = std::make_shared<Proxy>();
        VLNetManager::setProxyManagerFactory([p] { return p; });
        net->getProxyManagerOrCreate(true);
        return p;
    }

    std::shared_ptr<wstest::FakeLinkFactory> links = std::make_shared<wstest::FakeLinkFactory>();
};

TEST_F(VLNetManagerTest, CancelAllButPingSparesTheFamiliesThatMustFinish) {
    const std::set<Family> spared = {Family::ping,           Family::wakeUpPing,     Family::pelloranContents,
                                     Family::getAlbums,      Family::getPartitions,  Family::fileOperation,
                                     Family::advancedScreen, Family::databaseRebuild};
    std::vector<std::shared_ptr<FakeRequest>> requests;
    // One request for each family, stored so that index i is the family with value i. A family
    // added later is covered too and must be cancelled unless it is listed as spared.
    for (int i = 0; i < VLNetManager::kFamilyCount; ++i) requests.push_back(fill(static_cast<Family>(i)));
    net->cancelAllButPing();
    for (int i = 0; i < VLNetManager::kFamilyCount; ++i) {
        const auto family = static_cast<Family>(i);
        const bool cancelled = !spared.count(family);
        EXPECT_EQ(requests[i]->cancels, cancelled ? 1 : 0) << i;
        // Cancelled objects stay until the family's next operation replaces them.
        EXPECT_EQ(net->api(family), requests[i]) << i;
        if (cancelled) {
            // The joint cancel leaves the delegate attached, so it can still be told, unlike the
            // single cancels in the next test.
            EXPECT_TRUE(requests[i]->delegateAtCancel) << i;
        }
    }
}

TEST_F(VLNetManagerTest, ASingleCancelDetachesFirstAndConditionalCancelsLookAtTheRequest) {
    auto genre = fill(Family::getDetailedGenre);
    auto artist = fill(Family::getDetailedArtist);
    // A single cancel detaches the delegate, cancels the request and empties the slot, so the
    // manager hears nothing more from it. Other families are left alone.
    net->cancelGetDetailedGenre();
    EXPECT_EQ(genre->cancels, 1);
    EXPECT_FALSE(genre->delegateAtCancel);
    EXPECT_FALSE(net->api(Family::getDetailedGenre));
    EXPECT_EQ(artist->cancels, 0);

    // The three cancels share one signature, so a table of member pointers puts them through the
    // same steps.
    const struct {
        Family family;
        void (VLNetManager::*cancel)(unsigned long long);
    } conditional[] = {{Family::getVideos, &VLNetManager::cancelVideoRequestForContentType},
                       {Family::getPhotos, &VLNetManager::cancelPhotoRequestForContentType},
                       {Family::getDocuments, &VLNetManager::cancelDocumentForContentType}};
    for (const auto& c : conditional) {
        (net.get()->*c.cancel)(7);  // nothing running: nothing happens
        auto running = fill(c.family);
        // The running request has type 5: a cancel for type 7 must leave it alone, and one for
        // type 5 must cancel it and empty the slot.
        running->setContentType(5);
        (net.get()->*c.cancel)(7);
        EXPECT_EQ(running->cancels, 0);
        (net.get()->*c.cancel)(5);
        EXPECT_EQ(running->cancels, 1);
        EXPECT_FALSE(net->api(c.family));
    }

    auto folder = VLGetFolderContentsAPI::create();
    folder->setCurrentFolder("/static/Data/Videos");
    net->setAPI(Family::getFolderContents, folder);
    // No folder means no match; it does not mean every folder. Only the exact current folder
    // cancels the listing.
    net->cancelFolderContentsForFolder(std::nullopt);
    net->cancelFolderContentsForFolder("/static/Data/Music");
    EXPECT_EQ(net->api(Family::getFolderContents), folder);
    net->cancelFolderContentsForFolder("/static/Data/Videos");
    EXPECT_FALSE(net->api(Family::getFolderContents));
}

TEST_F(VLNetManagerTest, ThePingStartsOnlyOnWiFiAndNeverWhileAVideoStreams) {
    // Wi-Fi is not up yet, so the call leaves the slot empty.
    net->ping();
    EXPECT_FALSE(net->pingAPI());
    manager->setWifiUP(true);
    net->ping();
    auto first = net->pingAPI();
    ASSERT_TRUE(first);
    // The ping reports to the connection manager and not to the network manager. The cast goes
    // through VLPingAPIDelegate to name the base by which the manager becomes a web service
    // delegate.
    EXPECT_EQ(first->delegate(),
              std::static_pointer_cast<VLWebServiceDelegate>(std::static_pointer_cast<VLPingAPIDelegate>(manager)));
    auto streaming = proxy();
    streaming->working = true;
    // While a video streams, the call does more than refuse a new ping: it also cancels the
    // running one and empties the slot.
    net->ping();
    EXPECT_FALSE(net->pingAPI());
    EXPECT_TRUE(first->cancelled());

    // The wake-up ping needs Wi-Fi or the data plan, and ignores the proxy.
    manager->setWifiUP(false);
    net->wakeUpPing();
    EXPECT_FALSE(net->wakeUpPingUtility());
    reachability->linkLocal = conntest::kCellularFlags;
    manager->startWifiListen();
    pf::test::advance(6);  // two retries of the "down" reading
    ASSERT_TRUE(manager->dataPlanUP());
    // Empties the slot first, so the utility found afterwards comes from the next call.
    net->cancelWakeUpPing();
    net->wakeUpPing();
    EXPECT_TRUE(net->wakeUpPingUtility());
    net->cancelWakeUpPing();
    EXPECT_FALSE(net->wakeUpPingUtility());
}

TEST_F(VLNetManagerTest, StoppingNetworkActivityForTheBackground) {
    manager->setWifiUP(true);
    // Started before the proxy is set to work, because a streaming video would keep the ping from
    // starting.
    net->ping();
    auto songs = fill(Family::getSongs);
    auto streaming = proxy();
    streaming->working = true;
    net->stopNetworkActivity();
    // The list is compared as a whole, so the order of the three calls counts as well.
    EXPECT_EQ(work->calls, (std::vector<std::string>{"stopFileOperations", "cancelItems", "cancelImages"}));
    EXPECT_EQ(songs->cancels, 1);
    ASSERT_TRUE(net->pingAPI());
    // The ping is not cancelled like the songs request. It stays in its slot and is only told to
    // report silently.
    EXPECT_TRUE(net->pingAPI()->silentReport());
    EXPECT_EQ(streaming->prepared, 1);
}

TEST_F(VLNetManagerTest, ProcessingStatusesAndProxies) {
    // Statuses 0 to 3 are stored one higher, so 2 becomes 3. Values outside that range, such as
    // -1, 4 and 99, become 0.
    const std::pair<long, long> table[] = {{-1, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {99, 0}};
    for (const auto& [device, stored] : table) EXPECT_EQ(VLNetManager::getProcessingStatus(device), stored) << device;

    // Passing false only asks for an existing proxy manager, so there is none before the first
    // creation.
    EXPECT_FALSE(net->getProxyManagerOrCreate(false));
    int made = 0;
    VLNetManager::setProxyManagerFactory([&made] {
        ++made;
        return std::make_shared<Proxy>();
    });
    auto one = net->getProxyManagerOrCreate(true);
    // The second call finds the kept object, so the factory runs once.
    EXPECT_EQ(net->getProxyManagerOrCreate(true), one);
    EXPECT_EQ(made, 1);
}

TEST_F(VLNetManagerTest, InstantiateIfNeededReturnsTheRunningListing) {
    // A type that is not a request class gives null.
    EXPECT_FALSE(net->instantiateIfNeededAPIForClass<std::string>());
    auto songs = net->instantiateIfNeededAPIForClass<VLGetSongsAPI>();
    ASSERT_TRUE(songs);
    // The listing is stored in its family's slot, which is how the next call finds it and returns
    // the same object.
    EXPECT_EQ(net->api(Family::getSongs), songs);
    EXPECT_EQ(net->instantiateIfNeededAPIForClass<VLGetSongsAPI>(), songs);
    // Another request class is made anew each time and not kept.
    auto folder = net->instantiateIfNeededAPIForClass<VLGetFolderContentsAPI>();
    ASSERT_TRUE(folder);
    EXPECT_NE(net->instantiateIfNeededAPIForClass<VLGetFolderContentsAPI>(), folder);
    EXPECT_FALSE(net->api(Family::getFolderContents));
}

TEST_F(VLNetManagerTest, TheKeepAliveScheduleKeepsOneCallPending) {
    // Calls with the same name add up and do not replace each other. Cancelling the ping has to
    // remove both.
    net->performAfterDelay("ping", 5);
    net->performAfterDelay("ping", 180);
    EXPECT_EQ(net->pendingDelayedCalls("ping"), 2u);
    net->cancelPing();
    EXPECT_EQ(net->pendingDelayedCalls("ping"), 0u);
    net->performAfterDelay("wakeUpPing", 5);
    net->performAfterDelay("ping", 5);
    // This cancel also removes the pending plain ping. A sum of zero proves both counts are zero,
    // as neither can be negative.
    net->cancelWakeUpPing();
    EXPECT_EQ(net->pendingDelayedCalls("ping") + net->pendingDelayedCalls("wakeUpPing"), 0u);
    // Goes past the delay of 5, when a call that had survived the cancel would have run and made
    // the utility.
    pf::test::advance(10);
    EXPECT_FALSE(net->wakeUpPingUtility());
}

TEST(VLNetManagerCreation, SharedInstanceDuringCreationAndFromTwoThreads) {
    // The instance is shared by the whole process, so one left by an earlier test must go before
    // creation can be observed.
    VLNetManager::resetSharedInstance();
    std::shared_ptr<VLNetManager> seen;
    // The hook asks for the shared instance while it is still being created. It must get that same
    // object, without a deadlock or a second creation.
    VLNetManager::setCreationHook([&seen] { seen = VLNetManager::sharedInstance(); });
    auto made = VLNetManager::sharedInstance();
    VLNetManager::setCreationHook(nullptr);
    EXPECT_EQ(seen, made);
    EXPECT_EQ(made->picturesQueue->maxConcurrentOperationCount(), 1);

    VLNetManager::resetSharedInstance();
    std::shared_ptr<VLNetManager> a, b;
    // Both threads may find no instance and race to create it, yet they must end up with one
    // object. Each writes its own variable, and both are joined before the comparison.
    std::thread ta([&a] { a = VLNetManager::sharedInstance(); });
    std::thread tb([&b] { b = VLNetManager::sharedInstance(); });
    ta.join();
    tb.join();
    EXPECT_EQ(a, b);
    VLNetManager::resetSharedInstance();
}

}  // namespace
