#include "app/settings/VLNetworkDetailsViewController.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/settings/VLNetworkReplies.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr char kDetailsConnectedTitle[] = "Connect to";
constexpr char kDetailsNotConnectedTitle[] = "Join Network";
constexpr char kDetailsJoiningTitle[] = "Joining %@ ...";
constexpr char kDetailsFetchMessage[] = "Retrieving network details...";
constexpr char kDetailsSaveMessage[] = "Performing changes..";
constexpr char kDetailsJoinMessage[] = "Joining network...";
constexpr char kDetailsAutoJoinText[] = "Connect to this network automatically";
constexpr char kDetailsSecureTitle[] = "Secure this network";
constexpr char kDetailsSecureDescription[] =
    "If you are on a public network, such as an airport, hotel, or coffee shop, select this option. Users on the "
    "same network will not be able to access your data. ";
constexpr char kDetailsSaveButton[] = "Save changes";
constexpr char kDetailsForgetButton[] = "Forget this Network";
constexpr char kDetailsJoinButton[] = "Join Network";
constexpr char kDetailsJoinFailed[] = "Joining WIFI network failed";
constexpr char kDetailsGettingFailed[] = "Getting the connected network failed";
constexpr char kDetailsSaveFailed[] = "Saving network details failed";
constexpr char kDetailsPreferredFailedTitle[] = "Preferred Network";
constexpr char kDetailsPreferredFailedMessage[] =
    "An unexpected error occurred. Could not change the preferred state of the network.";
constexpr char kDetailsUnexpected[] = "An unexpected error has occurred. Please try again.";
constexpr char kDetailsTimeOutSelector[] = "overlayTimedOut";
constexpr long kDetailsOverlayStyle = 4;
constexpr pf::Size kDetailsPhoneContentSize{320, 500};

struct DetailsGates {
    bool details, status, getSecure, setSecure, change, getPref, setPref;
};

DetailsGates detailsGates() {
    const auto a = VLAPIVersionsManager::sharedInstance();
    return {a->isNetworkDetailsSupported(),        a->isNetworkSecurityStatusSupported(),
            a->isGetNetworkSecureSupported(),      a->isSetNetworkSecureSupported(),
            a->isChangeNetworkSecuritySupported(), a->isGetPreferredNetworkSupported(),
            a->isSetPreferredNetworkSupported()};
}

/// The flag of a security reply: "data"."security-enabled", else the top-level "isSecure".
bool detailsSecurityFlag(const pf::Dictionary& userInfo) {
    const pf::Dictionary* whole = userInfo["reply"].dictionary();
    const pf::Value reply(whole ? *whole : userInfo);
    const pf::Value& enabled = reply["data"]["security-enabled"];
    if (enabled.hasValue() && !enabled.isNull()) return enabled.boolValue();
    const pf::Value& secure = reply["isSecure"];
    if (secure.isString()) return secure.stringValue() == "1";
    if (secure.isNumber()) return secure.doubleValue() > 0;
    return false;
}

std::shared_ptr<pf::Error> detailsErrorOf(const pf::Notification& n) {
    return n.userInfo()[kVLFetchContentErrorKey].objectAs<pf::Error>();
}

}  // namespace

VLNetworkDetailsViewController::~VLNetworkDetailsViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    VLAlertManager::sharedManager()->discardAlertsWithDelegate(this);
    if (activityOverlay_) activityOverlay_->hideActivityOverlay();
    connectionsDelegate_.reset();
}

std::string VLNetworkDetailsViewController::identifierForCellType(long type) {
    switch (type) {
        case kCellName:
            return "kVLNetworkDetailsCellIdentifierTextField";
        case kCellPassword:
            return "kVLNetworkDetailsCellIdentifierPassword";
        case kCellAutoJoin:
            return "kVLNetworkDetailsCellIdentifierSimpleCheckBox";
        case kCellSecure:
            return "kVLNetworkDetailsCellIdentifierDetailCheckBox";
        case kCellSave:
        case kCellForget:
        case kCellJoin:
            return "kVLNetworkDetailsCellIdentifierButton";
        default:
            return "kVLNetworkDetailsCellIdentifierDefault";
    }
}

std::string VLNetworkDetailsViewController::title() const {
    return VLLocalizedString(networkConnected_ ? kDetailsConnectedTitle : kDetailsNotConnectedTitle);
}

