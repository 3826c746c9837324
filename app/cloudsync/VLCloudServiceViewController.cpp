/*
 * Drives the settings screen of one cloud storage account: signing in, listing its folders,
 * choosing which of them to sync, and signing out. Device calls go through the shared connection
 * manager, and the answers the screen waits for come back as notifications. The folder lists live
 * in the manager and are read afresh when needed, while this object keeps the pending choice in
 * chosenFolderURLs_, fileAndFolderSyncBase_ and allFoldersWereDeselectedByUser_.
 * setCloudSyncFolders turns that choice into a commit, either after a delay or when the screen
 * goes away, and only then is the choice cleared.
 */
#include "app/cloudsync/VLCloudServiceViewController.h"

#include <algorithm>

#include "app/cloudsync/VLCloudServiceConnectionManager.h"
#include "app/cloudsync/VLCloudStorageCells.h"
#include "app/cloudsync/VLCloudSyncNeighbours.h"
#include "app/cloudsync/VLCloudTypes.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLCloudServiceFolderItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/VLAlertView.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UITableViewCell_Additiions.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"

namespace {

constexpr char kInformationIdentifier[] = "CellIdentifierCloudStorageInformation";
constexpr char kSyncAllIdentifier[] = "CellIdentifierCloudStorageAllfilesAndFolders";
constexpr char kSignOutIdentifier[] = "CellSettingsiPhoneNormal";
constexpr char kSyncFolderIdentifier[] = "CellIdentifierSyncFolder";
constexpr char kAuthURLKey[] = "auth_url";
// Has two uses: as the parent whose folders are listed, and as the single sync entry that stands
// for all folders.
constexpr char kAllFoldersURL[] = "/";
// Cell tags; didSelectRowAtIndexPath recognises the sign-out rows by them and not by section
// number.
constexpr long kSyncAllTag = 5;
constexpr long kDropboxSignOutTag = 6;
constexpr long kGoogleDriveSignOutTag = 7;
constexpr long kSyncFolderTag = 8;
constexpr long kSignOutButtonIndex = 1;

std::shared_ptr<VLCloudServiceConnectionManager> serviceManager() {
    return VLCloudServiceConnectionManager::sharedInstance();
}

bool genericCloudAPI() {
    return VLAPIVersionsManager::sharedInstance()->isGetCloudAuthUrlSupported();
}

// The text goes in as an argument and not as the format, so a percent sign in it is not read as a
// placeholder.
void serviceScreenLog(const std::string& text) {
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "%@", text);
}

/// The same URLs, as many of each, in any order; an absent list equals nothing.
bool sameFolderURLs(const std::optional<std::vector<std::string>>& device, const std::vector<std::string>& chosen) {
    if (!device || device->size() != chosen.size()) return false;
    return std::all_of(device->begin(), device->end(), [&chosen](const std::string& url) {
        return std::find(chosen.begin(), chosen.end(), url) != chosen.end();
    });
}

}  // namespace

VLCloudServiceViewController::VLCloudServiceViewController(pf::TableViewStyle style)
    : VLCloudStorageViewController(style) {}

VLCloudServiceViewController::~VLCloudServiceViewController() {
    // The notification handlers capture a bare pointer to this screen, so they have to be
    // unregistered before the object is gone.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    pf::RunLoop::main().cancelPreviousPerformRequests(static_cast<const void*>(this));
    closeActionConfirmation();
    cloudServiceDelegate_.reset();
}

