/*
 * Drives one screen that lists music and reuses the same class for every step down: a numeric
 * content type says what is listed, and a reference item says whose songs they are. A tap goes to
 * handleItemSelection() or handleAggregateItemSelection(), which push a new instance through
 * pushMusicScreen() or, in a modal picker, turn this one into the picked playlist's songs. Fetched
 * pages come back through completionBlock() to musicPageArrived(), which shows them or, while
 * isFetchingForSaving is set, gathers them until the whole playlist can be saved. The content type
 * has to be set before prepareScreenForDataChange(), which drops the reference item for types that
 * need none.
 */
#include "app/phone/VLItemMusicBaseViewControlleriPhone.h"

#include <algorithm>

#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLMusicContentHandler.h"
#include "app/content/VLPlaylistOperationHandler.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/tablet/VLMusicSongCountTableHeader.h"
#include "app/toolkit/VLGenericHeader.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace {
constexpr unsigned long kMusicScreenSongsContentType = 2;
// List types and the types they open are paired: 14 lists the playlists and 15 the songs of one of
// them. handleItemSelection() uses the same pairing for 16 and 17 (artists), 18 and 19 (albums),
// and 20 and 21 (genres).
constexpr unsigned long kMusicScreenPlaylistsContentType = 14;
constexpr unsigned long kMusicScreenPlaylistSongsContentType = 15;
constexpr double kMusicScreenPlaylistHeaderHeight = 40;

// Goes by the interface idiom of the running device, so any idiom other than Phone gives false
// even though this is the phone's screen class.
bool musicOnPhone() {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Phone;
}
}  // namespace

// Virtual calls made in a destructor reach this class's own version, so the player's observer is
// taken off here while observedPlayer_ still exists. The base part is destroyed only afterwards.
VLItemMusicBaseViewControlleriPhone::~VLItemMusicBaseViewControlleriPhone() {
    removeInitialObservers();
    cancelRequests();
}

// The songs type is only a starting value: pushMusicScreen() replaces it on the screens it
// creates, before they are pushed.
void VLItemMusicBaseViewControlleriPhone::initWithNibName() {
    VLItemBaseViewControlleriPhone::initWithNibName();
    displayProxy()->setContentType(kMusicScreenSongsContentType);
    setFetchContentHandler(VLMusicContentHandler::create());
}

void VLItemMusicBaseViewControlleriPhone::addInitialObservers() {
    VLItemBaseViewControlleriPhone::addInitialObservers();
    // A second call stops here, so the player is not observed twice and one removal is enough. If
    // there was no delegate the pointer stays null and a later call tries again.
    if (observedPlayer_) return;
    observedPlayer_ = VLAppDelegateProvider::current();
    if (observedPlayer_) kvoProxyAddObserver(observedPlayer_, self(), kVLMediaItem, 3, nullptr);
}

// Can be called repeatedly: once observedPlayer_ is reset, only the base's removal runs. It passes
// this and not self() because the destructor also comes through here, when a shared pointer to the
// object can no longer be obtained.
void VLItemMusicBaseViewControlleriPhone::removeInitialObservers() {
    if (observedPlayer_) {
        kvoProxyRemoveObserver(observedPlayer_, this, kVLMediaItem);
        observedPlayer_.reset();
    }
    VLItemBaseViewControlleriPhone::removeInitialObservers();
}

void VLItemMusicBaseViewControlleriPhone::removeUIElements() {
    VLItemBaseViewControlleriPhone::removeUIElements();
    // A visible screen keeps its header and footer, as the table may be showing them. Once
    // dropped, they are made again by the next headerView() or footerView() call on a playlist's
    // songs.
    if (!isVisible()) {
        headerView_.reset();
        footerView_.reset();
    }
}

void VLItemMusicBaseViewControlleriPhone::viewDidLoad() {
    VLItemBaseViewControlleriPhone::viewDidLoad();
    if (!isModal() && !isDisplayedInPopover()) return;
    // The button's closure lives as long as the screen's navigation item, so a strong pointer in
    // it would keep the screen alive through its own button. With the weak one, a tap after the
    // screen is gone does nothing.
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
    navigationItem()->setLeftBarButtonItem(
        std::make_shared<pf::BarButtonItem>(VLLocalizedString("Cancel"), pf::BarButtonItemStyle::Plain, [weak] {
            if (auto s = std::dynamic_pointer_cast<VLItemMusicBaseViewControlleriPhone>(weak.lock()))
                s->onCancel(nullptr);
        }));
}

