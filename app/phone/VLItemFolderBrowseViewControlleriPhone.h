#pragma once

// The phone's folder browser: the device's partitions and folders (content
// location 0) or the phone's own local content (location 1), one screen per
// level pushed on the browse screen's inner container. A move or copy
// destination is chosen across the stack's screens, each in the mode
// through its own file-operation proxy; local screens carry the manual
// upload's bar. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/toolkit/VLProgressBar.h"

class VLFolderContentHandler;
class VLFolderItem;
class VLLocalContentHandler;

class VLItemFolderBrowseViewControlleriPhone : public VLItemBaseViewControlleriPhone, public VLProgressBarDelegate {
public:
    static constexpr double kUploadBarHeight = 40;

    /// `initWithNibName:bundle:`: a device-folder screen; subfolder screens get their location afterwards.
    static std::shared_ptr<VLItemFolderBrowseViewControlleriPhone> create() {
        return VLItemBaseViewControlleriPhone::create<VLItemFolderBrowseViewControlleriPhone>();
    }
    /// `initWithContentType:`: 0 the device's folders, 1 the phone's local content.
    static std::shared_ptr<VLItemFolderBrowseViewControlleriPhone> createWithContentType(long contentLocation);
    ~VLItemFolderBrowseViewControlleriPhone() override;

    /// The folder of local content a handed-over file may open: the path (or
    /// file URL) made real and accepted only inside the "Local Content" tree;
    /// anything else is none (logged), which opens the local-content root.
    static std::shared_ptr<VLFolderItem> localContentFolderForHandedOverPath(const std::string& pathOrFileURL);

    const std::shared_ptr<VLProgressBar>& uploadProgressBar() const { return uploadProgressBar_; }
    const std::shared_ptr<VLLocalContentHandler>& localContentHandler() const { return localContentHandler_; }
    const std::shared_ptr<VLFolderItem>& localContentSubfolderForThirdParty() const {
        return localContentSubfolderForThirdParty_;
    }
    void setLocalContentSubfolderForThirdParty(std::shared_ptr<VLFolderItem> folder) {
        localContentSubfolderForThirdParty_ = std::move(folder);
    }

    // ---- Overrides
    void initWithNibName() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void addInitialObservers() override;
    void removeInitialObservers() override;
    void fetchFirstPage() override;
    /// A folder that cannot be listed shows its alert and the empty list, not a spinner.
    VLContentFetchCompletionBlock completionBlock() override;
    void handleRefreshAtViewAppear() override;
    void refreshView() override;
    void setupFetchContentHandlerForFetch() override;
    bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>& path,
                             const std::shared_ptr<pf::View>& view) override;
    std::shared_ptr<VLBaseItem> referenceItem() const override;
    bool isLocalContent() const override { return contentLocation() == 1; }
    bool isFolderBrowseScreen() const override { return true; }
    /// Exactly one screen in the stack and more than one partition.
    bool isInPartitionSelectionScreen() const override;
    void prepareScreenForFileOperation(long type) override;
    void confirmFileOperation() override;
    void applicationBecameActive(const pf::Notification& notification) override;
    void fileOperationsStarted(const pf::Notification& notification) override;

    // ---- Own operations
    void updateFolderReference();
    void browseLocalFolder(const std::shared_ptr<VLFolderItem>& folder);
    void browseRemoteFolder(const std::shared_ptr<VLFolderItem>& folder);
    bool showUploadProgress() override;
    void closeUploadProgress();
    void updateUploadProgress(const pf::Notification& notification);
    void uploadCanceledProgress(const pf::Notification& notification);
    void didPerformProgressCancel() override;
    void downloadFinishedNotification(const pf::Notification& notification);
    void fileOperationCancelled(const pf::Notification& notification);
    void fileOperationConfirmed(const pf::Notification& notification);
    void dropFileOperationMode();

private:
    std::shared_ptr<VLItemFolderBrowseViewControlleriPhone> folderSelf() {
        return std::static_pointer_cast<VLItemFolderBrowseViewControlleriPhone>(self());
    }
    std::shared_ptr<VLFolderContentHandler> folderHandler() const;

    std::shared_ptr<VLProgressBar> uploadProgressBar_;
    std::shared_ptr<VLLocalContentHandler> localContentHandler_;
    std::shared_ptr<VLFolderItem> localContentSubfolderForThirdParty_;
    bool folderObserversAdded_ = false;
};