std::shared_ptr<VLCloudServiceViewController> VLCloudServiceViewController::initWithNibName() {
    auto screen = initWithStyle<VLCloudServiceViewController>(pf::TableViewStyle::Plain);
    // Captured bare so that the registrations do not keep the screen alive. These observers stay
    // for the screen's whole life, unlike those of the single requests, which are removed when
    // their answer arrives.
    VLCloudServiceViewController* raw = screen.get();
    screen->observe(kVLGetCloudStatusFinishedNotification, "reload", [raw](const pf::Notification&) {
        // A status can arrive before the view has been loaded; there is no table to refresh then.
        if (raw->isViewLoaded()) raw->tableView()->reloadData();
    });
    // Either notification means that a sign-in has ended, whichever call the device used for it,
    // so both lead to the same handler.
    for (const char* name : {kVLGetDropboxAuthorizedFinishedNotification, kVLCloudServiceAuthorizedNotification})
        screen->observe(name, "authorized", [raw](const pf::Notification& n) { raw->dropboxAuthorizationFinished(n); });
    return screen;
}

std::string VLCloudServiceViewController::title() const {
    return cloudNameFromType(cloudStorageContentType_, true);
}

std::string VLCloudServiceViewController::trackedScreenName() const {
    return cloudNameFromType(cloudStorageContentType_, false);
}

// MARK: - Appearance

void VLCloudServiceViewController::viewWillAppear(bool animated) {
    VLCloudStorageViewController::viewWillAppear(animated);
    activityOverlayView()->setStyle(4);
    tableView()->setSeparatorStyle(pf::TableViewCellSeparatorStyle::None);
}

void VLCloudServiceViewController::viewWillDisappear(bool animated) {
    VLCloudStorageViewController::viewWillDisappear(animated);
    // Skipped when the appearance was never handled, since there is then no choice to commit and
    // no listing to cancel.
    if (viewApperHandled_) handleCloudStateAtViewDisappear();
    closeActionConfirmation();
}

void VLCloudServiceViewController::handleCloudStateAtViewAppear() {
    // Runs once per appearance; handleCloudStateAtViewDisappear clears the flag again. Without it
    // a repeated call would request the folders or the sign-in a second time.
    if (viewApperHandled_) return;
    viewApperHandled_ = true;
    const auto manager = serviceManager();
    // Google Drive is judged by its own service record, and a missing or signed-out record ends
    // here without starting authentication. The other types go on to sign in when they are not
    // logged in.
    if (cloudStorageContentType_ == kVLCloudTypeGoogleDrive) {
        const auto record = manager->googleDriveService();
        if (record && record->isLoggedIn()) getCloudFolders();
        return;
    }
    if (manager->isLoggedIn(cloudStorageContentType_))
        getCloudFolders();
    else
        startAuthentication();
}

void VLCloudServiceViewController::handleCloudStateAtViewDisappear() {
    viewApperHandled_ = false;
    // Must come before the clearing below, because the commit is computed from those members. A
    // delayed commit that fires after the clearing finds no base, no chosen folder and no
    // deselection flag, so it sends nothing unless a new choice has been made by then.
    setCloudSyncFolders();
    serviceManager()->cancelGetCloudFoldersRequestForCloudType(cloudStorageContentType_);
    chosenFolderURLs_.clear();
    fileAndFolderSyncBase_.reset();
    allFoldersWereDeselectedByUser_ = false;
}

// MARK: - Rows

std::vector<std::shared_ptr<VLCloudServiceFolderItem>> VLCloudServiceViewController::currentFolders() const {
    // An absent list gives an empty vector, and entries that are not folder items are skipped. The
    // pointers are shared with the manager's list, and the code relies on that: a selected flag
    // set through one call is read back through the next.
    std::vector<std::shared_ptr<VLCloudServiceFolderItem>> folders;
    if (const auto listed = serviceManager()->currentCloudFoldersForCloudType(cloudStorageContentType_))
        for (const pf::Value& entry : *listed)
            if (auto folder = entry.objectAs<VLCloudServiceFolderItem>()) folders.push_back(folder);
    return folders;
}

