/*
 * Decides which action bar buttons exist, show, respond and look selected, with buttons, content
 * types and menus all handled as plain numbers. To fill the bar, actionItems puts the types 1 to
 * 80 through three filters: bar state, display size and what the environment supports. Enabling is
 * a separate question, answered by shouldEnableActionButton from a VLActionBarEnablingInputs
 * snapshot, so a type can be on the bar and still be disabled. Menus have their own membership
 * rule and do not pass through those filters. The functions keep no state between calls; device
 * and casting facts come from VLActionBarEnvironment::current(), read again by the rules that need
 * them.
 */
#include "app/actionbar/VLActionBarUtilities.h"

#include <algorithm>
#include <initializer_list>
#include <typeinfo>

#include "app/actionbar/VLActionBarButton.h"
#include "app/actionbar/VLActionBarEnvironment.h"
#include "app/actionbar/VLBatteryButton.h"
#include "app/content/VLContentTypeTables.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/VLNotificationsButton.h"
#include "platform/foundation/Format.h"

namespace {

// Highest button type, used by the loop and the range checks. The filter range 66 to 80 is also
// written out as literals in several rules, so a new type means changing those too.
constexpr unsigned long kLastType = 80;
// Lookup keys handed to VLLocalizedString, not finished display text; the colon belongs to the
// key, so editing it changes what is looked up.
constexpr char kPlaylistEditByOthersKey[] = "Edit by others:";
constexpr char kPlaylistEditByOthersOnKey[] = "On";
constexpr char kPlaylistEditByOthersOffKey[] = "Off";

bool among(unsigned long value, std::initializer_list<unsigned long> values) {
    for (unsigned long v : values)
        if (v == value) return true;
    return false;
}

// Both ends count: between(65, 57, 65) holds.
bool between(unsigned long value, unsigned long low, unsigned long high) {
    return value >= low && value <= high;
}

bool isCasting(const VLActionBarEnvironment& env) {
    auto casting = env.casting();
    return casting && casting->isConnected();
}

// A phone folder or device folder that is not a photo-library album.
const VLFolderItem* ownFolder(const std::shared_ptr<VLBaseItem>& item) {
    // A null item is fine here, because dynamic_cast of a null pointer gives null. The result is a
    // borrowed pointer, valid while the caller's shared_ptr holds the item.
    auto folder = dynamic_cast<const VLFolderItem*>(item.get());
    return folder && !folder->isLibraryAsset() ? folder : nullptr;
}

// Accepts both playlist-capable classes, so the two rules below test the class first to tell music
// from photo. Any other item, or none, gives false.
bool isSharedOrOwnPlaylist(const std::shared_ptr<VLBaseItem>& item) {
    if (auto playlist = dynamic_cast<const VLMusicPlaylistItem*>(item.get()))
        return playlist->isShared() || playlist->isMyCustomPlaylist();
    if (auto category = dynamic_cast<const VLMediaCategoryItem*>(item.get()))
        return category->isShared() || category->isMyCustomPlaylist();
    return false;
}

bool isMusicPlaylistRule(const std::shared_ptr<VLBaseItem>& item, const VLActionBarEnvironment& env) {
    return dynamic_cast<const VLMusicPlaylistItem*>(item.get()) && isSharedOrOwnPlaylist(item) &&
           env.isCustomMusicPlaylistSupported();
}

bool isPhotoPlaylistRule(const std::shared_ptr<VLBaseItem>& item, const VLActionBarEnvironment& env) {
    return dynamic_cast<const VLMediaCategoryItem*>(item.get()) && isSharedOrOwnPlaylist(item) &&
           env.isCustomPhotoPlaylistSupported();
}

// Shared by types 33 and 34. They differ for filter types 8, 10 and 11: type 34 accepts 10 and 11
// outright and 8 with an own folder, while type 33 finds none of the three in the general list.
bool playRule(unsigned long type, unsigned long c, unsigned long f, const std::shared_ptr<VLBaseItem>& r) {
    bool base;
    if (type == 34 && (f == 10 || f == 11)) {
        base = true;
    } else if (type == 34 && f == 8) {
        base = ownFolder(r) != nullptr;
    } else {
        base = among(f, {1, 2, 3, 36}) || between(f, 14, 21) || between(f, 39, 44);
    }
    if (c == 7) return base && r;
    if (c == 8) {
        // For an own folder the path replaces the base answer instead of narrowing it. Type 33
        // with c and f both 8 has a false base, yet a folder under "Content/Videos" gives true and
        // one under "Content/Documents" gives false. A folder without a URL is searched as an
        // empty path and passes. Items that are not own folders fall through to the base answer.
        if (const VLFolderItem* folder = ownFolder(r)) {
            const std::string path = folder->folderAbsUrl().value_or("");
            return path.find("Content/Documents") == std::string::npos &&
                   path.find("Content/Other") == std::string::npos;
        }
    }
    return base;
}

bool nowPlayingAvailable(const VLActionBarEnvironment& env) {
    auto casting = env.casting();
    if (casting && casting->isConnected()) {
        // With queue capabilities the play state alone decides: 2, 3 and 4 pass. A negative state
        // would turn into a huge unsigned value in the cast and fail the range.
        if (casting->hasQueueCapabilities()) return between(static_cast<unsigned long>(casting->playState()), 2, 4);
        return casting->isStreamingMediaMusicContent() || casting->isStreamingMediaVideoContent();
    }
    return env.hasLocalPlayback();
}

// The content type is tested before the filter type, so the order matters: with c 7 and a
// reference item, filter 33 gives true, although the same filter gives false under other content
// types except 10.
bool editRule(unsigned long c, unsigned long f, const std::shared_ptr<VLBaseItem>& r,
              const VLActionBarEnvironment& env) {
    if (c == 10) return env.serviceOK() == 1 && env.connectedZRVModelName() != kVLDeviceNameDurnixPelloran;
    if (c == 7) return r != nullptr;
    if (among(f, {31, 35, 37})) return env.isFileControlOperationSupported();
    if (among(f, {32, 33, 34})) return false;
    if (f == 16 || f == 20) return c != 0 && !isCasting(env);
    // Without upload support a reference item outside the photo library is needed, so a null item
    // gives false.
    if (f == 8) return env.isUploadSupported() || (r && !r->isLibraryAsset());
    return c != 0;
}

// Content type 8 depends on the folder itself and does not ask for the device's rename support,
// which matches the enabling rule for type 40. For 15 and 42 the custom playlist support stands in
// for it.
bool renameAvailable(unsigned long c, unsigned long f, const std::shared_ptr<VLBaseItem>& r,
                     const VLActionBarEnvironment& env) {
    switch (c) {
        case 4:
        case 38:
            return env.isRenameFileOrFolderSupported();
        case 7:
            return r && env.isRenameFileOrFolderSupported();
        case 8:
            return ownFolder(r) != nullptr;
        case 13:
            return f == 4 && env.isRenameFileOrFolderSupported();
        case 15:
            return isMusicPlaylistRule(r, env);
        case 42:
            return isPhotoPlaylistRule(r, env);
        default:
            return false;
    }
}

// Content types 9, 12, 7 and 8 settle the answer before the filter type is looked at. For 8 an own
// folder is enough, with no file control support asked for.
bool deleteAvailable(unsigned long c, unsigned long f, const std::shared_ptr<VLBaseItem>& r,
                     const VLActionBarEnvironment& env) {
    if (c == 9 || c == 12) return false;
    if (c == 7) return r && env.isFileControlOperationSupported();
    if (c == 8) return r && ownFolder(r);
    if (between(f, 1, 4) || among(f, {17, 18, 19, 21, 31, 43, 44}) || between(f, 35, 41))
        return env.isFileControlOperationSupported();
    if (f == 9 || f == 30) return true;
    // Filter 14 needs the capability alone, while 15 and 42 also need a reference item of the
    // matching class that is shared or the user's own.
    if (f == 14) return env.isCustomMusicPlaylistSupported();
    if (f == 15) return isMusicPlaylistRule(r, env);
    if (f == 42) return isPhotoPlaylistRule(r, env);
    return false;
}

}  // namespace

