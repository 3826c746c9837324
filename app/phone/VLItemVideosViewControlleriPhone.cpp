/*
 * Lists videos and their categories on a reusable screen chosen by a numeric content type, pushing
 * a new instance for each step down and handing a tapped video to the play dispatcher. After a
 * fetch it can also run a one-time lesson that points at the first video in the list. A refresh
 * that falls due while a video is in its play flow is put off and looked at again on the main
 * queue.
 */
#include "app/phone/VLItemVideosViewControlleriPhone.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLVideoContentHandler.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLNotificationCentreServices.h"
#include "app/notifications/VLRedirectionHandler.h"
#include "app/phone/VLThumbnailCell.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "platform/foundation/DispatchQueue.h"

namespace {
constexpr unsigned long kVideoScreenVideosContentType = 1;
constexpr long kVideoScreenPlayAVideoNotificationType = 9;
constexpr long kVideoScreenOpenNotificationsAction = 23;

// The types whose rows are videos to be played. 39, 40 and 41 are one category's videos, opened
// from 34, 33 and 35; a tap in those three opens a list instead.
bool videosPlaysItsItems(unsigned long type) {
    return type == 1 || type == 36 || type == 39 || type == 40 || type == 41;
}
}  // namespace

void VLItemVideosViewControlleriPhone::initWithNibName() {
    VLItemBaseViewControlleriPhone::initWithNibName();
    displayProxy()->setContentType(kVideoScreenVideosContentType);
    setFetchContentHandler(VLVideoContentHandler::create());
}

void VLItemVideosViewControlleriPhone::viewWillAppear(bool animated) {
    VLItemBaseViewControlleriPhone::viewWillAppear(animated);
    VLItemListNeighbours::current()->setBrowseActiveControllerType(1);
}

void VLItemVideosViewControlleriPhone::viewDidAppear(bool animated) {
    VLItemBaseViewControlleriPhone::viewDidAppear(animated);
    VLPelloranConnectionManager::sharedInstance()->setShouldAutoNavigate(false);
}

void VLItemVideosViewControlleriPhone::handleDataAfterSucessfulFetch() {
    VLItemBaseViewControlleriPhone::handleDataAfterSucessfulFetch();
    // Comes after the base has handled the fetched data, because the lesson looks up the first
    // video and its cell in the table.
    if (shouldShowPlayAVideoLesson) showPlayAVideoLesson();
}

// Finds the first video and where it is on screen, then shows the lesson over it. If that video's
// address does not pass isMossvaleVideoURL(), the lesson is marked as completed and the user is
// redirected instead.
void VLItemVideosViewControlleriPhone::showPlayAVideoLesson() {
    auto api = VLAPIVersionsManager::sharedInstance();
    // The videos are looked for in section 1 if the server supports at least one of the four
    // groupings, and in section 0 if it supports none.
    const long section = api->isVideoAlbumsSupported() || api->isVideoGenresSupported() ||
                                 api->isVideoYearsSupported() || api->isHomeVideosSupported()
                             ? 1
                             : 0;
    // An empty rectangle stands for "no cell found" and is passed on as it is.
    pf::Rect cutOut{};
    auto delegate = VLAppDelegateProvider::current();
    auto current = delegate ? delegate->currentViewController() : nullptr;
    const pf::IndexPath first{section, 0};
    // The section and its rows are checked before the cell is asked for, since the list may be
    // empty or have fewer sections than expected.
    if (tableView() && section < tableView()->numberOfSections() && tableView()->numberOfRowsInSection(section) > 0) {
        auto cell = tableView()->cellForRowAtIndexPath(first);
        const long style = displayProxy()->listStyle();
        if (style == 1) {
            // In style 1 a cell holds several thumbnails, so only the first one is cut out; in
            // style 2 the whole cell is.
            if (auto thumbnails = std::dynamic_pointer_cast<VLThumbnailCell>(cell))
                cutOut = thumbnails->getCoordonatesOfFirstThumbnailSuperViewCoordSystem();
        } else if (style == 2 && cell) {
            cutOut = cell->frame();
        }
        // An empty rectangle is not converted: moving it to the other view's coordinates could
        // give it an origin, and it would no longer read as empty.
        if (current && current->view() && cutOut != pf::Rect{})
            cutOut = view()->convertRectToView(cutOut, current->view().get());
    }
    std::shared_ptr<VLBaseItem> video;
    // Up to two items are asked for but only the first is used. A null or empty result leaves
    // video null.
    if (auto items = dataHelper().currentDataSourceItemsWithRange(pf::Range{0, 2}, section); items && !items->empty())
        video = items->front().objectAs<VLBaseItem>();
    if (!video) {
        // An empty list: nothing to point at, nothing done.
    } else if (isMossvaleVideoURL(video->url().value_or(""))) {
        presentPlayAVideoControllerWithFrameOfCutOut(std::dynamic_pointer_cast<pf::ViewController>(self()), cutOut);
    } else {
        VLNotificationCentre()->markNotificationAsCompleted(kVideoScreenPlayAVideoNotificationType, true);
        if (delegate)
            if (auto redirection = delegate->redirectionHandler())
                redirection->redirectForNotificationAction(kVideoScreenOpenNotificationsAction,
                                                           delegate->gettingStartedViewController());
    }
    // Cleared on every path, the empty list included, so later fetches do not bring the lesson up
    // again.
    shouldShowPlayAVideoLesson = false;
}

