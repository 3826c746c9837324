/*
 * Lists photos, their groupings and slideshows on one reusable screen, where a numeric content
 * type selects the listing and a reference item names the group that is open. Taps either push
 * another instance or, in a modal picker, switch this one to the picked slideshow and start
 * collecting it. Pages arrive through completionBlock() in photosPageArrived(), which displays
 * them or, while isFetchingForSaving is set, feeds them to a loop that ends by saving the full
 * slideshow with the added photos. As that loop spans several asynchronous fetches, its state is
 * kept in the flag, the editable copy and the listing count.
 */
#include "app/phone/VLItemPhotosViewControlleriPhone.h"

#include <algorithm>

#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLPhotosContentHandler.h"
#include "app/content/VLPlaylistOperationHandler.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace {
constexpr unsigned long kPhotoScreenPhotosContentType = 3;
constexpr unsigned long kPhotoScreenSlideshowsContentType = 30;
constexpr unsigned long kPhotoScreenSlideshowContentType = 42;

// The item must not be null; a missing title gives empty text.
std::string photosTitleWithoutExtension(const std::shared_ptr<VLBaseItem>& item) {
    return pf::stringByDeletingPathExtension(item->title().value_or(""));
}
}  // namespace

// Run here because the base's destructor could no longer reach overrides of this class.
VLItemPhotosViewControlleriPhone::~VLItemPhotosViewControlleriPhone() {
    removeInitialObservers();
    cancelRequests();
}

void VLItemPhotosViewControlleriPhone::initWithNibName() {
    VLItemBaseViewControlleriPhone::initWithNibName();
    displayProxy()->setContentType(kPhotoScreenPhotosContentType);
    setFetchContentHandler(VLPhotosContentHandler::create());
}

void VLItemPhotosViewControlleriPhone::viewDidLoad() {
    VLItemBaseViewControlleriPhone::viewDidLoad();
    if (!isModal()) return;
    // Held weakly because the screen's own navigation item keeps the button and its closure; a
    // strong pointer would tie the screen to itself.
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
    navigationItem()->setLeftBarButtonItem(
        std::make_shared<pf::BarButtonItem>(VLLocalizedString("Cancel"), pf::BarButtonItemStyle::Plain, [weak] {
            if (auto s = std::dynamic_pointer_cast<VLItemPhotosViewControlleriPhone>(weak.lock())) s->onCancel(nullptr);
        }));
}

void VLItemPhotosViewControlleriPhone::viewWillAppear(bool animated) {
    VLItemBaseViewControlleriPhone::viewWillAppear(animated);
    VLItemListNeighbours::current()->setBrowseActiveControllerType(3);
}

void VLItemPhotosViewControlleriPhone::viewDidAppear(bool animated) {
    VLItemBaseViewControlleriPhone::viewDidAppear(animated);
    auto net = VLNetManager::sharedInstance();
    if (!net->shouldRefreshViewsAfterSuccesfullUploads) return;
    // The flag belongs to the shared network manager, so it is cleared as soon as it is seen: one
    // upload leads to one refresh, and the next appearance returns early.
    net->shouldRefreshViewsAfterSuccesfullUploads = false;
    VLDataManager::sharedInstance()->flushPlaylistLocal();
    net->wakeUpPing();
    clearPersistentDataShowingActivity(true);
    // Comes last, after the local playlist data and the persistent data have been cleared, so that
    // the list is not rebuilt from what was there before the upload.
    refreshView();
}