void VLItemMusicBaseViewControlleriPhone::viewWillAppear(bool animated) {
    VLItemBaseViewControlleriPhone::viewWillAppear(animated);
    VLItemListNeighbours::current()->setBrowseActiveControllerType(2);
    if (!inSlideshowMusicSelection()) return;
    auto application = pf::Application::sharedApplication();
    // Has to be read before the next call overwrites it. viewWillDisappear() gives this value back
    // on a phone.
    styleToRestore = static_cast<long long>(application->statusBarStyle());
    application->setStatusBarStyle(musicOnPhone() ? pf::StatusBarStyle::Default : pf::StatusBarStyle::LightContent);
}

void VLItemMusicBaseViewControlleriPhone::viewWillDisappear(bool animated) {
    VLItemBaseViewControlleriPhone::viewWillDisappear(animated);
    if (inSlideshowMusicSelection() && musicOnPhone())
        pf::Application::sharedApplication()->setStatusBarStyle(static_cast<pf::StatusBarStyle>(styleToRestore));
}

void VLItemMusicBaseViewControlleriPhone::reloadData() {
    const unsigned long type = displayProxy()->contentType();
    // 17 and 21 are the songs of one artist and of one genre. Sections are switched on before the
    // base reloads, and viewForHeaderInSection() then titles each section with an album.
    if (type == 17 || type == 21) dataHelper().setIsSectionEnabled(true);
    VLItemBaseViewControlleriPhone::reloadData();
}

void VLItemMusicBaseViewControlleriPhone::prepareScreenForDataChange() {
    VLItemBaseViewControlleriPhone::prepareScreenForDataChange();
    const unsigned long type = displayProxy()->contentType();
    // Only the types that show the contents of one item keep their reference. A caller that moves
    // to such a type must therefore set the content type first: with 14 still set, the playlist
    // just picked would be dropped here.
    if (type != 15 && type != 17 && type != 19 && type != 21) setReferenceItem(nullptr);
    if (indexView() && !isTableIndexEnabled()) indexView()->setHidden(true);
    dataHelper().returnToDefaults();
    if (tableView() && tableView()->isEditing()) tableView()->setEditing(false, false);
}

void VLItemMusicBaseViewControlleriPhone::updateLayoutSpecificLook() {
    VLItemBaseViewControlleriPhone::updateLayoutSpecificLook();
    // Totals are filled in before the table reloads, because the reload asks for the header and
    // footer views.
    populateHeaderAndFooter();
    if (tableView()) tableView()->reloadData();
}

void VLItemMusicBaseViewControlleriPhone::handleDataEditingWithChanges() {
    startSavingTheEditedList();
}

void VLItemMusicBaseViewControlleriPhone::handleDataAfterSucessfulFetch() {
    populateHeaderAndFooter();
    VLItemBaseViewControlleriPhone::handleDataAfterSucessfulFetch();
}

void VLItemMusicBaseViewControlleriPhone::onPlay(const pf::ObjectPtr& sender) {
    // Set before the base starts playing, so an index left by an earlier play does not carry over.
    playDispatcher()->setCurrentItemIndex(0);
    VLItemBaseViewControlleriPhone::onPlay(sender);
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLMusicContentWillBePlayed);
}

// The block can outlive the screen while a request is running, so it holds a weak pointer and a
// page that arrives too late is dropped.
VLContentFetchCompletionBlock VLItemMusicBaseViewControlleriPhone::completionBlock() {
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
    return [weak](const pf::Value& pageItems, const pf::Value& allItems, const pf::Value& sections, unsigned long total,
                  const pf::ErrorPtr& error) {
        if (auto s = std::dynamic_pointer_cast<VLItemMusicBaseViewControlleriPhone>(weak.lock()))
            s->musicPageArrived(pageItems, allItems, sections, total, error);
    };
}

