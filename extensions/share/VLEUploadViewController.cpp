/*
 * Runs the upload screen: it turns shared files into operations, queues them one at a time and
 * shows one table row for each. itemsToUpload_ is the shared state: its index is the row number,
 * and retrying a finished upload swaps a new operation into the same slot. The items must be set
 * before the view loads, because viewDidLoad is what queues them. Each change in the queue leads
 * to a recount on the main thread, and once every item is uploaded the screen clears the current
 * device and dismisses the extension. Failed or cancelled items keep it open for a retry.
 */
#include "extensions/share/VLEUploadViewController.h"

#include "app/foundation/VLLanguageSettings.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/system/ExtensionContext.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Screen.h"

namespace {
constexpr char kUploadScreenTitle[] = "Importing Files";
constexpr char kUploadMoreTitle[] = "More";
constexpr double kUploadTableTopInset = 64;
}  // namespace

// Use this instead of the constructor: setUp calls shared_from_this, which works only once a
// shared_ptr owns the screen.
std::shared_ptr<VLEUploadViewController> VLEUploadViewController::create() {
    auto screen = std::make_shared<VLEUploadViewController>();
    screen->setUp();
    return screen;
}

VLEUploadViewController::VLEUploadViewController() : uploadOperationQueue_(pf::OperationQueue::create()) {
    uploadOperationQueue_->setName(VLShareExtensionErrorDomain);
    // With a limit of one, the remaining operations stay in the Waiting state until the one before
    // them has finished.
    uploadOperationQueue_->setMaxConcurrentOperationCount(1);
}

VLEUploadViewController::~VLEUploadViewController() {
    queueObservation_.reset();
    extensionStateObserver_.reset();
    spaceObserver_.reset();
}

void VLEUploadViewController::setUp() {
    // Weak, because the screen owns the observation and a strong capture would keep the screen
    // alive through its own member.
    const std::weak_ptr<VLEUploadViewController> weak =
        std::static_pointer_cast<VLEUploadViewController>(shared_from_this());
    // The queue tells on its own threads: the counting and the end happen on main.
    queueObservation_ = uploadOperationQueue_->observe(pf::kOperationQueueOperationsKey,
                                                       pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld,
                                                       [weak](pf::Observable*, const pf::Dictionary&) {
                                                           pf::DispatchQueue::main().async([weak] {
                                                               if (const auto screen = weak.lock())
                                                                   screen->operationsChanged();
                                                           });
                                                       });
    const std::weak_ptr<pf::OperationQueue> queue = uploadOperationQueue_;
    // Uploads are cancelled when the host app is about to resign active. The block needs only the
    // queue, so it holds that weakly and not the screen.
    extensionStateObserver_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        pf::kExtensionHostWillResignActiveNotification, nullptr, [queue](const pf::Notification&) {
            if (const auto running = queue.lock()) running->cancelAllOperations();
        });
    spaceObserver_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLShareExtensionMultipartUploadInsufficientSpaceNotification, nullptr, [weak](const pf::Notification&) {
            pf::DispatchQueue::main().async([weak] {
                if (const auto screen = weak.lock()) screen->presentInsufficientSpaceAlert();
            });
        });
}

// Builds the operations without queueing them. Null items are skipped, so itemsToUpload_ holds no
// null entry and the code that reads it can use each operation unchecked.
void VLEUploadViewController::setItemsToUpload(const std::vector<std::shared_ptr<VLEFileItem>>& items) {
    Operations operations;
    for (const auto& item : items) {
        if (!item) continue;
        auto operation = VLEUploadOperation::create();
        operation->setFileItem(item);
        operations.push_back(std::move(operation));
    }
    itemsToUpload_ = std::move(operations);
}

void VLEUploadViewController::loadView() {
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    uploadTableView = std::make_shared<pf::TableView>(pf::Rect(0, 0, screen.width, screen.height));
    uploadTableView->setRowHeight(60);
    setView(uploadTableView);
    const std::weak_ptr<VLEUploadViewController> weak =
        std::static_pointer_cast<VLEUploadViewController>(shared_from_this());
    moreButton =
        pf::BarButtonItem::withTitle(VLLocalizedString(kUploadMoreTitle), pf::BarButtonItemStyle::Plain, [weak] {
            if (const auto screen = weak.lock()) screen->onMore();
        });
    // The button actions hold the screen weakly, since the screen owns the buttons.
    cancelButton = pf::BarButtonItem::withTitle(VLLocalizedString(kVLShareExtensionCancelTitle),
                                                pf::BarButtonItemStyle::Plain, [weak] {
                                                    if (const auto screen = weak.lock()) screen->onCancel();
                                                });
    navigationItem()->setLeftBarButtonItem(cancelButton);
    navigationItem()->setRightBarButtonItem(moreButton);
}

