// The firmware update assistant against feeds and firmware files served by
// nginx on loopback, over a recording fake of the app around it (device
// facts, alerts, notices, the partition and the upload part): feed parsing,
// the stored records, the "update due" decision, the download check (size
// and digest, plain file names only), the background fetch's one answer, the
// once-a-day prompt on the manual clock and the partition-change flow.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <mutex>

#include "app/connection/VLFirmwareItem.h"
#include "app/connection/VLFirmwareNeighbours.h"
#include "app/connection/VLFirmwareUpgradeManager.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLLocalContentManager.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "support/Peers.h"
#include "support/TestSupport.h"
#include "support/app/ServiceFloorSeamDoubles.h"

namespace {

// Stands in for the app around the manager. Tests set the plain fields to choose the device's
// facts, and the methods that show, remove, look up, send or upload something leave a line in
// calls. The look-up and the upload call their completion before they return, so a flow that does
// no downloading can be checked straight after the call that started it.
struct FakeFirmwareServices : VLFirmwareUpgradeServices {
    // Mutable because count() and recorded() are const and still have to lock. It guards calls and
    // uploads, which the manager may fill from its own queues while the test thread reads them.
    mutable std::mutex mutex;
    std::optional<std::string> uid = std::string("UID-1");
    long kind = 4;
    std::optional<std::string> revision = std::string("3.0.0");
    std::optional<std::string> network;
    bool throughRouter = true, toRouter = true, wifi = true, dataPlan = false, dataPlanAllowed = false;
    bool video = false, gettingStarted = false;
    long partitions = 1;
    // Only the text of this URL matters. The look-up and the upload below are answered by the fake
    // itself and never connect to it.
    pf::URLPtr partition = pf::URL::URLWithString("http://127.0.0.1:9/Data/USB1/");
    bool fileOnDevice = false, uploadSucceeds = true;
    std::vector<std::string> calls;
    std::vector<std::string> uploads;
    long serviceOK = 1;

