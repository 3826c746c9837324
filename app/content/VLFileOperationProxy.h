#pragma once

// The file operation the user is setting up on one content screen: its type,
// the folders the items come from and go to, and how far the device request
// has got. Owned by its screen, which is its delegate. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/VLBaseItem.h"
#include "app/core/VLFolderItem.h"
#include "platform/foundation/Object.h"

/// The screen that owns a proxy; no messages of its own.
class VLFileOperationProxyDelegate {
public:
    virtual ~VLFileOperationProxyDelegate() = default;
};

/// File-operation types of a proxy.
enum VLFileOperationProxyType : long {
    VLFileOperationProxyNone = 0,
    VLFileOperationProxyMove = 1,
    VLFileOperationProxyCopy = 2,
    VLFileOperationProxyDelete = 3,
    VLFileOperationProxyAddToFavorites = 4,
    VLFileOperationProxyRename = 11,
    VLFileOperationProxyCreateFolder = 14,
};

/// How far a device operation has got.
enum VLFileOperationProxyState : long {
    VLFileOperationStateIdle = 0,
    VLFileOperationStateRequested = 1,
    VLFileOperationStateStarted = 2,
    VLFileOperationStateFinished = 3,
};

class VLFileOperationProxy : public pf::Object {
public:
    VLFileOperationProxy();
    static std::shared_ptr<VLFileOperationProxy> create() { return std::make_shared<VLFileOperationProxy>(); }

    /// Source, destination and delegate cleared, type and state 0; the
    /// current folder stays.
    void setupDefaults();
    /// Source and destination := the current folder.
    void setupSourceAndDestinationDefaults();
    void setSourceAndDestinationToNil();
    void setDefaultFileOperation() { fileOperationType_ = VLFileOperationProxyNone; }

    bool isMoveFileOperation() const { return fileOperationType_ == VLFileOperationProxyMove; }
    bool isCopyFileOperation() const { return fileOperationType_ == VLFileOperationProxyCopy; }
    bool isDeleteFileOperation() const { return fileOperationType_ == VLFileOperationProxyDelete; }
    bool isMoveOrCopyFileOperation() const { return isMoveFileOperation() || isCopyFileOperation(); }
    bool hasFileOperationType(long type) const { return fileOperationType_ == type; }

    /// Whether the user may confirm: a move or copy between two different
    /// folders, a deletion of a non-empty selection, or no operation.
    bool isFileOperationValid() const;
    /// NO when a move or copy would open one of the items being moved or
    /// copied (an item whose URL is the destination URL).
    bool checkIfItemsFromArrayCanNavigateToDestinationURL(const std::vector<VLBaseItemPtr>& items,
                                                          const std::optional<std::string>& url) const;

    const VLFolderItemPtr& currentFolder() const { return currentFolder_; }
    void setCurrentFolder(VLFolderItemPtr folder) { currentFolder_ = std::move(folder); }
    const VLFolderItemPtr& sourceFolder() const { return sourceFolder_; }
    void setSourceFolder(VLFolderItemPtr folder) { sourceFolder_ = std::move(folder); }
    const VLFolderItemPtr& destinationFolder() const { return destinationFolder_; }
    void setDestinationFolder(VLFolderItemPtr folder) { destinationFolder_ = std::move(folder); }
    long fileOperationType() const { return fileOperationType_; }
    void setFileOperationType(long type) { fileOperationType_ = type; }
    long fileOperationState() const { return fileOperationState_; }
    void setFileOperationState(long state) { fileOperationState_ = state; }
    std::shared_ptr<VLFileOperationProxyDelegate> fileOperationProxyDelegate() const { return delegate_.lock(); }
    void setFileOperationProxyDelegate(const std::shared_ptr<VLFileOperationProxyDelegate>& d) { delegate_ = d; }

    std::string className() const override { return "VLFileOperationProxy"; }

private:
    VLFolderItemPtr currentFolder_;
    VLFolderItemPtr sourceFolder_;
    VLFolderItemPtr destinationFolder_;
    long fileOperationType_ = VLFileOperationProxyNone;
    long fileOperationState_ = VLFileOperationStateIdle;
    std::weak_ptr<VLFileOperationProxyDelegate> delegate_;
};
