#include "app/moments/VLImportNeighbours.h"

#include <mutex>

#include "app/connection/VLBonjourManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/connection/VLRemoteAccessDevice.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/moments/VLDocumentPickerConstants.h"
#include "app/moments/VLNewFolderAlertControllerOrientation.h"
#include "app/netmanager/VLNetManager.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "extensions/shared/VLEBaseItem.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEContentTableViewCell.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEOnlineDeviceTableViewCell.h"
#include "extensions/shared/VLEParentTableViewCell.h"
#include "extensions/shared/VLEThumbnailManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

/// A cell of the class the identifier stands for, reused from the table when it has one.
template <class Cell, class Make>
std::shared_ptr<Cell> importCell(const std::shared_ptr<pf::TableView>& table, const char* identifier, Make make) {
    auto reused =
        std::dynamic_pointer_cast<Cell>(table ? table->dequeueReusableCellWithIdentifier(identifier) : nullptr);
    return reused ? reused : make();
}

// The content row's layout: the thumbnail on the left, the name above the
// type, the size at the right end.
constexpr double kImportRowHeight = 44;
constexpr double kImportThumbnailSide = 32;
constexpr double kImportInset = 12;
constexpr double kImportSizeWidth = 70;

std::shared_ptr<VLEContentTableViewCell> importMakeContentCell() {
    auto cell = std::make_shared<VLEContentTableViewCell>(pf::TableViewCellStyle::Default,
                                                          kVLImportContentBrowsingCellIdentifier);
    const double width = cell->contentView()->bounds().size.width;
    const double textX = kImportInset * 2 + kImportThumbnailSide;
    auto thumbnail = pf::ImageView::create();
    thumbnail->setFrame(
        {kImportInset, (kImportRowHeight - kImportThumbnailSide) / 2, kImportThumbnailSide, kImportThumbnailSide});
    auto name = pf::Label::create({textX, 4, width - textX - kImportSizeWidth - kImportInset, 20});
    name->setFont(pf::Font::systemFontOfSize(16));
    auto type = pf::Label::create({textX, 24, width - textX - kImportSizeWidth - kImportInset, 16});
    type->setFont(pf::Font::systemFontOfSize(12));
    auto size = pf::Label::create({width - kImportSizeWidth - kImportInset, 12, kImportSizeWidth, 20});
    size->setFont(pf::Font::systemFontOfSize(12));
    size->setTextAlignment(pf::TextAlignment::Right);
    name->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    type->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    size->setAutoresizingMask(pf::kAutoresizingFlexibleLeftMargin);
    for (const std::shared_ptr<pf::View>& view : {std::shared_ptr<pf::View>(thumbnail), std::shared_ptr<pf::View>(name),
                                                  std::shared_ptr<pf::View>(type), std::shared_ptr<pf::View>(size)})
        cell->contentView()->addSubview(view);
    cell->thumbnailImageView = thumbnail;
    cell->contentNameLabel = name;
    cell->contentTypeLabel = type;
    cell->contentSizeLabel = size;
    return cell;
}

template <class Device>
std::vector<VLEZRVDevicePtr> importAsDevices(const std::vector<std::shared_ptr<Device>>& devices) {
    std::vector<VLEZRVDevicePtr> out;
    for (const auto& device : devices)
        if (device) out.push_back(device);
    return out;
}

// The extension core's alert as the import drives it; its answers go to the import's delegate.
class ImportNewFolderAlert : public VLImportNewFolderAlert,
                             public VLENewFolderAlertControllerDelegate,
                             public std::enable_shared_from_this<ImportNewFolderAlert> {
public:
    explicit ImportNewFolderAlert(std::shared_ptr<VLNewFolderAlertControllerOrientation> alert)
        : alert_(std::move(alert)) {}
    std::shared_ptr<pf::ViewController> alertViewController() override { return alert_; }
    void setAlertDelegate(const std::weak_ptr<VLNewFolderAlertDelegate>& delegate) override {
        delegate_ = delegate;
        alert_->delegate = std::static_pointer_cast<VLENewFolderAlertControllerDelegate>(shared_from_this());
    }
    void setDuplicateFolderName(const std::optional<std::string>& name) override {
        alert_->setDuplicateFolderName(name);
    }
    void controllerDidCancel() override {
        if (auto d = delegate_.lock()) d->controllerDidCancel();
    }
    void controllerDidSaveWithFolderName(const std::string& name) override {
        if (auto d = delegate_.lock()) d->controllerDidSaveWithFolderName(name);
    }

private:
    std::shared_ptr<VLNewFolderAlertControllerOrientation> alert_;
    std::weak_ptr<VLNewFolderAlertDelegate> delegate_;
};

}  // namespace