// ---- What the bar shows

bool actionItemAvailableOnActionBarForState(unsigned long type, long state, bool d, bool a, bool l, bool q, bool n) {
    // The one-letter flags follow the header's parameter order: d small display, a adding to an
    // existing playlist, l slideshow music selection, q during search, n first in navigation. Many
    // buttons give way to either picking mode, hence busy; others give way to a alone.
    const bool busy = a || l;
    const bool s0 = state == kVLActionBarStateDefault, s1 = state == kVLActionBarStateSelection,
               s2 = state == kVLActionBarStateConfirmation;
    if (type < 6 || type > kLastType) return false;
    switch (type) {
        case 26:
        case 29:
        case 42:
        case 71:
            return false;
        // Types 6 and 7 exclude each other: 7 needs n without q, exactly where 6 fails. While
        // busy, a first screen outside search shows neither.
        case 6:
            return s0 && (q || !n);
        case 7:
            return s0 && n && !q && !busy;
        case 8:
        case 9:
        case 25:
        case 49:
            return s0;
        case 10:
        case 12:
        case 19:
        case 30:
        case 31:
        case 32:
        case 33:
        case 34:
            return s1 && !a;
        case 11:
            return s1;
        case 13:
        case 15:
        case 27:
        case 28:
            return s0 && !a;
        case 14:
        case 16:
        case 17:
        case 18:
        case 21:
        case 22:
        case 23:
        case 24:
            return s0 && !busy;
        // These two move with the display: selection state on a small one, default state on a
        // large one.
        case 20:
        case 47:
            return !busy && (d ? s1 : s0);
        case 51:
        case 52:
        case 53:
            return s2;
        case 54:
        case 55:
        case 56:
            return true;
        default:
            break;
    }
    if (between(type, 57, 65)) return false;
    // Type 71 lies in this range but has already been refused by the switch, so the order of the
    // two tests matters.
    if (between(type, 66, 80)) return s0 && !a;
    // 35 to 41, 43 to 46, 48, 50.
    return s1 && !busy;
}