void VLNetworkDetailsViewController::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    view()->setBackgroundColor(defaultScreenBackgroundColor());
    tableView()->setSeparatorStyle(pf::TableViewCellSeparatorStyle::None);
    setPreferredContentSize(VLSettingsOnTablet() ? view()->bounds().size : kDetailsPhoneContentSize);
}

void VLNetworkDetailsViewController::viewDidAppear(bool animated) {
    VLTableViewControlleriPhone::viewDidAppear(animated);
    onWaitingForNotifications_ = false;
    consolidateDataSource();
    setTitle(title());
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this, kVLLanguageChangedNotification);
    center->addObserver(std::static_pointer_cast<VLNetworkDetailsViewController>(shared_from_this()),
                        &VLNetworkDetailsViewController::languageChanged, kVLLanguageChangedNotification);
}

void VLNetworkDetailsViewController::viewWillDisappear(bool animated) {
    VLTableViewControlleriPhone::viewWillDisappear(animated);
    handleDisappearBehavior();
}

void VLNetworkDetailsViewController::handleDisappearBehavior() {
    hideOverlay();
    // Replies that come later are heard by nobody here.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    joinToken_.reset();
}

void VLNetworkDetailsViewController::languageChanged(const pf::Notification&) {
    setTitle(title());
    if (isViewLoaded()) tableView()->reloadData();
}

// MARK: - Rows

void VLNetworkDetailsViewController::consolidateDataSource() {
    dataSource_.clear();
    changes_->clear();
    if (!selectedNetwork_) return;
    const DetailsGates g = detailsGates();
    auto& net = *selectedNetwork_;
    dataSource_.push_back(kCellName);
    if (net.encryption == 1) {
        saveOrJoinPermitted_ = true;
    } else {
        dataSource_.push_back(kCellPassword);
        saveOrJoinPermitted_ = !VLNetworkTextIsBlank(net.password);
    }
    if (g.details || g.getPref) {
        dataSource_.push_back(kCellAutoJoin);
        onWaitingForNotifications_ = true;
    }
    if (g.details || g.status || g.getSecure) {
        dataSource_.push_back(kCellSecure);
        onWaitingForNotifications_ = true;
    }
    if (!networkConnected_) {
        dataSource_.push_back(kCellJoin);
        net.shouldSecureConnection = true;
    } else if (g.details || g.status || g.getSecure) {
        dataSource_.push_back(kCellSave);
    }
    if (net.trusted) {
        dataSource_.push_back(kCellForget);
        onWaitingForNotifications_ = true;
    }
    if (onWaitingForNotifications_) retrieveInitialData();
    joinNetworkCellButton_.reset();
    if (isViewLoaded()) tableView()->reloadData();
}

long VLNetworkDetailsViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return static_cast<long>(dataSource_.size());
}

long VLNetworkDetailsViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return 1;
}

std::optional<double> VLNetworkDetailsViewController::heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                              const pf::IndexPath& indexPath) {
    const long type = dataSource_.at(static_cast<std::size_t>(indexPath.section));
    return type == kCellSecure ? VLNetworkDetailsDetailedCheckboxCell::requiredHeight()
                               : VLNetworkDetailsCell::requiredHeight();
}

std::optional<double> VLNetworkDetailsViewController::heightForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                               long section) {
    const long type = dataSource_.at(static_cast<std::size_t>(section));
    if (type == kCellSave) return kLargeHeaderHeight;
    if (type == kCellName) return 0;
    return kDefaultHeaderHeight;
}

std::shared_ptr<pf::View> VLNetworkDetailsViewController::viewForHeaderInSection(
    const std::shared_ptr<pf::TableView>& table, long section) {
    const double height = heightForHeaderInSection(table, section).value_or(0);
    auto header = pf::View::create(pf::Rect{0, 0, view()->bounds().size.width, height});
    header->setBackgroundColor(sectionBackgroundColor());
    return header;
}

pf::Value VLNetworkDetailsViewController::valueForNetworkDetailCellType(long type) const {
    if (auto it = changes_->find(type); it != changes_->end()) return it->second;
    if (!selectedNetwork_) return {};
    switch (type) {
        case kCellName:
            return pf::Value(selectedNetwork_->ssid.value_or(""));
        case kCellPassword:
            return pf::Value(selectedNetwork_->password.value_or(""));
        case kCellAutoJoin:
            return pf::Value(selectedNetwork_->shouldAutomaticallyConnect);
        case kCellSecure:
            return pf::Value(selectedNetwork_->shouldSecureConnection);
        default:
            return {};
    }
}

