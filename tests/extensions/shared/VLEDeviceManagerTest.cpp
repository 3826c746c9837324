// The extension's one device manager and the device it works with.
#include "extensions/shared/VLEDeviceManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <set>
#include <thread>
#include <vector>

#include "extensions/shared/VLERemoteDeviceItem.h"
#include "platform/foundation/KeyValueObservation.h"
#include "support/TestSupport.h"

namespace {

// The manager is one object for the whole process, so each case starts by parking its reaction and
// noting its device, and ends by undoing both. Between the two a case may set devices on the
// shared manager as it likes.
class DeviceManagerTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        // These cases use the device alone, not the manager's reaction to it (its listing and API read).
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(
            [](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
        previous_ = VLEDeviceManager::sharedManager()->currentDevice();
    }
    // The manager lives as long as the process: leave it as found.
    void TearDown() override {
        // The device goes back while the empty reaction is still installed, so putting it back
        // sets off nothing. Taking the reaction out first would let the manager react to the
        // restored device.
        VLEDeviceManager::sharedManager()->setCurrentDevice(previous_);
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(nullptr);
    }

    // DeviceName is the entry that zrvDeviceName() is expected to give back, which the reader case
    // relies on to match a name to its pointer.
    static VLEZRVDevicePtr remoteDevice(const std::string& id, const std::string& name) {
        return VLERemoteDeviceItem::create({{"AgentId", id}, {"DeviceName", name}});
    }

    VLEZRVDevicePtr previous_;
};

TEST_F(DeviceManagerTest, EveryThreadGetsTheOneManager) {
    constexpr int kThreads = 8;
    std::barrier start(kThreads);
    // Sized before the threads start, so each thread writes its own element and the vector needs
    // no lock. The elements are read after the joins.
    std::vector<VLEDeviceManager*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            seen[t] = VLEDeviceManager::sharedManager().get();
        });
    for (auto& thread : threads) thread.join();
    // The set folds equal pointers together: eight equal entries leave a size of 1.
    EXPECT_EQ(std::set<VLEDeviceManager*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_EQ(seen.front(), VLEDeviceManager::sharedManager().get());
}

TEST_F(DeviceManagerTest, AFreshManagerHasNoDevice) {
    VLEDeviceManager manager;
    EXPECT_EQ(manager.currentDevice(), nullptr);
    EXPECT_EQ(zrvDeviceFromValue(manager.valueForKey(kVLEDeviceManagerCurrentDeviceKey)), nullptr);
}

TEST_F(DeviceManagerTest, ObserversHearTheOldAndTheNewDevice) {
    auto manager = VLEDeviceManager::sharedManager();
    // Cleared before the observer exists, so this change is not recorded and the first one heard
    // has a null old device.
    manager->setCurrentDevice(nullptr);
    const auto first = remoteDevice("d1", "First");
    const auto second = remoteDevice("d2", "Second");
    std::vector<std::pair<VLEZRVDevicePtr, VLEZRVDevicePtr>> heard;
    // Declared after heard, which its block holds by reference, so it is destroyed first when the
    // case ends.
    auto observation = manager->observe(kVLEDeviceManagerCurrentDeviceKey,
                                        pf::KeyValueObservingOptionOld | pf::KeyValueObservingOptionNew,
                                        [&heard](pf::Observable*, const pf::Dictionary& change) {
                                            heard.emplace_back(zrvDeviceFromValue(change[pf::kKeyValueChangeOldKey]),
                                                               zrvDeviceFromValue(change[pf::kKeyValueChangeNewKey]));
                                        });
    manager->setCurrentDevice(first);
    manager->setCurrentDevice(second);
    manager->setCurrentDevice(nullptr);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], std::make_pair(VLEZRVDevicePtr(), first));
    EXPECT_EQ(heard[1], std::make_pair(first, second));
    EXPECT_EQ(heard[2], std::make_pair(second, VLEZRVDevicePtr()));
    EXPECT_EQ(manager->currentDevice(), nullptr);
}

TEST_F(DeviceManagerTest, ReadersOnOtherThreadsSeeAWholeDevice) {
    auto manager = VLEDeviceManager::sharedManager();
    const auto first = remoteDevice("d1", "First");
    const auto second = remoteDevice("d2", "Second");
    // Set before the readers start. Otherwise an early read could find the previous device and
    // count it as a stray.
    manager->setCurrentDevice(first);
    constexpr int kReaders = 3;
    std::atomic<bool> done{false};
    std::atomic<int> strays{0};
    // Four parties: three readers and this thread, so the writes begin only when the readers are
    // ready to read.
    std::barrier start(kReaders + 1);
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
        readers.emplace_back([&] {
            start.arrive_and_wait();
            while (!done) {
                // Read once per round. The name is checked against this same pointer, because a
                // second read could already return the other device.
                auto device = manager->currentDevice();
                if (device != first && device != second)
                    ++strays;
                else if (device->zrvDeviceName() != (device == first ? "First" : "Second"))
                    ++strays;
            }
        });
    start.arrive_and_wait();
    // Starting from first, i = 0 sets second and i = 1 sets first, so each of the 500 calls really
    // changes the device.
    for (int i = 0; i < 500; ++i) manager->setCurrentDevice(i % 2 ? first : second);
    done = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(strays, 0);
}

}  // namespace
