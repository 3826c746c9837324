#include "app/settings/VLSettingsAdvancedScreenTableViewControlleriPhone.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/content/VLContentTypeTables.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/VLGenericHeader.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"

namespace {

constexpr char kAdvancedScreenSwitchIdentifier[] = "CellIdentifierLabelAndSwitch";
constexpr char kAdvancedScreenNormalIdentifier[] = "CellIdentifierNormal";
constexpr char kAdvancedScreenAllTraffic[] = "0.0.0.0/0";
constexpr double kAdvancedScreenHeaderHeight = 40;
constexpr double kAdvancedScreenInset = 15;

bool advancedScreenBlank(const std::optional<std::string>& text) {
    return !text || text->find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string advancedScreenDeviceSSID() {
    const auto device = VLPelloranConnectionManager::sharedInstance()->currentDevice();
    return device && device->ssid ? *device->ssid : std::string();
}

std::string advancedScreenPhoneName() {
    return pf::Device::currentDevice()->name();
}

/// The phone's Wi-Fi address with its last number replaced by 1: where the router probably is.
std::string advancedScreenProbableGateway() {
    const std::string address = VLAdvancedStatusScreenHelper::create()->iOSDeviceIpAddress();
    const auto dot = address.rfind('.');
    return dot == std::string::npos ? address : address.substr(0, dot + 1) + "1";
}

}  // namespace

// MARK: - Cells

VLAdvancedStatusScreenStatusTypeCell::VLAdvancedStatusScreenStatusTypeCell(pf::TableViewCellStyle style,
                                                                           std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {
    statusTypeLabel_ = pf::Label::create(pf::Rect{});
    statusTypeLabel_->setTextColor(halvornBlueColor());
    statusTypeLabel_->setBackgroundColor(pf::Color::clearColor());
    contentView()->addSubview(statusTypeLabel_);
}

void VLAdvancedStatusScreenStatusTypeCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    const pf::Rect b = contentView()->bounds();
    statusTypeLabel_->setFrame(
        pf::Rect{kAdvancedScreenInset, 0, b.size.width - 2 * kAdvancedScreenInset, b.size.height});
}

VLAdvancedStatusScreenStatusInfoCell::VLAdvancedStatusScreenStatusInfoCell(pf::TableViewCellStyle style,
                                                                           std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {
    infoType_ = pf::Label::create(pf::Rect{});
    infoValue_ = pf::Label::create(pf::Rect{});
    infoValue_->setTextAlignment(pf::TextAlignment::Right);
    spinner_ = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    spinner_->startAnimating();
    for (const auto& part :
         {std::static_pointer_cast<pf::View>(infoType_), std::static_pointer_cast<pf::View>(infoValue_),
          std::static_pointer_cast<pf::View>(spinner_)})
        contentView()->addSubview(part);
}

void VLAdvancedStatusScreenStatusInfoCell::setValue(const std::string& value) {
    infoValue_->setText(value);
    if (!advancedScreenBlank(value))
        spinner_->stopAnimating();
    else
        spinner_->startAnimating();
}

void VLAdvancedStatusScreenStatusInfoCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    const pf::Rect b = contentView()->bounds();
    const double half = (b.size.width - 2 * kAdvancedScreenInset) / 2;
    infoType_->setFrame(pf::Rect{kAdvancedScreenInset, 0, half, b.size.height});
    infoValue_->setFrame(pf::Rect{kAdvancedScreenInset + half, 0, half, b.size.height});
    spinner_->setCenter({b.size.width - kAdvancedScreenInset - 10, b.size.height / 2});
}

// MARK: - Screen

VLSettingsAdvancedScreenTableViewControlleriPhone::~VLSettingsAdvancedScreenTableViewControlleriPhone() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

std::string VLSettingsAdvancedScreenTableViewControlleriPhone::title() const {
    return VLLocalizedString("Advanced");
}

std::string VLSettingsAdvancedScreenTableViewControlleriPhone::trackedScreenName() const {
    return "Advanced";
}

std::string VLSettingsAdvancedScreenTableViewControlleriPhone::getSectionNameForType(long section) {
    if (section == 0) return VLLocalizedString("Performance");
    if (section == 1) return VLLocalizedString("Status");
    return {};
}

VLSettingsTableViewControlleriPhone::DataSource
VLSettingsAdvancedScreenTableViewControlleriPhone::getDataSourceDictionary() {
    auto manager = VLPelloranConnectionManager::sharedInstance();
    const auto device = manager->currentDeviceItem();
    const bool remoteNAS = VLRemoteAccessConnectionManager::sharedInstance()->isCommunicatingWithRemoteNAS();
    std::vector<long> performance;
    if ((manager->isEnhanceBatteryAvailable() || remoteNAS) && manager->serviceOK() == 1 && device &&
        device->deviceNetworkType() != 2)
        performance.push_back(kRowStreamAndDownload);
    performance.push_back(kRowPrefetch);

    std::vector<long> status{kRowConnection};
    const auto helper = helper_ ? helper_ : VLAdvancedStatusScreenHelper::create();
    const auto& item = helper->advancedScreenStatusItem();
    if (helper->shouldPresentCurrentlyConnectedServerMAC()) status.push_back(kRowServerMAC);
    if (helper->shouldPresentCurrentlyConnectedServerIP()) status.push_back(kRowServerIP);
    if (!manager->isConnectedThroughRouter()) {
        if (helper->shouldPresentCurrentlyConnectedServerSSID()) status.push_back(kRowServerSSID);
        if (helper->shouldPresentCurrentlyConnectedServerSecurity()) status.push_back(kRowServerSecurity);
        if (helper->shouldPresentCurrentlyConnectedServerChannel()) status.push_back(kRowChannel);
        if (helper->shouldPresentCurrentlyConnectedServerFirewallStatus()) status.push_back(kRowFirewall);
    }
    const std::size_t clients = item ? item->connectedClients.size() : 0;
    if (clients > 0) {
        status.push_back(kRowClientsHeading);
        for (std::size_t i = 0; i < clients; ++i)
            if (helper->shouldPresentConnectedClients()) status.push_back(kRowClient);
    }
    if (item && !item->dataRates.empty() && clients > 0) {
        status.push_back(kRowRatesHeading);
        for (std::size_t i = 0; i < clients; ++i)
            if (helper->shouldPresentDataRates()) status.push_back(kRowRate);
        if (clients >= 2) status.push_back(kRowTotal);
    }
    status.push_back(kRowPhoneName);
    status.push_back(kRowClientIP);
    if (helper->shouldPresentClientMAC()) status.push_back(kRowClientMAC);
    return {{"0", performance}, {"1", status}};
}

std::string VLSettingsAdvancedScreenTableViewControlleriPhone::getRateForClient(
    const VLPelloranNetworkItem& client) const {
    if (helper_ && helper_->advancedScreenStatusItem())
        for (const auto& rate : helper_->advancedScreenStatusItem()->dataRates)
            if (rate && rate->ipAddress == client.ipAddress) return rate->dataRate.value_or(kNoRate);
    return kNoRate;
}

std::string VLSettingsAdvancedScreenTableViewControlleriPhone::totalRate() const {
    if (helper_ && helper_->advancedScreenStatusItem())
        for (const auto& rate : helper_->advancedScreenStatusItem()->dataRates)
            if (rate && rate->ipAddress == std::optional<std::string>(kAdvancedScreenAllTraffic))
                return rate->dataRate.value_or(kNoRate);
    return kNoRate;
}

std::string VLSettingsAdvancedScreenTableViewControlleriPhone::connectionLine() const {
    auto manager = VLPelloranConnectionManager::sharedInstance();
    if (manager->isConnectedThroughRouter()) {
        const auto network = manager->connectedNetwork();
        const std::string via = advancedScreenBlank(network) ? advancedScreenProbableGateway() : *network;
        return localizedStringWithFormat(
            "%@ connected to %@ via %@",
            {pf::Value(advancedScreenPhoneName()), pf::Value(advancedScreenDeviceSSID()), pf::Value(via)});
    }
    return localizedStringWithFormat("%@ connected to %@ directly",
                                     {pf::Value(advancedScreenPhoneName()), pf::Value(advancedScreenDeviceSSID())});
}

std::pair<std::string, std::string> VLSettingsAdvancedScreenTableViewControlleriPhone::textsForRow(
    long rowType, std::size_t index) const {
    const auto item = helper_ ? helper_->advancedScreenStatusItem() : nullptr;
    auto value = [](const std::optional<std::string>& v) { return v.value_or(""); };
    if (!item) return {};
    switch (rowType) {
        case kRowConnection:
            return {connectionLine(), ""};
        case kRowServerMAC:
            return {VLLocalizedString("Server MAC"), value(item->currentlyConnectedServerMAC)};
        case kRowServerIP:
            return {VLLocalizedString("Server IP"), value(item->currentlyConnectedServerIP)};
        case kRowServerSSID:
            return {VLLocalizedString("Server SSID"), value(item->currentlyConnectedServerSSID)};
        case kRowServerSecurity:
            return {VLLocalizedString("Server Security"), value(item->currentlyConnectedServerSecurity)};
        case kRowChannel:
            return {VLLocalizedString("WiFi Channel"), value(item->currentlyConnectedServerChannel)};
        case kRowFirewall: {
            const auto firewall = item->currentlyConnectedServerFirewallStatus;
            return {VLLocalizedString("Server Firewall status"), firewall ? VLLocalizedString(*firewall) : ""};
        }
        case kRowClientsHeading:
            return {VLLocalizedString("Connected Clients"), ""};
        case kRowClient:
            if (index < item->connectedClients.size() && item->connectedClients[index])
                return {value(item->connectedClients[index]->name), value(item->connectedClients[index]->ipAddress)};
            return {};
        case kRowRatesHeading:
            return {VLLocalizedString("Data Rates"), ""};
        case kRowRate:
            if (index < item->connectedClients.size() && item->connectedClients[index])
                return {value(item->connectedClients[index]->ipAddress),
                        getRateForClient(*item->connectedClients[index])};
            return {};
        case kRowTotal:
            return {VLLocalizedString("Total"), totalRate()};
        case kRowPhoneName:
            return {advancedScreenPhoneName(), ""};
        case kRowClientIP:
            return {VLLocalizedString("Client IP"), value(item->clientIP)};
        case kRowClientMAC:
            return {VLLocalizedString("Client MAC"), value(item->clientMAC)};
        default:
            return {};
    }
}

void VLSettingsAdvancedScreenTableViewControlleriPhone::viewDidLoad() {
    VLSettingsTableViewControlleriPhone::viewDidLoad();
    auto self = std::static_pointer_cast<VLSettingsAdvancedScreenTableViewControlleriPhone>(shared_from_this());
    helper_ = VLAdvancedStatusScreenHelper::create();
    helper_->setDelegate(std::static_pointer_cast<VLAdvancedStatusScreen>(self));
    auto table = tableView();
    table->setSeparatorStyle(pf::TableViewCellSeparatorStyle::SingleLine);
    table->setSeparatorColor(table->backgroundColor());
    setPreferredContentSize(pf::Size{550, 550});
    setTitle(title());
}

void VLSettingsAdvancedScreenTableViewControlleriPhone::viewWillAppear(bool animated) {
    VLSettingsTableViewControlleriPhone::viewWillAppear(animated);
    if (displayEnvironment() == 0) VLSettingsThemeNavigationBarOnPhone(*this);
    reloadTableView();
    helper_->populateAdvancedStatusItem();
}

void VLSettingsAdvancedScreenTableViewControlleriPhone::viewWillDisappear(bool animated) {
    VLSettingsTableViewControlleriPhone::viewWillDisappear(animated);
    VLNetManager::sharedInstance()->cancelDataRatesPooling();
}

void VLSettingsAdvancedScreenTableViewControlleriPhone::didSelectRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
}

