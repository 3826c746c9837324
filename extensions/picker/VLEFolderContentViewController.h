#pragma once

// The document picker's working screen: the current device and one folder
// of it. The user walks the device's partitions and folders, then picks a
// file (import and open: it is downloaded into the picker's storage) or
// chooses the folder for the host's file (export and move: it is uploaded
// there), optionally after making a new folder. The screen also keeps the
// current device in step with the remembered devices and the discovery,
// signs in with stored credentials, and sends the user to the no-Wi-Fi
// screen when the connection drops.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extensions/picker/VLECustomLayoutViewController.h"
#include "extensions/picker/VLEProgressOverlayView.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEFolderItem.h"
#include "extensions/shared/VLENewFolderAlertController.h"
#include "extensions/shared/VLEZRVAccessProtocol.h"
#include "extensions/shared/VLEZRVOperationPerformer.h"
#include "platform/ui/TableView.h"

class VLEDeviceManager;
class VLEFileOperationUtils;
class VLEUTIUtilities;
namespace pf {
class BarButtonItem;
class KeyValueObservation;
class Label;
class LayoutConstraint;
class NotificationToken;
class Toolbar;
}  // namespace pf

// The browsing texts.
inline constexpr char kVLEFolderHierarchyDeviceSectionTitle[] = "STORAGE DEVICE";
inline constexpr char kVLEFolderHierarchyPreparingFileMessage[] = "Preparing file...";
inline constexpr char kVLEFolderHierarchyChooseButtonTitle[] = "Choose";
// The transfer texts.
inline constexpr char kVLEFolderHierarchyExportingMessage[] = "Exporting...";
inline constexpr char kVLEFolderHierarchyImportingMessage[] = "Importing...";
inline constexpr char kVLEFolderHierarchyDownloadFailedMessage[] = "Failed to download file.";
inline constexpr char kVLEFolderHierarchyUploadFailedMessage[] = "Failed to upload file.";
inline constexpr char kVLEFolderContentCurrentDeviceCellIdentifier[] = "CurrentZRVCellType";
/// The pause before a folder is listed again after a folder was made in it.
inline constexpr double kVLEFolderContentRelistDelay = 5;

/// The picker modes (the platform's document picker modes).
enum VLEDocumentPickerMode : unsigned long {
    kVLEDocumentPickerModeImport = 0,
    kVLEDocumentPickerModeOpen = 1,
    kVLEDocumentPickerModeExportToService = 2,
    kVLEDocumentPickerModeMoveToService = 3,
};

/// The picker's part in a finished transfer (main thread).
class VLEFolderContentDelegate {
public:
    virtual ~VLEFolderContentDelegate() = default;
    virtual void downloadFinishedAtPath(const std::string& path, const pf::URLPtr& downloadedFileURL) = 0;
    virtual void uploadFinishedAtPath(const std::string& path, const pf::URLPtr& uploadedFileURL) = 0;
};