bool actionItemAvailableOnActionBarForDisplay(unsigned long type, bool smallDisplay) {
    // The narrowest of the three filters: types outside 6 to 15, 17, 25, 49 and 50 to 53 never
    // reach the bar through actionItems, even where the state rule accepts them.
    if (between(type, 6, 14) || type == 25 || between(type, 50, 53)) return true;
    if (type == 15 || type == 17 || type == 49) return !smallDisplay;
    return false;
}

bool actionItemAPIBasedAvailable(unsigned long type, unsigned long c, unsigned long f,
                                 const std::shared_ptr<VLBaseItem>& r, bool q) {
    if (type < 1 || type > kLastType) return false;
    auto envPtr = VLActionBarEnvironment::current();
    const VLActionBarEnvironment& env = *envPtr;
    if (among(type, {1, 2, 6, 13, 14, 18, 23, 49, 51, 54, 55, 56})) return true;
    if (among(type, {3, 4, 5, 26, 42}) || between(type, 57, 65)) return false;
    // Content type 0 stands for no content here: these buttons need any other value.
    if (among(type, {7, 8, 10, 11, 12, 22, 30, 31, 32, 52, 53}) || between(type, 66, 80)) return c != 0;
    switch (type) {
        case 9:
            return c == 7 || c == 12;
        case 15:
        case 27:
            return editRule(c, f, r, env);
        case 16:
            return nowPlayingAvailable(env);
        case 17:
            return searchIsAvailable(c) && !q;
        case 19:
            return c == 7 && env.isCreateFolderSupported() && !q;
        case 20:
            return env.isAllSortingAvailableForContentType(c);
        case 21:
            return between(c, 1, 5) && env.isMetadataFilteringSupported();
        case 24:
            return env.isBaterryStatusSupported() && env.serviceOK() == 1 && !env.isConnectedToNASDevice();
        case 25: {
            auto casting = env.casting();
            return casting && casting->shoudDisplayStreamingButton() && !among(c, {8, 10, 11});
        }
        case 28:
            return isGroupAvailable(c) && !isAggregateItemsAvailableForContentType(c) &&
                   !isAggregatedIntoAggregateItems(c);
        case 29:
            return env.isAllOrderingSupportedForContentType(c);
        case 33:
        case 34:
            return playRule(type, c, f, r);
        case 35:
            // With content type 7 the reference item alone decides; the filter list applies to the
            // other content types.
            if (c == 7) return r != nullptr;
            return among(f, {1, 2, 3, 4, 15, 17, 19, 21, 36}) || between(f, 38, 44);
        case 36:
            return among(c, {8, 10, 11}) && env.isUploadSupported();
        case 37:
            return among(f, {3, 42, 43, 44}) && c != 8 && (c != 7 || r);
        case 38:
            return among(f, {2, 14, 15, 17, 19, 21}) && env.isCustomMusicPlaylistSupported() && (c != 7 || r);
        case 39:
            return among(f, {3, 30, 42, 43, 44}) && env.isCustomPhotoPlaylistSupported() && (c != 7 || r);
        case 40:
            return renameAvailable(c, f, r, env);
        case 41:
            return deleteAvailable(c, f, r, env);
        case 43:
        case 44:
            return c == 9;
        case 45:
        case 46:
            return c == 7 && r && env.isFileControlOperationSupported();
        case 47:
        case 50:
            // Tied to the content type rather than the filter type, unlike the playlist cases in
            // deleteAvailable: 42 takes the photo rule and 15 the music rule.
            if (c == 42) return isPhotoPlaylistRule(r, env);
            if (c == 15) return isMusicPlaylistRule(r, env);
            return false;
        case 48:
            // A reference item, when there is one, decides by itself; the content type is
            // consulted only without one.
            return r ? !isAggregateItem(r.get()) : !isGroupContent(c);
        default:
            return false;
    }
}

