#pragma once

// The "Open File" import screen: the file another app handed over goes into
// a folder the user picks on a storage device. It shows the device the
// extensions' device manager works with (VLDevicesListViewController picks
// another), lists that device's folders one at a time below its root
// partition, goes down and up, makes new folders, and on Import copies the
// file into the temporary folder, switches the application's connection to
// the device and hands the copy to the network manager's import upload. The
// screen is the window's root while it is shown. Main thread, but for the
// copy and the hand-over, which run on the global queue.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/moments/VLDevicesListViewController.h"
#include "app/moments/VLDocumentPickerUploaderViewControllerDelegate.h"
#include "app/moments/VLImportNeighbours.h"
#include "extensions/shared/VLEZRVAccessProtocol.h"
#include "platform/foundation/URL.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace pf {
class ActivityIndicatorView;
class AlertController;
class BarButtonItem;
class KeyValueObservation;
class NotificationToken;
class Toolbar;
class View;
}  // namespace pf
class VLEBaseItem;
class VLEDeviceManager;
class VLEFolderItem;
class VLEServiceStatusDelegate;
class VLPelloranNetworkItem;
class VLRemoteAccessDevice;
class VLZRVOperationsPerformer;

class VLDocumentPickerUploaderViewController : public pf::ViewController,
                                               public pf::TableViewDataSource,
                                               public pf::TableViewDelegate,
                                               public VLDevicesListViewControllerDelegate,
                                               public VLNewFolderAlertDelegate {
public:
    /// Bits of `updateUIStateForElements`.
    static constexpr unsigned long kImportButtonElement = 1;
    static constexpr unsigned long kCreateFolderButtonElement = 2;

    /// As the storyboard makes it; `deviceManager` none: the shared one.
    static std::shared_ptr<VLDocumentPickerUploaderViewController> create(
        std::shared_ptr<VLEDeviceManager> deviceManager = nullptr);
    ~VLDocumentPickerUploaderViewController() override;

    // ---- State
    pf::URLPtr sourceFileURL() const { return sourceFileURL_; }
    void setSourceFileURL(pf::URLPtr url) { sourceFileURL_ = std::move(url); }
    std::shared_ptr<VLDocumentPickerUploaderViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<VLDocumentPickerUploaderViewControllerDelegate>& d) { delegate_ = d; }
    const std::shared_ptr<VLEFolderItem>& currentFolder() const { return currentFolder_; }
    const std::vector<std::shared_ptr<VLEBaseItem>>& navigationItems() const { return navigationItems_; }
    bool hasNavigationItems() const { return hasNavigationItems_; }
    const std::vector<std::shared_ptr<VLEFolderItem>>& parentHierarchy() const { return parentHierarchy_; }
    const std::string& rootPartitionPath() const { return rootPartitionPath_; }
    bool isCurrentLocationRootPartition() const { return isCurrentLocationRootPartition_; }
    bool isContentLoaded() const { return isContentLoaded_; }
    /// The activity overlay is hidden exactly while it is true.
    void setIsContentLoaded(bool loaded);
    const std::vector<VLEZRVDevicePtr>& storageDeviceArray() const { return storageDeviceArray_; }
    const std::shared_ptr<VLEDeviceManager>& deviceManager() const { return deviceManager_; }
    const std::shared_ptr<VLZRVOperationsPerformer>& operationPerformer() const { return operationPerformer_; }

    // Outlets.
    std::shared_ptr<pf::BarButtonItem> cancelButton;
    std::shared_ptr<pf::BarButtonItem> createFolderButton;
    std::shared_ptr<pf::BarButtonItem> importButton;
    std::shared_ptr<pf::BarButtonItem> flexibleSpace;
    std::shared_ptr<pf::Toolbar> toolbarComponent;
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicator;
    std::shared_ptr<pf::View> activityOverlayView;
    std::shared_ptr<pf::TableView> contentTableView;

    // ---- Actions
    void onCancel();
    void onCreateFolder();
    void onImport();

    // ---- Folders
    void fetchFolderHierarchyForCurentFolderPath();
    /// Lists the current folder after `seconds` on the main queue, whatever the internet says.
    void fetchFolderHierarchyWithDelay(double seconds);
    /// Shows a folder; none: the root partition.
    void showFolder(std::shared_ptr<VLEFolderItem> folder);
    void startCreateFolderWithDuplicateName(const std::optional<std::string>& name);
    void controllerDidCancel() override;
    void controllerDidSaveWithFolderName(const std::string& name) override;
    void updateUIStateForElements(bool disable, unsigned long elements);
    void setupLocalization();
    void reloadSection(long section);
    long numberOfSectionItems() const;
    /// The address of every request of the screen: a relay device's local end, else the device's own.
    static std::optional<std::string> deviceAddressForDevice(const VLEZRVDevicePtr& device);

    // ---- Devices (VLDocumentPickerUploaderViewController+Devices.cpp)
    void fetchSharedDeviceList();
    void chooseCurrentDeviceFromDevices(const std::vector<VLEZRVDevicePtr>& devices);
    void bonjourDiscoveryFinishedNotification();
    void didCancel() override;
    void connectToSelectedDevice(const VLEZRVDevicePtr& device);
    void connectToPelloarn(const std::shared_ptr<VLPelloranNetworkItem>& device);
    void connectToRemoteBrisola(const std::shared_ptr<VLRemoteAccessDevice>& device);
    void connectToRemoteTalmet(const std::shared_ptr<VLRemoteAccessDevice>& device);

    // ---- The copy and the hand-over (VLDocumentPickerUploaderViewController+Import.cpp)
    struct CopyResult {
        /// The copy's path; empty when nothing was copied.
        std::string path;
        /// The phone has not the space for the copy.
        bool lacksSpace = false;
        pf::ErrorPtr error;
    };
    /// Copies the file into the temporary folder under a new UUID name with the file's extension.
    [[nodiscard]] static CopyResult copyToTemporaryFolder(const std::string& sourcePath);
    /// "Mobile device is full" (or, for a failed copy, the unexpected-error text) with "Dismiss".
    static std::shared_ptr<pf::AlertController> spaceProblemAlert(bool copyFailed);
    void didEncounterSpaceProblem(bool copyFailed);

    // ---- View and table
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override;
    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                       long section) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    explicit VLDocumentPickerUploaderViewController(std::shared_ptr<VLEDeviceManager> deviceManager);

