// Manual uploads against the simulated device: the existence check decides
// what is sent, the device ends with the phone's bytes in the phone's own
// folder, the stored records follow each upload to its end, and the
// restart, the cancels and the NAS's redirects behave as a user expects.

#include "app/transfers/TransfersTestSupport.h"

#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEFormDataRequest.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/toolkit/UIDevice_Additions.h"
#include "app/transfers/VLAssetItem.h"
#include "app/transfers/VLNetManager+AutoUploadPrivate.h"
#include "app/transfers/VLNetManager+UploadPrivate.h"
#include "app/transfers/VLTransfersInstall.h"
#include "app/transfers/VLUploadOperation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AssetCollection.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/store/FetchRequest.h"
#include "platform/ui/Device.h"

namespace {

using namespace transferstest;

// The part after "/static/Data" is also the path below the simulated device's Data folder, which
// is how deviceFolder turns an upload destination into a folder on disk.
constexpr char kPartition[] = "/static/Data/Videos";
/// A body the device holds after its first bytes: larger than what the sockets buffer meanwhile.
constexpr std::size_t kHeld = 24u * 1024 * 1024;

// Fixture for uploads against the simulated device: it fixes the phone's name, target partition
// and free space, counts the upload notifications, and offers waits for the two things that lag
// behind a call, the upload queue and the stored records. Most tests make files with phoneFile,
// call the manager, wait with uploadsDrained, then look at the device's request log and folder.
class ManualUploadTest : public TransfersTest {
protected:
    // The base set-up comes first because it makes the device, manager and environment used below.
    // Name, preferences, reader and upload state are shared by the whole process, so each test
    // sets them anew.
    void SetUp() override {
        TransfersTest::SetUp();
        // The connection's changes of the set-up reach the uploads first.
        settle();
        vlupload::resetState();
        // The apostrophe and the space are deliberate: the destination test expects the first kept
        // as it is and the second as %20.
        pf::Device::currentDevice()->setName("Ann's phone");
        pf::Device::currentDevice()->setIdentifierForVendor(std::string("0A1B2C3D-0000-4000-8000-00000000A1B2"));
        pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(std::string(kPartition)),
                                                            kUserDefaultAutoUploadDefaultPartitionKey);
        // 1 << 40 bytes is 1 TiB, far above any file here, so free space stops an upload only in
        // the test that sets its own reader.
        VLUploadOperation::setFreeDiskSpaceReader([] { return std::uint64_t(1) << 40; });
        progressToken = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLUploadProgressNotification, nullptr, [this](const pf::Notification& n) {
                // Progress comes in two forms. With a number under kProgressKey it is a fraction
                // of the batch and is kept in order of arrival; without one it is only counted, as
                // folder and collection uploads post it.
                const pf::Dictionary& info = n.userInfo();
                if (info[kProgressKey].isNumber())
                    fractions.push_back(info[kProgressKey].doubleValue());
                else
                    ++bareProgress;
            });
        finishedToken = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLUploadFinishedNotification, nullptr, [this](const pf::Notification&) { ++finished; });
        failedToken = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLUploadFailedNotification, nullptr, [this](const pf::Notification&) { ++failedBatches; });
    }
    // The observers go first, since their blocks write to this fixture and the cancelling below
    // may still post. Held bodies are then released, the queue is cancelled and the main loop runs
    // until it is empty, so no request outlives the device that the base class tears down.
    void TearDown() override {
        progressToken.reset();
        finishedToken.reset();
        failedToken.reset();
        // A set-up that failed early may have left no device.
        if (device) device->releaseStalled();
        RQEHTTPRequest::sharedUploadQueue()->cancelAllOperations();
        wstest::runMainUntil([] { return RQEHTTPRequest::sharedUploadQueue()->operationCount() == 0; }, 30);
        settle();
        // The reader and the partition preference belong to the process, so they are taken back
        // before the next test.
        VLUploadOperation::setFreeDiskSpaceReader(nullptr);
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kUserDefaultAutoUploadDefaultPartitionKey);
        vlupload::resetState();
        TransfersTest::TearDown();
    }

    /// A file on the phone and its local item.
    std::shared_ptr<VLBaseItem> phoneFile(const std::string& name, const std::string& bytes,
                                          const std::optional<std::string>& folder = std::string("Camera")) {
        // The file is written before the item is made from its path. Passing nullopt as the folder
        // leaves the item without a containing folder; a null item is handed back as it is.
        const std::string path = sources.file(name);
        pftest::writeFile(path, bytes);
        auto item = VLBaseItem::localItemWithURL(path);
        if (item) item->setContainingFolderName(folder);
        return item;
    }
    /// The device folder of the phone's folder, made on the device as a first upload leaves it.
    std::string deviceFolder(const std::optional<std::string>& folder = std::string("Camera")) {
        // The folder must have a destination, so "." and ".." do not belong here: the cut below
        // needs a path that begins with "/static/Data".
        const std::optional<std::string> destination = net->uploadDestinationPathForFolder(folder);
        EXPECT_TRUE(destination);
        const std::string decoded = decodedURLString(destination.value_or(""));
        // The decoded "/static/Data/Videos/<phone> (<id>)/Camera/" loses its first 12 characters
        // and becomes "<device folder>/Data/Videos/<phone> (<id>)/Camera/". It keeps its closing
        // slash, so a test that appends "/name" gets a double slash, which the file system takes
        // as one.
        const std::string local = files.folder.path() + "/Data" + decoded.substr(std::string("/static/Data").size());
        std::filesystem::create_directories(local);
        return local;
    }
    /// Waits (real time, bounded) until no check or upload is queued, waiting or about to be queued.
    bool uploadsDrained(double bound = 60) {
        // Work can sit in three places: the operation queue, the walk through the assets library,
        // and the two waiting lists, which are read under their lock. An empty operation queue
        // alone does not mean the batch is over.
        const auto idle = [] {
            if (RQEHTTPRequest::sharedUploadQueue()->operationCount() != 0) return false;
            if (vlupload::state().isEnumeratingAssetsLibrary) return false;
            std::lock_guard lock(vlupload::state().waitingLock);
            return vlupload::state().waitingUploads.empty() && vlupload::state().waitingAutoUploads.empty();
        };
        // One idle moment is not enough, because the end of a check can queue the upload it
        // decided on. So the state has to be idle again after each settle, three times over. The
        // bound counts for each round: 60 seconds can become 180 in all.
        for (int round = 0; round < 3; ++round) {
            if (!wstest::runMainUntil(idle, bound)) return false;
            settle();
        }
        // The last settle may have started something, so its outcome is looked at once more.
        return idle();
    }
    // Gives copies of the logged requests in the order the device lists them. The endpoint of a
    // check is the file's name, that of an upload is "upload.psp"; rows that count requests clear
    // the log first.
    std::vector<pftest::SimDeviceRequest> requestsNamed(const std::string& method, const std::string& endpoint) {
        std::vector<pftest::SimDeviceRequest> out;
        for (auto& r : device->requests())
            if (r.method == method && r.endpoint == endpoint) out.push_back(r);
        return out;
    }
    long posts() { return static_cast<long>(requestsNamed("POST", "upload.psp").size()); }
    // Without a uid the records of all devices are counted, with one only that device's. The block
    // has to finish before inContext returns, since n is read right after it. A count that yields
    // no value reads as 0.
    long uploadRecords(const std::optional<std::string>& uid = std::nullopt) {
        long n = 0;
        vltransfer::inContext([&](const vltransfer::Context& c) {
            pf::FetchRequest request(kVLAssetItemEntity);
            if (uid) request.setPredicate(pf::Key("pelloranUID") == pf::Value(*uid));
            n = static_cast<long>(c->countForFetchRequest(request).value_or(0));
        });
        return n;
    }
    /// Inserts run on the threaded context: waits until they reached the store.
    void waitForRecords(long count) {
        // Gives up silently after 10 seconds, so a test that depends on the count checks it
        // afterwards. It also returns at once when the count is already right, which says nothing
        // about a further insert still under way.
        wstest::runMainUntil([&] { return uploadRecords() == count; }, 10);
    }
    // The queue holds the HEAD checks as well as the POST uploads, so callers tell them apart by
    // method.
    std::vector<std::shared_ptr<RQEHTTPRequest>> queued() { return vlupload::uploadQueueRequests(); }
    /// Waits until the upload queue holds `count` requests of the method.
    bool waitQueued(const std::string& method, std::size_t count, double bound = 30) {
        // The count must match exactly, and finished requests are left out. Uploads that run
        // through quickly may never be seen together, which is why the callers have the device
        // hold the bodies first.
        return wstest::runMainUntil(
            [&] {
                std::size_t n = 0;
                // The comparison adds 1 for an unfinished request of the method and 0 for any
                // other.
                for (const auto& r : queued()) n += r->requestMethod() == method && !r->isFinished();
                return n == count;
            },
            bound);
    }
    long activitiesWith(long status) { return activities->count(status); }

    pftest::TempDir sources;
    std::shared_ptr<pf::NotificationToken> progressToken, finishedToken, failedToken;
    // Fractions in the order they were posted; the progress test compares neighbours, so nothing
    // may sort or thin them out.
    std::vector<double> fractions;
    // bareProgress counts progress notifications without a number; finished counts ended batches,
    // and tests with several rows set it back to 0 before they wait for it to become 1.
    long bareProgress = 0, finished = 0, failedBatches = 0;
};

