#include "app/cloudsync/VLCloudStorageViewController.h"

#include "app/cloudsync/VLCloudServiceConnectionManager.h"
#include "app/cloudsync/VLCloudServiceViewController.h"
#include "app/cloudsync/VLCloudStorageCells.h"
#include "app/cloudsync/VLCloudSyncNeighbours.h"
#include "app/cloudsync/VLCloudSyncSettings.h"
#include "app/cloudsync/VLCloudTypes.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLCloudServiceFolderItem.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIAlertController_AlertViews.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/UILabel_Additions.h"
#include "app/toolkit/UITableViewCell_Additiions.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

namespace {

constexpr char kSignInCellIdentifier[] = "CellCellIdentifierCloudStorageSignIn";
constexpr char kInformationCellIdentifier[] = "CellIdentifierCloudStorageInformation";
constexpr char kNormalCellIdentifier[] = "CellSettingsiPhoneNormal";
constexpr char kGoogleDriveClientIDInfoKey[] = "GoogleDriveID";
constexpr char kSetUpOverlayText[] = "Please wait while your account is being set up";
constexpr char kAccessDeniedText[] = "Access to %@ is denied.";
constexpr char kAccessDeniedDescription[] = "access_denied";
constexpr long kSilentTokenErrorCode = 605;
constexpr double kStorageScreenContentSide = 550;
constexpr double kStorageSectionSpacing = 20;
constexpr double kStorageHeaderWidth = 320;
constexpr double kTitledHeaderHeight = 40;
constexpr double kPlainHeaderHeight = 1;
constexpr double kServiceRowHeight = 60;
constexpr double kRowBackgroundAlpha = 0.9;
constexpr long kDropboxRowTag = 2;
constexpr long kGoogleDriveRowTag = 3;
constexpr long kOlderDropboxRowTag = 1;

std::shared_ptr<VLCloudServiceConnectionManager> storageManager() {
    return VLCloudServiceConnectionManager::sharedInstance();
}

std::shared_ptr<VLAPIVersionsManager> storageGates() {
    return VLAPIVersionsManager::sharedInstance();
}

std::optional<long> rowCodeOf(const pf::Value& row) {
    if (row.isNumber()) return static_cast<long>(row.integerValue());
    return std::nullopt;
}

bool isFolderRow(const pf::Value& row) {
    return row.objectAs<VLCloudServiceFolderItem>() != nullptr;
}

pf::ErrorPtr errorOfResult(const pf::Dictionary& info) {
    return info[kVLErrorKey].objectAs<pf::Error>();
}

}  // namespace

VLCloudStorageViewController::VLCloudStorageViewController(pf::TableViewStyle style)
    : VLTableViewControlleriPhone(style) {}

VLCloudStorageViewController::~VLCloudStorageViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (gDriveActivityOverlay_) gDriveActivityOverlay_->removeFromSuperview();
}

void VLCloudStorageViewController::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    navigationItem()->setTitle(title());
    setPreferredContentSize({kStorageScreenContentSide, kStorageScreenContentSide});
    const auto table = tableView();
    table->setBackgroundView(nullptr);
    table->setSectionHeaderHeight(kStorageSectionSpacing);
    table->setSectionFooterHeight(kStorageSectionSpacing);

    activityOverlayView_ = VLActivityIOverlayView::create(view()->bounds());
    activityOverlayView_->setStyle(4);
    activityOverlayView_->setHidden(true);
    gDriveActivityOverlay_.reset();

    pf::GoogleSignIn& signIn = pf::GoogleSignIn::sharedInstance();
    signIn.setClientID(pf::Bundle::mainBundle()->objectForInfoDictionaryKey(kGoogleDriveClientIDInfoKey).stringValue());
    signIn.setServerClientID(VLCloudServiceConnectionManager::serverClientIDForConnectedDevice());
    takeSignInRoles();

    observe(kVLCloudServiceSetGoogleTokenFinishedNotification, "token",
            [this](const pf::Notification& n) { setGoogleTokenRequestFinished(n); });
}

void VLCloudStorageViewController::viewWillAppear(bool animated) {
    VLTableViewControlleriPhone::viewWillAppear(animated);
    handleCloudStateAtViewAppear();
}