std::shared_ptr<pf::TableViewCell> VLNetworkDetailsViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    const long type = dataSource_.at(static_cast<std::size_t>(indexPath.section));
    const std::string identifier = identifierForCellType(type);
    auto cell = std::dynamic_pointer_cast<VLNetworkDetailsCell>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        switch (type) {
            case kCellName:
                cell = std::make_shared<VLNetworkDetailsTextFieldCell>(identifier);
                break;
            case kCellPassword:
                cell = std::make_shared<VLNetworkDetailsPasswordCell>(identifier);
                break;
            case kCellAutoJoin:
                cell = std::make_shared<VLNetworkDetailsDefaultCheckboxCell>(identifier);
                break;
            case kCellSecure:
                cell = std::make_shared<VLNetworkDetailsDetailedCheckboxCell>(identifier);
                break;
            case kCellSave:
            case kCellForget:
            case kCellJoin:
                cell = std::make_shared<VLNetworkDetailsButtonCell>(identifier);
                break;
            default:
                cell = std::make_shared<VLNetworkDetailsCell>(identifier);
                break;
        }
        if (auto field = std::dynamic_pointer_cast<VLNetworkDetailsFieldCell>(cell)) field->attachFieldDelegate();
    }
    auto self = std::static_pointer_cast<VLNetworkDetailsViewController>(shared_from_this());
    cell->setTag(type);
    cell->setSelectionStyle(pf::TableViewCellSelectionStyle::None);
    cell->setChangeDelegate(self);
    cell->setChangeDictionary(changes_);
    const DetailsGates g = detailsGates();
    const bool secChange = g.change && (g.setSecure || !g.getSecure);
    bool takesTouches = true;
    const pf::Value value = valueForNetworkDetailCellType(type);
    if (auto field = std::dynamic_pointer_cast<VLNetworkDetailsFieldCell>(cell)) {
        field->field()->setText(value.stringValue());
        field->field()->setTag(type);
        if (type == kCellName) {
            field->field()->setEnabled(false);
        } else {
            takesTouches = g.details || !networkConnected_ || secChange;
            field->field()->setEnabled(takesTouches);
        }
    } else if (auto box = std::dynamic_pointer_cast<VLNetworkDetailsDefaultCheckboxCell>(cell)) {
        box->checkBox()->markAsChecked(value.boolValue());
        box->checkBox()->setTag(type);
        if (type == kCellAutoJoin) {
            box->titleLabel()->setText(VLLocalizedString(kDetailsAutoJoinText));
            takesTouches = g.details || g.setPref;
        } else {
            box->titleLabel()->setText(VLLocalizedString(kDetailsSecureTitle));
            if (auto detailed = std::dynamic_pointer_cast<VLNetworkDetailsDetailedCheckboxCell>(cell))
                detailed->descriptionLabel()->setText(VLLocalizedString(kDetailsSecureDescription));
            takesTouches = secChange;
        }
        box->checkBox()->setUserInteractionEnabled(takesTouches);
    } else if (auto buttonCell = std::dynamic_pointer_cast<VLNetworkDetailsButtonCell>(cell)) {
        buttonCell->setButtonDelegate(self);
        const auto button = buttonCell->actionButton();
        button->setTag(type);
        const char* text = type == kCellSave     ? kDetailsSaveButton
                           : type == kCellForget ? kDetailsForgetButton
                                                 : kDetailsJoinButton;
        button->setTitle(VLLocalizedString(text));
        const bool enabled = type == kCellForget || saveOrJoinPermitted_;
        button->setEnabled(enabled);
        button->setUserInteractionEnabled(enabled);
        if (type == kCellJoin) joinNetworkCellButton_ = button;
    }
    cell->setUserInteractionEnabled(!onWaitingForNotifications_ && takesTouches);
    return cell;
}

// MARK: - Editing

void VLNetworkDetailsViewController::setJoinButtonEnabled(bool on) {
    if (!joinNetworkCellButton_) return;
    joinNetworkCellButton_->setEnabled(on);
    joinNetworkCellButton_->setUserInteractionEnabled(on);
}