// The folder name and the phone's name both become single path parts. A slash turns into "_", so
// "Trips/2024" gives "Trips_2024" and not a folder inside another, while "." and "..", which would
// point to the phone's folder or above it, give no destination at all.
TEST_F(ManualUploadTest, TheDestinationIsThePhonesFolderAndNoNameLeavesIt) {
    struct Case {
        const char* label;
        std::optional<std::string> phone;
        std::optional<std::string> folder;
        std::optional<std::string> expected;
    };
    // The same id ends up in brackets behind the phone's name, so it is asked for here and not
    // written out in the expected paths.
    const std::string id = getMacAddress().value_or("");
    const std::vector<Case> cases{
        {"an ordinary folder", "Ann's phone", "Camera",
         std::string(kPartition) + "/Ann's%20phone%20(" + id + ")/Camera/"},
        {"a slash in the folder name", "Ann's phone", "Trips/2024",
         std::string(kPartition) + "/Ann's%20phone%20(" + id + ")/Trips_2024/"},
        {"a slash in the phone's name", "A/B", "Camera", std::string(kPartition) + "/A_B%20(" + id + ")/Camera/"},
        {"no folder", "Ann's phone", std::nullopt, std::string(kPartition) + "/Ann's%20phone%20(" + id + ")/"},
        {"the parent folder", "Ann's phone", "..", std::nullopt},
        {"the folder itself", "Ann's phone", ".", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row names a phone, so the optional can be read directly. The name is global; the
        // next test's SetUp puts the usual one back.
        pf::Device::currentDevice()->setName(*c.phone);
        EXPECT_EQ(net->uploadDestinationPathForFolder(c.folder), c.expected);
    }
}

TEST_F(ManualUploadTest, AFileTheDeviceLacksArrivesWholeInThePhonesFolderWithItsFieldsInOrder) {
    // 300 * 1024 + 7 = 307207 bytes, off any round block size, so a lost last piece would change
    // the checksum.
    const std::string bytes = pftest::patternBytes(300 * 1024 + 7);
    auto item = phoneFile("trip.mov", bytes);
    const std::string folder = deviceFolder();
    // Set by hand as the caller of a batch would; the end of the batch has to clear it, which is
    // checked below.
    net->isUploading = true;
    net->uploadItems({item});
    ASSERT_TRUE(uploadsDrained());

    // The bytes are read from the device's own folder on disk, so this does not rest on what the
    // device answered.
    EXPECT_EQ(sha256Hex(fileBytes(folder + "/trip.mov")), sha256Hex(bytes));
    const auto heads = requestsNamed("HEAD", "trip.mov");
    ASSERT_EQ(heads.size(), 1u);
    const auto uploads = requestsNamed("POST", "upload.psp");
    ASSERT_EQ(uploads.size(), 1u);
    // The vector comparison covers the order of the form fields as well as their names.
    EXPECT_EQ(uploads[0].paramNames(), (std::vector<std::string>{"force_flag", "file", "url", "enctype"}));
    EXPECT_EQ(uploads[0].param("force_flag")->value, "false");
    // raw is the field as it was sent, before any decoding. The dot becomes %2E, which a plain
    // comparison of the decoded value would not show.
    EXPECT_EQ(uploads[0].param("file")->raw, "trip%2Emov") << "the name percent-encoded, dots too";
    EXPECT_EQ(uploads[0].param("url")->value, *net->uploadDestinationPathForFolder(std::string("Camera")));
    EXPECT_EQ(activitiesWith(kVLActivityStatusTypeComplete), 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(net->isUploading);
    EXPECT_EQ(uploadRecords(), 0) << "the finished upload's record went";
    ASSERT_FALSE(fractions.empty());
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
}

// The check may skip an upload only when the answer is a success and its length is known and equal
// to the item's size. Each row breaks one of these conditions, except the first, which meets them
// all and sends nothing.
TEST_F(ManualUploadTest, OnlyASuccessfulCheckOfTheSameKnownSizeSkipsTheUpload) {
    // What the device answers to the check, and whether the file is then sent.
    struct Case {
        const char* label;
        // A rule is aimed at the check alone, because its endpoint is the file's name while the
        // upload goes to upload.psp.
        pf::Dictionary rule;  // empty: the device's own answer
        bool deviceHasFile;
        long size;
        bool sent;
    };
    const long kSize = 4096;
    // The row with status 500 carries a body of exactly 4096 bytes, the item's size. Comparing
    // lengths without looking at the status would skip that upload and leave the device without
    // the file.
    const std::vector<Case> cases{
        {"200 with the same length", {}, true, kSize, false},
        {"200 with another length", {}, true, kSize + 1, true},
        {"200 without a length", {{"omitLength", true}}, true, kSize, true},
        {"404", {}, false, kSize, true},
        {"500 whose body has the same length",
         {{"action", "raw"}, {"status", 500LL}, {"body", std::string(static_cast<std::size_t>(kSize), 'x')}},
         false,
         kSize,
         true},
        {"an empty file of unknown size on both sides", {}, true, 0, true},
    };
    // Some rows send a file whose name the device already has. It must replace its copy, or the
    // size compared at the end would still be the old one: 4096 and not 4097.
    device->familyControl("uploads", {{"existing", "overwrite"}});
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Names f0.bin, f1.bin and so on keep the rows apart: neither a file nor a scripted answer
        // of an earlier row fits a later check.
        const std::string name = "f" + std::to_string(n++) + ".bin";
        const std::string folder = deviceFolder();
        // Written straight into the device's folder, so that no earlier upload shows up in the
        // records or the log.
        if (c.deviceHasFile)
            pftest::writeFile(folder + "/" + name, pftest::patternBytes(static_cast<std::size_t>(kSize)));
        auto item = phoneFile(name, pftest::patternBytes(static_cast<std::size_t>(c.size)));
        // The check compares the size the item carries, so it is set explicitly to the row's
        // value.
        item->setSize(static_cast<unsigned long long>(c.size));
        if (!c.rule.empty()) {
            pf::Dictionary rule = c.rule;
            rule.set("endpoint", name);
            device->script(rule);
        }
        // Everything counted below belongs to this row's upload.
        device->clearRequests();
        net->uploadItems({item});
        ASSERT_TRUE(uploadsDrained());
        EXPECT_EQ(requestsNamed("HEAD", name).size(), 1u);
        EXPECT_EQ(posts(), c.sent ? 1 : 0);
        if (c.sent) {
            // The length on the device shows that the body arrived and replaced what was there: in
            // the second row 4097 bytes stand where 4096 were.
            EXPECT_EQ(fileBytes(folder + "/" + name).size(), static_cast<std::size_t>(c.size));
        }
        EXPECT_EQ(uploadRecords(), 0);
    }
}

// The outcome follows the stat in the answer and not the mere arrival of one. An answer that can
// be read ends the matter and drops the record, even when it refuses or has no stat. One that
// cannot be read, an HTML page or half a JSON text, leaves open what the device did, so the record
// stays for a restart.
TEST_F(ManualUploadTest, TheDevicesStatDecidesSuccessAndARefusalDropsTheRecordWhileABrokenAnswerKeepsIt) {
    struct Case {
        const char* label;
        pf::Dictionary rule;
        long status;
        bool recordKept;
    };
    // times -1 makes the cut answer come for every request, so trying again cannot turn that row
    // into a success.
    const std::vector<Case> cases{
        {"stat ok in lower case", {}, kVLActivityStatusTypeComplete, false},
        {"stat OK", {{"action", "reply"}, {"stat", "OK"}}, kVLActivityStatusTypeComplete, false},
        {"stat FAIL",
         {{"action", "refuse"}, {"code", 409LL}, {"message", "exists"}},
         kVLActivityStatusTypeFailed,
         false},
        {"no stat",
         {{"action", "raw"}, {"body", R"({"data": {}})"}, {"contentType", "application/json"}},
         kVLActivityStatusTypeFailed,
         false},
        {"an HTML 500", {{"action", "nonjson"}, {"status", 500LL}}, kVLActivityStatusTypeFailed, true},
        {"a JSON answer cut in half, every time",
         {{"action", "truncate"}, {"times", -1LL}},
         kVLActivityStatusTypeFailed,
         true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = "s" + std::to_string(n++) + ".bin";
        deviceFolder();
        auto item = phoneFile(name, pftest::patternBytes(2000));
        if (!c.rule.empty()) {
            pf::Dictionary rule = c.rule;
            // Only the upload gets the scripted answer; the check before it is answered as usual,
            // otherwise no upload would be sent.
            rule.set("endpoint", "upload.psp");
            device->script(rule);
        }
        // The list lives as long as the fixture, so it is emptied to have exactly one entry per
        // row below.
        activities->added.clear();
        net->uploadItems({item});
        ASSERT_TRUE(uploadsDrained());
        ASSERT_EQ(activities->added.size(), 1u);
        EXPECT_EQ(activities->added[0].status, c.status);
        EXPECT_EQ(activities->added[0].type, kVLActivityTypeUpload);
        // The store is written from another context and may be a moment behind the drained queue,
        // so the wait comes before the exact count.
        waitForRecords(c.recordKept ? 1 : 0);
        EXPECT_EQ(uploadRecords(), c.recordKept ? 1 : 0);
        // A kept record would be counted in the next row, and a rule that repeats would go on
        // answering, so both are cleared here.
        net->removeAllItemsFromDatabase();
        device->reset();
    }
}

TEST_F(ManualUploadTest, ProgressGrowsOverTheBatchAndNeverGoesBack) {
    deviceFolder();
    // The sizes add up to 400 bytes: the first file is a quarter of the batch and the second the
    // other three. Progress is measured over both, so the second must not begin again at 0.
    auto small = phoneFile("a.bin", pftest::patternBytes(100));
    auto large = phoneFile("b.bin", pftest::patternBytes(300));
    net->uploadItems({small, large});
    ASSERT_TRUE(uploadsDrained());
    ASSERT_FALSE(fractions.empty());
    // Equal neighbours are allowed, since the same state may be told twice; only a step back
    // fails.
    for (std::size_t i = 1; i < fractions.size(); ++i) EXPECT_GE(fractions[i], fractions[i - 1]) << "at " << i;
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    const auto quarter = std::find_if(fractions.begin(), fractions.end(), [](double f) { return f >= 0.25; });
    EXPECT_NE(quarter, fractions.end());
    EXPECT_EQ(finished, 1) << "one batch, one end";
    EXPECT_EQ(activitiesWith(kVLActivityStatusTypeComplete), 2);
}

TEST_F(ManualUploadTest, TooLittleSpaceOnThePhoneSendsNothingAndEndsTheBatch) {
    deviceFolder();
    auto item = phoneFile("big.bin", pftest::patternBytes(5000));
    // One byte less than the file's 5000, so the smallest possible shortage is already enough to
    // stop it.
    VLUploadOperation::setFreeDiskSpaceReader([] { return std::uint64_t(4999); });
    net->isUploading = true;
    net->uploadItems({item});
    ASSERT_TRUE(uploadsDrained());
    EXPECT_EQ(posts(), 0);
    // The check still goes out: the space is looked at only once the device's answer calls for an
    // upload.
    EXPECT_EQ(requestsNamed("HEAD", "big.bin").size(), 1u);
    EXPECT_FALSE(net->isUploading);
    // No record stays, so a later restart does not take this file up again.
    EXPECT_EQ(uploadRecords(), 0);
}

TEST_F(ManualUploadTest, AnEmptyLocalFolderPostsOneBareProgressAndSendsNothing) {
    pftest::TempDir empty;
    auto folder = std::dynamic_pointer_cast<VLFolderItem>(VLFolderItem::itemWithDictionary(
        pf::Dictionary{{"folderName", "Empty"}, {"folderAbsUrl", empty.path()}}, delegate->managedObjectContext()));
    ASSERT_TRUE(folder);
    net->uploadItems({folder});
    // Nothing is queued for an empty folder, so settling the main loop is enough and there is no
    // queue to wait for.
    settle();
    EXPECT_EQ(bareProgress, 1);
    EXPECT_TRUE(device->requests().empty());
}

TEST_F(ManualUploadTest, ALocalFolderSendsEachOfItsFilesIntoTheFoldersOwnPlace) {
    pftest::TempDir local;
    pftest::writeFile(local.path() + "/one.txt", "first");
    pftest::writeFile(local.path() + "/two.txt", "second file");
    // The destination comes from folderName, "Notes", and not from the temporary folder's own name
    // in folderAbsUrl.
    auto folder = std::dynamic_pointer_cast<VLFolderItem>(VLFolderItem::itemWithDictionary(
        pf::Dictionary{{"folderName", "Notes"}, {"folderAbsUrl", local.path()}}, delegate->managedObjectContext()));
    ASSERT_TRUE(folder);
    const std::string place = deviceFolder(std::string("Notes"));
    net->uploadItems({folder});
    ASSERT_TRUE(uploadsDrained());
    EXPECT_EQ(fileBytes(place + "/one.txt"), "first");
    EXPECT_EQ(fileBytes(place + "/two.txt"), "second file");
    EXPECT_EQ(bareProgress, 1) << "once, at the batch's end";
    EXPECT_EQ(finished, 1);
}

// A stored upload is identified by source address, phone folder and device together. Changing any
// one of them makes a new record; repeating all three does not.
TEST_F(ManualUploadTest, OneRecordPerSourceFolderAndDevice) {
    net->addToDatabaseItemWithURL("/p/a.jpg", false, true, std::string("Camera"), false);
    net->addToDatabaseItemWithURL("/p/a.jpg", false, true, std::string("Camera"), false);
    waitForRecords(1);
    // The wait above is met by the first insert alone. Settling gives a second one the time to
    // arrive and be noticed.
    settle();
    EXPECT_EQ(uploadRecords(), 1) << "the same upload twice";
    net->addToDatabaseItemWithURL("/p/a.jpg", false, true, std::string("Trips"), false);
    waitForRecords(2);
    // From here on the current device is another one, so the same address and folder count as a
    // different upload.
    env->uid = std::string("UID-2");
    net->addToDatabaseItemWithURL("/p/a.jpg", false, true, std::string("Camera"), false);
    waitForRecords(3);
    EXPECT_EQ(uploadRecords(std::string("UID-2")), 1);
    net->addToDatabaseItemWithURL("/p/b.jpg", false, true, std::string("Camera"), true);
    settle();
    EXPECT_EQ(uploadRecords(), 3) << "an automatic upload keeps no record here";
    EXPECT_TRUE(net->isAssetUrlInDatabase("/p/a.jpg"));
    // Of the three records only the one of UID-2 goes. The two of the first device, for Camera and
    // for Trips, stay.
    net->removeAllItemsFromDatabase();
    EXPECT_EQ(uploadRecords(), 2) << "only the current device's";
    // This removal looks at the address only: one call takes both remaining records, though they
    // belong to a device that is not the current one and to two folders.
    net->removeFromDatabaseIgnoreDeviceItemWithURL(pf::URL::fileURLWithPath("/p/a.jpg"));
    EXPECT_EQ(uploadRecords(), 0);
}

// The queue holds three requests when it is cancelled: two uploads, of which the device holds at
// least one after 1000 bytes, and one check. All three are named in the notification, but only the
// uploads have records and activities.
TEST_F(ManualUploadTest, CancelAllNamesEveryQueuedRequestEmptiesTheQueueAndDropsTheRecords) {
    deviceFolder();
    device->familyControl("uploads", {{"stallAfter", 1000LL}});
    auto a = phoneFile("a.bin", pftest::patternBytes(kHeld));
    auto b = phoneFile("b.bin", pftest::patternBytes(kHeld));
    net->uploadItems({a, b});
    // Both checks are over once two POST requests are queued; the device then confirms that a body
    // has really begun to arrive.
    ASSERT_TRUE(waitQueued("POST", 2));
    ASSERT_EQ(device->waitStalled(1, 30000), 1);
    auto c = phoneFile("c.bin", pftest::patternBytes(100));
    net->checkHeadersForItem(c);
    // Two and not three: the third file's check has not been answered, so nothing is stored for it
    // yet.
    waitForRecords(2);

    std::vector<std::string> named;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLUploadCanceledNotification, nullptr, [&](const pf::Notification& n) {
            // One notification may carry several addresses; they are collected in the order given,
            // which is compared with the queue's order below.
            if (const pf::Array* urls = n.userInfo()[kURLKey].array())
                for (const auto& v : *urls) named.push_back(v.stringValue());
        });
    net->cancelAllUploads();
    // Cancelled while the device holds the body; let go only once the phone has let go.
    ASSERT_TRUE(uploadsDrained());
    device->releaseStalled();
    EXPECT_EQ(named, (std::vector<std::string>{pf::URL::fileURLWithPath(*a->url())->absoluteString(),
                                               pf::URL::fileURLWithPath(*b->url())->absoluteString(), ""}));
    EXPECT_EQ(uploadRecords(), 0);
    // The cancelled check leaves no entry in the activity list, so three cancelled requests give
    // two activities.
    EXPECT_EQ(activitiesWith(kVLActivityStatusTypeCancelled), 2);
    EXPECT_EQ(activitiesWith(kVLActivityStatusTypeComplete), 0);
    EXPECT_FALSE(std::filesystem::exists(deviceFolder() + "/a.bin")) << "nothing partial on the device";
    EXPECT_FALSE(std::filesystem::exists(deviceFolder() + "/b.bin"));
}

TEST_F(ManualUploadTest, CancellingOneQueuedUploadLeavesTheOthersRunning) {
    const std::string folder = deviceFolder();
    device->familyControl("uploads", {{"stallAfter", 1000LL}});
    auto a = phoneFile("a.bin", pftest::patternBytes(kHeld));
    auto b = phoneFile("b.bin", pftest::patternBytes(kHeld));
    auto c = phoneFile("c.bin", pftest::patternBytes(kHeld));
    net->isUploading = true;
    net->uploadItems({a, b, c});
    ASSERT_TRUE(waitQueued("POST", 3));
    ASSERT_EQ(device->waitStalled(1, 30000), 1);
    // All three records must be in the store first, or the count after the cancel could be short
    // for the wrong reason.
    waitForRecords(3);
    // The middle one of three is taken out, with uploads queued before and after it. Its record
    // must be gone when the call returns, as the next line counts without waiting.
    net->cancelUploadForItems({b});
    EXPECT_EQ(uploadRecords(), 2);
    EXPECT_TRUE(net->isUploading) << "the batch goes on";
    // Holding is switched off before the held body is let go; otherwise the next upload would stop
    // after its first 1000 bytes and the queue would not drain.
    device->familyControl("uploads", {{"stallAfter", false}});
    device->releaseStalled();
    ASSERT_TRUE(uploadsDrained());
    EXPECT_TRUE(std::filesystem::exists(folder + "/a.bin"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/b.bin"));
    EXPECT_EQ(fileBytes(folder + "/c.bin").size(), kHeld);
    EXPECT_EQ(uploadRecords(), 0);

    // The last one cancelled ends the batch.
    device->familyControl("uploads", {{"stallAfter", 1000LL}});
    auto d = phoneFile("d.bin", pftest::patternBytes(kHeld));
    net->isUploading = true;
    net->uploadItems({d});
    ASSERT_TRUE(waitQueued("POST", 1));
    ASSERT_EQ(device->waitStalled(1, 30000), 1);
    net->cancelUploadForItems({d});
    // Looked at without running the main loop: the cancel itself ends the batch when nothing else
    // is left. The body is still held then, and TearDown lets it go.
    EXPECT_FALSE(net->isUploading);
}

// Cancelling because the service is lost differs from a user's cancel: the records stay. The
// return of the service and the next partition list together send the files again, beginning with
// a new check for each.
TEST_F(ManualUploadTest, LosingTheServiceCancelsButKeepsTheRecordsAndTheReturnSendsThemAgain) {
    const std::string folder = deviceFolder();
    device->familyControl("uploads", {{"stallAfter", 1000LL}});
    auto a = phoneFile("a.bin", pftest::patternBytes(kHeld));
    auto b = phoneFile("b.bin", pftest::patternBytes(20000));
    net->uploadItems({a, b});
    ASSERT_TRUE(waitQueued("POST", 2));
    ASSERT_EQ(device->waitStalled(1, 30000), 1);
    waitForRecords(2);
    // The environment changes before the change is reported, so code that asks for the present
    // state during the call sees the new one.
    env->service = false;
    net->uploadConnectionChanged("serviceOK", pf::Value(1LL), pf::Value(0LL));
    ASSERT_TRUE(uploadsDrained());
    // Released only after the phone has dropped its requests, so the device cannot finish a.bin
    // while the cancel is under way.
    device->releaseStalled();
    EXPECT_EQ(uploadRecords(), 2) << "kept for the return";
    EXPECT_FALSE(std::filesystem::exists(folder + "/a.bin"));

    device->familyControl("uploads", {{"stallAfter", false}});
    device->clearRequests();
    env->service = true;
    net->uploadConnectionChanged("serviceOK", pf::Value(0LL), pf::Value(1LL));
    // The restart waits for the partitions, since an upload needs its destination partition; the
    // return of the service is reported first.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNetManPartitionFetchedNotification);
    ASSERT_TRUE(uploadsDrained());
    EXPECT_EQ(requestsNamed("HEAD", "a.bin").size(), 1u);
    EXPECT_EQ(requestsNamed("HEAD", "b.bin").size(), 1u);
    // The whole 24 MiB are compared: the restarted upload sends the file from its beginning and
    // does not add to the 1000 bytes held before.
    EXPECT_EQ(sha256Hex(fileBytes(folder + "/a.bin")), sha256Hex(pftest::patternBytes(kHeld)));
    EXPECT_EQ(sha256Hex(fileBytes(folder + "/b.bin")), sha256Hex(pftest::patternBytes(20000)));
    EXPECT_EQ(uploadRecords(), 0);

    // Once restarted, a later partition list restarts nothing.
    device->clearRequests();
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNetManPartitionFetchedNotification);
    settle();
    EXPECT_TRUE(device->requests().empty());
}

TEST_F(ManualUploadTest, AnotherDeviceCancelsTheRunningUploadsAndRestartsOnlyItsOwnRecords) {
    const std::string folder = deviceFolder();
    device->familyControl("uploads", {{"stallAfter", 1000LL}});
    auto a = phoneFile("a.bin", pftest::patternBytes(kHeld));
    net->uploadItems({a});
    ASSERT_TRUE(waitQueued("POST", 1));
    ASSERT_EQ(device->waitStalled(1, 30000), 1);
    waitForRecords(1);
    // The other device's own stored upload.
    auto other = phoneFile("o.bin", pftest::patternBytes(500));
    // The uid changes first because a record takes the device that is current when it is added.
    env->uid = std::string("UID-2");
    net->addToDatabaseItemWithURL(*other->url(), false, true, std::string("Camera"), false);
    waitForRecords(2);
    // The first upload is still running for UID-1; the reported change has to cancel it without
    // removing its record.
    net->uploadConnectionChanged("UID", pf::Value(std::string("UID-1")), pf::Value(std::string("UID-2")));
    ASSERT_TRUE(uploadsDrained());
    device->familyControl("uploads", {{"stallAfter", false}});
    device->releaseStalled();
    device->clearRequests();
    // Called directly, as the partition notification would. The one simulated device plays both
    // devices, so only the uid in the records tells their uploads apart.
    net->partitionFetched(pf::Notification("partitions"));
    ASSERT_TRUE(uploadsDrained());
    EXPECT_EQ(requestsNamed("HEAD", "o.bin").size(), 1u);
    EXPECT_TRUE(requestsNamed("HEAD", "a.bin").empty()) << "the first device's upload waits for that device";
    EXPECT_TRUE(std::filesystem::exists(folder + "/o.bin"));
    EXPECT_EQ(uploadRecords(std::string("UID-1")), 1);
    EXPECT_EQ(uploadRecords(std::string("UID-2")), 0);
}

TEST_F(ManualUploadTest, AStoredUploadWhoseFileIsGoneIsDroppedAtRestart) {
    // The path is only named, no file is written there, so the record points to nothing.
    net->addToDatabaseItemWithURL(sources.file("gone.bin"), false, true, std::string("Camera"), false);
    waitForRecords(1);
    // Stands for an earlier loss of the connection. The restart has to clear it even when there is
    // nothing left to send.
    net->manualUploadFailedDueToNetworkUnreachable = true;
    net->restartUpload();
    settle();
    EXPECT_EQ(uploadRecords(), 0);
    // Not even a check goes out: the missing file is noticed on the phone before the device is
    // asked.
    EXPECT_TRUE(device->requests().empty());
    EXPECT_FALSE(net->manualUploadFailedDueToNetworkUnreachable);
}

TEST_F(ManualUploadTest, ACheckThatFailsKeepsARecordForTheRestart) {
    deviceFolder();
    auto a = phoneFile("a.bin", pftest::patternBytes(700));
    // The connection closes on every attempt, so repeating the check does not help and the file's
    // state on the device stays unknown.
    device->script({{"endpoint", "a.bin"}, {"action", "close"}, {"times", -1LL}});
    net->isUploading = true;
    net->uploadItems({a});
    ASSERT_TRUE(uploadsDrained());
    // No upload was ever queued, yet a record has to appear: the failed check stores it so that a
    // restart can ask again.
    waitForRecords(1);
    EXPECT_EQ(uploadRecords(), 1);
    EXPECT_EQ(posts(), 0);
    EXPECT_FALSE(net->isUploading);
}

// One held upload and one check share the queue. The count and both lists must give the upload
// alone.
TEST_F(ManualUploadTest, TheActivityListSeesTheUploadsNotTheChecks) {
    deviceFolder();
    device->familyControl("uploads", {{"stallAfter", 1000LL}});
    auto a = phoneFile("a.bin", pftest::patternBytes(kHeld));
    net->uploadItems({a});
    ASSERT_TRUE(waitQueued("POST", 1));
    ASSERT_EQ(device->waitStalled(1, 30000), 1);
    auto b = phoneFile("b.bin", pftest::patternBytes(10));
    net->checkHeadersForItem(b);
    EXPECT_EQ(net->retrieveNumberOfUploadRequests(), 1);
    EXPECT_FALSE(net->isUploadQueueEmpty());
    // With both flags true the rows are activity items, and each becomes its upload's second
    // progress delegate. With both false, further down, they are plain dictionaries and the
    // request keeps its delegate as it was.
    const pf::Array rows = net->retrieveUploadRequestsConvertInDummyItems(true, true);
    ASSERT_EQ(rows.size(), 1u);
    auto row = std::dynamic_pointer_cast<VLDummyActivityItem>(rows[0].object());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->activityType(), kVLActivityTypeUpload);
    EXPECT_EQ(row->activityStatus(), kVLActivityStatusTypeInProgress);
    EXPECT_EQ(row->activityUserInfo()[kVLNotificationActivitySourceFilesKey].stringValue(), "a.bin");
    // The upload was queued before the check of b.bin, so it is the first in the list.
    const auto upload = queued().front();
    EXPECT_EQ(upload->secondUploadProgressDelegate(), row);
    // Detaching is done through the row itself: the request that reports to it loses its second
    // delegate but stays in the queue.
    net->removeUploadProgressDelegatesForItems({row});
    EXPECT_FALSE(upload->secondUploadProgressDelegate());
    const pf::Array dictionaries = net->retrieveUploadRequestsConvertInDummyItems(false, false);
    ASSERT_EQ(dictionaries.size(), 1u);
    EXPECT_EQ((*dictionaries[0].dictionary())[kVLNotificationActivityTargetFolderKey].stringValue(),
              *net->uploadDestinationPathForFolder(std::string("Camera")));
}

TEST_F(ManualUploadTest, AnAlbumsAssetsGoFromTheLibraryIntoTheAlbumsFolder) {
    // The library is shared by the process, so assets of an earlier test would otherwise be found
    // here as well.
    pf::AssetsLibrary::reset();
    auto album = pf::AssetsLibrary::makeAlbum("Holidays");
    auto other = pf::AssetsLibrary::makeAlbum("Work");
    const std::string first = pftest::patternBytes(3000), second = pftest::patternBytes(5000);
    auto a = pf::AssetsLibrary::addSavedPhoto(pf::Data(first.begin(), first.end()), std::string("IMG_1.JPG"));
    auto b = pf::AssetsLibrary::addSavedPhoto(pf::Data(second.begin(), second.end()), std::string("IMG_2.JPG"));
    ASSERT_TRUE(album->addAsset(a));
    ASSERT_TRUE(album->addAsset(b));
    // The second photo sits in two albums, so sending by asset without minding the album would
    // show as a third upload or a wrong folder.
    ASSERT_TRUE(other->addAsset(b));
    auto albumItem = std::dynamic_pointer_cast<VLFolderItem>(
        VLFolderItem::itemWithDictionary(pf::Dictionary{{"folderName", "Holidays"}}, delegate->managedObjectContext()));
    ASSERT_TRUE(albumItem);
    // The item has no folder address on the phone; this flag makes the upload take its contents
    // from the library's album of that name.
    albumItem->setIsLibraryAsset(true);
    const std::string place = deviceFolder(std::string("Holidays"));
    net->uploadItems({albumItem});
    ASSERT_TRUE(uploadsDrained());
    EXPECT_EQ(fileBytes(place + "/IMG_1.JPG"), first);
    EXPECT_EQ(fileBytes(place + "/IMG_2.JPG"), second);
    EXPECT_EQ(posts(), 2) << "the other album's copy is not sent";
    EXPECT_EQ(activitiesWith(kVLActivityStatusTypeComplete), 2);
    EXPECT_EQ(uploadRecords(), 0);
    pf::AssetsLibrary::reset();
}

TEST_F(ManualUploadTest, AStoredAssetIsLookedUpAtRestartAndDroppedWhenTheLibraryLostIt) {
    struct Case {
        const char* label;
        bool lookupFails;
        bool sent;
    };
    for (const Case& c : {Case{"found", false, true}, Case{"gone from the library", true, false}}) {
        SCOPED_TRACE(c.label);
        pf::AssetsLibrary::reset();
        const std::string bytes = pftest::patternBytes(2500);
        auto asset = pf::AssetsLibrary::addSavedPhoto(pf::Data(bytes.begin(), bytes.end()), std::string("IMG_9.JPG"));
        // The address is dereferenced below, so an asset without one has to end the test here.
        ASSERT_TRUE(asset->defaultRepresentation()->url());
        const std::string place = deviceFolder(std::string("Camera Roll"));
        // Both rows use the same name. Without this the first row's file would still be there and
        // the second, which must send nothing, would seem to have sent it.
        std::filesystem::remove(place + "/IMG_9.JPG");
        net->addToDatabaseItemWithURL(asset->defaultRepresentation()->url()->absoluteString(), true, true,
                                      std::string("Camera Roll"), false);
        waitForRecords(1);
        // The failing lookup is set after the asset is stored, so the address was good when
        // recorded and fails only at the restart.
        pf::AssetsLibraryFaults faults;
        faults.lookupFails = c.lookupFails;
        pf::AssetsLibrary::setFaults(faults);
        device->clearRequests();
        net->manualUploadFailedDueToNetworkUnreachable = true;
        net->restartUpload();
        // The lookup answers later, and until then the upload queue is empty. Waiting for the
        // library first keeps uploadsDrained from taking that pause for the end.
        pf::AssetsLibrary::waitUntilIdle();
        ASSERT_TRUE(uploadsDrained());
        EXPECT_EQ(posts(), c.sent ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(place + "/IMG_9.JPG"), c.sent);
        waitForRecords(0);
        EXPECT_EQ(uploadRecords(), 0);
        // Faults are global to the library and would spoil the next row's lookup.
        pf::AssetsLibrary::setFaults({});
    }
    pf::AssetsLibrary::reset();
}

// The assets become stored library items that carry an address and an identifier but neither real
// name nor size. The bytes are fetched by the identifier at upload time, which is why the files
// still arrive under their own names.
TEST_F(ManualUploadTest, ACollectionsAssetsAreStoredAsLibraryItemsAndSentIntoTheCollectionsFolder) {
    struct Case {
        const char* label;
        const char* title;
        const char* folder;
    };
    // A collection without a title goes into the camera roll's folder.
    for (const Case& c : {Case{"titled", "Trip", "Trip"}, Case{"untitled", "", "Camera Roll"}}) {
        SCOPED_TRACE(c.label);
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        pftest::TempDir roll;
        const std::string photo = pftest::patternBytes(4000), movie = pftest::patternBytes(7000);
        pftest::writeFile(roll.file("a.PNG"), photo);
        pftest::writeFile(roll.file("b.MP4"), movie);
        const auto album = pf::AssetsLibrary::makeAlbum(c.title);
        const auto collection = std::make_shared<pf::AssetCollection>(album);
        const auto assets = pf::AssetsLibrary::seedFromFolder(roll.path(), album);
        ASSERT_EQ(assets.size(), 2u);
        const std::string place = deviceFolder(std::string(c.folder));
        device->clearRequests();
        activities->added.clear();
        // Both counters run on through the rows; the wait below needs finished to go from 0 to 1
        // for this collection.
        finished = 0;
        bareProgress = 0;
        net->uploadAllPHItemsFromGroup(collection);
        // The collection is walked before its uploads are queued, so an empty queue right after
        // the call proves nothing. The finished notification is awaited first, and only then the
        // rest of the queue.
        ASSERT_TRUE(wstest::runMainUntil([&] { return finished == 1; }, 60));
        ASSERT_TRUE(uploadsDrained());
        EXPECT_EQ(fileBytes(place + "/a.PNG"), photo);
        EXPECT_EQ(fileBytes(place + "/b.MP4"), movie) << "found by its identifier under its MOV address";
        EXPECT_EQ(posts(), 2);
        EXPECT_EQ(activitiesWith(kVLActivityStatusTypeComplete), 2);
        EXPECT_GE(bareProgress, 1) << "the end of the collection is told";
        // Their name is the library's placeholder: each check probes the folder itself.
        std::vector<std::string> probed;
        for (const auto& r : device->requests())
            if (r.method == "HEAD") probed.push_back(decodedURLString(r.path));
        const std::string folderPath = decodedURLString(*net->uploadDestinationPathForFolder(std::string(c.folder)));
        EXPECT_EQ(probed, (std::vector<std::string>{folderPath, folderPath}));
        // What the store holds: a photo and a video of the library, by the identifier before the first "/".
        std::vector<std::shared_ptr<VLBaseItem>> stored;
        auto main = delegate->managedObjectContext();
        // Photos are fetched before videos, so stored[0] is the photo and stored[1] the video, on
        // which the casts below rely.
        for (const char* entity : {kVLPhotoItemEntity, kVLVideoItemEntity}) {
            pf::FetchRequest request(entity);
            request.setPredicate(pf::Key("isLibraryAsset") == pf::Value(true));
            // A fetch that fails gives an empty list, which the size check after the loop reports.
            for (const auto& object : main->executeFetchRequest(request).value_or(std::vector<pf::ManagedObjectPtr>{}))
                if (auto item = std::dynamic_pointer_cast<VLBaseItem>(object)) stored.push_back(item);
        }
        ASSERT_EQ(stored.size(), 2u);
        // An identifier such as "ABC/L0/001" is cut to "ABC"; the same short form stands in the
        // item's address and in its entityID.
        const std::string photoID = assets[0]->localIdentifier().substr(0, assets[0]->localIdentifier().find('/'));
        const std::string movieID = assets[1]->localIdentifier().substr(0, assets[1]->localIdentifier().find('/'));
        auto photoItem = std::dynamic_pointer_cast<VLPhotoItem>(stored[0]);
        auto videoItem = std::dynamic_pointer_cast<VLVideoItem>(stored[1]);
        ASSERT_TRUE(photoItem);
        ASSERT_TRUE(videoItem);
        // The address says JPG although the file is a.PNG, just as the movie's says MOV for b.MP4:
        // it tells photo from video, not the file's real format.
        EXPECT_EQ(photoItem->url(), "assets-library://asset/asset.JPG?id=" + photoID + "&ext=JPG");
        EXPECT_EQ(photoItem->name(), std::string("assets-library://"));
        EXPECT_EQ(photoItem->entityID(), photoID);
        EXPECT_EQ(photoItem->size(), 0u);
        EXPECT_EQ(photoItem->containingFolderName(), std::string(c.folder));
        EXPECT_EQ(videoItem->url(), "assets-library://asset/asset.MOV?id=" + movieID + "&ext=MOV");
        EXPECT_EQ(videoItem->title(), std::string("assets-library://"));
        EXPECT_EQ(uploadRecords(), 0);
        // The items are deleted and saved, or the next row would find four in place of two.
        for (const auto& item : stored) main->deleteObject(item);
        (void)main->save();
    }
    pf::AssetsLibrary::reset();
    pf::PhotoLibrary::reset();
}

TEST_F(ManualUploadTest,
       ALargeFileSentByHandLeavesTheListAndItsPhotoTheCameraRollOnlyWhenAllowedAndNothingAutomaticWaits) {
    struct Case {
        const char* label;
        bool allowed;
        bool autoUploadPending;
        bool deleted;
        bool listed;
    };
    const Case cases[] = {
        {"allowed", true, false, true, false},
        {"not allowed", false, false, false, false},
        {"automatic upload still pending", true, true, false, true},
    };
    // The list of large files and the switch for deleting live in the preferences; the switch has
    // its own key for each device.
    const std::string listKey = userDefaultsAutoUploadLargeFilesURLArrayKey();
    const std::string switchKey = userDefaultsAutoUploadDeleteLocalMediaKeyForUID(env->uid);
    auto defaults = pf::UserDefaults::standardUserDefaults();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        pf::AssetsLibrary::reset();
        pf::PhotoLibrary::reset();
        const std::string name = "BIG_" + std::to_string(n++) + ".MOV";
        const std::string bytes = pftest::patternBytes(6000);
        auto asset = pf::AssetsLibrary::addSavedPhoto(pf::Data(bytes.begin(), bytes.end()), name);
        const std::string url = asset->assetURL()->absoluteString();
        // A second entry that is not sent, to show that one address is taken out and the list is
        // not simply emptied.
        const std::string other = "assets-library://asset/asset.MOV?id=OTHER&ext=MOV";
        defaults->setObject(pf::Value(pf::Array{pf::Value(other), pf::Value(url)}), listKey);
        defaults->setBool(c.allowed, switchKey);
        defaults->removeObjectForKey(vlautoupload::kAssetsToDeleteKey);
        {
            // The walking flag makes an automatic upload look unfinished. The inner block gives
            // the lock back before the upload starts, since the code under test takes the same
            // lock.
            std::lock_guard lock(vlautoupload::autoUploadState().lock);
            vlautoupload::autoUploadState().walking = c.autoUploadPending;
        }
        const std::string place = deviceFolder(std::string("Camera Roll"));
        long reports = 0;
        auto reportToken = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLFinishedUploadingNotification, nullptr, [&](const pf::Notification&) { ++reports; });
        // As the large-files picker hands it over.
        auto item = VLBaseItem::baseItem();
        item->setSize(bytes.size());
        item->setUrl(url);
        item->setIsLibraryAsset(true);
        item->setAsset(asset);
        // Marked as an automatic upload's asset though it is sent by hand, so its end runs through
        // the handling of the large-files list.
        item->setItemContentType(vlupload::kContentTypeAutoUploadAsset);
        item->setTitle(name);
        item->setContainingFolderName(std::string("Camera Roll"));
        finished = 0;
        // Goes straight to the check and does not pass through uploadItems, so the item is used
        // exactly as built above.
        net->checkHeadersForItem(item);
        ASSERT_TRUE(wstest::runMainUntil([&] { return finished == 1; }, 60));
        ASSERT_TRUE(uploadsDrained());
        // Deleting the photo is the library's own later work, so the drained upload queue does not
        // yet mean that it is done.
        pf::AssetsLibrary::waitUntilIdle();
        EXPECT_EQ(fileBytes(place + "/" + name), bytes);
        EXPECT_EQ(defaults->arrayForKey(listKey).value_or(pf::Array{}), pf::Array{pf::Value(other)})
            << "only the sent one leaves the list";
        // An allowed deletion is asked for once and at once, unless an automatic upload is
        // pending: then none is asked for and the asset is put on the waiting list.
        EXPECT_EQ(pf::PhotoLibrary::deleteRequests(), c.deleted ? 1 : 0);
        EXPECT_EQ(pf::AssetsLibrary::savedPhotosGroup()->numberOfAssets(), c.deleted ? 0u : 1u);
        // The report of finished uploading is held back in the pending row, since the automatic
        // upload has not ended.
        EXPECT_EQ(reports, c.autoUploadPending ? 0 : 1);
        const auto waiting = defaults->arrayForKey(vlautoupload::kAssetsToDeleteKey);
        EXPECT_EQ(waiting.has_value(), c.listed) << "kept for the automatic upload's end";
        if (c.listed) {
            // The waiting list holds the asset's local identifier, while the large-files list
            // holds its address; the two cannot be compared with each other.
            EXPECT_EQ(*waiting, pf::Array{pf::Value(asset->localIdentifier())});
        }
        {
            std::lock_guard lock(vlautoupload::autoUploadState().lock);
            vlautoupload::autoUploadState().walking = false;
        }
    }
    defaults->removeObjectForKey(listKey);
    defaults->removeObjectForKey(switchKey);
    defaults->removeObjectForKey(vlautoupload::kAssetsToDeleteKey);
    pf::AssetsLibrary::reset();
    pf::PhotoLibrary::reset();
}