void VLEUploadViewController::viewDidLoad() {
    VLEBaseViewController::viewDidLoad();
    const auto self = std::static_pointer_cast<VLEUploadViewController>(shared_from_this());
    uploadTableView->setContentInset(pf::EdgeInsets{kUploadTableTopInset, 0, 0, 0});
    // The data source has to be set before the uploads are queued below: uploadItemsFromArray
    // reloads rows only when the table has one.
    uploadTableView->setDataSource(self);
    uploadTableView->setDelegate(self);
    setupLocalization();
    uploadItemsFromArray(itemsToUpload_);
}

void VLEUploadViewController::setupLocalization() {
    setTitle(VLLocalizedString(kUploadScreenTitle));
    // The button exists only after loadView has run, hence the check.
    if (cancelButton) cancelButton->setTitle(VLLocalizedString(kVLShareExtensionCancelTitle));
}

// Queues unfinished operations as they are. An operation runs only once, so a finished one is
// replaced by a new operation for the same file. For example, if row 2 of 5 failed, slot 2 gets
// the new operation, row 2 is reloaded so that its cell follows it, and then the queue receives
// it.
void VLEUploadViewController::uploadItemsFromArray(const Operations& operations) {
    for (const auto& operation : operations) {
        if (!operation) continue;
        if (!operation->isFinished()) {
            uploadOperationQueue_->addOperation(operation);
            continue;
        }
        auto renewed = VLEUploadOperation::create();
        renewed->setFileItem(operation->fileItem());
        for (std::size_t i = 0; i < itemsToUpload_.size(); ++i) {
            if (itemsToUpload_[i] != operation) continue;
            // The caller may have passed itemsToUpload_ itself, as viewDidLoad does. Entries are
            // therefore overwritten in place; adding or erasing one here would invalidate the
            // outer loop.
            itemsToUpload_[i] = renewed;
            if (uploadTableView && uploadTableView->dataSource())
                uploadTableView->reloadRowsAtIndexPaths({pf::IndexPath::indexPathForRow(static_cast<long>(i), 0)},
                                                        pf::TableViewRowAnimation::Automatic);
        }
        // Queued last, so the list already holds the new operation when the queue reports the
        // change.
        uploadOperationQueue_->addOperation(renewed);
    }
}

// Picks what the More sheet offers to retry together. A NoSpace row is not in this list and is
// retried with its own button.
VLEUploadViewController::Operations VLEUploadViewController::failedOrCancelledUploadItems() const {
    Operations out;
    for (const auto& operation : itemsToUpload_) {
        const std::int64_t state = operation->uploadState();
        if (state == VLEUploadStateFailed || state == VLEUploadStateCancelled) out.push_back(operation);
    }
    return out;
}

// Runs on the main thread after operations enter or leave the queue. An operation sets its final
// state before it reports itself finished, so the count can rely on the state. With 3 items, 2
// uploaded and 1 failed, the queue is empty but 2 is not 3, so the screen stays open and More
// stays enabled.
void VLEUploadViewController::operationsChanged() {
    if (ended_) return;
    std::size_t uploaded = 0;
    for (const auto& operation : itemsToUpload_)
        if (operation->uploadState() == VLEUploadStateUploaded) ++uploaded;
    const bool done = uploaded == itemsToUpload_.size();
    if (moreButton) moreButton->setEnabled(!done);
    if (!done) return;
    // Several recounts can be waiting on the main queue at once; the flag lets only the first
    // complete one dismiss the extension.
    ended_ = true;
    VLEDeviceManager::sharedManager()->setCurrentDevice(nullptr);
    dismissExtensionModal();
}

