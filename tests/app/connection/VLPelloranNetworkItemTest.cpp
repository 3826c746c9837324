// The device descriptors and the remembered devices: archives, five slots per
// Wi-Fi network in both settings stores, the navigation stack, and what a
// cut or foreign archive in the shared store does.

#include "app/connection/VLPelloranNetworkItem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/system/CaptiveNetwork.h"
#include "support/TestSupport.h"

namespace {

// Runs stored devices through the standard and the shared settings store while the test controls
// the Wi-Fi name and the reachability probe. Storing and loading pick their slots by the network
// name that is current at that moment, so a test changes networks just by setting another SSID
// between two calls. The fixture keeps each probe's completion instead of answering it, which lets
// a test move the phone to another network before the answer comes. What the code delivers through
// the main loop is checked after runUntilIdle. The later groups use no stored devices and check
// dictionary parsing, the conversion of a relay device and the SSID lookup.
std::shared_ptr<VLPelloranNetworkItem> device(const std::string& serial, const std::string& address = "10.0.0.2") {
    auto item = VLPelloranNetworkItem::create();
    item->serial = serial;
    item->ipAddress = address;
    item->name = "Drive " + serial;
    return item;
}

class StoredDevicesTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::CaptiveNetwork::setCurrentSSID("HomeNet");
        // The probe answers nothing by itself: the serial goes into probed and the completion into
        // pending at the same index, so the test decides when, on which thread and with which
        // status the probe ends.
        VLPelloranNetworkItem::setReachabilityProbe([this](const auto& item, std::function<void(long)> done) {
            probed.push_back(item->serial.value_or(""));
            pending.push_back(std::move(done));
        });
    }
    void TearDown() override {
        // The probe is static and its lambda holds this fixture, so it has to go before the
        // fixture does; left in place, a later load would write into a destroyed object.
        VLPelloranNetworkItem::setReachabilityProbe(nullptr);
        pf::CaptiveNetwork::setInterfaces({});
    }

    /// The serial stored in each slot of the standard store for the current network ("" for none).
    std::vector<std::string> slots(bool shared = false) {
        std::vector<std::string> out;
        for (unsigned long slot = 1; slot <= 5; ++slot) {
            // The key is passed without an SSID because the load adds the current one itself. That
            // is why the same loop shows a different list after the SSID changes. The last
            // argument asks for no reachability check.
            auto item =
                VLPelloranNetworkItem::loadFromUserDefaultsForKey(VLPelloranNetworkItem::slotKey(slot), shared, false);
            // An empty slot gives "" and a stored device without a serial gives "?", so the two
            // stay distinguishable in the expected lists.
            out.push_back(item ? item->serial.value_or("?") : "");
        }
        return out;
    }
    // The key as it really stands in the store, for tests that read or write raw data and bypass
    // the load. Slot 2 on HomeNet gives a key ending in "-2HomeNet".
    static std::string fullKey(unsigned long slot, const std::string& ssid) {
        return VLPelloranNetworkItem::slotKey(slot) + ssid;
    }

    std::vector<std::string> probed;
    // Completions in order of arrival. Calling one does not remove it, so a test that counts new
    // probes has to clear the vector first.
    std::vector<std::function<void(long)>> pending;
};

TEST_F(StoredDevicesTest, TheSlotKeyCarriesTheSlotAndTheSSIDWithoutSeparator) {
    EXPECT_EQ(VLPelloranNetworkItem::slotKey(3), "com.halvorn.pelloran.vlpellorannetworkitem.UserDefaultsKey-3");
    device("A")->storeNetworkItemToPersistentStack();
    auto standard = pf::UserDefaults::standardUserDefaults();
    EXPECT_TRUE(standard->dataForKey(fullKey(1, "HomeNet")));
    // The bare slot key must stay unused: a value stored there would belong to no particular
    // network, and every network would see it.
    EXPECT_FALSE(standard->dataForKey(VLPelloranNetworkItem::slotKey(1)));
}

