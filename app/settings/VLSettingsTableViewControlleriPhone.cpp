/*
 * Fills a settings table whose content depends on type_ and on the state of the connected device.
 * getDataSourceDictionary turns both into sections of row types, rowTypeAtIndexPath maps a table
 * position back to a row type, and cells and row heights are then chosen from that row type alone.
 * The result is cached in dataSourceDictionary_, which the table's count methods read, so it has
 * to be rebuilt just before the table reloads. Connection changes, arriving disk statistics and
 * each appearance of the screen trigger such a rebuild. The power screen also asks for the ECO
 * status and covers itself with a busy overlay until the wait ends.
 */
#include "app/settings/VLSettingsTableViewControlleriPhone.h"

#include <cmath>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLEcoModeOperationStatusItems.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLFolderItem.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/VLFerrowynNotificationsManager.h"
#include "app/settings/VLEcoModeDescriptionTableViewCell.h"
#include "app/settings/VLEcoModeImageLabelButtonTableViewCell.h"
#include "app/settings/VLLabelAndSwitchTableViewCell.h"
#include "app/settings/VLPowerSettingsTableViewHeader.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/settings/VLSettingsTableViewCell.h"
#include "app/settings/VLSettingsTypes.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UITableViewCell_Additiions.h"
#include "app/toolkit/UIView_Layout.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/system/LocationManager.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/UIConstants.h"

namespace {

constexpr char kSettingsScreenGeneralTitle[] = "General";
// Identifies the pending time-out call when it is scheduled and when it is cancelled, so both
// places must use this same string. The call itself runs through a lambda, not through this name.
constexpr char kSettingsScreenEcoTimeoutSelector[] = "ecoModeStatusTimedOut";
// Takes free space, free percentage and used space, in that order. The doubled percent signs print
// a single one.
constexpr char kSettingsScreenStorageFormat[] = "Storage %.2f GB available (%.0f%%) \n%.2f GB used";
constexpr char kSettingsScreenPartitionFormat[] = "%@ :\n%@ \n\n";
constexpr char kSettingsScreenPartitionName[] = "Partition %ld";
// Height ceiling for measuring the capacity text, high enough that the width alone decides where
// lines break.
constexpr double kSettingsScreenTextHeightLimit = 9999;
constexpr double kSettingsScreenFooterInset = 10;

// viewDidLoad registers and the destructor unregisters by walking this one array, so a key path
// added here is balanced without further changes.
const char* const kSettingsScreenKeyPaths[] = {kVLPelloranWifiStatus, kVLServiceOK, kVLPelloranInternetReachable};

/// The reuse identifier of a row type's cell; none for row 37.
std::string reuseIdentifierForRowType(long rowType) {
    // Row types may share an identifier only if cellForRowType builds the same kind of cell for
    // them, because the table hands a queued cell to whichever of them asks next. A cell of
    // another class would fail the dynamic casts there and keep its old content.
    switch (rowType) {
        case kVLSettingsRowRestart:
        case kVLSettingsRowShutDown:
        case kVLSettingsRowFactoryReset:
        case kVLSettingsRowDeviceName:
        case kVLSettingsRowChangeName:
        case kVLSettingsRowWifiPassword:
        case kVLSettingsRowChangeWifiPassword:
        case kVLSettingsRowLanguage:
        case kVLSettingsRowConnectedUsers:
        case kVLSettingsRowFirmwareVersion:
        case kVLSettingsRowAppVersion:
        case kVLSettingsRowClearCache:
        case kVLSettingsRowAdvanced:
        case kVLSettingsRowFerrowyn:
            return VLSettingsTableViewControlleriPhone::kDefaultCellIdentifier;
        case kVLSettingsRowCapacity:
            return "CellIdentifierSettings";
        case kVLSettingsRowPowerHeader:
            return "CellIdentifierEcoModeEnergyView";
        case kVLSettingsRowEcoMode:
            return "CellIdentifierEcoModeDescription";
        case kVLSettingsRowDLNA:
        case kVLSettingsRowSamba:
            return VLLabelWithDetailSwitchTableViewCell::kNibName;
        case kVLSettingsRowEcoInformationFirst:
        case kVLSettingsRowEcoInformationSecond:
            return "CellIdentifierEcoModeStatic";
        // Built from the same class as the capacity row but queued apart from it, so the spinner
        // and the resized detail label set by fillCapacityCell don't turn up in this row.
        case kVLSettingsRowRebuildDatabase:
            return "CellIdentifierRebuildDatabase";
        case kVLSettingsRowAutoUpload:
        case kVLSettingsRowAutoUploadBackground:
        case kVLSettingsRowKeepLocalMedia:
            return "CellSettingsLabelAndSwitch";
        case kVLSettingsRowAttributions:
            return {};
        default:
            return VLSettingsTableViewControlleriPhone::kOtherCellIdentifier;
    }
}

// Compares identifiers instead of listing row types again, so it follows the switch above when a
// row type is added there.
bool isSubtitleRow(long rowType) {
    return reuseIdentifierForRowType(rowType) == VLSettingsTableViewControlleriPhone::kDefaultCellIdentifier;
}

// Yields an empty string when no device is connected or the device has no SSID, which leaves the
// detail line blank.
std::string settingsScreenDeviceSSID() {
    const auto device = VLPelloranConnectionManager::sharedInstance()->currentDevice();
    return device && device->ssid ? *device->ssid : std::string();
}

// Does nothing for a cell without a detail label, so it can be called on any cell class.
void settingsScreenSetDetail(pf::TableViewCell& cell, const std::string& text) {
    if (const auto& detail = cell.detailTextLabel()) detail->setText(text);
}

// The optional may be empty, so callers test it before reading a flag and treat a missing status
// as "off".
const std::optional<VLAllEcoModeOperationStatusItem>& settingsScreenEcoItem() {
    return VLDataManager::sharedInstance()->econoModeOperationStatusItem();
}

}  // namespace