// Maps section numbers, as strings, to rows: the information text, the sign-out row, the sync-all
// switch, then the folders. Section 3 is left out when there are no folders. Fixed rows are
// numbers and folder rows are objects, which is how cellForRowAtIndexPath tells them apart.
void VLCloudServiceViewController::getDataSourceDictionary() {
    std::map<std::string, pf::Array> rows;
    rows["0"] = pf::Array{pf::Value(static_cast<long>(kVLCloudRowInformation))};
    rows["1"] = pf::Array{
        pf::Value(static_cast<long>(cloudStorageContentType_ == kVLCloudTypeGoogleDrive ? kVLCloudRowGoogleDriveSignOut
                                                                                        : kVLCloudRowDropboxSignOut))};
    rows["2"] = pf::Array{pf::Value(static_cast<long>(kVLCloudRowSyncAll))};
    pf::Array folders;
    for (const auto& folder : currentFolders()) folders.push_back(pf::Value(pf::ObjectPtr(folder)));
    if (!folders.empty()) rows["3"] = std::move(folders);
    setDataSourceDictionary(std::move(rows));
}

std::shared_ptr<pf::TableViewCell> VLCloudServiceViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    const pf::Array* rows = rowsOfSection(indexPath.section);
    // A row outside the data becomes an empty value. It is neither a folder nor a number, so it
    // falls through to the plain cell at the end.
    const pf::Value row = rows && indexPath.row < static_cast<long>(rows->size())
                              ? (*rows)[static_cast<std::size_t>(indexPath.row)]
                              : pf::Value();
    const auto neighbours = cloudSyncNeighbours();
    // Held weakly by the switch actions, so a cell that outlives the screen neither keeps it alive
    // nor calls into it.
    std::weak_ptr<VLCloudServiceViewController> weak = self<VLCloudServiceViewController>();

    if (auto folder = row.objectAs<VLCloudServiceFolderItem>()) {
        VLCloudSwitchCell made = neighbours->makeLabelImageViewAndSwitchCell(kSyncFolderIdentifier);
        setupDefaultStyle(*made.cell);
        made.cell->setTag(kSyncFolderTag);
        const std::string name = folder->cloudFolderName.value_or("");
        // With the generic API a folder called Photos reads "Sync Photos" before translation;
        // otherwise the row shows just "Photos".
        made.label->setText(genericCloudAPI() ? pf::format(VLLocalizedString("Sync %@"), name) : name);
        made.toggle->setOn(folder->selected);
        // switchMoved uses this tag as the index into currentFolders, so the folder rows must stay
        // in the order of that list.
        made.toggle->setTag(indexPath.row);
        const auto toggle = made.toggle;
        // The action is stored by the switch itself, so it takes the switch as a raw pointer; a
        // shared one would make the switch own itself and never be freed.
        made.toggle->addTarget(
            [weak, raw = toggle.get()] {
                if (auto me = weak.lock()) me->switchMoved(*raw);
            },
            pf::kControlEventValueChanged);
        return made.cell;
    }

    switch (row.isNumber() ? static_cast<long>(row.integerValue()) : 0) {
        case kVLCloudRowInformation: {
            auto cell = tableView->dequeueReusableCellWithIdentifier(kInformationIdentifier);
            if (!cell)
                cell = VLCloudStorageInformationTableViewCell::loadFromNibForContentType(cloudStorageContentType_);
            setupDefaultStyle(*cell);
            cell->setTag(kVLCloudRowInformation);
            return cell;
        }
        case kVLCloudRowSyncAll: {
            // One row of its kind: the table hands back the same cell, so its parts are kept.
            const auto pooled = tableView->dequeueReusableCellWithIdentifier(kSyncAllIdentifier);
            // Rebuilt only when there is no kept cell or the table returns a different one. The
            // action is attached inside this branch, so refreshing the kept cell does not add a
            // second one that would handle each move twice.
            if (!syncAllCell_.cell || pooled != syncAllCell_.cell) {
                syncAllCell_ = neighbours->makeLabelAndSwitchCell(kSyncAllIdentifier);
                const auto toggle = syncAllCell_.toggle;
                syncAllCell_.toggle->addTarget(
                    [weak, raw = toggle.get()] {
                        if (auto me = weak.lock()) me->allFilesAndFolderSwitchMoved(*raw);
                    },
                    pf::kControlEventValueChanged);
            }
            setupDefaultStyle(*syncAllCell_.cell);
            syncAllCell_.cell->setTag(kSyncAllTag);
            syncAllCell_.label->setText(
                VLLocalizedString(genericCloudAPI() ? "Sync all files and folders" : "All folders on Dropbox account"));
            syncAllCell_.label->setTextColor(defaultTextColor());
            // Shows the stored preference and not the state of the folder rows, so code that
            // changes the selection has to update the preference as well.
            syncAllCell_.toggle->setOn(userDefaultsCloudSyncAllFilesAndFolders());
            syncAllCell_.toggle->setTag(kSyncAllTag);
            return syncAllCell_.cell;
        }
        case kVLCloudRowDropboxSignOut:
        case kVLCloudRowGoogleDriveSignOut: {
            auto cell = tableView->dequeueReusableCellWithIdentifier(kSignOutIdentifier);
            if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, kSignOutIdentifier);
            setupDefaultStyle(*cell);
            std::string email;
            // The Google Drive address comes from its service record, the others from the manager
            // by type. With no record the address stays blank and the row is still shown.
            if (static_cast<long>(row.integerValue()) == kVLCloudRowGoogleDriveSignOut) {
                if (const auto record = serviceManager()->googleDriveService()) email = record->email().value_or("");
                cell->setTag(kGoogleDriveSignOutTag);
            } else {
                email = serviceManager()->emailForCloudType(cloudStorageContentType_);
                cell->setTag(kDropboxSignOutTag);
            }
            cell->textLabel()->setText(pf::format(VLLocalizedString("Sign out - %@"), email));
            cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
            return cell;
        }
        default:
            break;
    }
    auto cell = tableView->dequeueReusableCellWithIdentifier(kSignOutIdentifier);
    if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, kSignOutIdentifier);
    setupDefaultStyle(*cell);
    return cell;
}

void VLCloudServiceViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                           const pf::IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    const auto cell = tableView->cellForRowAtIndexPath(indexPath);
    // The table may have no cell for the row; tag 0 then matches neither sign-out tag and the tap
    // does nothing more.
    const long tag = cell ? cell->tag() : 0;
    if (tag == kDropboxSignOutTag || tag == kGoogleDriveSignOutTag) showConfirmationForDisableCloudStorageAccount();
}

// MARK: - Choosing folders

std::string VLCloudServiceViewController::userDefaultsSyncKey() const {
    // Google Drive has its own key; all other types share the Dropbox one, so a change made for
    // one of them shows up in the others.
    return cloudStorageContentType_ == kVLCloudTypeGoogleDrive ? kVLGoogleDriveSyncAllFolderAndFilesKey
                                                               : kVLDropboxSyncAllFolderAndFilesKey;
}

bool VLCloudServiceViewController::userDefaultsCloudSyncAllFilesAndFolders() const {
    return pf::UserDefaults::standardUserDefaults()->boolForKey(userDefaultsSyncKey());
}

void VLCloudServiceViewController::userDefaultsCloudSetSyncAllFilesAndFolders(bool on) const {
    const auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setBool(on, userDefaultsSyncKey());
    defaults->synchronize();
}

void VLCloudServiceViewController::addChosenFolder(const std::string& url) {
    chosenFolderURLs_.push_back(url);
}

void VLCloudServiceViewController::removeChosenFolder(const std::string& url) {
    // Erases every equal entry, whereas addChosenFolder appends without checking, so a URL that
    // was added twice is still gone after one call.
    chosenFolderURLs_.erase(std::remove(chosenFolderURLs_.begin(), chosenFolderURLs_.end(), url),
                            chosenFolderURLs_.end());
}