std::shared_ptr<VLImportNewFolderAlert> VLImportAppWidgets::makeNewFolderAlert() {
    auto alert = VLNewFolderAlertControllerOrientation::loadFromNib();
    return alert ? std::make_shared<ImportNewFolderAlert>(std::move(alert)) : nullptr;
}

// ---- Widgets

std::shared_ptr<VLImportWidgets> VLImportWidgets::current() {
    return VLImportWidgetsProvider::requiredOr<VLImportAppWidgets>();
}

void VLImportWidgets::install(std::shared_ptr<VLImportWidgets> widgets) {
    VLImportWidgetsProvider::setCurrent(std::move(widgets));
}

std::shared_ptr<pf::TableViewCell> VLImportAppWidgets::contentCell(const std::shared_ptr<pf::TableView>& table,
                                                                   const VLEBaseItem& item) {
    auto cell =
        importCell<VLEContentTableViewCell>(table, kVLImportContentBrowsingCellIdentifier, importMakeContentCell);
    const bool folder = item.type == kVLEItemTypeFolder;
    const auto* file = folder ? nullptr : dynamic_cast<const VLEFileItem*>(&item);
    auto name = cell->contentNameLabel.lock();
    auto type = cell->contentTypeLabel.lock();
    auto size = cell->contentSizeLabel.lock();
    if (name) {
        name->setText(item.title);
        name->setTextColor(folder ? shareExtensionBlueColor() : disabledTextColor());
    }
    if (type) {
        type->setText(item.typeString());
        type->setTextColor(folder ? shareExtensionGreyColor() : disabledTextColor());
    }
    if (size) {
        size->setHidden(folder);
        size->setText(file ? file->approxFileSize.value_or("") : std::string());
        size->setTextColor(disabledTextColor());
    }
    if (auto thumbnail = cell->thumbnailImageView.lock())
        thumbnail->setImage(VLEThumbnailManager::defaultThumbnailForItem(&item));
    return cell;
}

std::shared_ptr<pf::TableViewCell> VLImportAppWidgets::parentCell(const std::shared_ptr<pf::TableView>& table,
                                                                  const std::string& title) {
    auto cell = importCell<VLEParentTableViewCell>(table, kVLImportParentFolderCellIdentifier, [] {
        auto made = std::make_shared<VLEParentTableViewCell>(pf::TableViewCellStyle::Default,
                                                             kVLImportParentFolderCellIdentifier);
        made->titleLabel = made->textLabel();
        return made;
    });
    cell->setTitle(title);
    return cell;
}

std::shared_ptr<pf::TableViewCell> VLImportAppWidgets::onlineDeviceCell(const std::shared_ptr<pf::TableView>& table,
                                                                        const VLEZRVDevicePtr& device) {
    auto cell = importCell<VLEOnlineDeviceTableViewCell>(table, kVLImportOnlineDeviceCellIdentifier, [] {
        return std::make_shared<VLEOnlineDeviceTableViewCell>(pf::TableViewCellStyle::Default,
                                                              kVLImportOnlineDeviceCellIdentifier);
    });
    // The row follows the device's reachability from here on.
    cell->setCurrentDevice(device);
    return cell;
}

// ---- Environment: the application's managers

std::shared_ptr<VLImportEnvironment> VLImportEnvironment::current() {
    return VLImportEnvironmentProvider::requiredOr<VLImportAppEnvironment>();
}

void VLImportEnvironment::install(std::shared_ptr<VLImportEnvironment> environment) {
    VLImportEnvironmentProvider::setCurrent(std::move(environment));
}

std::optional<std::string> VLImportAppEnvironment::preferredSerial() {
    return pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice);
}

VLEZRVDevicePtr VLImportAppEnvironment::applicationCurrentDevice() {
    return VLPelloranConnectionManager::sharedInstance()->storedCurrentDevice();
}

long VLImportAppEnvironment::connectionType() {
    return VLPelloranConnectionManager::sharedInstance()->connectionType();
}

std::vector<VLEZRVDevicePtr> VLImportAppEnvironment::lanDevices() {
    return importAsDevices(VLBonjourManager::sharedInstance()->filteredZRVDevices());
}

std::vector<VLEZRVDevicePtr> VLImportAppEnvironment::wanDevices() {
    return importAsDevices(VLRemoteAccessConnectionManager::sharedInstance()->filteredWANDevices());
}