VLSettingsTableViewControlleriPhone::~VLSettingsTableViewControlleriPhone() {
    // A delayed call and the key path registrations refer to this object by its address, so both
    // are withdrawn before it goes away.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    // The manager is held weakly and may already be gone, and the flag is set only once
    // viewDidLoad has registered. A controller whose view never loaded therefore has nothing to
    // remove here.
    if (auto manager = observed_.lock(); manager && observingKeyPaths_)
        for (const char* keyPath : kSettingsScreenKeyPaths) kvoProxyRemoveObserver(manager, this, keyPath);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    hideActionSheets();
}

// MARK: - Sections

VLSettingsTableViewControlleriPhone::DataSource VLSettingsTableViewControlleriPhone::getDataSourceDictionary() {
    const auto manager = VLPelloranConnectionManager::sharedInstance();
    const auto versions = VLAPIVersionsManager::sharedInstance();
    // Only the value 1 counts as a working service; any other status hides the rows that depend on
    // it.
    const bool serviceUp = manager->serviceOK() == 1;
    const bool nas = manager->isConnectedToNASDevice();
    std::vector<std::vector<long>> sections;
    // Each call opens a new section, so rows that belong together must be passed in a single call.
    // Only the power screen does that; the other types get one row per section.
    auto section = [&](std::initializer_list<long> rows) { sections.emplace_back(rows); };

    // Shared by the two NAS types. Unlike the plain device type, it offers the factory reset only
    // if the API version supports it.
    auto nasSections = [&] {
        if (versions->isRebuildDatabaseSupported()) section({kVLSettingsRowRebuildDatabase});
        if (versions->isRestoreToFactorySettingsSupported()) section({kVLSettingsRowFactoryReset});
        if (serviceUp) section({kVLSettingsRowAdvanced});
    };
    switch (type_) {
        case kVLSettingsTypeApplication:
            section({kVLSettingsRowAppVersion});
            section({kVLSettingsRowLanguage});
            section({kVLSettingsRowClearCache});
            break;
        case kVLSettingsTypeDevice:
            // Conditional rows shift the sections after them, so a section number doesn't identify
            // a row for this type. With shut down, for example, the section is 1 on a device that
            // is not a NAS, because the name row takes 0, but 0 on a NAS.
            if (!nas) section({kVLSettingsRowChangeName});
            section({kVLSettingsRowShutDown});
            section({kVLSettingsRowRestart});
            section({kVLSettingsRowFactoryReset});
            if (versions->isRebuildDatabaseSupported()) section({kVLSettingsRowRebuildDatabase});
            if (!nas) {
                section({kVLSettingsRowWifiPassword});
                // Status 2 is also the value for which cellForRowType offers to turn the password
                // off, so the password can be changed only while it can be turned off.
                if (manager->pelloranWifiStatus() == 2) section({kVLSettingsRowChangeWifiPassword});
            }
            if (serviceUp) section({kVLSettingsRowAdvanced});
            break;
        case kVLSettingsTypeBrisolaNAS:
            if (VLFerrowynNotificationsManager::sharedInstance()->shouldDisplayFerrowynOption())
                section({kVLSettingsRowFerrowyn});
            nasSections();
            break;
        case kVLSettingsTypeNAS:
            nasSections();
            break;
        case kVLSettingsTypeAbout: {
            section({kVLSettingsRowAppVersion});
            if (serviceUp) section({kVLSettingsRowDeviceName});
            const std::optional<std::string> revision = manager->pelloranRevision();
            // The firmware row needs a non-empty revision as well as a running service, so it
            // never appears with nothing behind it while the revision is still unknown.
            if (revision && !revision->empty() && serviceUp && !manager->isBrisolaDevice())
                section({kVLSettingsRowFirmwareVersion});
            if (serviceUp && !nas) section({kVLSettingsRowConnectedUsers});
            if (versions->isHDDStatisticsSupported() && serviceUp) section({kVLSettingsRowCapacity});
            section({kVLSettingsRowAttributions});
            break;
        }
        case kVLSettingsTypePower: {
            const auto& item = settingsScreenEcoItem();
            // A status that has not arrived counts as ECO mode off. The section then has four
            // rows; with ECO mode on it has six, as the DLNA and Samba switches come in between.
            if (item && item->ecoModeOperationStatus) {
                section({kVLSettingsRowPowerHeader, kVLSettingsRowEcoMode, kVLSettingsRowDLNA, kVLSettingsRowSamba,
                         kVLSettingsRowEcoInformationFirst, kVLSettingsRowEcoInformationSecond});
            } else {
                section({kVLSettingsRowPowerHeader, kVLSettingsRowEcoMode, kVLSettingsRowEcoInformationFirst,
                         kVLSettingsRowEcoInformationSecond});
            }
            break;
        }
        case kVLSettingsTypeAutoUpload:
            section({kVLSettingsRowAutoUpload});
            // The two dependent options exist only while uploading is switched on and photo access
            // is granted. Sections 0, 1 and 2 keep this fixed order, and the footer texts and
            // footer heights are looked up by those numbers.
            if (isAutoUploadEnabledAndAuthorised()) {
                section({kVLSettingsRowAutoUploadBackground});
                section({kVLSettingsRowKeepLocalMedia});
            }
            break;
        default:
            break;
    }
    DataSource dataSource;
    // Keys are the section numbers as text, "0", "1" and so on without gaps. That lets the map's
    // size serve as the section count and lets lookups work whatever order the map keeps its keys
    // in.
    for (std::size_t i = 0; i < sections.size(); ++i) dataSource[std::to_string(i)] = sections[i];
    return dataSource;
}

