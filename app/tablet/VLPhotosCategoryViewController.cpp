/*
 * Runs the photo screens, from the list of photos to the content of one group, in a single class
 * told apart by content type. A tap on a group or an aggregate item pushes another instance,
 * configured before the push and linked back through the playlist handler delegate. A finished
 * slideshow operation goes up that link first and then refreshes or resets this screen. Fetches
 * report through the block from completionBlock(), which holds the screen weakly.
 */
#include "app/tablet/VLPhotosCategoryViewController.h"

#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLPhotosContentHandler.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/netmanager/VLNetManager.h"
#include "app/tablet/VLMainViewController.h"

namespace {

constexpr long kPhotosActiveType = 3;
constexpr long kPhotosEditPermissionOperation = 3;

}  // namespace

void VLPhotosCategoryViewController::setupAfterCreation() {
    VLCategoryViewController::setupAfterCreation();
    // Type 3 is only the starting point: pushPhotos() overwrites it on the new screen before that
    // screen is pushed.
    displayProxy()->setContentType(3);
    setFetchContentHandler(VLPhotosContentHandler::create());
}

VLPhotosCategoryViewController::~VLPhotosCategoryViewController() {
    removeInitialObservers();
    cancelRequests();
}

void VLPhotosCategoryViewController::viewWillAppear(bool animated) {
    VLCategoryViewController::viewWillAppear(animated);
    // A screen pushed for an aggregate item gets no delegate from pushPhotos(), so the current
    // main controller stands in for it.
    if (auto root = delegate() ? delegate() : VLMainViewController::current())
        root->setActiveControllerType(kPhotosActiveType);
}

void VLPhotosCategoryViewController::viewDidAppear(bool animated) {
    VLCategoryViewController::viewDidAppear(animated);
    auto net = VLNetManager::sharedInstance();
    if (!net->shouldRefreshViewsAfterSuccesfullUploads) return;
    // Cleared before the refresh, so one round of uploads leads to one refresh, by whichever photo
    // screen appears first.
    net->shouldRefreshViewsAfterSuccesfullUploads = false;
    VLDataManager::sharedInstance()->flushPlaylistLocal();
    net->wakeUpPing();
    clearPersistentDataShowingActivity(true);
    refreshView();
}

void VLPhotosCategoryViewController::pushPhotos(unsigned long contentType, const std::shared_ptr<VLBaseItem>& tapped) {
    auto next = create();
    next->displayProxy()->setContentType(contentType);
    next->setReferenceItem(tapped);
    next->setPlaylistHandlerDelegate(std::static_pointer_cast<VLPhotosCategoryViewController>(strongSelf()));
    // The delegate is passed on only with a tapped group; the aggregate path calls this with a
    // null item and leaves it unset.
    if (tapped) next->setDelegate(delegate());
    pushCategoryScreen(next, tapped);
}

bool VLPhotosCategoryViewController::handleItemSelection(const std::shared_ptr<VLBaseItem>& item,
                                                         const std::optional<pf::IndexPath>& path,
                                                         const std::shared_ptr<pf::View>& view) {
    // While a slideshow is edited a tap neither plays nor opens.
    if (isEditing()) return true;
    // The base gets the tap first, and only what it leaves unhandled can open a group. A screen
    // that already has a reference item shows one group's content, so nothing deeper opens from
    // it.
    if (VLCategoryViewController::handleItemSelection(item, path, view)) return true;
    const unsigned long type = displayProxy()->contentType();
    if (!item || type == 3 || referenceItem()) return false;
    if (type == 30 || type == 31 || type == 32) {
        // The group types and their detail types lie 12 apart: 30 opens 42, 31 opens 43 and 32
        // opens 44.
        pushPhotos(type + 12, item);
        return true;
    }
    return false;
}

bool VLPhotosCategoryViewController::handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) {
    if (VLCategoryViewController::handleAggregateItemSelection(item)) return true;
    if (!item || !isAggregateItem(item.get())) return false;
    // The aggregate types do not run parallel to the lists they open: 54 leads to 31 and 55 to 30,
    // so no fixed offset would do here.
    switch (item->contentType()) {
        case 54:
            pushPhotos(31, nullptr);
            return true;
        case 55:
            pushPhotos(30, nullptr);
            return true;
        case 56:
            pushPhotos(32, nullptr);
            return true;
        default:
            return false;
    }
}

VLContentFetchCompletionBlock VLPhotosCategoryViewController::completionBlock() {
    // A fetch may finish after the screen is gone. The weak pointer keeps the block from
    // prolonging the screen's life, and a late result is then dropped.
    std::weak_ptr<VLCategoryViewController> weak = strongSelf();
    return [weak](const pf::Value& page, const pf::Value& all, const pf::Value& sections, unsigned long total,
                  const pf::ErrorPtr& error) {
        if (auto screen = std::static_pointer_cast<VLPhotosCategoryViewController>(weak.lock())) {
            screen->handleMediaListCompletion(page, all, sections, static_cast<long>(total), error, true);
        }
    };
}

void VLPhotosCategoryViewController::prepareScreenForDataChange() {
    VLCategoryViewController::prepareScreenForDataChange();
    const unsigned long type = displayProxy()->contentType();
    // Only the detail types 42, 43 and 44 need their group to fetch again; for other types a
    // leftover reference would make handleItemSelection() refuse to open groups.
    if (type != 42 && type != 43 && type != 44) setReferenceItem(nullptr);
}

std::shared_ptr<VLBaseItem> VLPhotosCategoryViewController::editedListReference() const {
    // Null when there is no reference item or when it is not a media category item.
    return std::dynamic_pointer_cast<VLMediaCategoryItem>(referenceItem());
}

bool VLPhotosCategoryViewController::handlePlaylistOperationCompletion(long type) {
    if (type == kPhotosEditPermissionOperation) {
        showEditPermissionHint("Only you can edit slideshow %@.", "All users can edit slideshow %@.");
    }
    // The screen above hears of the change first, whatever this one does next; its own result is
    // ignored.
    if (auto above = playlistHandlerDelegate()) above->handlePlaylistOperationCompletion(type);
    const unsigned long filtering = displayProxy()->filteringContentType();
    if (filtering == 42 && isVisible()) {
        handlePlaylistOperationCompletionReturn();
        return true;
    }
    // What is left here is any type but 30, including a 42 that is off screen: the selection is
    // reset and nothing is fetched again.
    if (filtering != 30) {
        hideSpinner();
        flushSelectionsAndReturnToDefault();
        return true;
    }
    // The list of slideshows itself has changed, so its stored data is dropped. A visible screen
    // carries on at once, a hidden one only marks itself due for a refresh.
    clearPersistentDataShowingActivity(true);
    flushSelectionsAndReturnToDefault();
    if (isVisible()) {
        handlePlaylistOperationCompletionReturn();
    } else {
        setDatasourceShouldRefresh(true);
    }
    return true;
}

bool VLPhotosCategoryViewController::handlePlaylistOperationFailureForError(const pf::ErrorPtr& error, long type) {
    // Only the edit permission operation has its own failure hint; other failures keep the base's
    // handling.
    if (type != kPhotosEditPermissionOperation) {
        return VLCategoryViewController::handlePlaylistOperationFailureForError(error, type);
    }
    showEditPermissionFailureHint();
    hideSpinner();
    flushSelectionsAndReturnToDefault();
    return true;
}