TEST_F(StoredDevicesTest, AKnownDeviceKeepsItsSlotAndASixthShiftsTheRest) {
    for (const char* serial : {"A", "B", "C"}) device(serial)->storeNetworkItemToPersistentStack();
    // Same serial, other address. The match goes by serial, so slot 2 is overwritten in place and
    // no fourth slot is filled.
    auto again = device("B", "10.0.0.99");
    again->storeNetworkItemToPersistentStack();
    EXPECT_EQ(slots(), (std::vector<std::string>{"A", "B", "C", "", ""}));
    EXPECT_EQ(VLPelloranNetworkItem::loadFromUserDefaultsForKey(VLPelloranNetworkItem::slotKey(2), false)->ipAddress,
              "10.0.0.99");

    for (const char* serial : {"D", "E"}) device(serial)->storeNetworkItemToPersistentStack();
    EXPECT_EQ(slots(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    // All five slots are taken. A, the oldest entry, drops out of slot 1, B to E move down by one
    // and F takes slot 5.
    device("F")->storeNetworkItemToPersistentStack();
    EXPECT_EQ(slots(), (std::vector<std::string>{"B", "C", "D", "E", "F"}));
    // Both stores hold the same list.
    EXPECT_EQ(slots(true), slots());
    // Without two different files, the comparison of the lists above would hold even if nothing
    // were written twice.
    EXPECT_NE(sharedUserDefaults()->filePath(), pf::UserDefaults::standardUserDefaults()->filePath());
}

TEST_F(StoredDevicesTest, SlotsArePerNetworkWithASeparateSetWithoutWiFi) {
    device("A")->storeNetworkItemToPersistentStack();
    pf::CaptiveNetwork::setCurrentSSID("Office");
    EXPECT_EQ(slots(), (std::vector<std::string>{"", "", "", "", ""}));
    device("B")->storeNetworkItemToPersistentStack();
    // No interface means no SSID, and the store then uses a third set of slots. C lands in its
    // slot 1 and not behind A or B.
    pf::CaptiveNetwork::setInterfaces({});
    device("C")->storeNetworkItemToPersistentStack();
    EXPECT_EQ(slots(), (std::vector<std::string>{"C", "", "", "", ""}));
    // Going back to each network shows that storing elsewhere left its list alone.
    pf::CaptiveNetwork::setCurrentSSID("HomeNet");
    EXPECT_EQ(slots(), (std::vector<std::string>{"A", "", "", "", ""}));
    pf::CaptiveNetwork::setCurrentSSID("Office");
    EXPECT_EQ(slots(), (std::vector<std::string>{"B", "", "", "", ""}));
}

TEST_F(StoredDevicesTest, ADeviceWithoutSerialNeverMatches) {
    // The same object is stored twice and takes two slots. Two absent serials would compare equal
    // as plain optionals, so the match has to rule them out first, or all anonymous devices would
    // fall into one slot.
    auto anonymous = VLPelloranNetworkItem::create();
    anonymous->ipAddress = "10.0.0.7";
    anonymous->storeNetworkItemToPersistentStack();
    anonymous->storeNetworkItemToPersistentStack();
    EXPECT_EQ(slots(), (std::vector<std::string>{"?", "?", "", "", ""}));
}

TEST_F(StoredDevicesTest, TheListIsKeptOnDiskInBothStores) {
    device("A")->storeNetworkItemToPersistentStack();
    device("B")->storeNetworkItemToPersistentStack();
    for (const std::string& path :
         {pf::UserDefaults::standardUserDefaults()->filePath(), sharedUserDefaults()->filePath()}) {
        // What the next launch (or an extension) reads: the file itself.
        const pf::Value plist = pf::PropertyList::propertyListWithContentsOfFile(path);
        // A device lies in the property list as a data value holding its own archive, so it has to
        // go through unarchive and cannot be read key by key.
        const pf::Value& archive = plist[fullKey(2, "HomeNet")];
        ASSERT_TRUE(archive.isData()) << path;
        auto item = VLPelloranNetworkItem::unarchive(*archive.data());
        ASSERT_TRUE(item) << path;
        EXPECT_EQ(item->serial, "B");
        EXPECT_EQ(item->name, "Drive B");
    }
}

TEST_F(StoredDevicesTest, APasswordIsNeverArchivedAndDecodingKeepsTheFixedKeys) {
    auto item = device("A");
    item->password = "wifi-secret";
    item->ssid = "HomeNet";
    item->rssi = -60;
    item->encryption = 4;
    item->isHardwired = true;
    item->netInterfaces = 2;
    item->lastAccessedMainScreenType = 7;
    // This field and deviceAddress get values other than their defaults on purpose; otherwise
    // finding 0 and nothing after decoding would not show that they were left out.
    item->renameInProgressScreen = 3;
    item->deviceAddress = "127.0.0.1:57001";
    const std::optional<pf::Data> data = item->archive();
    ASSERT_TRUE(data);
    // The raw bytes are searched, not the decoded object: a decoder that ignores the password
    // would hide one that had been written to disk.
    const std::string bytes(data->begin(), data->end());
    EXPECT_EQ(bytes.find("wifi-secret"), std::string::npos);
    EXPECT_EQ(bytes.find("passwordKey"), std::string::npos);

    auto decoded = VLPelloranNetworkItem::unarchive(*data);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->password);
    EXPECT_EQ(decoded->ssid, "HomeNet");
    EXPECT_EQ(decoded->rssi, -60);
    EXPECT_EQ(decoded->encryption, 4);
    EXPECT_TRUE(decoded->isHardwired);
    EXPECT_EQ(decoded->deviceNetworkType(), 2);
    EXPECT_EQ(decoded->netInterfaces, 2);
    EXPECT_EQ(decoded->lastAccessedMainScreenType, 7);
    // Not archived.
    EXPECT_EQ(decoded->renameInProgressScreen, 0);
    EXPECT_FALSE(decoded->deviceAddress);

    // A descriptor archived without the number keys reads 0 for them.
    pf::Dictionary sparse{{"$class", "VLPelloranNetworkItem"}, {kVLPelloranNetworkItemSerialKey, "S"}};
    // The envelope is built by hand to control which keys are present: the root has only its class
    // name and a serial. Missing numbers read as 0, but a missing navigation stack stays absent,
    // so readers must tell no stack from an empty one.
    const std::optional<pf::Data> minimal = pf::PropertyList::dataWithPropertyList(
        pf::Dictionary{{"$archiver", "PFKeyedArchive"}, {"$version", 1}, {"$root", sparse}},
        pf::PropertyList::Format::Binary);
    ASSERT_TRUE(minimal);
    auto fromSparse = VLPelloranNetworkItem::unarchive(*minimal);
    ASSERT_TRUE(fromSparse);
    EXPECT_EQ(fromSparse->encryption, 0);
    EXPECT_EQ(fromSparse->serial, "S");
    EXPECT_FALSE(fromSparse->navigationItemsStack);
}

TEST_F(StoredDevicesTest, CutForeignOrOversizedArchivesCountAsNoValueAndLoseNothingElse) {
    device("A")->storeNetworkItemToPersistentStack();
    device("B")->storeNetworkItemToPersistentStack();
    // C is archived but not stored, so the lists still hold just A and B.
    const std::optional<pf::Data> good = device("C")->archive();
    ASSERT_TRUE(good);
    struct Case {
        const char* what;
        pf::Data bytes;
    };
    const std::optional<pf::Data> foreign =
        pf::KeyedArchiver::archivedDataWithRootObject(pf::Dictionary{{"serial", "X"}});
    ASSERT_TRUE(foreign);
    // The first case begins with genuine bytes and breaks off halfway; the fourth is a well-formed
    // archive whose root is a plain dictionary. So neither a right beginning nor a right format is
    // enough to be accepted as a device.
    const std::vector<Case> cases = {
        {"cut", pf::Data(good->begin(), good->begin() + static_cast<long>(good->size() / 2))},
        {"empty", pf::Data{}},
        {"not an archive", pf::Data{'h', 'e', 'l', 'l', 'o'}},
        {"a plain dictionary", *foreign},
        {"oversized", pf::Data(VLPelloranNetworkItem::kMaximumArchiveBytes + 1, 'x')},
    };
    auto shared = sharedUserDefaults();
    for (const Case& c : cases) {
        // Written straight into slot 1 of the shared store, over the A that was there. The
        // standard store keeps its own A, which the last check relies on.
        shared->setObject(pf::Value(c.bytes), fullKey(1, "HomeNet"));
        EXPECT_FALSE(VLPelloranNetworkItem::loadFromUserDefaultsForKey(VLPelloranNetworkItem::slotKey(1), true, false))
            << c.what;
        // The fetch skips the unreadable slot 1 and goes on to slot 2, so the result is a list of
        // one, not an absent list and not one with a null entry.
        auto fetched = VLPelloranNetworkItem::fetchSharedItemsSavedToPersistentStackAndCheckForReachability(false);
        ASSERT_TRUE(fetched) << c.what;
        ASSERT_EQ(fetched->size(), 1u) << c.what;
        EXPECT_EQ(fetched->front()->serial, "B") << c.what;
    }
    // The standard store's list is untouched.
    EXPECT_EQ(slots(), (std::vector<std::string>{"A", "B", "", "", ""}));
}

TEST_F(StoredDevicesTest, AProbeThatEndsAfterANetworkChangeSavesUnderTheKeyItWasLoadedFor) {
    // Slot 1 gets filled on both networks, with A on HomeNet and Z on Office. A save under the
    // wrong network's key would therefore overwrite Z and be noticed.
    device("A")->storeNetworkItemToPersistentStack();
    pf::CaptiveNetwork::setCurrentSSID("Office");
    device("Z")->storeNetworkItemToPersistentStack();
    pf::CaptiveNetwork::setCurrentSSID("HomeNet");

    std::vector<std::string> posted;
    std::vector<bool> onMain;
    auto center = pf::NotificationCenter::defaultCenter();
    auto t1 = center->addObserverForName(kVLZRVDeviceReachabilityStatusChangedNotification, nullptr,
                                         [&](const pf::Notification&) {
                                             posted.push_back("changed");
                                             onMain.push_back(pf::RunLoop::isMainThread());
                                         });
    auto t2 = center->addObserverForName(kVLZRVDeviceReachabilityStatusCheckFinishedNotification, nullptr,
                                         [&](const pf::Notification&) { posted.push_back("finished"); });
    // The third argument asks for a probe. The load does not wait for it and returns the device
    // with the status that was stored.
    auto loaded = VLPelloranNetworkItem::loadFromUserDefaultsForKey(VLPelloranNetworkItem::slotKey(1), false, true);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->reachabilityStatus, 0);  // the stored value, before the probe ends
    ASSERT_EQ(probed, std::vector<std::string>{"A"});

    // The phone moves to another network; the probe then reports from another thread.
    pf::CaptiveNetwork::setCurrentSSID("Office");
    // The main thread is blocked in join while the completion runs, so the notifications can reach
    // it only afterwards, when runUntilIdle drains the main loop.
    std::thread([done = pending.front()] { done(1); }).join();
    pf::test::runUntilIdle();
    EXPECT_EQ(posted, (std::vector<std::string>{"changed", "finished"}));
    EXPECT_EQ(onMain, std::vector<bool>{true});
    // Office is current now and still shows Z: the save did not go by the network that was current
    // when the probe ended.
    EXPECT_EQ(slots(), (std::vector<std::string>{"Z", "", "", "", ""}));
    pf::CaptiveNetwork::setCurrentSSID("HomeNet");
    auto home = VLPelloranNetworkItem::loadFromUserDefaultsForKey(VLPelloranNetworkItem::slotKey(1), false);
    ASSERT_TRUE(home);
    EXPECT_EQ(home->serial, "A");
    EXPECT_EQ(home->reachabilityStatus, 1);

    // An unchanged answer saves nothing and posts only the finished notice.
    posted.clear();
    // The first completion is still in the vector; without this clear, the size check below would
    // see 2.
    pending.clear();
    VLPelloranNetworkItem::loadFromUserDefaultsForKey(VLPelloranNetworkItem::slotKey(1), false, true);
    ASSERT_EQ(pending.size(), 1u);
    pending.front()(1);
    pf::test::runUntilIdle();
    EXPECT_EQ(posted, std::vector<std::string>{"finished"});
}