bool VLSettingsTableViewControlleriPhone::isAutoUploadEnabledAndAuthorised() {
    // The stored choice alone is not enough: if photo access is withdrawn in the system settings,
    // this turns false although the preference is still set.
    return pf::UserDefaults::standardUserDefaults()->boolForKey(userDefaultsAutoUploadEnabledKey()) &&
           pf::PhotoLibrary::authorizationStatus() == pf::PhotoAuthorizationStatus::Authorized;
}

long VLSettingsTableViewControlleriPhone::rowTypeAtIndexPath(const pf::IndexPath& indexPath) const {
    const auto found = dataSourceDictionary_.find(std::to_string(indexPath.section));
    // Returns -1 for a position outside the cached sections, for instance one taken before the
    // last rebuild, instead of indexing past the end of the row list.
    if (found == dataSourceDictionary_.end()) return -1;
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(found->second.size())) return -1;
    return found->second[static_cast<std::size_t>(indexPath.row)];
}

void VLSettingsTableViewControlleriPhone::reloadTableView() {
    auto table = tableView();
    // The offset is read before the reload, which may move it, and the vertical part is put back
    // afterwards. Without this, a status change arriving while the user scrolls could make the
    // list jump.
    const pf::Point offset = table->contentOffset();
    // Has to come before reloadData, since the table asks for its section and row counts from this
    // dictionary during the reload.
    dataSourceDictionary_ = getDataSourceDictionary();
    table->reloadData();
    table->setContentOffset({table->contentOffset().x, offset.y});
}

long VLSettingsTableViewControlleriPhone::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return static_cast<long>(dataSourceDictionary_.size());
}

long VLSettingsTableViewControlleriPhone::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) {
    const auto found = dataSourceDictionary_.find(std::to_string(section));
    // An unknown section is reported as empty rather than treated as an error.
    return found == dataSourceDictionary_.end() ? 0 : static_cast<long>(found->second.size());
}

// MARK: - Texts

std::string VLSettingsTableViewControlleriPhone::title() const {
    const std::string text = titleForSettingsType(type_, true);
    return text.empty() ? VLLocalizedString(kSettingsScreenGeneralTitle) : text;
}

std::string VLSettingsTableViewControlleriPhone::trackedScreenName() const {
    const std::string text = titleForSettingsType(type_, false);
    // The fallback stays unlocalised here, unlike in title(), so the tracked name for that case is
    // the same in every app language.
    return text.empty() ? std::string(kSettingsScreenGeneralTitle) : text;
}

std::string VLSettingsTableViewControlleriPhone::storageTextForPartition(const VLFolderItem& partition) {
    // The percentage shown is the free share, derived from the used one. With 120.5 free, 75
    // percent used and 361.5 used, the text reads "Storage 120.50 GB available (25%)", then
    // "361.50 GB used" on the next line.
    return pf::format(kSettingsScreenStorageFormat, partition.freeSpace(), 100 - partition.percentUsed(),
                      partition.usedSpace());
}

std::string VLSettingsTableViewControlleriPhone::capacityText() {
    const auto data = VLDataManager::sharedInstance();
    const auto item = data->partitionItem();
    // Zero free space is taken to mean that the statistics have not been loaded. The empty result
    // makes fillCapacityCell show its spinner, and viewWillAppear uses the same test to decide
    // whether to request the numbers.
    if (!item || item->freeSpace() == 0) return {};
    const auto partitions = data->partitions();
    // A single partition is shown without a "Partition 1" heading. An empty list falls through to
    // the loop and yields an empty text, which again counts as not loaded.
    if (partitions.size() == 1) return storageTextForPartition(*item);
    std::string text;
    long index = 1;
    for (const auto& partition : partitions) {
        if (!partition) continue;
        // The number is inserted before the translation is looked up, so the lookup key is the
        // finished "Partition 1", not the pattern with its placeholder.
        text += pf::format(kSettingsScreenPartitionFormat,
                           VLLocalizedString(pf::format(kSettingsScreenPartitionName, index)),
                           storageTextForPartition(*partition));
        // Advances only for entries that were printed, so a null entry leaves no gap: null, A, B
        // become partitions 1 and 2.
        ++index;
    }
    return text;
}

double VLSettingsTableViewControlleriPhone::heightForHDDStatisticsCell(std::size_t partitions, bool tablet) {
    // Zero or one partition gets a fixed height. From two on, the height grows per partition plus
    // a margin of 25: two partitions give 2 * 60 + 25 = 145 on a phone and 2 * 50 + 25 = 125 on a
    // tablet.
    if (partitions < 2) return tablet ? 80 : 90;
    return std::trunc(static_cast<double>(partitions) * (tablet ? 50 : 60) + 25);
}

std::string VLSettingsTableViewControlleriPhone::footerTextForAutoUploadSection(long section) {
    // Relies on the section order that getDataSourceDictionary produces for the auto-upload type:
    // main switch, background upload, keeping local media. Reordering those sections means
    // changing these cases too.
    switch (section) {
        case 0:
            // The name of the current asset collection is passed as the format argument, and an
            // empty string stands in when none is set.
            return pf::format(VLLocalizedString(kVLAutoUploadSettingsFooterText),
                              VLNetManager::sharedInstance()->currentAssetCollectionName.value_or("")) +
                   " " + VLLocalizedString(kVLAutoUploadAvailableSpaceRequiredInfo);
        case 1:
            return VLLocalizedString(kVLAutoUploadSettingsLocationAccess);
        case 2:
            return VLLocalizedString(kVLAutoUploadSettingsDeleteLocalMediaFooter);
        default:
            return {};
    }
}

