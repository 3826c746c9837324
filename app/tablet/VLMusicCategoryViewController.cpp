/*
 * Runs the tablet's music screens, from the song list through playlist, artist, album and genre
 * lists down to the songs of one of them. The display proxy's content type picks the rows, the
 * section headers and the screen a tap opens, and the reference item says whose songs a detail
 * screen shows. Each level is a new instance of the same class that keeps the screen below as its
 * playlist handler, so a finished playlist operation travels back down the stack. The screen also
 * watches the app's current media item and reloads when it changes.
 */
#include "app/tablet/VLMusicCategoryViewController.h"

#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLMusicContentHandler.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/VLConstants.h"
#include "app/tablet/VLAlbumHeaderCell.h"
#include "app/tablet/VLAlbumSongCustomCell.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLMusicSongCountTableHeader.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLGenericHeader.h"
#include "app/toolkit/VLTableIndexView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"

namespace {

constexpr long kMusicActiveType = 2;
// The operation type that the completion and failure handlers below answer with edit-permission
// hints.
constexpr long kMusicEditPermissionOperation = 3;

// A null item matches none of the casts and gives false.
bool musicIsAlbumArtistOrGenre(const std::shared_ptr<VLBaseItem>& item) {
    return std::dynamic_pointer_cast<VLMusicAlbumItem>(item) || std::dynamic_pointer_cast<VLMusicArtistItem>(item) ||
           std::dynamic_pointer_cast<VLMusicGenreItem>(item);
}

}  // namespace

void VLMusicCategoryViewController::setupAfterCreation() {
    VLCategoryViewController::setupAfterCreation();
    displayProxy()->setContentType(2);
    setFetchContentHandler(VLMusicContentHandler::create());
}

// Calls made from a destructor reach this class's own overrides, not those of a subclass. Observer
// removal works with a raw this, since a shared pointer can no longer be obtained for an object
// being destroyed, and the observed flag lets it run here even if it ran before.
VLMusicCategoryViewController::~VLMusicCategoryViewController() {
    removeInitialObservers();
    cancelRequests();
    setReferenceItem(nullptr);
}

void VLMusicCategoryViewController::viewDidLoad() {
    VLCategoryViewController::viewDidLoad();
    if (auto table = tableView()) {
        // Registers the song row under the identifier that cellForRowAtIndexPath dequeues with;
        // the two must stay the same.
        table->registerCellFactory(
            [](const std::string& identifier) {
                return VLAlbumSongCustomCell::create(pf::TableViewCellStyle::Value1, identifier);
            },
            kSongRowIdentifier);
    }
}

void VLMusicCategoryViewController::viewWillAppear(bool animated) {
    VLCategoryViewController::viewWillAppear(animated);
    if (auto root = delegate() ? delegate() : VLMainViewController::current())
        root->setActiveControllerType(kMusicActiveType);
}

void VLMusicCategoryViewController::removeUIElements() {
    VLCategoryViewController::removeUIElements();
    // A visible screen keeps its header and footer. Otherwise they are released here and made
    // again by headerView() and footerView() when next asked for.
    if (isVisible()) return;
    headerView_.reset();
    footerView_.reset();
}

void VLMusicCategoryViewController::addInitialObservers() {
    VLCategoryViewController::addInitialObservers();
    auto app = VLAppDelegateProvider::current();
    // The flag limits this to one registration however often the method runs. Without an app
    // delegate it stays false, so a later call can still register.
    if (!app || mediaItemObserved_) return;
    mediaItemObserved_ = true;
    kvoProxyAddObserver(app, std::dynamic_pointer_cast<pf::KeyValueObserver>(strongSelf()), kVLMediaItem, 0, nullptr);
}

void VLMusicCategoryViewController::removeInitialObservers() {
    VLCategoryViewController::removeInitialObservers();
    // Removing an observer that was not added is avoided by this check, which makes repeated calls
    // harmless. The flag is cleared even when the app delegate is already gone.
    if (!mediaItemObserved_) return;
    mediaItemObserved_ = false;
    if (auto app = VLAppDelegateProvider::current()) kvoProxyRemoveObserver(app, this, kVLMediaItem);
}

void VLMusicCategoryViewController::observeValueForKeyPath(const std::string& keyPath, pf::Observable* object,
                                                           const pf::Dictionary& change, void* context) {
    VLCategoryViewController::observeValueForKeyPath(keyPath, object, change, context);
    if (keyPath != kVLMediaItem) return;
    // The playing-song marks follow the player.
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    // The reload is queued on the main run loop rather than run inside the notification. The weak
    // pointer keeps the queued block from holding a closed screen alive; if the screen is gone by
    // then, nothing happens.
    pf::RunLoop::main().perform([weak] {
        if (auto screen = weak.lock()) screen->reloadData();
    });
}