bool VLItemPhotosViewControlleriPhone::handleItemSelection(const std::shared_ptr<VLBaseItem>& item,
                                                           const std::optional<pf::IndexPath>& path,
                                                           const std::shared_ptr<pf::View>& view) {
    const unsigned long type = displayProxy()->contentType();
    if (isModal() && type == kPhotoScreenSlideshowsContentType &&
        std::dynamic_pointer_cast<VLMediaCategoryItem>(item)) {
        setReferenceItem(item);
        // The type changes before prepareScreenForDataChange(), which would otherwise drop the
        // slideshow just set as the reference.
        displayProxy()->setContentType(kPhotoScreenSlideshowContentType);
        prepareScreenForDataChange();
        // Set before the fetch, since photosPageArrived() looks at it to choose between showing a
        // page and collecting it.
        isFetchingForSaving = true;
        savingListingCount_ = 0;
        fetchFirstPage();
        return true;
    }
    if (isEditing()) return true;
    if (VLItemBaseViewControlleriPhone::handleItemSelection(item, path, view)) return true;
    // A screen that already has a reference is showing one group's contents, so it opens nothing
    // further. Only the three group lists 30, 31 and 32 go deeper.
    if (referenceItem() || (type != 30 && type != 31 && type != 32) || !item) return false;
    auto next = create<VLItemPhotosViewControlleriPhone>();
    // Each group list and its contents type lie 12 apart: 30 opens 42, 31 opens 43 and 32 opens
    // 44. These are the three types for which prepareScreenForDataChange() keeps the reference.
    next->displayProxy()->setContentType(type + 12);
    next->setReferenceItem(item);
    next->playlistHandlerDelegate = std::static_pointer_cast<VLPlaylistOperationHandlerDelegate>(self());
    pushDrillDownScreen(next, item);
    next->updateTitle();
    return true;
}

bool VLItemPhotosViewControlleriPhone::handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) {
    if (VLItemBaseViewControlleriPhone::handleAggregateItemSelection(item)) return true;
    if (!item || !isAggregateItem(item.get())) return false;
    // Row type 55, for example, opens list 30, the slideshows. The new screen gets no reference
    // item, and that is what lets a tap in it open a group.
    unsigned long next = 0;
    switch (item->contentType()) {
        case 54:
            next = 31;
            break;
        case 55:
            next = 30;
            break;
        case 56:
            next = 32;
            break;
        default:
            return false;
    }
    auto screen = create<VLItemPhotosViewControlleriPhone>();
    screen->displayProxy()->setContentType(next);
    screen->playlistHandlerDelegate = std::static_pointer_cast<VLPlaylistOperationHandlerDelegate>(self());
    pushDrillDownScreen(screen, item);
    return true;
}

VLContentFetchCompletionBlock VLItemPhotosViewControlleriPhone::completionBlock() {
    // A page that arrives after the screen is gone finds the weak pointer empty and is ignored.
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
    return [weak](const pf::Value& pageItems, const pf::Value& allItems, const pf::Value& sections, unsigned long total,
                  const pf::ErrorPtr& error) {
        if (auto s = std::dynamic_pointer_cast<VLItemPhotosViewControlleriPhone>(weak.lock()))
            s->photosPageArrived(pageItems, allItems, sections, total, error);
    };
}

void VLItemPhotosViewControlleriPhone::photosPageArrived(const pf::Value& pageItems, const pf::Value& allItems,
                                                         const pf::Value& sections, unsigned long total,
                                                         const pf::ErrorPtr& error) {
    if (error) {
        // Done for every failure, whether or not a save is running.
        prefetchHandler()->resetStatePrefetchFlags();
        if (isFetchingForSaving) {
            // A missing page would save the slideshow short or, when the loop restarts,
            // with its first pages twice: the save is given up and the user repeats it.
            isFetchingForSaving = false;
            // The next save must start from the shown list; a partly collected copy left here
            // would be taken as its beginning.
            dataHelper().setEditableDataSource(pf::Value());
            hideSpinner();
        } else if (activityOverlay() && isViewLoaded()) {
            // Outside a save, the activity overlay goes on the screen's view. isViewLoaded() is
            // asked before view() is used, as a failure can arrive while no view is loaded.
            view()->addSubview(activityOverlay());
        }
        showPageErrorOnce(error);
        return;
    }
    if (isFetchingForSaving) {
        setupAtSuccessfulFetch();
        if (activityOverlay()) activityOverlay()->setTag(0);
        // Only entries not yet taken may be passed on, because the receiving method appends them
        // without comparing.
        handleDataFetchForEditingPlaylistWithLastFetchedItems(entriesNotTakenForSaving(pageItems, allItems));
        return;
    }
    showPageKeepingTheEditableCopy(pageItems, allItems, sections, total);
}