pf::Array actionItems(unsigned long c, unsigned long f, long state, const std::shared_ptr<VLBaseItem>& r, bool d,
                      bool a, bool l, bool q, bool n) {
    pf::Array items;
    // Ascending type order is the order of the result. The two cheap rules run first, so the
    // environment is consulted just for types that pass them. In the confirmation state with
    // content type 1 the state rule passes 51 to 56, the display rule drops 54 to 56, and the
    // result is 51, 52, 53; with content type 0 only 51 is left.
    for (unsigned long type = 1; type <= kLastType; ++type) {
        if (actionItemAvailableOnActionBarForState(type, state, d, a, l, q, n) &&
            actionItemAvailableOnActionBarForDisplay(type, d) && actionItemAPIBasedAvailable(type, c, f, r, q))
            items.push_back(pf::Value(type));
    }
    return items;
}

// ---- Menus

bool menuItemAssociatedToMenuType(long menu, unsigned long type, unsigned long c, unsigned long, bool d, bool a, bool l,
                                  bool q, const std::shared_ptr<VLBaseItem>&) {
    const bool busy = a || l;
    // Menus 1 and 11 hold the same action entries, except that 43 and 44 belong to 11 alone.
    const bool actionsMenu = menu == 1 || menu == 11;
    switch (type) {
        case 1:
        case 2:
            // The menu test comes first, so casting is looked up only for a menu that could hold
            // the entry.
            return actionsMenu && !a && isCasting(*VLActionBarEnvironment::current()) &&
                   !among(c, {0, 4, 8, 10, 11, 14, 16, 18, 20, 30, 31, 35, 37, 38});
        case 15:
            return menu == 8 && d && !a;
        case 16:
        case 19:
        case 23:
        case 24:
            return menu == 8 && !busy;
        case 17:
            return menu == 8 && d && !busy;
        case 18:
            return menu == 8 && c != 5 && c != 6 && !busy;
        case 20:
            return menu == 8 && c != 5 && !a;
        case 21:
            return menu == 8 && c != 6 && !a;
        case 22:
            return menu == 8 && c != 5 && c != 6 && !a;
        case 30:
        case 31:
            return menu == 9 && !a;
        case 33:
            // Types 33 and 34 never appear together: 33 needs casting to be off, 34 needs it on
            // and content type 8 as well.
            return actionsMenu && !a && !isCasting(*VLActionBarEnvironment::current());
        case 34:
            return actionsMenu && c == 8 && !a && isCasting(*VLActionBarEnvironment::current());
        case 43:
        case 44:
            return menu == 11;
        case 48:
            return actionsMenu && !a && !l && !q && c != 9;
        case 54:
        case 55:
            return menu == 7;
        case 66:
            return menu == 10 && c == 7 && !a;
        default:
            break;
    }
    if (between(type, 35, 41) || among(type, {45, 46, 47})) return actionsMenu && !busy;
    // Of the filter buttons only 66 to 70 are menu entries. Content type 12 gets 67 to 70 but not
    // 66, which asks for 7.
    if (between(type, 67, 70)) return menu == 10 && (c == 7 || c == 12) && !a;
    return false;
}

// ---- Enabling