// Takes each page one of three ways, tested in this order: an error ends the fetch and any save in
// progress, a page for a save goes to the gathering loop without being shown, and any other page
// is displayed.
void VLItemMusicBaseViewControlleriPhone::musicPageArrived(const pf::Value& pageItems, const pf::Value& allItems,
                                                           const pf::Value& sections, unsigned long total,
                                                           const pf::ErrorPtr& error) {
    if (error) {
        hideSpinner();
        reloadData();
        prefetchHandler()->resetStatePrefetchFlags();
        if (isFetchingForSaving) {
            // A missing page would save the playlist short or, when the loop restarts,
            // with its first pages twice: the save is given up and the user repeats it.
            isFetchingForSaving = false;
            // With the editable copy gone, the next save finds no array and starts again from the
            // shown list, not from a half-gathered one.
            dataHelper().setEditableDataSource(pf::Value());
        }
        showPageErrorOnce(error);
        return;
    }
    if (isFetchingForSaving) {
        setupAtSuccessfulFetch();
        if (activityOverlay()) activityOverlay()->setTag(0);
        // The next method appends whatever it is given without looking for duplicates, so entries
        // already taken have to be left out here.
        handleDataFetchForEditingPlaylistWithLastFetchedItems(entriesNotTakenForSaving(pageItems, allItems));
        return;
    }
    showPageKeepingTheEditableCopy(pageItems, allItems, sections, total);
}

// One turn of the gathering loop, entered once for each page. The editable copy starts as the
// shown list and grows by each page; when no page is left, the songs to add go on the end and the
// whole list is sent. With 100 songs shown, a last page of 50 and 3 songs to add, editPlaylist()
// gets 153 items.
void VLItemMusicBaseViewControlleriPhone::handleDataFetchForEditingPlaylistWithLastFetchedItems(
    const pf::Value& items) {
    if (!isFetchingForSaving) return;
    showSpinner();
    // Seeded on the first turn only. Doing it on later turns would throw away the pages gathered
    // so far.
    if (!dataHelper().editableDataSource().array()) {
        const pf::Array* shown = dataHelper().dataSource().array();
        dataHelper().setEditableDataSource(pf::Value(shown ? *shown : pf::Array{}));
    }
    // A null or empty page adds nothing but does not end the loop; only nextPageAvailable()
    // decides that.
    if (const pf::Array* page = items.array(); page && !page->empty()) {
        pf::Array editable = *dataHelper().editableDataSource().array();
        editable.insert(editable.end(), page->begin(), page->end());
        dataHelper().setEditableDataSource(pf::Value(editable));
    }
    if (nextPageAvailable()) {
        // The flag stays set, so the next page comes back through musicPageArrived() into this
        // method.
        getNextPage();
        return;
    }
    // Cleared before the save is sent, so that pages arriving from now on are displayed and not
    // appended.
    isFetchingForSaving = false;
    auto playlist = std::dynamic_pointer_cast<VLMusicPlaylistItem>(referenceItem());
    if (!playlist) {
        hideSpinner();
        return;
    }
    std::vector<std::shared_ptr<VLBaseItem>> all;
    // Entries that are not a VLBaseItem are skipped, so the list sent can be shorter than the
    // editable copy.
    for (const auto& entry : *dataHelper().editableDataSource().array())
        if (auto item = entry.objectAs<VLBaseItem>()) all.push_back(std::move(item));
    // Added songs go after the playlist's own, in the order they have in musicItemsToAdd.
    all.insert(all.end(), musicItemsToAdd.begin(), musicItemsToAdd.end());
    const auto& handler = operationPerformer()->playlistOperationHandler();
    if (!handler) return;
    handler->setContentType(displayProxy()->contentType());
    handler->editPlaylist(playlist, all, playlistOperationCompletionBlock());
}

// The header and footer methods below ask this each time, so the summary goes away as soon as
// editing starts or the list style changes from 2.
bool VLItemMusicBaseViewControlleriPhone::shouldDisplayPlaylistHeaderAndFooter() const {
    return displayProxy()->listStyle() == 2 && displayProxy()->contentType() == kMusicScreenPlaylistSongsContentType &&
           std::dynamic_pointer_cast<VLMusicPlaylistItem>(referenceItem()) && !isEditing();
}

// The type is tested only when a view has to be made: one made earlier is still returned after the
// screen moves to another type. A non-null result therefore does not mean that the header should
// be shown; shouldDisplayPlaylistHeaderAndFooter() decides that.
std::shared_ptr<VLMusicSongCountTableHeader> VLItemMusicBaseViewControlleriPhone::headerView() {
    if (!headerView_ && displayProxy()->contentType() == kMusicScreenPlaylistSongsContentType)
        headerView_ = VLMusicSongCountTableHeader::create();
    return headerView_;
}

