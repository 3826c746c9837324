/*
 * Takes a hidden network from typed name to join request through a chain of notifications. The
 * router alert's answer starts a security change, its result starts a scan, and the scan's result
 * sends the join and closes the screen. Each handler removes its own observer on entry, so it
 * answers one result per registration. The form and the picker share the chosen security row
 * through the user defaults, where a nonzero row also brings in the password field.
 */
#include "app/settings/VLOtherNetworkTableViewController.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/settings/VLNetworkReplies.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/VLBarButtonItemiPhone.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr char kOtherNetworkName[] = "Name";
constexpr char kOtherNetworkNamePlaceholder[] = "Network Name";
constexpr char kOtherNetworkPassword[] = "Password";
constexpr char kOtherNetworkSecurity[] = "Security";
constexpr char kOtherNetworkJoin[] = "Join";
constexpr char kOtherNetworkCancel[] = "Cancel";
constexpr char kOtherNetworkChanging[] = "Changing network security...";
// The placeholder is filled with the network name by pf::format after translation, so translations
// have to keep it.
constexpr char kOtherNetworkJoining[] = "Joining %@ ...";
constexpr double kOtherNetworkTabletWidth = 540;

// Gives an empty string while the cells do not exist yet, that is, before viewDidLoad.
std::string otherNetworkText(const std::shared_ptr<VLLabelAndTextFieldCell>& cell) {
    return cell ? cell->textField()->text() : std::string();
}

void otherNetworkTabletWidth(pf::TableView& table) {
    if (!VLSettingsOnTablet()) return;
    pf::Rect frame = table.frame();
    frame.size.width = kOtherNetworkTabletWidth;
    table.setFrame(frame);
}

}  // namespace

// MARK: - Other Network

VLOtherNetworkTableViewController::~VLOtherNetworkTableViewController() {
    // Observers are registered against this object and the router alert names it as delegate, so
    // both ties are cut before it is gone.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    VLAlertManager::sharedManager()->discardAlertsWithDelegate(this);
}

long VLOtherNetworkTableViewController::encryptionTypeForSelectedRow(long row) {
    // Must agree with the picker, which labels row r with encryption r + 1: row 2 becomes 3, while
    // a stray stored 7 falls back to 1.
    return row >= 0 && row <= 3 ? row + 1 : 1;
}

long VLOtherNetworkTableViewController::storedSecurityRow() {
    return pf::UserDefaults::standardUserDefaults()->integerForKey(kUserDefaultsNetworkEncryptionKey);
}

void VLOtherNetworkTableViewController::resetStoredSecurityRow() {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setInteger(0, kUserDefaultsNetworkEncryptionKey);
    defaults->synchronize();
}

std::string VLOtherNetworkTableViewController::title() const {
    // The progress text takes over once the router alert has been answered; until then titleText_
    // is empty and the fixed title shows.
    return titleText_.empty() ? VLLocalizedString(kTitle) : titleText_;
}

unsigned long VLOtherNetworkTableViewController::supportedInterfaceOrientations() const {
    return pf::kInterfaceOrientationMaskPortrait;
}

std::shared_ptr<pf::BarButtonItem> VLOtherNetworkTableViewController::joinButton() const {
    return joinButton_;
}

