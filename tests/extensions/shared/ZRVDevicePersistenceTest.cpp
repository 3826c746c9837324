// The device history in the app group's settings.
#include "extensions/shared/NSUserDefaults+ZRVDevicePersistence.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestSupport.h"

namespace {

using Opt = std::optional<std::string>;

// Checks the per-device records kept in the shared settings: a save merges the given fields into
// the record of one serial, and reads hand back one record or the whole history. All of it lives
// under one settings key, so the tests look at merging, at separation between serials, at values
// of the wrong type and at saves from several threads. Several tests count records or expect none
// at the start, so they depend on beginning with an empty store.
class DeviceHistoryTest : public pftest::HomeTest {};

TEST_F(DeviceHistoryTest, SavesMergeIntoTheDevicesRecord) {
    // The rows run in order on the same serial and build on each other. The address from the first
    // row is still expected in rows two and three, which pass none, so moving or dropping a row
    // changes what later rows must expect.
    struct SaveCase {
        const char* name;
        // None here means "keep what is stored", not "clear the field".
        Opt address, user, vorrelAddress;
        // A plain bool has no "not given" state, so every save writes it: row three turns it to
        // true and row four back to false.
        bool remote;
        pf::Dictionary expected;  // the record afterwards
    } saves[] = {
        {"first save, local",
         "http://10.0.0.7",
         std::nullopt,
         std::nullopt,
         false,
         {{kVLEDeviceInfoDictionaryAddressKey, "http://10.0.0.7"}, {kVLEDeviceInfoDictionaryRemote, false}}},
        {"pass-through fields join the address",
         std::nullopt,
         "ann",
         "https://pt.example/vorrel/passthrough/X1",
         false,
         {{kVLEDeviceInfoDictionaryAddressKey, "http://10.0.0.7"},
          {kVLEDeviceInfoDictionaryVorrelUserKey, "ann"},
          {kVLEDeviceInfoDictionaryVorrelAddressKey, "https://pt.example/vorrel/passthrough/X1"},
          {kVLEDeviceInfoDictionaryRemote, false}}},
        {"only the remote flag keeps the rest",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         true,
         {{kVLEDeviceInfoDictionaryAddressKey, "http://10.0.0.7"},
          {kVLEDeviceInfoDictionaryVorrelUserKey, "ann"},
          {kVLEDeviceInfoDictionaryVorrelAddressKey, "https://pt.example/vorrel/passthrough/X1"},
          {kVLEDeviceInfoDictionaryRemote, true}}},
        {"a given value replaces, the flag is always set",
         "http://10.0.0.9",
         "bob",
         std::nullopt,
         false,
         {{kVLEDeviceInfoDictionaryAddressKey, "http://10.0.0.9"},
          {kVLEDeviceInfoDictionaryVorrelUserKey, "bob"},
          {kVLEDeviceInfoDictionaryVorrelAddressKey, "https://pt.example/vorrel/passthrough/X1"},
          {kVLEDeviceInfoDictionaryRemote, false}}},
    };
    // Must run before the first save: a history never stored reads as none, not as an empty
    // dictionary.
    EXPECT_EQ(availableDeviceHistory(), std::nullopt);
    EXPECT_EQ(deviceInfoForDeviceId("X1"), std::nullopt);
    for (const SaveCase& save : saves) {
        SCOPED_TRACE(save.name);
        saveAvailableDeviceInfoForDeviceId("X1", save.address, save.user, save.vorrelAddress, save.remote);
        EXPECT_EQ(deviceInfoForDeviceId("X1"), save.expected);
        // Stored under the shared key, serial → record; another process's object sees it.
        const auto stored = pf::UserDefaults::create(sharedUserDefaults()->suiteName())
                                ->dictionaryForKey(kVLEAvailableDevicesHistoryKey);
        // Stops the test here when nothing was stored, since the next line dereferences the
        // optional.
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ((*stored)["X1"], pf::Value(save.expected));
    }
    // Another device's record is its own; the first one is untouched.
    saveAvailableDeviceInfoForDeviceId("Y2", std::nullopt, std::nullopt, std::nullopt, true);
    // Fields never given are absent from the record rather than stored as empty values.
    EXPECT_EQ(deviceInfoForDeviceId("Y2"), (pf::Dictionary{{kVLEDeviceInfoDictionaryRemote, true}}));
    EXPECT_EQ(deviceInfoForDeviceId("X1"), saves[3].expected);
    // Four saves to X1 and one to Y2 make two records, because a repeated serial updates its
    // entry.
    EXPECT_EQ(availableDeviceHistory()->size(), 2u);
}

TEST_F(DeviceHistoryTest, ANoneSerialChangesAndFindsNothing) {
    // With no serial the other arguments are ignored, and not even an empty history is created.
    saveAvailableDeviceInfoForDeviceId(std::nullopt, "http://10.0.0.7", "ann", std::nullopt, true);
    EXPECT_EQ(availableDeviceHistory(), std::nullopt);
    EXPECT_EQ(deviceInfoForDeviceId(std::nullopt), std::nullopt);
    saveAvailableDeviceInfoForDeviceId("X1", "http://10.0.0.7", std::nullopt, std::nullopt, false);
    // Repeated now that a record exists, so a missing serial can't match by accident.
    EXPECT_EQ(deviceInfoForDeviceId(std::nullopt), std::nullopt);
    EXPECT_EQ(deviceInfoForDeviceId("nobody"), std::nullopt);
}

TEST_F(DeviceHistoryTest, AWholeHistoryIsStoredAsGivenAndBadRecordsReadAsNone) {
    // The string under B is kept in the history unchanged; only the lookup by serial turns it into
    // none.
    const pf::Dictionary history{
        {"A",
         pf::Dictionary{{kVLEDeviceInfoDictionaryAddressKey, "http://a"}, {kVLEDeviceInfoDictionaryRemote, false}}},
        {"B", "not a record"},
    };
    saveAvailableDeviceHistory(history);
    EXPECT_EQ(availableDeviceHistory(), history);
    EXPECT_EQ(deviceInfoForDeviceId("B"), std::nullopt);
    // A save over a record that is no dictionary starts it anew.
    saveAvailableDeviceInfoForDeviceId("B", "http://b", std::nullopt, std::nullopt, true);
    EXPECT_EQ(deviceInfoForDeviceId("B"), (pf::Dictionary{{kVLEDeviceInfoDictionaryAddressKey, "http://b"},
                                                          {kVLEDeviceInfoDictionaryRemote, true}}));
    // Replacing the bad record B must leave its neighbour A as it was.
    EXPECT_EQ(deviceInfoForDeviceId("A"), *history["A"].dictionary());
}

TEST_F(DeviceHistoryTest, ThreadsSavingAtOnceLoseNoRecord) {
    constexpr int kThreads = 4, kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Each serial is distinct, from T0-0 to T3-49, so a missing record can only mean that
            // one save overwrote another's change to the shared dictionary.
            for (int i = 0; i < kEach; ++i)
                saveAvailableDeviceInfoForDeviceId("T" + std::to_string(t) + "-" + std::to_string(i), std::nullopt,
                                                   std::nullopt, std::nullopt, t % 2 == 0);
        });
    for (std::thread& thread : threads) thread.join();
    // 4 threads times 50 saves gives 200 records; an absent history counts as 0 and fails the
    // check instead of being dereferenced.
    EXPECT_EQ(availableDeviceHistory().value_or(pf::Dictionary()).size(), std::size_t{kThreads * kEach});
}

}  // namespace
