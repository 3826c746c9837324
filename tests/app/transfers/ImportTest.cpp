// Imports from other apps into a device folder: listed for their own device,
// kept after a failure for a retry, cancelled together, each with its
// notifications and activity.

#include <algorithm>
#include <condition_variable>
#include <filesystem>

#include "app/foundation/VLConnectionServices.h"
#include "app/notifications/VLDummyImportItem.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "app/transfers/UploadTestSupport.h"
#include "app/transfers/VLNetManager+Import.h"
#include "app/transfers/VLTransfersInstall.h"
#include "app/transfers/VLZRVOperationsPerformer.h"
#include "app/webservice/VLFileOperationServices.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationToken.h"
#include "platform/foundation/testing/MainLoop.h"

namespace {

// Everything except the address is fixed at nothing or zero, so what the imports see of the
// current device depends on the address alone.
class ImportConnection : public VLConnectionServices {
public:
    // Tests change this in the middle of a run to pose as a different device; without a value
    // there is no current address.
    std::optional<std::string> address;
    std::optional<std::string> pelloranIPAddress() const override { return address; }
    std::optional<VLCurrentDevice> currentDevice() const override { return std::nullopt; }
    std::optional<std::string> UID() const override { return std::nullopt; }
    long connectedZRVType() const override { return 0; }
    std::optional<std::string> pelloranRevision() const override { return std::nullopt; }
    std::optional<std::string> hostname() const override { return std::nullopt; }
    std::optional<VLHostedAgent> selectedAgent() const override { return std::nullopt; }
    bool isGetCloudRootFoldersSupported() const override { return false; }
};

class ImportActivities : public VLActivityNotifications {
public:
    struct Entry {
        long type, status;
        pf::Dictionary info;
    };
    // Notifies on each entry, and waitFor() checks the total again itself, so entries that come
    // before the wait begins are not missed.
    void addActivityNotification(long type, long status, const pf::Dictionary& info) override {
        std::lock_guard lock(mutex);
        added.push_back({type, status, info});
        changed.notify_all();
    }
    // Returns a copy made under the lock, so a caller can walk it while further entries arrive.
    std::vector<Entry> entries() {
        std::lock_guard lock(mutex);
        return added;
    }
    /// Waits (real time, bounded) until `n` entries were added.
    bool waitFor(std::size_t n) {
        std::unique_lock lock(mutex);
        // False means the time ran out. Entries are never removed, so n counts from the start of
        // the test, not from this call.
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return added.size() >= n; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Entry> added;
};

/// The import notifications, each with its object and user info.
class ImportNotices {
public:
    // The null object subscribes to the three names from whichever operation posts them, so one
    // recorder serves all the imports of a test.
    ImportNotices() {
        for (const char* name : {kVLImportOperationProgressNotification, kVLImportOperationFinishedNotification,
                                 kVLImportOperationFailedNotification}) {
            tokens_.push_back(pf::NotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, [this](const pf::Notification& n) {
                    // The observer may run on a thread other than the one waiting, so the list is
                    // changed only under the lock.
                    std::lock_guard lock(mutex_);
                    seen_.push_back(n);
                    changed_.notify_all();
                }));
        }
    }
    /// Waits (real time, bounded) until `n` notifications of the name came.
    bool waitFor(const std::string& name, std::size_t n) {
        // Blocks the calling thread without turning the main loop, unlike drain().
        std::unique_lock lock(mutex_);
        // Counts the one name over everything seen so far. After two finished imports, waiting for
        // a third means asking for 3, not 1.
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
            return static_cast<std::size_t>(std::count_if(
                       seen_.begin(), seen_.end(), [&](const pf::Notification& x) { return x.name() == name; })) >= n;
        });
    }
    // Keeps the order of arrival, so index 0 is the first notification of that name.
    std::vector<pf::Notification> named(const std::string& name) {
        std::lock_guard lock(mutex_);
        std::vector<pf::Notification> out;
        for (const auto& n : seen_)
            if (n.name() == name) out.push_back(n);
        return out;
    }

private:
    std::mutex mutex_;
    std::vector<pf::Notification> seen_;
    std::condition_variable changed_;
    // Declared last and therefore destroyed first, while the mutex and the list the observers use
    // still exist.
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens_;
};

