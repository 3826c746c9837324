// What the rows of the settings screen do: taps (refused while the device's
// service is down, except the language, clear-cache and attributions rows),
// switches and the results of the device requests.

#include "app/foundation/VLConstants.h"
#include "app/notifications/VLFerrowynNotificationsManager.h"
#include "app/settings/VLSelectorTableViewControlleriPhone.h"
#include "app/settings/VLSettingsAcknowledgementsViewController.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/settings/VLSettingsTableViewControlleriPhone.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr char kSettingsActionsAction[] = "action";
/// The connection manager's settings request that read the device name.
constexpr long kSettingsActionsReadDeviceName = 5;

bool isAllowedWhileServiceDown(long rowType) {
    return rowType == kVLSettingsRowLanguage || rowType == kVLSettingsRowClearCache ||
           rowType == kVLSettingsRowAttributions;
}

}  // namespace

void VLSettingsTableViewControlleriPhone::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                                  const pf::IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    const auto cell = tableView->cellForRowAtIndexPath(indexPath);
    const long rowType = cell ? cell->tag() : rowTypeAtIndexPath(indexPath);
    if (!VLSettingsServiceUp() && !isAllowedWhileServiceDown(rowType)) return;
    handleTapOnRowType(rowType);
    if (auto navigation = navigationController())
        if (auto top = std::dynamic_pointer_cast<VLTableViewControlleriPhone>(navigation->topViewController());
            top && top.get() != this)
            navigationItem()->setBackBarButtonItem(top->backButtonItem());
}

void VLSettingsTableViewControlleriPhone::pushScreenFromRow(const std::shared_ptr<pf::ViewController>& screen,
                                                            bool withDisplayEnvironment) {
    if (withDisplayEnvironment)
        if (auto table = std::dynamic_pointer_cast<VLTableViewControlleriPhone>(screen))
            table->setDisplayEnvironment(displayEnvironment());
    screen->navigationItem()->setRightBarButtonItem(navigationItem()->rightBarButtonItem());
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void VLSettingsTableViewControlleriPhone::handleTapOnRowType(long rowType) {
    switch (rowType) {
        case kVLSettingsRowLanguage: {
            auto selector = VLSelectorTableViewControlleriPhone::initWithStyle(
                pf::TableViewStyle::Plain, VLSelectorTableViewControlleriPhone::kSelectorTypeLanguage);
            selector->setSelectorType(VLSelectorTableViewControlleriPhone::kSelectorTypeLanguage);
            pushScreenFromRow(selector);
            break;
        }
        case kVLSettingsRowAttributions:
            pushScreenFromRow(VLSettingsAcknowledgementsViewController::initWithNibName(), false);
            break;
        case kVLSettingsRowFerrowyn:
            VLFerrowynNotificationsManager::sharedInstance()->displayCorrespondingBrisolaFerrowynAlert(
                std::static_pointer_cast<pf::ViewController>(shared_from_this()));
            break;
        default:
            break;
    }
}

void VLSettingsTableViewControlleriPhone::switchMoved(const std::shared_ptr<pf::Switch>&) {
    pf::UserDefaults::standardUserDefaults()->synchronize();
}

void VLSettingsTableViewControlleriPhone::switchMoved(const std::shared_ptr<pf::Switch>& sender,
                                                      VLLabelWithDetailSwitchTableViewCell&) {
    switchMoved(sender);
}

void VLSettingsTableViewControlleriPhone::hideActionSheets() {}

void VLSettingsTableViewControlleriPhone::netManagerActionFinishedNotification(const pf::Notification& notification) {
    if (notification.userInfo()[kSettingsActionsAction].integerValue() == kSettingsActionsReadDeviceName &&
        isViewLoaded())
        reloadTableView();
}

void VLSettingsTableViewControlleriPhone::econoModeStatusFinishedNotification(const pf::Notification& notification) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLEconoModeStatusFinishedNotification);
    awaitingEcoModeStatus_ = false;
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    hideActivityIndicator();
    if (!notification.userInfo().empty())
        showAlertForError(notification.userInfo()[kVLFetchContentErrorKey].objectAs<pf::Error>());
    if (isViewLoaded()) reloadTableView();
}
