#pragma once

// What the item model reads of and tells to other subsystems: the transfer
// registry of the operations manager, the local content store, the cloud
// sync and connection managers, the device extension's client identifier,
// and the kinds of in-memory objects (photo-library assets, images) items
// carry. The application installs one implementation at launch; tests install
// fakes. With none installed, nothing is registered or mapped, no agent is
// selected, no cloud sync runs and no object counts as an asset or an image.

#include <memory>
#include <optional>
#include <string>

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
    /// Bytes of the item's local copy so far (its download progress).
    virtual unsigned long long calculateDownloadProgress(const VLBaseItem& /*item*/) { return 0; }
    /// Records the item's thumbnail URL for its local copy.
    virtual void mapThumbnailUrlForLocalCopy(const std::optional<std::string>& /*thumbUrl*/,
                                             const VLBaseItem& /*item*/) {}

    // Cloud folders (foundation's cloud-folder tests, cloud sync manager).
    virtual bool isDropboxFolderURL(const std::string& /*url*/) const { return false; }
    virtual bool isGoogleDriveFolderURL(const std::string& /*url*/) const { return false; }
    virtual bool isDropboxFileOrFolderURL(const std::string& /*url*/) const { return false; }
    virtual bool isGoogleDriveFileOrFolderURL(const std::string& /*url*/) const { return false; }
    /// Whether the device reports sync activity for a cloud type (0 Dropbox, 1 Google Drive).
    virtual bool duringSyncForCloudType(long /*cloudType*/) const { return false; }

    // This installation and the connection.
    /// The client identifier this installation gives the device.
    virtual std::string clientIdentifier() const { return {}; }
    /// The identifier of the selected hosted-service agent; none when none is selected.
    virtual std::optional<std::string> selectedAgentID() const { return std::nullopt; }

    // In-memory objects.
    virtual bool isAsset(const pf::Object& /*object*/) const { return false; }
    /// The URL of an asset's default representation.
    virtual pf::URLPtr assetURL(const pf::Object& /*asset*/) const { return nullptr; }
    virtual bool isImage(const pf::Object& /*object*/) const { return false; }

    /// The installed implementation, or a default one; safe from any thread.
    static std::shared_ptr<VLItemServices> current();
    /// Installs (null: removes) the implementation.
    static void setCurrent(std::shared_ptr<VLItemServices> services);
};