void VLCloudStorageViewController::viewWillDisappear(bool animated) {
    VLTableViewControlleriPhone::viewWillDisappear(animated);
    viewAppearHandleComplete_ = false;
}

std::string VLCloudStorageViewController::title() const {
    return cloudNameFromType(kVLCloudTypeAll, true);
}

std::string VLCloudStorageViewController::trackedScreenName() const {
    return cloudNameFromType(kVLCloudTypeAll, false);
}

// MARK: - Opening the service screen

void VLCloudStorageViewController::showCloudScreenForCloudType(long cloudType) {
    showCloudService_ = true;
    cloudContentType_ = cloudType;
}

void VLCloudStorageViewController::showCloudScreenForCloudType(long cloudType, bool afterLogin) {
    showCloudService_ = false;
    auto service = VLCloudServiceViewController::initWithNibName();
    service->setCloudStorageContentType(cloudType);
    service->setCloudServiceDelegate(self<VLCloudStorageViewController>());
    service->setIsPresentedAfterLogin(afterLogin);
    service->navigationItem()->setRightBarButtonItem(navigationItem()->rightBarButtonItem());
    if (auto navigation = navigationController()) navigation->pushViewController(service, true);
}

void VLCloudStorageViewController::waitForCloudSetSync() {
    waitForCloudSetSyncToComplete_ = true;
    observe(kVLSetDropboxSyncFolderFinishedNotification, "commit",
            [this](const pf::Notification& n) { setDropboxSyncFolderRequestFinished(n); });
}

// MARK: - Appearance and status

void VLCloudStorageViewController::handleCloudStateAtViewAppear() {
    activityOverlayView_->showActivityOverlayInView(view(), "");
    if (viewAppearHandleComplete_) return;
    viewAppearHandleComplete_ = true;
    // The overlay stays until the commit's answer brings the status.
    if (waitForCloudSetSyncToComplete_) return;
    getCloudStatus();
    pf::GoogleSignIn::sharedInstance().setScopes(
        {"https://www.googleapis.com/auth/plus.login", "https://www.googleapis.com/auth/drive", "profile", "email"});
    takeSignInRoles();
}

void VLCloudStorageViewController::getCloudStatus() {
    const auto manager = storageManager();
    if (storageGates()->isGetCloudAuthUrlSupported()) {
        manager->isCloudServiceSupported(kVLCloudTypeDropbox);
        manager->isCloudServiceSupported(kVLCloudTypeGoogleDrive);
    } else if (storageGates()->isGetDropboxStatusSupported()) {
        manager->isCloudServiceSupported(kVLCloudTypeMarrowindDropbox);
    }
    observe(kVLGetCloudStatusFinishedNotification, "status",
            [this](const pf::Notification& n) { getCloudStatusRequestFinished(n); });
    manager->getCloudStatus();
}

void VLCloudStorageViewController::getCloudStatusRequestFinished(const pf::Notification& notification) {
    stopObserving(kVLGetCloudStatusFinishedNotification);
    const pf::Dictionary& info = notification.userInfo();
    if (!info[kVLSuccessKey].boolValue()) {
        showAlertForError(errorOfResult(info));
        if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
        return;
    }
    if (showCloudService_ && storageManager()->isLoggedIn(cloudContentType_)) {
        // The overlay stays up under the pushed screen.
        showCloudScreenForCloudType(cloudContentType_, true);
        return;
    }
    showCloudService_ = false;
    activityOverlayView_->hideActivityOverlay();
    getDataSourceDictionary();
    tableView()->reloadData();
}

void VLCloudStorageViewController::setDropboxSyncFolderRequestFinished(const pf::Notification&) {
    stopObserving(kVLSetDropboxSyncFolderFinishedNotification);
    if (!waitForCloudSetSyncToComplete_) return;
    waitForCloudSetSyncToComplete_ = false;
    getCloudStatus();
}

void VLCloudStorageViewController::getDataSourceDictionary() {
    std::map<std::string, pf::Array> rows;
    rows["0"] = pf::Array{pf::Value(static_cast<long>(kVLCloudRowInformation))};
    if (storageGates()->isGetCloudAuthUrlSupported()) {
        rows["1"] = pf::Array{pf::Value(static_cast<long>(kVLCloudRowDropboxSignIn)),
                              pf::Value(static_cast<long>(kVLCloudRowGoogleDriveSignIn))};
    } else if (storageGates()->isGetDropboxStatusSupported()) {
        rows["1"] = pf::Array{pf::Value(static_cast<long>(kVLCloudRowMarrowindDropboxSignIn))};
    }
    dataSourceDictionary_ = std::move(rows);
}