void VLOtherNetworkTableViewController::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    setTitle(title());
    auto table = tableView();
    otherNetworkTabletWidth(*table);
    table->setBackgroundColor(defaultScreenBackgroundColor());
    auto self = std::static_pointer_cast<VLOtherNetworkTableViewController>(shared_from_this());
    const auto delegate = std::static_pointer_cast<pf::TextFieldDelegate>(self);

    // The cells are built once and kept as members instead of being dequeued, so the typed text
    // survives each table reload and can be read when the join starts.
    networkNameCell_ = VLLabelAndTextFieldCell::initWithStyle(pf::TableViewCellStyle::Default, "");
    networkNameCell_->label()->setText(VLLocalizedString(kOtherNetworkName));
    networkNameCell_->textField()->setPlaceholder(VLLocalizedString(kOtherNetworkNamePlaceholder));
    networkNameCell_->textField()->setTag(kNameTag);
    networkNameCell_->textField()->setDelegate(delegate);
    networkNameCell_->setSelectionStyle(pf::TableViewCellSelectionStyle::None);

    passwordCell_ = VLLabelAndTextFieldCell::initWithStyle(pf::TableViewCellStyle::Default, "");
    passwordCell_->label()->setText(VLLocalizedString(kOtherNetworkPassword));
    passwordCell_->textField()->setSecureTextEntry(true);
    passwordCell_->textField()->setTag(kPasswordTag);
    passwordCell_->textField()->setDelegate(delegate);
    passwordCell_->setSelectionStyle(pf::TableViewCellSelectionStyle::None);

    securityCell_ = pf::TableViewCell::create(pf::TableViewCellStyle::Value1, "");
    securityCell_->textLabel()->setText(VLLocalizedString(kOtherNetworkSecurity));
    securityCell_->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
    securityCell_->setTag(kSecurityTag);

    // The screen owns the button and the button owns its action, so a strong capture would form a
    // cycle and keep the screen alive.
    std::weak_ptr<VLOtherNetworkTableViewController> weak = self;
    joinButton_ = std::make_shared<VLBarButtonItemiPhone>(VLLocalizedString(kOtherNetworkJoin),
                                                          pf::BarButtonItemStyle::Plain, [weak] {
                                                              if (auto s = weak.lock()) s->onJoin();
                                                          });
    // Starts disabled because there is no name yet; shouldChangeCharactersInRange re-evaluates it
    // at each edit.
    joinButton_->setEnabled(false);
    navigationItem()->setRightBarButtonItem(joinButton_);
    if (VLSettingsOnTablet())
        navigationItem()->setLeftBarButtonItem(std::make_shared<VLBarButtonItemiPhone>(
            VLLocalizedString(kOtherNetworkCancel), pf::BarButtonItemStyle::Plain, [weak] {
                if (auto s = weak.lock()) s->onDismiss();
            }));
    networkNameCell_->textField()->becomeFirstResponder();
}

void VLOtherNetworkTableViewController::viewWillAppear(bool animated) {
    VLTableViewControlleriPhone::viewWillAppear(animated);
    networkNameCell_->textField()->resignFirstResponder();
    passwordCell_->textField()->resignFirstResponder();
    // Also runs on return from the picker, whose choice may have added or removed the password row
    // and changed the security text.
    tableView()->reloadData();
}

void VLOtherNetworkTableViewController::viewDidAppear(bool animated) {
    VLTableViewControlleriPhone::viewDidAppear(animated);
    // Focus goes to the next thing to fill in: the name when no security is chosen, or the
    // password when security and name are set but the password is blank. In other cases no field
    // is focused.
    if (storedSecurityRow() == 0) {
        networkNameCell_->textField()->becomeFirstResponder();
    } else if (!VLNetworkTextIsBlank(otherNetworkText(networkNameCell_)) &&
               VLNetworkTextIsBlank(otherNetworkText(passwordCell_))) {
        passwordCell_->textField()->becomeFirstResponder();
    }
}

void VLOtherNetworkTableViewController::viewWillDisappear(bool animated) {
    VLTableViewControlleriPhone::viewWillDisappear(animated);
    const auto navigation = navigationController();
    // Pushing the picker also makes this screen disappear, but leaves it in the navigation stack,
    // and the row must survive that. Without a navigation controller the screen counts as gone and
    // the row is reset.
    const bool stillStacked = navigation && [&] {
        for (const auto& vc : navigation->viewControllers())
            if (vc.get() == this) return true;
        return false;
    }();
    if (!stillStacked) resetStoredSecurityRow();
}

long VLOtherNetworkTableViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 2;
}

long VLOtherNetworkTableViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) {
    if (section == 0) return 1;
    // The password row exists only while a security other than row 0 is stored.
    return storedSecurityRow() != 0 ? 2 : 1;
}