    void record(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    // Counts whole lines, not prefixes: "alert1051" alone would not match "alert1051 Bremt
    // Ardent". A changed wording therefore shows up as a count of 0.
    int count(const std::string& call) const {
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    // Returns a copy, so the caller can compare the list after the lock is released.
    std::vector<std::string> recorded() const {
        std::lock_guard lock(mutex);
        return calls;
    }

    std::optional<std::string> deviceUID() const override { return uid; }
    long connectedZRVType() const override { return kind; }
    std::optional<std::string> deviceRevision() const override { return revision; }
    std::string connectedZRVModelName() const override { return "Bremt Ardent"; }
    std::optional<std::string> connectedNetwork() const override { return network; }
    bool isConnectedThroughRouter() const override { return throughRouter; }
    bool isConnectedToRouter() const override { return toRouter; }
    bool wifiUP() const override { return wifi; }
    bool dataPlanUP() const override { return dataPlan; }
    void setServiceOK(long value) override { serviceOK = value; }
    bool allowsCommunicationOverDataPlan() const override { return dataPlanAllowed; }
    void setAllowsCommunicationOverDataPlan(bool allowed) override { dataPlanAllowed = allowed; }
    bool isVideoMediaAssetPlaying() const override { return video; }
    bool isDuringGettingStartedFlow() const override { return gettingStarted; }
    void showConnectedToInternetAlert(const std::string& model) override { record("alert1051 " + model); }
    void showSwitchingBetweenWiFiAndDataPlanAlert() override { record("alert1026"); }
    // The third argument is written before the second. An expected line thus reads category, then
    // l, then a, as in "event Activity/AssistedFirmware/Assisted firmware detected ...".
    void sendEvent(const std::string& c, const std::string& a, const std::string& l) override {
        record("event " + c + "/" + l + "/" + a);
    }
    void addFirmwareUpgradeNotification(const std::string& model) override { record("add26 " + model); }
    void addZRVDeviceRebootNotification() override { record("add27"); }
    void removeNotificationsOfType(long type) override { record("remove" + std::to_string(type)); }
    long numberOfPartitions() const override { return partitions; }
    pf::URLPtr selectedPartitionURL() const override { return partition; }
    void isItemAvailableAtPath(const pf::URLPtr& url, std::function<void(bool)> completion) override {
        record("head " + url->absoluteString());
        completion(fileOnDevice);
    }
    void uploadItemFromLocalFilePath(const std::string& path, const pf::URLPtr& destination,
                                     std::function<void(bool)> completion) override {
        {
            // The lock ends with this inner block. record() takes the same non-recursive mutex, so
            // calling it with the lock still held would hang or worse.
            std::lock_guard lock(mutex);
            // The file is read at the moment of the upload. An empty or unreadable one is kept as
            // an empty entry, so a test that compares the entry with "path -> destination" also
            // proves that the file had content by then.
            uploads.push_back(pftest::readFile(path).size() ? path + " -> " + destination->absoluteString() : "");
        }
        // Recorded before the completion runs, so once any later step of the flow is seen,
        // "upload" is already in the list.
        record("upload");
        completion(uploadSucceeds);
    }
};

// Builds a property list with the four values the tests look at, plus a "notes" entry. The
// arguments go in unescaped, so a caller whose URL holds an ampersand must pass it as "&amp;".
std::string feed(const std::string& product, const std::string& version, const std::string& url,
                 const std::string& md5) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "  <key>product</key>\n  <string>" +
           product +
           "</string>\n"
           "  <key>new-Version</key>\n  <string>" +
           version +
           "</string>\n"
           "  <key>SWURL</key>\n  <string>" +
           url +
           "</string>\n"
           "  <key>SWMD5</key>\n  <string>" +
           md5 +
           "</string>\n"
           "  <key>notes</key>\n  <string>ignored &amp; kept out</string>\n"
           "</dict>\n</plist>\n";
}

// Joins a loopback web server, the recording fake and the shared manager. googletest builds a new
// fixture for each test, so the fake starts from its default facts each time; stored records are
// keyed by device kind, and tests write them with record() before they drive the manager.
class FirmwareUpgradeTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        // The fake goes in before the manager is fetched, so whatever the manager asks while it is
        // being set up already gets the fake's answers.
        VLFirmwareUpgradeServicesProvider::setCurrent(fake);
        // Feed addresses are built on this stored base. Pointing it at the local server is what
        // makes files written under support/software reachable as feeds.
        pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(nginx.url("")), kVLFirmwareSupportSiteURLKey);
        manager = VLFirmwareUpgradeManager::sharedInstance();
        pf::FileManager::defaultManager()->createDirectoryAtPath(nginx.root() + "/support/software", true);
        pf::FileManager::defaultManager()->createDirectoryAtPath(nginx.root() + "/fw", true);
    }
    void TearDown() override {
        // The fixture's own reference goes first. If it were kept, resetting the shared instance
        // would not destroy the manager, and it would live on into the replacement of the services
        // below.
        manager.reset();
        VLFirmwareUpgradeManager::resetSharedInstance();
        // Work the manager's queues still finish meets answers of nothing known.
        VLFirmwareUpgradeServicesProvider::setCurrent(std::make_shared<DeviceOnlyFirmwareUpgradeServices>());
    }

    /// Serves a firmware body under /fw/NAME; its MD5 digest in lower case.
    std::string serveFirmware(const std::string& name, std::size_t size) {
        const std::string body = pftest::patternBytes(size);
        pftest::writeFile(nginx.root() + "/fw/" + name, body);
        return pf::Digest::hex(pf::DigestAlgorithm::MD5, body);
    }
    std::string supportSite() const { return nginx.url(""); }

    // Waits on a future without turning the main loop, so it works only if the completion comes
    // from another thread or before the call returns. The ASSERT leaves just this helper: after a
    // time-out the test is marked failed, yet its next lines still run.
    void refresh() {
        std::promise<void> done;
        manager->fetchFirmwareUpgradeXMLWithCompletion([&] { done.set_value(); });
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    }
    // Turns the asynchronous download into a plain return value. ASSERT macros need a void
    // function, so a time-out is reported as -1 and left for the caller's comparison to catch.
    long download(const std::shared_ptr<VLFirmwareItem>& item) {
        std::promise<long> result;
        manager->attemptToDownloadFirmwareBinaryForItem(item, [&](long r) { result.set_value(r); });
        // A promise hands out its future only once, so it is kept in a variable for both the wait
        // and the get.
        auto future = result.get_future();
        if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return -1;
        return future.get();
    }
    // Stores a record for one kind with latest version 3.5.0 and returns the object it was made
    // from. What is stored is an encoded form, so later changes to the returned object count only
    // after it is stored again, as the update-due table does with latestVersion.
    std::shared_ptr<VLFirmwareItem> record(long kind, const std::string& url, const std::string& md5, bool due = true) {
        auto item = VLFirmwareItem::create();
        item->deviceType = kind;
        // Must follow the line that sets deviceType: the built-in version depends on the kind, for
        // example 3.4.4 for kind 4 and 4.4.4 for kind 6.
        item->updateHardcodedVersion();
        item->latestVersion = "3.5.0";
        item->downloadURL = url;
        item->md5String = md5;
        item->shouldDownloadFirmware = due;
        item->storeValuesToUserDefaultsWithType(kind);
        return item;
    }
    static bool localFileExists(const std::string& name) {
        return pf::FileManager::defaultManager()->fileExistsAtPath(VLLocalContentManager::otherPath() + "/" + name);
    }

    pftest::Nginx nginx;
    // The provider holds the same object, so a fact changed in the middle of a test is seen by the
    // manager's next question.
    std::shared_ptr<FakeFirmwareServices> fake = std::make_shared<FakeFirmwareServices>();
    std::shared_ptr<VLFirmwareUpgradeManager> manager;
};

