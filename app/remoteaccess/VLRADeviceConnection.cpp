/*
 * Opens a connection to one remote device and works out the port that leads to its web server.
 * connectToDeviceWithUser wraps the attempt in an operation, which goes through
 * establishConnectionWithCertificate to connectToWebPort and writes the resulting port and address
 * back into the VLRADevice. One mutex guards the device pointer for short moments, the other is
 * held for a whole attempt. The object is entered in the callback registry at creation and taken
 * out on disconnecting or destruction.
 */
#include "app/remoteaccess/VLRADeviceConnection.h"

#include "app/remoteaccess/VLCallBackLink.h"
#include "app/remoteaccess/VLRADevice.h"
#include "app/remoteaccess/VLRAThreadRegistration.h"
#include "app/remoteaccess/VLRAUser.h"
#include "platform/foundation/BlockOperation.h"
#include "relay/connect/autoconnect/tqAutoRemoteClient.h"
#include "relay/connect/autoconnect/tqRemoteAutoConnect.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/tqPlatformAbstractionLayer/tqTweaks.h"

namespace {
constexpr const char* kRegistryName = "VLRADeviceConnection";
}

std::shared_ptr<VLRADeviceConnection> VLRADeviceConnection::create(std::shared_ptr<VLRADevice> device) {
    std::shared_ptr<VLRADeviceConnection> c(new VLRADeviceConnection());
    // The registry is given a raw pointer, so the entry has to be deleted before the object goes;
    // the destructor sees to that.
    VLCallBackLink::registryFor(kRegistryName)->addCallBackCall(kErrorCallbackName, c.get(), "v@:", "shouldDisconnect");
    c->remoteDevice_ = std::move(device);
    return c;
}

VLRADeviceConnection::~VLRADeviceConnection() {
    VLCallBackLink::registryFor(kRegistryName)->deleteCallBackCall(this);
    // connection_ goes with the object: client, tunnel, mapped port and dispatch thread.
}

std::shared_ptr<VLRADevice> VLRADeviceConnection::remoteDevice() const {
    std::lock_guard<std::mutex> l(deviceMutex_);
    return remoteDevice_;
}

int32_t VLRADeviceConnection::connectionType() const {
    // An attempt in progress holds this mutex until it ends, so the call can block for as long as
    // connecting takes.
    std::lock_guard<std::mutex> l(connectionMutex_);
    return connection_.connectionType;
}

std::shared_ptr<pf::Operation> VLRADeviceConnection::connectToDeviceWithUser(const std::shared_ptr<VLRAUser>& user,
                                                                             Completion completion) {
    if (!user || !remoteDevice()) return nullptr;
    auto operation = std::make_shared<pf::BlockOperation>();
    // The operation owns the block, so a strong pointer captured in it would form a cycle and
    // neither would be freed.
    std::weak_ptr<pf::Operation> weakOperation = operation;
    // What the operation holds; let go on the queue's thread as soon as it ran,
    // so a finished operation keeps no tunnel alive.
    struct Job {
        std::shared_ptr<VLRADeviceConnection> self;
        std::shared_ptr<VLRAUser> user;
        Completion completion;
    };
    auto job = std::make_shared<Job>(Job{shared_from_this(), user, std::move(completion)});
    operation->addExecutionBlock([weakOperation, job] {
        auto done = [&](bool ok) {
            if (job->completion) job->completion(ok);
        };
        auto op = weakOperation.lock();
        // Cancelling is looked at only here; once the attempt has started it runs to its end and
        // reports its real result.
        if (op && op->isCancelled()) {
            done(false);
            *job = Job{};
            return;
        }
        VLRAThreadRegistration registration;
        const bool ok = job->self->establishConnectionWithCertificate(job->user->userCertificate(),
                                                                      job->user->privateKey(), kConnectionMask);
        auto device = job->self->remoteDevice();
        // Port and success flag are stored before the completion runs, so the completion can
        // already read the device's address and port.
        if (ok && device) device->setNewPort(pf::Value(static_cast<long>(job->self->mappedPort())));
        job->self->connectionSuccessful_.store(ok);
        done(ok);
        *job = Job{};  // a last reference frees the connection here, while the thread is registered
        registration.release();
    });
    return operation;
}

