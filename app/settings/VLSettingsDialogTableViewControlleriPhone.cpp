#include "app/settings/VLSettingsDialogTableViewControlleriPhone.h"

#include <cmath>
#include <regex>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/VLAnalyticsConstants.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/UIConstants.h"

namespace {

constexpr char kSettingsDialogAction[] = "action";
constexpr char kSettingsDialogPingSelector[] = "ping";
constexpr long kSettingsDialogRenameAction = 3;
constexpr long kSettingsDialogPasswordAction = 4;
constexpr long kSettingsDialogTurnOffAction = 6;
constexpr double kSettingsDialogHeaderWidth = 320;
constexpr double kSettingsDialogHeaderExtra = 40;
constexpr double kSettingsDialogTableHeaderHeight = 17;
constexpr char kSettingsDialogPasswordHint[] = "Eight characters minimum, A-Z and 0-9 only.";

bool settingsDialogIsPasswordStage(long type) {
    return type >= 4 && type <= 8;
}

bool settingsDialogIsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
}

std::string settingsDialogTrimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

/// Characters, not bytes, so that an accented letter counts once.
std::size_t settingsDialogLength(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

bool settingsDialogMatches(const std::string& text, const char* pattern) {
    return std::regex_match(text, std::regex(pattern));
}

/// The device's error code as text, whether it came as a number or a string.
std::string settingsDialogCodeText(const pf::Value& code) {
    if (!code.hasValue()) return {};
    return code.isString() ? code.stringValue() : std::to_string(code.integerValue());
}

std::string settingsDialogDeviceSSID() {
    const auto device = VLPelloranConnectionManager::sharedInstance()->currentDevice();
    return device && device->ssid ? *device->ssid : std::string();
}

}  // namespace

std::shared_ptr<VLSettingsDialogTableViewControlleriPhone>
VLSettingsDialogTableViewControlleriPhone::initWithDialogType(long type) {
    auto stage = initWithStyle<VLSettingsDialogTableViewControlleriPhone>(pf::TableViewStyle::Plain);
    stage->dialogType_ = type;
    return stage;
}

VLSettingsDialogTableViewControlleriPhone::~VLSettingsDialogTableViewControlleriPhone() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    if (auto manager = observed_.lock()) kvoProxyRemoveObserver(manager, this, kVLServiceOK);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (textField_) textField_->setDelegate(nullptr);
}

// MARK: - Texts

std::string VLSettingsDialogTableViewControlleriPhone::trackedScreenName() const {
    switch (dialogType_) {
        case kDialogRename:
            return "Change Name";
        case kDialogNewPassword:
        case kDialogNewPasswordAgain:
            return "Change Password";
        case kDialogTurnOff:
            return "Turn Off Password";
        case kDialogTurnOn:
        case kDialogTurnOnAgain:
            return "Turn On Password";
        default:
            return {};
    }
}

std::string VLSettingsDialogTableViewControlleriPhone::title() const {
    const std::string name = trackedScreenName();
    return name.empty() ? name : VLLocalizedString(name);
}

std::string VLSettingsDialogTableViewControlleriPhone::backButtonTitle() const {
    return VLLocalizedString("Cancel");
}

std::string VLSettingsDialogTableViewControlleriPhone::headerText() const {
    switch (dialogType_) {
        case kDialogRename:
            return localizedStringWithFormat(
                "Enter New %@ Name",
                {pf::Value(VLPelloranConnectionManager::sharedInstance()->connectedZRVModelName())});
        case kDialogNewPassword:
            return VLLocalizedString("Enter your new password");
        case kDialogNewPasswordAgain:
            return VLLocalizedString("Re-enter your new password");
        case kDialogTurnOff:
            return VLLocalizedString("Enter your password");
        case kDialogTurnOn:
            return VLLocalizedString("Enter a password");
        case kDialogTurnOnAgain:
            return VLLocalizedString("Re-enter your password");
        default:
            return {};
    }
}