private:
    /// The storyboard's creation: the performer and the observers.
    void initWithCoder();
    void listingAnswered(const std::string& path, const std::optional<std::vector<std::shared_ptr<VLEBaseItem>>>& items,
                         const pf::ErrorPtr& error);
    void showListingFailure();
    void newFolderAnswered(const std::string& path, const pf::ErrorPtr& error);
    void rootPartitionChanged();
    void availableAPIsChanged();
    void currentDeviceChanged(const VLEZRVDevicePtr& old, const VLEZRVDevicePtr& device);
    /// The copy and the hand-over, off the main thread.
    static void copyAndUpload(const std::weak_ptr<VLDocumentPickerUploaderViewController>& weak,
                              std::shared_ptr<VLDocumentPickerUploaderViewController> keep, pf::URLPtr source,
                              std::optional<std::string> address,
                              std::shared_ptr<VLEZRVAuthenticationInfo> authentication, std::string folderPath);
    /// The entry of a row of the folder section, or none for "Up" and the empty row.
    std::shared_ptr<VLEBaseItem> entryAtRow(long row) const;
    std::shared_ptr<VLDocumentPickerUploaderViewController> selfScreen();

    pf::URLPtr sourceFileURL_;
    std::weak_ptr<VLDocumentPickerUploaderViewControllerDelegate> delegate_;
    std::shared_ptr<VLEFolderItem> currentFolder_;
    std::vector<std::shared_ptr<VLEBaseItem>> navigationItems_;
    bool hasNavigationItems_ = false;
    std::vector<std::shared_ptr<VLEFolderItem>> parentHierarchy_;
    std::string rootPartitionPath_;
    bool isCurrentLocationRootPartition_ = true;
    bool isContentLoaded_ = false;
    std::vector<VLEZRVDevicePtr> storageDeviceArray_;
    std::shared_ptr<VLEDeviceManager> deviceManager_;
    std::shared_ptr<VLZRVOperationsPerformer> operationPerformer_;
    std::shared_ptr<VLEServiceStatusDelegate> serviceStatusDelegate_;
    /// Counts listing requests: only the answer of the latest one is shown.
    unsigned long listingRun_ = 0;
    std::shared_ptr<VLImportNewFolderAlert> newFolderAlert_;
    std::shared_ptr<pf::NotificationToken> deviceManagerObserver_;
    std::shared_ptr<pf::NotificationToken> bonjourObserver_;
    std::shared_ptr<pf::KeyValueObservation> currentDeviceObservation_;
    std::shared_ptr<pf::KeyValueObservation> availableAPIsObservation_;
};