VLActionBarEnablingInputs::VLActionBarEnablingInputs(const pf::Array& dataItems, const pf::Array& selectedDataItems,
                                                     std::optional<VLItemKindCounts> selectedKinds)
    : dataItems_(&dataItems), selectedDataItems_(&selectedDataItems), selectedKinds_(selectedKinds) {
    // Only pointers to the caller's arrays are stored. The count must be set here because the
    // public fields start at zero and readEnvironment does not fill it.
    selectedCount = selectedDataItems.size();
    readEnvironment();
}

VLActionBarEnablingInputs::VLActionBarEnablingInputs(const pf::Array& dataItems, std::size_t count,
                                                     VLItemKindCounts selectedKinds,
                                                     std::function<pf::Array()> selectedDataItems)
    : dataItems_(&dataItems), fetchSelected_(std::move(selectedDataItems)), selectedKinds_(selectedKinds) {
    // selectedDataItems_ stays null in this form, which is what sends selected() to the callback.
    // Since the kinds are known, both folder questions are answered from counts, and only the
    // downloaded check ever fetches the list.
    selectedCount = count;
    readEnvironment();
}

// The fetched list is kept in the object, so the reference stays valid and repeated calls give the
// same array. The folder checks rely on this: they call selected() once for begin and once for
// end, and two separate arrays would give mismatched iterators. A missing callback counts as an
// empty selection.
const pf::Array& VLActionBarEnablingInputs::selected() const {
    if (selectedDataItems_) return *selectedDataItems_;
    if (!fetched_) fetched_ = fetchSelected_ ? fetchSelected_() : pf::Array();
    return *fetched_;
}

void VLActionBarEnablingInputs::readEnvironment() {
    auto envPtr = VLActionBarEnvironment::current();
    const VLActionBarEnvironment& env = *envPtr;
    hasDataItems = !dataItems_->empty();
    scanning = env.isScanning();
    fileControl = env.isFileControlOperationSupported();
    rename = env.isRenameFileOrFolderSupported();
    auto cast = env.casting();
    casting = cast && cast->isConnected();
    queueInfoCapabilities = cast && cast->hasQueueInfoCapabilities();
    econoModeSupported = env.isEconoModeStatusSupported();
    inPartitionScreen = env.isInPartitionScreen();
    sharingInProgress = env.isSharingInProgress();
    selectionListCount = env.localPlaylistsCount();
    // Without casting, or with an empty list, the three list flags stay false. The empty case
    // needs this exit, because 0 + 0 == 0 would otherwise report a list of only songs and videos.
    if (!casting || !selectionListCount) return;
    const VLItemKindCounts kinds = env.localPlaylistsKinds();
    selectionListHoldsVideo = kinds.videos > 0;
    // The kinds add up to the full count only if nothing else is in the list. With 2 videos, 1
    // song and 1 photo, 3 differs from 4, so this is false, while the sum with photos is 4 and the
    // next flag is true.
    selectionListOnlySongsVideos = kinds.videos + kinds.songs == selectionListCount;
    selectionListOnlySongsVideosPhotos = kinds.videos + kinds.songs + kinds.photos == selectionListCount;
}

namespace {

// A failed dynamic cast to the folder class costs some hundred nanoseconds
// in the item hierarchy; the common exact types are told apart by their type
// first, which keeps walks over thousands of selected items short.
bool isFolderEntry(const pf::Value& entry) {
    // An entry that holds no object is not a folder, so someSelectedItemIsNotAFolder counts it as
    // a match when it walks the items. Subclasses fail the exact type tests and reach the cast at
    // the end.
    const pf::Object* object = entry.objectPointer();
    if (!object) return false;
    const std::type_info& type = typeid(*object);
    if (type == typeid(VLFolderItem)) return true;
    if (type == typeid(VLVideoItem) || type == typeid(VLMusicSongItem) || type == typeid(VLPhotoItem) ||
        type == typeid(VLBaseItem))
        return false;
    return dynamic_cast<const VLFolderItem*>(object) != nullptr;
}

}  // namespace

bool VLActionBarEnablingInputs::someSelectedItemIsAFolder() const {
    if (selectedKinds_) return selectedKinds_->folders > 0;
    if (!folder_) folder_ = std::any_of(selected().begin(), selected().end(), isFolderEntry);
    return *folder_;
}