std::shared_ptr<VLMusicSongCountTableHeader> VLItemMusicBaseViewControlleriPhone::footerView() {
    if (!footerView_ && displayProxy()->contentType() == kMusicScreenPlaylistSongsContentType)
        footerView_ = VLMusicSongCountTableHeader::create();
    return footerView_;
}

void VLItemMusicBaseViewControlleriPhone::populateHeaderAndFooter() {
    auto header = headerView();
    auto footer = footerView();
    // Cleared before the test below, so views kept from an earlier playlist do not hold its totals
    // when nothing is to be shown.
    if (header) header->clearData();
    if (footer) footer->clearData();
    if (!shouldDisplayPlaylistHeaderAndFooter()) return;
    double seconds = 0;
    if (const pf::Array* list = dataHelper().dataSource().array())
        for (const auto& entry : *list)
            if (auto song = entry.objectAs<VLMusicSongItem>()) seconds += song->duration();
    // Durations are summed in seconds and handed over in minutes, fractions kept: songs of 200 and
    // 250 seconds give 450 / 60 = 7.5.
    const double minutes = seconds / 60.0;
    if (header) header->setupWithDuration(minutes, dataHelper().allCount());
    if (footer) footer->setupWithDuration(minutes, dataHelper().allCount());
}

// Sets up everything on the new screen before pushing it. The reference is the item whose songs
// will be listed and may be null; tapped is the item the push starts from. Coming from an
// aggregate row, the new screen takes over the display environment; otherwise it takes the search
// and file action switches.
void VLItemMusicBaseViewControlleriPhone::pushMusicScreen(unsigned long type,
                                                          const std::shared_ptr<VLBaseItem>& reference,
                                                          const std::shared_ptr<VLBaseItem>& tapped,
                                                          bool fromAggregate) {
    auto next = create<VLItemMusicBaseViewControlleriPhone>();
    next->displayProxy()->setContentType(type);
    next->setReferenceItem(reference);
    next->playlistHandlerDelegate = std::static_pointer_cast<VLPlaylistOperationHandlerDelegate>(self());
    next->setInSlideshowMusicSelection(inSlideshowMusicSelection());
    if (fromAggregate) {
        next->setDisplayEnvironment(displayEnvironment());
    } else {
        next->disableSearch = disableSearch;
        next->disableFileActions = disableFileActions;
    }
    pushDrillDownScreen(next, tapped);
}

bool VLItemMusicBaseViewControlleriPhone::handleItemSelection(const std::shared_ptr<VLBaseItem>& item,
                                                              const std::optional<pf::IndexPath>& path,
                                                              const std::shared_ptr<pf::View>& view) {
    const unsigned long type = displayProxy()->contentType();
    // The picker's case comes before the editing test and the base's handling. It changes this
    // screen in place and pushes nothing.
    if (isModal() && type == kMusicScreenPlaylistsContentType && std::dynamic_pointer_cast<VLMusicPlaylistItem>(item)) {
        setReferenceItem(item);
        displayProxy()->setContentType(kMusicScreenPlaylistSongsContentType);
        // Runs after the type has become 15, which makes it keep the reference set two lines up.
        prepareScreenForDataChange();
        // A slideshow's picker only shows a playlist's songs.
        isFetchingForSaving = !inSlideshowMusicSelection();
        // A new listing is about to be gathered, so the count left by an earlier save must not
        // carry over into it.
        savingListingCount_ = 0;
        fetchFirstPage();
        return true;
    }
    // While editing, a tap counts as handled and opens nothing.
    if (isEditing()) return true;
    if (VLItemBaseViewControlleriPhone::handleItemSelection(item, path, view)) return true;
    // Zero means that nothing opens. The type and the item's class must both match: an artist
    // tapped in list 16 opens 17, while any other item there leaves zero and the tap is reported
    // as unhandled.
    unsigned long next = 0;
    if (type == 14 && std::dynamic_pointer_cast<VLMusicPlaylistItem>(item)) next = 15;
    if (type == 16 && std::dynamic_pointer_cast<VLMusicArtistItem>(item)) next = 17;
    if (type == 18 && std::dynamic_pointer_cast<VLMusicAlbumItem>(item)) next = 19;
    if (type == 20 && std::dynamic_pointer_cast<VLMusicGenreItem>(item)) next = 21;
    if (!next) return false;
    pushMusicScreen(next, item, item, false);
    return true;
}