// Type 15, a single playlist, is left out on purpose of the checks that use this: it has a song
// count header instead of album headers.
bool VLMusicCategoryViewController::isDetailLevel() const {
    const unsigned long type = displayProxy()->contentType();
    return type == 17 || type == 19 || type == 21;
}

void VLMusicCategoryViewController::reloadData() {
    const unsigned long type = displayProxy()->contentType();
    // An artist's and a genre's songs come one section per album.
    if (type == 17 || type == 21) dataHelper().setIsSectionEnabled(true);
    VLCategoryViewController::reloadData();
}

void VLMusicCategoryViewController::prepareScreenForDataChange() {
    VLCategoryViewController::prepareScreenForDataChange();
    const unsigned long type = displayProxy()->contentType();
    // Types 15, 17, 19 and 21 are the ones opened by tapping an item, and they need it to know
    // whose songs to show. Switching a screen from 17 to 16, for example, drops the artist.
    if (type != 15 && type != 17 && type != 19 && type != 21) setReferenceItem(nullptr);
    if (auto index = indexView()) index->setHidden(!isTableIndexEnabled());
    dataHelper().returnToDefaults();
    // A table left in editing mode would carry its editing controls over to the new data.
    if (auto table = tableView(); table && table->isEditing()) table->setEditing(false);
}

// Gives null unless the reference item is a playlist, so albums, artists and genres have no edited
// list.
std::shared_ptr<VLBaseItem> VLMusicCategoryViewController::editedListReference() const {
    return std::dynamic_pointer_cast<VLMusicPlaylistItem>(referenceItem());
}

void VLMusicCategoryViewController::updateLayoutSpecificLook() {
    VLCategoryViewController::updateLayoutSpecificLook();
    // The totals are filled in before the table reloads, so the header and footer it then asks for
    // are up to date.
    populateHeaderAndFooter();
    if (auto table = tableView()) table->reloadData();
}

VLContentFetchCompletionBlock VLMusicCategoryViewController::completionBlock() {
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    return [weak](const pf::Value& page, const pf::Value& all, const pf::Value& sections, unsigned long total,
                  const pf::ErrorPtr& error) {
        // The weak pointer lets a fetch finish after the screen has closed, in which case the
        // result is dropped. The static cast holds because the pointer was taken from an object of
        // this class.
        if (auto screen = std::static_pointer_cast<VLMusicCategoryViewController>(weak.lock())) {
            screen->handleMediaListCompletion(page, all, sections, static_cast<long>(total), error, false);
        }
    };
}

// ---- Song count header and footer

std::shared_ptr<VLMusicSongCountTableHeader> VLMusicCategoryViewController::headerView() {
    // Only a playlist's songs have this view. It is made on first use and the same one is handed
    // out until removeUIElements releases it.
    if (displayProxy()->contentType() != 15) return nullptr;
    if (!headerView_) headerView_ = VLMusicSongCountTableHeader::create();
    return headerView_;
}

std::shared_ptr<VLMusicSongCountTableHeader> VLMusicCategoryViewController::footerView() {
    if (displayProxy()->contentType() != 15) return nullptr;
    if (!footerView_) footerView_ = VLMusicSongCountTableHeader::create();
    return footerView_;
}

// The header, its height, the footer and the totals all depend on this one test, so they appear
// and vanish together. Editing the playlist hides them, as does any style other than the list.
bool VLMusicCategoryViewController::shouldDisplayPlaylistHeaderAndFooter() const {
    return displayProxy()->listStyle() == VLListStyleList && displayProxy()->contentType() == 15 &&
           std::dynamic_pointer_cast<VLMusicPlaylistItem>(referenceItem()) && !dataHelper().isEditing();
}

void VLMusicCategoryViewController::populateHeaderAndFooter() {
    auto header = headerView();
    auto footer = footerView();
    // Clearing comes before the test below, so a screen that no longer qualifies is not left with
    // old totals.
    if (header) header->clearData();
    if (footer) footer->clearData();
    if (!shouldDisplayPlaylistHeaderAndFooter()) return;
    double seconds = 0;
    if (const pf::Array* items = dataHelper().dataSource().array()) {
        for (const auto& entry : *items) {
            // Entries that are not songs add nothing to the duration.
            if (auto song = entry.objectAs<VLMusicSongItem>()) seconds += song->duration();
        }
    }
    // The count is the device's total; the duration is of the songs loaded so far.
    for (const auto& view : {header, footer}) {
        // Durations are summed in seconds and passed on in minutes: songs of 180 and 240 seconds
        // give 420 / 60 = 7.
        if (view) view->setupWithDuration(seconds / 60, dataHelper().allCount());
    }
}

