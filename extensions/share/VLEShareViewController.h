#pragma once

// The share extension's first screen: the storage device, the folder the
// files go to and the shared files (all checked at first), with Cancel and
// Save. Save opens the upload screen with the checked files; Cancel ends the
// extension. The screen keeps no device state: the current device, its root
// partition and the destination live in the shared device manager.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extensions/picker/VLEBaseViewController.h"
#include "extensions/share/VLEContentManager.h"
#include "extensions/share/VLENavigationViewController.h"
#include "extensions/share/VLENoWifiViewController.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEZRVAccessProtocol.h"
#include "platform/ui/TableView.h"

class VLEDeviceManager;
class VLELanguageSupport;
class VLEZRVOperationPerformer;
namespace pf {
class AnalyticsTracker;
class BarButtonItem;
class NotificationToken;
}  // namespace pf

inline constexpr char kVLEShareBasicCellIdentifier[] = "BasicCellIdentifier";
inline constexpr char kVLEShareSaveLocationChangeCellIdentifier[] = "SaveLocationChangeCellIdentifier";
/// The app-group setting naming the analytics property the extension reports to.
inline constexpr char kVLEShareExtensionAnalyticsPropertyKey[] = "kVLEShareExtensionAnalyticsProperty";
inline constexpr double kVLEShareHeaderHeight = 34;
inline constexpr double kVLEShareTableTopInset = 74;

enum VLEShareSection : long { kVLEShareDeviceSection = 0, kVLEShareLocationSection = 1, kVLEShareFilesSection = 2 };
/// Bits of `updateUIState`'s mask.
enum VLEShareElement : unsigned { VLEShareElementSave = 1 };

class VLEShareViewController : public VLEBaseViewController,
                               public pf::TableViewDataSource,
                               public pf::TableViewDelegate,
                               public VLENavigationDelegate,
                               public VLENoWifiControllerDelegate {
public:
    /// Made with its observers, as the storyboard makes it.
    static std::shared_ptr<VLEShareViewController> create();
    VLEShareViewController();
    ~VLEShareViewController() override;

    std::shared_ptr<pf::TableView> shareTableView;
    std::shared_ptr<pf::BarButtonItem> cancelButton;
    std::shared_ptr<pf::BarButtonItem> saveButton;
    std::vector<VLEZRVDevicePtr> storageDeviceArray;
    std::shared_ptr<VLEContentManager> contentManager;
    std::vector<std::shared_ptr<VLEFileItem>> shareItems;
    std::shared_ptr<VLEZRVOperationPerformer> operationPerformer;
    std::shared_ptr<pf::AnalyticsTracker> tracker;
    std::shared_ptr<VLELanguageSupport> languageSupport;
    /// Set before the view loads; the shared one when none is set.
    std::shared_ptr<VLEDeviceManager> deviceManager;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override;

    void onCancel();
    void onSave();

    void userDidPickUploadDestination(const std::shared_ptr<VLEFolderItem>& folder) override;
    void didDismissedNoWifiViewController() override;
    void didChangeReachabilityStatusInNoWifiViewController() override;

    void autoLoginToRemoteAccessIfPossible();
    void autologinToVorrelIfPossible();
    void fetchSharedDeviceList();
    void setupLocalization();
    long numberOfSectionItems() const;
    std::string titleForSection(long section) const;
    void validateUploadState();
    bool canSaveSelectedItems(const std::vector<std::shared_ptr<VLEFileItem>>& items) const;
    void updateUIState(bool disable, unsigned elements);
    /// The checked files, in order.
    std::vector<std::shared_ptr<VLEFileItem>> selectedItems() const;
    /// The remembered device of the preferred serial, else the first, else none.
    VLEZRVDevicePtr preferredDevice() const;
    void bonjourDiscoveryFinishedNotification();
    /// Whether the destination row shows (a destination and a reachable device).
    bool showsDestination() const;

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    std::string className() const override { return "VLEShareViewController"; }

private:
    void setUp();
    std::shared_ptr<VLEShareViewController> self();
    VLEDeviceManager& manager() const;

    std::shared_ptr<pf::NotificationToken> deviceManagerObserver_;
    std::vector<std::shared_ptr<pf::NotificationToken>> observers_;
};
