#pragma once

// Which calls the device in use offers ("getAPIVersions.psp"). The
// extensions ask one thing of it: whether the device creates folders, which
// decides whether the folder screens offer "New Folder". Replies arrive on
// their session's queue; the list is put in place on the main thread, where
// its change is announced.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/connection/VLAPIVersionsManager.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/URL.h"

/// The observable key of `availableAPIs`.
inline constexpr char kVLEAPIVersionsManagerAvailableAPIsKey[] = "availableAPIs";

class VLEAPIVersionsManager : public pf::Observable, public std::enable_shared_from_this<VLEAPIVersionsManager> {
public:
    using APIList = std::vector<std::shared_ptr<VLAPIItem>>;
    /// Runs on the main thread once a reply (or its absence) has been dealt with.
    using Handled = std::function<void()>;
    static constexpr char kEndpoint[] = "getAPIVersions.psp";

    /// The process's one manager, made on first use.
    static std::shared_ptr<VLEAPIVersionsManager> sharedInstance();
    /// Tests: forget the instance.
    static void resetSharedInstance();
    VLEAPIVersionsManager(const VLEAPIVersionsManager&) = delete;
    VLEAPIVersionsManager& operator=(const VLEAPIVersionsManager&) = delete;

    /// None before the first answer and after a request that got no reply.
    std::shared_ptr<const APIList> availableAPIs() const;

    /// Asks the extension's current device.
    void getAPIVersions(Handled handled = {});
    /// Asks the device at the address (scheme included).
    void getAPIVersionsForZRVWithAddress(std::string_view address, Handled handled = {});

    /// Whether the list names the call: its name up to the first ".psp", exactly, case included.
    bool isSupportedAPI(std::string_view call) const;
    /// No without a list.
    bool isCreateFolderSupported() const;

    /// "availableAPIs": the names, none without a list.
    pf::Value valueForKey(const std::string& key) const override;
    std::string className() const override { return "VLEAPIVersionsManager"; }

private:
    VLEAPIVersionsManager() = default;
    void request(const pf::URLPtr& url, Handled handled);
    void setAvailableAPIs(std::shared_ptr<const APIList> list);

    mutable std::mutex listMutex_;
    std::shared_ptr<const APIList> availableAPIs_;
};