// Runs one refresh over a good feed, a broken one, a missing one and the two kinds that take no
// values from a feed, then reads back the stored record of each.
TEST_F(FirmwareUpgradeTest, FeedsFillTheRecordsAndABadFeedKeepsTheEarlierValues) {
    const std::string site = supportSite();
    // Kind 4: a product name of two words and an URL whose "&amp;" the parser hands over in pieces.
    pftest::writeFile(
        nginx.root() + "/support/software/BremtArdent.xml",
        feed("Bremt Ardent", "3.5.0", site + "/fw/ardent.bin?a=1&amp;b=2", "0123456789abcdef0123456789abcdef"));
    // Kind 6: cut short in the middle; its record keeps what it had.
    const std::string good6 = feed("Skellan", "4.6.0", site + "/fw/skellan.bin", "fedcba9876543210fedcba9876543210");
    // The first half still holds the complete product name and version 4.6.0; the cut comes later,
    // before the digest. Finding 3.5.0 in the record afterwards therefore proves that a broken
    // feed is dropped as a whole and not applied up to the break.
    pftest::writeFile(nginx.root() + "/support/software/HalvornSkellan.xml", good6.substr(0, good6.size() / 2));
    auto earlier6 = record(6, "https://earlier.example/fw/old.bin", "11111111111111111111111111111111", false);
    // Kind 5: no feed at all (404). Kinds 1 and 2 were due before the refresh.
    record(1, "https://x/fw/a.bin", "00", true);
    record(2, "https://x/fw/b.bin", "00", true);

    refresh();

    auto r4 = VLFirmwareItem::loadValuesFromUserDefaultsWithType(4);
    ASSERT_TRUE(r4);
    EXPECT_EQ(r4->productName, "Bremt Ardent");
    EXPECT_EQ(r4->latestVersion, "3.5.0");
    EXPECT_EQ(r4->downloadURL, site + "/fw/ardent.bin?a=1&b=2");
    EXPECT_EQ(r4->md5String, "0123456789abcdef0123456789abcdef");
    // This value comes from the app's own table by kind, not from the feed, which said 3.5.0.
    EXPECT_EQ(r4->hardcodedVersion, "3.4.4");
    EXPECT_EQ(r4->deviceType, 4);

    auto r6 = VLFirmwareItem::loadValuesFromUserDefaultsWithType(6);
    ASSERT_TRUE(r6);
    EXPECT_EQ(r6->downloadURL, earlier6->downloadURL);
    EXPECT_EQ(r6->md5String, earlier6->md5String);
    EXPECT_EQ(r6->latestVersion, "3.5.0");
    EXPECT_EQ(r6->hardcodedVersion, "4.4.4");

    // Kind 5 had no record before. The refresh still leaves one, holding the built-in version and
    // no feed values, and the update decision can fall back on that version.
    auto r5 = VLFirmwareItem::loadValuesFromUserDefaultsWithType(5);
    ASSERT_TRUE(r5);
    EXPECT_EQ(r5->hardcodedVersion, "5.4.4");
    EXPECT_FALSE(r5->latestVersion);
    EXPECT_FALSE(r5->downloadURL);

    // These kinds were stored as due with latest version 3.5.0. The refresh replaces that with the
    // built-in version as the latest one, so the two are equal and no update can be due.
    for (long kind : {1L, 2L}) {
        auto built = VLFirmwareItem::loadValuesFromUserDefaultsWithType(kind);
        ASSERT_TRUE(built);
        EXPECT_FALSE(built->shouldDownloadFirmware) << kind;
        EXPECT_EQ(built->latestVersion, built->hardcodedVersion);
        // rfind with position 0 can match only at the very start, so this is a prefix test: the
        // URL must begin with the support site.
        EXPECT_EQ(built->downloadURL->rfind(site, 0), 0u);
    }
    EXPECT_EQ(VLFirmwareItem::loadValuesFromUserDefaultsWithType(1)->latestVersion, "1.3.7");
    EXPECT_EQ(VLFirmwareItem::loadValuesFromUserDefaultsWithType(2)->productName, "Skellan");
}