const pf::Array* VLCloudStorageViewController::rowsOfSection(long section) const {
    const auto found = dataSourceDictionary_.find(std::to_string(section));
    return found == dataSourceDictionary_.end() ? nullptr : &found->second;
}

bool VLCloudStorageViewController::overlayIsShown() const {
    return activityOverlayView_ && !activityOverlayView_->isHidden() && activityOverlayView_->superview();
}

// MARK: - The table

long VLCloudStorageViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    if (overlayIsShown()) return 0;
    return static_cast<long>(dataSourceDictionary_.size());
}

long VLCloudStorageViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) {
    if (overlayIsShown()) return 0;
    const pf::Array* rows = rowsOfSection(section);
    return rows ? static_cast<long>(rows->size()) : 0;
}

std::shared_ptr<pf::TableViewCell> VLCloudStorageViewController::serviceRowCell(
    const std::shared_ptr<pf::TableView>& tableView, long rowCode) {
    auto cell = std::dynamic_pointer_cast<VLCloudStorageImageAndLabelTableViewCell>(
        tableView->dequeueReusableCellWithIdentifier(kSignInCellIdentifier));
    if (!cell)
        cell = VLCloudStorageImageAndLabelTableViewCell::initWithStyle(pf::TableViewCellStyle::Default,
                                                                       kSignInCellIdentifier);
    setupDefaultStyle(*cell);
    const auto manager = storageManager();
    std::string detail = VLLocalizedString("Sign in");
    if (rowCode == kVLCloudRowGoogleDriveSignIn) {
        cell->nameLabel()->setText(cloudNameFromType(kVLCloudTypeGoogleDrive, true));
        const auto record = manager->googleDriveService();
        if (record && record->isLoggedIn()) detail = record->email().value_or("");
        cell->setTag(kGoogleDriveRowTag);
        cell->thumbnailImageView()->setImage(pf::Image::imageNamed("img_settings_logo_google_drive"));
    } else {
        cell->nameLabel()->setText(cloudNameFromType(kVLCloudTypeDropbox, true));
        // Both Dropbox types share one record; the older row asks under its own type.
        const long linkedType =
            rowCode == kVLCloudRowMarrowindDropboxSignIn ? kVLCloudTypeMarrowindDropbox : kVLCloudTypeDropbox;
        if (manager->isLoggedIn(linkedType)) detail = manager->emailForCloudType(kVLCloudTypeDropbox);
        cell->setTag(kDropboxRowTag);
        cell->thumbnailImageView()->setImage(pf::Image::imageNamed("img_logo_dropbox"));
    }
    cell->detailLabel()->setText(detail);
    cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

std::shared_ptr<pf::TableViewCell> VLCloudStorageViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    const pf::Array* rows = rowsOfSection(indexPath.section);
    const long code = rows && indexPath.row < static_cast<long>(rows->size())
                          ? rowCodeOf((*rows)[static_cast<std::size_t>(indexPath.row)]).value_or(0)
                          : 0;
    std::shared_ptr<pf::TableViewCell> cell;
    if (code >= kVLCloudRowMarrowindDropboxSignIn && code <= kVLCloudRowGoogleDriveSignIn) {
        cell = serviceRowCell(tableView, code);
    } else if (code == kVLCloudRowInformation) {
        cell = tableView->dequeueReusableCellWithIdentifier(kInformationCellIdentifier);
        if (!cell) {
            auto fresh = VLCloudStorageInformationTableViewCell::loadFromNib();
            fresh->setSelectionStyle(pf::TableViewCellSelectionStyle::None);
            return fresh;
        }
        setupDefaultStyle(*cell);
        cell->setTag(kVLCloudRowInformation);
        cell->setSelectionStyle(pf::TableViewCellSelectionStyle::None);
    } else {
        cell = tableView->dequeueReusableCellWithIdentifier(kNormalCellIdentifier);
        if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, kNormalCellIdentifier);
        setupDefaultStyle(*cell);
    }
    cell->contentView()->setBackgroundColor(pf::Color::colorWithWhite(1, kRowBackgroundAlpha));
    return cell;
}