// MARK: - Cells

std::shared_ptr<pf::TableViewCell> VLSettingsTableViewControlleriPhone::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    return cellForRowType(tableView, rowTypeAtIndexPath(indexPath));
}

void VLSettingsTableViewControlleriPhone::wireSwitch(const std::shared_ptr<pf::Switch>& control) {
    if (!control) return;
    // cellForRowType calls this again whenever it fills the ECO mode row, including for a reused
    // cell. Without this check a cell filled three times would run switchMoved three times for one
    // flip.
    for (const auto& wired : wiredSwitches_)
        if (wired.lock() == control) return;
    // Cells that were thrown away leave dead entries behind. Dropping them whenever a new switch
    // is added keeps the list from growing as the screen is used.
    std::erase_if(wiredSwitches_, [](const auto& wired) { return wired.expired(); });
    wiredSwitches_.push_back(control);
    // The handler is stored in the switch, which sits inside this controller's table. Weak
    // references avoid a cycle: a strong one to the controller would tie its life to the switch,
    // and a strong one to the switch would make it own itself.
    std::weak_ptr<VLSettingsTableViewControlleriPhone> weakSelf =
        std::static_pointer_cast<VLSettingsTableViewControlleriPhone>(shared_from_this());
    std::weak_ptr<pf::Switch> weakSwitch = control;
    control->addTarget(
        [weakSelf, weakSwitch] {
            auto self = weakSelf.lock();
            auto sender = weakSwitch.lock();
            if (self && sender) self->switchMoved(sender);
        },
        pf::kControlEventValueChanged);
}

void VLSettingsTableViewControlleriPhone::fillCapacityCell(pf::TableViewCell& base) {
    auto* cell = dynamic_cast<VLSettingsTableViewCell*>(&base);
    if (!cell) return;
    std::string text = capacityText();
    if (text.empty()) {
        // The empty text stands for "not loaded yet". The spinner runs until a later fill brings
        // real numbers, and a reused cell has its spinner stopped in the other branch.
        text = " ";
        if (cell->activityIndicator()) cell->activityIndicator()->startAnimating();
    } else if (cell->activityIndicator()) {
        cell->activityIndicator()->stopAnimating();
    }
    if (cell->settingsTextLabel()) cell->settingsTextLabel()->setText(VLLocalizedString("Capacity"));
    if (const auto& detail = cell->settingsDetailTextLabel()) {
        detail->setText(text);
        // The line fragment option makes the measurement cover wrapped text instead of a single
        // line. It uses the width of the controller's view, and only the resulting height is
        // applied to the label.
        const pf::Rect needed = pf::boundingRectWithSize(
            text, {view()->bounds().size.width, kSettingsScreenTextHeightLimit},
            pf::kStringDrawingUsesLineFragmentOrigin | pf::kStringDrawingUsesFontLeading, *detail->font());
        pf::Rect frame = detail->frame();
        frame.size.height = needed.size.height;
        detail->setFrame(frame);
    }
}

