/*
 * Configures the base item list for recents and keeps it current. Setup installs the recents
 * handler and registers for the recently-played notification. Each notification either refreshes
 * the list at once or, under the documents filter, sets a flag that viewDidAppear uses up after
 * the viewer has closed.
 */
#include "app/phone/VLRecentlyViewedViewControlleriPhone.h"

#include "app/content/VLRecentsContentHandler.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/NotificationCenter.h"

namespace {
constexpr unsigned long kRecentScreenRecentsContentType = 12;
constexpr unsigned long kRecentScreenRecentDocumentsFilter = 4;
}  // namespace

VLRecentlyViewedViewControlleriPhone::~VLRecentlyViewedViewControlleriPhone() {
    cancelRequests();
}

void VLRecentlyViewedViewControlleriPhone::initWithNibName() {
    VLItemBaseViewControlleriPhone::initWithNibName();
    displayProxy()->setContentType(kRecentScreenRecentsContentType);
    setFetchContentHandler(VLRecentsContentHandler::create());
    // Paging in both directions and prefetching are all turned off, so the first page is the whole
    // list.
    nextPageFetchingEnabled = false;
    previousPageFetchingEnabled = false;
    prefetchHandler()->setIsPrefetchEnabled(false);
    displayProxy()->setFilteringContentType(1);
    // The observer captures the screen weakly, so the registration does not keep it alive. Once
    // the screen is gone, the lock gives null and a late notification is ignored.
    std::weak_ptr<VLItemBaseViewControlleriPhone> weak = self();
    pf::NotificationCenter::defaultCenter()->addObserver(
        self(),
        [weak](const pf::Notification& n) {
            if (auto s = std::dynamic_pointer_cast<VLRecentlyViewedViewControlleriPhone>(weak.lock()))
                s->recentlyViewedListUpdated(n);
        },
        kVLMarkAsRecentlyPlayedNotification);
}

void VLRecentlyViewedViewControlleriPhone::viewWillAppear(bool animated) {
    VLItemBaseViewControlleriPhone::viewWillAppear(animated);
    VLItemListNeighbours::current()->setBrowseActiveControllerType(8);
}

void VLRecentlyViewedViewControlleriPhone::viewDidAppear(bool animated) {
    VLItemBaseViewControlleriPhone::viewDidAppear(animated);
    // Several notifications received while a document is open only set the same flag, so they cost
    // one refresh here.
    if (displayProxy()->filteringContentType() == kRecentScreenRecentDocumentsFilter &&
        shouldRefreshAfterDocumentView) {
        refreshView();
        shouldRefreshAfterDocumentView = false;
    }
}

void VLRecentlyViewedViewControlleriPhone::recentlyViewedListUpdated(const pf::Notification& notification) {
    (void)notification;
    // A document just viewed from here would be pulled from under its viewer.
    if (displayProxy()->filteringContentType() == kRecentScreenRecentDocumentsFilter) {
        shouldRefreshAfterDocumentView = true;
        return;
    }
    refreshView();
}