std::shared_ptr<pf::TableViewCell> VLSettingsAdvancedScreenTableViewControlleriPhone::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    const long rowType = rowTypeAtIndexPath(indexPath);
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<VLLabelWithDetailSwitchTableViewCell>(
            tableView->dequeueReusableCellWithIdentifier(kAdvancedScreenSwitchIdentifier));
        if (!cell)
            cell = VLLabelWithDetailSwitchTableViewCell::create(pf::TableViewCellStyle::Subtitle,
                                                                kAdvancedScreenSwitchIdentifier);
        cell->setTag(rowType);
        cell->setDelegate(std::static_pointer_cast<VLLabelWithDetailSwitchTableViewCellProtocol>(
            std::static_pointer_cast<VLSettingsTableViewControlleriPhone>(shared_from_this())));
        auto defaults = pf::UserDefaults::standardUserDefaults();
        const auto manager = VLPelloranConnectionManager::sharedInstance();
        if (const auto& control = cell->onOffSwitch()) control->setTag(rowType);
        if (rowType == kRowStreamAndDownload) {
            const bool remote = VLRemoteAccessConnectionManager::sharedInstance()->isCommunicatingWithRemoteNAS();
            cell->serviceTextLabel()->setText(
                VLLocalizedString(remote ? "Stream and Download (Beta)" : "Stream and Download"));
            cell->serviceDetailTextLabel()->setText(
                VLLocalizedString(manager->isConnectedToNASDevice() ? "Remote video playback using Stream and Download"
                                                                    : "Improves battery life when streaming video"));
            cell->onOffSwitch()->setOn(defaults->boolForKey(kVLExtendPelloranBatteryLifeKey));
        } else {
            cell->serviceTextLabel()->setText(VLLocalizedString("Prefetch"));
            cell->serviceDetailTextLabel()->setText(
                VLLocalizedString("Improves scrolling performance when browsing content"));
            cell->onOffSwitch()->setOn(defaults->boolForKey(kUserDefaultsPrefetchModeKey));
        }
        return cell;
    }
    // The k-th row of a repeated type shows the k-th client.
    std::size_t index = 0;
    const auto found = dataSourceDictionary().find(std::to_string(indexPath.section));
    if (found != dataSourceDictionary().end())
        for (long r = 0; r < indexPath.row && r < static_cast<long>(found->second.size()); ++r)
            index += found->second[static_cast<std::size_t>(r)] == rowType ? 1 : 0;
    const auto [left, value] = textsForRow(rowType, index);
    const bool heading = rowType == kRowConnection || rowType == kRowClientsHeading || rowType == kRowRatesHeading ||
                         rowType == kRowPhoneName;
    auto reused = tableView->dequeueReusableCellWithIdentifier(kAdvancedScreenNormalIdentifier);
    if (heading) {
        auto cell = std::dynamic_pointer_cast<VLAdvancedStatusScreenStatusTypeCell>(reused);
        if (!cell)
            cell = std::make_shared<VLAdvancedStatusScreenStatusTypeCell>(pf::TableViewCellStyle::Default,
                                                                          kAdvancedScreenNormalIdentifier);
        cell->setTag(rowType);
        cell->statusTypeLabel()->setText(left);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<VLAdvancedStatusScreenStatusInfoCell>(reused);
    if (!cell)
        cell = std::make_shared<VLAdvancedStatusScreenStatusInfoCell>(pf::TableViewCellStyle::Default,
                                                                      kAdvancedScreenNormalIdentifier);
    cell->setTag(rowType);
    cell->infoType()->setText(left);
    cell->setValue(value);
    const auto item = helper_ ? helper_->advancedScreenStatusItem() : nullptr;
    const bool named = item && !advancedScreenBlank(item->currentlyConnectedServerName);
    if (rowType == kRowTotal || ((rowType == kRowClient || rowType == kRowRate) && named))
        cell->infoValueActivityIndicatorView()->stopAnimating();
    return cell;
}