TEST_F(ManualUploadTest, TheBackgroundSessionsCellularAccessFollowsTheDataPlanSetting) {
    // From here the manager's configuration follows this delegate until another one, or none, is
    // given.
    VLTransfersFollowApplication(delegate);
    // The setting has to start as false, so that the first true in the loop is a real change.
    ASSERT_FALSE(delegate->allowsCommunicationOverDataPlan());
    for (const bool allowed : {true, false, true}) {
        delegate->setAllowsCommunicationOverDataPlan(allowed);
        settle();
        EXPECT_EQ(net->configuration.allowsCellularAccess, allowed);
    }
    // A delegate no longer followed changes nothing.
    VLTransfersFollowApplication(nullptr);
    // The loop ended with true. Were the delegate still followed, this would turn cellular access
    // off.
    delegate->setAllowsCommunicationOverDataPlan(false);
    settle();
    EXPECT_TRUE(net->configuration.allowsCellularAccess);
}

TEST_F(ManualUploadTest, InTheBackgroundTheCheckIsAnsweredBeforeItsCallReturns) {
    deviceFolder();
    auto item = phoneFile("late.bin", pftest::patternBytes(900));
    // The device holds the body: the upload cannot have ended when the queue is counted.
    device->familyControl("uploads", {{"stallAfter", 0}});
    env->background = true;
    net->checkHeadersForItem(item);
    // The main loop has not run since the call, so a check answered later would be missing from
    // the log here.
    EXPECT_EQ(requestsNamed("HEAD", "late.bin").size(), 1u);
    EXPECT_EQ(net->retrieveNumberOfUploadRequests(), 1) << "its upload is queued already";
    env->background = false;
    device->familyControl("uploads", {{"stallAfter", false}});
    device->releaseStalled();
    ASSERT_TRUE(uploadsDrained());
    EXPECT_EQ(posts(), 1);
}

