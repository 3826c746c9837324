#pragma once

// The calls of a device's media server that name the device's address and
// credentials themselves, apart from the connected device: folder listings,
// new folders, the service status and uploads run one after the other.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLSession.h"

class VLEBaseItem;
class VLEFolderItem;
class VLEZRVAuthenticationInfo;
class VLUploadFileInfo;
class VLUploadOperation;
class VLUploadOperationDelegate;

inline constexpr char kVLZRVListingTopPath[] = "/static/Data";

class VLZRVOperationsPerformer : public pf::KeyValueObserver,
                                 public pf::URLSessionDelegate,
                                 public std::enable_shared_from_this<VLZRVOperationsPerformer> {
public:
    using Items = std::vector<std::shared_ptr<VLEBaseItem>>;
    /// Folder path, the items (none on a failure or a refusal), the error.
    using ListingCompletion =
        std::function<void(const std::string& path, const std::optional<Items>& items, const pf::ErrorPtr& error)>;
    /// The decoded path, the parsed answer, the error.
    using FolderCompletion =
        std::function<void(const std::string& path, const pf::Value& answer, const pf::ErrorPtr& error)>;
    using StatusCompletion = std::function<void(const pf::Value& answer)>;

    static std::shared_ptr<VLZRVOperationsPerformer> create();
    ~VLZRVOperationsPerformer() override;

    /// Queues an upload (the device asked first whether it has the file) and returns its name.
    std::string uploadFileWithInfo(const VLUploadFileInfo& info,
                                   const std::weak_ptr<VLUploadOperationDelegate>& delegate);
    std::size_t uploadOperationsCount() const;
    std::vector<std::shared_ptr<VLUploadOperation>> uploadOperations() const;
    /// The operations whose device address contains `address`; none for no address.
    std::vector<std::shared_ptr<VLUploadOperation>> uploadOperationsForDevice(
        const std::optional<std::string>& address) const;
    void cancelOperationWithName(const std::string& name);

    /// Lists a folder (the top without an item). The completion runs on the main queue.
    void fetchFolderHierarchyForItem(const std::shared_ptr<VLEFolderItem>& item, const std::string& deviceAddress,
                                     const std::shared_ptr<VLEZRVAuthenticationInfo>& authentication,
                                     ListingCompletion completion);
    /// The completion runs on the main queue.
    void createNewFolderWithPath(const std::string& path, const std::string& deviceAddress,
                                 const std::shared_ptr<VLEZRVAuthenticationInfo>& authentication,
                                 FolderCompletion completion);
    static void interpretNewFolderResponseForPath(const std::string& path, const pf::Value& info,
                                                  const FolderCompletion& completion);
    /// "serviceStatus.psp" of "http://" + IP; an empty dictionary on any failure.
    /// The completion runs on the session's queue.
    void serviceStatusRequestWithIP(const std::string& IPAddress,
                                    const std::shared_ptr<VLEZRVAuthenticationInfo>& authentication,
                                    StatusCompletion completion);

    /// Folders (sorted by name, case ignored) before files (the same).
    static Items interpretFileFetchResponse(const std::shared_ptr<VLEFolderItem>& item, const pf::Value& data);
    static std::string authorizationStringForUser(const std::string& user, const std::string& password);

    const std::shared_ptr<pf::OperationQueue>& operationsQueue() const { return queue_; }

    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

private:
    VLZRVOperationsPerformer();

    std::shared_ptr<pf::OperationQueue> queue_;
    mutable std::mutex mutex_;  // guards what follows
    std::vector<std::shared_ptr<VLUploadOperation>> uploads_;
    std::shared_ptr<pf::URLSessionDataTask> fetchFolderTask_;
    std::shared_ptr<pf::URLSessionDataTask> currentPingTask_;
};
