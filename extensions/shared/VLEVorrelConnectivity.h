#pragma once

// The extensions' client of the hosted pass-through service: fetches the
// user's agents list over HTTPS, makes a pass-through device of each agent,
// records each in the device history (so the file provider can reach it) and
// announces the list. The list and the retrieving flag change on the main
// thread only. The password is held in memory only and never logged.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "extensions/shared/VLERemoteDeviceItem.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Observable.h"

namespace pf {
class URLSessionDataTask;
}

inline constexpr char kVLEVorrelConnectivityDevicesKey[] = "devices";
inline constexpr char kVLEVorrelConnectivityRetrievedDevicesKey[] = "retrievedDevices";

class VLEVorrelConnectivity : public pf::Observable, public std::enable_shared_from_this<VLEVorrelConnectivity> {
public:
    using Devices = std::vector<std::shared_ptr<VLERemoteDeviceItem>>;
    using Completion = std::function<void(const std::optional<Devices>& devices, const pf::ErrorPtr& error)>;

    /// `initWithUser:andPassword:`: no devices, not retrieving, the agents endpoint set.
    static std::shared_ptr<VLEVorrelConnectivity> create(std::string user, std::string password);
    ~VLEVorrelConnectivity() override;

    /// Sets the agents endpoint again from the service's host setting.
    void retrieveConnectionData();
    /// Fetches the list; a fetch under way is cancelled (its block gets the
    /// cancellation error). The block, which may be empty, runs on the main thread.
    void updateDevicesListWithCompletion(Completion completion);

    /// None while a fetch is under way; else a copy of the list.
    std::optional<Devices> retrievedDevices() const;
    /// None while a fetch is under way; else those whose last message is at most 300 s old.
    std::optional<Devices> onlineDevices() const;
    /// The retrieved devices without those whose serial one of the local devices has.
    std::optional<Devices> onlineFilteredDevicesWithLocalDevices(
        const std::vector<VLEZRVDevicePtr>& localDevices) const;

    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    const std::string& connectionAPIPath() const { return connectionAPIPath_; }
    Devices devices() const { return devices_; }
    std::shared_ptr<pf::URLSessionDataTask> fetchDevicesTask() const;
    bool isRetrieving() const { return retrieving_; }

    /// The agents endpoint: the service's scheme and host with "/vorrel/passthrough/agents".
    static std::string agentsEndpoint();

    pf::Value valueForKey(const std::string& key) const override;
    std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override;
    std::string className() const override { return "VLEVorrelConnectivity"; }
    /// Names the user, never the password.
    std::string description() const override;

    VLEVorrelConnectivity(std::string user, std::string password);

private:
    void setDevices(Devices devices);
    void finishFetch(unsigned long fetch, std::optional<Devices> devices, pf::ErrorPtr error, Completion completion);

    std::string user_;
    std::string password_;
    std::string connectionAPIPath_;
    Devices devices_;
    bool retrieving_ = false;
    mutable std::mutex taskMutex_;
    std::shared_ptr<pf::URLSessionDataTask> fetchDevicesTask_;
    /// Counts fetches, so a cancelled one leaves the flag and the list to the newer one.
    unsigned long fetch_ = 0;
};