std::string VLSettingsDialogTableViewControlleriPhone::headerDetailText() const {
    if (dialogType_ != kDialogRename) return {};
    const std::string current = currentSSID_.empty() ? VLLocalizedString("not set") : currentSSID_;
    return localizedStringWithFormat("Current Name: %@", {pf::Value(current)});
}

std::string VLSettingsDialogTableViewControlleriPhone::footerText() const {
    switch (dialogType_) {
        case kDialogRename:
            return VLLocalizedString("Four characters minimum, A-Z, 0-9 and the space character only.");
        case kDialogTurnOff:
            return VLLocalizedString(failedCount_ > 0
                                         ? "Incorrect Password"
                                         : "Your password must contain at least eight characters; A-Z and 0-9 only.");
        case kDialogNewPassword:
        case kDialogNewPasswordAgain:
        case kDialogTurnOn:
        case kDialogTurnOnAgain:
            return VLLocalizedString(kSettingsDialogPasswordHint);
        default:
            return {};
    }
}

// MARK: - Life cycle

void VLSettingsDialogTableViewControlleriPhone::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    auto self = std::static_pointer_cast<VLSettingsDialogTableViewControlleriPhone>(shared_from_this());
    setTitle(title());
    auto table = tableView();
    table->setSeparatorStyle(pf::TableViewCellSeparatorStyle::None);
    table->setScrollEnabled(false);
    view()->setBackgroundColor(tableScreenBackgroundColor());
    table->setBackgroundColor(tableScreenBackgroundColor());
    auto clear =
        std::make_shared<pf::View>(pf::Rect{0, 0, view()->bounds().size.width, kSettingsDialogTableHeaderHeight});
    clear->setBackgroundColor(pf::Color::clearColor());
    table->setTableHeaderView(clear);

    const double width = view()->bounds().size.width;
    textField_ = pf::TextField::create(pf::Rect{5, 10, width - 10, 24});
    textField_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    textField_->setBackgroundColor(pf::Color::whiteColor());
    textField_->setClearButtonMode(pf::TextFieldViewMode::Always);
    textField_->setDelegate(std::static_pointer_cast<pf::TextFieldDelegate>(self));
    textField_->setSecureTextEntry(settingsDialogIsPasswordStage(dialogType_));
    const bool next = dialogType_ == kDialogNewPassword || dialogType_ == kDialogTurnOn;
    textField_->setReturnKeyType(next ? pf::ReturnKeyType::Next : pf::ReturnKeyType::Done);
    if (dialogType_ == kDialogRename)
        textField_->setText(currentSSID_.empty() ? VLLocalizedString("not set") : currentSSID_);

    std::weak_ptr<VLSettingsDialogTableViewControlleriPhone> weak = self;
    rightButton_ =
        pf::BarButtonItem::withTitle(VLLocalizedString(next ? "Next" : "Done"), pf::BarButtonItemStyle::Done, [weak] {
            if (auto stage = weak.lock()) stage->rightBarButtonClicked();
        });
    navigationItem()->setRightBarButtonItem(rightButton_);
    handleConfirmationButtonEnabling();

    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserver(self, &VLSettingsDialogTableViewControlleriPhone::textChanged,
                        pf::kTextFieldTextDidChangeNotification, textField_);
    center->addObserver(self, &VLSettingsDialogTableViewControlleriPhone::netManagerActionFinishedNotification,
                        kVLNetManagerActionFinishedNotification);
    center->addObserver(self, &VLSettingsDialogTableViewControlleriPhone::applicationWillResignActive,
                        pf::kApplicationWillResignActiveNotification);
    auto manager = VLPelloranConnectionManager::sharedInstance();
    observed_ = manager;
    kvoProxyAddObserver(manager, std::static_pointer_cast<pf::KeyValueObserver>(self), kVLServiceOK,
                        pf::KeyValueObservingOptionNew, nullptr);
}

void VLSettingsDialogTableViewControlleriPhone::viewWillAppear(bool animated) {
    VLTableViewControlleriPhone::viewWillAppear(animated);
    if (textField_) textField_->becomeFirstResponder();
    handleConfirmationButtonEnabling();
    if (displayEnvironment() == 0) VLSettingsThemeNavigationBarOnPhone(*this);
}