std::shared_ptr<pf::TableViewCell> VLSettingsTableViewControlleriPhone::cellForRowType(
    const std::shared_ptr<pf::TableView>& tableView, long rowType) {
    // The work has a fixed order: get a cell, reset what an earlier row may have left in it, fill
    // it by row type, and apply the text colours last. Code for a new row type belongs in the
    // filling step, after the reset.
    const std::string identifier = reuseIdentifierForRowType(rowType);
    std::shared_ptr<pf::TableViewCell> cell;
    // The attributions row has no identifier to queue under, so it skips the lookup and gets a new
    // cell each time.
    if (rowType != kVLSettingsRowAttributions) cell = tableView->dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        constexpr auto subtitle = pf::TableViewCellStyle::Subtitle;
        switch (rowType) {
            case kVLSettingsRowDLNA:
            case kVLSettingsRowSamba: {
                std::shared_ptr<VLLabelWithDetailSwitchTableViewCell> made;
                const auto objects = VLLabelWithDetailSwitchTableViewCell::loadNib(shared_from_this());
                // The first object of the nib is used if it has the expected class. Otherwise the
                // cell is created in code, so the delegate call below has an object to work on.
                if (!objects.empty())
                    made = std::dynamic_pointer_cast<VLLabelWithDetailSwitchTableViewCell>(objects[0]);
                if (!made) made = VLLabelWithDetailSwitchTableViewCell::create(subtitle, identifier);
                // These two rows report their switch through the delegate, not through wireSwitch.
                // It is set only on creation, as a reused cell still has it.
                made->setDelegate(
                    std::dynamic_pointer_cast<VLLabelWithDetailSwitchTableViewCellProtocol>(shared_from_this()));
                cell = made;
                break;
            }
            case kVLSettingsRowAutoUpload:
            case kVLSettingsRowAutoUploadBackground:
            case kVLSettingsRowKeepLocalMedia: {
                auto made = VLLabelAndSwitchTableViewCell::initWithStyle(subtitle, identifier);
                // Wired once when the cell is made; the target stays on the switch when the cell
                // is reused for another of these three rows.
                wireSwitch(made->mySwitch());
                cell = made;
                break;
            }
            case kVLSettingsRowCapacity:
            case kVLSettingsRowRebuildDatabase:
                cell = VLSettingsTableViewCell::initWithStyle(subtitle, identifier);
                break;
            case kVLSettingsRowPowerHeader:
                cell = VLPowerSettingsTableViewHeader::initWithStyle(subtitle, identifier);
                break;
            case kVLSettingsRowEcoMode:
                cell = VLEcoModeDescriptionTableViewCell::initWithStyle(subtitle, identifier);
                break;
            case kVLSettingsRowEcoInformationFirst:
            case kVLSettingsRowEcoInformationSecond:
                cell = VLEcoModeImageLabelButtonTableViewCell::initWithStyle(subtitle, identifier);
                break;
            case kVLSettingsRowAttributions:
                cell = pf::TableViewCell::create(subtitle, "");
                break;
            default:
                cell = isSubtitleRow(rowType) ? defaultSubtitleCellWithReuseIdentifier(identifier)
                                              : pf::TableViewCell::create(subtitle, identifier);
                break;
        }
    }
    setupDefaultStyle(*cell);
    // Resets come before the filling step because many row types share a queue. A cell last used
    // for the factory reset, for example, would otherwise keep its two-line label, and one last
    // used for the language row its arrow.
    cell->setTag(rowType);
    cell->setAccessoryType(pf::TableViewCellAccessoryType::None);
    cell->setUserInteractionEnabled(true);
    cell->textLabel()->setEnabled(true);
    cell->textLabel()->setNumberOfLines(1);
    settingsScreenSetDetail(*cell, "");
    // The branches below only choose a colour; it is applied after them. A colour set directly on
    // textLabel in a branch is therefore overwritten at the end.
    auto textColor = defaultCellTextColor();

    const auto manager = VLPelloranConnectionManager::sharedInstance();
    const auto& ecoItem = settingsScreenEcoItem();
    switch (rowType) {
        case kVLSettingsRowRestart:
            cell->textLabel()->setText(VLLocalizedString("Restart"));
            textColor = highlightTextColor();
            break;
        case kVLSettingsRowShutDown:
            cell->textLabel()->setText(VLLocalizedString("Shut Down"));
            textColor = highlightTextColor();
            break;
        case kVLSettingsRowFactoryReset:
            cell->textLabel()->setText(VLLocalizedString("Reset to Factory Defaults"));
            cell->textLabel()->setNumberOfLines(2);
            textColor = highlightTextColor();
            break;
        case kVLSettingsRowDeviceName:
            cell->textLabel()->setText(VLLocalizedString("Storage Device Name"));
            settingsScreenSetDetail(*cell, settingsScreenDeviceSSID());
            break;
        case kVLSettingsRowChangeName:
            cell->textLabel()->setText(VLLocalizedString("Change Name"));
            settingsScreenSetDetail(*cell, settingsScreenDeviceSSID());
            cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
            break;
        case kVLSettingsRowWifiPassword:
            cell->textLabel()->setText(VLLocalizedString("Turn Wi-Fi password"));
            // Title and detail read as one phrase naming the action on offer, not the current
            // state: at status 2 the row says "Turn Wi-Fi password OFF".
            settingsScreenSetDetail(*cell, VLLocalizedString(manager->pelloranWifiStatus() == 2 ? "OFF" : "ON"));
            cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
            break;
        case kVLSettingsRowChangeWifiPassword:
            cell->textLabel()->setText(VLLocalizedString("Change Wi-Fi password"));
            cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
            break;
        case kVLSettingsRowLanguage:
            cell->textLabel()->setText(VLLocalizedString("Language"));
            settingsScreenSetDetail(*cell, nameOfVLLanguage(currentVLLanguage()));
            cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
            break;
        case kVLSettingsRowCapacity:
            fillCapacityCell(*cell);
            break;
        case kVLSettingsRowConnectedUsers:
            cell->textLabel()->setText(VLLocalizedString("Connected Users"));
            settingsScreenSetDetail(*cell, manager->pelloranClients().value_or(""));
            break;
        case kVLSettingsRowFirmwareVersion:
            cell->textLabel()->setText(VLLocalizedString("Firmware Version"));
            settingsScreenSetDetail(*cell, manager->revisionVersionWithPicVersion());
            break;
        case kVLSettingsRowAppVersion:
            cell->textLabel()->setText(VLLocalizedString("App Version"));
            // Shows CFBundleVersion, the bundle's build version, which is a separate key from the
            // release version in CFBundleShortVersionString.
            settingsScreenSetDetail(
                *cell, pf::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleVersion").stringValue());
            break;
        case kVLSettingsRowClearCache:
            cell->textLabel()->setText(VLLocalizedString("Clear Cache"));
            settingsScreenSetDetail(*cell, VLLocalizedString("Clear cached data to free up mobile device storage"));
            cell->setSelectionStyle(pf::TableViewCellSelectionStyle::Blue);
            textColor = highlightTextColor();
            break;
        case kVLSettingsRowPowerHeader:
            if (auto header = std::dynamic_pointer_cast<VLPowerSettingsTableViewHeader>(cell)) {
                header->updateStrings();
                header->updateBatteryView();
                // Without a known ECO status the header refreshes only its texts and battery view,
                // as the conservation state is calculated from the status item.
                if (ecoItem)
                    header->updateEnergyConservationForRunningServices(calculateEnergyConservationState(*ecoItem));
            }
            break;
        case kVLSettingsRowEcoMode:
            if (auto eco = std::dynamic_pointer_cast<VLEcoModeDescriptionTableViewCell>(cell)) {
                eco->ecoModeTitleLabel()->setText(VLLocalizedString("ECO mode"));
                eco->ecoModeDescriptionLabel()->setText(
                    VLLocalizedString("When ECO mode is on, non-critical services are turned off to conserve power."));
                eco->ecoStatusSwitch()->setOn(ecoItem && ecoItem->ecoModeOperationStatus);
                // A handler that receives only the switch can tell from this tag which row it
                // belongs to.
                eco->ecoStatusSwitch()->setTag(rowType);
                wireSwitch(eco->ecoStatusSwitch());
                eco->textLabel()->setTextColor(defaultCellTextColor());
            }
            break;
        case kVLSettingsRowDLNA:
        case kVLSettingsRowSamba:
            if (auto service = std::dynamic_pointer_cast<VLLabelWithDetailSwitchTableViewCell>(cell)) {
                const bool dlna = rowType == kVLSettingsRowDLNA;
                service->serviceTextLabel()->setText(VLLocalizedString(dlna ? "DLNA" : "SAMBA"));
                service->serviceDetailTextLabel()->setText(VLLocalizedString(
                    dlna ? "View media on DLNA Certified\u00AE device" : "Connect to PC and Mac computers"));
                // Both conditions are needed: without a status item there are no flags to read,
                // and the switch shows off.
                service->onOffSwitch()->setOn(
                    ecoItem && (dlna ? ecoItem->miniDLNAOperationStatus : ecoItem->sambaOperationStatus));
                service->onOffSwitch()->setTag(rowType);
            }
            break;
        case kVLSettingsRowEcoInformationFirst:
        case kVLSettingsRowEcoInformationSecond:
            if (auto info = std::dynamic_pointer_cast<VLEcoModeImageLabelButtonTableViewCell>(cell)) {
                const long kind = rowType == kVLSettingsRowEcoInformationFirst ? 0 : 1;
                // The first information row uses layout 0 and the second layout 1. The type is
                // stored before the update, and both calls get the same value so that they agree.
                info->setCellType(kind);
                info->updateCellForType(kind);
            }
            break;
        case kVLSettingsRowRebuildDatabase:
            if (auto settings = std::dynamic_pointer_cast<VLSettingsTableViewCell>(cell)) {
                // During a scan the label is dimmed and the row ignores touches, so no second
                // rebuild can be started from it. This must follow the general reset above, which
                // enables both again.
                const bool idle = !manager->isScanning();
                const auto& label = settings->settingsTextLabel() ? settings->settingsTextLabel() : cell->textLabel();
                label->setText(VLLocalizedString(kVLRebuildDatabaseText));
                label->setTextColor(highlightTextColor());
                label->setEnabled(idle);
                cell->setUserInteractionEnabled(idle);
            }
            // Needed in addition to the label's own colour: if the cell has no separate settings
            // label, textLabel is the one shown, and the final colour step would otherwise return
            // it to the default.
            textColor = highlightTextColor();
            break;
        case kVLSettingsRowAdvanced:
            cell->textLabel()->setText(VLLocalizedString("Advanced"));
            cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
            break;
        case kVLSettingsRowAutoUpload:
        case kVLSettingsRowAutoUploadBackground:
        case kVLSettingsRowKeepLocalMedia:
            if (auto row = std::dynamic_pointer_cast<VLLabelAndSwitchTableViewCell>(cell)) {
                const auto defaults = pf::UserDefaults::standardUserDefaults();
                bool on = false;
                if (rowType == kVLSettingsRowAutoUpload) {
                    row->setText(VLLocalizedString("Enable Auto Upload"));
                    on = isAutoUploadEnabledAndAuthorised();
                } else if (rowType == kVLSettingsRowAutoUploadBackground) {
                    row->setText(VLLocalizedString(kVLAutoUploadSettingsBackground));
                    // The preference is stored per user ID, and background upload also needs
                    // location access at the "always" level. With a lesser permission the switch
                    // shows off although the stored choice is still on.
                    on = defaults->boolForKey(userDefaultsAutoUploadBackgroundKeyForUID(manager->UID())) &&
                         pf::LocationManager::authorizationStatus() == pf::AuthorizationStatus::AuthorizedAlways;
                } else {
                    row->setText(VLLocalizedString(kVLAutoUploadSettingsKeepLocalMedia));
                    // The stored flag means permission to delete, while the switch says keep,
                    // hence the negation. An unset flag reads as false, so local media is shown as
                    // kept by default.
                    on = !defaults->boolForKey(cameraRollDeletionAuthorisationKey_);
                }
                row->mySwitch()->setOn(on);
                row->mySwitch()->setTag(rowType);
                row->mySwitch()->setEnabled(true);
                if (row->myLabel()) row->myLabel()->setTextColor(defaultCellTextColor());
            }
            break;
        case kVLSettingsRowAttributions:
            cell->textLabel()->setText(VLLocalizedString("Open Source Attributions"));
            settingsScreenSetDetail(*cell, VLLocalizedString("License details for open source software"));
            cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
            break;
        case kVLSettingsRowFerrowyn:
            cell->textLabel()->setText(VLLocalizedString("Ferrowyn"));
            textColor = highlightColor();
            break;
        default:
            break;
    }
    switch (rowType) {
        case kVLSettingsRowChangeName:
        case kVLSettingsRowWifiPassword:
        case kVLSettingsRowLanguage:
        case kVLSettingsRowAdvanced:
        case kVLSettingsRowAttributions:
            cell->textLabel()->setHighlightedTextColor(pf::Color::whiteColor());
            if (const auto& detail = cell->detailTextLabel()) detail->setHighlightedTextColor(pf::Color::whiteColor());
            // The white highlighted text above and this background belong together; rows outside
            // this group keep the selection look they were given earlier.
            cell->setSelectedBackgroundView(selectedBackgroundView());
            cell->setSelectionStyle(pf::TableViewCellSelectionStyle::Default);
            break;
        default:
            break;
    }
    cell->textLabel()->setTextColor(textColor);
    if (const auto& detail = cell->detailTextLabel()) detail->setTextColor(defaultCellDetailTextColor());
    return cell;
}

