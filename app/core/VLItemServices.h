#pragma once

// What the item model reads of and tells to later subsystems: the transfer
// registry of the operations manager, the local content store, the cloud
// sync manager's activity, the device extension's client identifier, and the
// photo-library assets items carry in memory.
// The application installs an implementation through VLItemServicesProvider
// at launch; tests install fakes. With none installed, nothing is registered
// or mapped, no cloud sync runs, the client identifier is empty and no
// object counts as an asset.

#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

class VLBaseItem;

class VLItemServices {
public:
    virtual ~VLItemServices() = default;

    // Transfer registry (operations manager). Types: 0 download over the
    // local network, 1 download over a remote connection, 2 upload, 3 video stream.
    virtual void addItemWithURL(const std::string& /*url*/, long /*operationType*/, unsigned long long /*fileSize*/) {}
    virtual void removeFromArrayItemWithURL(const std::string& /*url*/, long /*fileTransferType*/) {}

    // Local copies (local content store).
    /// Bytes of the item's local copy so far.
    virtual unsigned long long calculateDownloadProgress(const VLBaseItem& /*item*/) { return 0; }
    /// Records the item's thumbnail URL for the path of its local copy.
    virtual void mapThumbnailUrlForLocalCopy(const std::optional<std::string>& /*thumbUrl*/,
                                             const VLBaseItem& /*item*/) {}

    /// Whether the device reports sync activity for a cloud type (0 Dropbox, 1 Google Drive).
    virtual bool duringSyncForCloudType(long /*cloudType*/) const { return false; }
    /// The client identifier this installation gives the device.
    virtual std::string clientIdentifier() const { return {}; }

    // Photo-library assets.
    virtual bool isAsset(const pf::Object& /*object*/) const { return false; }
    /// The URL of an asset's default representation.
    virtual pf::URLPtr assetURL(const pf::Object& /*asset*/) const { return nullptr; }
};

using VLItemServicesProvider = VLServiceProvider<VLItemServices>;

/// The installed services, or ones that know nothing.
std::shared_ptr<VLItemServices> itemServices();
