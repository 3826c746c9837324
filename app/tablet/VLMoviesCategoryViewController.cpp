/*
 * Runs the tablet's video screens, with the display proxy's content type deciding what a screen
 * lists and what a tap on it does. The base class gets each tap first; what it leaves unhandled
 * either plays a video or opens another instance of this class with a new content type. A flag set
 * from outside makes the next successful fetch run the play-a-video lesson, which depends on the
 * fetched items and their table rows.
 */
#include "app/tablet/VLMoviesCategoryViewController.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLVideoContentHandler.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions.h"
#include "app/phone/VLThumbnailCell.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLTabletNeighbours.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLTableIndexView.h"

namespace {

constexpr long kMoviesActiveType = 1;
/// The notification action that opens the open-notifications lesson.
constexpr long kMoviesOpenNotificationsAction = 23;

}  // namespace

void VLMoviesCategoryViewController::setupAfterCreation() {
    VLCategoryViewController::setupAfterCreation();
    // This is only the starting type: pushVideos puts its own over it on the screens it creates.
    displayProxy()->setContentType(1);
    setFetchContentHandler(VLVideoContentHandler::create());
}

void VLMoviesCategoryViewController::viewWillAppear(bool animated) {
    VLCategoryViewController::viewWillAppear(animated);
    // Without a delegate the current main controller is told instead; with neither, the active
    // type is not reported.
    if (auto root = delegate() ? delegate() : VLMainViewController::current())
        root->setActiveControllerType(kMoviesActiveType);
}

// The type and the reference item are set before the push, so the new screen already knows what it
// shows when it goes up. The tapped item is null when the push comes from an aggregate row.
void VLMoviesCategoryViewController::pushVideos(unsigned long contentType, const std::shared_ptr<VLBaseItem>& tapped) {
    auto next = create();
    next->displayProxy()->setContentType(contentType);
    next->setReferenceItem(tapped);
    pushCategoryScreen(next, tapped);
}

bool VLMoviesCategoryViewController::handleItemSelection(const std::shared_ptr<VLBaseItem>& item,
                                                         const std::optional<pf::IndexPath>& path,
                                                         const std::shared_ptr<pf::View>& view) {
    if (VLCategoryViewController::handleItemSelection(item, path, view)) return true;
    // In any action bar state but 0 the tap is reported as unhandled, so nothing plays and nothing
    // is pushed.
    if (!item || sharedActionBarProxy()->actionBarState() != 0) return false;
    playDispatcher()->setPlaylistPlay(false);
    switch (displayProxy()->contentType()) {
        case 1:
        case 36:
        case 39:
        case 40:
        case 41: {
            auto video = std::dynamic_pointer_cast<VLVideoItem>(item);
            if (!video) return false;
            // A frame is expressed in its superview's coordinates, so the conversion has to start
            // from the superview. A view without one leaves the last content rectangle as it was.
            if (view && view->superview()) {
                setLastContentRect(view->superview()->convertRectToView(view->frame(), viewIfLoaded().get()));
            }
            playDispatcher()->playThroughVorrelVideo(video, view);
            return true;
        }
        // The list types and the types they open do not run in the same order: 33 opens 40, 34
        // opens 39 and 35 opens 41. All three targets are in the playing group above, so the next
        // tap plays.
        case 33:
            pushVideos(40, item);
            return true;
        case 34:
            pushVideos(39, item);
            return true;
        case 35:
            pushVideos(41, item);
            return true;
        default:
            return false;
    }
}

bool VLMoviesCategoryViewController::handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) {
    if (VLCategoryViewController::handleAggregateItemSelection(item)) return true;
    if (!item || !isAggregateItem(item.get())) return false;
    // The choice depends on the row's own type, not the screen's. A row of type 46 opens a type 34
    // list, where a tap opens type 39, while 49 goes straight to type 36, whose items play.
    switch (item->contentType()) {
        case 46:
            pushVideos(34, nullptr);
            return true;
        case 47:
            pushVideos(33, nullptr);
            return true;
        case 48:
            pushVideos(35, nullptr);
            return true;
        case 49:
            pushVideos(36, nullptr);
            return true;
        default:
            return false;
    }
}