// Adds nothing to the fixture; it gives the redirect test a suite name of its own.
class ManualUploadRedirectTest : public ManualUploadTest {};

TEST_F(ManualUploadRedirectTest, ANASsUploadURLIsFollowedOffTheMainThreadAndAChainOrLoopFailsTheUpload) {
    struct Case {
        const char* label;
        // A number is the count of redirects before the final address; the text "loop" makes them
        // go round without end.
        pf::Value redirect;
        bool sent;
    };
    // The limit lies between the second and third row: ten redirects are followed, the eleventh
    // fails the upload.
    const std::vector<Case> cases{
        {"two hops", pf::Value(2LL), true},
        {"ten hops", pf::Value(10LL), true},
        {"eleven hops", pf::Value(11LL), false},
        {"a loop", pf::Value(std::string("loop")), false},
    };
    // Applies to all rows, since the upload address is probed with GET requests before the body is
    // sent to where they lead.
    env->nas = true;
    const std::string folder = deviceFolder();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = "r" + std::to_string(n++) + ".bin";
        device->familyControl("uploads", {{"redirect", c.redirect}});
        device->clearRequests();
        activities->added.clear();
        // The first probe answers late: the main thread goes on meanwhile.
        device->script({{"endpoint", "upload.psp"}, {"delay", 0.5}});
        auto item = phoneFile(name, pftest::patternBytes(1500));
        net->uploadItems({item});
        bool mainRan = false;
        // Waits until the first probe has reached the device, whose answer is half a second late.
        // What runs on the main thread after this runs while the probe is open.
        ASSERT_TRUE(wstest::runMainUntil([&] { return !requestsNamed("GET", "upload.psp").empty(); }, 30));
        pf::RunLoop::main().perform([&] { mainRan = true; });
        ASSERT_TRUE(wstest::runMainUntil([&] { return mainRan; }, 30));
        EXPECT_EQ(posts(), 0) << "the main thread ran while the probe waited";
        // During the probes the upload queue may not show the upload yet, so its activity is
        // awaited before the queue is taken as drained.
        ASSERT_TRUE(wstest::runMainUntil([&] { return !activities->added.empty(); }, 60));
        ASSERT_TRUE(uploadsDrained());
        EXPECT_EQ(activities->added[0].status, c.sent ? kVLActivityStatusTypeComplete : kVLActivityStatusTypeFailed);
        EXPECT_EQ(std::filesystem::exists(folder + "/" + name), c.sent);
        if (c.sent) {
            const auto uploads = requestsNamed("POST", "upload.psp");
            ASSERT_EQ(uploads.size(), 1u);
            // The body goes to the address at the end of the redirects, and only there: one POST,
            // not one for each hop.
            EXPECT_EQ(uploads[0].path, "/nas/upload.psp");
        } else {
            EXPECT_EQ(posts(), 0);
            // The first probe and ten followed redirects make 11 requests at most, so a loop ends
            // by the same limit as a long chain.
            EXPECT_LE(requestsNamed("GET", "upload.psp").size(), 11u);
        }
        // A failed row may leave its record behind; it must not reach the next one.
        net->removeAllItemsFromDatabase();
    }
}

}  // namespace