std::optional<double> VLSettingsAdvancedScreenTableViewControlleriPhone::heightForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>&, const pf::IndexPath& indexPath) {
    return indexPath.section == 0 ? kPerformanceRowHeight : kStatusRowHeight;
}

std::shared_ptr<pf::View> VLSettingsAdvancedScreenTableViewControlleriPhone::viewForHeaderInSection(
    const std::shared_ptr<pf::TableView>&, long section) {
    auto header = dequeueOrCreateSectionView();
    if (const auto& label = header->textLabel()) label->setText(getSectionNameForType(section));
    if (const auto& detail = header->detailTextLabel()) detail->setText("");
    return header;
}

std::optional<double> VLSettingsAdvancedScreenTableViewControlleriPhone::heightForHeaderInSection(
    const std::shared_ptr<pf::TableView>&, long) {
    return kAdvancedScreenHeaderHeight;
}

std::shared_ptr<pf::View> VLSettingsAdvancedScreenTableViewControlleriPhone::viewForFooterInSection(
    const std::shared_ptr<pf::TableView>&, long) {
    return nullptr;
}

std::optional<double> VLSettingsAdvancedScreenTableViewControlleriPhone::heightForFooterInSection(
    const std::shared_ptr<pf::TableView>&, long) {
    return 0.0;
}

void VLSettingsAdvancedScreenTableViewControlleriPhone::switchMoved(const std::shared_ptr<pf::Switch>& sender,
                                                                    VLLabelWithDetailSwitchTableViewCell&) {
    if (sender->tag() == kRowPrefetch) {
        setPrefetchMode(sender->isOn());
    } else if (sender->tag() == kRowStreamAndDownload) {
        pf::UserDefaults::standardUserDefaults()->setBool(sender->isOn(), kVLExtendPelloranBatteryLifeKey);
    }
}
