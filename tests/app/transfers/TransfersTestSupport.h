/*
 * Runs the downloads against a simulated device while the parts around them are replaced by
 * recorders and settable fakes. The fixture's SetUp brings the connection up with a ready-made
 * ping answer, then installs the environment, activity list and application delegate through their
 * providers, where the download code finds them. A test writes a file with DeviceFiles, makes an
 * item for it with video(), starts a download and waits with itemQueueDrained() before it looks at
 * files, requests or records. TearDown stops the queues first and takes the providers away
 * afterwards, because late callbacks still use them.
 */
#pragma once

// The downloads under test: the network manager reaching the simulated
// device on loopback, the application delegate's stores in the test's home,
// a recording activity list and connection facts the test sets. Each test has
// its own home, device library and manual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/connection/support/ConnectionTestSupport.h"
#include "app/core/AppDelegateTestSupport.h"
#include "app/core/ItemTestSupport.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/transfers/VLDownloadItem.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/transfers/VLNetManager+Downloads.h"
#include "app/transfers/VLTransfersInstall.h"
#include "app/webservice/VLFileOperationServices.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/ui/Application.h"
#include "support/MediaFixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"

namespace transferstest {

/// The activity list: every activity added, in order.
class RecordingActivities : public VLActivityNotifications {
public:
    struct Entry {
        long type = 0;
        long status = 0;
        pf::Dictionary info;
    };
    // Filled under the mutex. Read it directly once the transfers have settled; count() takes the
    // lock and can be called while activities are still being added.
    std::vector<Entry> added;
    long uiUpdates = 0;

    void addActivityNotification(long type, long status, const pf::Dictionary& info) override {
        std::lock_guard lock(mutex);
        added.push_back({type, status, info});
    }
    void updateNotificationsUI() override { ++uiUpdates; }
    long count(long status) const {
        std::lock_guard lock(mutex);
        return static_cast<long>(
            std::count_if(added.begin(), added.end(), [&](const Entry& e) { return e.status == status; }));
    }
    // Mutable so that the const count() can lock it.
    mutable std::mutex mutex;
};

/// The connection as the downloads read it.
class FakeEnvironment : public VLTransferAppEnvironment {
public:
    // Setting an agent is enough to appear connected: isCommunicatingWithRemoteNAS() and
    // isConnectedToNASDevice() both turn true, whatever their own flags say.
    std::optional<std::string> agent;
    bool remoteNAS = false, nas = false, brisola = false, service = true, background = false;
    std::optional<std::string> uid = std::string("UID-1");