bool VLActionBarEnablingInputs::someSelectedItemIsNotAFolder() const {
    // With known kinds the walk is replaced by a comparison: 2 folders among 3 selected means one
    // other item. An empty selection gives 0 < 0, false, the same as the walk.
    if (selectedKinds_) return selectedKinds_->folders < selectedCount;
    if (!nonFolder_)
        nonFolder_ = std::any_of(selected().begin(), selected().end(),
                                 [](const pf::Value& entry) { return !isFolderEntry(entry); });
    return *nonFolder_;
}

bool VLActionBarEnablingInputs::dataItemsHoldDropboxFolder() const {
    if (!dropbox_) {
        dropbox_ = std::any_of(dataItems_->begin(), dataItems_->end(), [](const pf::Value& entry) {
            if (!isFolderEntry(entry)) return false;
            auto folder = dynamic_cast<const VLFolderItem*>(entry.objectPointer());
            // The URL is optional; a folder without one cannot equal the filled optional it is
            // compared with, so it is passed over.
            return folder && folder->folderAbsUrl() == std::optional<std::string>(kVLDropboxFolderAbsPath);
        });
    }
    return *dropbox_;
}

bool VLActionBarEnablingInputs::someSelectedItemCompletelyDownloaded() const {
    if (!downloaded_) {
        const pf::Array& items = selected();
        downloaded_ = std::any_of(items.begin(), items.end(), [](const pf::Value& entry) {
            // Entries that are not VLBaseItem objects are skipped. The answer is cached, like the
            // other lazy ones, so later changes to the items go unnoticed by this object.
            auto item = dynamic_cast<const VLBaseItem*>(entry.objectPointer());
            return item && item->isCompletelyDownloaded();
        });
    }
    return *downloaded_;
}

bool shouldEnableActionButton(unsigned long type, unsigned long c, unsigned long f, long, long,
                              const pf::Array& dataItems, const pf::Array& selectedDataItems, long v, bool k, bool w,
                              bool, bool p, bool a, bool l, bool n) {
    // The same check stands in the overload below; doing it here as well spares an out-of-range
    // type the environment read in the inputs' constructor. That temporary lives until the call
    // returns, and so do the arrays it points to.
    if (type < 1 || type > kLastType) return false;
    return shouldEnableActionButton(type, c, f, v, k, w, p, a, l, n,
                                    VLActionBarEnablingInputs(dataItems, selectedDataItems));
}

