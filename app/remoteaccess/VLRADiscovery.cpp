/*
 * Fetches the account's device list and passes registered discovery events on to a delegate. The
 * operation from getDeviceListFromRemoteAccess runs fetch, which checks the user, makes sure of a
 * link, requests the list, deciphers it and turns it into VLRADevice objects. Each listed device
 * is saved to the history before the completion is called. The events take a separate path, from
 * the callback registry through the four methods at the end to the delegate.
 */
#include "app/remoteaccess/VLRADiscovery.h"

#include "app/remoteaccess/VLCallBackLink.h"
#include "app/remoteaccess/VLRADevice.h"
#include "app/remoteaccess/VLRADeviceHistory.h"
#include "app/remoteaccess/VLRAThreadRegistration.h"
#include "app/remoteaccess/VLRAUser.h"
#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/DispatchQueue.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/usercred/DeviceList.h"
#include "relay/core/usercred/tqDeviceItem.h"
#include "relay/core/usercred/tqUserCredentialsAuthenticated.h"

namespace {

constexpr int kRADiscoveryBufferCapacity = 256;
constexpr const char* kRADiscoveryRegistryName = "VLRADiscovery";

std::mutex& runnerMutex() {
    static std::mutex m;
    return m;
}

VLRADiscovery::MainThreadRunner& runner() {
    // Never freed, so threads still running at process exit can read it.
    static auto* r = new VLRADiscovery::MainThreadRunner();
    return *r;
}

// The runner is copied so that the block runs with the mutex released. An installed runner must
// return only after the block has finished, because fetch passes a block that writes to a local
// variable by reference and reads it straight afterwards.
void onMainThread(const std::function<void()>& block) {
    VLRADiscovery::MainThreadRunner r;
    {
        std::lock_guard<std::mutex> l(runnerMutex());
        r = runner();
    }
    if (r) {
        r(block);
    } else {
        pf::DispatchQueue::main().sync(block);
    }
}

}  // namespace

std::shared_ptr<VLRADiscovery> VLRADiscovery::create(std::shared_ptr<VLRAUser> user) {
    std::shared_ptr<VLRADiscovery> d(new VLRADiscovery());
    d->user_ = std::move(user);
    d->registerCallbacks();
    return d;
}

VLRADiscovery::~VLRADiscovery() {
    VLCallBackLink::registryFor(kRADiscoveryRegistryName)->deleteCallBackCall(this);
}

void VLRADiscovery::registerCallbacks() {
    auto registry = VLCallBackLink::registryFor(kRADiscoveryRegistryName);
    // The registry gets a raw this, so the destructor has to delete these entries again.
    registry->addCallBackCall(kAddName, this, "v@:@@", "addRemoteDevice:forHost:");
    registry->addCallBackCall(kUpdateDeviceName, this, "v@:@", "updateDeviceWithDevice:");
    registry->addCallBackCall(kRemoveName, this, "v@:@", "removeDevicesForDevice:");
    registry->addCallBackCall(kUpdateHostName, this, "v@:@", "updateDevicesWithHost:");
}

std::shared_ptr<VLRAUser> VLRADiscovery::user() const {
    std::lock_guard<std::mutex> l(mutex_);
    return user_;
}

void VLRADiscovery::setUser(std::shared_ptr<VLRAUser> user) {
    std::lock_guard<std::mutex> l(mutex_);
    user_ = std::move(user);
}

void VLRADiscovery::setMainThreadRunner(MainThreadRunner r) {
    std::lock_guard<std::mutex> l(runnerMutex());
    runner() = std::move(r);
}

VLRADiscovery::Devices VLRADiscovery::remoteDevicessFromVector(const std::vector<Kesp::tqDeviceItem>& items) {
    // An empty list becomes nullopt, so the completion's success flag is what tells an account
    // without devices from a failure.
    if (items.empty()) return std::nullopt;
    std::vector<std::shared_ptr<VLRADevice>> devices;
    for (const auto& item : items) devices.push_back(VLRADevice::createWithRemoteDevice(item));
    return devices;
}

std::shared_ptr<pf::Operation> VLRADiscovery::getDeviceListFromRemoteAccess(Completion completion) {
    const std::shared_ptr<VLRAUser> current = user();
    // The user is taken now, not when the operation runs, so a later setUser does not redirect an
    // operation already made.
    if (!current) return nullptr;
    auto operation = std::make_shared<pf::BlockOperation>();
    std::weak_ptr<pf::Operation> weakOperation = operation;
    std::weak_ptr<VLRADiscovery> weakSelf = shared_from_this();
    // Weak references let a queued operation outlive both objects without keeping them. If either
    // is gone by the time it runs, the completion still gets a failure.
    std::weak_ptr<VLRAUser> weakUser = current;
    operation->addExecutionBlock([weakOperation, weakSelf, weakUser, completion] {
        auto self = weakSelf.lock();
        auto user = weakUser.lock();
        if (!self || !user) {
            if (completion) completion(std::nullopt, false);
            return;
        }
        self->fetch(weakOperation.lock(), user, completion);
    });
    return operation;
}