void VLCloudServiceViewController::markAllItemsAsSelected(bool selected) {
    // Emptied even when everything is being selected: that choice is expressed by the folders'
    // flags and kAllFoldersURL, not by listing each URL.
    chosenFolderURLs_.clear();
    for (const auto& folder : currentFolders()) folder->selected = selected;
}

// Brings the switches and the pending choice in line with what the device reports as synced. A
// lone "/" selects everything and stores the sync-all preference. Another non-empty list, say
// "/Photos" and "/Work", becomes the new chosen list. With an empty or absent list the stored
// preference decides, and if that is off the current selection is left as it is.
void VLCloudServiceViewController::handleUnderSyncFolderSelection() {
    const std::optional<pf::Array> synced =
        serviceManager()->currentCloudSyncFoldersForCloudType(cloudStorageContentType_);
    if (synced && !synced->empty()) {
        const std::vector<std::string> urls = getCloudFolderUrls(*synced);
        if (synced->size() == 1 && urls.size() == 1 && urls.front() == kAllFoldersURL) {
            markAllItemsAsSelected(true);
            userDefaultsCloudSetSyncAllFilesAndFolders(true);
        } else {
            chosenFolderURLs_.clear();
            const auto folders = currentFolders();
            for (const pf::Value& entry : *synced) {
                // An entry is either a folder item or a bare path. For a path the matching listed
                // folder has to be looked up to switch its row on, but the path is chosen even if
                // no listed folder matches.
                if (auto folder = entry.objectAs<VLCloudServiceFolderItem>()) {
                    folder->selected = true;
                    if (const auto url = folder->cloudFolderURL()) addChosenFolder(*url);
                } else if (const std::string* url = entry.string()) {
                    // The paths of a commit not yet followed by a listing.
                    for (const auto& listed : folders)
                        if (listed->cloudFolderURL() == *url) listed->selected = true;
                    addChosenFolder(*url);
                }
            }
        }
    } else if (userDefaultsCloudSyncAllFilesAndFolders()) {
        markAllItemsAsSelected(true);
    }
    tableView()->reloadData();
}

void VLCloudServiceViewController::allFilesAndFolderSwitchMoved(const pf::Switch& toggle) {
    userDefaultsCloudSetSyncAllFilesAndFolders(toggle.isOn());
    // The base has three states: unset while folders are chosen one by one, kAllFoldersURL after
    // this switch is turned on, and a different value after it is turned off. The needTo methods
    // and setCloudSyncFolders read it.
    fileAndFolderSyncBase_.reset();
    if (toggle.isOn()) {
        markAllItemsAsSelected(true);
        fileAndFolderSyncBase_ = kAllFoldersURL;
    } else {
        markAllItemsAsSelected(false);
        fileAndFolderSyncBase_ = "";
    }
    // No commit of its own: the choice goes out with the next one.
    tableView()->reloadData();
}

void VLCloudServiceViewController::switchMoved(const pf::Switch& toggle) {
    const auto folders = currentFolders();
    if (folders.empty()) return;
    const long index = toggle.tag();
    // The manager's list may have changed since the row was drawn, so an index that no longer fits
    // is ignored.
    if (index < 0 || index >= static_cast<long>(folders.size())) return;
    const auto& folder = folders[static_cast<std::size_t>(index)];
    // A single folder choice overrides an earlier all-or-nothing one; if the base stayed set,
    // setCloudSyncFolders would send it instead of the chosen URLs.
    fileAndFolderSyncBase_.reset();
    const std::string url = folder->cloudFolderURL().value_or("");
    if (toggle.isOn()) {
        addChosenFolder(url);
        folder->selected = true;
        // With three folders, switching on the third makes both counts 3 and stores the
        // preference. The base stays unset, so the commit still lists the three URLs and does not
        // send "/".
        if (chosenFolderURLs_.size() == folders.size()) userDefaultsCloudSetSyncAllFilesAndFolders(true);
    } else {
        removeChosenFolder(url);
        folder->selected = false;
        const auto synced = serviceManager()->currentCloudSyncFoldersForCloudType(cloudStorageContentType_);
        allFoldersWereDeselectedByUser_ = chosenFolderURLs_.empty() && synced && !synced->empty();
        userDefaultsCloudSetSyncAllFilesAndFolders(false);
    }
    serviceScreenLog("Cloud Services : Starting timer - 0s");
    // Every change gets its own commit; one scheduled earlier still comes.
    auto keep = self<VLCloudServiceViewController>();
    // The closure owns the screen until it has run, so the delayed call still has a valid object
    // if the user leaves before then.
    pf::RunLoop::main().after(kCommitDelay, static_cast<const void*>(this), [keep] { keep->setCloudSyncFolders(); });
    tableView()->reloadData();
}

