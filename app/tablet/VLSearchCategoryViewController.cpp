/*
 * Shows search results and opens the screen that fits a tapped group. The kind of result comes
 * from the main controller's search type, which performSearchScreenSetup() copies into the
 * filtering type; taps, refreshes and playlist changes then branch on that filter. A screen pushed
 * from here gets this one as its playlist handler and forwarding delegate, so changes made further
 * down find their way back to the results.
 */
#include "app/tablet/VLSearchCategoryViewController.h"

#include "app/content/VLContentHandler.h"
#include "app/content/VLDisplayProxy.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/tablet/VLDocumentsCategoryViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLMoviesCategoryViewController.h"
#include "app/tablet/VLMusicCategoryViewController.h"
#include "app/tablet/VLPhotosCategoryViewController.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr long kSearchResultsActiveType = 9;

// The detail types: a search from one of their screens keeps the results' kind.
bool searchIsDetailType(unsigned long type) {
    for (unsigned long t : {13UL, 15UL, 17UL, 19UL, 21UL, 26UL, 36UL, 38UL, 39UL, 40UL, 41UL, 42UL, 43UL, 44UL}) {
        if (t == type) return true;
    }
    return false;
}

unsigned long searchRootContentType() {
    auto main = VLMainViewController::current();
    // Type 0 stands for having no main controller to ask.
    return main ? main->searchContentType() : 0;
}

// Returns the base pointer so that the switch in handleItemSelection() can keep any of the screens
// in one variable.
template <class T>
std::shared_ptr<VLCategoryViewController> searchResultScreen() {
    return VLCategoryViewController::create<T>();
}

}  // namespace

// The argument is ignored: results get no index strip whatever the page size.
bool VLSearchCategoryViewController::isTableIndexEnabledTakingPageSizeIntoAccount(bool) {
    return false;
}

void VLSearchCategoryViewController::performSearchScreenSetup() {
    const unsigned long type = searchRootContentType();
    auto proxy = displayProxy();
    // A detail type leaves the filter alone. Otherwise the new type is compared with the old
    // filter before overwriting it, because the comparison decides whether the data is stale:
    // going from 14 to 16 marks a refresh, searching 14 again does not by itself.
    if (!searchIsDetailType(type)) {
        if (type != 13 && type != proxy->filteringContentType()) setDatasourceShouldRefresh(true);
        proxy->setFilteringContentType(type);
    }
    sharedActionBarProxy()->returnToDefault();
    const long stored = currentListStyleFOrContentType(type);
    // The style is looked up by the root's search type and applied only if it differs, which
    // spares the update calls when nothing changes.
    if (stored != proxy->listStyle()) proxy->setListStylePerformUpdateCalls(stored, true);
}

void VLSearchCategoryViewController::setAppropriateTitle() {
    displayProxy()->setFilteringContentType(searchRootContentType());
    updateTitle();
}

void VLSearchCategoryViewController::viewDidLoad() {
    VLCategoryViewController::viewDidLoad();
    updateLayoutSpecificLook();
    sharedActionBarProxy()->layoutForState(0);
    setAppropriateTitle();
}

void VLSearchCategoryViewController::handleRefreshAtViewAppear() {
    // Nothing is dropped or fetched unless a refresh was marked as due.
    if (!datasourceShouldRefresh()) return;
    if (playDispatcher() && playDispatcher()->currentVideoItem()) {
        // Under a playing video the refresh waits, still due.
        if (auto overlay = activityOverlay(); overlay && overlay->superview()) overlay->removeFromSuperview();
        return;
    }
    // The handler's stored items go before the base refreshes, so results of the previous search
    // are not mixed with the new ones.
    if (fetchContentHandler()) fetchContentHandler()->removePersistentItemsSpecificForContentHandler();
    VLCategoryViewController::handleRefreshAtViewAppear();
}

