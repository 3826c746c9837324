/*
 * Shows the stored large-file URLs as selectable rows and hands the picked ones to the upload.
 * Creation checks photo access first: when it is granted, the list is read from the user defaults
 * and an image manager is made; otherwise a flag is set that viewDidAppear reads to dismiss the
 * picker with an alert. The stored list and the picker's own copy are separate, and a vanished
 * item is taken off both. Library look-ups for vanished items run on a global queue, but the
 * resulting list changes go through the main queue, so they need no lock.
 */
#include "app/notifications/VLAutoUploadFilePicker.h"

#include <algorithm>
#include <set>

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLAutoUploadFilePickerCell.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/ImageManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"

namespace {

// Fits the cell's 66-point thumbnail with 2 points above and below: 2 + 66 + 2 = 70.
constexpr double kPickerRowHeight = 70;
constexpr char kAssetDatePropertyLog[] = "Retrieving asset from Camera Roll failed with error: %@";

// A missing array reads as an empty list, and entries that are not strings are passed over: "a",
// 5, "b" gives "a" and "b".
std::vector<std::string> storedLargeFiles(const std::string& key) {
    std::vector<std::string> out;
    if (auto array = pf::UserDefaults::standardUserDefaults()->arrayForKey(key))
        for (const pf::Value& v : *array)
            if (v.isString()) out.push_back(*v.string());
    return out;
}

// Replaces the whole array under the key, so a caller has to start from a freshly read list or it
// would lose entries added since.
void storeLargeFiles(const std::string& key, const std::vector<std::string>& urls) {
    pf::Array array;
    for (const auto& url : urls) array.emplace_back(url);
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setObject(pf::Value(std::move(array)), key);
    defaults->synchronize();
}

// Takes the URLs off the list now stored under the key (entries added
// meanwhile stay); true when one went.
bool removeFromStoredLargeFiles(const std::string& key, const std::set<std::string>& gone) {
    std::vector<std::string> list = storedLargeFiles(key);
    const auto before = list.size();
    // Removes each copy of a listed URL, duplicates included, and keeps the order of the rest.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const std::string& u) { return gone.count(u) > 0; }),
               list.end());
    // Equal sizes mean nothing was removed, so nothing is written. With a, b, c stored and b gone,
    // the sizes are 3 and 2, and a, c is stored.
    if (list.size() == before) return false;
    storeLargeFiles(key, list);
    return true;
}

// Null means either that the text is no valid URL or that the library has no such asset;
// removeZombieAssets treats both as vanished.
pf::AssetPtr photoAssetForURL(const std::string& url) {
    auto parsed = pf::URL::URLWithString(url);
    if (!parsed) return nullptr;
    return pf::PhotoLibrary::fetchAssetsWithALAssetURLs({parsed})->firstObject();
}

}  // namespace

std::shared_ptr<pf::Storyboard> VLAutoUploadFilePickerStoryboard() {
    // Makes repeated calls harmless: the definition is registered under its name once and looked
    // up afterwards.
    if (!pf::Storyboard::exists(kVLAutoUploadFilePickerStoryboardName)) {
        pf::Storyboard::Definition d;
        d.initialScene = kVLAutoUploadFilePickerSceneIdentifier;
        d.scenes.emplace_back(kVLAutoUploadFilePickerSceneIdentifier,
                              [] { return VLAutoUploadFilePicker::instantiateFromStoryboard(); });
        pf::Storyboard::registerStoryboard(kVLAutoUploadFilePickerStoryboardName, std::move(d));
    }
    return pf::Storyboard::storyboardWithName(kVLAutoUploadFilePickerStoryboardName);
}

std::shared_ptr<VLAutoUploadFilePicker> VLAutoUploadFilePicker::instantiateFromStoryboard() {
    auto picker = std::make_shared<VLAutoUploadFilePicker>();
    // Runs after construction because the check may need a shared pointer to the picker, which
    // does not exist before make_shared has returned.
    picker->checkAthorisationAndInitAssetsManager();
    return picker;
}

// Access already granted loads the list at once, an undecided state asks the user and goes on in
// the callback, and a refusal sets the flag.
void VLAutoUploadFilePicker::checkAthorisationAndInitAssetsManager() {
    using Status = pf::PhotoAuthorizationStatus;
    switch (pf::PhotoLibrary::authorizationStatus()) {
        case Status::NotDetermined: {
            // Held weakly so that an open permission question does not keep a closed picker alive.
            std::weak_ptr<VLAutoUploadFilePicker> weak = self<VLAutoUploadFilePicker>();
            pf::PhotoLibrary::requestAuthorization([weak](Status answer) {
                // The answer may come on any thread.
                pf::DispatchQueue::main().async([weak, answer] {
                    auto me = weak.lock();
                    if (!me) return;
                    if (answer == Status::Authorized) {
                        me->initAssetsManager();
                    } else {
                        me->shouldDismissAndShowNoPermissionAlert_ = true;
                    }
                });
            });
            break;
        }
        case Status::Authorized:
            initAssetsManager();
            break;
        default:
            // Only noted here, because the picker is still being made and is not on screen;
            // viewDidAppear acts on it.
            shouldDismissAndShowNoPermissionAlert_ = true;
            break;
    }
}