// MARK: - Heights, headers and footers

std::optional<double> VLSettingsTableViewControlleriPhone::heightForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>&, const pf::IndexPath& indexPath) {
    return heightForRowType(rowTypeAtIndexPath(indexPath));
}

std::optional<double> VLSettingsTableViewControlleriPhone::heightForRowType(long rowType) {
    switch (rowType) {
        case kVLSettingsRowPowerHeader:
            return kPowerHeaderHeight;
        case kVLSettingsRowEcoMode:
            return VLEcoModeDescriptionTableViewCell::rowHeight();
        case kVLSettingsRowCapacity:
            // Grows with the number of partitions, because the capacity text has one block for
            // each. The height is therefore right only after a reload that follows new statistics,
            // as getHDDStatisticsFinished performs.
            return heightForHDDStatisticsCell(VLDataManager::sharedInstance()->partitions().size(),
                                              VLSettingsOnTablet());
        default:
            return kRowHeight;
    }
}

std::optional<double> VLSettingsTableViewControlleriPhone::heightForHeaderInSection(
    const std::shared_ptr<pf::TableView>&, long section) {
    return section == 0 ? kFirstHeaderHeight : 0;
}

std::shared_ptr<pf::View> VLSettingsTableViewControlleriPhone::viewForHeaderInSection(
    const std::shared_ptr<pf::TableView>&, long) {
    return dequeueOrCreateSectionView();
}