void VLNetworkDetailsViewController::textFieldChangedTextTo(const std::string& text, VLNetworkDetailsCell& cell) {
    if (cell.tag() != kCellPassword) return;
    const bool permitted = !VLNetworkTextIsBlank(text);
    if (permitted == saveOrJoinPermitted_) return;
    // Only the button changes: a reload would take the keyboard away.
    saveOrJoinPermitted_ = permitted;
    setJoinButtonEnabled(permitted);
}

void VLNetworkDetailsViewController::didOccurChangesInCell(VLNetworkDetailsCell& cell) {
    if (cell.tag() != kCellPassword) return;
    const auto it = changes_->find(kCellPassword);
    const bool permitted =
        it != changes_->end() && it->second.isString() && !VLNetworkTextIsBlank(it->second.stringValue());
    if (permitted == saveOrJoinPermitted_) return;
    saveOrJoinPermitted_ = permitted;
    if (isViewLoaded()) tableView()->reloadData();
}

void VLNetworkDetailsViewController::updateNetworkInfoWithTemporaryChanges() {
    if (!selectedNetwork_) return;
    for (const auto& [type, value] : *changes_) {
        switch (type) {
            case kCellName:
                if (value.isString()) selectedNetwork_->ssid = value.stringValue();
                break;
            case kCellPassword:
                if (value.isString()) selectedNetwork_->password = value.stringValue();
                break;
            case kCellAutoJoin:
                if (value.isBool() || value.isNumber())
                    selectedNetwork_->shouldAutomaticallyConnect = value.boolValue();
                break;
            case kCellSecure:
                if (value.isBool() || value.isNumber()) selectedNetwork_->shouldSecureConnection = value.boolValue();
                break;
            default:
                break;
        }
    }
}

// MARK: - The overlay

void VLNetworkDetailsViewController::showOverlay(const std::string& message) {
    if (!activityOverlay_) {
        activityOverlay_ = VLActivityIOverlayView::create(view()->bounds());
        activityOverlay_->setStyle(kDetailsOverlayStyle);
    }
    activityOverlay_->showActivityOverlayInView(view(), message);
    pf::RunLoop::main().cancelPreviousPerformRequests(this, kDetailsTimeOutSelector, pf::Value());
    std::weak_ptr<VLNetworkDetailsViewController> weak =
        std::static_pointer_cast<VLNetworkDetailsViewController>(shared_from_this());
    pf::RunLoop::main().after(kOverlayTimeOut, this, kDetailsTimeOutSelector, pf::Value(), [weak] {
        if (auto self = weak.lock()) self->overlayTimedOut();
    });
}

void VLNetworkDetailsViewController::hideOverlay() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this, kDetailsTimeOutSelector, pf::Value());
    if (activityOverlay_) activityOverlay_->hideActivityOverlay();
}

void VLNetworkDetailsViewController::overlayTimedOut() {
    // No reply came (or the request was never sent): nothing is waited for any more.
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this);
    center->addObserver(std::static_pointer_cast<VLNetworkDetailsViewController>(shared_from_this()),
                        &VLNetworkDetailsViewController::languageChanged, kVLLanguageChangedNotification);
    joinToken_.reset();
    waitingCount_ = 0;
    onWaitingForNotifications_ = false;
    action_ = Action::none;
    if (activityOverlay_) activityOverlay_->hideActivityOverlay();
    setTitle(title());
    if (isViewLoaded()) tableView()->reloadData();
}

// MARK: - Requests

void VLNetworkDetailsViewController::observe(const char* name,
                                             void (VLNetworkDetailsViewController::*handler)(const pf::Notification&)) {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this, name);
    center->addObserver(std::static_pointer_cast<VLNetworkDetailsViewController>(shared_from_this()), handler, name);
}

void VLNetworkDetailsViewController::refreshList() {
    if (auto list = connectionsDelegate()) list->connectionsRequireRefresh();
}