std::shared_ptr<pf::View> VLCloudStorageViewController::viewForHeaderInSection(
    const std::shared_ptr<pf::TableView>& tableView, long section) {
    const double height = heightForHeaderInSection(tableView, section).value_or(kPlainHeaderHeight);
    auto header = std::make_shared<pf::View>(pf::Rect{0, 0, kStorageHeaderWidth, height});
    auto label = settingsHeaderOrFooterLabeliPhoneWithFrame({5, 0, header->frame().width() - 5, height});
    label->setFont(defaultSubheadTextFont());
    label->setTextAlignment(pf::TextAlignment::Left);
    label->setNumberOfLines(0);
    label->setLineBreakMode(pf::LineBreakMode::WordWrapping);
    header->setBackgroundColor(sectionBackgroundColor());
    label->setBackgroundColor(sectionBackgroundColor());
    std::string text;
    if (const pf::Array* rows = rowsOfSection(section); rows && !rows->empty()) {
        const pf::Value& first = rows->front();
        if (rowCodeOf(first) == kVLCloudRowSyncAll)
            text = VLLocalizedString("Synchronize account");
        else if (isFolderRow(first))
            text = VLLocalizedString("Synchronize selected folders");
    }
    label->setText(text);
    header->addSubview(label);
    return header;
}

std::optional<double> VLCloudStorageViewController::heightForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                             long section) {
    if (const pf::Array* rows = rowsOfSection(section); rows && !rows->empty()) {
        const pf::Value& first = rows->front();
        if (rowCodeOf(first) == kVLCloudRowSyncAll || isFolderRow(first)) return kTitledHeaderHeight;
    }
    return kPlainHeaderHeight;
}

std::optional<double> VLCloudStorageViewController::heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                            const pf::IndexPath& indexPath) {
    const pf::Array* rows = rowsOfSection(indexPath.section);
    if (rows && indexPath.row < static_cast<long>(rows->size()) &&
        rowCodeOf((*rows)[static_cast<std::size_t>(indexPath.row)]) == kVLCloudRowInformation)
        return VLCloudStorageInformationTableViewCell::rowHeight();
    return kServiceRowHeight;
}

void VLCloudStorageViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                           const pf::IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    const auto cell = tableView->cellForRowAtIndexPath(indexPath);
    const long tag = cell ? cell->tag() : 0;
    if (tag == kOlderDropboxRowTag || tag == kDropboxRowTag) {
        showCloudScreenForCloudType(
            storageGates()->isGetCloudAuthUrlSupported() ? kVLCloudTypeDropbox : kVLCloudTypeMarrowindDropbox, false);
    } else if (tag == kGoogleDriveRowTag) {
        const auto record = storageManager()->googleDriveService();
        if (record && record->isLoggedIn())
            showCloudScreenForCloudType(kVLCloudTypeGoogleDrive, true);
        else
            pf::GoogleSignIn::sharedInstance().signIn();
    }
}

// MARK: - The sign-in library

void VLCloudStorageViewController::takeSignInRoles() {
    pf::GoogleSignIn& signIn = pf::GoogleSignIn::sharedInstance();
    signIn.setUIDelegate(self<pf::GoogleSignInUIDelegate>());
    signIn.setDelegate(self<pf::GoogleSignInDelegate>());
}

void VLCloudStorageViewController::signInWillDispatch(pf::GoogleSignIn&, const pf::ErrorPtr&) {
    activityOverlayView_->hideActivityOverlay();
}

void VLCloudStorageViewController::presentSignInViewController(pf::GoogleSignIn&,
                                                               const std::shared_ptr<pf::ViewController>& screen) {
    presentViewController(screen, true);
}

void VLCloudStorageViewController::dismissSignInViewController(pf::GoogleSignIn&,
                                                               const std::shared_ptr<pf::ViewController>&) {
    dismissViewControllerAnimated(true);
    showGDriveActivityIndicator();
}