class ImportTest : public uploadtest::UploadTest {
protected:
    // The connection reports the test device's address, so imports sent to device->baseURL() count
    // as belonging to the current device. The shared instance is the same object the tests call
    // directly, so code that looks it up sees the same imports.
    void SetUp() override {
        UploadTest::SetUp();
        VLInstallTransfers();
        connection->address = device->address();
        VLConnectionServicesProvider::setCurrent(connection);
        VLActivityNotificationsProvider::setCurrent(activities);
        VLNetManagerImport::setSharedInstance(imports);
    }
    // Operations are cancelled and drained before the providers are cleared, because one that is
    // still ending may yet report through them. After that, the set-up is undone in roughly the
    // reverse order.
    void TearDown() override {
        imports->operationsPerformer()->operationsQueue()->cancelAllOperations();
        drain();
        VLNetManagerImport::setSharedInstance(nullptr);
        VLActivityNotificationsProvider::setCurrent(nullptr);
        VLConnectionServicesProvider::setCurrent(nullptr);
        VLUninstallTransfers();
        UploadTest::TearDown();
    }
    // The one name serves both for the source file and for the file on the device; the address
    // decides which device the import belongs to.
    void import(const std::string& name, const std::string& bytes, const std::string& address) {
        imports->uploadFile(source(name, bytes), name, address, nullptr, "/static/Data/Videos");
    }
    // The main thread keeps turning while it waits: an upload's requests answer on it, so an
    // operation still asking ends only through it.
    void drain() {
        const auto queue = imports->operationsPerformer()->operationsQueue();
        EXPECT_TRUE(pf::test::runUntilWoken([&] { return queue->operationCount() == 0; }, 120));
        // Blocks only after the count has reached zero. Blocking first would stop the main loop
        // that running requests need for their answers.
        queue->waitUntilAllOperationsAreFinished();
    }

    std::shared_ptr<ImportConnection> connection = std::make_shared<ImportConnection>();
    std::shared_ptr<ImportActivities> activities = std::make_shared<ImportActivities>();
    std::shared_ptr<VLNetManagerImport> imports = VLNetManagerImport::create();
    // A member of the fixture, so it is already listening before SetUp runs and no import can
    // start unobserved.
    ImportNotices notices;
};

TEST_F(ImportTest, DeviceAddressesMatchByHostAndPort) {
    struct Case {
        const char* destination;
        const char* current;
        bool same;
    } cases[] = {
        {"http://192.168.1.50", "192.168.1.50", true},     {"http://192.168.1.50", "192.168.1.5", false},
        {"http://192.168.1.5", "192.168.1.50", false},     {"http://192.168.1.5:80", "192.168.1.5", true},
        {"http://127.0.0.1:8081", "127.0.0.1:8081", true}, {"http://127.0.0.1:8081", "127.0.0.1:808", false},
        {"http://127.0.0.1:8081", "127.0.0.1", false},     {"http://NAS.local", "nas.local", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VLNetManagerImport::isSameDevice(std::string(c.destination), c.current), c.same)
            << c.destination << " / " << c.current;
    // An import that has no destination must not be taken for one of the current device.
    EXPECT_FALSE(VLNetManagerImport::isSameDevice(std::nullopt, "192.168.1.5"));
}

TEST_F(ImportTest, AFinishedImportIsAnnouncedAndBooked) {
    import("report.pdf", pftest::patternBytes(200 * 1024), device->baseURL());
    // The notices below are read without a wait of their own, so this relies on the activity being
    // booked after the finished notification was posted.
    ASSERT_TRUE(activities->waitFor(1));
    ASSERT_TRUE(library->holds("report.pdf"));
    // Compares all 204800 bytes, not just the presence of the file.
    EXPECT_EQ(pftest::readFile(library->stored("report.pdf")), pftest::patternBytes(200 * 1024));
    auto finished = notices.named(kVLImportOperationFinishedNotification);
    ASSERT_EQ(finished.size(), 1u);
    auto fields = std::dynamic_pointer_cast<VLImportOperationFields>(finished[0].object());
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->uploadState(), VLUploadStateFinished);
    EXPECT_EQ(fields->destinationFileName(), "report.pdf");
    auto progress = notices.named(kVLImportOperationProgressNotification);
    ASSERT_FALSE(progress.empty());
    // Being the same object is what lets a listener match a progress report to the finish of the
    // same import.
    EXPECT_EQ(progress[0].object(), finished[0].object());  // one object per operation
    EXPECT_DOUBLE_EQ(progress[0].userInfo()[kVLImportOperationProgressKey].doubleValue(), 0.2);  // written in one piece
    const auto entries = activities->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, 11);
    EXPECT_EQ(entries[0].status, 6);
    EXPECT_EQ(pf::Value(entries[0].info)["title"].stringValue(), "report.pdf");
    EXPECT_EQ(pf::Value(entries[0].info)["nrOfCompleteItems"].integerValue(), 1);
    // A finished import leaves the list at once; only waiting, running or failed ones are counted.
    EXPECT_EQ(imports->retrieveNumberOfImportRequests(), 0);
}