void VLItemVideosViewControlleriPhone::handleRefreshAtViewAppear() {
    if (!datasourceShouldRefresh()) return;
    if (playDispatcher() && playDispatcher()->currentVideoItem()) {
        // A video in its play flow keeps the refresh due. The movie screen
        // leaves as its movie finishes, before the handler ends the flow in
        // that same notification: looked at again once it has, the list
        // that appearing emptied is fetched instead of staying empty.
        if (activityOverlay()) activityOverlay()->removeFromSuperview();
        std::weak_ptr<VLItemVideosViewControlleriPhone> weak =
            std::static_pointer_cast<VLItemVideosViewControlleriPhone>(self());
        // Queued on the main queue, so it runs only after the current notification and its other
        // observers are done.
        pf::DispatchQueue::main().async([weak] {
            auto screen = weak.lock();
            // Everything is tested again because the screen may have been closed, hidden or
            // refreshed in the meantime.
            if (!screen || !screen->isVisible() || !screen->datasourceShouldRefresh()) return;
            // If the video is still in its flow, nothing more is queued, so this cannot repeat
            // itself. The refresh stays due for the next appearance.
            if (screen->playDispatcher() && screen->playDispatcher()->currentVideoItem()) return;
            // No video is current any more, so this second call passes the test above and reaches
            // the base's refresh.
            screen->handleRefreshAtViewAppear();
        });
        return;
    }
    VLItemBaseViewControlleriPhone::handleRefreshAtViewAppear();
}

void VLItemVideosViewControlleriPhone::prepareScreenForDataChange() {
    VLItemBaseViewControlleriPhone::prepareScreenForDataChange();
    if (sharedOrOwnActionBarProxy()) sharedOrOwnActionBarProxy()->layoutForState(0);
    if (indexView() && !isTableIndexEnabled()) indexView()->setHidden(true);
    const unsigned long type = displayProxy()->contentType();
    // 36, 39, 40 and 41 keep their reference item; for other types it would be left over from an
    // earlier list.
    if (type != 36 && type != 39 && type != 40 && type != 41) setReferenceItem(nullptr);
}

bool VLItemVideosViewControlleriPhone::handleItemSelection(const std::shared_ptr<VLBaseItem>& item,
                                                           const std::optional<pf::IndexPath>& path,
                                                           const std::shared_ptr<pf::View>& view) {
    if (VLItemBaseViewControlleriPhone::handleItemSelection(item, path, view)) return true;
    auto category = std::dynamic_pointer_cast<VLMediaCategoryItem>(item);
    if (!category) return false;
    const unsigned long type = displayProxy()->contentType();
    // On a playing type the tap counts as handled even when the item is not a VLVideoItem, so it
    // never falls through to opening a list.
    if (videosPlaysItsItems(type)) {
        if (auto video = std::dynamic_pointer_cast<VLVideoItem>(item))
            playDispatcher()->playThroughVorrelVideo(video, view);
        return true;
    }
    // The numbers have no common offset, unlike the photo types, so each pair is written out: 33
    // opens 40, 34 opens 39 and 35 opens 41. Zero means there is nothing to open.
    unsigned long next = 0;
    if (type == 33) next = 40;
    if (type == 34) next = 39;
    if (type == 35) next = 41;
    if (!next) return false;
    auto screen = create<VLItemVideosViewControlleriPhone>();
    screen->displayProxy()->setContentType(next);
    screen->setReferenceItem(item);
    pushDrillDownScreen(screen, item);
    return true;
}

bool VLItemVideosViewControlleriPhone::handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) {
    if (VLItemBaseViewControlleriPhone::handleAggregateItemSelection(item)) return true;
    if (!item || !isAggregateItem(item.get())) return false;
    // Rows 46, 47 and 48 open category lists that need one more tap, while 49 opens 36, whose
    // items play at once. Row 46, for example, opens 34, a category there opens 39, and a video in
    // 39 plays.
    unsigned long next = 0;
    switch (item->contentType()) {
        case 46:
            next = 34;
            break;
        case 47:
            next = 33;
            break;
        case 48:
            next = 35;
            break;
        case 49:
            next = 36;
            break;
        default:
            return false;
    }
    auto screen = create<VLItemVideosViewControlleriPhone>();
    // No reference item is set, as the list covers a whole grouping and not one category.
    screen->displayProxy()->setContentType(next);
    pushDrillDownScreen(screen, item);
    return true;
}
