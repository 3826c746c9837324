// Listing entries, and the devices behind the device-access protocol: a
// descriptor found on the local network and a device of the hosted
// pass-through service.
#include <gtest/gtest.h>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEFolderItem.h"
#include "extensions/shared/VLERemoteDeviceItem.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/system/CaptiveNetwork.h"
#include "support/TestSupport.h"

namespace {

// Builds listing entries and devices from small dictionaries or field by field and checks what
// they derive from them: titles, labels, addresses, reachability and stored records. The entry
// tests go through the create() functions and read the public fields back. The device tests cover
// two implementations of one access interface, VLERemoteDeviceItem filled from a service record
// and VLPelloranNetworkItem filled field by field. Reachability of the remote device depends on
// the current time, so those tests set a manual clock before they ask. The local device tests also
// touch the current network name and the shared defaults.
TEST(ListingItemsTest, TheTitleIsTheNameElseTheDecodedUrlsLastComponent) {
    // A null name counts as no name, so the title falls back to the URL: the percent escapes are
    // decoded and the part after the last slash, "a b.txt", is kept.
    auto unnamed = VLEBaseItem::create({{"url", "/static/Data/My%20Files/a%20b.txt"}, {"name", pf::Value::null()}});
    EXPECT_EQ(unnamed->title, "a b.txt");
    EXPECT_EQ(unnamed->type, kVLEItemTypeOther);
    EXPECT_EQ(unnamed->creationTime, 0);

    auto named = VLEBaseItem::create({{"id", 42},
                                      {"url", "/static/x"},
                                      {"name", "Shown"},
                                      {"creationTime", 1700000000},
                                      {"approxCreationTime", "2 days ago"},
                                      {"thumbURL", pf::Value::null()}});
    EXPECT_EQ(named->title, "Shown");
    // A numeric id is kept as text, so 42 becomes "42" and can be compared with ids that arrive as
    // strings.
    EXPECT_EQ(named->itemID, "42");
    EXPECT_EQ(named->creationTime, 1700000000);
    EXPECT_EQ(named->aproxCreationTime, "2 days ago");
    // An explicit null in the entry reads as an absent value, not as an empty string.
    EXPECT_EQ(named->thumbURL, std::nullopt);
    EXPECT_TRUE(named->toDictionary().empty());
}

TEST(ListingItemsTest, APartitionsTopFolderLosesItsHashedSuffix) {
    // For a partition that is not primary, the text from the last underscore on is the suffix, and
    // each occurrence of it is removed. "USB_1a2b" becomes "USB"; in "x_ab_y_ab" the suffix is
    // "_ab", and taking it out twice leaves "x_y". A title with no underscore stays as it is. A
    // partType that is absent or not a string counts as primary, which keeps the full title.
    struct Case {
        pf::Value partType;
        const char* title;
        long partition;
        const char* shown;
    } cases[] = {
        {"PRIMARY", "Data_9f3e", kVLEPartitionTypePrimary, "Data_9f3e"},
        {"USB", "USB_1a2b", kVLEPartitionTypeOther, "USB"},
        {"USB", "Media", kVLEPartitionTypeOther, "Media"},
        {"SD", "x_ab_y_ab", kVLEPartitionTypeOther, "x_y"},
        {pf::Value(), "USB_1a2b", kVLEPartitionTypePrimary, "USB_1a2b"},
        {pf::Value(7), "USB_1a2b", kVLEPartitionTypePrimary, "USB_1a2b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + std::string(" as ") + c.partType.description());
        pf::Dictionary entry{{"name", c.title}, {"url", "/static/x"}, {"parentdirId", "3"}};
        // The key is left out altogether for the none value, so that case covers an entry with no
        // partType at all.
        if (!c.partType.isNone()) entry.set("partType", c.partType);
        auto folder = VLEFolderItem::create(entry);
        EXPECT_EQ(folder->type, kVLEItemTypeFolder);
        EXPECT_EQ(folder->partitionType, c.partition);
        EXPECT_EQ(folder->title, c.shown);
        EXPECT_EQ(folder->parentDirID, "3");
    }
}

TEST(ListingItemsTest, TheUpEntryLeadsToTheParentFolder) {
    auto music = VLEFolderItem::create({{"id", "21"}, {"url", "/static/Data/Music"}, {"parentdirId", "17"}});
    // The up entry drops the last component of the folder's URL and takes the folder's parentDirID
    // as its own id: "/static/Data/Music" with parent 17 becomes "/static/Data" with id 17.
    auto up = VLEFolderItem::parentFolderItemForFolderItem(*music);
    EXPECT_EQ(up->type, kVLEItemTypeParent);
    EXPECT_EQ(up->url, "/static/Data");
    EXPECT_EQ(up->itemID, "17");
    EXPECT_EQ(up->title, "Up");
    // The type prints as its number, so renumbering the item types changes this text. The last
    // field has no spaces around its equals sign.
    EXPECT_EQ(up->description(), "Type = 3\nURL = /static/Data\nItemID = 17\nTitle=Up");

    // Here the path is used exactly as given, with no component removed, so a caller must pass the
    // parent's path and not the folder's own.
    auto bare = VLEBaseItem::parentItemWithPath("/static");
    EXPECT_EQ(bare->type, kVLEItemTypeParent);
    EXPECT_EQ(bare->url, "/static");
    EXPECT_EQ(bare->title, "Up");
}

TEST(ListingItemsTest, TypeLabelsAndFileFields) {
    // A file's label is its last extension in upper case with the dot, so "backup.tar.gz" gives
    // ".GZ" and a name with no dot gives an empty label. Folders and plain entries have fixed
    // labels, even when their name contains a dot.
    struct Case {
        const char* title;
        const char* label;
    } cases[] = {{"README", ""}, {"photo.jpeg", ".JPEG"}, {"backup.tar.gz", ".GZ"}, {"Report.Pdf", ".PDF"}};
    for (const Case& c : cases) EXPECT_EQ(VLEFileItem::create({{"name", c.title}})->typeString(), c.label) << c.title;
    EXPECT_EQ(VLEFolderItem::create({{"name", "a.b"}})->typeString(), "FOLDER");
    EXPECT_EQ(VLEBaseItem::create({{"name", "a.b"}})->typeString(), "OTHER");

    // A null size reads as 0 while the approximate size text is kept separately, so a size of 0
    // does not prove that the file is empty.
    auto file = VLEFileItem::create({{"name", "a.jpg"},
                                     {"type", "PHOTO"},
                                     {"size", pf::Value::null()},
                                     {"approxFileSize", "1.2 MB"},
                                     {"dirId", "8"},
                                     {"extension", "jpg"},
                                     {"views", 3}});
    EXPECT_EQ(file->type, kVLEItemTypeFile);
    EXPECT_EQ(file->fileType, "PHOTO");
    EXPECT_EQ(file->size, 0);
    EXPECT_EQ(file->approxFileSize, "1.2 MB");
    EXPECT_EQ(file->dirID, "8");
    EXPECT_EQ(file->extension, "jpg");
    EXPECT_EQ(file->views.integerValue(), 3);
    EXPECT_EQ(VLEFileItem::create({{"size", 1234}})->size, 1234);
}

class PassThroughDeviceTest : public ::testing::Test {
protected:
    // The base address and the time are passed as values rather than strings so that a test can
    // put a wrong type or nothing in their place. The space in the agent id makes missing percent
    // encoding show up in the address.
    static pf::Dictionary agent(pf::Value base, pf::Value time = "2024-03-01 10:00:00Z") {
        return {{"AgentId", "a b"},     {"DeviceName", "Den NAS"},    {"DeviceSerialNumber", "SER1"},
                {"Name", "Home"},       {"CloudServerBaseUrl", base}, {"LastMessageTime", time},
                {"RemoteAccessType", 2}};
    }
};

TEST_F(PassThroughDeviceTest, TheAddressIsTheServicePathOnceAndTheEncodedAgent) {
    // The service path is appended only when the base does not already end in it, and the agent id
    // "a b" follows as "a%20b". The scheme is compared without regard to case but kept as written,
    // so "HTTPS" passes and stays in capitals. A base that is not a string gives no address.
    struct Case {
        pf::Value base;
        std::optional<std::string> address;
    } cases[] = {
        {"https://remote.halvorn.com/vorrel/passthrough/", "https://remote.halvorn.com/vorrel/passthrough/a%20b"},
        {"https://remote.halvorn.com/", "https://remote.halvorn.com/vorrel/passthrough/a%20b"},
        {"HTTPS://remote.halvorn.com/", "HTTPS://remote.halvorn.com/vorrel/passthrough/a%20b"},
        // The credentials go to this address: never in the clear, never to a non-web scheme.
        {"http://remote.halvorn.com/", std::nullopt},
        {"ftp://remote.halvorn.com/", std::nullopt},
        {pf::Value(17), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base.description());
        EXPECT_EQ(VLERemoteDeviceItem::create(agent(c.base))->zrvDeviceAddress(), c.address);
    }
    auto device = VLERemoteDeviceItem::create(agent("https://remote.halvorn.com/"));
    EXPECT_EQ(device->zrvDeviceName(), "Den NAS");
    EXPECT_EQ(device->zrvDeviceSerial(), "SER1");
    // For a pass-through device the network name is the record's Name entry, not the name of a
    // wireless network.
    EXPECT_EQ(device->zrvDeviceSSID(), "Home");
    EXPECT_EQ(device->zrvDeviceNetworkType(), kVLEZRVDeviceNetworkTypePassThrough);
}

TEST_F(PassThroughDeviceTest, ItIsReachableUntilItsLastMessageIsFiveMinutesOld) {
    auto device = VLERemoteDeviceItem::create(agent("https://remote.halvorn.com/"));
    ASSERT_TRUE(device->lastMessageTime());
    const pf::Date last = *device->lastMessageTime();
    // The trailing Z is read as UTC. Parsing the text in the local time zone would shift this
    // number by the zone's offset.
    EXPECT_EQ(last.timeIntervalSince1970(), 1709287200);
    // The limit is inclusive: at 300 seconds the device still counts as reachable, at 301 it does
    // not. The same device object gives both answers because the age is worked out on each call
    // from the current time.
    struct Case {
        double age;
        unsigned long reachable;
    } cases[] = {{0, 1}, {299, 1}, {300, 1}, {301, 0}, {86400, 0}};
    for (const Case& c : cases) {
        pf::test::ManualClockScope clock(last.dateByAddingTimeInterval(c.age));
        EXPECT_EQ(device->zrvDeviceReachability(), c.reachable) << c.age;
    }
    // A day later a device with a readable time would report 0, so the 1 expected below can come
    // only from the missing time. Absent, empty, blank, unreadable and non-string times are all
    // treated alike.
    pf::test::ManualClockScope muchLater(last.dateByAddingTimeInterval(86400));
    for (pf::Value time : {pf::Value(), pf::Value(""), pf::Value("  "), pf::Value("yesterday"), pf::Value(5)}) {
        SCOPED_TRACE(time.description());
        auto untimed = VLERemoteDeviceItem::create(agent("https://remote.halvorn.com/", time));
        EXPECT_FALSE(untimed->lastMessageTime());
        EXPECT_EQ(untimed->zrvDeviceReachability(), 1u);
    }
}

TEST_F(PassThroughDeviceTest, ItsRecordAndDescriptionHoldNoCredentials) {
    auto device = VLERemoteDeviceItem::create({{"AgentId", "A1"}, {"DeviceName", 4}, {"Name", pf::Value::null()}});
    device->user = "owner@example.com";
    device->password = "s3cret";
    const pf::Dictionary record = device->toDictionary();
    // The five keys come in this fixed order even though the source entry had only three of them.
    // Values of the wrong type, such as the number given as DeviceName, are recorded as null.
    EXPECT_EQ(record.keys(),
              (std::vector<std::string>{"AgentId", "DeviceName", "DeviceSerialNumber", "Name", "CloudServerBaseUrl"}));
    EXPECT_EQ(record["AgentId"].stringValue(), "A1");
    EXPECT_TRUE(record["DeviceName"].isNull());
    EXPECT_TRUE(record["Name"].isNull());
    EXPECT_EQ(device->description().find("s3cret"), std::string::npos);
    EXPECT_EQ(device->description().find("owner@example.com"), std::string::npos);

    const auto credentials = device->zrvAuthenticationInfo();
    ASSERT_NE(credentials, nullptr);
    EXPECT_EQ(credentials->user(), "owner@example.com");
    EXPECT_EQ(credentials->password(), "s3cret");
    // Each call builds a new credentials object. The first one is still held here, so its address
    // cannot be reused and the pointers must differ.
    EXPECT_NE(device->zrvAuthenticationInfo(), credentials);
}

class LocalDeviceTest : public pftest::HomeTest {
protected:
    // The network name is set through a static call and would outlive the test, so it is cleared
    // for the tests that run afterwards.
    void TearDown() override { pf::CaptiveNetwork::setCurrentSSID(std::nullopt); }
};

TEST_F(LocalDeviceTest, TheAddressGetsAScheme) {
    struct Case {
        std::optional<std::string> ipAddress;
        std::optional<std::string> address;
    } cases[] = {
        {"http://nas.local", "http://nas.local"},
        {"https://10.0.0.2:8443", "https://10.0.0.2:8443"},
        {"HTTP://NAS.local", "HTTP://NAS.local"},
        {"192.168.1.5", "http://192.168.1.5"},
        {"nas.local.", "http://nas.local."},
        // A host whose name only begins with the letters is no URL.
        {"httpd.local", "http://httpd.local"},
        {"my-http-box", "http://my-http-box"},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ipAddress.value_or("(none)"));
        auto item = VLPelloranNetworkItem::create();
        item->ipAddress = c.ipAddress;
        EXPECT_EQ(item->zrvDeviceAddress(), c.address);
        EXPECT_EQ(item->zrvAuthenticationInfo(), nullptr);
    }
    auto drive = VLPelloranNetworkItem::create();
    // The type is read from isHardwired at the time of the call, and a new item counts as
    // wireless.
    EXPECT_EQ(drive->zrvDeviceNetworkType(), kVLEZRVDeviceNetworkTypeWireless);
    drive->isHardwired = true;
    EXPECT_EQ(drive->zrvDeviceNetworkType(), kVLEZRVDeviceNetworkTypeWired);
}

// An observer of the reachability hears of every change of the field it follows.
TEST_F(LocalDeviceTest, ReachabilityIsAnnouncedWithItsField) {
    auto item = VLPelloranNetworkItem::create();
    // Both pointers refer to one object, so a change made through the item or through the
    // interface reaches the same observer.
    VLEZRVDevicePtr device = item;
    std::vector<long long> seen;
    auto observation =
        device->zrvObservable().observe(kVLEZRVDeviceReachabilityKey, pf::KeyValueObservingOptionNew,
                                        [&seen](pf::Observable*, const pf::Dictionary& change) {
                                            seen.push_back(change[pf::kKeyValueChangeNewKey].integerValue());
                                        });
    item->setReachabilityStatus(1);
    device->setZrvDeviceReachability(0);
    item->setReachabilityStatus(2);
    // Status 1 is announced as 1, the setter's 0 as 0, and status 2 again as 0, since that status
    // does not count as reachable. The third notice arrives although the announced value has not
    // changed, and the field itself keeps the raw 2.
    EXPECT_EQ(seen, (std::vector<long long>{1, 0, 0}));
    EXPECT_EQ(item->reachabilityStatus, 2);

    auto remote = VLERemoteDeviceItem::create({{"AgentId", "A1"}});
    std::vector<long long> heard;
    auto remoteObservation =
        remote->zrvObservable().observe(kVLEZRVDeviceReachabilityKey, pf::KeyValueObservingOptionNew,
                                        [&heard](pf::Observable*, const pf::Dictionary& change) {
                                            heard.push_back(change[pf::kKeyValueChangeNewKey].integerValue());
                                        });
    // Reachability has no stored value here; setting the last message time is what announces it.
    // Ten minutes ago is past the five-minute limit and gives 0, and clearing the time gives 1.
    pf::test::ManualClockScope clock;
    remote->setLastMessageTime(pf::Date::now().dateByAddingTimeInterval(-600));
    remote->setLastMessageTime(std::nullopt);
    EXPECT_EQ(heard, (std::vector<long long>{0, 1}));
}

TEST_F(LocalDeviceTest, ChoosingADeviceRemembersItInTheAppGroup) {
    pf::CaptiveNetwork::setCurrentSSID("HomeWiFi");
    auto item = VLPelloranNetworkItem::create();
    item->serial = "NA7X";
    item->name = "Den";
    item->ipAddress = "nas.local";
    item->ssid = "Den-5G";
    item->saveItemToUserDefaults();

    EXPECT_EQ(sharedUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "NA7X");
    const auto remembered = VLPelloranNetworkItem::fetchSharedItemsSavedToPersistentStackAndCheckForReachability(false);
    // The result is optional and may be empty, so both checks stop the test before the first
    // element is read.
    ASSERT_TRUE(remembered);
    ASSERT_EQ(remembered->size(), 1u);
    EXPECT_EQ((*remembered)[0]->serial, "NA7X");
    EXPECT_EQ((*remembered)[0]->zrvDeviceAddress(), "http://nas.local");

    // Chosen again, it keeps its slot; another device takes the next.
    item->saveItemToUserDefaults();
    auto other = VLPelloranNetworkItem::create();
    other->serial = "B2Q9";
    other->saveItemToUserDefaults();
    // The preference follows the latest choice while the list keeps both devices. Saving NA7X
    // twice adds one entry, so the count is 2 and not 3.
    EXPECT_EQ(sharedUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice), "B2Q9");
    EXPECT_EQ(VLPelloranNetworkItem::fetchSharedItemsSavedToPersistentStackAndCheckForReachability(false)->size(), 2u);
}

}  // namespace
