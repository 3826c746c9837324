/*
 * Gives a device manager a relay sign-in and at most one current tunnel, and answers the manager's
 * keys for both. A connect request puts a new connection object in the shared slot under the
 * mutex, connects outside the lock, and hands the device its port only if the slot still holds
 * that object. The tunnel leaves the slot when a newer one replaces it, when it is closed
 * outright, or when the observed current device changes away from the tunnel's device.
 */
#include "extensions/shared/VLEDeviceManager+Relay.h"

#include "extensions/shared/NSUserDefaults+ZRVDevicePersistence.h"
#include "extensions/shared/PNXERemoteConnection.h"
#include "extensions/shared/PNXERemoteConnectionLogin.h"
#include "extensions/shared/PNXERemoteDevice.h"
#include "extensions/shared/PNXERemoteDeviceConnection.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyValueObservation.h"

std::shared_ptr<VLEDeviceManagerRelay> VLEDeviceManagerRelay::install(VLEDeviceManager& manager) {
    std::shared_ptr<VLEDeviceManagerRelay> relay(new VLEDeviceManagerRelay());
    relay->remoteLogin_ = PNXERemoteConnectionLogin::create();
    // The relay owns the observation, so a strong reference in its block would keep the relay
    // alive through itself.
    std::weak_ptr<VLEDeviceManagerRelay> weak = relay;
    relay->currentDeviceObservation_ = manager.observe(
        kVLEDeviceManagerCurrentDeviceKey, pf::KeyValueObservingOptionOld | pf::KeyValueObservingOptionNew,
        [weak](pf::Observable*, const pf::Dictionary& change) {
            if (auto self = weak.lock())
                self->currentDeviceChanged(zrvDeviceFromValue(change[pf::kKeyValueChangeOldKey]),
                                           zrvDeviceFromValue(change[pf::kKeyValueChangeNewKey]));
        });
    manager.setAddedMembers(relay);
    return relay;
}

std::shared_ptr<VLEDeviceManagerRelay> VLEDeviceManagerRelay::of(const VLEDeviceManager& manager) {
    // None both when nothing is installed and when the installed members are of another type.
    return std::dynamic_pointer_cast<VLEDeviceManagerRelay>(manager.addedMembers());
}

VLEDeviceManagerRelay::~VLEDeviceManagerRelay() {
    currentDeviceObservation_.reset();
}

std::shared_ptr<PNXERemoteConnection> VLEDeviceManagerRelay::remoteConnection() const {
    // The state decides, so a connection the sign-in may still hold is not handed out in any other
    // state.
    if (remoteLogin_->state() != PNXERemoteConnectionLogin::kSignedIn) return nullptr;
    return remoteLogin_->remoteConnection();
}

std::shared_ptr<PNXERemoteDeviceConnection> VLEDeviceManagerRelay::remoteDeviceConnection() const {
    // The copy keeps the connection, and so its tunnel, alive for the caller even if the slot is
    // refilled meanwhile.
    std::lock_guard lock(mutex_);
    return remoteDeviceConnection_;
}

// The new object takes the slot before it connects, so a later request can overtake one still in
// progress. If B is asked for while A connects, B holds the slot and A's `finishConnection`
// answers false.
std::shared_ptr<PNXERemoteDeviceConnection> VLEDeviceManagerRelay::replaceDeviceConnection(
    const std::shared_ptr<PNXERemoteDevice>& device) {
    auto connection = std::make_shared<PNXERemoteDeviceConnection>(device);
    std::shared_ptr<PNXERemoteDeviceConnection> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(remoteDeviceConnection_, connection);
    }
    // While a background attempt still holds the previous connection, this drops only the slot's
    // reference; the tunnel closes when that job lets go.
    previous.reset();  // closes the previous tunnel, outside the lock
    return connection;
}

// False means either that the connection failed or that it succeeded after losing its slot.
bool VLEDeviceManagerRelay::finishConnection(const std::shared_ptr<PNXERemoteDeviceConnection>& connection) {
    if (!connection->connectionSuccessful()) return false;
    // A connection replaced meanwhile has closed its port: the device keeps the one it has.
    if (remoteDeviceConnection() != connection) return false;
    connection->remoteDevice()->setNewPort(pf::Value(static_cast<long>(connection->mappedPort())));
    return true;
}

bool VLEDeviceManagerRelay::establishConnectionWithRemoteDevice(const std::shared_ptr<PNXERemoteDevice>& device) {
    if (!device) return false;
    auto connection = replaceDeviceConnection(device);
    connection->connectUsingActiveRemoteConnection(remoteConnection());
    return finishConnection(connection);
}