void VLCloudStorageViewController::didSignInForUser(pf::GoogleSignIn&, const pf::GoogleSignInUserPtr& user,
                                                    const pf::ErrorPtr& error) {
    if (error && (error->code() == pf::kGoogleSignInErrorCodeCanceled ||
                  error->localizedDescription() == kAccessDeniedDescription)) {
        hideGDriveActivityIndicator();
        const std::string service = cloudNameFromType(kVLCloudTypeGoogleDrive, false);
        presentViewController(
            alertControllerWithTitle(service, pf::format(VLLocalizedString(kAccessDeniedText), service)), true);
        return;
    }
    // Nothing to exchange without an account and its code: say so rather than wait.
    if (error || !user || user->serverAuthCode.empty()) {
        hideGDriveActivityIndicator();
        showAlertForError(defaultCloudAPIError());
        return;
    }
    storageManager()->requestGoogleAccessTokenForZRVForUser(user);
}

void VLCloudStorageViewController::didDisconnectWithUser(pf::GoogleSignIn&, const pf::GoogleSignInUserPtr&,
                                                         const pf::ErrorPtr&) {}

// MARK: - The set-up overlay

void VLCloudStorageViewController::showGDriveActivityIndicator() {
    const std::string text = VLLocalizedString(kSetUpOverlayText);
    if (!gDriveActivityOverlay_) {
        gDriveActivityOverlay_ = VLCountdownActivityOverlayView::create(pf::Rect{});
        gDriveActivityOverlay_->activityLabel()->setText(text);
        gDriveActivityOverlay_->setStyle(2);
        gDriveActivityOverlay_->setActivityDelegate(self<VLCountdownActivityOverlayViewDelegate>());
        // A way out when no token answer comes: the close button after the time-out.
        gDriveActivityOverlay_->setUseCountDown(true);
        gDriveActivityOverlay_->setCountdownInterval(VLGoogleSetUpOverlayTimeout());
    }
    gDriveActivityOverlay_->showActivityOverlayInView(cloudSyncNeighbours()->applicationWindow(), "");
    gDriveActivityOverlay_->closeButton()->setHidden(true);
    gDriveActivityOverlay_->activityLabel()->setHidden(false);
    gDriveActivityOverlay_->activityLabel()->setText(text);
}

void VLCloudStorageViewController::hideGDriveActivityIndicator() {
    if (!gDriveActivityOverlay_) return;
    gDriveActivityOverlay_->hideActivityOverlay();
    gDriveActivityOverlay_->removeFromSuperview();
    gDriveActivityOverlay_.reset();
}

void VLCloudStorageViewController::countdownActivityOverlayWillClose(VLCountdownActivityOverlayView& overlay) {
    if (gDriveActivityOverlay_.get() == &overlay) gDriveActivityOverlay_.reset();
}

void VLCloudStorageViewController::setGoogleTokenRequestFinished(const pf::Notification& notification) {
    const pf::Dictionary& info = notification.userInfo();
    const bool success = info[kVLSuccessKey].boolValue();
    hideGDriveActivityIndicator();
    if (success) {
        if (const auto record = storageManager()->googleDriveService()) {
            record->setIsLoggedIn(true);
            const auto user = pf::GoogleSignIn::sharedInstance().currentUser();
            record->setEmail(user ? std::optional<std::string>(user->profile.email) : std::nullopt);
        }
        showCloudScreenForCloudType(kVLCloudTypeGoogleDrive, true);
        return;
    }
    const pf::ErrorPtr error = errorOfResult(info);
    if (error && error->code() == kSilentTokenErrorCode) return;
    showAlertForError(error);
}

// MARK: - Observing

void VLCloudStorageViewController::observe(const std::string& name, const std::string& handlerKey,
                                           std::function<void(const pf::Notification&)> handler) {
    // One registration per name and handler, however often a step asks.
    if (!observed_.insert(name + "\n" + handlerKey).second) return;
    pf::NotificationCenter::defaultCenter()->addObserver(self<VLCloudStorageViewController>(), std::move(handler),
                                                         name);
}

void VLCloudStorageViewController::stopObserving(const std::string& name) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, name);
    const std::string prefix = name + "\n";
    for (auto it = observed_.begin(); it != observed_.end();)
        it = it->compare(0, prefix.size(), prefix) == 0 ? observed_.erase(it) : std::next(it);
}