std::vector<VLEZRVDevicePtr> VLImportAppEnvironment::extensionDiscoveredDevices() {
    return importAsDevices(VLEBonjourDiscoveryManager::sharedInstance()->filteredZRVDevices());
}

void VLImportAppEnvironment::startExtensionDiscovery(const std::shared_ptr<VLEServiceStatusDelegate>& delegate) {
    auto discovery = VLEBonjourDiscoveryManager::sharedInstance();
    discovery->setServiceStatusDelegate(delegate);
    discovery->startListening();
}

void VLImportAppEnvironment::restartExtensionDiscovery(double delay) {
    VLEBonjourDiscoveryManager::sharedInstance()->startListeningAfterDelay(delay);
}

void VLImportAppEnvironment::stopExtensionDiscovery() {
    VLEBonjourDiscoveryManager::sharedInstance()->stopListening();
}

bool VLImportAppEnvironment::isCommunicatingWithRemoteNAS() {
    return VLRemoteAccessConnectionManager::sharedInstance()->isCommunicatingWithRemoteNAS();
}

std::optional<std::string> VLImportAppEnvironment::pelloranIPAddress() {
    return VLPelloranConnectionManager::sharedInstance()->pelloranIPAddress();
}

std::optional<std::string> VLImportAppEnvironment::selectedAgentID() {
    const auto& agent = VLVorrelConnectionManager::sharedInstance()->selectedAgent();
    return agent ? agent->ID : std::nullopt;
}

std::optional<std::string> VLImportAppEnvironment::selectedRelayDeviceID() {
    const auto& device = VLRemoteAccessConnectionManager::sharedInstance()->selectedDevice();
    return device ? device->ID : std::nullopt;
}

void VLImportAppEnvironment::storePreferredSerial(const std::optional<std::string>& serial) {
    const auto defaults = pf::UserDefaults::standardUserDefaults();
    if (serial)
        defaults->setObject(*serial, kUserDefaultsPrefferedZRVDevice);
    else
        defaults->removeObjectForKey(kUserDefaultsPrefferedZRVDevice);
    defaults->synchronize();
}

void VLImportAppEnvironment::storeSharedPreferredSerial(const std::optional<std::string>& serial) {
    const auto defaults = sharedUserDefaults();
    if (serial)
        defaults->setObject(*serial, kUserDefaultsPrefferedZRVDevice);
    else
        defaults->removeObjectForKey(kUserDefaultsPrefferedZRVDevice);
    defaults->synchronize();
}

void VLImportAppEnvironment::setServiceOK(long value) {
    VLPelloranConnectionManager::sharedInstance()->setServiceOK(value);
}

void VLImportAppEnvironment::closeConnectionNotEstablishedAlertView(bool animated) {
    ::closeConnectionNotEstablishedAlertView(animated);
}

void VLImportAppEnvironment::setIsReestablishingConnection(bool on) {
    if (auto app = VLAppDelegateProvider::current()) app->setIsReestablishingConnection(on);
}

void VLImportAppEnvironment::setIsServerManuallySelected(bool on) {
    if (auto app = VLAppDelegateProvider::current()) app->setIsServerManuallySelected(on);
}

void VLImportAppEnvironment::setPelloranIPAddress(const std::string& address) {
    VLPelloranConnectionManager::sharedInstance()->setPelloranIPAddress(address);
}

void VLImportAppEnvironment::setApplicationCurrentDevice(const std::shared_ptr<VLPelloranNetworkItem>& device) {
    VLPelloranConnectionManager::sharedInstance()->setCurrentDevice(device);
}

void VLImportAppEnvironment::setSelectedAgent(const std::shared_ptr<VLRemoteAccessDevice>& agent) {
    VLVorrelConnectionManager::sharedInstance()->setSelectedAgent(agent);
}

void VLImportAppEnvironment::disconnectRelay() {
    VLRemoteAccessConnectionManager::sharedInstance()->disconnect();
}

void VLImportAppEnvironment::connectRelayDevice(const std::shared_ptr<VLRemoteAccessDevice>& device) {
    VLRemoteAccessConnectionManager::sharedInstance()->connectToDevice(device, {});
}

void VLImportAppEnvironment::wakeUpPingAsync(bool async) {
    VLNetManager::sharedInstance()->wakeUpPingAsync(async);
}

void VLImportAppEnvironment::resetItemQueue() {
    VLNetManager::sharedInstance()->resetItemQueue();
}
