#pragma once

// The file provider: serves the device files the document picker handed out
// (DEVICES/<device serial>/<folder path>/<name> in the shared storage). An
// absent file is downloaded from its device on opening; a changed one is
// uploaded back into its device folder; an evicted one leaves a placeholder.
// The device is reached on the local network first, then either through the
// relay account (a device last listed there) or through the hosted
// pass-through service, never both, with what the other processes stored:
// the device history, the user names in the app-group defaults and the
// passwords in the shared keychain, read afresh for every operation.
//
// Each operation runs on a thread of its own and waits there for its
// requests: the main thread is never needed, so a call made on it cannot
// deadlock. Operations that go through the relay take turns, so that one
// operation's end never closes another's tunnel. A change whose upload fails
// stays pending in an app-group list until an upload succeeds.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "extensions/shared/VLEFileOperationUtils.h"
#include "extensions/shared/VLEZRVOperationPerformer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/system/FileProviderExtension.h"

class PNXERemoteConnection;
class PNXERemoteDeviceConnection;
class Reachability;
namespace pf {
class AnalyticsTracker;
}

/// The app-group setting of how long a change waits for its upload, in seconds.
inline constexpr char kVLEFileProviderChangeWaitLimitKey[] = "VLEFileProviderChangeWaitLimit";
/// The app-group setting of the longest an opening waits for its download, in seconds.
inline constexpr char kVLEFileProviderOpenWaitLimitKey[] = "VLEFileProviderOpenWaitLimit";
/// The app-group setting of the analytics property the change events go to.
inline constexpr char kVLEFileProviderAnalyticsPropertyKey[] = "VLEFileProviderAnalyticsProperty";

class VLEFileProvider : public pf::FileProviderExtension, public VLEZRVOperationUploadDelegate {
public:
    /// The upload's idle limit and 30 s more: the longest a change waits for its report.
    static constexpr double kDefaultChangeWaitLimit = 90;
    /// The longest an opening waits for its download by default: a file of
    /// some GiB over a slow network still comes, a device that trickles does not hold the user.
    static constexpr double kDefaultOpenWaitLimit = 600;
    /// A status probe's report is never lost; this bounds a wait for one that would be.
    static constexpr double kProbeWaitLimit = 180;

    /// The way to a device: no address when it was not reached.
    struct Reach {
        std::optional<std::string> address;
        std::optional<std::string> user;
        std::optional<std::string> password;
    };
    using ReachCompletion = std::function<void(const Reach& reach)>;
    using Flag = std::function<void(bool yes)>;
    using AddressCompletion = std::function<void(const std::optional<std::string>& address)>;

    /// `init`: the storage folder made, and the pending uploads retried in the
    /// background, then again whenever the network comes back (on the calling
    /// thread's run loop).
    static std::shared_ptr<VLEFileProvider> create();
    ~VLEFileProvider() override;

    std::shared_ptr<VLEFileOperationUtils> fileOperationUtils();
    std::shared_ptr<VLEZRVOperationPerformer> operationPerformer();
    std::shared_ptr<pf::AnalyticsTracker> tracker() const;
    std::shared_ptr<PNXERemoteConnection> remoteConnection() const;
    std::shared_ptr<PNXERemoteDeviceConnection> remoteDeviceConnection() const;

    void providePlaceholderAtURL(const pf::URLPtr& url, Completion completion) override;
    void startProvidingItemAtURL(const pf::URLPtr& url, Completion completion) override;
    void itemChangedAtURL(const pf::URLPtr& url) override;
    void stopProvidingItemAtURL(const pf::URLPtr& url) override;
    /// Lets running uploads end (within the change wait's bound), then closes the relay connection.
    void extensionWillEnd() override;

    pf::Dictionary operationInfoForFileAtURL(const pf::URL& url);
    /// The completion runs on a thread of the provider's, never main.
    void availableAlternativeForDeviceWithInfo(const pf::Dictionary& info, ReachCompletion completion);
    void pingWiFiForAddress(const std::optional<std::string>& address, Flag result);
    void pingVorrel(const std::optional<std::string>& address, const std::optional<std::string>& user,
                    const std::optional<std::string>& password, Flag result);
    void getRemoteDeviceWithSerial(const std::optional<std::string>& serial, AddressCompletion completion);
    void findRemoteDevice(const std::string& serial, AddressCompletion completion);
    void disconnectRemoteConnection();
    pf::Dictionary vorrelAuthenticationData() const;
    pf::Dictionary remoteAuthenticationData() const;

    /// Uploads every pending change whose file is there, one after another, on the calling thread.
    void retryPendingUploads();
    double changeWaitLimit() const;
    double openWaitLimit() const;

    // Upload reports: nothing to do (the provider is nobody's delegate).
    void multipartUploadToPathDidFinishUploadingFromURL(const std::string&, const pf::URLPtr&) override {}
    void multipartUploadToPathDidFailUploadingFromURL(const std::optional<std::string>&, const pf::URLPtr&,
                                                      const pf::ErrorPtr&) override {}

    std::string className() const override { return "VLEFileProvider"; }

private:
    VLEFileProvider();
    std::shared_ptr<VLEFileProvider> self() { return std::static_pointer_cast<VLEFileProvider>(shared_from_this()); }

    // ---- the three ways (+Reach.cpp), each on the calling thread
    Reach reachDevice(const pf::Dictionary& info, std::unique_lock<std::mutex>& relayTurn);
    bool probeStatus(const std::string& address, const std::shared_ptr<const VLEZRVAuthenticationInfo>& auth);
    std::optional<std::string> relayAddressForSerial(const std::string& serial);

    // ---- opening (VLEFileProvider.cpp)
    pf::ErrorPtr provideItem(const pf::URLPtr& url);
    pf::ErrorPtr placeDownloadedFile(const pf::URLPtr& location, const pf::URL& item);

    // ---- changes (+Changes.cpp)
    /// Reaches the device and uploads the file as it is now; a success clears
    /// the pending entry only when `change` is still its latest.
    bool uploadChangedItem(const pf::URLPtr& url, const pf::Dictionary& info, long change);
    void retryPendingUploadsInBackground();
    void retryPendingUploadsWhenReachable();
    /// Counts an upload of the path by this process; false (nothing counted)
    /// when one runs already, unless `evenWhenRunning`.
    bool beginUploading(const std::string& path, bool evenWhenRunning);
    void endUploading(const std::string& path);

    /// Counts work that must end before the process does (uploads and their retries).
    void beginWork();
    void endWork();

    mutable std::mutex mutex_;  // guards the fields below
    std::shared_ptr<VLEFileOperationUtils> fileOperationUtils_;
    std::shared_ptr<VLEZRVOperationPerformer> operationPerformer_;
    std::shared_ptr<pf::AnalyticsTracker> tracker_;
    std::shared_ptr<PNXERemoteConnection> remoteConnection_;
    std::shared_ptr<PNXERemoteDeviceConnection> remoteDeviceConnection_;
    std::multiset<std::string> uploading_;
    // A background pass over the pending list runs; another was asked for meanwhile.
    bool scanning_ = false;
    bool scanAgain_ = false;
    std::shared_ptr<Reachability> reachability_;
    std::shared_ptr<void> reachabilityObserver_;
    long activeWork_ = 0;
    std::condition_variable workEnded_;

    std::mutex relayTurns_;  // held by an operation from its relay attempt to its end
    const std::shared_ptr<pf::DispatchQueue> reportQueue_;
};