bool VLCloudServiceViewController::needToSyncAllFilesAndFolders() const {
    if (!fileAndFolderSyncBase_) return false;
    const auto folders = currentFolders();
    // True for an empty folder list too, so with no folders listed the base alone decides.
    const bool allSelected = std::all_of(folders.begin(), folders.end(), [](const auto& f) { return f->selected; });
    return allSelected && *fileAndFolderSyncBase_ == kAllFoldersURL;
}

bool VLCloudServiceViewController::needToSyncOnlyRootFiles() const {
    if (!fileAndFolderSyncBase_) return false;
    const auto folders = currentFolders();
    // Also true for an empty list, like the check for all folders; the base keeps the two cases
    // from both applying.
    const bool noneSelected = std::none_of(folders.begin(), folders.end(), [](const auto& f) { return f->selected; });
    return noneSelected && fileAndFolderSyncBase_->empty();
}

// Compares the chosen URLs with those the device last reported and asks for a commit only if they
// differ. With "/A" on the device and "/A", "/B" chosen the sizes differ, so it returns true. An
// empty choice counts as a change only when allFoldersWereDeselectedByUser_ is set; otherwise it
// just means that nothing was chosen.
bool VLCloudServiceViewController::needToMakeSelectiveSync() const {
    std::optional<std::vector<std::string>> device;
    if (const auto synced = serviceManager()->currentCloudSyncFoldersForCloudType(cloudStorageContentType_))
        device = getCloudFolderUrls(*synced);
    // An absent device list never counts as equal, so a first choice is sent even before the
    // device has reported one.
    if (sameFolderURLs(device, chosenFolderURLs_)) return false;
    return !chosenFolderURLs_.empty() || allFoldersWereDeselectedByUser_;
}

void VLCloudServiceViewController::setCloudSyncFolders() {
    serviceScreenLog("Cloud Services : 5s have passed or screen dismissed");
    // Called by each delayed commit and again when the screen leaves, so it must be able to find
    // nothing to do. Returning here also keeps the delegate from being told to wait for a commit
    // that is not sent.
    if (!needToSyncAllFilesAndFolders() && !needToSyncOnlyRootFiles() && !needToMakeSelectiveSync()) return;
    if (auto delegate = cloudServiceDelegate()) delegate->waitForCloudSetSync();
    std::vector<std::string> folders;
    // A set base wins over the chosen URLs. The last case is reached when folders were deselected
    // and none is left, and it still sends one entry instead of an empty list.
    if (fileAndFolderSyncBase_)
        folders = {*fileAndFolderSyncBase_};
    else if (!chosenFolderURLs_.empty())
        folders = chosenFolderURLs_;
    else
        folders = {""};
    serviceManager()->setCloudSyncFolders(folders, cloudStorageContentType_);
}

// MARK: - Device calls and their results