TEST_F(FirmwareUpgradeTest, RecordsKeepTheirKeysAndKinds) {
    auto item = VLFirmwareItem::create();
    item->hardcodedVersion = "3.4.4";
    item->latestVersion = "3.5.0";
    item->productName = "Bremt Ardent";
    item->downloadURL = "https://h/fw/a.bin";
    item->md5String = "abc";
    item->localURL = "file:///x";
    item->deviceType = 4;
    item->shouldDownloadFirmware = true;
    pf::Dictionary coder;
    item->encodeWithCoder(coder);
    std::vector<std::string> keys;
    // Sorted below so that the comparison does not depend on the order in which the dictionary
    // yields its entries.
    for (const auto& [key, value] : coder) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    const std::string p = "com.halvorn.pelloran.vlpellorannetworkitem.";
    // The full list is compared, so an added, dropped or renamed key fails. Stored records are
    // read back by these names, and renaming one would lose its value in records already saved.
    // Note that md5String is the one name without the "Key" ending.
    EXPECT_EQ(keys, (std::vector<std::string>{p + "deviceTypeKey", p + "downloadURLKey", p + "hardcodedVersionKey",
                                              p + "latestVersionKey", p + "localURLKey", p + "md5String",
                                              p + "productNameKey", p + "shouldDownloadFirmwareKey"}));
    item->storeValuesToUserDefaultsWithType(4);
    // The kind is the last part of the key, so each kind has its own slot; this is why loading
    // kind 5 finds nothing although kind 4 was just stored.
    EXPECT_TRUE(pf::UserDefaults::standardUserDefaults()->dataForKey(p + "storedFirmwareItemKey-4"));
    auto back = VLFirmwareItem::loadValuesFromUserDefaultsWithType(4);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->productName, "Bremt Ardent");
    EXPECT_EQ(back->localURL, "file:///x");
    EXPECT_TRUE(back->shouldDownloadFirmware);
    EXPECT_FALSE(VLFirmwareItem::loadValuesFromUserDefaultsWithType(5));
    // Foreign bytes under the key are no record.
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(pf::Data{1, 2, 3}), p + "storedFirmwareItemKey-5");
    EXPECT_FALSE(VLFirmwareItem::loadValuesFromUserDefaultsWithType(5));
}

// Each row sets up a device and a record, asks for the decision, then checks its side effects: the
// stored due flag, the downloaded file and the event. Two rows carry the rules for versions:
// 3.10.0 is newer than 3.9.0 because parts compare as numbers, and without a feed value 3.4.3 is
// measured against the built-in 3.4.4.
TEST_F(FirmwareUpgradeTest, UpdateDueTable) {
    const struct {
        const char* name;
        std::optional<std::string> uid;
        bool hasRecord;
        std::optional<std::string> latest;
        std::string revision;
        bool due;
    } cases[] = {
        {"older", "UID-1", true, "3.5.0", "3.4.9", true},
        {"older by a number, not by text", "UID-1", true, "3.10.0", "3.9.0", true},
        {"equal", "UID-1", true, "3.5.0", "3.5.0", false},
        {"newer", "UID-1", true, "3.5.0", "3.6.0", false},
        {"no feed value: the built-in version counts", "UID-1", true, std::nullopt, "3.4.3", true},
        {"no record", "UID-1", false, "3.5.0", "1.0.0", false},
        {"no UID", std::nullopt, true, "3.5.0", "1.0.0", false},
        {"empty UID", std::string(), true, "3.5.0", "1.0.0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row stored; otherwise the "no record" row would find the record
        // of the row before it.
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(VLFirmwareItem::userDefaultsKey(4));
        fake->calls.clear();
        fake->uid = c.uid;
        fake->revision = c.revision;
        const std::string name = "due.bin";
        // The file is there before every decision, so its absence afterwards can only come from
        // the decision.
        pftest::writeFile(VLLocalContentManager::otherPath() + "/" + name, "old");
        if (c.hasRecord) {
            // The flag is stored as the opposite of the expected answer. If the manager returned
            // the right result but did not save it, the check of the stored flag below would fail.
            auto item = record(4, "https://h/fw/" + name, "x", !c.due);
            item->latestVersion = c.latest;
            item->storeValuesToUserDefaultsWithType(4);
        }
        EXPECT_EQ(manager->mightUpdateBeAvailable(), c.due);
        auto stored = VLFirmwareItem::loadValuesFromUserDefaultsWithType(4);
        if (c.hasRecord && c.uid && !c.uid->empty()) {
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->shouldDownloadFirmware, c.due);
            // Up to date: the downloaded file goes.
            EXPECT_EQ(localFileExists(name), c.due);
            EXPECT_EQ(
                fake->count("event Activity/AssistedFirmware/Assisted firmware detected that device FW version [" +
                            c.revision + "] should be updated to latest known version [" + c.latest.value_or("3.4.4") +
                            "]"),
                c.due ? 1 : 0);
        } else {
            // With no record or no device identity there is nothing to decide. The answer is
            // false, but unlike the up-to-date case the file stays.
            EXPECT_TRUE(localFileExists(name));
        }
    }
    // The notice follows the decision.
    fake->uid = "UID-1";
    fake->revision = "1.0";
    record(4, "https://h/fw/a.bin", "x");
    fake->calls.clear();
    manager->addUpdateFirmwareNotificationIfNeeded();
    EXPECT_EQ(fake->count("add26 Bremt Ardent"), 1);
    fake->revision = "9.0";
    fake->calls.clear();
    pf::UserDefaults::standardUserDefaults()->setBool(true, kVLIsFWBinaryUploadedKey);
    manager->addUpdateFirmwareNotificationIfNeeded();
    // The whole list is compared, so this also proves that an up-to-date device gets no event and
    // no new notice. The flag was set just before, so the next check sees it being cleared.
    EXPECT_EQ(fake->recorded(), (std::vector<std::string>{"remove26", "remove27"}));
    EXPECT_FALSE(pf::UserDefaults::standardUserDefaults()->boolForKey(kVLIsFWBinaryUploadedKey));
}

