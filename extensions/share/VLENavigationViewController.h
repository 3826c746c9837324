#pragma once

// The destination folder browser: one level per device folder, folders
// first, files for orientation only. "Choose" hands the shown folder to the
// delegate (the share screen), which every deeper level shares; "New folder"
// makes one in the shown folder.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "extensions/picker/VLEBaseViewController.h"
#include "extensions/share/VLENoWifiViewController.h"
#include "extensions/shared/VLEBaseItem.h"
#include "extensions/shared/VLEFolderItem.h"
#include "extensions/shared/VLENewFolderAlertController.h"
#include "extensions/shared/VLEZRVOperationPerformer.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"

class VLENavigationDelegate {
public:
    virtual ~VLENavigationDelegate() = default;
    virtual void userDidPickUploadDestination(const std::shared_ptr<VLEFolderItem>& /*folder*/) {}
};

/// Bits of `updateUIState`'s mask.
enum VLENavigationElement : unsigned { VLENavigationElementChoose = 1, VLENavigationElementNewFolder = 2 };

inline constexpr char kVLENoContentCellIdentifier[] = "NoContentCellIdentifier";
inline constexpr char kVLEContentBrowsingCellIdentifier[] = "ContentBrowsingCellIdentifier";

class VLENavigationViewController : public VLEBaseViewController,
                                    public pf::TableViewDataSource,
                                    public pf::TableViewDelegate,
                                    public VLENewFolderAlertControllerDelegate,
                                    public VLENoWifiControllerDelegate {
public:
    using Items = std::vector<std::shared_ptr<VLEBaseItem>>;

    static std::shared_ptr<VLENavigationViewController> create();
    VLENavigationViewController();
    ~VLENavigationViewController() override;

    std::shared_ptr<pf::TableView> contentTableView;
    std::shared_ptr<pf::BarButtonItem> cancelButton;
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicator;
    std::shared_ptr<pf::BarButtonItem> chooseButton;
    std::shared_ptr<pf::BarButtonItem> createFolderButton;
    std::shared_ptr<VLEZRVOperationPerformer> operationPerformer;
    Items navigationItems;
    std::shared_ptr<VLEFolderItem> currentFolder;
    /// Not kept alive by the browser: the share screen may go first.
    std::weak_ptr<VLENavigationDelegate> delegate;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void onCancel();
    void onChoose();
    void onNewFolder();
    void updateUIState(bool disable, unsigned elements);
    bool shouldEnableChooseButton() const;
    void fetchFolderHierarchyForCurentFolderPath();
    void startCreateFolderWithDuplicateName(const std::optional<std::string>& name);
    /// A folder was made and the level waits to list it (the device shows it only a while later).
    bool isRelistScheduled() const { return relistScheduled_; }
    /// Pushes a level for the folder at the row (a file's row does nothing).
    void openItemAtRow(long row);

    void controllerDidSaveWithFolderName(const std::string& name) override;
    void controllerDidCancel() override;
    /// The no-Wi-Fi screen was closed: this level goes.
    void didDismissedNoWifiViewController() override;
    /// The connection is back: the folder is listed again.
    void didChangeReachabilityStatusInNoWifiViewController() override;

    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    std::string className() const override { return "VLENavigationViewController"; }

private:
    void setUp();
    std::shared_ptr<VLENavigationViewController> self();
    void listingArrived(const std::optional<Items>& items, const pf::ErrorPtr& error);
    void relist();
    void presentUnexpectedError(bool popOnDismiss);

    VLEZRVOperationPerformer::ListingCompletion listingCompletion_;
    std::shared_ptr<pf::KeyValueObservation> loadedObservation_;
    std::shared_ptr<VLENewFolderAlertController> newFolderAlert_;
    bool relistScheduled_ = false;
};
