#pragma once

// What the web-service request classes ask of their neighbours, as narrow
// interfaces: the connection manager and the API-version gates (subsystem 5),
// the metadata filters (subsystem 18), the analytics tracker (subsystem 2) and
// the log. The owners of those implement them and install them at launch;
// tests install recording fakes. Until something is installed the app is
// connected to nothing, no gate is open, no filter is set, and events and log
// lines go nowhere.

#include <functional>
#include <memory>
#include <optional>
#include <string>

class VLWebServiceLink;
class VLBaseWebServiceAPI;

/// The connection manager's view of the device in use.
class VLWebServiceConnection {
public:
    virtual ~VLWebServiceConnection() = default;
    /// The device's address; empty when there is none.
    virtual std::string pelloranIPAddress() const { return {}; }
    /// The phone's Wi-Fi address with its last part "1", or "192.168.0.1" without Wi-Fi.
    virtual std::string reachabilityIPAddress() const { return "192.168.0.1"; }
    virtual bool isConnectedToNASDevice() const { return false; }
    /// 7 second NAS kind, 3 NAS, 6/4/5/2 wireless-drive generations, 1 other wireless device, 0 none.
    virtual long connectedZRVType() const { return 0; }
    virtual bool isBrisolaDevice() const { return false; }
    virtual bool isQuillonDevice() const { return false; }
    virtual bool isMarrowindDevice() const { return false; }
    virtual bool isTessalyDevice() const { return false; }
    virtual bool isMarrowind2Device() const { return false; }
    virtual bool firmwareIsEqualOrGreaterThanQiullon() const { return false; }
    /// The firmware revision for log lines ("NC" when not known).
    virtual std::string revisionVersionWithPicVersion() const { return "NC"; }
};

/// The gates that say which endpoints the device offers.
class VLWebServiceFeatureGates {
public:
    virtual ~VLWebServiceFeatureGates() = default;
    virtual bool isMetadataFilteringSupported() const { return false; }
    virtual bool isGetQuillonVideosSupported() const { return false; }
    virtual bool isGetQuillonPhotosSupported() const { return false; }
    virtual bool isGetDocumentsSupported() const { return false; }
};

/// The user's metadata filters.
class VLWebServiceFilters {
public:
    virtual ~VLWebServiceFilters() = default;
    /// The selected filters of a type (1 videos, 2 music, 3 photos, 4
    /// documents) as one escaped argument, none when nothing is selected.
    virtual std::optional<std::string> formatedArgumentForSelectedFilters(long filterType) {
        (void)filterType;
        return std::nullopt;
    }
    virtual std::string currentLanguageID() const { return "en-US"; }
    /// Forgets the saved filter selections of a type.
    virtual void clearAllFiltersForType(long filterType) { (void)filterType; }
};

/// The analytics tracker.
class VLWebServiceAnalytics {
public:
    virtual ~VLWebServiceAnalytics() = default;
    virtual void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                           std::optional<long> value) {
        (void)category, (void)action, (void)label, (void)value;
    }
};

/// The services the request classes use, installed once and read on the main thread.
struct VLWebServiceEnvironment {
    std::shared_ptr<VLWebServiceConnection> connection;
    std::shared_ptr<VLWebServiceFeatureGates> gates;
    std::shared_ptr<VLWebServiceFilters> filters;
    std::shared_ptr<VLWebServiceAnalytics> analytics;
    /// Receives each finished log line with its level and context.
    std::function<void(long level, long context, const std::string& line)> log;
    /// Makes the link that runs a request object's engine requests.
    std::function<std::unique_ptr<VLWebServiceLink>(std::weak_ptr<VLBaseWebServiceAPI> owner)> makeLink;

    /// A copy of the installed services, every member set (defaults where none was installed).
    static VLWebServiceEnvironment current();
    /// Installs services; missing members take their defaults.
    static void install(VLWebServiceEnvironment environment);
};