// Until this has run the list is empty and there is no image manager, so the table has no rows.
void VLAutoUploadFilePicker::initAssetsManager() {
    dataSource_ = storedLargeFiles(userDefaultsAutoUploadLargeFilesURLArrayKey());
    imageManager_ = pf::CachingImageManager::create();
    imageManager_->stopCachingImagesForAllAssets();
}

void VLAutoUploadFilePicker::loadView() {
    auto table = std::make_shared<pf::TableView>(pf::Rect{0, 0, 320, 480}, pf::TableViewStyle::Plain);
    table->setAllowsMultipleSelection(true);
    table->setRowHeight(kPickerRowHeight);
    auto me = self<VLAutoUploadFilePicker>();
    table->setDataSource(me);
    table->setDelegate(me);
    // This member is a weak pointer. The local variable keeps the table alive until setView at the
    // end takes it over.
    tableView_ = table;
    // The picker owns the navigation item, which owns the buttons and their closures; a strong
    // pointer in them would close a cycle and the picker would never be freed.
    std::weak_ptr<VLAutoUploadFilePicker> weak = me;
    navigationItem()->setLeftBarButtonItem(
        std::make_shared<pf::BarButtonItem>(VLLocalizedString("Cancel"), pf::BarButtonItemStyle::Plain, [weak] {
            if (auto picker = weak.lock()) picker->cancelButton(pf::ObjectPtr());
        }));
    navigationItem()->setRightBarButtonItem(
        std::make_shared<pf::BarButtonItem>(VLLocalizedString("Upload"), pf::BarButtonItemStyle::Done, [weak] {
            if (auto picker = weak.lock()) picker->uploadButton(pf::ObjectPtr());
        }));
    setView(table);
}

void VLAutoUploadFilePicker::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    const double scale = pf::Screen::mainScreen()->scale();
    // Image requests are sized in pixels, so the side is multiplied by the screen scale: 66 points
    // at scale 2 give 132.
    thumbnailSize_ = pf::Size{kThumbnailSide * scale, kThumbnailSide * scale};
}

void VLAutoUploadFilePicker::viewDidAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidAppear(animated);
    removeZombieAssets();
    // The alert is shown from the completion of the dismissal, so it does not appear on a picker
    // that is going away.
    if (shouldDismissAndShowNoPermissionAlert_)
        dismissViewControllerAnimated(true, [] { showAccessToAssetsLibraryDeniedAlertViewWithShowOnlyOnce(false); });
}

void VLAutoUploadFilePicker::removeZombieAssets() {
    // Without access the library answers nothing: that is no sign of vanished items.
    if (pf::PhotoLibrary::authorizationStatus() != pf::PhotoAuthorizationStatus::Authorized) return;
    // A copy lets the background task walk the URLs while the main thread stays free to change
    // dataSource_.
    const std::vector<std::string> snapshot = dataSource_;
    if (snapshot.empty()) return;
    // Read before the task starts, so the clean-up reaches the list the picker was showing even if
    // the key function later returns another key.
    const std::string key = userDefaultsAutoUploadLargeFilesURLArrayKey();
    std::weak_ptr<VLAutoUploadFilePicker> weak = self<VLAutoUploadFilePicker>();
    pf::DispatchQueue::global(pf::DispatchQueue::Priority::Default).async([weak, snapshot, key] {
        std::set<std::string> vanished;
        for (const auto& url : snapshot)
            if (!photoAssetForURL(url)) vanished.insert(url);
        if (vanished.empty()) return;
        pf::DispatchQueue::main().async([weak, vanished, key] {
            // Comes before the check for a living picker, so the stored list is cleaned even when
            // the picker was closed meanwhile. If b vanished while d was added, a stored a, b, c,
            // d becomes a, c, d, and the picker's a, b, c becomes a, c.
            removeFromStoredLargeFiles(key, vanished);
            auto me = weak.lock();
            if (!me) return;
            auto& list = me->dataSource_;
            const auto before = list.size();
            list.erase(
                std::remove_if(list.begin(), list.end(), [&](const std::string& u) { return vanished.count(u) > 0; }),
                list.end());
            // The table is reloaded only when a row really went.
            if (list.size() != before)
                if (auto table = me->tableView()) table->reloadData();
        });
    });
}

void VLAutoUploadFilePicker::cancelButton(const pf::ObjectPtr&) {
    dismissViewControllerAnimated(true);
}