// Called once for each page until none is left, then saves. The copy starts with the shown photos,
// each page is added behind them, and photoItems goes last: 30 shown, a last page of 20 and 2
// added photos make a list of 52 for editPlaylist().
void VLItemPhotosViewControlleriPhone::handleDataFetchForEditingPlaylistWithLastFetchedItems(const pf::Value& items) {
    if (!isFetchingForSaving) return;
    // True on the first turn only; after that the copy already holds the pages collected so far.
    if (!dataHelper().editableDataSource().array()) {
        const pf::Array* shown = dataHelper().dataSource().array();
        dataHelper().setEditableDataSource(pf::Value(shown ? *shown : pf::Array{}));
    }
    if (const pf::Array* page = items.array(); page && !page->empty()) {
        // The array is copied, extended and stored back, since the helper takes the editable list
        // as a whole value.
        pf::Array editable = *dataHelper().editableDataSource().array();
        editable.insert(editable.end(), page->begin(), page->end());
        dataHelper().setEditableDataSource(pf::Value(editable));
    }
    showSpinner();
    if (nextPageAvailable()) {
        // Leaves with isFetchingForSaving still set, which is what brings the next page back here.
        getNextPage();
        return;
    }
    isFetchingForSaving = false;
    auto slideshow = std::dynamic_pointer_cast<VLMediaCategoryItem>(referenceItem());
    if (!slideshow) {
        // Nothing to save: the spinner must not stay up.
        hideSpinner();
        return;
    }
    std::vector<std::shared_ptr<VLBaseItem>> all;
    // Entries of another class are left out of the list that is saved.
    for (const auto& entry : *dataHelper().editableDataSource().array())
        if (auto item = entry.objectAs<VLBaseItem>()) all.push_back(std::move(item));
    all.insert(all.end(), photoItems.begin(), photoItems.end());
    const auto& handler = operationPerformer()->playlistOperationHandler();
    if (!handler) return;
    handler->setContentType(displayProxy()->contentType());
    handler->editPlaylist(slideshow, all, playlistOperationCompletionBlock());
}

void VLItemPhotosViewControlleriPhone::handleDataEditingWithChanges() {
    startSavingTheEditedList();
}

void VLItemPhotosViewControlleriPhone::prepareScreenForDataChange() {
    VLItemBaseViewControlleriPhone::prepareScreenForDataChange();
    const unsigned long type = displayProxy()->contentType();
    // 42, 43 and 44 show the contents of one group and need to know which. For any other type an
    // old reference would stay behind and stop handleItemSelection() from opening groups.
    if (type != 42 && type != 43 && type != 44) setReferenceItem(nullptr);
}

bool VLItemPhotosViewControlleriPhone::handlePlaylistOperationCompletion(long type) {
    auto slideshow = std::dynamic_pointer_cast<VLMediaCategoryItem>(referenceItem());
    // The text describes the result of the change and isShared() the state before it, so a
    // slideshow that was shared gets the "Only you" hint.
    if (type == 3 && slideshow)
        showListHint(slideshow->isShared() ? "Only you can edit slideshow %@." : "All users can edit slideshow %@.",
                     photosTitleWithoutExtension(slideshow));
    return endListOperation(type, kPhotoScreenSlideshowContentType, kPhotoScreenSlideshowsContentType);
}

bool VLItemPhotosViewControlleriPhone::handlePlaylistOperationFailureForError(const pf::ErrorPtr& error, long type) {
    // Only the change of edit permission, type 3, is handled here; the base deals with every other
    // failure.
    if (type != 3) return VLItemBaseViewControlleriPhone::handlePlaylistOperationFailureForError(error, type);
    auto slideshow = std::dynamic_pointer_cast<VLMediaCategoryItem>(referenceItem());
    // Having no slideshow is passed on as nullopt and not as an empty name.
    return endFailedEditPermissionChange(slideshow ? std::optional(photosTitleWithoutExtension(slideshow))
                                                   : std::nullopt);
}

void VLItemPhotosViewControlleriPhone::onCancel(const pf::ObjectPtr& sender) {
    (void)sender;
    // Tells observers that adding to an existing slideshow was given up. The photos in photoItems
    // are not sent on this path.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLPhotoPlaylistAddToExistingCanceledNotification);
    dismiss();
}