void VLCloudServiceViewController::alertAndClose(const pf::Dictionary& info) {
    showAlertForError(info[kVLErrorKey].objectAs<pf::Error>());
    // Outside a navigation controller only the alert appears and the screen stays.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void VLCloudServiceViewController::startAuthentication() {
    activityOverlayView()->showActivityOverlayInView(view(), "");
    // Registered before the request goes out, so even an answer posted during the call is heard.
    // The other requests of this screen keep the same order.
    observe(kVLGetDropboxAuthUrlFinishedNotification, "authURL",
            [this](const pf::Notification& n) { getDropboxAuthUrlRequestFinished(n); });
    serviceManager()->getCloudAuthUrlForCloudType(cloudStorageContentType_);
}

void VLCloudServiceViewController::getDropboxAuthUrlRequestFinished(const pf::Notification& notification) {
    // Removed first, so a later notification of the same name, perhaps for a request made
    // elsewhere, does not run this handler again.
    stopObserving(kVLGetDropboxAuthUrlFinishedNotification);
    activityOverlayView()->hideActivityOverlay();
    const pf::Dictionary& info = notification.userInfo();
    const std::string* url = info[kAuthURLKey].string();
    // The presence of the URL decides here, not the success flag; without it the error is shown
    // and the screen closes.
    if (!url) {
        alertAndClose(info);
        return;
    }
    // The sign-in page covers this screen as a child. Its outcome is not returned here but arrives
    // through the authorization observers set up in initWithNibName.
    auto page = cloudSyncNeighbours()->makeWebPageScreen(*url, VLLocalizedString("Cloud Service"), true);
    if (!page) return;
    view()->addSubview(page->view());
    addChildViewController(page);
    page->view()->setFrame(view()->bounds());
    page->didMoveToParentViewController(self<pf::ViewController>());
}

void VLCloudServiceViewController::dropboxAuthorizationFinished(const pf::Notification&) {
    // The notification's content is not read; the status and the folders are asked for anew, and a
    // failed listing closes the screen in its own handler.
    getCloudStatus();
    getCloudFolders();
}

void VLCloudServiceViewController::getCloudFolders() {
    activityOverlayView()->showActivityOverlayInView(view(), "");
    observe(kVLGetDropboxFoldersFinishedNotification, "folders",
            [this](const pf::Notification& n) { getCloudFoldersRequestFinished(n); });
    serviceManager()->getCloudFoldersForParentFolder(kAllFoldersURL, cloudStorageContentType_);
}

void VLCloudServiceViewController::getCloudFoldersRequestFinished(const pf::Notification& notification) {
    stopObserving(kVLGetDropboxFoldersFinishedNotification);
    activityOverlayView()->hideActivityOverlay();
    const pf::Dictionary& info = notification.userInfo();
    if (!info[kVLSuccessKey].boolValue()) {
        alertAndClose(info);
        return;
    }
    // This type needs a second request for its synced folders, and the rows are built when that
    // one answers. For the others the manager's lists are shown after a short delay, with the
    // screen kept alive until then.
    if (cloudStorageContentType_ == kVLCloudTypeMarrowindDropbox) {
        getCloudSyncFolders();
        return;
    }
    auto keep = self<VLCloudServiceViewController>();
    pf::RunLoop::main().after(kDisplayFoldersDelay, static_cast<const void*>(this),
                              [keep] { keep->displayCloudFolders(); });
}

void VLCloudServiceViewController::displayCloudFolders() {
    // The rows have to exist before handleUnderSyncFolderSelection, which ends by reloading the
    // table. The flags it sets still show, because the rows hold the same folder objects.
    getDataSourceDictionary();
    activityOverlayView()->hideActivityOverlay();
    handleUnderSyncFolderSelection();
    if (isPresentedAfterLogin_) cloudSyncNeighbours()->refreshCurrentController();
}