TEST_F(ImportTest, FailedImportsAreKeptForTheirDeviceRetriedAndCancelled) {
    // One refusal for each of the three imports. None is left over, so the later retry gets a
    // normal answer.
    device->refuse("upload.psp", 500, "busy");
    device->refuse("upload.psp", 500, "busy");
    device->refuse("upload.psp", 500, "busy");
    import("a.txt", "aaa", device->baseURL());
    import("b.txt", "bbb", device->baseURL());
    import("c.txt", "ccc", device->baseURL());
    ASSERT_TRUE(notices.waitFor(kVLImportOperationFailedNotification, 3));
    EXPECT_EQ(imports->failedImports().size(), 3u);
    auto failedNotice = notices.named(kVLImportOperationFailedNotification)[0];
    // The cast gives null both for a missing entry and for one of another type, so the check below
    // covers either.
    auto error = std::dynamic_pointer_cast<pf::Error>(failedNotice.userInfo()[kVLImportOperationErrorKey].object());
    ASSERT_TRUE(error);
    EXPECT_EQ(imports->retrieveNumberOfImportRequests(), 3);
    pf::Array rows = imports->retrieveImportRequestsAndConvertInDummyItems(true);
    ASSERT_EQ(rows.size(), 3u);
    auto row = std::dynamic_pointer_cast<VLDummyImportItem>(rows[0].object());
    ASSERT_TRUE(row);
    // The rows follow the order in which the files were imported, although all three failed.
    EXPECT_EQ(row->title(), "a.txt");
    // The activity list reads the same through the installed seam.
    EXPECT_EQ(VLNotificationsTransfers()->retrieveNumberOfImportRequests(), 3);

    // Another device sees none of them.
    connection->address = "127.0.0.1:1";
    // Only the address changed. The failed imports are still kept, but they are not listed while
    // another device is the current one.
    EXPECT_EQ(imports->retrieveNumberOfImportRequests(), 0);
    connection->address = device->address();

    // A retry is a new operation; an operation that is not a failed import is left alone.
    auto failed = imports->failedImports();
    // A fresh operation that was never in the failed list; retrying it must neither start anything
    // nor shorten the list.
    imports->retryImportOperation(VLUploadOperation::create());
    EXPECT_EQ(imports->failedImports().size(), 3u);
    imports->retryImportOperation(failed[1]);
    ASSERT_TRUE(notices.waitFor(kVLImportOperationFinishedNotification, 1));
    EXPECT_EQ(pftest::readFile(library->stored("b.txt")), "bbb");
    // The retried import leaves the failed list, so a.txt and c.txt remain: 3 - 1 = 2.
    EXPECT_EQ(imports->failedImports().size(), 2u);

    // Cancel all: one cancelled activity per listed import, failed ones included; nothing kept.
    imports->operationsPerformer()->operationsQueue()->setSuspended(true);
    import("d.txt", "ddd", device->baseURL());
    const std::size_t before = activities->entries().size();
    imports->cancelAllImportOperations();
    const auto entries = activities->entries();
    // Two failed imports, a.txt and c.txt, plus the waiting d.txt make 3. The difference is used
    // because earlier failures and the retry have already booked entries of their own.
    ASSERT_EQ(entries.size() - before, 3u);
    for (std::size_t i = before; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].type, 11);
        // Status 4 marks a cancelled import, where a finished one is booked with 6 under the same
        // type.
        EXPECT_EQ(entries[i].status, 4);
    }
    EXPECT_TRUE(imports->failedImports().empty());
    // The cancelled d.txt still sits in the suspended queue. It has to run on so the operation can
    // leave, and only then does the missing file prove that nothing was sent.
    imports->operationsPerformer()->operationsQueue()->setSuspended(false);
    drain();
    EXPECT_FALSE(library->holds("d.txt"));
    EXPECT_EQ(imports->retrieveNumberOfImportRequests(), 0);
}