void VLMoviesCategoryViewController::handleDataAfterSucessfulFetch() {
    // The base class deals with the fetch first, because the lesson reads the data helper's items
    // and the table's row rectangles.
    VLCategoryViewController::handleDataAfterSucessfulFetch();
    if (!shouldShowPlayAVideoLesson_) return;
    showPlayAVideoLesson();
    // Once per request, whether or not an item was found.
    shouldShowPlayAVideoLesson_ = false;
}

void VLMoviesCategoryViewController::showPlayAVideoLesson() {
    auto api = VLAPIVersionsManager::sharedInstance();
    // Support for any one of the three groupings moves the lesson from section 0 to section 1. The
    // rectangle and the item below must both come from this same section.
    const long section =
        api->isVideoAlbumsSupported() || api->isVideoGenresSupported() || api->isVideoYearsSupported() ? 1 : 0;
    auto table = tableView();
    auto app = VLAppDelegateProvider::current();
    auto target = app ? app->currentViewController() : nullptr;
    pf::Rect frame{};
    const long style = displayProxy()->listStyle();
    if (table && (style == VLListStyleList || style == VLListStyleThumbnails)) {
        const pf::IndexPath first{section, 0};
        pf::Rect inScreen{};
        if (style == VLListStyleList) {
            // If the row has no thumbnail cell, the rectangle stays zero and the lesson still goes
            // ahead with it.
            inScreen = table->convertRectToView(table->rectForRowAtIndexPath(first), viewIfLoaded().get());
        } else if (auto cell = std::dynamic_pointer_cast<VLThumbnailCell>(table->cellForRowAtIndexPath(first))) {
            inScreen = cell->convertRectToView(cell->getCoordonatesOfFirstThumbnailSuperViewCoordSystem(),
                                               viewIfLoaded().get());
        }
        // The target controller lays out in its own view, so the rectangle is converted once more.
        // It stays in this screen's coordinates when either view is not loaded.
        frame = target && target->viewIfLoaded() && viewIfLoaded()
                    ? viewIfLoaded()->convertRectToView(inScreen, target->viewIfLoaded().get())
                    : inScreen;
    }
    const auto items = dataHelper().currentDataSourceItemsWithRange({0, 2}, section);
    if (!items || items->empty()) return;
    auto item = items->front().objectAs<VLBaseItem>();
    // With no item or no URL the lesson is neither shown nor marked complete, yet the caller still
    // clears the request.
    if (!item || !item->url()) return;
    auto neighbours = tabletNeighbours();
    if (isMossvaleVideoURL(*item->url())) {
        neighbours->presentPlayAVideoLesson(target, frame);
        return;
    }
    // When the first video is not the one the lesson is about, the lesson counts as done and the
    // user is sent on to the next action.
    neighbours->markPlayAVideoLessonComplete();
    neighbours->redirectForNotificationAction(kMoviesOpenNotificationsAction,
                                              app ? app->gettingStartedViewController() : nullptr);
}

void VLMoviesCategoryViewController::handleRefreshAtViewAppear() {
    // The early return leaves the refresh flag set, so a later appearance can still refresh.
    if (datasourceShouldRefresh() && playDispatcher()->currentVideoItem()) {
        // A refresh under a playing video waits for the video to end.
        if (auto overlay = activityOverlay(); overlay && overlay->superview()) overlay->removeFromSuperview();
        return;
    }
    VLCategoryViewController::handleRefreshAtViewAppear();
}

void VLMoviesCategoryViewController::prepareScreenForDataChange() {
    VLCategoryViewController::prepareScreenForDataChange();
    sharedActionBarProxy()->layoutForState(0);
    if (auto index = indexView()) index->setHidden(!isTableIndexEnabled());
    const unsigned long type = displayProxy()->contentType();
    // These four types keep their reference item; for 39, 40 and 41 it is the row they were opened
    // from. A screen switched from 40 to 1 drops it.
    if (type != 36 && type != 39 && type != 40 && type != 41) setReferenceItem(nullptr);
}