// Turns the selected rows into URLs before the first upload starts, then closes without waiting
// for the look-ups. With nothing selected it simply closes.
void VLAutoUploadFilePicker::uploadButton(const pf::ObjectPtr&) {
    std::vector<std::string> picked;
    if (auto table = tableView())
        for (const pf::IndexPath& path : table->indexPathsForSelectedRows())
            if (path.row >= 0 && static_cast<std::size_t>(path.row) < dataSource_.size())
                picked.push_back(dataSource_[static_cast<std::size_t>(path.row)]);
    const std::string key = userDefaultsAutoUploadLargeFilesURLArrayKey();
    for (const auto& url : picked) uploadAssetWithUrl(url, key);
    dismissViewControllerAnimated(true);
}

// Static, with the URL and key copied into the callbacks, so the work goes on after the picker has
// been dismissed.
void VLAutoUploadFilePicker::uploadAssetWithUrl(const std::string& url, const std::string& listKey) {
    auto app = VLAppDelegateProvider::current();
    auto library = app ? app->assetLibrary() : nullptr;
    auto parsed = pf::URL::URLWithString(url);
    // Without a library or a valid URL nothing is looked up, and the entry stays on the list.
    if (!library || !parsed) {
        VLFileLog(VLLogLevelError, VLLogContextSys, kAssetDatePropertyLog, std::string("no asset library"));
        return;
    }
    library->assetForURL(
        parsed,
        [url, listKey](const pf::AssetPtr& asset) {
            // Moves to the main queue, where the other changes to the stored list are made too;
            // reading and rewriting it there cannot interleave with them.
            pf::DispatchQueue::main().async([url, listKey, asset] {
                if (asset) {
                    auto representation = asset->defaultRepresentation();
                    auto item = VLBaseItem::baseItem();
                    // An asset without a default representation is still handed over, with size 0
                    // and no title.
                    item->setSize(representation ? static_cast<unsigned long long>(representation->size()) : 0);
                    if (representation && representation->url()) item->setUrl(representation->url()->absoluteString());
                    item->setIsLibraryAsset(true);
                    item->setAsset(asset);
                    item->setItemContentType(static_cast<long>(kPickedLargeFileContentType));
                    item->setTitle(representation ? representation->filename() : std::nullopt);
                    item->setContainingFolderName(gettingStartedNeighbours()->currentAssetCollectionName());
                    item->setLastModifiedDate(asset->date());
                    gettingStartedNeighbours()->checkHeadersForItem(item);
                } else {
                    VLFileLog(VLLogLevelError, VLLogContextSys, kAssetDatePropertyLog,
                              std::string("the asset is no longer in the library"));
                }
                // Handed over, or positively gone.
                removeFromStoredLargeFiles(listKey, {url});
            });
        },
        [url](const pf::ErrorPtr& error) {
            // A failed look-up keeps the entry for another try.
            VLFileLog(VLLogLevelError, VLLogContextSys, kAssetDatePropertyLog,
                      error ? error->description() : std::string("unknown error"));
        });
}

long VLAutoUploadFilePicker::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return static_cast<long>(dataSource_.size());
}

std::shared_ptr<pf::TableViewCell> VLAutoUploadFilePicker::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<VLAutoUploadFilePickerCell>(
        tableView->dequeueReusableCellWithIdentifier(VLAutoUploadFilePickerCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<VLAutoUploadFilePickerCell>();
    // Raised on each use, which outdates image requests still running for the cell's earlier row.
    // A cell with tag 4 becomes 5, so a late answer carrying 4 no longer matches.
    const long tag = cell->tag() + 1;
    cell->setTag(tag);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= dataSource_.size()) return cell;
    auto asset = photoAssetForURL(dataSource_[static_cast<std::size_t>(indexPath.row)]);
    auto representation = asset ? asset->defaultRepresentation() : nullptr;
    const std::optional<std::string> name = representation ? representation->filename() : std::nullopt;
    // Shows the name at once and clears the previous row's thumbnail, which would otherwise stay
    // until the new image arrives.
    cell->setupCellWithImageAndName(nullptr, name);
    // A row whose asset is gone, or that is asked for before the image manager exists, keeps an
    // empty thumbnail.
    if (!asset || !imageManager_) return cell;
    std::weak_ptr<VLAutoUploadFilePickerCell> weakCell = cell;
    imageManager_->requestImageForAsset(asset, thumbnailSize_, pf::ImageContentMode::AspectFill,
                                        pf::ImageRequestOptions{},
                                        [weakCell, tag, name](const pf::ImagePtr& image, const pf::Dictionary&) {
                                            auto shown = weakCell.lock();
                                            // A cell reused for another row meanwhile ignores the late image.
                                            if (shown && shown->tag() == tag)
                                                shown->setupCellWithImageAndName(image, name);
                                        });
    return cell;
}
