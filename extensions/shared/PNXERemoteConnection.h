#pragma once

// The extensions' client of the relay account service: signs one user in
// with e-mail address and password, keeps the user's certificate and private
// key while it lives, fetches the account's devices and publishes them as
// the observable "deviceList". The relay library's application is one per
// process (the library keeps one): every connection of the process uses it.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "extensions/shared/VLEZRVAccessProtocol.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/Value.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"

namespace Kesp {
class RSAKey;
class X509Certificate;
class tqByteBuffer;
struct tqDeviceItem;
}  // namespace Kesp
class KespApplication;
class PNXERemoteDevice;

/// The observable key of `deviceList`.
inline constexpr char kPNXERemoteConnectionDeviceListKey[] = "deviceList";
// The credentials dictionary's keys.
inline constexpr char kPNXERemoteConnectionNameKey[] = "name";
inline constexpr char kPNXERemoteConnectionPasswordKey[] = "password";
// The sign-in's error texts (each an error domain, code 0).
inline constexpr char kPNXERemoteConnectionNoParametersError[] = "Bad parameters, cannot login with nil";
inline constexpr char kPNXERemoteConnectionNoNameError[] = "Bad parameters, cannot login with name = nil";
inline constexpr char kPNXERemoteConnectionNoPasswordError[] = "Bad parameters, cannot login with password = nil";
inline constexpr char kPNXERemoteConnectionNoServerError[] = "Could not connect to server";

class PNXERemoteConnection : public pf::Observable, public std::enable_shared_from_this<PNXERemoteConnection> {
public:
    using Devices = std::vector<std::shared_ptr<PNXERemoteDevice>>;
    using LoginCompletion = std::function<void(bool success, const pf::ErrorPtr& error)>;
    using ListCompletion = std::function<void(const std::optional<Devices>& devices)>;
    using Identity = std::function<void(const Kesp::X509Certificate& certificate, const Kesp::RSAKey& key)>;

    /// The process's library application, started on first use (blocks until its thread runs).
    static std::shared_ptr<KespApplication> startRemoteApplication();
    /// Ends the process's library application (the extension's end); a later use starts a new one.
    static void stopRemoteApplication();

    /// Starts (or takes) the library application and registers the calling thread with it.
    static std::shared_ptr<PNXERemoteConnection> create();
    ~PNXERemoteConnection() override;

    /// The sign-in on the shared background queue; `completion` runs there.
    void logInWithUserInfo(const std::optional<pf::Dictionary>& userInfo, LoginCompletion completion);
    /// The sign-in itself, on the calling thread. A failure's error carries its text, when it has one.
    bool logInWithUserInfo(const std::optional<pf::Dictionary>& userInfo, pf::ErrorPtr* error);

    /// Refreshes the list on the shared background queue; while a refresh
    /// runs, answers the current list at once and starts nothing.
    void getDeviceListWithCompletion(ListCompletion completion);
    /// The current list, as it is now; starts a refresh.
    Devices deviceList();
    /// One fetch on the calling thread, every device recorded in the device
    /// history as a relay device; with `filter`, merged behind `lanDevices`.
    std::optional<std::vector<VLEZRVDevicePtr>> getDeviceListShouldFilterOut(
        bool filter, const std::vector<std::shared_ptr<VLPelloranNetworkItem>>& lanDevices);
    /// The local-network devices, then each remote device no local one has the serial of.
    static std::vector<VLEZRVDevicePtr> filterWANDevices(
        const Devices& remote, const std::vector<std::shared_ptr<VLPelloranNetworkItem>>& lanDevices);

    /// Runs `use` with the certificate and private key, which a sign-out
    /// meanwhile does not take from it; false (and `use` not run) when the
    /// connection has none.
    bool withIdentity(const Identity& use) const;
    /// Ends the connection's library work: the secrets are cleared. The
    /// process's library application keeps running.
    void disconnect();

    bool loadPrivateKeyFromCipheredBuffer(const Kesp::tqByteBuffer& ciphered, const Kesp::tqByteBuffer& key);
    bool loadCertificateFromBuffer(const Kesp::tqByteBuffer& certificate);
    /// None for no items; else one device per item, in order.
    static std::optional<Devices> remoteDevicessFromVector(const std::vector<Kesp::tqDeviceItem>& items);

    /// Whether the private key opened with the password's key (the list opens with the same key).
    bool secureMode() const { return secureMode_.load(); }
    bool isFetching() const { return fetching_.load(); }
    const std::shared_ptr<KespApplication>& remoteApp() const { return remoteApp_; }

    /// "deviceList": the current list (reading it starts a refresh).
    pf::Value valueForKey(const std::string& key) const override;
    std::string className() const override { return "PNXERemoteConnection"; }
    std::string description() const override;

private:
    PNXERemoteConnection();
    /// The account's list through an authenticated link, deciphered; none on
    /// any failure. The library binds a link's objects to the thread that
    /// opens it and hands them to its application thread when that thread
    /// unregisters; freed from another thread later, the link races the
    /// application thread's clean-up of the same connection. So each fetch
    /// opens its own link and closes it on its own thread, still registered.
    std::optional<Devices> fetchDeviceList();
    /// Clears the key buffers and the private key.
    void clearSecrets();

    std::shared_ptr<KespApplication> remoteApp_;
    mutable std::mutex listMutex_;
    Devices currentRemoteDeviceList_;
    std::atomic<bool> fetching_{false};
    std::atomic<bool> secureMode_{false};
    struct UserIdentity;
    mutable std::mutex identityMutex_;  // the identity's pointer and the key buffers
    // Shared with a device connection being set up: a sign-out drops it here
    // without waiting, and the key goes when the last user lets go of it.
    std::shared_ptr<UserIdentity> identity_;
    Kesp::tqDynaByteBuffer bufferCipherKeyNotSecured_;
    Kesp::tqDynaByteBuffer bufferCipherKeySecured_;
};
