// What the media kinds of category screen share: opening a deeper level,
// the music and photo screens' page answers, saving an edited playlist or
// slideshow whole (its remaining pages first, then one edit request), and
// the hints after a change of its edit permission.

#include <algorithm>

#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/tablet/VLCategoryViewController.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"

namespace {

// The wait runs after the listing and its stored pages are already cleared, so the screen is empty
// for these seconds before it goes back.
constexpr double kCategoryReturnAfterPlaylistChangeSeconds = 3;

// A value that is no list gives an empty result. Entries that hold no object are dropped, so
// positions in the result need not match rows of the list.
std::vector<pf::ObjectPtr> mediaListObjects(const pf::Value& list) {
    std::vector<pf::ObjectPtr> out;
    if (const pf::Array* items = list.array()) {
        for (const auto& v : *items) {
            if (auto object = v.object()) out.push_back(object);
        }
    }
    return out;
}

/// The title of a playlist or slideshow without its extension.
std::string mediaListTitle(const std::shared_ptr<VLBaseItem>& item) {
    // A missing item or title gives an empty string. "Summer.m3u" is shown as "Summer".
    return pf::stringByDeletingPathExtension(item ? item->title().value_or("") : "");
}

// Null and any other item kind count as not shared, in which case showEditPermissionHint picks its
// all-users text.
bool mediaListIsShared(const std::shared_ptr<VLBaseItem>& item) {
    if (auto playlist = std::dynamic_pointer_cast<VLMusicPlaylistItem>(item)) return playlist->isShared();
    if (auto slideshow = std::dynamic_pointer_cast<VLMediaCategoryItem>(item)) return slideshow->isShared();
    return false;
}

}  // namespace

// Serves both a user's tap and the automatic walk through saved steps. During the walk the tapped
// item is not recorded, because it was itself read from the saved steps and would otherwise be
// stored twice.
void VLCategoryViewController::pushCategoryScreen(const std::shared_ptr<VLCategoryViewController>& next,
                                                  const std::shared_ptr<VLBaseItem>& tapped) {
    auto nav = navigationController();
    if (!next || !nav) return;
    next->setForwardingDelegate(strongSelf());
    // A delegate the caller has already set is kept.
    if (!next->delegate()) next->setDelegate(delegate());
    if (shouldAutoNavigate_) {
        // The walk goes on in the next screen; this one refreshes when it is back.
        next->setShouldAutoNavigate(true);
        // The flag moves on to the next screen, so one screen at a time carries the walk. The
        // refresh flag makes handleRefreshAtViewAppear load this listing when the user comes back.
        shouldAutoNavigate_ = false;
        datasourceShouldRefresh_ = true;
    } else if (tapped) {
        // returnToPreviousScreen removes the last saved step, so a tap has to add one here to keep
        // the saved steps level with the open screens.
        if (auto device = VLPelloranConnectionManager::sharedInstance()->storedCurrentDevice()) {
            device->addNavigationItemToTheStack(tapped);
        }
    }
    nav->pushViewController(next, true);
}

void VLCategoryViewController::handlePlaylistOperationCompletionReturn() {
    clearPersistentDataShowingActivity(true);
    referenceItem_.reset();
    // With this flag down, handleRefreshAtViewAppear starts no fetch for a screen that is about to
    // close.
    datasourceShouldRefresh_ = false;
    // The screen may be gone before the delay ends; the weak pointer then turns the block into a
    // no-op.
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    pf::RunLoop::main().after(kCategoryReturnAfterPlaylistChangeSeconds, this, [weak] {
        if (auto screen = weak.lock()) screen->returnToPreviousScreen();
    });
}

// ---- Pages of the music and photo kinds

void VLCategoryViewController::handleMediaListCompletion(const pf::Value& page, const pf::Value& allItems,
                                                         const pf::Value& sections, long total,
                                                         const pf::ErrorPtr& error, bool overlayOnError) {
    if (error) {
        // The spinner stays over the listing only if the caller asks for it and no save is
        // running. A failed save has to uncover the screen so the user can go on.
        if (overlayOnError && !isFetchingForSaving_) {
            showSpinner();
        } else {
            hideSpinner();
            if (tableView_) tableView_->reloadData();
        }
        prefetchHandler_->resetStatePrefetchFlags();
        if (isFetchingForSaving_) {
            // A missing page would save the list short: the save is given up, the screen stays usable.
            isFetchingForSaving_ = false;
            // Only the copy collected for sending is dropped. The user's edited order stays in the
            // data source, where startSavingEditedList put it.
            dataHelper_.setEditableDataSource(pf::Value());
        }
        // The overlay's tag is 1 once an error has been shown and goes back to 0 at the next
        // successful answer, so a run of failing requests raises one alert.
        if (activityOverlay_ && activityOverlay_->tag() == 0) {
            showAlertForError(error);
            activityOverlay_->setTag(1);
        }
        return;
    }
    if (isFetchingForSaving_) {
        // The shown copy is the edited one; only the pages not yet loaded are taken.
        pf::Array fresh;
        if (const pf::Array* all = allItems.array()) {
            // savingListingCount_ marks how much of the server's list is already accounted for.
            // With a count of 50 and a full list of 100, entries 50 to 99 are new and the count
            // becomes 100. A list no longer than the count adds nothing.
            for (std::size_t i = savingListingCount_; i < all->size(); ++i) fresh.push_back((*all)[i]);
            savingListingCount_ = std::max(savingListingCount_, all->size());
        } else if (const pf::Array* items = page.array()) {
            // Without a full list the page alone is used, and the whole of it counts as new.
            fresh = *items;
            savingListingCount_ += items->size();
        }
        const pf::Value edited = dataHelper_.editableDataSource();
        // This empties the data source, so the edited list is put back right after it; otherwise
        // the screen would lose its rows during the save. The new items are handed on separately
        // and join the copy for sending.
        setupAtSuccessfulFetch();
        if (activityOverlay_) activityOverlay_->setTag(0);
        dataHelper_.setDataSource(edited);
        handleDataFetchForEditingPlaylistWithLastFetchedItems(pf::Value(fresh));
        return;
    }
    setupAtSuccessfulFetch();
    if (activityOverlay_) activityOverlay_->setTag(0);
    // During editing the new page is appended to the user's copy. Replacing that copy with the
    // full list would undo moves and removals made so far.
    if (dataHelper_.isEditing()) {
        if (const pf::Array* items = page.array()) {
            const pf::Array* held = dataHelper_.editableDataSource().array();
            pf::Array editable = held ? *held : pf::Array{};
            editable.insert(editable.end(), items->begin(), items->end());
            dataHelper_.setEditableDataSource(pf::Value(editable));
        }
    }
    dataHelper_.setDataSource(allItems);
    dataHelper_.setSections(sections);
    dataHelper_.setAllCount(total);
    VLNetManager::sharedInstance()->updateProgressDelegateWithItems(mediaListObjects(allItems));
    if (tableView_) tableView_->setContentInset({});
    // Runs when list, sections and total are in place but before handleDataAfterSucessfulFetch
    // reloads the table.
    afterMediaListStored();
    dataHelper_.setIsSectionEnabled(isTableIndexEnabled() ||
                                    isAggregateItemsAvailableForContentType(displayProxy_->contentType()));
    handleDataAfterSucessfulFetch();
    if (!lastSelectedIndexCharacter_) scrollToTopIfNeeded();
}

