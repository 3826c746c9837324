/*
 * Opens the tunnel to a relay device and keeps the port through which its web service is reached.
 * The signed-in connection lends its certificate and key, one attempt at a time runs under the
 * mutex, and the outcome lands in two atomics that can be read without that lock.
 */
#include "extensions/shared/PNXERemoteDeviceConnection.h"

#include <string>

#include "app/remoteaccess/VLRADeviceConnection.h"
#include "app/remoteaccess/VLRAThreadRegistration.h"
#include "extensions/shared/PNXERemoteConnection.h"
#include "extensions/shared/PNXERemoteDevice.h"

PNXERemoteDeviceConnection::PNXERemoteDeviceConnection(std::shared_ptr<PNXERemoteDevice> device)
    : remoteDevice_(std::move(device)) {}

PNXERemoteDeviceConnection::~PNXERemoteDeviceConnection() {
    // The client and its thread are library objects: let go of them registered.
    VLRAThreadRegistration registration;
    connection_.cleanup();
}

void PNXERemoteDeviceConnection::connectUsingActiveRemoteConnection(
    const std::shared_ptr<PNXERemoteConnection>& connection) {
    // Stays false when there is no connection or when `withIdentity` does not run the callback, so
    // a missing identity is recorded as a failure.
    bool ok = false;
    if (connection) {
        connection->withIdentity([&](const Kesp::X509Certificate& certificate, const Kesp::RSAKey& key) {
            ok = establishConnectionWithCertificate(certificate, key, kConnectionMask);
        });
    }
    connectionSuccessful_.store(ok);
}

bool PNXERemoteDeviceConnection::establishConnectionWithCertificate(const Kesp::X509Certificate& certificate,
                                                                    const Kesp::RSAKey& key, uint32_t connectionType) {
    if (!remoteDevice_) return false;
    std::lock_guard lock(connectionMutex_);
    VLRAThreadRegistration registration;
    std::string lanAddress;
    const uint16_t port = VLRADeviceConnection::connectToWebPort(remoteDevice_->ID(), connectionType, certificate, key,
                                                                 connection_, lanAddress);
    // A failed attempt stores 0 over the port of an earlier one. Only a local network hit changes
    // the device's address; a tunnel leaves it as it was.
    mappedPort_.store(port);
    if (port != 0 && !lanAddress.empty()) remoteDevice_->setIpAddress("http://" + lanAddress);
    return port != 0;
}