bool VLItemMusicBaseViewControlleriPhone::handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) {
    if (VLItemBaseViewControlleriPhone::handleAggregateItemSelection(item)) return true;
    if (!item || !isAggregateItem(item.get())) return false;
    // Maps an aggregate row to the list it opens. Row type 51, for example, opens 16, the artists,
    // where a tap on an artist then opens 17.
    unsigned long next = 0;
    switch (item->contentType()) {
        case 50:
            next = 18;
            break;
        case 51:
            next = 16;
            break;
        case 52:
            next = 14;
            break;
        case 53:
            next = 20;
            break;
        default:
            return false;
    }
    // The list opened is a whole category and not one item's contents, so it gets no reference
    // item.
    pushMusicScreen(next, nullptr, item, true);
    return true;
}

bool VLItemMusicBaseViewControlleriPhone::handlePlaylistOperationCompletion(long type) {
    auto playlist = std::dynamic_pointer_cast<VLMusicPlaylistItem>(referenceItem());
    // The hint announces the state after the change while isShared() is read as the state before
    // it: a playlist that was shared now reports that only you can edit it. A missing title
    // becomes empty text.
    if (type == 3 && playlist)
        showListHint(playlist->isShared() ? "Only you can edit playlist %@." : "All users can edit playlist %@.",
                     pf::stringByDeletingPathExtension(playlist->title().value_or("")));
    return endListOperation(type, kMusicScreenPlaylistSongsContentType, kMusicScreenPlaylistsContentType);
}

bool VLItemMusicBaseViewControlleriPhone::handlePlaylistOperationFailureForError(const pf::ErrorPtr& error, long type) {
    if (type != 3) return VLItemBaseViewControlleriPhone::handlePlaylistOperationFailureForError(error, type);
    auto playlist = std::dynamic_pointer_cast<VLMusicPlaylistItem>(referenceItem());
    // Without a playlist the name is passed as nullopt, which stays distinct from a playlist whose
    // title is empty.
    return endFailedEditPermissionChange(
        playlist ? std::optional(pf::stringByDeletingPathExtension(playlist->title().value_or(""))) : std::nullopt);
}

std::shared_ptr<pf::View> VLItemMusicBaseViewControlleriPhone::viewForHeaderInSection(
    const std::shared_ptr<pf::TableView>& table, long section) {
    if (shouldDisplayPlaylistHeaderAndFooter()) return headerView();
    auto view = VLItemBaseViewControlleriPhone::viewForHeaderInSection(table, section);
    auto header = std::dynamic_pointer_cast<VLGenericHeader>(view);
    const auto& reference = referenceItem();
    const bool byArtistOrGenre = std::dynamic_pointer_cast<VLMusicArtistItem>(reference) ||
                                 std::dynamic_pointer_cast<VLMusicGenreItem>(reference);
    // The first song's album stands for the whole section. If the base returned another kind of
    // view, or the section is empty, the base's view goes back unchanged.
    if (header && byArtistOrGenre) {
        if (const pf::Array* items = dataHelper().sectionItems(section); items && !items->empty())
            if (auto song = items->front().objectAs<VLMusicSongItem>())
                header->textLabel()->setText(song->album().value_or(""));
    }
    return view;
}

std::shared_ptr<pf::View> VLItemMusicBaseViewControlleriPhone::viewForFooterInSection(
    const std::shared_ptr<pf::TableView>& table, long section) {
    (void)table, (void)section;
    return shouldDisplayPlaylistHeaderAndFooter() ? footerView() : nullptr;
}

std::optional<double> VLItemMusicBaseViewControlleriPhone::heightForHeaderInSection(
    const std::shared_ptr<pf::TableView>& table, long section) {
    // Must use the same test as viewForHeaderInSection(), so that the fixed height of 40 goes with
    // the song count header and with no other.
    if (shouldDisplayPlaylistHeaderAndFooter()) return kMusicScreenPlaylistHeaderHeight;
    return VLItemBaseViewControlleriPhone::heightForHeaderInSection(table, section);
}

std::optional<double> VLItemMusicBaseViewControlleriPhone::heightForFooterInSection(
    const std::shared_ptr<pf::TableView>& table, long section) {
    (void)table, (void)section;
    return 0.0;
}

// The sender is not used, which is why the Cancel button can pass null.
void VLItemMusicBaseViewControlleriPhone::onCancel(const pf::ObjectPtr& sender) {
    (void)sender;
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLMusicPlaylistAddToExistingCanceledNotification);
    dismiss();
}