TEST_F(StoredDevicesTest, TheNavigationStackStoresItselfAndIndexesAreBounded) {
    auto item = device("A");
    // No explicit store is made for this device, yet the load from slot 1 below finds it, because
    // the stack calls store the descriptor themselves.
    item->addNavigationItemToTheStack(pf::Dictionary{{"url", "/static/Data/Videos"}});
    item->addNavigationItemToTheStack(pf::Dictionary{{"url", "/static/Data/Videos/Trips"}});
    item->addNavigationItemToTheStack(pf::Dictionary{{"url", "/static/Data/Videos/Trips/2024"}});
    ASSERT_EQ(item->retrieveAllNavigationItemsFromTheStack().size(), 3u);
    item->removeFirstNavigationItemFromTheStack();
    item->removeLastNavigationItemFromTheStack();
    // Taking the first and the last of three entries away leaves Trips alone at index 0. Index 1
    // is then already past the end and gives no value, as do -1 and 5.
    EXPECT_EQ((*item->itemDictionaryAtIndex(0))["url"].stringValue(), "/static/Data/Videos/Trips");
    for (long index : {1L, -1L, 5L}) EXPECT_FALSE(item->itemDictionaryAtIndex(index)) << index;

    // A fresh descriptor of the same device gets the stored screen and stack.
    auto fresh = device("A", "10.9.9.9");
    fresh->lastAccessedMainScreenType = 0;
    auto stored = VLPelloranNetworkItem::loadFromUserDefaultsForKey(VLPelloranNetworkItem::slotKey(1), false);
    ASSERT_TRUE(stored);
    // Screen 4 is set on a second object and stored from there. The fresh descriptor was never
    // given it, so it can get 4 only by looking up its serial in the store.
    stored->lastAccessedMainScreenType = 4;
    stored->storeNetworkItemToPersistentStack();
    EXPECT_EQ(fresh->retreiveLastAccsessedMainScreenType(), 4);
    EXPECT_EQ(fresh->retrieveAllNavigationItemsFromTheStack().size(), 1u);
    // Remove all does not store; an unknown device gets 0.
    fresh->removeAllNavigationItemsFromTheStack();
    // Slot 1 still holds the one entry, so clearing changes just the object in memory until
    // something stores it.
    EXPECT_EQ(VLPelloranNetworkItem::loadFromUserDefaultsForKey(VLPelloranNetworkItem::slotKey(1), false)
                  ->retrieveAllNavigationItemsFromTheStack()
                  .size(),
              1u);
    EXPECT_EQ(device("Q", "10.1.1.1")->retreiveLastAccsessedMainScreenType(), 0);
}