unsigned long VLSettingsDialogTableViewControlleriPhone::supportedInterfaceOrientations() const {
    return pf::kInterfaceOrientationMaskPortrait;
}

void VLSettingsDialogTableViewControlleriPhone::clearField() {
    if (textField_) textField_->setText("");
    handleConfirmationButtonEnabling();
}

// MARK: - Table

long VLSettingsDialogTableViewControlleriPhone::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 1;
}

long VLSettingsDialogTableViewControlleriPhone::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return 1;
}

std::shared_ptr<pf::TableViewCell> VLSettingsDialogTableViewControlleriPhone::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath&) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = std::make_shared<pf::TableViewCell>(pf::TableViewCellStyle::Default, "Cell");
    cell->setSelectionStyle(pf::TableViewCellSelectionStyle::None);
    if (textField_ && textField_->superview() != cell->contentView()) cell->contentView()->addSubview(textField_);
    return cell;
}

std::shared_ptr<pf::View> VLSettingsDialogTableViewControlleriPhone::viewForHeaderInSection(
    const std::shared_ptr<pf::TableView>&, long) {
    auto header = dequeueOrCreateSectionView();
    if (const auto& label = header->textLabel()) label->setText(headerText());
    if (const auto& detail = header->detailTextLabel()) detail->setText(headerDetailText());
    return header;
}

std::optional<double> VLSettingsDialogTableViewControlleriPhone::heightForHeaderInSection(
    const std::shared_ptr<pf::TableView>&, long) {
    const auto font = pf::Font::systemFontOfSize(pf::Font::systemFontSize());
    const pf::Rect measured =
        pf::boundingRectWithSize(headerText() + headerDetailText(), pf::Size{kSettingsDialogHeaderWidth, 0},
                                 pf::kStringDrawingUsesLineFragmentOrigin, *font);
    return std::floor(measured.size.height) + kSettingsDialogHeaderExtra;
}

std::shared_ptr<pf::View> VLSettingsDialogTableViewControlleriPhone::viewForFooterInSection(
    const std::shared_ptr<pf::TableView>&, long) {
    auto footer = dequeueOrCreateSectionView();
    if (const auto& label = footer->textLabel()) label->setText("");
    if (const auto& detail = footer->detailTextLabel()) detail->setText(footerText());
    return footer;
}

std::optional<double> VLSettingsDialogTableViewControlleriPhone::heightForFooterInSection(
    const std::shared_ptr<pf::TableView>&, long) {
    return kFooterHeight;
}

// MARK: - Entry

bool VLSettingsDialogTableViewControlleriPhone::isReturnKeyEnabled() const {
    if (dialogType_ == kDialogNewPassword || dialogType_ == kDialogTurnOn) return true;
    return textField_ && !textField_->text().empty();
}

void VLSettingsDialogTableViewControlleriPhone::handleConfirmationButtonEnabling() {
    if (!textField_) return;
    textField_->setEnablesReturnKeyAutomatically(!isReturnKeyEnabled());
    if (!rightButton_) return;
    if (!settingsDialogIsPasswordStage(dialogType_)) {
        rightButton_->setEnabled(true);
        return;
    }
    const std::string& text = textField_->text();
    rightButton_->setEnabled(!text.empty() && !settingsDialogIsBlank(text) &&
                             settingsDialogLength(text) >= static_cast<std::size_t>(kMinimumPasswordLength));
}

void VLSettingsDialogTableViewControlleriPhone::textChanged(const pf::Notification&) {
    handleConfirmationButtonEnabling();
}

bool VLSettingsDialogTableViewControlleriPhone::textFieldShouldReturn(const std::shared_ptr<pf::TextField>&) {
    if (isReturnKeyEnabled()) rightBarButtonClicked();
    return false;
}

void VLSettingsDialogTableViewControlleriPhone::rightBarButtonClicked() {
    if (!textField_) return;
    const std::string text = textField_->text();
    switch (dialogType_) {
        case kDialogRename:
            confirmRename(text);
            break;
        case kDialogNewPassword:
        case kDialogTurnOn:
            confirmNewPassword(text);
            break;
        case kDialogNewPasswordAgain:
        case kDialogTurnOnAgain:
            confirmReEntry(text);
            break;
        case kDialogTurnOff:
            confirmTurnOff(text);
            break;
        default:
            break;
    }
}