bool VLRADeviceConnection::establishConnectionWithCertificate(const Kesp::X509Certificate& certificate,
                                                              const Kesp::RSAKey& key, uint32_t connectionType) {
    // This local reference keeps the device alive through the attempt, even if disconnect() clears
    // remoteDevice_ meanwhile.
    const std::shared_ptr<VLRADevice> device = remoteDevice();
    if (!device) return false;
    std::lock_guard<std::mutex> l(connectionMutex_);
    std::string lanAddress;
    mappedPort_.store(connectToWebPort(device->ID(), connectionType, certificate, key, connection_, lanAddress));
    rac_ = connection_.client;
    // Only a local network connection yields an address. A tunnel leaves the device's address as
    // it was, which is loopback unless it was set before.
    if (!lanAddress.empty()) device->setIpAddress(lanAddress);
    return mappedPort_.load() != 0;
}

uint16_t VLRADeviceConnection::connectToWebPort(const std::string& deviceId, uint32_t connectionType,
                                                const Kesp::X509Certificate& certificate, const Kesp::RSAKey& key,
                                                Kesp::tqRemoteConnection& connection, std::string& lanAddress) {
    Kesp::DeviceID id;
    if (!id.fromString(deviceId)) return 0;
    // The allowed methods travel as a named tweak and not as an argument of the calls below, so it
    // must be set before them. The app's mask 11 is 1 + 2 + 8: direct, relay and LAN.
    Kesp::tqTweaks::set(Kesp::tqRemoteAutoConnect::kTweakName, static_cast<int32_t>(connectionType));
    Kesp::tqRemoteConnectionCapabilities caps;
    caps.capabilities = 0;
    caps.allowedCapabilities = 255;
    // A query that succeeds but finds no capabilities also ends here, with port 0 as the sign of
    // failure.
    if (Kesp::tqRemoteAutoConnect::getConnectCapabilities(kCapabilityName, id, caps) != 0 || caps.capabilities == 0)
        return 0;
    if (Kesp::tqRemoteAutoConnect::autoConnect(id, caps, connection, certificate, key) != 0) return 0;
    switch (connection.connectionType) {
        case Kesp::tqRemoteAutoConnect::kDirect:
        case Kesp::tqRemoteAutoConnect::kRelay:
            return connection.client != nullptr ? connection.client->mapRemotePortToLocalPort(kDeviceWebPort, 0) : 0;
        case Kesp::tqRemoteAutoConnect::kLan:
            // No port is mapped here: the caller needs this address together with port 80 to reach
            // the device.
            lanAddress = caps.lanAddress.toString();
            return kDeviceWebPort;
        // A connection of any other type counts as a failure, although autoConnect reported
        // success.
        default:
            return 0;
    }
}

std::shared_ptr<pf::Operation> VLRADeviceConnection::disconnectBlockOperation() {
    VLCallBackLink::registryFor(kRegistryName)->deleteCallBackCall(this);
    // The work is done while the operation is being made, so it takes effect even if the operation
    // never runs.
    disconnect();
    return pf::BlockOperation::blockOperationWithBlock([] {});
}

void VLRADeviceConnection::disconnect() {
    std::lock_guard<std::mutex> l(deviceMutex_);
    // Lets go of the device only; the tunnel stays open in connection_. Afterwards
    // connectToDeviceWithUser returns null and establishConnectionWithCertificate returns false.
    remoteDevice_.reset();
}

void VLRADeviceConnection::shouldDisconnect() {
    if (auto delegate = delegate_.lock()) delegate->deviceEncounteredConnectionError();
}