bool shouldEnableActionButton(unsigned long type, unsigned long c, unsigned long f, long v, bool k, bool w, bool p,
                              bool a, bool l, bool n, const VLActionBarEnablingInputs& in) {
    if (type < 1 || type > kLastType) return false;
    const bool busy = a || l;
    const bool i = in.hasDataItems;
    const bool s = in.selectedCount > 0;
    const std::size_t count = in.selectedCount;
    // g and h pair filter types that several cases treat alike: 14 with 30, and 15 with 42. Under
    // h, rename and delete work with nothing selected, since they do not need a selected item
    // there.
    const bool g = f == 14 || f == 30;
    const bool h = f == 15 || f == 42;
    // Types 49 and 51 can pass all three bar filters, so they may be shown while staying disabled.
    if (among(type, {3, 4, 5, 26, 49, 51}) || between(type, 57, 65)) return false;
    if (among(type, {6, 9, 16, 21, 25, 52, 54, 55, 56}) || between(type, 66, 80)) return true;
    switch (type) {
        case 1:
            return in.casting && in.selectionListCount && in.selectionListOnlySongsVideosPhotos && c != 7;
        case 2:
            return in.casting && in.queueInfoCapabilities && in.selectionListCount && in.selectionListOnlySongsVideos &&
                   c != 7;
        case 7:
        case 14:
        case 17:
        case 18:
        case 23:
        case 50:
            return !busy;
        case 8:
            return c == 12;
        case 10:
        case 11:
        case 12:
        case 13:
            return !a;
        case 15:
        case 27:
            // Exceptions by content type come before the general rule. Type 8 needs the connection
            // k only when first in navigation, 5 is enabled unconditionally, and 11 and 10 ignore
            // the adding mode that blocks the rest.
            if (c == 8) return (n ? i && k : i) && !a;
            if (c == 5) return true;
            if (c == 11) return i;
            if (c == 10) return i && k;
            return ((i && k) || g || h) && !a;
        case 19:
            return in.inPartitionScreen;
        case 20:
            return i && (c != 7 || !w);
        case 22:
        case 29:
            return i;
        case 24:
            return in.econoModeSupported && !busy;
        case 28:
            return isGroupAvailable(c) && !(c == 7 && w) && !a;
        case 30:
            // The listing is walked for the Dropbox folder only when it decides.
            if (a || c == 10 || static_cast<long>(count) >= v) return false;
            // v is the number of items that can validly be selected. With v = 5, 3 selected gives
            // 4 < 5 and true without a walk; 4 selected is true only if the listing has no Dropbox
            // folder; 5 was refused above. Comparing as signed numbers makes a zero or negative v
            // refuse at once.
            return static_cast<long>(count) + 1 < v || !in.dataItemsHoldDropboxFolder();
        case 31:
            return s && !a;
        case 32:
            return (s || g || h) && !a;
        case 33:
            // In content type 7 a selection of nothing but folders does not count. While casting,
            // a selection list of two or more entries with a video among them also blocks this
            // button; a single video does not.
            return s && (c != 7 || in.someSelectedItemIsNotAFolder()) &&
                   !(in.casting && in.selectionListCount >= 2 && in.selectionListHoldsVideo);
        case 34:
            return s && (c != 7 || in.someSelectedItemIsNotAFolder());
        case 35:
        case 37:
            return s && !busy && !in.someSelectedItemIsAFolder();
        case 36:
            // A folder in the selection blocks the button unless at least one selected item is
            // completely downloaded. The order keeps the selection from being fetched when it
            // holds no folder.
            return among(c, {8, 10, 11}) && s && !busy &&
                   (!in.someSelectedItemIsAFolder() || in.someSelectedItemCompletelyDownloaded());
        case 38:
            // Filter 14 wants an empty selection. In the other branch g can only mean filter 30,
            // which works with or without a selection; other filters need at least one item. Type
            // 39 mirrors this with 14 and 30 exchanged.
            return (f == 14 ? !s : (s || g) && !in.someSelectedItemIsAFolder()) && !busy;
        case 39:
            return (f == 30 ? !s : (s || g) && !in.someSelectedItemIsAFolder()) && !busy;
        case 40: {
            bool result;
            // A non-empty selection list turns rename off for these content types, even under h.
            // Otherwise one selected item is enough in content type 8, while elsewhere it also
            // takes rename support: one item without that support gives true for 8 and false for
            // 1.
            if (among(c, {15, 17, 19, 21, 26, 42, 43, 44}) && in.selectionListCount)
                result = false;
            else if (c == 8 && count > 0)
                result = h || count == 1;
            else
                result = h || (count == 1 && in.rename);
            return result && !busy;
        }
        case 41: {
            // Three cases: normally any selection with file control, or in content type 8 without
            // it; under h only an empty selection; under g without file control exactly one item.
            // So filter 14 without file control allows 1 selected item but not 2. A running scan
            // blocks all of them outside content type 8.
            bool base = s && (in.fileControl || c == 8);
            if (h)
                base = count == 0;
            else if (g && !in.fileControl)
                base = count == 1;
            return base && !busy && (c == 8 || !in.scanning);
        }
        case 42:
        case 43:
            return s;
        case 44:
            return !s;
        case 45:
        case 46:
            return s && in.fileControl && !busy && !in.scanning;
        case 47:
            return (g || h) && i && !busy;
        case 48:
            return count == 1 && !a && !l && !in.sharingInProgress && !in.someSelectedItemIsAFolder();
        case 53:
            return p;
        default:
            return false;
    }
}

bool shouldSelectActionButton(unsigned long type, unsigned long contentType, unsigned long filteringContentType, long,
                              long, long) {
    // Type 66 follows the content type, the others the filter type, so two can be selected at
    // once: content type 7 filtered by 17 selects 66 and 69. A filter with no linked button gives
    // 0, which matches none in the range.
    if (type == 66) return contentType == 7;
    if (between(type, 67, 80)) return actionBarButtonTypeLinkedToContentType(filteringContentType) == type;
    return false;
}

bool actionBarButtonIsLinkedToFileActions(unsigned long type) {
    return between(type, 35, 50) && type != 49;
}