    std::optional<std::string> selectedAgentID() const override { return agent; }
    bool isCommunicatingWithRemoteNAS() const override { return remoteNAS || agent.has_value(); }
    bool isConnectedToNASDevice() const override { return nas || agent.has_value(); }
    bool isBrisolaDevice() const override { return brisola; }
    bool serviceOK() const override { return service; }
    std::optional<std::string> currentDeviceUID() const override { return uid; }
    bool isApplicationInBackground() const override { return background; }
};

inline std::string sha256Hex(const std::string& bytes) {
    return pf::Digest::hex(pf::DigestAlgorithm::SHA256, std::string_view(bytes));
}

// Reads in binary mode, so the bytes compare exactly. A file that cannot be opened gives "", just
// like an empty one, so check that it exists where the difference matters.
inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// The device library of one test: files under Data/Videos.
struct DeviceFiles {
    pftest::TempDir folder;
    // The Videos folder is made here because add() writes straight into it.
    DeviceFiles() {
        pftest::writeSongLibrary(folder.path(), {});
        std::filesystem::create_directories(folder.path() + "/Data/Videos");
    }
    std::string add(const std::string& name, const std::string& bytes) const {
        pftest::writeFile(folder.path() + "/Data/Videos/" + name, bytes);
        return url(name);
    }
    // Maps the place on disk to the device's address: Data/Videos/trip.mp4 in the library is
    // "/static/Data/Videos/trip.mp4" in a request.
    static std::string url(const std::string& name) { return "/static/Data/Videos/" + name; }
};

class TransfersTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        VLInstallTransfers();
        device = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{files.folder.path()});
        ASSERT_TRUE(device->running());
        // The link factory and the feature gates are set before the manager installs its services
        // and gets the device's address.
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        VLWebServiceFeatureGatesProvider::setCurrent(gates);
        manager->installServices();
        manager->updateIP(device->address());
        // Hands over a finished ping result instead of waiting for a real one. The pings are then
        // cancelled, so that none goes on to mix with the test's requests or alter the connection.
        manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        net->cancelPing();
        net->cancelWakeUpPing();
        ASSERT_EQ(manager->serviceOK(), 1);
        VLCacheManager::setSharedInstance(VLCacheManager::create());
        VLLocalContentManager::setSharedInstance(nullptr);
        VLTransferEnvironmentProvider::setCurrent(env);
        VLActivityNotificationsProvider::setCurrent(activities);
        // Reset first, so that the delegate is attached to a new application object and not to one
        // an earlier test used.
        pf::Application::resetSharedApplication();
        app = pf::Application::sharedApplication();
        delegate = std::make_shared<VLPelloranAppDelegate>();
        neighbours = std::make_shared<delegatetest::TracingNeighbours>();
        delegate->setNeighbours(neighbours);
        app->setDelegate(delegate);
        VLAppDelegateProvider::setCurrent(delegate);
        itemServices = itemtest::RecordingServices::install();
        // video() creates its items in this context, so a test without it could not go on.
        ASSERT_TRUE(delegate->managedObjectContext());
    }
    void TearDown() override {
        // Cancelled before anything is taken down. The checks allow for a test that ended before
        // there was a manager or a queue.
        if (net && net->itemQueue) net->itemQueue->cancelAllOperations();
        if (net && net->picturesQueue) net->picturesQueue->cancelAllOperations();
        settle();
        // This is the simulated device's own reset(); the object itself is destroyed by
        // device.reset() further down, after the queues have ended.
        if (device) device->reset();
        if (net && net->itemQueue) net->itemQueue->waitUntilAllOperationsAreFinished();
        if (net && net->picturesQueue) net->picturesQueue->waitUntilAllOperationsAreFinished();
        // The last operations may have posted work to the main thread; it has to run while the
        // delegate and the providers are still there.
        settle();
        app->setDelegate(nullptr);
        VLItemServicesProvider::setCurrent(nullptr);
        VLAppDelegateProvider::setCurrent(nullptr);
        delegate.reset();
        pf::Application::resetSharedApplication();
        VLActivityNotificationsProvider::setCurrent(nullptr);
        // The default environment is put back here, whereas the providers around it are set to
        // null.
        VLTransferEnvironmentProvider::setCurrent(std::make_shared<VLTransferAppEnvironment>());
        VLCacheManager::setSharedInstance(nullptr);
        VLLocalContentManager::setSharedInstance(nullptr);
        VLWebServiceFeatureGatesProvider::setCurrent(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        // The request queue is shared between tests, so a limit that one test changed must not
        // carry over to the next.
        RQEHTTPRequest::sharedQueue()->setMaxConcurrentOperationCount(4);
        device.reset();
        VLUninstallTransfers();
        conntest::ConnectionTest::TearDown();
    }

    /// Runs what is ready on the main thread, twice over (callbacks post more work).
    static void settle() {
        pf::test::runUntilIdle();
        // Repeats until a pass finds nothing ready, for at most 5 seconds, since a callback may
        // post another one.
        wstest::runMainUntil([] { return !pf::RunLoop::main().runReadyWork(); }, 5);
        pf::test::runUntilIdle();
    }
    /// Waits (real time, bounded) until the item queue ran everything and what it posted ran.
    bool itemQueueDrained(double bound = 60) {
        // A queue that was never created counts as drained. Main thread work is settled even when
        // the bound ran out, and the result then is false.
        const bool drained =
            wstest::runMainUntil([&] { return !net->itemQueue || net->itemQueue->operationCount() == 0; }, bound);
        settle();
        return drained;
    }
    void advance(double seconds) {
        // Work already posted runs at the old time, so timers it sets count from there; the second
        // run lets through what the new time has made due.
        pf::test::runUntilIdle();
        clock->clock().advance(seconds);
        pf::test::runUntilIdle();
    }

    /// A stored video item of the device file.
    std::shared_ptr<VLVideoItem> video(const std::string& name, unsigned long long size) {
        // The name serves as title and as the last part of the url, which is how fileRequests()
        // and destinationOf() find the same file again.
        auto item = VLVideoItem::itemWithDictionary(
            pf::Dictionary{{"url", DeviceFiles::url(name)}, {"title", name}, {"size", size}},
            delegate->managedObjectContext());
        return item;
    }
    static std::string destinationOf(const std::string& name) {
        return VLLocalContentManager::moviePath() + "/" + name;
    }
    static std::string temporaryOf(const std::string& name) {
        return VLLocalContentManager::tempMoviePath() + "/" + name;
    }
    /// The device's GETs of one library file, in order.
    std::vector<pftest::SimDeviceRequest> fileRequests(const std::string& name) {
        // Selected by the exact path alone; the method is not looked at.
        std::vector<pftest::SimDeviceRequest> out;
        for (auto& r : device->requests())
            if (r.path == DeviceFiles::url(name)) out.push_back(r);
        return out;
    }
    long deviceRecords() {
        long n = 0;
        // The count is read right after the call, so the block must have run by then. A count that
        // fails also reads as 0.
        vltransfer::inContext([&](const vltransfer::Context& c) {
            pf::FetchRequest request(kVLDownloadItemEntity);
            n = static_cast<long>(c->countForFetchRequest(request).value_or(0));
        });
        return n;
    }
    long hostedRecords() {
        long n = 0;
        vltransfer::inContext([&](const vltransfer::Context& c) {
            pf::FetchRequest request(kVLVorrelVideoDownloadItemEntity);
            n = static_cast<long>(c->countForFetchRequest(request).value_or(0));
        });
        return n;
    }
    std::vector<std::shared_ptr<RQEHTTPRequest>> itemRequests() { return vltransfer::itemRequests(*net); }

    // Declared before the device, so it is destroyed after it: the library folder outlasts the
    // server that reads from it.
    DeviceFiles files;
    std::unique_ptr<pftest::SimDevice> device;
    std::shared_ptr<wstest::FakeGates> gates = std::make_shared<wstest::FakeGates>();
    // The provider gets this same object, so a flag changed in the middle of a test shows at the
    // next question the downloads ask.
    std::shared_ptr<FakeEnvironment> env = std::make_shared<FakeEnvironment>();
    std::shared_ptr<RecordingActivities> activities = std::make_shared<RecordingActivities>();
    std::shared_ptr<pf::Application> app;
    std::shared_ptr<VLPelloranAppDelegate> delegate;
    std::shared_ptr<delegatetest::TracingNeighbours> neighbours;
    std::shared_ptr<itemtest::RecordingServices> itemServices;
};

}  // namespace transferstest
