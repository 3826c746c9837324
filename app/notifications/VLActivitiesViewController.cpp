/*
 * Adds a cancel-all button to the notifications list and looks after the progress delegates of
 * rows that stand for transfers. connectOutlets has to run before viewDidLoad, which wires the
 * button it stored. The content type decides which work a tap cancels, and the list is populated
 * again after a delay. The rows in dataSourceArray() are the shared state: they decide whether the
 * button is visible, what a dismissal removes and which delegates are detached when the view goes
 * away.
 */
#include "app/notifications/VLActivitiesViewController.h"

#include "app/core/VLLogSink.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

namespace {

constexpr char kActivitiesCancelAllSelector[] = "handleScreenPupulation";

void activitiesLog(const char* method) {
    VLLogLine(1, 1, std::string("-[VLActivitiesViewController ") + method + "]");
}

}  // namespace

VLActivitiesViewController::VLActivitiesViewController(std::string nibName)
    : VLNotificationsViewController(std::move(nibName)) {}

std::shared_ptr<VLActivitiesViewController> VLActivitiesViewController::create(const std::string& nibName) {
    return std::make_shared<VLActivitiesViewController>(nibName);
}

VLActivitiesViewController::~VLActivitiesViewController() {
    activitiesLog("dealloc");
    // Covers a controller destroyed while it still has rows; after a normal disappearance the list
    // may already be empty and the loop does nothing. No shared pointer to this object can be made
    // any more, so nothing called from here may use shared_from_this().
    removeProgressDelegates();
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
}

void VLActivitiesViewController::connectOutlets(const Outlets& outlets) {
    VLNotificationsViewController::connectOutlets(outlets);
    cancelAllButton_ = outlets.cancelAllButton;
}

void VLActivitiesViewController::viewDidLoad() {
    activitiesLog("viewDidLoad");
    VLNotificationsViewController::viewDidLoad();
    if (auto button = cancelAllButton()) {
        button->setTitleColor(halvornBlueColor());
        // The button keeps this closure, so both captures are weak: a strong controller would form
        // a cycle through its own button, and a strong button would keep itself alive.
        std::weak_ptr<VLActivitiesViewController> weak =
            std::static_pointer_cast<VLActivitiesViewController>(shared_from_this());
        button->addTarget(
            [weak, b = std::weak_ptr<pf::Button>(button)] {
                if (auto s = weak.lock()) s->didPerformCancelAll(b.lock());
            },
            pf::kControlEventTouchUpInside);
    }
}

void VLActivitiesViewController::viewWillDisappear(bool animated) {
    activitiesLog("viewWillDisappear:");
    // The panel empties the rows here, so detaching only at deallocation would find none
    // and leave the rows on their requests; a reappearance fetches and attaches anew.
    removeProgressDelegates();
    VLNotificationsViewController::viewWillDisappear(animated);
}

void VLActivitiesViewController::handleComponentTextUpdates() {
    activitiesLog("handleComponentTextUpdates");
    VLNotificationsViewController::handleComponentTextUpdates();
    if (auto button = cancelAllButton()) button->setTitle(VLLocalizedString(kVLNotificationsVCCancelAll));
}

void VLActivitiesViewController::handleDisplayForCurrentData() {
    VLNotificationsViewController::handleDisplayForCurrentData();
    // Set again on each display, so the button comes back when rows return after
    // handleDisplayForNoData has hidden it.
    if (auto button = cancelAllButton()) button->setHidden(dataSourceArray().empty());
}

void VLActivitiesViewController::handleDisplayForNoData() {
    VLNotificationsViewController::handleDisplayForNoData();
    if (auto button = cancelAllButton()) button->setHidden(true);
}

void VLActivitiesViewController::didPerformCancelAll(const pf::ObjectPtr&) {
    activitiesLog("didPerformCancelAll:");
    // The overlay goes up before the cancelling starts, so the tap shows an effect at once.
    if (activityOverlay()) activityOverlay()->showActivityOverlayInView(view(), "");
    auto transfers = VLNotificationsTransfers();
    if (!transfers) return;
    switch (contentType()) {
        case kVLNotificationsContentTypeDownloads:
            transfers->cancelAllItemsAndSuspend(false);
            break;
        case kVLNotificationsContentTypeUploads:
            transfers->cancelAllUploads();
            break;
        case kVLNotificationsContentTypeFileOperations:
            VLNotificationsNeighbours()->cancelAllFileOperationsAndCancelOtherRunningOperations(false);
            break;
        case kVLNotificationsContentTypeImports:
            transfers->cancelAllImportOperations();
            break;
        // Other content types cancel nothing but still get the delayed repopulation below.
        default:
            break;
    }
    std::weak_ptr<VLActivitiesViewController> weak =
        std::static_pointer_cast<VLActivitiesViewController>(shared_from_this());
    // Scheduled under this object, which lets the destructor's cancelPreviousPerformRequests drop
    // it. The closure holds the controller weakly, so a waiting call does not prolong its life.
    pf::RunLoop::main().after(kCancelAllRefetchDelay, this, kActivitiesCancelAllSelector, pf::Value(), [weak] {
        if (auto s = weak.lock()) s->handleScreenPupulation();
    });
}

bool VLActivitiesViewController::handleNotificationDismissal(const pf::ObjectPtr& notification) {
    activitiesLog("handleNotificationDismissal:");
    const bool handled = VLNotificationsViewController::handleNotificationDismissal(notification);
    // Looked up after the base class has run, because the index must fit the list as it stands
    // now. A negative index means the row is not in it.
    const long index = indexOfRow(notification);
    const bool removesAtOnce = contentType() == kVLNotificationsContentTypeDownloads ||
                               contentType() == kVLNotificationsContentTypeFileOperations;
    if (!handled && index >= 0 && removesAtOnce) {
        // Works on a copy and hands it back through the setter before the table reloads.
        // Dismissing the second of three rows gives index 1 and leaves the first and third.
        std::vector<pf::ObjectPtr> rows = dataSourceArray();
        rows.erase(rows.begin() + index);
        setDataSourceArray(std::move(rows));
        if (auto table = tableView()) table->reloadData();
    }
    // Passes on the base class's answer, so a row removed above still yields false.
    return handled;
}

void VLActivitiesViewController::removeProgressDelegates() {
    activitiesLog("removeProgressDelegates");
    auto transfers = VLNotificationsTransfers();
    if (!transfers) return;
    for (const auto& row : dataSourceArray()) {
        auto item = std::dynamic_pointer_cast<VLDummyActivityItem>(row);
        // Rows of other kinds have no transfer behind them and are passed over.
        if (!item) continue;
        // Uploads and automatic uploads share one removal call. Other activity types, such as file
        // operations, have no delegate to detach here.
        if (item->activityType() == kVLActivityTypeDownload)
            transfers->removeDownloadProgressDelegateItem(*item);
        else if (item->activityType() == kVLActivityTypeUpload || item->activityType() == kVLActivityTypeAutoUpload)
            transfers->removeUploadProgressDelegateItem(*item);
    }
}
