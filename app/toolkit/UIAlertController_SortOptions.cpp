/*
 * Turns an action-bar sender into a sort sheet in two steps: the options are collected from the
 * screen behind the proxy, then each becomes a button. The display proxy decides which criteria
 * appear and how their titles read. A tap goes the other way, from the proxy to its screen and on
 * to that screen's operation performer.
 */
#include "app/toolkit/UIAlertController_SortOptions.h"

#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDataDisplayHandler.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLOperationPerformer.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLActionBarServices.h"
#include "app/foundation/VLContentOrdering.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/VLAlertConstants.h"
#include "platform/ui/AlertAction.h"

namespace {

constexpr unsigned long kHomeVideos = 36, kPlaylistSongs = 15, kSlideshowPhotos = 42;
// Criteria 1 to 5 are put to the availability check; 7 is added by content type alone.
constexpr long kFirstCriterion = 1, kLastCheckedCriterion = 5, kSortOptionsCustomCriterion = 7;
constexpr long kAscending = 1;
constexpr char kSortBy[] = "Sort by";

/// The display proxy as the sort-button titles read it.
class DisplayOrdering : public VLContentOrdering {
public:
    // Keeps a reference, not a copy, so this adapter must not outlive the display proxy it wraps.
    explicit DisplayOrdering(const VLDisplayProxy& proxy) : proxy_(proxy) {}
    long contentOrderCriteria() const override { return proxy_.contentOrderCriteria(); }
    long contentOrderMode() const override { return proxy_.contentOrderMode(); }

private:
    const VLDisplayProxy& proxy_;
};

}  // namespace

std::vector<VLSortOption> sortingOptionsForProxy(const VLActionBarProxyInterface& proxy) {
    std::vector<VLSortOption> options;
    auto screen = proxy.proxyDelegate();
    auto display = screen ? screen->displayProxy() : nullptr;
    // Without a screen or a display proxy the list is empty, and a sheet built from it holds just
    // "Cancel".
    if (!display) return options;
    const DisplayOrdering ordering(*display);
    const unsigned long type = display->contentType();
    // Home videos get exactly criteria 3 and 6, with no availability check. 6 lies outside the 1
    // to 5 loop below, so that loop could not offer it.
    if (type == kHomeVideos) {
        for (long criterion : {3L, 6L})
            options.push_back({sortButtonTitleForOrderCriteria(criterion, ordering), criterion});
        return options;
    }
    for (long criterion = kFirstCriterion; criterion <= kLastCheckedCriterion; ++criterion) {
        // Availability is asked for the ascending mode, whatever mode the screen is in now.
        if (isSortAvailable(kAscending, criterion, type))
            options.push_back({sortButtonTitleForOrderCriteria(criterion, ordering), criterion});
    }
    // The custom order comes last: if a playlist's songs allow 1 and 3, the buttons are 1, 3, 7.
    // Its title is read from the action bar, through the button type linked to the criterion, and
    // not from the ordering adapter.
    if (type == kPlaylistSongs || type == kSlideshowPhotos) {
        std::string title;
        if (auto bar = VLActionBarServicesProvider::current())
            title = bar->titleForActionBarButtonType(
                bar->actionBarButtonTypeLinkedToOrderCriteria(kSortOptionsCustomCriterion));
        options.push_back({title, kSortOptionsCustomCriterion});
    }
    return options;
}

std::shared_ptr<pf::AlertController> sortingOptionsAlert(const pf::ObjectPtr& sender, pf::AlertControllerStyle style) {
    // The sender arrives as a general object; a null one or one of another class fails the cast
    // and yields no alert.
    auto proxy = std::dynamic_pointer_cast<VLActionBarProxyInterface>(sender);
    if (!proxy) return nullptr;
    return alertControllerWithSortingOptionsArray(sortingOptionsForProxy(*proxy), proxy, style);
}

std::shared_ptr<pf::AlertController> alertControllerWithSortingOptionsArray(
    const std::vector<VLSortOption>& options, const std::shared_ptr<VLActionBarProxyInterface>& proxy,
    pf::AlertControllerStyle style) {
    auto alert = pf::AlertController::alertControllerWithTitle(VLLocalizedString(kSortBy), "", style);
    for (const VLSortOption& option : options) {
        // The criterion travels with its button, so a title the language
        // table changes cannot lose it.
        const long criterion = option.criterion;
        alert->addAction(
            pf::AlertAction::actionWithTitle(VLLocalizedString(option.title), pf::AlertActionStyle::Default,
                                             [proxy, criterion](const std::shared_ptr<pf::AlertAction>&) {
                                                 // The screen and its performer are looked up at the
                                                 // tap, so the sort goes to whichever screen owns the
                                                 // bar then. If either is missing, the tap changes
                                                 // nothing. The proxy itself is held strongly by the
                                                 // button.
                                                 auto screen = proxy ? proxy->proxyDelegate() : nullptr;
                                                 if (auto performer = screen ? screen->operationPerformer() : nullptr)
                                                     performer->updateForContentOrderCriteria(criterion, nullptr);
                                             }));
    }
    alert->addAction(
        pf::AlertAction::actionWithTitle(VLLocalizedString(kVLCancel), pf::AlertActionStyle::Cancel, nullptr));
    return alert;
}