// Builds the sheet from the state at the moment of the tap: retry appears only if something failed
// or was cancelled, and cancel all only while the queue holds operations. The plain Cancel action
// is added in either case, so the sheet is never empty.
void VLEUploadViewController::onMore() {
    auto sheet = pf::AlertController::alertControllerWithTitle("", "", pf::AlertControllerStyle::ActionSheet);
    sheet->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kVLShareExtensionCancelTitle),
                                                      pf::AlertActionStyle::Cancel));
    const std::weak_ptr<VLEUploadViewController> weak =
        std::static_pointer_cast<VLEUploadViewController>(shared_from_this());
    const Operations failed = failedOrCancelledUploadItems();
    if (!failed.empty()) {
        sheet->addAction(pf::AlertAction::actionWithTitle(
            pf::format(VLLocalizedString(kVLShareExtensionRetryFailedFormat), static_cast<int>(failed.size())),
            pf::AlertActionStyle::Default, [weak, failed](const pf::AlertActionPtr&) {
                if (const auto screen = weak.lock()) screen->uploadItemsFromArray(failed);
            }));
    }
    if (uploadOperationQueue_->operationCount() > 0) {
        sheet->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kVLShareExtensionCancelAllTitle),
                                                          pf::AlertActionStyle::Destructive,
                                                          [weak](const pf::AlertActionPtr&) {
                                                              if (const auto screen = weak.lock())
                                                                  screen->uploadOperationQueue_->cancelAllOperations();
                                                          }));
    }
    // On iPad an action sheet is shown as a popover, which needs an anchor to point at.
    if (pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad) {
        sheet->setModalPresentationStyle(pf::ModalPresentationStyle::Popover);
        if (const auto popover = sheet->popoverPresentationController()) popover->setBarButtonItem(moreButton);
    }
    presentViewController(sheet, true);
}

// Goes back one screen without dismissing the extension or clearing the current device. The
// uploads are cancelled first, since leaving the screen does not itself stop the queue.
void VLEUploadViewController::onCancel() {
    uploadOperationQueue_->cancelAllOperations();
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void VLEUploadViewController::retryButtonTappedOnCell(const std::shared_ptr<VLEUploadTableViewCell>& cell) {
    if (!uploadTableView) return;
    // The row is looked up at the time of the tap, because a reused cell does not keep one row. A
    // cell that is no longer in the table has no path, and the tap is ignored.
    const std::optional<pf::IndexPath> path = uploadTableView->indexPathForCell(cell);
    if (!path || path->row < 0 || static_cast<std::size_t>(path->row) >= itemsToUpload_.size()) return;
    // The braces copy the operation into a list of its own, so the old one stays alive while its
    // slot is overwritten.
    uploadItemsFromArray({itemsToUpload_[static_cast<std::size_t>(path->row)]});
}

// Only informs the user: dismissing the alert neither cancels nor retries an upload.
void VLEUploadViewController::presentInsufficientSpaceAlert() {
    auto alert = pf::AlertController::alertControllerWithTitle(
        VLLocalizedString(kVLShareExtensionMobileDeviceSpaceFullTitle),
        VLLocalizedString(kVLShareExtensionFreeUpSomeSpaceTitle), pf::AlertControllerStyle::Alert);
    alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kVLShareExtensionDismissButtonTitle),
                                                      pf::AlertActionStyle::Default));
    presentViewController(alert, true);
}

long VLEUploadViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return static_cast<long>(itemsToUpload_.size());
}

std::shared_ptr<pf::TableViewCell> VLEUploadViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<VLEUploadTableViewCell>(
        tableView->dequeueReusableCellWithIdentifier(kVLEUploadCellIdentifier));
    // The cell must be owned by a shared_ptr, because setUploadOperation takes a weak reference to
    // it through shared_from_this.
    if (!cell) cell = std::make_shared<VLEUploadTableViewCell>();
    cell->delegate = std::static_pointer_cast<VLEUploadViewController>(shared_from_this());
    // A row outside the list still returns a cell, but without assigning an operation or a
    // thumbnail to it.
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < itemsToUpload_.size()) {
        const auto& operation = itemsToUpload_[static_cast<std::size_t>(indexPath.row)];
        cell->setUploadOperation(operation);
        cell->showThumbnailOfItem(operation->fileItem(), tableView, indexPath);
    }
    return cell;
}
