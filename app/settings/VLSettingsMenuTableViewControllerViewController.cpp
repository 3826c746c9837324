#include "app/settings/VLSettingsMenuTableViewControllerViewController.h"

#include "app/cloudsync/VLCloudStorageViewController.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/settings/VLSettingsTableViewControlleriPhone.h"
#include "app/settings/VLSettingsTypes.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UITableViewCell_Additiions.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/toolkit/UIView_Layout.h"
#include "app/toolkit/VLCountdownActivityOverlayView.h"
#include "app/toolkit/VLRoutedScreens.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr pf::Size kSettingsMenuContentSize{550, 550};
constexpr char kSettingsMenuCloudAuthorisationCall[] = "authorizeCloudService.psp";
constexpr char kSettingsMenuCloudAuthorisationRevision[] = "2";
constexpr char kSettingsMenuRemoteAccessNib[] = "VLRemoteAccessTableViewController";
constexpr char kSettingsMenuFirmwareRequiredNib[] = "VLSettingsUpdateFWForCloudServicesViewController";
/// The overlay style of the firmware-log wait.
constexpr long kSettingsMenuLogOverlayStyle = 2;

}  // namespace

VLSettingsMenuTableViewControllerViewController::~VLSettingsMenuTableViewControllerViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

std::vector<std::vector<long>> VLSettingsMenuTableViewControllerViewController::settingsTypesForCurrentDevice() {
    const auto manager = VLPelloranConnectionManager::sharedInstance();
    const auto versions = VLAPIVersionsManager::sharedInstance();
    const bool serviceUp = manager->serviceOK() == 1;
    const bool nas = manager->isConnectedToNASDevice();

    std::vector<long> general{kVLSettingsTypeApplication};
    if (serviceUp) {
        if (!nas) {
            general.push_back(kVLSettingsTypeDevice);
        } else {
            general.push_back(manager->isBrisolaDevice() ? kVLSettingsTypeBrisolaNAS : kVLSettingsTypeNAS);
        }
    }
    if (serviceUp && versions->isUploadSupported()) general.push_back(kVLSettingsTypeAutoUpload);
    if (!(manager->isAPMode() && !nas && !manager->isConnectedToRouter()))
        general.push_back(kVLSettingsTypeRemoteAccess);
    if (serviceUp && versions->isSetMiniDLNAStatusSupported() && !nas) general.push_back(kVLSettingsTypePower);
    if (serviceUp && manager->internetReachable() &&
        (versions->isGetDropboxStatusSupported() || versions->isGetCloudStatusSupported()) && !nas &&
        !manager->isQuillonDevice()) {
        if (versions->isGetCloudAuthUrlSupported()) {
            general.push_back(kVLSettingsTypeCloudStorage);
        } else if (versions->isGetDropboxStatusSupported()) {
            general.push_back(kVLSettingsTypeDropbox);
        }
    }
    return {general, {kVLSettingsTypeAbout, kVLSettingsTypeReportProblem, kVLSettingsTypeHelp}};
}

void VLSettingsMenuTableViewControllerViewController::createDatasource() {
    datasourceTags_ = settingsTypesForCurrentDevice();
}

bool VLSettingsMenuTableViewControllerViewController::shouldDisplayUpdateFWScreenForCloud() {
    return !VLAPIVersionsManager::sharedInstance()->isRevisionOfAPI(kSettingsMenuCloudAuthorisationCall,
                                                                    kSettingsMenuCloudAuthorisationRevision);
}

std::string VLSettingsMenuTableViewControllerViewController::title() const {
    return VLLocalizedString(kVLSettingsTypeSettingsTitle);
}

std::string VLSettingsMenuTableViewControllerViewController::trackedScreenName() const {
    return kVLSettingsTypeSettingsTitle;
}

void VLSettingsMenuTableViewControllerViewController::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    navigationItem()->setBackBarButtonItem(std::make_shared<pf::BarButtonItem>(
        VLLocalizedString(kVLSettingsTypeSettingsTitle), pf::BarButtonItemStyle::Plain, nullptr));
    setPreferredContentSize(kSettingsMenuContentSize);
    auto table = tableView();
    table->setBackgroundColor(tableScreenBackgroundColor());
    table->setSeparatorColor(tableScreenBackgroundColor());
    table->setSeparatorStyle(pf::TableViewCellSeparatorStyle::SingleLine);
    pf::NotificationCenter::defaultCenter()->addObserver(
        std::static_pointer_cast<VLSettingsMenuTableViewControllerViewController>(shared_from_this()),
        &VLSettingsMenuTableViewControllerViewController::languageChanged, kVLLanguageChangedNotification);
}