std::shared_ptr<pf::TableViewCell> VLOtherNetworkTableViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>&, const pf::IndexPath& indexPath) {
    if (indexPath.section == 0) return networkNameCell_;
    if (indexPath.row == 0) {
        // A row outside 0 to 3 asks for the name of 0 here, whereas encryptionTypeForSelectedRow
        // turns it into 1. Row 2 asks for the name of 3.
        securityCell_->detailTextLabel()->setText(VLNetworkItem::nameForNetworkEncryption(
            storedSecurityRow() >= 0 && storedSecurityRow() <= 3 ? storedSecurityRow() + 1 : 0));
        return securityCell_;
    }
    return passwordCell_;
}

void VLOtherNetworkTableViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                                const pf::IndexPath& indexPath) {
    table->deselectRowAtIndexPath(indexPath, true);
    // Only the security row opens something; the name and password rows are edited in place.
    if (indexPath.section != 1 || indexPath.row != 0) return;
    auto picker =
        VLTableViewControlleriPhone::initWithStyle<VLNetworkSecurityTableViewController>(pf::TableViewStyle::Grouped);
    // The picker gets the current row but hands nothing back directly: it writes the defaults, and
    // viewWillAppear reads them again.
    picker->setSelectedRow(storedSecurityRow());
    if (auto navigation = navigationController()) navigation->pushViewController(picker, true);
}

void VLOtherNetworkTableViewController::updateJoinButton(const std::string& name, const std::string& password) {
    // With the name "Home" and row 0 the button is enabled; with row 2 it stays disabled until the
    // password holds something other than white space.
    const bool enabled = !VLNetworkTextIsBlank(name) && (storedSecurityRow() == 0 || !VLNetworkTextIsBlank(password));
    joinButton_->setEnabled(enabled);
}

// Called before the edit reaches the field, so the button is judged on the text as it will be.
// Deleting the only character of "A" arrives as range {0, 1} with an empty replacement, which
// predicts an empty name and disables Join.
bool VLOtherNetworkTableViewController::shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& field,
                                                                      pf::Range range, const std::string& typed) {
    std::string name = otherNetworkText(networkNameCell_);
    std::string password = otherNetworkText(passwordCell_);
    if (field == networkNameCell_->textField()) name = VLNetworkProspectiveText(name, range, typed);
    if (field == passwordCell_->textField()) password = VLNetworkProspectiveText(password, range, typed);
    updateJoinButton(name, password);
    return true;
}

bool VLOtherNetworkTableViewController::textFieldShouldReturn(const std::shared_ptr<pf::TextField>& field) {
    if (!VLNetworkTextIsBlank(field->text())) onJoin();
    return false;
}

void VLOtherNetworkTableViewController::onJoin() {
    // The button and the Return key both lead here, so a second request while the alert is queued
    // is dropped instead of stacking another alert.
    if (VLAlertManager::sharedManager()->isQueuingAlertWithTag(kRouterAlertTag)) return;
    showConnectToPublicRouterAlertViewWithDelegate(
        std::static_pointer_cast<VLOtherNetworkTableViewController>(shared_from_this()));
}

void VLOtherNetworkTableViewController::onDismiss() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
    // Done explicitly so that the row is cleared even when there is no navigation controller to
    // pop.
    resetStoredSecurityRow();
}

void VLOtherNetworkTableViewController::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView,
                                                             long buttonIndex) {
    if (!alertView || alertView->tag() != kRouterAlertTag) return;
    // Button 0 abandons the join and leaves the screen. Buttons 1 and 2 go on, and any other index
    // is ignored.
    if (buttonIndex == 0) {
        onDismiss();
        return;
    }
    if (buttonIndex != 1 && buttonIndex != 2) return;
    // The text is read only once the security change has finished, so the fields are frozen now to
    // keep what the user confirmed.
    networkNameCell_->textField()->setEnabled(false);
    passwordCell_->textField()->setEnabled(false);
    securityCell_->detailTextLabel()->setEnabled(false);
    joinButton_->setEnabled(false);
    titleText_ = VLLocalizedString(kOtherNetworkChanging);
    setTitle(titleText_);
    auto center = pf::NotificationCenter::defaultCenter();
    // Removing before adding leaves a single registration, so one result does not run the handler
    // twice. The observer is in place before the request goes out, so even an immediate result is
    // heard.
    center->removeObserver(this, kVLChangeNetworkSecurityFinishedNotification);
    center->addObserver(std::static_pointer_cast<VLOtherNetworkTableViewController>(shared_from_this()),
                        &VLOtherNetworkTableViewController::changeNetworkSecurityFinished,
                        kVLChangeNetworkSecurityFinishedNotification);
    // Button 1 passes true and button 2 passes false.
    VLNetManager::sharedInstance()->changeNetworkSecurity(buttonIndex == 1);
}