// ---- Rows and headers

std::shared_ptr<pf::TableViewCell> VLMusicCategoryViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    // Only the list style of an artist, album or genre level uses the song row. Other styles and
    // types, and a row whose item is not available, go to the base class.
    if (table == tableView() && displayProxy()->listStyle() == VLListStyleList && isDetailLevel()) {
        // The range is a start and a length, so one item is requested and the front of the result
        // is the row's own song.
        const auto items = dataHelper().currentDataSourceItemsWithRange({static_cast<std::size_t>(indexPath.row), 1},
                                                                        indexPath.section);
        if (items && !items->empty()) {
            auto cell = std::dynamic_pointer_cast<VLAlbumSongCustomCell>(
                table->dequeueReusableCellWithIdentifier(kSongRowIdentifier));
            // Covers a dequeue that gives nothing or a cell of another class.
            if (!cell) cell = VLAlbumSongCustomCell::create(pf::TableViewCellStyle::Value1, kSongRowIdentifier);
            // A recycled cell still holds its former song. Clearing it first keeps that song from
            // being paired with the new row number.
            cell->setRepresentedItem(nullptr);
            cell->setRow(static_cast<unsigned long>(indexPath.row));
            cell->setRepresentedItem(items->front().object());
            // The row keeps the one recogniser it was made with.
            cell->addLongPressGestureRecognizerToView(cell);
            // Set on each pass, because a recycled cell keeps whatever state its last use left in
            // it; the same goes for the editing mode.
            cell->setDelegate(std::dynamic_pointer_cast<VLEventHandlingProtocol>(strongSelf()));
            cell->setIsTableViewEditingMode(table->isEditing());
            return cell;
        }
    }
    return VLCategoryViewController::cellForRowAtIndexPath(table, indexPath);
}

std::shared_ptr<pf::View> VLMusicCategoryViewController::viewForHeaderInSection(
    const std::shared_ptr<pf::TableView>& table, long section) {
    const bool list = displayProxy()->listStyle() == VLListStyleList;
    if (isDetailLevel()) {
        const pf::Array* items = dataHelper().sectionItems(section);
        std::shared_ptr<VLMusicSongItem> first;
        if (items && !items->empty()) first = items->front().objectAs<VLMusicSongItem>();
        // An empty section, or a reference item of another kind, falls through to the playlist
        // header or the base class's header.
        if (first && musicIsAlbumArtistOrGenre(referenceItem())) {
            if (list) {
                auto header = VLAlbumHeaderCell::loadFromNib();
                if (!header) return nullptr;
                // An artist's or genre's sections are headed by their first song's album.
                if (std::dynamic_pointer_cast<VLMusicAlbumItem>(referenceItem())) {
                    header->setRepresentedItem(referenceItem());
                } else {
                    header->setRepresentedItem(first);
                }
                header->layoutIfNeeded();
                return header;
            }
            auto base = VLCategoryViewController::viewForHeaderInSection(table, section);
            // Outside the list style the base class's header is kept and only its text changes, to
            // the album of the section's first song. A song without an album gives an empty title.
            if (auto generic = std::dynamic_pointer_cast<VLGenericHeader>(base); generic && generic->textLabel()) {
                generic->textLabel()->setText(first->album().value_or(""));
            }
            return base;
        }
    }
    if (list && shouldDisplayPlaylistHeaderAndFooter()) return headerView();
    return VLCategoryViewController::viewForHeaderInSection(table, section);
}

std::optional<double> VLMusicCategoryViewController::heightForHeaderInSection(
    const std::shared_ptr<pf::TableView>& table, long section) {
    if (displayProxy()->listStyle() == VLListStyleList) {
        // The height falls to zero while there are no items, so an empty or still loading screen
        // shows no blank band. It has to match the header that viewForHeaderInSection returns for
        // the same level.
        if (isDetailLevel()) return dataHelper().totalNumberOfDataSourceItems() > 0 ? VLAlbumHeaderCell::kHeight : 0.0;
        if (shouldDisplayPlaylistHeaderAndFooter()) return kPlaylistHeaderHeight;
    }
    return VLCategoryViewController::heightForHeaderInSection(table, section);
}

std::shared_ptr<pf::View> VLMusicCategoryViewController::viewForFooterInSection(const std::shared_ptr<pf::TableView>&,
                                                                                long) {
    // The base class is not asked, so every other screen goes without a footer.
    return shouldDisplayPlaylistHeaderAndFooter() ? footerView() : nullptr;
}