void VLCloudServiceViewController::getCloudSyncFolders() {
    observe(kVLGetDropboxSyncFoldersFinishedNotification, "syncFolders",
            [this](const pf::Notification& n) { getCloudSyncFoldersRequestFinished(n); });
    serviceManager()->getCloudSyncFoldersForCloudType(cloudStorageContentType_);
}

void VLCloudServiceViewController::getCloudSyncFoldersRequestFinished(const pf::Notification& notification) {
    stopObserving(kVLGetDropboxSyncFoldersFinishedNotification);
    const pf::Dictionary& info = notification.userInfo();
    // Closes the screen only when there is an error object to show. A failure without one goes on
    // and displays the folders with whatever sync state the manager holds, unlike the folder
    // listing, where a missing success flag is enough to close.
    if (!info[kVLSuccessKey].boolValue() && info[kVLErrorKey].objectAs<pf::Error>()) {
        alertAndClose(info);
        return;
    }
    activityOverlayView()->hideActivityOverlay();
    getDataSourceDictionary();
    handleUnderSyncFolderSelection();
}

// MARK: - Signing out

void VLCloudServiceViewController::showConfirmationForDisableCloudStorageAccount() {
    // Created on first use and shown again after that, until closeActionConfirmation releases it.
    if (!confirmationAlertView_) {
        const std::string name = cloudNameFromType(cloudStorageContentType_, true);
        confirmationAlertView_ = VLAlertView::create(
            pf::format(VLLocalizedString("Sign out - %@"), name),
            pf::format(VLLocalizedString("The %@ will no longer sync with your cloud storage once you sign out. To "
                                         "synchronize items between your %@ and your cloud storage, you must be "
                                         "signed in."),
                       name, name),
            self<pf::AlertViewDelegate>(), VLLocalizedString("Cancel"), {VLLocalizedString("Sign out")});
        confirmationAlertView_->setTag(kSignOutConfirmationTag);
    }
    confirmationAlertView_->show();
}

void VLCloudServiceViewController::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView,
                                                        long buttonIndex) {
    // Once the alert has been released, or if another alert reports here, the click is ignored, so
    // neither can sign the user out.
    if (!confirmationAlertView_ || alertView.get() != static_cast<pf::AlertView*>(confirmationAlertView_.get())) return;
    // Only this very alert: the files synced to the device stay.
    if (buttonIndex == kSignOutButtonIndex) disableCloudByDeletingFiles(false);
}

void VLCloudServiceViewController::closeActionConfirmation() {
    if (!confirmationAlertView_) return;
    // The member is emptied before the dismissal, so a click reported by the dismissal fails the
    // first check in clickedButtonAtIndex.
    const auto alert = std::move(confirmationAlertView_);
    confirmationAlertView_.reset();
    alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
}

void VLCloudServiceViewController::disableCloudByDeletingFiles(bool deleteFiles) {
    activityOverlayView()->showActivityOverlayInView(view(), "");
    observe(kVLDisableDropboxFinishedNotification, "disable",
            [this](const pf::Notification& n) { disableCloudRequestFinished(n); });
    serviceManager()->disableCloudWithDeleteFiles(deleteFiles, cloudStorageContentType_);
}

// Runs to the end for success and failure alike: the timer stops, the preference is reset and the
// screen closes. A failure only adds an alert.
void VLCloudServiceViewController::disableCloudRequestFinished(const pf::Notification& notification) {
    stopObserving(kVLDisableDropboxFinishedNotification);
    const auto manager = serviceManager();
    manager->stopGetCloudSyncStatusTimer();
    // Back to syncing everything, so at the next sign-in handleUnderSyncFolderSelection selects
    // all folders if the device reports no synced ones.
    userDefaultsCloudSetSyncAllFilesAndFolders(true);
    const pf::Dictionary& info = notification.userInfo();
    if (!info[kVLSuccessKey].boolValue()) showAlertForError(info[kVLErrorKey].objectAs<pf::Error>());
    cloudSyncNeighbours()->reloadDataForCurrentController(false);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