std::string titleForActionBarToggle(const std::shared_ptr<VLBaseItem>& r) {
    // Three outcomes are needed: shared, not shared, and not a playlist-capable item. An empty
    // optional marks the last, so "Off" is not shown for items where sharing has no meaning; a
    // null reference item ends there too.
    std::optional<bool> shared;
    if (auto playlist = dynamic_cast<const VLMusicPlaylistItem*>(r.get())) shared = playlist->isShared();
    if (auto category = dynamic_cast<const VLMediaCategoryItem*>(r.get())) shared = category->isShared();
    if (!shared) return {};
    return pf::format("%@ %@", VLLocalizedString(kPlaylistEditByOthersKey),
                      VLLocalizedString(*shared ? kPlaylistEditByOthersOnKey : kPlaylistEditByOthersOffKey));
}

// ---- Link tables

unsigned long filterContentTypeForTuple(unsigned long type, unsigned long contentType) {
    // Each filter button from 66 to 80 gives a content type that
    // actionBarButtonTypeLinkedToContentType maps back to the same button; keep the two tables in
    // step.
    switch (type) {
        case 66:
            return 7;
        case 67:
            return 1;
        case 68:
            return 3;
        case 69:
            return 2;
        case 70:
            return 4;
        case 71:
            return 37;
        case 72:
            return 35;
        case 73:
            return 18;
        case 74:
            return 14;
        case 75:
            return 16;
        case 76:
            // The one button whose result depends on the current content type: from 34 it gives
            // 33, from 2 it gives 20. Both lead back to 76.
            return among(contentType, {1, 33, 34, 35}) ? 33 : 20;
        case 77:
            return 34;
        case 78:
            return 32;
        case 79:
            return 30;
        case 80:
            return 31;
        default:
            return contentType;
    }
}

// Several content types share a button, so the way through both tables is not lossless: 17 gives
// 69, and 69 gives 2.
unsigned long actionBarButtonTypeLinkedToContentType(unsigned long c) {
    if (among(c, {1, 27, 39, 40, 41})) return 67;
    if (among(c, {2, 15, 17, 19, 21})) return 69;
    if (among(c, {3, 28, 42, 43, 44})) return 68;
    if (c == 4 || c == 38) return 70;
    if (c == 20 || c == 33) return 76;
    switch (c) {
        case 7:
            return 66;
        case 14:
            return 74;
        case 16:
            return 75;
        case 18:
            return 73;
        case 30:
            return 79;
        case 31:
            return 80;
        case 32:
            return 78;
        case 34:
            return 77;
        case 35:
            return 72;
        case 37:
            return 71;
        default:
            return 0;
    }
}

unsigned long actionBarButtonTypeLinkedToListStyle(long listStyle) {
    return listStyle == 1 ? 57 : listStyle == 2 ? 58 : 22;
}

long actionBarButtonTypeLinkedToOrderCriteria(long orderCriteria) {
    // The upper bound matters because 8 would give 66, which is a filter button and not a sort
    // button.
    return orderCriteria >= 1 && orderCriteria <= 7 ? orderCriteria + 58 : 0;
}

// ---- Factory

std::shared_ptr<VLActionBarButton> actionBarButtonForType(long type) {
    std::shared_ptr<VLActionBarButton> button;
    if (type == 24)
        button = VLBatteryButton::batteryButton();
    else if (type == kVLActionBarButtonTypeNotifications)
        button = VLNotificationsButton::notificationsButton();
    else
        button = VLActionBarButton::actionBarButtonWithType(type);
    // Tagging happens here for all three sources, so the tag equals the requested type whichever
    // class made the button. A source that gives no button leads to a null result.
    if (button) button->setTag(type);
    return button;
}

std::optional<std::vector<std::shared_ptr<VLActionBarButton>>> actionBarButtonsForTypes(
    const std::optional<pf::Array>& types) {
    // No array and an empty array stay distinct: the first gives no list, the second an empty one.
    if (!types) return std::nullopt;
    std::vector<std::shared_ptr<VLActionBarButton>> buttons;
    for (const pf::Value& entry : *types) {
        if (!entry.isNumber()) continue;
        // The unsigned conversion lets one comparison refuse both ends: -1 becomes a huge value
        // and is skipped, as is 81. Zero gets through to the factory.
        const auto value = static_cast<unsigned long long>(entry.integerValue());
        if (value > kLastType) continue;
        const long type = static_cast<long>(value);
        // Types for which the factory gives nothing are left out, so the result can be shorter
        // than the input and its positions need not match.
        if (auto button = actionBarButtonForType(type)) {
            button->setTag(type);
            buttons.push_back(std::move(button));
        }
    }
    return buttons;
}
