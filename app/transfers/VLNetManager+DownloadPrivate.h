#pragma once

// What the download parts of the network manager share: the facts of the
// connection they read (selected agent, remote NAS, the device's UID), the
// store context rule, and the request and item-dictionary accessors.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/VLServiceProvider.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/transfers/VLDownloadItem.h"
#include "platform/foundation/Value.h"
#include "platform/store/ManagedObjectContext.h"

class VLBaseItem;
class VLDummyActivityItem;
class VLPelloranAppDelegate;

/// Connection and application facts the downloads read; tests replace it.
class VLTransferEnvironment {
public:
    virtual ~VLTransferEnvironment() = default;
    /// The selected hosted agent's ID; none without an agent.
    virtual std::optional<std::string> selectedAgentID() const = 0;
    /// A hosted agent or a relay device is selected.
    virtual bool isCommunicatingWithRemoteNAS() const = 0;
    virtual bool isConnectedToNASDevice() const = 0;
    virtual bool isBrisolaDevice() const = 0;
    /// The device's service answers (the connection manager's `serviceOK` is not 0).
    virtual bool serviceOK() const = 0;
    virtual std::optional<std::string> currentDeviceUID() const = 0;
    virtual bool isApplicationInBackground() const = 0;
};

/// The application's own TransferEnvironment, installed by the composition.
class VLTransferAppEnvironment : public VLTransferEnvironment {
public:
    std::optional<std::string> selectedAgentID() const override;
    bool isCommunicatingWithRemoteNAS() const override;
    bool isConnectedToNASDevice() const override;
    bool isBrisolaDevice() const override;
    bool serviceOK() const override;
    std::optional<std::string> currentDeviceUID() const override;
    bool isApplicationInBackground() const override;
};
using VLTransferEnvironmentProvider = VLServiceProvider<VLTransferEnvironment>;

/// The installed environment, or the landed managers' answers.
std::shared_ptr<VLTransferEnvironment> transferEnvironment();

namespace vltransfer {

using Context = pf::ManagedObjectContextPtr;

inline constexpr char kItemKey[] = "item";
inline constexpr char kSizeKey[] = "size";
inline constexpr char kDownloadStartedOnWANKey[] = "downloadStartedOnWAN";
inline constexpr long kCameraRollImageTag = 1050;
inline constexpr long kOtherImageTag = 1051;
inline constexpr long kContentTypeVideo = 1;
inline constexpr long kContentTypeMusic = 2;

std::shared_ptr<VLPelloranAppDelegate> app();
/// Runs `work` with the main context on the main thread, else inside the
/// threaded context's queue (waiting); nothing without an object store.
void inContext(const std::function<void(const Context&)>& work);
/// Saves as the context rule says; false (logged with `failure`) when the main context fails.
bool saveRecords(const Context& context, const char* failure);
/// The records of the entity matching the predicate, oldest first; none after a failed fetch (logged).
std::optional<std::vector<VLNetManager::RecordPtr>> fetch(const Context& context, const char* entity,
                                                          std::optional<pf::Predicate> predicate,
                                                          std::size_t limit = 0);
/// Whether a record matches, counted with a fetch limit of 1; false after a failed count (logged).
bool exists(const Context& context, const char* entity, const pf::Predicate& predicate);

std::shared_ptr<RQEHTTPRequest> requestOf(const std::shared_ptr<pf::Operation>& operation);
/// The item queue's requests (none without the queue).
std::vector<std::shared_ptr<RQEHTTPRequest>> itemRequests(const VLNetManager& net);
const pf::Dictionary* userInfoOf(const RQEHTTPRequest& request);
/// The request's item dictionary ("itemDictionary" of its user info).
std::optional<pf::Dictionary> itemDictionaryOf(const RQEHTTPRequest& request);
std::optional<std::string> stringFor(const pf::Dictionary& d, const char* key);
/// An item's `url`, else a dictionary's "url".
std::optional<std::string> urlOfItemValue(const pf::Value& item);
std::shared_ptr<VLBaseItem> baseItemOf(const pf::Value& item);
void removeFile(const std::optional<std::string>& path);
/// Running automatic uploads make way for a transfer the user asked for.
void suspendAutoUploads();
/// Detaches an activity row from the download request whose item dictionary is the row's user info.
void detachDownloadRow(const VLNetManager& net, const VLDummyActivityItem& row);

}  // namespace vltransfer