void VLRADiscovery::fetch(const std::shared_ptr<pf::Operation>& operation, const std::shared_ptr<VLRAUser>& user,
                          const Completion& completion) {
    auto done = [&](Devices devices, bool ok) {
        if (completion) completion(std::move(devices), ok);
    };
    if (operation && operation->isCancelled()) return done(std::nullopt, false);
    // Done before the thread is registered or a link is made, so a user who fails the check costs
    // no request.
    if (!user->validateEverything()) return done(std::nullopt, false);
    VLRAThreadRegistration registration;
    if (!user->hasLink()) {
        bool linked = false;
        // The link is made on the main thread while this thread waits for the answer.
        onMainThread([&] { linked = user->link(); });
        if (!linked) {
            // Registration is released before the completion on every path from here on, so the
            // caller's code does not run inside it.
            registration.release();
            return done(std::nullopt, false);
        }
    }
    // result starts as a failure, so only a request that ran and answered 0 gets past the check
    // below.
    uint32_t version = 0, result = 1;
    Kesp::tqDynaByteBuffer blob;
    blob.setCapacity(kRADiscoveryBufferCapacity);
    // The link stays while it is used: a drop meanwhile waits for it.
    const bool used =
        user->withLink([&](Kesp::tqUserCredentialsAuthenticated& link) { result = link.getDeviceList(version, blob); });
    if (!used || result != 0) {
        // A failed request is no empty account.
        registration.release();
        return done(std::nullopt, false);
    }
    Devices devices;
    // An empty answer to a successful request skips the deciphering and is reported as success
    // without devices.
    if (blob.size() > 0) {
        std::vector<Kesp::tqDeviceItem> items;
        const bool secure = secureMode_.load();
        // Secure mode tries the secured key alone. Otherwise the not secured key comes first and
        // the secured one is a second attempt, made only if it is not empty.
        Kesp::tqDynaByteBuffer first = secure ? user->bufferCipherKeySecured() : user->bufferCipherKeyNotSecured();
        bool loaded = Kesp::DeviceList::loadFromBinary(items, blob, &first);
        if (!loaded && !secure) {
            // A list written under the password's key is read with it.
            const Kesp::tqDynaByteBuffer secured = user->bufferCipherKeySecured();
            if (secured.size() > 0) loaded = Kesp::DeviceList::loadFromBinary(items, blob, &secured);
        }
        // A list that no key opens is a failure, so it is not mistaken for an account without
        // devices.
        if (!loaded) {
            registration.release();
            return done(std::nullopt, false);
        }
        devices = remoteDevicessFromVector(items);
    }
    if (devices) {
        // The list carries no address, so only the serial, which is the device ID here, is saved,
        // marked as remote.
        for (const auto& d : *devices)
            VLRADeviceHistory::saveAvailableDeviceInfo(d->zrvDeviceSerial(), std::nullopt, std::nullopt, std::nullopt,
                                                       true);
    }
    registration.release();
    done(std::move(devices), true);
}

void VLRADiscovery::addRemoteDevice(const std::string& deviceId, const std::string& deviceName,
                                    const std::string& hostAddress) {
    auto delegate = delegate_.lock();
    // Without a delegate nobody would receive the device, so none is built.
    if (!delegate) return;
    Kesp::tqDeviceItem item;
    item.deviceIdAsString = deviceId;
    item.deviceFriendlyName = deviceName;
    // The event brings a single name, which fills both the friendly and the commercial one.
    item.deviceCommercialName = deviceName;
    auto device = VLRADevice::createWithRemoteDevice(item);
    // Replaces the loopback address that a new VLRADevice starts with.
    device->setIpAddress(hostAddress);
    delegate->newDeviceDiscovered(device);
}

void VLRADiscovery::updateDeviceWithDevice(const std::string& deviceId, const std::string& deviceName) {
    // The delegate takes the name first and the ID second, the reverse of this method's order.
    // Both are strings, so the compiler would not notice a swap.
    if (auto delegate = delegate_.lock()) delegate->updateDeviceWithDevice(deviceName, deviceId);
}

void VLRADiscovery::removeDevicesForDevice(const std::string& deviceId) {
    if (auto delegate = delegate_.lock()) delegate->removeDeviceForDevice(deviceId);
}

void VLRADiscovery::updateDevicesWithHost(const std::string& hostAddress, const std::string& deviceId) {
    // Here the order is the same on both sides: host address first, then device ID.
    if (auto delegate = delegate_.lock()) delegate->updateDeviceWithHost(hostAddress, deviceId);
}
