/*
 * Lists the two remote-access accounts in a fixed two-row table, row 0 for the hosted type and row
 * 1 for the relay type, and routes a tap by the state of that account's connection manager. A
 * signed-in account leads to a confirmation alert, whose answer comes back through
 * clickedButtonAtIndex and ends in signOutOfType; a signed-out one leads to the sign-in screen if
 * the network allows it. The account state is held in the shared managers, the user defaults and
 * the keychain, so the rows are read afresh whenever the screen appears. The two free functions at
 * the top work without an instance of the screen.
 */
#include "app/settings/VLRemoteAccessTableViewController.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/foundation/VLNotificationCentreServices.h"
#include "app/settings/VLRemoteAccessLoginViewController.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/webservice/VLServiceSettingsAPI.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr char kRemoteAccessSignIn[] = "Sign in";
constexpr char kRemoteAccessHostedLogo[] = "Ostrel logo";
constexpr char kRemoteAccessRelayLogo[] = "Fenwold logo";
constexpr char kRemoteAccessLoginNib[] = "VLRemoteAccessLoginViewController";
// Holds one %@ for each entry of kRemoteAccessFooterParagraphs, so the number of paragraphs and
// this format have to change together.
constexpr char kRemoteAccessFooterFormat[] = "%@\n\n%@\n\n%@\n\n\n";
// These sentences are passed to VLLocalizedString as they stand when the footer is built, so a
// change of wording here also changes the text that is looked up.
constexpr const char* kRemoteAccessFooterParagraphs[] = {
    "If you own a Halvorn Ostrel or Halvorn Fenwold device, you can access it remotely by entering your email address "
    "and password here.",
    "To use the remote access feature, each user on Halvorn Ostrel or Halvorn Fenwold must set up with an email "
    "address and password.",
    "If you did not include an email address and password when you set up your user name, update your user "
    "information."};
constexpr double kRemoteAccessFooterFontSize = 16;
constexpr double kRemoteAccessFooterInset = 10;
constexpr double kRemoteAccessFooterHeight = 260;
constexpr long kRemoteAccessDirectConnectionType = 3;

}  // namespace

// Each account has its own manager and its own state enum, and this brings both down to one yes or
// no. Pass only 0 or 1: any value but the relay type is answered from the hosted manager, whereas
// VLRemoteAccessSignOut treats any value but the hosted type as the relay account.
bool VLRemoteAccessIsSignedIn(long type) {
    if (type == VLRemoteAccessLoginViewController::kRelayType)
        return VLRemoteAccessConnectionManager::sharedInstance()->state() == VLRemoteAccessConnectionManager::SignedIn;
    return VLVorrelConnectionManager::sharedInstance()->state() == VLVorrelConnectionManager::Replied;
}

// Whether the app was using the account is read before logout() in both branches, so the answer
// can't depend on what logging out does to the selected agent or device. Only if something was
// selected is the service marked as down and the app sent back; signing out of an idle account
// leaves the current connection and the open screens alone.
void VLRemoteAccessSignOut(long type) {
    bool wasTalking = false;
    if (type == VLRemoteAccessLoginViewController::kHostedType) {
        const auto hosted = VLVorrelConnectionManager::sharedInstance();
        wasTalking = hosted->selectedAgent() != nullptr;
        hosted->logout();
    } else {
        const auto relay = VLRemoteAccessConnectionManager::sharedInstance();
        wasTalking = relay->selectedDevice() != nullptr;
        relay->logout();
        // The relay account also has a keychain password, a secure mode flag and API information
        // to reset, which the hosted branch has no counterpart for here.
        VLRemoteAccessTableViewController::deleteCredentials();
        VLNotificationCentre()->removeFerrowynNotification();
    }
    if (!wasTalking) return;
    VLPelloranConnectionManager::sharedInstance()->setServiceOK(0);
    // A tablet goes back through its root screen. If there is no app delegate, or its main
    // controller is not a VLRootScreen, control falls through to the pop to the root that phones
    // use, so one of the two paths is taken in each case.
    if (VLSettingsOnTablet()) {
        if (const auto app = VLAppDelegateProvider::current())
            if (const auto root = std::dynamic_pointer_cast<VLRootScreen>(app->mainViewController())) {
                root->loadOnDeviceCategoryAndAutoNavigate(false);
                return;
            }
    }
    VLNeighbour<VLConnectionApplication>()->popToRootViewController(false);
}

// The name is ignored: the table is built in code with the plain style.
std::shared_ptr<VLRemoteAccessTableViewController> VLRemoteAccessTableViewController::initWithNibName(
    const std::string&) {
    return initWithStyle<VLRemoteAccessTableViewController>(pf::TableViewStyle::Plain);
}

// Matches the addObserver call in viewDidLoad.
VLRemoteAccessTableViewController::~VLRemoteAccessTableViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