void VLSettingsDialogTableViewControlleriPhone::confirmRename(const std::string& text) {
    const std::string trimmed = settingsDialogTrimmed(text);
    void (*refusal)() = nullptr;
    if (!settingsDialogMatches(text, "^[a-zA-Z0-9 ]+$"))
        refusal = showSSIDHasSpecialCharsAlertView;
    else if (settingsDialogLength(trimmed) < 4)
        refusal = showSSIDNotEnoughCharactersAlertView;
    else if (settingsDialogLength(trimmed) > 32)
        refusal = showSSIDTooManyCharactersAlertView;
    else if (text == settingsDialogDeviceSSID())
        refusal = showSameSSIDAlertView;
    if (refusal) {
        refusal();
        clearField();
        return;
    }
    blockUserInteractionByShowingActivity();
    awaitingAnswer_ = true;
    // The name goes as typed: the device keeps the spaces around it.
    VLPelloranConnectionManager::sharedInstance()->setNewSSID(text);
    textField_->resignFirstResponder();
    showReconnectInstructionAlertViewSSID(std::string(), nullptr, 0);
}

void VLSettingsDialogTableViewControlleriPhone::confirmNewPassword(const std::string& text) {
    if (settingsDialogLength(text) < static_cast<std::size_t>(kMinimumPasswordLength)) {
        showEmptyPasswordFieldAlertView();
        clearField();
        return;
    }
    if (!settingsDialogMatches(text, "^[a-zA-Z0-9]+$")) {
        showPasswordHasSpecialCharsAlertView();
        clearField();
        return;
    }
    auto next = initWithDialogType(dialogType_ == kDialogNewPassword ? kDialogNewPasswordAgain : kDialogTurnOnAgain);
    next->setCurrentPassword(text);
    next->setPreviousDialogStageViewCtrl(
        std::static_pointer_cast<VLSettingsDialogTableViewControlleriPhone>(shared_from_this()));
    next->setPopToViewController(popToViewController());
    if (dialogType_ == kDialogTurnOn) next->setPresentedByUnprotectedWiFiDialogSetPassword(presentedByUnprotectedWiFi_);
    next->setDisplayEnvironment(displayEnvironment());
    next->navigationItem()->setRightBarButtonItem(nullptr);
    if (auto navigation = navigationController()) navigation->pushViewController(next, true);
}

void VLSettingsDialogTableViewControlleriPhone::confirmReEntry(const std::string& text) {
    if (text != currentPassword_) {
        clearField();
        showPasswordsDoNotMatchAlertView();
        if (auto first = previousDialogStageViewCtrl()) {
            first->clearField();
            if (auto navigation = navigationController()) navigation->popToViewController(first, true);
        }
        return;
    }
    if (dialogType_ == kDialogTurnOnAgain && presentedByUnprotectedWiFi_)
        if (auto delegate = VLAppDelegateProvider::current())
            if (const auto& tracker = delegate->googleDataFormatTracker())
                tracker->sendEvent(kGoogleAnalyticsActivityString, "Operation Type: Unprotected Wi-Fi Password Set",
                                   "UnprotectedWiFi", std::nullopt);
    blockUserInteractionByShowingActivity();
    awaitingAnswer_ = true;
    VLPelloranConnectionManager::sharedInstance()->setNewPassword(text);
    textField_->resignFirstResponder();
    if (dialogType_ == kDialogTurnOnAgain)
        if (auto notifications = VLNotificationsManager::sharedInstance())
            notifications->removeNotificationWithIdentifier(kVLNotificationIdentifierTypeSecureWirelessNetwork);
    showReconnectInstructionAlertViewSSID(settingsDialogDeviceSSID(), nullptr, 0);
}