void VLEDeviceManagerRelay::establishConnectionWithRemoteDevice(const std::shared_ptr<PNXERemoteDevice>& device,
                                                                std::function<void(bool connected)> completion) {
    if (!device) {
        // Posted, not called directly, so a caller on the main thread gets its answer after this
        // method has returned, as with a real attempt.
        pf::DispatchQueue::main().async([completion = std::move(completion)] {
            if (completion) completion(false);
        });
        return;
    }
    // The swap and the reading of the sign-in happen on the caller's thread, before the job is
    // queued: the order of the calls decides which device wins, not the order in which the jobs
    // run.
    auto connection = replaceDeviceConnection(device);
    auto signedIn = remoteConnection();
    auto self = shared_from_this();
    // `self` keeps the relay alive until the job ends; `mutable` lets the job release its
    // connection and move the completion on.
    pf::DispatchQueue::global().async([self, connection, signedIn, completion = std::move(completion)]() mutable {
        connection->connectUsingActiveRemoteConnection(signedIn);
        const bool connected = self->finishConnection(connection);
        // The job's reference goes here, so that a replaced connection closes off the main thread.
        connection.reset();
        pf::DispatchQueue::main().async([connected, completion = std::move(completion)] {
            if (completion) completion(connected);
        });
    });
}

void VLEDeviceManagerRelay::disconnectRemoteDevice() {
    // The object stays in the slot and `remoteDeviceConnection` still answers it;
    // `closeRemoteDeviceConnection` is what empties the slot.
    if (auto connection = remoteDeviceConnection()) connection->disconnect();
}

void VLEDeviceManagerRelay::throwAwayRemoteConnection() {
    disconnectRemoteDevice();
    remoteLogin_->logout();
}

void VLEDeviceManagerRelay::closeRemoteDeviceConnection() {
    std::shared_ptr<PNXERemoteDeviceConnection> closed;
    {
        std::lock_guard lock(mutex_);
        closed = std::move(remoteDeviceConnection_);
    }
    closed.reset();  // outside the lock
}

void VLEDeviceManagerRelay::currentDeviceChanged(const VLEZRVDevicePtr& old, const VLEZRVDevicePtr& device) {
    // Setting the same device again leaves its tunnel open. When A gives way to B, a tunnel to A
    // closes, but one already opened to B stays, since its device is not the old one.
    if (old == device) return;
    std::shared_ptr<PNXERemoteDeviceConnection> closed;
    {
        std::lock_guard lock(mutex_);
        // The loopback port leads to the device without credentials: it stays
        // open only while its device is the one in use.
        if (remoteDeviceConnection_ && old && old == remoteDeviceConnection_->remoteDevice())
            closed = std::move(remoteDeviceConnection_);
    }
    closed.reset();  // outside the lock
}

// An empty value says the key is known but nobody is signed in; `nullopt` says the key is unknown,
// and the manager looks further.
std::optional<pf::Value> VLEDeviceManagerRelay::valueForKey(const std::string& key) const {
    if (key == kVLEDeviceManagerRemoteLoginKey) return pf::Value(pf::ObjectPtr(remoteLogin_));
    if (key == kVLEDeviceManagerRemoteConnectionKey) {
        auto connection = remoteConnection();
        return connection ? pf::Value(pf::ObjectPtr(connection)) : pf::Value();
    }
    return std::nullopt;
}

std::vector<std::string> VLEDeviceManagerRelay::keyPathsForValuesAffectingValueForKey(const std::string& key) const {
    if (key == kVLEDeviceManagerRemoteConnectionKey) return {"remoteLogin.state"};
    return {};
}

void startExtensionRelay() {
    installDeviceHistoryForRemoteAccess();
    PNXERemoteConnection::startRemoteApplication();
    auto manager = VLEDeviceManager::sharedManager();
    // A repeated start keeps the installed relay, with its sign-in and tunnel.
    if (!VLEDeviceManagerRelay::of(*manager)) VLEDeviceManagerRelay::install(*manager);
}

void endExtensionRelay() {
    // The tunnel goes first, then the sign-in, and the library under both last. Without installed
    // members only the library is stopped.
    if (auto relay = VLEDeviceManagerRelay::of(*VLEDeviceManager::sharedManager())) {
        relay->closeRemoteDeviceConnection();
        relay->remoteLogin()->logout();
    }
    PNXERemoteConnection::stopRemoteApplication();
}