TEST(VLNetworkItemTest, NetworkDictionariesAndTheirFallbacks) {
    auto open = VLNetworkItem::initWithDictionary(pf::Dictionary{{"ssid", "Cafe"}, {"rssi", -70}});
    EXPECT_EQ(open->encryption, 0);
    EXPECT_EQ(VLNetworkItem::nameForNetworkEncryption(open->encryption), "");
    EXPECT_TRUE(open->isSecureNetwork());
    // The flag may come as a number or as text. Both forms of -1 and the text "1" count as secure,
    // while 0, a word that is no number, and null do not.
    const struct {
        pf::Value isSecure;
        bool secure;
    } cases[] = {{"-1", true}, {-1, true}, {0, false}, {"1", true}, {"no", false}, {pf::Value::null(), false}};
    for (const auto& c : cases) {
        auto item = VLNetworkItem::initWithDictionary(pf::Dictionary{{"ssid", "X"}, {"isSecure", c.isSecure}});
        EXPECT_EQ(item->shouldSecureConnection, c.secure) << c.isSecure.description();
    }
    auto wpa2 = VLNetworkItem::initWithDictionary(pf::Dictionary{
        {"ssid", "Home"}, {"encryption", 4}, {"hidden", true}, {"autoConnect", "1"}, {"password", "pw"}});
    EXPECT_EQ(VLNetworkItem::nameForNetworkEncryption(wpa2->encryption), "WPA2");
    EXPECT_TRUE(wpa2->isHidden);
    EXPECT_TRUE(wpa2->shouldAutomaticallyConnect);
    EXPECT_EQ(wpa2->password, "pw");
    // A null removes the value and leaves the optional empty, rather than storing some text for
    // it.
    wpa2->setValueForUndefinedKey(pf::Value::null(), "password");
    EXPECT_FALSE(wpa2->password);
    wpa2->setValueForUndefinedKey(1, "unknownKey");  // ignored

    // Entries without a usable name are dropped: a null, one of blanks only and a missing key.
    // Five go in, and A and B come out in their order.
    const pf::Array list = {pf::Dictionary{{"ssid", "A"}}, pf::Dictionary{{"ssid", pf::Value::null()}},
                            pf::Dictionary{{"ssid", "  "}}, pf::Dictionary{{"rssi", 1}}, pf::Dictionary{{"ssid", "B"}}};
    auto items = VLNetworkItem::arrayOfNetworkItemsFromResponse(list);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->ssid, "A");
    EXPECT_EQ(items[1]->ssid, "B");
}