void VLNetworkDetailsViewController::retrieveInitialData() {
    showOverlay(VLLocalizedString(kDetailsFetchMessage));
    waitingCount_ = 0;
    const DetailsGates g = detailsGates();
    if (g.details) {
        ++waitingCount_;
        observe(kVLGetNetworkDetailsFinishedNotification, &VLNetworkDetailsViewController::detailsFinished);
        VLNetManager::sharedInstance()->getNetworkDetails(selectedNetwork_);
    } else if (selectedNetwork_->trusted) {
        retrievePassword();
    } else if (g.status || g.getSecure) {
        retrieveNetworkSecurityStatus();
    } else if (g.getPref) {
        retrieveAutoconnectionState();
    } else {
        // Nothing to ask: the rows are shown as they are.
        onWaitingForNotifications_ = false;
        hideOverlay();
    }
}

void VLNetworkDetailsViewController::queryFailed() {
    hideOverlay();
    dismiss();
    showAlertWithTitle(VLLocalizedString(kDetailsGettingFailed), VLLocalizedString(kDetailsUnexpected));
}

void VLNetworkDetailsViewController::applyDetails(const pf::Dictionary& data) {
    auto& net = *selectedNetwork_;
    for (const auto& [key, value] : data) {
        if (key == "ssid") {
            if (value.isString()) net.ssid = value.stringValue();
        } else if (key == "mode") {
            net.mode = value;
        } else if (key == "rssi") {
            net.rssi = value.integerValue();
        } else if (key == "encryption") {
            net.encryption = value.integerValue();
        } else if (key == "trusted") {
            net.trusted = value.boolValue();
        } else if (key == "isHidden") {
            net.isHidden = value.boolValue();
        } else if (key == "shouldAutomaticallyConnect") {
            net.shouldAutomaticallyConnect = value.boolValue();
        } else if (key == "shouldSecureConnection") {
            net.shouldSecureConnection = value.boolValue();
        } else {
            net.setValueForUndefinedKey(value, key);
        }
    }
}

void VLNetworkDetailsViewController::detailsFinished(const pf::Notification& n) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLGetNetworkDetailsFinishedNotification);
    const long found = waitingCount_--;
    if (n.userInfo().empty()) return queryFailed();
    applyDetails(VLNetworkRepliesData(n.userInfo()));
    saveOrJoinPermitted_ = !VLNetworkTextIsBlank(selectedNetwork_->password) || selectedNetwork_->encryption == 1;
    if (found == 1) hideOverlay();
    onWaitingForNotifications_ = false;
    if (isViewLoaded()) tableView()->reloadData();
}

void VLNetworkDetailsViewController::retrievePassword() {
    ++waitingCount_;
    observe(VLGetPasswordForNetworkFinishedNotification, &VLNetworkDetailsViewController::passwordFinished);
    VLNetManager::sharedInstance()->getPasswordForNetwork(selectedNetwork_->ssid.value_or(""));
}

void VLNetworkDetailsViewController::passwordFinished(const pf::Notification& n) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, VLGetPasswordForNetworkFinishedNotification);
    --waitingCount_;
    if (n.userInfo().empty()) return queryFailed();
    const pf::Value password = VLNetworkRepliesData(n.userInfo())["password"];
    if (password.isString() && !VLNetworkTextIsBlank(password.stringValue())) {
        selectedNetwork_->password = password.stringValue();
        saveOrJoinPermitted_ = true;
    } else {
        saveOrJoinPermitted_ = false;
    }
    if (detailsGates().status) {
        retrieveNetworkSecurityStatus();
    } else if (waitingCount_ == 0) {
        hideOverlay();
        onWaitingForNotifications_ = false;
    }
    if (isViewLoaded()) tableView()->reloadData();
}

void VLNetworkDetailsViewController::retrieveNetworkSecurityStatus() {
    ++waitingCount_;
    auto net = VLNetManager::sharedInstance();
    if (VLAPIVersionsManager::sharedInstance()->isGetNetworkSecureSupported()) {
        observe(kVLGetNetworkSecureFinishedNotification, &VLNetworkDetailsViewController::securityStatusFinished);
        net->getSecure(selectedNetwork_);
    } else {
        observe(kVLGetNetworkSecurityStatusFinishedNotification,
                &VLNetworkDetailsViewController::securityStatusFinished);
        net->getNetworkSecurityStatus();
    }
}