std::string VLRemoteAccessTableViewController::productNameForType(long type) {
    return type == VLRemoteAccessLoginViewController::kHostedType ? kVLDeviceNameHalvornTalmet
                                                                  : kVLDeviceNameHalvornBrisola;
}

std::string VLRemoteAccessTableViewController::title() const {
    return VLLocalizedString(kTitle);
}

void VLRemoteAccessTableViewController::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    setTitle(title());
    auto table = tableView();
    std::vector<pf::Value> paragraphs;
    for (const char* paragraph : kRemoteAccessFooterParagraphs) paragraphs.emplace_back(VLLocalizedString(paragraph));
    // The footer takes the table's width at load time and the label is inset from it: for a width
    // of 320 the label starts at 10, is 300 wide and 250 high, and so ends at the footer's lower
    // edge of 260. The flexible mask lets the label follow if the footer is resized later.
    const double width = table->bounds().size.width;
    auto footer = pf::View::create(pf::Rect{0, 0, width, kRemoteAccessFooterHeight});
    auto label = pf::Label::create(pf::Rect{kRemoteAccessFooterInset, kRemoteAccessFooterInset,
                                            width - 2 * kRemoteAccessFooterInset,
                                            kRemoteAccessFooterHeight - kRemoteAccessFooterInset});
    // Zero means no limit on lines, which the three wrapped paragraphs need.
    label->setNumberOfLines(0);
    label->setFont(pf::Font::systemFontOfSize(kRemoteAccessFooterFontSize));
    label->setTextColor(pf::Color::darkGrayColor());
    label->setBackgroundColor(pf::Color::clearColor());
    label->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    label->setText(localizedStringWithFormat(kRemoteAccessFooterFormat, paragraphs));
    footer->addSubview(label);
    table->setTableFooterView(footer);
    table->setShowsVerticalScrollIndicator(false);
    // shared_from_this() needs the screen to be owned by a shared_ptr already, which is why the
    // registration is done here and not in a constructor. The observer is added before the check
    // below is started, so that its answer can't arrive unheard.
    auto self = std::static_pointer_cast<VLRemoteAccessTableViewController>(shared_from_this());
    pf::NotificationCenter::defaultCenter()->addObserver(
        self, &VLRemoteAccessTableViewController::internetStatusNotificationReceived,
        kVLCheckInternetAvailabilityNotification);
    // The connection manager is the main thread's: the check starts from here.
    const auto manager = VLPelloranConnectionManager::sharedInstance();
    if (!manager->internetReachable()) manager->getInternetAvailabilityForFunctionality(kInternetCheckFunctionality);
}

void VLRemoteAccessTableViewController::viewWillAppear(bool animated) {
    VLTableViewControlleriPhone::viewWillAppear(animated);
    // The sign-in state may have changed while another screen was on top, for instance after a
    // sign-in on the pushed screen, so both rows are built again.
    tableView()->reloadData();
}

// Acts on a positive answer only. An object that is null or not a VLValueObject fails the cast and
// is treated like a negative one, and nothing is touched before the view is loaded.
void VLRemoteAccessTableViewController::internetStatusNotificationReceived(const pf::Notification& notification) {
    const auto answer = std::dynamic_pointer_cast<VLValueObject>(notification.object());
    if (answer && answer->value().boolValue() && isViewLoaded()) tableView()->setUserInteractionEnabled(true);
}

long VLRemoteAccessTableViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 1;
}

long VLRemoteAccessTableViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return 2;
}

std::optional<double> VLRemoteAccessTableViewController::heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                                 const pf::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<pf::TableViewCell> VLRemoteAccessTableViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    // The Subtitle style provides the second line, in which the account name or the sign-in text
    // is shown.
    if (!cell) cell = std::make_shared<pf::TableViewCell>(pf::TableViewCellStyle::Subtitle, kCellIdentifier);
    cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
    auto selected = pf::View::create();
    selected->setBackgroundColor(halvornBlueColor());
    cell->setSelectedBackgroundView(selected);
    // The row-to-type mapping is repeated in didSelectRowAtIndexPath and, in reverse, in
    // signOutOfType; all three must agree, or a tap would act on the other account.
    const long type = indexPath.row == 0 ? VLRemoteAccessLoginViewController::kHostedType
                                         : VLRemoteAccessLoginViewController::kRelayType;
    cell->textLabel()->setText(productNameForType(type));
    cell->imageView()->setImage(pf::Image::imageNamed(
        type == VLRemoteAccessLoginViewController::kHostedType ? kRemoteAccessHostedLogo : kRemoteAccessRelayLogo));
    std::optional<std::string> account;
    if (type == VLRemoteAccessLoginViewController::kHostedType) {
        // The hosted row shows the stored name while the sign-in request is still running
        // (Requested) as well as after the reply. VLRemoteAccessIsSignedIn accepts Replied alone,
        // so a tap during the request does not offer to sign out.
        const long state = VLVorrelConnectionManager::sharedInstance()->state();
        if (state == VLVorrelConnectionManager::Requested || state == VLVorrelConnectionManager::Replied)
            account = pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsTalmetUserName);
    } else if (VLRemoteAccessIsSignedIn(type)) {
        // Read only when signed in, because deleteCredentials reads this name without removing it;
        // the name by itself is no sign of a signed-in account.
        account = remoteAccessUsername(*sharedUserDefaults());
    }
    if (const auto& detail = cell->detailTextLabel())
        detail->setText(!isNilOrEmpty(account) ? *account : VLLocalizedString(kRemoteAccessSignIn));
    return cell;
}

void VLRemoteAccessTableViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                                const pf::IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    const long type = indexPath.row == 0 ? VLRemoteAccessLoginViewController::kHostedType
                                         : VLRemoteAccessLoginViewController::kRelayType;
    // This comes before the network test below, so that signing out remains possible without
    // internet or on a direct connection.
    if (VLRemoteAccessIsSignedIn(type)) {
        const std::optional<std::string> account = type == VLRemoteAccessLoginViewController::kHostedType
                                                       ? VLVorrelConnectionManager::sharedInstance()->vorrelUsername()
                                                       : remoteAccessUsername(*sharedUserDefaults());
        // The alert's callback only delivers a button index, so the type has to be remembered here
        // until clickedButtonAtIndex picks it up.
        signOutAlertViewServiceType_ = type;
        showSignOutFromRemoteAccess(
            productNameForType(type), account.value_or(""),
            std::static_pointer_cast<pf::AlertViewDelegate>(
                std::static_pointer_cast<VLRemoteAccessTableViewController>(shared_from_this())));
        return;
    }
    const auto manager = VLPelloranConnectionManager::sharedInstance();
    // Signing in needs the internet. A direct connection is turned away even if the internet
    // counts as reachable, and the user gets the alert about connecting to a network instead of
    // the sign-in screen.
    if (manager->connectionType() == kRemoteAccessDirectConnectionType || !manager->internetReachable()) {
        showConnectToANetworkDirectlyAlertView();
        return;
    }
    presentRemoteAccessViewControllerForType(type);
}

// The type is set before the push because the new screen starts out as the hosted type and takes
// its title from this value. It also gets this screen's right bar button item. Without a
// navigation controller nothing is shown, and the new screen is released on return.
void VLRemoteAccessTableViewController::presentRemoteAccessViewControllerForType(long type) {
    auto screen = VLViewControlleriPhone::create<VLRemoteAccessLoginViewController>();
    screen->setRemoteAccessType(type);
    screen->navigationItem()->setRightBarButtonItem(navigationItem()->rightBarButtonItem());
    if (auto navigation = navigationController()) navigation->pushViewController(screen, true);
}

void VLRemoteAccessTableViewController::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView,
                                                             long buttonIndex) {
    // Button 0 leaves the account signed in, and alerts with another tag are not this method's
    // concern.
    if (!alertView || alertView->tag() != kSignOutAlertTag || buttonIndex == 0) return;
    const long type = signOutAlertViewServiceType_;
    // Cleared before signing out, so that a further callback finds kNoServiceType and does not
    // sign out a second time.
    signOutAlertViewServiceType_ = kNoServiceType;
    if (type == kNoServiceType) return;
    signOutOfType(type);
}

// Signing out comes first, so whatever follows shows the new state. Away from a direct connection
// the sign-in screen for the same account opens; on a direct connection, where signing in is
// refused, only the account's row is refreshed, for example row 1 for the relay type.
void VLRemoteAccessTableViewController::signOutOfType(long type) {
    VLRemoteAccessSignOut(type);
    if (VLPelloranConnectionManager::sharedInstance()->connectionType() != kRemoteAccessDirectConnectionType) {
        presentRemoteAccessViewControllerForType(type);
        return;
    }
    if (isViewLoaded())
        tableView()->reloadRowsAtIndexPaths({pf::IndexPath::indexPathForRow(type == 0 ? 0 : 1, 0)},
                                            pf::TableViewRowAnimation::Automatic);
}

// The keychain entry is addressed by user name, so the stored name is needed to empty the
// password, and that step is skipped if the name is missing or empty. The remaining resets run in
// either case, which leaves the relay manager signed out even when there was no entry to change.
void VLRemoteAccessTableViewController::deleteCredentials() {
    if (const auto user = remoteAccessUsername(*sharedUserDefaults()); !isNilOrEmpty(user))
        KeychainItemWrapper::setUsernameAndPasswordForService(*user, std::string(),
                                                              kVLKeychainServiceNameSharedRemoteAccess);
    auto standard = pf::UserDefaults::standardUserDefaults();
    standard->setBool(false, kUserDefaultsRemoteAccessSecureMode);
    standard->synchronize();
    VLRemoteAccessConnectionManager::sharedInstance()->setState(VLRemoteAccessConnectionManager::SignedOut);
    VLAPIVersionsManager::sharedInstance()->resetFerrowynInfo();
}