// ---- Saving an edited list whole

void VLCategoryViewController::startSavingEditedList() {
    // Must be set first: the collecting method below returns at once without it, and page answers
    // would be treated as ordinary paging.
    isFetchingForSaving_ = true;
    // Read before the edited list replaces the listing, since the two can differ in length. If 50
    // items were loaded and 3 removed, a count of 47 would make entries 47 to 49 look new and
    // append them again. The lower bound of 0 keeps a negative count from wrapping to a huge
    // unsigned one.
    savingListingCount_ = static_cast<std::size_t>(std::max(0L, dataHelper_.totalNumberOfDataSourceItems()));
    dataHelper_.setDataSource(dataHelper_.editableDataSource());
    dataHelper_.setEditableDataSource(pf::Value());
    handleDataFetchForEditingPlaylistWithLastFetchedItems(pf::Value());
}

// One step of the collecting loop. It starts with no items, asks for the next page, and is called
// again by handleMediaListCompletion with what that page added. When no page is left it sends the
// whole list in a single edit request.
void VLCategoryViewController::handleDataFetchForEditingPlaylistWithLastFetchedItems(const pf::Value& items) {
    if (!isFetchingForSaving_) return;
    showSpinner();
    // True on the first step only, which copies the edited listing. Later steps find the copy and
    // append to it.
    if (!dataHelper_.editableDataSource().array()) {
        const pf::Array* shown = dataHelper_.dataSource().array();
        dataHelper_.setEditableDataSource(pf::Value(shown ? *shown : pf::Array{}));
    }
    if (const pf::Array* fetched = items.array(); fetched && !fetched->empty()) {
        pf::Array editable = *dataHelper_.editableDataSource().array();
        editable.insert(editable.end(), fetched->begin(), fetched->end());
        dataHelper_.setEditableDataSource(pf::Value(editable));
    }
    if (nextPageAvailable()) {
        // The flag stays set while the request is under way, so its answer comes back into this
        // loop.
        if (getNextPage()) return;
        // No page could be asked for: nothing partial is saved.
        isFetchingForSaving_ = false;
        hideSpinner();
        return;
    }
    // Lowered before the request goes out, so later page answers are handled as normal paging
    // again.
    isFetchingForSaving_ = false;
    auto reference = editedListReference();
    if (!reference) {
        hideSpinner();
        return;
    }
    std::vector<std::shared_ptr<VLBaseItem>> all;
    // The copy is an array by now, even if nothing was shown, because the first step creates it.
    // Entries that are no VLBaseItem are left out of the request.
    for (const auto& entry : *dataHelper_.editableDataSource().array()) {
        if (auto item = entry.objectAs<VLBaseItem>()) all.push_back(std::move(item));
    }
    const auto& handler = operationPerformer_->playlistOperationHandler();
    if (!handler) {
        hideSpinner();
        return;
    }
    handler->setContentType(displayProxy_->contentType());
    // The spinner is left up here; what follows is up to the operation's completion block.
    handler->editPlaylist(reference, all, playlistOperationCompletionBlock());
}

// ---- Edit-permission hints

void VLCategoryViewController::showEditPermissionHint(const char* onlyYouFormat, const char* allUsersFormat) {
    // A playlist that was shared until now gets the only-you text, and one that was not gets the
    // all-users text. Without a list or a hint bar writer nothing is shown.
    auto reference = editedListReference();
    auto writer = actionBarProxy_->hintBarWriter();
    if (!reference || !writer) return;
    // The flag still holds the state from before the change.
    const char* format = mediaListIsShared(reference) ? onlyYouFormat : allUsersFormat;
    writer->showHintBarText(pf::format(VLLocalizedString(format), mediaListTitle(reference)), true);
}

void VLCategoryViewController::showEditPermissionFailureHint() {
    auto reference = editedListReference();
    auto writer = actionBarProxy_->hintBarWriter();
    if (!reference || !writer) return;
    writer->showHintBarText(
        pf::format(VLLocalizedString("Failed to change edit permissions for playlist %@."), mediaListTitle(reference)),
        true);
}