void VLOtherNetworkTableViewController::changeNetworkSecurityFinished(const pf::Notification& n) {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this, kVLChangeNetworkSecurityFinishedNotification);
    // Here a filled user info means an error, the reverse of the join notification, where an empty
    // one means failure.
    if (!n.userInfo().empty()) {
        onDismiss();
        showAlertForError(n.userInfo()[kVLFetchContentErrorKey].objectAs<pf::Error>());
        return;
    }
    // Copies the form into an item that outlives the stored row: scanFinished later compares its
    // ssid and takes its password.
    currentNetwork_ = std::make_shared<VLNetworkItem>();
    currentNetwork_->ssid = otherNetworkText(networkNameCell_);
    currentNetwork_->password = otherNetworkText(passwordCell_);
    // Has to be read before the reset at the end of this method; afterwards each choice would come
    // out as 1. A stored row 3 gives 4.
    currentNetwork_->encryption = encryptionTypeForSelectedRow(storedSecurityRow());
    titleText_ = pf::format(VLLocalizedString(kOtherNetworkJoining), *currentNetwork_->ssid);
    setTitle(titleText_);
    center->removeObserver(this, VLScanWIFINetworksFinishedNotification);
    center->addObserver(std::static_pointer_cast<VLOtherNetworkTableViewController>(shared_from_this()),
                        &VLOtherNetworkTableViewController::scanFinished, VLScanWIFINetworksFinishedNotification);
    VLNetManager::sharedInstance()->getWIFINetworks(currentNetwork_);
    // The choice now lives in currentNetwork_, so the stored row is no longer needed and the next
    // use of the screen starts from row 0.
    resetStoredSecurityRow();
}

void VLOtherNetworkTableViewController::scanFinished(const pf::Notification& n) {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this, VLScanWIFINetworksFinishedNotification);
    // Failure is reported for an empty reply, for one without a "networks" array, and for a list
    // that lacks the requested name. An empty array passes this test and then fails the search.
    if (!n.userInfo().empty() && VLNetworkRepliesHaveNetworks(n.userInfo())) {
        std::shared_ptr<VLNetworkItem> found;
        // The drive may list other networks too, the asked one anywhere.
        for (const auto& item : VLNetworkItem::arrayOfNetworkItemsFromResponse(VLNetworkRepliesNetworks(n.userInfo())))
            if (item->ssid == currentNetwork_->ssid) {
                found = item;
                break;
            }
        if (found) {
            // The joined item is the one from the scan, with the details the drive reported. Only
            // the typed password and the hidden mark are added, so the encryption picked in the
            // form is not carried over.
            found->password = currentNetwork_->password;
            found->isHidden = true;
            VLPelloranConnectionManager::sharedInstance()->setJoinNetworkName(found->ssid);
            center->removeObserver(this, VLJoinWIFINetworkFinishedNotification);
            center->addObserver(std::static_pointer_cast<VLOtherNetworkTableViewController>(shared_from_this()),
                                &VLOtherNetworkTableViewController::joinFinished,
                                VLJoinWIFINetworkFinishedNotification);
            // Only the token's lifetime matters, not its value: the watch holds it weakly and
            // takes its expiry as the screen having stopped listening.
            joinToken_ = std::make_shared<int>(0);
            // The watch is armed before the request, so a result that arrives at once still finds
            // it pending.
            VLJoinResultWatch::sharedInstance()->joinStarted(joinToken_);
            VLNetManager::sharedInstance()->joinWIFINetwork(found);
        } else {
            VLShowJoiningNetworkFailedAlert();
        }
    } else {
        VLShowJoiningNetworkFailedAlert();
    }
    // Runs on success and failure alike. After a join request it also ends this screen's
    // listening, so a later result belongs to the watch.
    closeScreen();
}

