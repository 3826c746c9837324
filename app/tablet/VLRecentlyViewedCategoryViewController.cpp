/*
 * Shows the recently viewed items and keeps them current through a notification posted when an
 * item is marked as recently played. Most filters refresh at once; the documents filter sets a
 * flag instead, which viewDidAppear() consumes.
 */
#include "app/tablet/VLRecentlyViewedCategoryViewController.h"

#include "app/content/VLDisplayProxy.h"
#include "app/content/VLRecentsContentHandler.h"
#include "app/netmanager/VLNetManager.h"
#include "app/tablet/VLMainViewController.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

constexpr unsigned long kRecentsDocumentsFilter = 4;

}  // namespace

void VLRecentlyViewedCategoryViewController::setupAfterCreation() {
    VLCategoryViewController::setupAfterCreation();
    // The content type stays 12 for recents as a whole, while the filtering type selects the kind,
    // starting with 1.
    displayProxy()->setContentType(12);
    displayProxy()->setFilteringContentType(1);
    setFetchContentHandler(VLRecentsContentHandler::create());
    // Recents never page backwards and never prefetch.
    prefetchHandler().setIsPrefetchEnabled(false);
}

VLRecentlyViewedCategoryViewController::~VLRecentlyViewedCategoryViewController() {
    cancelRequests();
}

void VLRecentlyViewedCategoryViewController::addInitialObservers() {
    VLCategoryViewController::addInitialObservers();
    // With the others, so that it comes back with the view after a memory warning.
    auto center = pf::NotificationCenter::defaultCenter();
    // Removing first makes a repeated call harmless: without it a second registration could
    // deliver each notification twice.
    center->removeObserver(this, kVLMarkAsRecentlyPlayedNotification);
    center->addObserver(std::static_pointer_cast<VLRecentlyViewedCategoryViewController>(strongSelf()),
                        &VLRecentlyViewedCategoryViewController::recentlyViewedListUpdated,
                        kVLMarkAsRecentlyPlayedNotification);
}

void VLRecentlyViewedCategoryViewController::viewWillAppear(bool animated) {
    VLCategoryViewController::viewWillAppear(animated);
    // Without a delegate the current main controller is told, and with neither the step is
    // skipped.
    if (auto root = delegate() ? delegate() : VLMainViewController::current()) root->setActiveControllerType(8);
}

void VLRecentlyViewedCategoryViewController::viewDidAppear(bool animated) {
    VLCategoryViewController::viewDidAppear(animated);
    // The flag counts only while the documents filter is still active, and it is cleared before
    // refreshView() so that one viewing causes one refresh.
    if (displayProxy()->filteringContentType() == kRecentsDocumentsFilter && shouldRefreshAfterDocumentView_) {
        shouldRefreshAfterDocumentView_ = false;
        refreshView();
    }
}

void VLRecentlyViewedCategoryViewController::recentlyViewedListUpdated(const pf::Notification&) {
    // A document just opened is not to be pulled from under its viewer.
    if (displayProxy()->filteringContentType() == kRecentsDocumentsFilter) {
        // Several notifications before the next appearance collapse into this one flag, hence into
        // a single refresh.
        shouldRefreshAfterDocumentView_ = true;
        return;
    }
    refreshView();
}