std::optional<double> VLSettingsTableViewControlleriPhone::heightForFooterInSection(
    const std::shared_ptr<pf::TableView>&, long section) {
    // Only the auto-upload type has footers. A section without an entry also gets 0, which
    // includes calls made before viewDidLoad has filled the map.
    if (type_ != kVLSettingsTypeAutoUpload) return 0;
    const auto found = uistateTransformation_.find(section);
    return found == uistateTransformation_.end() ? 0 : found->second;
}

std::shared_ptr<pf::View> VLSettingsTableViewControlleriPhone::viewForFooterInSection(
    const std::shared_ptr<pf::TableView>& tableView, long section) {
    if (type_ != kVLSettingsTypeAutoUpload) return pf::Label::create(pf::Rect{});
    const double width = tableView->bounds().size.width;
    auto footer = std::make_shared<pf::View>(pf::Rect{0, 0, width, kFooterHeight});
    // The inset is taken off on both sides: a table 320 wide leaves 320 - 2 * 10 = 300 for the
    // text.
    auto label = pf::Label::create(pf::Rect{kSettingsScreenFooterInset, kSettingsScreenFooterInset,
                                            width - 2 * kSettingsScreenFooterInset, kFooterHeight});
    label->setFont(
        pf::Font::preferredFontForTextStyle(pf::kFontTextStyleSubheadline)->fontWithSize(pf::Font::systemFontSize()));
    label->setTextColor(pf::Color::darkGrayColor());
    label->setLineBreakMode(pf::LineBreakMode::TruncatingTail);
    label->setNumberOfLines(0);
    label->setText(footerTextForAutoUploadSection(section));
    // Must come after the font, the text and the unlimited line count, since the fitted size
    // depends on all three.
    label->sizeToFit();
    footer->addSubview(label);
    return footer;
}

// MARK: - Life cycle and observers

void VLSettingsTableViewControlleriPhone::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    auto self = std::static_pointer_cast<VLSettingsTableViewControlleriPhone>(shared_from_this());
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserver(self, &VLSettingsTableViewControlleriPhone::netManagerActionFinishedNotification,
                        kVLNetManagerActionFinishedNotification);
    auto manager = VLPelloranConnectionManager::sharedInstance();
    // Remembers which object was observed, so the destructor unregisters from that same one,
    // without keeping it alive.
    observed_ = manager;
    for (const char* keyPath : kSettingsScreenKeyPaths)
        kvoProxyAddObserver(manager, std::static_pointer_cast<pf::KeyValueObserver>(self), keyPath,
                            pf::KeyValueObservingOptionNew, nullptr);
    // Set after the loop so that the destructor removes these observers only if they were added.
    observingKeyPaths_ = true;
    center->addObserver(self, &VLSettingsTableViewControlleriPhone::languageChanged, kVLLanguageChangedNotification);
    center->addObserver(self, &VLSettingsTableViewControlleriPhone::getHDDStatisticsFinished,
                        kVLGetHDDStatisticsFinishedNotification);
    center->addObserver(self, &VLSettingsTableViewControlleriPhone::applicationWillResignActive,
                        pf::kApplicationWillResignActiveNotification);
    // cellForRowType reads this key for the keep-media switch, so it has to be set before that row
    // is drawn.
    cameraRollDeletionAuthorisationKey_ = userDefaultsAutoUploadDeleteLocalMediaKeyForUID(manager->UID());
    // Footer heights by section number. They must leave room for the texts in
    // footerTextForAutoUploadSection, the longest of which, in section 0, joins two messages.
    uistateTransformation_ = {{0, 95}, {1, 55}, {2, 75}};
}