void VLSettingsMenuTableViewControllerViewController::viewWillAppear(bool animated) {
    VLTableViewControlleriPhone::viewWillAppear(animated);
    if (auto app = VLAppDelegateProvider::current()) app->addAppFlowStep(kTrackedAppFlowStep);
    createDatasource();
    tableView()->reloadData();
}

void VLSettingsMenuTableViewControllerViewController::languageChanged(const pf::Notification&) {
    createDatasource();
    if (const auto& back = navigationItem()->backBarButtonItem())
        back->setTitle(VLLocalizedString(kVLSettingsTypeSettingsTitle));
    setTitle(title());
    if (isViewLoaded()) tableView()->reloadData();
}

long VLSettingsMenuTableViewControllerViewController::typeAtIndexPath(const pf::IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(datasourceTags_.size())) return -1;
    const auto& types = datasourceTags_[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(types.size())) return -1;
    return types[static_cast<std::size_t>(indexPath.row)];
}

long VLSettingsMenuTableViewControllerViewController::numberOfSectionsInTableView(
    const std::shared_ptr<pf::TableView>&) {
    return std::max<long>(1, static_cast<long>(datasourceTags_.size()));
}

long VLSettingsMenuTableViewControllerViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&,
                                                                            long section) {
    if (section < 0 || section >= static_cast<long>(datasourceTags_.size())) return 0;
    return static_cast<long>(datasourceTags_[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<pf::TableViewCell> VLSettingsMenuTableViewControllerViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = defaultSubtitleCellWithReuseIdentifier(kCellIdentifier);
    setupDefaultStyle(*cell);
    const long type = typeAtIndexPath(indexPath);
    cell->textLabel()->setText(titleForSettingsType(type, true));
    if (const auto& detail = cell->detailTextLabel()) {
        detail->setText(descriptionForSettingsType(type));
        detail->setHighlightedTextColor(pf::Color::whiteColor());
    }
    cell->imageView()->setImage(imageForSettingsType(type));
    cell->setSelectedBackgroundView(selectedBackgroundView());
    cell->textLabel()->setHighlightedTextColor(pf::Color::whiteColor());
    cell->setSelectionStyle(pf::TableViewCellSelectionStyle::Default);
    const bool plainRow = type == kVLSettingsTypeReportProblem || type == kVLSettingsTypeHelp;
    cell->setAccessoryType(plainRow ? pf::TableViewCellAccessoryType::None
                                    : pf::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

std::optional<double> VLSettingsMenuTableViewControllerViewController::heightForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>&, const pf::IndexPath&) {
    return kRowHeight;
}

std::optional<double> VLSettingsMenuTableViewControllerViewController::heightForHeaderInSection(
    const std::shared_ptr<pf::TableView>&, long) {
    return kHeaderHeight;
}

std::shared_ptr<pf::View> VLSettingsMenuTableViewControllerViewController::viewForHeaderInSection(
    const std::shared_ptr<pf::TableView>&, long section) {
    auto header = dequeueOrCreateSectionView();
    if (header->detailTextLabel()) header->detailTextLabel()->setText("");
    std::string text;
    if (section == 0) text = VLLocalizedString(kVLSettingsTypeGeneralSectionTitle);
    if (section == 1) text = VLLocalizedString(kVLSettingsTypeOtherSectionTitle);
    header->textLabel()->setText(text);
    header->setUserInteractionEnabled(false);
    return header;
}

void VLSettingsMenuTableViewControllerViewController::didSelectRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    handleRowSelectionAtIndexPath(indexPath);
}

void VLSettingsMenuTableViewControllerViewController::pushScreen(const std::shared_ptr<pf::ViewController>& screen) {
    screen->navigationItem()->setRightBarButtonItem(navigationItem()->rightBarButtonItem());
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

std::shared_ptr<VLSettingsTableViewControlleriPhone>
VLSettingsMenuTableViewControllerViewController::openSettingsTableViewControllerForSelectedItem(long type, bool) {
    const pf::TableViewStyle style =
        type == kVLSettingsTypeAutoUpload ? pf::TableViewStyle::Grouped : pf::TableViewStyle::Plain;
    auto screen = VLTableViewControlleriPhone::initWithStyle<VLSettingsTableViewControlleriPhone>(style);
    screen->setDisplayEnvironment(displayEnvironment());
    screen->setHidesBottomBarWhenPushed(true);
    screen->setType(type);
    pushScreen(screen);
    return screen;
}

void VLSettingsMenuTableViewControllerViewController::handleRowSelectionAtIndexPath(const pf::IndexPath& indexPath) {
    const long type = typeAtIndexPath(indexPath);
    switch (type) {
        case kVLSettingsTypeApplication:
        case kVLSettingsTypeDevice:
        case kVLSettingsTypeBrisolaNAS:
        case kVLSettingsTypeNAS:
        case kVLSettingsTypeAbout:
        case kVLSettingsTypePower:
        case kVLSettingsTypeAutoUpload:
            openSettingsTableViewControllerForSelectedItem(type, false);
            break;
        case kVLSettingsTypeRemoteAccess:
            pushScreen(VLRemoteAccessTableViewController::initWithNibName(kSettingsMenuRemoteAccessNib));
            break;
        case kVLSettingsTypeCloudStorage:
            if (shouldDisplayUpdateFWScreenForCloud()) {
                pushScreen(VLSettingsUpdateFWForCloudServicesViewController::initWithNibName(
                    kSettingsMenuFirmwareRequiredNib));
                break;
            }
            [[fallthrough]];
        case kVLSettingsTypeDropbox: {
            auto cloud = VLCloudStorageViewController::initWithStyle(pf::TableViewStyle::Plain);
            cloud->setHidesBottomBarWhenPushed(true);
            pushScreen(cloud);
            break;
        }
        case kVLSettingsTypeReportProblem:
            reportAProblem();
            break;
        case kVLSettingsTypeHelp:
            openHelp();
            break;
        default:
            break;
    }
}

void VLSettingsMenuTableViewControllerViewController::reportAProblem() {
    auto afterDismissal = [] {
        if (!pf::MailComposeViewController::canSendMail()) {
            showCantSendEmailError();
            return;
        }
        auto app = VLAppDelegateProvider::current();
        if (!app) return;
        if (!VLAPIVersionsManager::sharedInstance()->isFirmwareLoggingGetLogsSupported()) {
            app->presentMailViewControllerWithAttachment(false);
            return;
        }
        if (!app->activityIndicatorView()) {
            auto overlay = VLCountdownActivityOverlayView::create(pf::Rect{});
            overlay->setActivityDelegate(app);
            overlay->setStyle(kSettingsMenuLogOverlayStyle);
            overlay->setUseCountDown(true);
            app->setActivityIndicatorView(overlay);
        }
        const auto screen = app->currentViewController();
        if (!screen) return;
        const auto& overlay = app->activityIndicatorView();
        overlay->showActivityOverlayInView(screen->view(), VLLocalizedString(kVLPleaseWaitForLogAttachement));
        overlay->displayCLoseButton();
        VLNetManager::sharedInstance()->getLogs();
    };
    if (auto presenter = presentingViewController()) {
        presenter->dismissViewControllerAnimated(true, afterDismissal);
    } else if (auto navigation = navigationController(); navigation && navigation->presentingViewController()) {
        navigation->presentingViewController()->dismissViewControllerAnimated(true, afterDismissal);
    } else {
        afterDismissal();
    }
}

void VLSettingsMenuTableViewControllerViewController::openHelp() {
    const auto manager = VLPelloranConnectionManager::sharedInstance();
    if (manager->isAPMode() || !manager->internetReachable()) {
        pf::ObjectPtr presenter = presentingViewController();
        if (!presenter)
            if (auto navigation = navigationController()) presenter = navigation->presentingViewController();
        displayHelp(std::static_pointer_cast<pf::ViewController>(shared_from_this()), presenter);
        return;
    }
    if (auto app = VLAppDelegateProvider::current()) app->showActivityOverayWithText("");
    manager->getInternetAvailabilityForFunctionality(kHelpFunctionality);
}