// ---- Levels

void VLMusicCategoryViewController::pushMusic(unsigned long contentType, const std::shared_ptr<VLBaseItem>& tapped) {
    // The new screen gets its type, reference item and playlist handler before it is pushed. The
    // handler is this screen, which is how handlePlaylistOperationCompletion later reaches each
    // level below.
    auto next = create();
    next->displayProxy()->setContentType(contentType);
    next->setReferenceItem(tapped);
    next->setPlaylistHandlerDelegate(std::static_pointer_cast<VLMusicCategoryViewController>(strongSelf()));
    pushCategoryScreen(next, tapped);
}

bool VLMusicCategoryViewController::handleItemSelection(const std::shared_ptr<VLBaseItem>& item,
                                                        const std::optional<pf::IndexPath>& path,
                                                        const std::shared_ptr<pf::View>& view) {
    // A playlist being edited takes taps and does nothing with them.
    if (dataHelper().isEditing()) return true;
    // The editing check has to stay ahead of this call, or the base class could act on a tap made
    // while editing.
    if (VLCategoryViewController::handleItemSelection(item, path, view)) return true;
    if (!item) return false;
    // Each list type opens the type one above it, so a tap on an artist in a type 16 screen opens
    // type 17 with that artist as its reference. The cast turns away rows of another class. Types
    // not listed here, such as the song levels, have only the base class's handling.
    switch (displayProxy()->contentType()) {
        case 14:
            if (!std::dynamic_pointer_cast<VLMusicPlaylistItem>(item)) return false;
            pushMusic(15, item);
            return true;
        case 16:
            if (!std::dynamic_pointer_cast<VLMusicArtistItem>(item)) return false;
            pushMusic(17, item);
            return true;
        case 18:
            if (!std::dynamic_pointer_cast<VLMusicAlbumItem>(item)) return false;
            pushMusic(19, item);
            return true;
        case 20:
            if (!std::dynamic_pointer_cast<VLMusicGenreItem>(item)) return false;
            pushMusic(21, item);
            return true;
        default:
            return false;
    }
}

bool VLMusicCategoryViewController::handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) {
    if (VLCategoryViewController::handleAggregateItemSelection(item)) return true;
    if (!item || !isAggregateItem(item.get())) return false;
    // The row's own type decides, not the screen's. Type 50 opens the type 18 list with no
    // reference item, and a tap on an album there opens type 19.
    switch (item->contentType()) {
        case 50:
            pushMusic(18, nullptr);
            return true;
        case 51:
            pushMusic(16, nullptr);
            return true;
        case 52:
            pushMusic(14, nullptr);
            return true;
        case 53:
            pushMusic(20, nullptr);
            return true;
        default:
            return false;
    }
}

bool VLMusicCategoryViewController::handlePlaylistOperationCompletion(long type) {
    if (type == kMusicEditPermissionOperation) {
        showEditPermissionHint("Only you can edit playlist %@.", "All users can edit playlist %@.");
    }
    // The screen below is told first, and it tells its own handler in turn, so the lower levels
    // are up to date before this one acts. With a type 15 screen over a type 14 one, the list is
    // dealt with before the playlist's screen returns.
    if (auto above = playlistHandlerDelegate()) above->handlePlaylistOperationCompletion(type);
    const unsigned long filtering = displayProxy()->filteringContentType();
    if (filtering == 15) {
        handlePlaylistOperationCompletionReturn();
    } else if (filtering == 14) {
        // The stored playlists may no longer match after the operation, so they are dropped. A
        // visible list goes on at once, while a covered one is only marked and refreshes later.
        clearPersistentDataShowingActivity(true);
        flushSelectionsAndReturnToDefault();
        if (isVisible()) {
            handlePlaylistOperationCompletionReturn();
        } else {
            setDatasourceShouldRefresh(true);
        }
    } else {
        // Other screens list no playlists, so ending the spinner and the selection is enough.
        hideSpinner();
        flushSelectionsAndReturnToDefault();
    }
    return true;
}

bool VLMusicCategoryViewController::handlePlaylistOperationFailureForError(const pf::ErrorPtr& error, long type) {
    // Only a failed permission change gets its own hint; every other failure is left to the base
    // class.
    if (type != kMusicEditPermissionOperation) {
        return VLCategoryViewController::handlePlaylistOperationFailureForError(error, type);
    }
    showEditPermissionFailureHint();
    // The spinner and the selection are cleared here as after a success, so the screen does not
    // stay stuck in the operation. The handler below is not told about the failure.
    hideSpinner();
    flushSelectionsAndReturnToDefault();
    return true;
}
