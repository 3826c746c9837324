#pragma once

// The extensions' requests to a device's media server: folder listings, new
// folders, the service status and header probes. Each request has a session of its own that
// ends with it. Completions run on the main queue, except the status's,
// which runs on its session's queue.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "extensions/shared/VLEBaseItem.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "extensions/shared/VLEUTIUtilities.h"
#include "extensions/shared/VLEZRVAuthenticationInfo.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLSession.h"

/// A listing whose reply does not parse or does not say OK (code 0).
inline constexpr char VLEListingErrorDomain[] = "VLEListingErrorDomain";
/// The folder a root listing shows.
inline constexpr char kVLEListingRootPath[] = "/static/Data";

class VLEZRVOperationPerformer : public pf::Object, public std::enable_shared_from_this<VLEZRVOperationPerformer> {
public:
    using Authentication = std::shared_ptr<const VLEZRVAuthenticationInfo>;
    using Items = std::vector<std::shared_ptr<VLEBaseItem>>;
    using ListingCompletion = std::function<void(const std::string& folderPath, const std::optional<Items>& items,
                                                 const pf::ErrorPtr& error)>;
    using ReplyCompletion =
        std::function<void(const std::string& path, const pf::Value& reply, const pf::ErrorPtr& error)>;
    using StatusCompletion = std::function<void(const pf::Value& reply)>;
    using HeadersCompletion = std::function<void(const std::string& path,
                                                 const std::optional<pf::Dictionary>& headerFields,
                                                 const pf::ErrorPtr& error)>;

    static std::shared_ptr<VLEZRVOperationPerformer> create();

    /// Given by the owner; a listing without one types its files with a new one.
    std::shared_ptr<VLEUTIUtilities> utiUtility;
    /// Given by the owner, for the transfers.
    std::shared_ptr<VLEFileOperationUtils> fileOperationUtility;

    /// The folder's entries (the root's without an item): folders first,
    /// then files, each by name ignoring case. The completion's path is the
    /// item's url (or the root) as it was.
    void fetchFolderHierarchyForItem(const std::shared_ptr<VLEBaseItem>& item, const Authentication& authentication,
                                     ListingCompletion completion);
    /// Makes the folder; the device's refusal comes back as a
    /// VLECreateFolderErrorDomain error with its fail code.
    void createNewfolderWithPath(const std::string& path, const Authentication& authentication,
                                 ReplyCompletion completion);
    /// The completion with the decoded path, the reply and the device's
    /// failure; a reply that is no dictionary is a failure of code 0.
    static void interpretCreateFolderResponseForPath(const std::string& path, const pf::Value& info,
                                                     const ReplyCompletion& completion);
    /// "serviceStatus.psp" at the address (scheme and host). A running one
    /// is cancelled first and completes with the empty dictionary; no reply
    /// gives the empty dictionary, a reply that is not JSON none.
    void serviceStatusRequestWithIP(const std::string& address, const Authentication& authentication,
                                    StatusCompletion completion);

    /// The response header fields of the device file at the path; its body
    /// is never read. The completion gets the path as given.
    void performHEADRequestForItem(const std::string& path, const Authentication& authentication,
                                   HeadersCompletion completion);
    /// "Basic " and the Base64 of "user:password" in UTF-8.
    static std::string authorizationStringForUser(const std::string& user, const std::string& password);
    /// A new session of the default configuration.
    static std::shared_ptr<pf::URLSession> fetchDataSession();
    /// The listing reply's "data" as items, UTIs set from their titles.
    static Items itemsFromListingData(const pf::Value& data, VLEUTIUtilities& utilities);

    std::shared_ptr<pf::URLSessionDataTask> currentPingTask() const;
    std::string className() const override { return "VLEZRVOperationPerformer"; }

private:
    VLEZRVOperationPerformer() = default;
    static void authorize(pf::URLRequest& request, const Authentication& authentication);

    mutable std::mutex pingMutex_;
    std::weak_ptr<pf::URLSessionDataTask> currentPingTask_;
};