void VLNetworkDetailsViewController::securityStatusFinished(const pf::Notification& n) {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this, kVLGetNetworkSecureFinishedNotification);
    center->removeObserver(this, kVLGetNetworkSecurityStatusFinishedNotification);
    --waitingCount_;
    if (n.userInfo().empty()) return queryFailed();
    selectedNetwork_->shouldSecureConnection = detailsSecurityFlag(n.userInfo());
    if (detailsGates().getPref) {
        retrieveAutoconnectionState();
    } else if (waitingCount_ == 0) {
        hideOverlay();
        onWaitingForNotifications_ = false;
    }
    if (isViewLoaded()) tableView()->reloadData();
}

void VLNetworkDetailsViewController::retrieveAutoconnectionState() {
    ++waitingCount_;
    observe(kVLGetNetworkPreferredFinishedNotification, &VLNetworkDetailsViewController::preferredFinished);
    VLNetManager::sharedInstance()->getNetworkPreferred(selectedNetwork_);
}

void VLNetworkDetailsViewController::preferredFinished(const pf::Notification& n) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLGetNetworkPreferredFinishedNotification);
    const long found = waitingCount_--;
    if (n.userInfo().empty()) return queryFailed();
    const pf::Value preferred = VLNetworkRepliesData(n.userInfo())["preferred"];
    if (preferred.hasValue() && !preferred.isNull())
        selectedNetwork_->shouldAutomaticallyConnect = preferred.boolValue();
    if (found == 1) hideOverlay();
    onWaitingForNotifications_ = false;
    if (isViewLoaded()) tableView()->reloadData();
}

// MARK: - Actions

void VLNetworkDetailsViewController::didPressCellButton(const std::shared_ptr<pf::Button>& button) {
    if (!button) return;
    switch (button->tag()) {
        case kCellJoin:
            joinNetwork();
            break;
        case kCellForget:
            confirmForgetNetwork();
            break;
        case kCellSave:
            saveChanges();
            break;
        default:
            break;
    }
}

void VLNetworkDetailsViewController::joinNetwork() {
    updateNetworkInfoWithTemporaryChanges();
    refreshList();
    showOverlay(VLLocalizedString(kDetailsJoinMessage));
    view()->endEditing(true);
    action_ = Action::join;
    if (detailsGates().change)
        changeNetworkSecurity();
    else
        completeNetworkJoin();
}

void VLNetworkDetailsViewController::saveChanges() {
    showOverlay(VLLocalizedString(kDetailsSaveMessage));
    updateNetworkInfoWithTemporaryChanges();
    refreshList();
    action_ = Action::save;
    changeNetworkSecurity();
}

void VLNetworkDetailsViewController::changeNetworkSecurity() {
    refreshList();
    ++waitingCount_;
    observe(kVLChangeNetworkSecurityFinishedNotification, &VLNetworkDetailsViewController::changeSecurityFinished);
    VLNetManager::sharedInstance()->changeNetworkSecurity(selectedNetwork_->shouldSecureConnection);
}

void VLNetworkDetailsViewController::changeSecurityFinished(const pf::Notification& n) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLChangeNetworkSecurityFinishedNotification);
    --waitingCount_;
    if (!n.userInfo().empty()) {
        hideOverlay();
        dismiss();
        showAlertForError(detailsErrorOf(n));
        return;
    }
    if (action_ == Action::save) {
        // The warning follows what the drive now is, so only once the change took.
        if (auto notifications = VLNotificationsManager::sharedInstance()) {
            if (selectedNetwork_->shouldSecureConnection)
                notifications->removeNotificationWithIdentifier(kVLNotificationIdentifierTypeSecureRouterConnection);
            else
                notifications->addUnsecuredWirelessRouterConnectionNotification();
        }
        handleNetworkSecurityChangeCompletion();
        return;
    }
    completeNetworkJoin();
}

void VLNetworkDetailsViewController::completeNetworkJoin() {
    const std::string ssid = selectedNetwork_->ssid.value_or("");
    VLPelloranConnectionManager::sharedInstance()->setJoinNetworkName(ssid);
    setTitle(pf::format(VLLocalizedString(kDetailsJoiningTitle), ssid));
    ++waitingCount_;
    observe(VLJoinWIFINetworkFinishedNotification, &VLNetworkDetailsViewController::joinFinished);
    joinToken_ = std::make_shared<int>(0);
    VLJoinResultWatch::sharedInstance()->joinStarted(joinToken_);
    VLNetManager::sharedInstance()->joinWIFINetwork(selectedNetwork_);
}