TEST_F(FirmwareUpgradeTest, TheDownloadMustBeLongerThanTenMiBAndOfItsDigest) {
    const std::string site = supportSite();
    // The limit is exclusive: a body of exactly the minimum fails even with its right digest, and
    // one more byte passes.
    const std::string exact = serveFirmware("exact.bin", VLFirmwareUpgradeManager::kMinimumFirmwareBytes);
    const std::string longer = serveFirmware("longer.bin", VLFirmwareUpgradeManager::kMinimumFirmwareBytes + 1);
    // The feed's digest may be written in either case, so this copy in capitals must match the
    // same body.
    std::string upper = longer;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    const struct {
        const char* name;
        std::string file, md5;
        long result;
    } cases[] = {
        {"exactly 10 MiB", "exact.bin", exact, VLFirmwareUpgradeManager::Failed},
        {"one byte more, right digest", "longer.bin", longer, VLFirmwareUpgradeManager::NewData},
        {"digest in capitals", "longer.bin", upper, VLFirmwareUpgradeManager::NewData},
        {"wrong digest", "longer.bin", exact, VLFirmwareUpgradeManager::Failed},
        {"no digest", "longer.bin", "", VLFirmwareUpgradeManager::Failed},
        {"missing file (404 page)", "absent.bin", longer, VLFirmwareUpgradeManager::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // longer.bin is used by several rows and a successful one leaves it on disk. Without the
        // removal, a later failing row would find that file and look as if it had written one.
        pf::FileManager::defaultManager()->removeItemAtPath(VLLocalContentManager::otherPath() + "/" + c.file);
        auto item = record(4, site + "/fw/" + c.file, c.md5);
        EXPECT_EQ(download(item), c.result);
        // Nothing is written unless the body passed; a kept file is no longer due.
        EXPECT_EQ(localFileExists(c.file), c.result == VLFirmwareUpgradeManager::NewData);
        EXPECT_EQ(VLFirmwareItem::loadValuesFromUserDefaultsWithType(4)->shouldDownloadFirmware,
                  c.result != VLFirmwareUpgradeManager::NewData);
        if (c.result == VLFirmwareUpgradeManager::NewData) {
            EXPECT_EQ(pftest::readFile(VLLocalContentManager::otherPath() + "/" + c.file).size(),
                      VLFirmwareUpgradeManager::kMinimumFirmwareBytes + 1);
        }
    }
    EXPECT_EQ(fake->count("upload"), 0) << "with a completion the file only waits on the phone";
}

// Each URL ends in something that is no plain file name once percent-encoding is undone: nothing
// at all, "." or "..", or a name holding a slash ("%2F") or a zero byte ("%00"). Such an item has
// no local name, and its download ends as Failed.
TEST_F(FirmwareUpgradeTest, HostileFileNamesAreRefusedAndWriteNothing) {
    const std::string site = supportSite();
    const std::string md5 = serveFirmware("good.bin", VLFirmwareUpgradeManager::kMinimumFirmwareBytes + 1);
    // The listing is taken before the loop and compared after it, so an entry that any of the URLs
    // left in the base folder would show.
    const auto before = pf::FileManager::defaultManager()->contentsOfDirectoryAtPath(VLLocalContentManager::basePath());
    for (const std::string& url : {site + "/fw/", site + "/fw/..", site + "/fw/%2e%2e", site + "/fw/a%2Fb.bin",
                                   site + "/fw/a%00.bin", site + "/fw/."}) {
        SCOPED_TRACE(url);
        auto item = record(4, url, md5);
        EXPECT_FALSE(item->localFileName());
        EXPECT_EQ(download(item), VLFirmwareUpgradeManager::Failed);
    }
    EXPECT_EQ(pf::FileManager::defaultManager()->contentsOfDirectoryAtPath(VLLocalContentManager::basePath()), before);
    // A plain name, also percent-encoded, is used as the file's name.
    EXPECT_EQ(record(4, site + "/fw/fw%20v2.bin?x=1", md5)->localFileName(), "fw v2.bin");
}

TEST_F(FirmwareUpgradeTest, BackgroundFetchAnswersOnceAndNeverDownloadsTheBuiltInKinds) {
    const std::string site = supportSite();
    const std::string md5 = serveFirmware("ardent.bin", VLFirmwareUpgradeManager::kMinimumFirmwareBytes + 1);
    // One byte longer than ardent.bin, so its content and digest differ. The kind 6 feed carries
    // ardent's digest and can therefore not match this file.
    serveFirmware("skellan.bin", VLFirmwareUpgradeManager::kMinimumFirmwareBytes + 2);
    pftest::writeFile(nginx.root() + "/support/software/BremtArdent.xml",
                      feed("Bremt Ardent", "3.5.0", site + "/fw/ardent.bin", md5));
    // Kind 6's feed gives a wrong digest: that download fails, the fetch still answers once, with new data.
    pftest::writeFile(nginx.root() + "/support/software/HalvornSkellan.xml",
                      feed("Skellan", "4.6.0", site + "/fw/skellan.bin", md5));
    // Kinds 4 and 6 start as due but without a usable URL. ardent.bin can arrive only if the
    // refresh has filled the record from the feed before the downloads begin.
    record(4, "", "", true);
    record(6, "", "", true);
    // Kind 1 gets a reachable file and its right digest and is marked due, so nothing but the rule
    // for built-in kinds keeps it from being downloaded.
    record(1, site + "/fw/ardent.bin", md5, true);
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(md5), kVLFirmwarePelloranMD5Key);

    std::mutex mutex;
    std::vector<long> answers;
    std::promise<void> first;
    manager->fetchFirmwareUpgradeXMLAndBinariesWithCompletionHandler([&](long result) {
        std::lock_guard lock(mutex);
        answers.push_back(result);
        // Only the first answer fulfils the promise. A second set_value would throw inside the
        // manager's callback, whereas the list records an extra answer for the check below.
        if (answers.size() == 1) first.set_value();
    });
    // The answer comes once both downloads have ended: a second one would be there by now.
    ASSERT_EQ(first.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    {
        std::lock_guard lock(mutex);
        // One successful download is enough for NewData, even though the other one failed.
        EXPECT_EQ(answers, std::vector<long>{VLFirmwareUpgradeManager::NewData});
    }
    EXPECT_TRUE(localFileExists("ardent.bin"));
    EXPECT_FALSE(localFileExists("skellan.bin"));
    EXPECT_EQ(fake->count("upload"), 0);
    EXPECT_FALSE(VLFirmwareItem::loadValuesFromUserDefaultsWithType(1)->shouldDownloadFirmware);
    EXPECT_FALSE(localFileExists("pelloran_firmware_xf_DVT_1.3.7.001.bin"));

    // Nothing due: one answer, no data. Off a router network: the same without a refresh.
    auto failed = VLFirmwareItem::loadValuesFromUserDefaultsWithType(6);
    // A failed download leaves its record due, so kind 6 is cleared by hand; kind 4 was cleared by
    // its own success. Now nothing is left to fetch.
    failed->shouldDownloadFirmware = false;
    failed->storeValuesToUserDefaultsWithType(6);
    for (bool router : {true, false}) {
        fake->toRouter = router;
        std::promise<long> answer;
        manager->fetchFirmwareUpgradeXMLAndBinariesWithCompletionHandler([&](long r) { answer.set_value(r); });
        auto future = answer.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_EQ(future.get(), VLFirmwareUpgradeManager::NoData) << router;
    }
}

TEST_F(FirmwareUpgradeTest, NoDownloadOffTheRouterOrOnARefusedDataPlan) {
    auto item = record(4, supportSite() + "/fw/a.bin", "x");
    // Not connected through a router ends the attempt silently: the alert count of 1 checked
    // further down belongs to the data plan attempt alone.
    fake->throughRouter = false;
    EXPECT_EQ(download(item), VLFirmwareUpgradeManager::NoData);
    fake->throughRouter = true;
    fake->wifi = false;
    fake->dataPlan = true;
    EXPECT_EQ(download(item), VLFirmwareUpgradeManager::NoData);
    EXPECT_EQ(fake->count("alert1026"), 1);

    // The alert's answers: "Cancel" drops the service, "Ok" allows the data plan and downloads, then uploads.
    manager->alertViewClickedButtonAtIndex(1051, 1);
    // Button 1 was pressed on the alert with tag 1051, the internet prompt. Only the data plan
    // alert's tag may change the permission.
    EXPECT_FALSE(fake->dataPlanAllowed);
    manager->alertViewClickedButtonAtIndex(VLFirmwareUpgradeManager::kDataPlanAlertTag, 0);
    EXPECT_FALSE(fake->dataPlanAllowed);
    EXPECT_EQ(fake->serviceOK, 0);
    const std::string md5 = serveFirmware("a.bin", VLFirmwareUpgradeManager::kMinimumFirmwareBytes + 1);
    // The button press carries no item, so the manager has to work from the stored record. This
    // one replaces the earlier record, whose digest "x" could match no file.
    record(4, supportSite() + "/fw/a.bin", md5);
    manager->alertViewClickedButtonAtIndex(VLFirmwareUpgradeManager::kDataPlanAlertTag, 1);
    EXPECT_TRUE(fake->dataPlanAllowed);
    // The download runs on after the button press returns, so the main loop is turned until notice
    // 27 appears. Unlike a download with a completion, this path goes on to upload the file.
    EXPECT_TRUE(pf::test::runUntil([&] { return fake->count("add27") == 1; }, 60));
    EXPECT_EQ(fake->count("upload"), 1);
}

TEST_F(FirmwareUpgradeTest, ThePromptComesOncePerDayPerDevice) {
    pf::test::ManualClockScope clock;
    record(4, "https://h/fw/a.bin", "x");
    fake->revision = "1.0";
    const std::string alert = "alert1051 Bremt Ardent";
    manager->showPleaseConnectToInternetForFWUpgradeAlertIfNeeded();
    EXPECT_EQ(fake->count(alert), 1);
    // Exactly one interval later is still too early. The prompt needs more than the interval,
    // which the extra second further down provides.
    clock.advance(VLFirmwareUpgradeManager::kPromptInterval);
    manager->showPleaseConnectToInternetForFWUpgradeAlertIfNeeded();
    EXPECT_EQ(fake->count(alert), 1);
    // Another device has its own day.
    fake->uid = "UID-2";
    manager->showPleaseConnectToInternetForFWUpgradeAlertIfNeeded();
    EXPECT_EQ(fake->count(alert), 2);
    // Back to the first device, whose last prompt is one interval plus one second old after the
    // next line. It is now entitled to a prompt, so each silence that follows is caused by the one
    // condition switched on at that moment.
    fake->uid = "UID-1";
    clock.advance(1);
    // Not while a video plays, during the getting-started screens, or when the device is on a network.
    fake->video = true;
    manager->showPleaseConnectToInternetForFWUpgradeAlertIfNeeded();
    fake->video = false;
    fake->gettingStarted = true;
    manager->showPleaseConnectToInternetForFWUpgradeAlertIfNeeded();
    fake->gettingStarted = false;
    fake->network = "HomeNet";
    manager->showPleaseConnectToInternetForFWUpgradeAlertIfNeeded();
    EXPECT_EQ(fake->count(alert), 2);
    fake->network.reset();
    manager->showPleaseConnectToInternetForFWUpgradeAlertIfNeeded();
    // The prompt comes at once when the last obstacle is gone, so the suppressed calls did not use
    // up the device's day. Of the three prompts, two belong to UID-1 and one to UID-2.
    EXPECT_EQ(fake->count(alert), 3);
    // Up to date: no prompt.
    fake->revision = "9.9";
    // Two intervals rule out the daily limit as the reason for silence; only the newer revision
    // 9.9 remains.
    clock.advance(2 * VLFirmwareUpgradeManager::kPromptInterval);
    manager->showPleaseConnectToInternetForFWUpgradeAlertIfNeeded();
    EXPECT_EQ(fake->count(alert), 3);
}

TEST_F(FirmwareUpgradeTest, APartitionChangeFindsUploadsOrDownloadsTheFile) {
    const std::string site = supportSite();
    const std::string md5 = serveFirmware("ardent.bin", VLFirmwareUpgradeManager::kMinimumFirmwareBytes + 1);
    fake->revision = "1.0";
    auto defaults = pf::UserDefaults::standardUserDefaults();

    // The same count, or no partition: nothing happens.
    record(4, site + "/fw/ardent.bin", md5);
    manager->partitionsChanged(1, 1);
    // The arguments 0 and 1 announce a change, but the manager also asks the services for the
    // present count, and 0 there stops it.
    fake->partitions = 0;
    manager->partitionsChanged(0, 1);
    fake->partitions = 1;
    // An update is due here, and deciding so would send an event. An empty list therefore shows
    // that the manager stopped before it even took the decision.
    EXPECT_TRUE(fake->recorded().empty());

    // Already on the device.
    fake->fileOnDevice = true;
    manager->partitionsChanged(0, 1);
    // The address looked up is the partition's URL followed by the record's local file name.
    EXPECT_EQ(fake->count("head http://127.0.0.1:9/Data/USB1/ardent.bin"), 1);
    EXPECT_EQ(fake->count("remove26"), 1);
    EXPECT_EQ(fake->count("add27"), 1);
    EXPECT_TRUE(defaults->boolForKey(kVLIsFWBinaryUploadedKey));
    EXPECT_FALSE(VLFirmwareItem::loadValuesFromUserDefaultsWithType(4)->shouldDownloadFirmware);

    // Not there, not on the phone: downloaded, then uploaded into the partition.
    fake->fileOnDevice = false;
    fake->calls.clear();
    defaults->setBool(false, kVLIsFWBinaryUploadedKey);
    // The due flag was cleared when the file was found on the device. That does not block this
    // round, because the decision is taken afresh from revision 1.0 against 3.5.0 and stored
    // again.
    manager->partitionsChanged(1, 2);
    const std::string uploadedEvent =
        "event Activity/AssistedFirmware/Operation Type: Assisted firmware binary uploaded to ZRV";
    // The event is the upload's last step.
    ASSERT_TRUE(pf::test::runUntil([&] { return fake->count(uploadedEvent) == 1; }, 60));
    EXPECT_EQ(fake->count("add27"), 1);
    EXPECT_TRUE(localFileExists("ardent.bin"));
    {
        std::lock_guard lock(fake->mutex);
        ASSERT_EQ(fake->uploads.size(), 1u);
        // The destination is the partition folder itself, not a URL that ends in the file's name.
        EXPECT_EQ(fake->uploads[0],
                  VLLocalContentManager::otherPath() + "/ardent.bin -> http://127.0.0.1:9/Data/USB1/");
    }
    EXPECT_TRUE(defaults->boolForKey(kVLIsFWBinaryUploadedKey));

    // On the phone already: uploaded without a download; a failed upload leaves notice 26 alone.
    std::filesystem::remove(nginx.root() + "/fw/ardent.bin");
    fake->calls.clear();
    fake->uploadSucceeds = false;
    // The file is no longer on the server, so a new download would fail and nothing would be
    // uploaded. The count falls from 2 to 1 here: a decrease starts the flow just as an increase
    // does.
    manager->partitionsChanged(2, 1);
    EXPECT_EQ(fake->count("upload"), 1);
    EXPECT_EQ(fake->count("remove26"), 0);

    // No update due: notice 27 goes and the flag is cleared.
    fake->revision = "9.0";
    fake->calls.clear();
    defaults->setBool(true, kVLIsFWBinaryUploadedKey);
    manager->partitionsChanged(1, 2);
    EXPECT_EQ(fake->count("remove27"), 1);
    EXPECT_FALSE(defaults->boolForKey(kVLIsFWBinaryUploadedKey));
}

// Drives the manager only through the shared data manager's list, without calling
// partitionsChanged itself. The fake's partition count is separate from that list and has to be
// set by hand.
TEST_F(FirmwareUpgradeTest, TheDataManagersPartitionListIsWatched) {
    record(4, supportSite() + "/fw/ardent.bin", "x");
    fake->revision = "1.0";
    fake->fileOnDevice = true;
    auto data = VLDataManager::sharedInstance();
    data->addPartitionsFromArray({VLFolderItem::folderWithName(std::string("USB1"), std::string("/Data/USB1"))});
    EXPECT_EQ(fake->count("add27"), 1);
    // With no partition reported, emptying the list starts no new round and the count of notice 27
    // stays at 1. The value is then put back, so that later silence cannot be blamed on it.
    fake->partitions = 0;
    data->removeAllPartitions();
    fake->partitions = 1;
    // Gone with the manager.
    manager.reset();
    // Both references have to go before the manager is destroyed. The list is then filled again
    // under the same conditions that raised notice 27 before; a second notice would mean that the
    // data manager still reached the old observer.
    VLFirmwareUpgradeManager::resetSharedInstance();
    data->addPartitionsFromArray({VLFolderItem::folderWithName(std::string("USB1"), std::string("/Data/USB1"))});
    data->removeAllPartitions();
    EXPECT_EQ(fake->count("add27"), 1);
}

}  // namespace
