#pragma once

// The category screen of folders, in the device's tree or in the tablet's
// local content. Each level is its own screen pushed on the root screen's
// container; the first screen of the device tree shows the one partition's
// contents or, with several, the partitions to choose from. A move or copy
// destination is chosen across the stack's screens, each in the mode through
// its own file-operation proxy. Local screens carry the manual upload's bar
// and take remotely downloaded items into the folder shown. Main thread only.

#include <memory>

#include "app/tablet/VLCategoryViewController.h"
#include "app/toolkit/VLProgressBar.h"

class VLFolderItem;
class VLLocalContentHandler;

class VLFolderCategoryViewController : public VLCategoryViewController, public VLProgressBarDelegate {
public:
    /// The upload bar's height at the bottom of a local screen.
    static constexpr double kUploadBarHeight = 50;
    /// Remote downloads closer together than this are not appended one by one.
    static constexpr double kDownloadAppendDebounceSeconds = 9;

    /// `initWithNibName:bundle:`: a device-folder screen until `setIsLocalContent` says otherwise.
    static std::shared_ptr<VLFolderCategoryViewController> create() {
        return VLCategoryViewController::create<VLFolderCategoryViewController>();
    }
    ~VLFolderCategoryViewController() override;

    const std::shared_ptr<VLProgressBar>& uploadProgressBar() const { return uploadProgressBar_; }
    const std::shared_ptr<VLLocalContentHandler>& localContentHandler() const { return localContentHandler_; }
    /// Nil on the partition chooser, else the folder shown.
    std::shared_ptr<VLBaseItem> referenceItem() const override;

    void updateFolderReference();
    bool isInPartitionSelectionScreen() const;
    void browseLocalFolder(const std::shared_ptr<VLFolderItem>& folder);
    void browseRemoteFolder(const std::shared_ptr<VLFolderItem>& folder);
    bool showUploadProgress() override;
    void closeUploadProgress();
    void updateUploadProgress(const pf::Notification& notification);
    void uploadCanceledProgress(const pf::Notification& notification);
    void downloadFinishedNotification(const pf::Notification& notification);
    void fileOperationCancelled(const pf::Notification& notification);
    void fileOperationConfirmed(const pf::Notification& notification);
    void dropFileOperationMode();
    void didPerformProgressCancel() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void refreshView() override;
    VLContentFetchCompletionBlock completionBlock() override;
    bool fetchFirstPage() override;
    void handleRefreshAtViewAppear() override;
    void returnToPreviousScreen() override;
    void setupFetchContentHandlerForFetch() override;
    bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>& path,
                             const std::shared_ptr<pf::View>& view) override;
    void prepareScreenForFileOperation(long type) override;
    void confirmFileOperation() override;
    void fileOperationsStarted(const pf::Notification& notification) override;
    void addInitialObservers() override;
    void removeInitialObservers() override;
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

    VLFolderCategoryViewController() = default;
    /// Reached through the base's `create`.
    void setupAfterCreation() override;

private:
    std::shared_ptr<VLFolderCategoryViewController> folderSelf() const {
        return self<VLFolderCategoryViewController>();
    }
    /// The screen's folder listing handler, none on local screens.
    std::shared_ptr<class VLFolderContentHandler> folderHandler() const;
    std::vector<std::shared_ptr<VLBaseItem>> selectedItems() const;
    void forceDatasourceRefresh();
    /// A screen that found no partitions refreshes once they arrive.
    void waitForPartitions();
    void stopWaitingForPartitions();

    std::shared_ptr<VLProgressBar> uploadProgressBar_;
    std::shared_ptr<VLLocalContentHandler> localContentHandler_;
    bool folderObserversAdded_ = false;
    bool waitingForPartitions_ = false;
};