void VLNetworkDetailsViewController::joinFinished(const pf::Notification& n) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, VLJoinWIFINetworkFinishedNotification);
    --waitingCount_;
    joinToken_.reset();
    VLJoinResultWatch::sharedInstance()->joinResultHandled();
    if (n.userInfo().empty())
        showAlertWithTitle(VLLocalizedString(kDetailsJoinFailed), VLLocalizedString(kDetailsUnexpected));
    handleNetworkSecurityChangeCompletion();
}

void VLNetworkDetailsViewController::handleNetworkSecurityChangeCompletion() {
    const DetailsGates g = detailsGates();
    if (g.details) {
        setNetworkDetails();
    } else if (g.setPref) {
        changeNetworkAutoconnectState();
    } else {
        hideOverlay();
        dismiss();
    }
}

void VLNetworkDetailsViewController::setNetworkDetails() {
    ++waitingCount_;
    observe(kVLSetNetworkDetailsFinishedNotification, &VLNetworkDetailsViewController::setDetailsFinished);
    VLNetManager::sharedInstance()->setNetworkDetails(selectedNetwork_);
}

void VLNetworkDetailsViewController::setDetailsFinished(const pf::Notification& n) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLSetNetworkDetailsFinishedNotification);
    hideOverlay();
    // The request layer posts the reply's data on success and the error on failure.
    const bool failed = n.userInfo().empty() || n.userInfo().find(kVLFetchContentErrorKey) != nullptr;
    dismiss();
    if (failed) showAlertWithTitle(VLLocalizedString(kDetailsSaveFailed), VLLocalizedString(kDetailsUnexpected));
}

void VLNetworkDetailsViewController::changeNetworkAutoconnectState() {
    ++waitingCount_;
    observe(kVLSetNetworkPreferredFinishedNotification, &VLNetworkDetailsViewController::setPreferredFinished);
    VLNetManager::sharedInstance()->setNetworkPreferred(selectedNetwork_);
}

void VLNetworkDetailsViewController::setPreferredFinished(const pf::Notification& n) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLSetNetworkPreferredFinishedNotification);
    --waitingCount_;
    hideOverlay();
    dismiss();
    if (n.userInfo().empty())
        showAlertWithTitle(VLLocalizedString(kDetailsPreferredFailedTitle),
                           VLLocalizedString(kDetailsPreferredFailedMessage));
}

void VLNetworkDetailsViewController::confirmForgetNetwork() {
    showForgetNetworkAlertForNetworkName(selectedNetwork_ ? selectedNetwork_->ssid.value_or("") : std::string(),
                                         std::static_pointer_cast<VLNetworkDetailsViewController>(shared_from_this()));
}

void VLNetworkDetailsViewController::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView,
                                                          long buttonIndex) {
    if (!alertView || alertView->tag() != kForgetAlertTag) return;
    if (buttonIndex == 0) forgetNetwork();
}

void VLNetworkDetailsViewController::forgetNetwork() {
    refreshList();
    showOverlay(VLLocalizedString(kDetailsSaveMessage));
    observe(VLForgetNetworkFinishedNotification, &VLNetworkDetailsViewController::forgetFinished);
    VLNetManager::sharedInstance()->forgetNetwork(selectedNetwork_->ssid.value_or(""));
}

void VLNetworkDetailsViewController::forgetFinished(const pf::Notification&) {
    pf::NotificationCenter::defaultCenter()->removeObserver(this, VLForgetNetworkFinishedNotification);
    hideOverlay();
    dismiss();
}

void VLNetworkDetailsViewController::dismiss() {
    refreshList();
    std::weak_ptr<VLNetworkDetailsViewController> weak =
        std::static_pointer_cast<VLNetworkDetailsViewController>(shared_from_this());
    pf::DispatchQueue::main().async([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (!firstInNavigation(self)) {
            self->handleDisappearBehavior();
            if (auto navigation = self->navigationController()) navigation->popToRootViewControllerAnimated(true);
            return;
        }
        std::shared_ptr<pf::ViewController> presented =
            self->navigationController() ? std::static_pointer_cast<pf::ViewController>(self->navigationController())
                                         : std::static_pointer_cast<pf::ViewController>(self);
        if (auto presenter = presented->presentingViewController())
            presenter->dismissViewControllerAnimated(true, nullptr);
    });
}