TEST_F(ImportTest, ACancelledImportThatFailsIsNotKept) {
    // The device takes the upload but gives no answer, which keeps the operation running long
    // enough to be cancelled midway.
    device->holdUnanswered("upload.psp");
    import("held.txt", "held", device->baseURL());
    ASSERT_EQ(device->waitForRequests(2).size(), 2u);  // the check, then the upload
    auto operations = imports->operationsPerformer()->uploadOperations();
    ASSERT_EQ(operations.size(), 1u);
    operations[0]->cancel();
    // A cancelled upload still ends through the failed notification. What sets it apart from a
    // real failure is that it is not kept for a retry.
    ASSERT_TRUE(notices.waitFor(kVLImportOperationFailedNotification, 1));
    EXPECT_TRUE(imports->failedImports().empty());
    device->reset();
}

}  // namespace

namespace {

/// A copy made for an import alone goes once its upload ended or was given up; a failure keeps it for the retry.
TEST_F(ImportTest, ATemporaryCopyLivesUntilItsUploadEndsOrIsGivenUp) {
    const std::string kept = source("kept.txt", "kept");
    imports->uploadFile(kept, "kept.txt", device->baseURL(), nullptr, "/static/Data/Videos");
    const std::string done = source("done.txt", "done");
    imports->uploadTemporaryFile(done, "done.txt", device->baseURL(), nullptr, "/static/Data/Videos");
    // Both imports have to finish, the plain one and the temporary one, before their sources are
    // compared.
    ASSERT_TRUE(notices.waitFor(kVLImportOperationFinishedNotification, 2));
    EXPECT_TRUE(library->holds("done.txt"));
    EXPECT_FALSE(std::filesystem::exists(done));
    // The record goes together with the file, so the path is not treated as temporary if it is
    // used again.
    EXPECT_FALSE(imports->isTemporarySource(done));
    // A file the import was only given stays.
    EXPECT_TRUE(std::filesystem::exists(kept));

    // A single refusal: the first attempt uses it up and the retry goes through.
    device->refuse("upload.psp", 500, "busy");
    const std::string failing = source("failing.txt", "failing");
    imports->uploadTemporaryFile(failing, "failing.txt", device->baseURL(), nullptr, "/static/Data/Videos");
    ASSERT_TRUE(notices.waitFor(kVLImportOperationFailedNotification, 1));
    // The notification can come before the operation has fully ended. Draining makes sure that the
    // file outlived the whole operation, not just the notice.
    drain();
    EXPECT_TRUE(std::filesystem::exists(failing));
    EXPECT_TRUE(imports->isTemporarySource(failing));
    // Its retry still finds it, and the retry's end lets it go.
    imports->retryImportOperation(imports->failedImports().front());
    // The third finish counts kept.txt and done.txt from above, with failing.txt as the new one.
    ASSERT_TRUE(notices.waitFor(kVLImportOperationFinishedNotification, 3));
    EXPECT_TRUE(library->holds("failing.txt"));
    EXPECT_FALSE(std::filesystem::exists(failing));

    // Given up: cancelled with the rest.
    device->refuse("upload.psp", 500, "busy");
    const std::string dropped = source("dropped.txt", "dropped");
    imports->uploadTemporaryFile(dropped, "dropped.txt", device->baseURL(), nullptr, "/static/Data/Videos");
    // The second failure of this test; the first was failing.txt before its retry.
    ASSERT_TRUE(notices.waitFor(kVLImportOperationFailedNotification, 2));
    drain();
    EXPECT_TRUE(std::filesystem::exists(dropped));
    imports->cancelAllImportOperations();
    // Checked without waiting, so the cancel has to remove the copy before it returns.
    EXPECT_FALSE(std::filesystem::exists(dropped));
    EXPECT_FALSE(imports->isTemporarySource(dropped));
    // Checked once more at the end, because cancelling everything must not touch a file that was
    // never marked as temporary.
    EXPECT_TRUE(std::filesystem::exists(kept));
}

}  // namespace