// Reached only when the result is posted before scanFinished gets to closeScreen, which removes
// this observer.
void VLOtherNetworkTableViewController::joinFinished(const pf::Notification& n) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, VLJoinWIFINetworkFinishedNotification);
    joinToken_.reset();
    // Disarms the watch, so that it does not show a second alert for the same failure.
    VLJoinResultWatch::sharedInstance()->joinResultHandled();
    if (n.userInfo().empty()) VLShowJoiningNetworkFailedAlert();
}

void VLOtherNetworkTableViewController::closeScreen() {
    // Once closed, a join result is the watch's to report.
    pf::NotificationCenter::defaultCenter()->removeObserver(this, VLJoinWIFINetworkFinishedNotification);
    // Expires the watch's weak reference, which is what makes it report a later failure itself.
    joinToken_.reset();
    if (VLSettingsOnTablet()) {
        const auto navigation = navigationController();
        // On a tablet the navigation controller is asked for its presenter when there is one,
        // otherwise this screen is. With no presenter, the code falls through to popping to the
        // root as on a phone.
        std::shared_ptr<pf::ViewController> presented =
            navigation ? std::static_pointer_cast<pf::ViewController>(navigation)
                       : std::static_pointer_cast<pf::ViewController>(shared_from_this());
        if (auto presenter = presented->presentingViewController()) {
            presenter->dismissViewControllerAnimated(true, nullptr);
            return;
        }
    }
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

// MARK: - Security

std::string VLNetworkSecurityTableViewController::title() const {
    return VLLocalizedString(kTitle);
}

unsigned long VLNetworkSecurityTableViewController::supportedInterfaceOrientations() const {
    return pf::kInterfaceOrientationMaskPortrait;
}

void VLNetworkSecurityTableViewController::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    setTitle(title());
    auto table = tableView();
    table->setBackgroundColor(defaultScreenBackgroundColor());
    otherNetworkTabletWidth(*table);
}

void VLNetworkSecurityTableViewController::viewWillAppear(bool animated) {
    VLTableViewControlleriPhone::viewWillAppear(animated);
    if (!VLSettingsOnTablet() || displayEnvironment() != 0) return;
    // While music plays on a tablet the right button belongs to the player.
    if (const auto app = VLAppDelegateProvider::current(); app && app->mediaItem())
        navigationItem()->setRightBarButtonItem(nullptr);
}

long VLNetworkSecurityTableViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 1;
}

long VLNetworkSecurityTableViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    // Rows 0 to 3 stand for encryptions 1 to 4. Adding a row also means widening the range checks
    // in encryptionTypeForSelectedRow and in the form's security cell.
    return 4;
}

std::shared_ptr<pf::TableViewCell> VLNetworkSecurityTableViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    auto cell = table->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, kCellIdentifier);
    cell->textLabel()->setFont(defaultCellTextFont());
    cell->textLabel()->setText(VLNetworkItem::nameForNetworkEncryption(indexPath.row + 1));
    const bool chosen = indexPath.row == selectedRow_;
    // Cells are reused, so both outcomes set the accessory and the colour; otherwise a recycled
    // cell could keep the mark of a row chosen earlier.
    if (chosen) {
        auto mark = pf::ImageView::create();
        mark->setImage(pf::Image::imageNamed(kCheckMarkImage));
        cell->setAccessoryView(mark);
    } else {
        cell->setAccessoryView(nullptr);
    }
    cell->textLabel()->setTextColor(chosen ? halvornBlueColor() : defaultCellTextColor());
    return cell;
}

void VLNetworkSecurityTableViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                                   const pf::IndexPath& indexPath) {
    // A tap is stored at once with no confirmation, and the reload moves the check mark. The
    // picker stays open, and the form picks up the row when it next appears.
    selectedRow_ = indexPath.row;
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setInteger(selectedRow_, kUserDefaultsNetworkEncryptionKey);
    defaults->synchronize();
    table->reloadData();
}
