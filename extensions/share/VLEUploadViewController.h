#pragma once

// The upload screen: one operation per selected file, run one at a time,
// each row with its progress and outcome. Once every file is on the device
// the extension ends by itself; until then the user retries, cancels all, or
// goes back to the share screen.

#include <memory>
#include <vector>

#include "extensions/picker/VLEBaseViewController.h"
#include "extensions/share/VLEUploadOperation.h"
#include "extensions/share/VLEUploadTableViewCell.h"
#include "extensions/shared/VLEFileItem.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableView.h"

class VLEUploadViewController : public VLEBaseViewController,
                                public pf::TableViewDataSource,
                                public pf::TableViewDelegate,
                                public VLEUploadTableViewCellDelegate {
public:
    using Operations = std::vector<std::shared_ptr<VLEUploadOperation>>;

    static std::shared_ptr<VLEUploadViewController> create();
    VLEUploadViewController();
    ~VLEUploadViewController() override;

    std::shared_ptr<pf::TableView> uploadTableView;
    std::shared_ptr<pf::BarButtonItem> moreButton;
    std::shared_ptr<pf::BarButtonItem> cancelButton;
    const std::shared_ptr<pf::OperationQueue>& uploadOperationQueue() const { return uploadOperationQueue_; }

    const Operations& itemsToUpload() const { return itemsToUpload_; }
    /// One new operation per file item.
    void setItemsToUpload(const std::vector<std::shared_ptr<VLEFileItem>>& items);

    void loadView() override;
    void viewDidLoad() override;

    void onMore();
    void onCancel();
    void retryButtonTappedOnCell(const std::shared_ptr<VLEUploadTableViewCell>& cell) override;
    /// Queues them; a finished one is replaced by a new operation for its file.
    void uploadItemsFromArray(const Operations& operations);
    /// Those in state 4 or 5.
    Operations failedOrCancelledUploadItems() const;
    void presentInsufficientSpaceAlert();
    void setupLocalization();

    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;

    std::string className() const override { return "VLEUploadViewController"; }

private:
    void setUp();
    void operationsChanged();

    std::shared_ptr<pf::OperationQueue> uploadOperationQueue_;
    std::shared_ptr<pf::KeyValueObservation> queueObservation_;
    std::shared_ptr<pf::NotificationToken> extensionStateObserver_;
    std::shared_ptr<pf::NotificationToken> spaceObserver_;
    Operations itemsToUpload_;
    bool ended_ = false;
};