void VLSearchCategoryViewController::showSpinner() {
    auto overlay = activityOverlay();
    // With no overlay, or before the view is loaded, there is nothing to show the spinner in and
    // the call does nothing.
    if (!overlay || !isViewLoaded()) return;
    overlay->setStyle(kSearchingOverlayStyle);
    overlay->showActivityOverlayInView(view(), VLLocalizedString(kSearchingTitle));
}

bool VLSearchCategoryViewController::handlePlaylistOperationCompletion(long type) {
    // The screen above is told before this one touches its own data, and its result does not
    // matter here.
    if (auto above = playlistHandlerDelegate()) above->handlePlaylistOperationCompletion(type);
    const unsigned long filtering = displayProxy()->filteringContentType();
    if (filtering == 14 || filtering == 30) {
        // A changed playlist or slideshow changes the results: ask again.
        clearPersistentDataShowingActivity(true);
        flushSelectionsAndReturnToDefault();
        if (isVisible()) {
            fetchFirstPage();
        } else {
            // Off screen, the fetch is put off: the mark is picked up by
            // handleRefreshAtViewAppear().
            setDatasourceShouldRefresh(true);
        }
    } else {
        hideSpinner();
        flushSelectionsAndReturnToDefault();
    }
    return true;
}

void VLSearchCategoryViewController::viewWillAppear(bool animated) {
    VLCategoryViewController::viewWillAppear(animated);
    if (auto main = VLMainViewController::current()) main->setActiveControllerType(kSearchResultsActiveType);
}

bool VLSearchCategoryViewController::handleItemSelection(const std::shared_ptr<VLBaseItem>& item,
                                                         const std::optional<pf::IndexPath>& path,
                                                         const std::shared_ptr<pf::View>& view) {
    // The base handles what it can first; only an unhandled tap on an item goes on to open a
    // group.
    if (VLCategoryViewController::handleItemSelection(item, path, view)) return true;
    if (!item) return false;
    std::shared_ptr<VLCategoryViewController> next;
    unsigned long type = 0;
    switch (displayProxy()->filteringContentType()) {
        case 14:
        case 16:
        case 18:
        case 20:
            next = searchResultScreen<VLMusicCategoryViewController>();
            // The music group types are each followed by their detail type: 14 opens 15, 16 opens
            // 17, 18 opens 19 and 20 opens 21.
            type = displayProxy()->filteringContentType() + 1;
            break;
        case 30:
            next = searchResultScreen<VLPhotosCategoryViewController>();
            type = 42;
            break;
        case 31:
            next = searchResultScreen<VLPhotosCategoryViewController>();
            type = 43;
            break;
        case 32:
            next = searchResultScreen<VLPhotosCategoryViewController>();
            type = 44;
            break;
        // The video groups follow no fixed offset, so they are spelled out: 33 opens 40, 34 opens
        // 39 and 35 opens 41.
        case 33:
            next = searchResultScreen<VLMoviesCategoryViewController>();
            type = 40;
            break;
        case 34:
            next = searchResultScreen<VLMoviesCategoryViewController>();
            type = 39;
            break;
        case 35:
            next = searchResultScreen<VLMoviesCategoryViewController>();
            type = 41;
            break;
        case 37:
            next = searchResultScreen<VLDocumentsCategoryViewController>();
            type = 38;
            break;
        default:
            // Single items end here unhandled, so past the switch there is a screen to push.
            return false;
    }
    next->setDelegate(delegate());
    next->setReferenceItem(item);
    // One pointer serves both links below: playlist results return to this screen, and so does
    // what the new screen forwards.
    auto me = std::dynamic_pointer_cast<VLSearchCategoryViewController>(shared_from_this());
    next->setPlaylistHandlerDelegate(me);
    next->setForwardingDelegate(me);
    // The type replaces the one the screen was created with, and has to be in place before the
    // push puts the screen to work.
    next->displayProxy()->setContentType(type);
    if (auto nav = navigationController()) nav->pushViewController(next, true);
    return true;
}