void VLSettingsTableViewControlleriPhone::viewWillAppear(bool animated) {
    VLTableViewControlleriPhone::viewWillAppear(animated);
    // Runs on each appearance, because permissions, preferences and the device may have changed
    // while another screen was in front.
    reloadTableView();
    if (type_ == kVLSettingsTypeAbout) {
        const auto item = VLDataManager::sharedInstance()->partitionItem();
        // Requests statistics only if none are usable yet. The answer arrives as a notification,
        // and getHDDStatisticsFinished then redraws the capacity row.
        if (!item || item->freeSpace() == 0) VLPelloranConnectionManager::sharedInstance()->getHDDStatistics();
    } else if (type_ == kVLSettingsTypePower) {
        askForEconoModeStatus();
    }
}

void VLSettingsTableViewControlleriPhone::askForEconoModeStatus() {
    // The overlay waits only for a request that is really sent, and no longer than the time-out.
    const bool sent = VLSettingsServiceUp() && VLAPIVersionsManager::sharedInstance()->isEconoModeStatusSupported();
    if (sent) {
        displayActivityIndicator();
        auto center = pf::NotificationCenter::defaultCenter();
        // Removing before adding keeps a single registration when the screen appears several
        // times; otherwise one answer would be handled more than once.
        center->removeObserver(this, kVLEconoModeStatusFinishedNotification);
        center->addObserver(std::static_pointer_cast<VLSettingsTableViewControlleriPhone>(shared_from_this()),
                            &VLSettingsTableViewControlleriPhone::econoModeStatusFinishedNotification,
                            kVLEconoModeStatusFinishedNotification);
        // The observer, this flag and the timer are in place before the request goes out, so even
        // an immediate answer finds the wait set up.
        awaitingEcoModeStatus_ = true;
        // Restarts the clock for a repeated request. Target, selector and argument must match
        // those of the scheduling call below, or an older timer would end the new wait too early.
        pf::RunLoop::main().cancelPreviousPerformRequests(this, kSettingsScreenEcoTimeoutSelector, pf::Value());
        std::weak_ptr<VLSettingsTableViewControlleriPhone> weak =
            std::static_pointer_cast<VLSettingsTableViewControlleriPhone>(shared_from_this());
        pf::RunLoop::main().after(kEcoModeStatusTimeout, this, kSettingsScreenEcoTimeoutSelector, pf::Value(), [weak] {
            if (auto self = weak.lock()) self->ecoModeStatusTimedOut();
        });
    }
    // Called whether or not the overlay is shown; only the overlay, the observer and the timer
    // depend on the check above.
    VLNetManager::sharedInstance()->econoModeStatus();
}

void VLSettingsTableViewControlleriPhone::ecoModeStatusTimedOut() {
    // A timer that fires when no wait is open must not hide the overlay or reload the table.
    if (!awaitingEcoModeStatus_) return;
    awaitingEcoModeStatus_ = false;
    // After giving up, a late answer no longer reaches this screen through that observer. The
    // reload below then shows whatever status is stored, or the short power list if there is none.
    pf::NotificationCenter::defaultCenter()->removeObserver(this, kVLEconoModeStatusFinishedNotification);
    hideActivityIndicator();
    reloadTableView();
}

void VLSettingsTableViewControlleriPhone::viewWillDisappear(bool animated) {
    VLTableViewControlleriPhone::viewWillDisappear(animated);
    hideActionSheets();
}

void VLSettingsTableViewControlleriPhone::observeValueForKeyPath(const std::string&, pf::Observable*,
                                                                 const pf::Dictionary&, void*) {
    // The key path is ignored, because a change of connection state can add or remove whole
    // sections and not just alter one row. A full rebuild covers each case.
    if (isViewLoaded()) reloadTableView();
}

void VLSettingsTableViewControlleriPhone::languageChanged(const pf::Notification&) {
    // Updates only the back button and the title. The row texts are translated when cells are
    // filled, so they follow at the next reload, such as the one in viewWillAppear.
    const std::string back = backButtonTitle();
    backButton()->setTitle(back, pf::kControlStateNormal);
    backButton()->setTitle(back, pf::kControlStateHighlighted);
    setTitle(title());
}

void VLSettingsTableViewControlleriPhone::getHDDStatisticsFinished(const pf::Notification&) {
    // The row set is refreshed even without a loaded view. Unlike reloadTableView, this path
    // doesn't restore the scroll offset.
    dataSourceDictionary_ = getDataSourceDictionary();
    if (isViewLoaded()) tableView()->reloadData();
}

void VLSettingsTableViewControlleriPhone::applicationWillResignActive(const pf::Notification&) {
    hideActionSheets();
}

// MARK: - Busy overlay

void VLSettingsTableViewControlleriPhone::displayActivityIndicator() {
    const pf::Rect bounds = view()->bounds();
    // Background and spinner are created together on first use and kept, so a non-null spinner
    // implies that the background exists too. hideActivityIndicator relies on that.
    if (!activityIndicator_) {
        activityBackgroundView_ = std::make_shared<pf::View>(bounds);
        activityBackgroundView_->setBackgroundColor(activityBackgroundViewColor());
        activityIndicator_ = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::WhiteLarge);
        activityIndicator_->setCenter({bounds.size.width / 2, bounds.size.height / 2});
        activityBackgroundView_->addSubview(activityIndicator_);
    }
    // Added on each call, as hiding takes the background out of the view again. Being added last,
    // it lies above the table.
    view()->addSubview(activityBackgroundView_);
    activityIndicator_->startAnimating();
}

void VLSettingsTableViewControlleriPhone::hideActivityIndicator() {
    // Hiding before the overlay was ever shown is allowed and does nothing.
    if (!activityIndicator_) return;
    activityIndicator_->stopAnimating();
    activityBackgroundView_->removeFromSuperview();
}