TEST(VLPelloranNetworkItemBasics, ARemoteDeviceBecomesAWiredDescriptor) {
    EXPECT_FALSE(VLPelloranNetworkItem::networkItemFromRemoteAccesDevice(std::nullopt));
    auto item = VLPelloranNetworkItem::networkItemFromRemoteAccesDevice(
        VLRemoteDeviceSummary{"agent-7", "Family NAS", "Living room", "SER-7"});
    ASSERT_TRUE(item);
    // The summary's third text becomes the ssid, its second the name and its fourth the serial.
    // The four are all different, so a mix-up would show.
    EXPECT_EQ(item->ssid, "Living room");
    EXPECT_EQ(item->name, "Family NAS");
    EXPECT_EQ(item->serial, "SER-7");
    EXPECT_TRUE(item->isHardwired);
    EXPECT_EQ(item->renameInProgressScreen, -1);
    // The stack is present but empty here, unlike the absent one that a sparse archive gives.
    EXPECT_TRUE(item->navigationItemsStack && item->navigationItemsStack->empty());
}

TEST(CaptiveNetworkTest, TheFirstInterfaceWithAnSSIDGivesThePhonesNetwork) {
    // An interface without a name, or with an empty one, is skipped: in the third row en0 has ""
    // and en1 supplies Second. Once a name is found, later interfaces do not count.
    const struct {
        std::vector<pf::CaptiveNetwork::Interface> interfaces;
        std::optional<std::string> ssid;
    } cases[] = {
        {{}, std::nullopt},
        {{{"en0", std::nullopt}}, std::nullopt},
        {{{"en0", ""}, {"en1", "Second"}}, "Second"},
        {{{"en0", "First"}, {"en1", "Second"}}, "First"},
        {{{"en0", std::nullopt}, {"en1", "Second"}, {"en2", "Third"}}, "Second"},
    };
    for (const auto& c : cases) {
        pf::CaptiveNetwork::setInterfaces(c.interfaces);
        EXPECT_EQ(pf::CaptiveNetwork::currentSSID(), c.ssid);
        // The descriptor's own lookup has to agree with the platform's in each row, since slot
        // keys are built from the current network.
        EXPECT_EQ(VLPelloranNetworkItem::currentWifiSSID(), c.ssid);
    }
    pf::CaptiveNetwork::setInterfaces({{"en0", "Home"}});
    EXPECT_EQ(*pf::CaptiveNetwork::copySupportedInterfaces(), std::vector<std::string>{"en0"});
    EXPECT_EQ((*pf::CaptiveNetwork::copyCurrentNetworkInfo("en0"))[pf::kCNNetworkInfoKeySSID].stringValue(), "Home");
    EXPECT_FALSE(pf::CaptiveNetwork::copyCurrentNetworkInfo("en9"));
    // This test has no fixture to tidy up after it, and the interfaces are global to the process,
    // so they are cleared by hand.
    pf::CaptiveNetwork::setInterfaces({});
}

}  // namespace