void VLSettingsDialogTableViewControlleriPhone::confirmTurnOff(const std::string& text) {
    if (settingsDialogLength(text) < static_cast<std::size_t>(kMinimumPasswordLength)) {
        showEmptyPasswordFieldAlertView();
        return;
    }
    blockUserInteractionByShowingActivity();
    awaitingAnswer_ = true;
    VLPelloranConnectionManager::sharedInstance()->disableWPASecurityUsingPassword(text);
}

// MARK: - The device's answer

long VLSettingsDialogTableViewControlleriPhone::takenAction() const {
    switch (dialogType_) {
        case kDialogRename:
            return kSettingsDialogRenameAction;
        case kDialogNewPasswordAgain:
        case kDialogTurnOnAgain:
            return kSettingsDialogPasswordAction;
        case kDialogTurnOff:
            return kSettingsDialogTurnOffAction;
        default:
            return 0;
    }
}

void VLSettingsDialogTableViewControlleriPhone::netManagerActionFinishedNotification(
    const pf::Notification& notification) {
    const pf::Dictionary& info = notification.userInfo();
    const long action = info[kSettingsDialogAction].integerValue();
    // Only the stage that sent the request takes its answer.
    if (action == 0 || action != takenAction() || !awaitingAnswer_) return;
    awaitingAnswer_ = false;
    enableUserInteractionByShowingActivity();
    const bool success = info[kVLRequestSuccessKey].boolValue();
    const pf::Value& code = info[kVLRequestErrCodeKey];
    const bool wrongPassword = settingsDialogCodeText(code) == kVLRequestIncorrectPasswordCode;

    if (!success) {
        // The device said why: the user is told before the flow goes on.
        if (code.hasValue() && !(action == kSettingsDialogTurnOffAction && wrongPassword))
            showAlertForError(quillonErrorFromDictionary(pf::Value(pf::Dictionary{{"code", code}})));
        if (action != kSettingsDialogTurnOffAction) {
            closeFlow();
            return;
        }
        if (wrongPassword) {
            ++failedCount_;
            clearField();
            textField_->becomeFirstResponder();
            tableView()->reloadData();
            if (failedCount_ >= 3) {
                showForgotPasswordAlertView();
                failedCount_ = 0;
            }
        }
        return;
    }

    if (action == kSettingsDialogTurnOffAction)
        showReconnectInstructionAlertViewSSID(settingsDialogDeviceSSID(), nullptr, 0);
    auto navigation = navigationController();
    closeFlow();
    VLPelloranConnectionManager::sharedInstance()->setServiceOK(0);
    pf::RunLoop::main().cancelPreviousPerformRequests(this, kSettingsDialogPingSelector, pf::Value());
    pf::RunLoop::main().after(kReconnectPingDelay, this, kSettingsDialogPingSelector, pf::Value(),
                              [] { VLNetManager::sharedInstance()->ping(); });
    if (navigation) navigation->popToRootViewControllerAnimated(true);
}

void VLSettingsDialogTableViewControlleriPhone::closeFlow() {
    if (auto target = popToViewController()) {
        if (auto navigation = navigationController()) navigation->popToViewController(target, true);
        return;
    }
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(true);
    if (auto delegate = VLAppDelegateProvider::current())
        if (auto navigation = delegate->getCurrentNavigationController())
            navigation->popToRootViewControllerAnimated(false);
}

void VLSettingsDialogTableViewControlleriPhone::observeValueForKeyPath(const std::string& keyPath, pf::Observable*,
                                                                       const pf::Dictionary& change, void*) {
    if (keyPath == kVLServiceOK && change[pf::kKeyValueChangeNewKey].integerValue() == 0) onDismiss();
}

void VLSettingsDialogTableViewControlleriPhone::applicationWillResignActive(const pf::Notification&) {
    onDismiss();
}

void VLSettingsDialogTableViewControlleriPhone::onDismiss() {
    auto navigation = navigationController();
    auto presented = navigation ? std::static_pointer_cast<pf::ViewController>(navigation)
                                : std::static_pointer_cast<pf::ViewController>(shared_from_this());
    if (auto presenter = presented->presentingViewController()) presenter->dismissViewControllerAnimated(true);
}