class VLEFolderContentViewController : public VLECustomLayoutViewController,
                                       public pf::TableViewDataSource,
                                       public pf::TableViewDelegate,
                                       public VLEProgressOverlayDelegate,
                                       public VLEZRVOperationDownloadDelegate,
                                       public VLEZRVOperationUploadDelegate,
                                       public VLENewFolderAlertControllerDelegate {
public:
    static constexpr double kHeaderHeight = 44;
    static constexpr double kRowHeight = 50;

    VLEFolderContentViewController();
    ~VLEFolderContentViewController() override;

    // Set by the picker before the screen loads.
    unsigned long controllerMode = kVLEDocumentPickerModeImport;
    std::vector<std::string> acceptanceUTIList;
    std::weak_ptr<VLEFolderContentDelegate> delegate;
    pf::URLPtr exportSourceURL;
    std::shared_ptr<VLEFileOperationUtils> fileOperationUtils;
    std::shared_ptr<VLEZRVOperationPerformer> operationPerformer;
    /// The shared manager unless set before the screen is shown.
    std::shared_ptr<VLEDeviceManager> deviceManager;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void adjustLayoutWithTopLayoutGuideOffset(double offset) override;
    bool canPerformUnwindSegueAction(const std::string& action, const std::shared_ptr<pf::ViewController>& from,
                                     const pf::ObjectPtr& sender) override;
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override;

    // Browsing.
    void fetchHierarchyInFolder(const std::shared_ptr<VLEFolderItem>& folder);
    std::shared_ptr<VLEFolderItem> parentItemForUpdatedHierarchyForFolder(const std::shared_ptr<VLEFolderItem>& folder);
    /// The rows and the toolbar after a listing: (choose, create) go to `updateUI`.
    void updateHierarchyForFolder(const std::shared_ptr<VLEFolderItem>& folder,
                                  const std::shared_ptr<VLEFolderItem>& parent, const std::string& path,
                                  const VLEZRVOperationPerformer::Items& items,
                                  const std::function<void(bool choose, bool create)>& updateUI);
    void presentFolderFetchFailureAlertForFolder(const std::shared_ptr<VLEFolderItem>& folder);
    pf::Dictionary customizationDictionaryForItem(const VLEBaseItem& item) const;
    /// Whether `path` is `partition` or inside it (a prefix followed by "/").
    static bool isPathInsidePartition(const std::string& path, const std::string& partition);
    void fetchDevicesList();
    void chooseCurrentDeviceByPreferredSerial();
    void bonjourDiscoveryFinished();
    void autoLoginToRemoteAccessIfPossible();
    void autologinToVorrelIfPossible();

    // Transfers and new folders.
    void downloadItem(const std::shared_ptr<VLEFileItem>& item);
    void chooseCurrentFolder();
    void createNewFolder();
    void startCreateFolderWithDuplicateName(const std::optional<std::string>& name);
    void controllerDidCancel() override;
    void controllerDidSaveWithFolderName(const std::string& name) override;
    void didDissmissOverlay() override;
    void downloadFromPathDidFinishDownloadingToURL(const std::string& path, const pf::URLPtr& url) override;
    void downloadFromPathDidFailWithError(const std::string& path, const pf::ErrorPtr& error) override;
    void downloadFromPathDidDownloadData(const std::string& path, std::int64_t written, std::int64_t totalWritten,
                                         std::int64_t expected) override;
    void multipartUploadToPathDidFinishUploadingFromURL(const std::string& path, const pf::URLPtr& url) override;
    void multipartUploadToPathDidFailUploadingFromURL(const std::optional<std::string>& path, const pf::URLPtr& url,
                                                      const pf::ErrorPtr& error) override;
    void multipartUploadToPathDidUploadData(const std::string& path, std::int64_t chunk, std::int64_t total,
                                            std::int64_t expected, bool building) override;

    // Table.
    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::optional<std::string> titleForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                       long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::optional<pf::IndexPath> willSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                          const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    // State.
    std::shared_ptr<VLEUTIUtilities> utiUtility;
    std::vector<VLEZRVDevicePtr> storageDeviceArray;
    std::optional<std::vector<std::shared_ptr<VLEFolderItem>>> partitionsList;
    std::vector<std::shared_ptr<VLEFolderItem>> folderParentHierarchy;
    std::shared_ptr<VLEFolderItem> currentFolderItem;
    std::optional<std::string> currentFolderURL;
    VLEZRVOperationPerformer::Items currentFolderContent;

    // Outlets.
    std::shared_ptr<pf::TableView> tableView;
    std::shared_ptr<pf::View> activityOverlay;
    std::shared_ptr<pf::Toolbar> optionsToolbar;
    std::shared_ptr<pf::BarButtonItem> createFolderButton;
    std::shared_ptr<pf::BarButtonItem> chooseFolderButton;
    std::shared_ptr<pf::LayoutConstraint> toolbarBottomConstraint;
    std::shared_ptr<pf::LayoutConstraint> topTableConstraint;
    std::shared_ptr<VLEProgressOverlayView> transferProgressOverlay;
    std::shared_ptr<pf::View> finalActivityOverlayView;
    std::shared_ptr<pf::Label> preparingFileLabel;

    std::string className() const override { return "VLEFolderContentViewController"; }

private:
    void startObserving();
    bool isVisibleInNavigation() const;
    bool isExportOrMove() const {
        return controllerMode == kVLEDocumentPickerModeExportToService ||
               controllerMode == kVLEDocumentPickerModeMoveToService;
    }
    void showTransferOverlay(const std::string& message);
    void hideTransferOverlay();
    void presentTransferFailure(const std::string& message, std::function<void()> retry);
    void startDownloadOfPath(const std::string& path);
    void startUploadOfFile(const pf::URLPtr& file);
    void presentUnexpectedErrorAlert();

    std::shared_ptr<pf::NotificationToken> reachabilityObserver_;
    std::shared_ptr<pf::NotificationToken> deviceManagerObserver_;
    std::shared_ptr<pf::NotificationToken> discoveryFinishedObserver_;
    std::shared_ptr<pf::KeyValueObservation> currentDeviceObservation_;
    /// The copy a move made, for the grant and a retry.
    pf::URLPtr movedCopyURL_;
    bool started_ = false;
};
