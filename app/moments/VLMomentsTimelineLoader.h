#pragma once

// The timeline's data side: when to ask the device again, how the cached
// days are refreshed from the device's check values, how the first changed
// days' items come in one batch, and how the other days' items are fetched
// around the section the user looks at, within an item budget. It reads and
// writes through the moments proxy and persistencer, and tells its screen
// what to show. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/VLMomentsDateSummary.h"
#include "app/core/VLMomentsRoot.h"
#include "app/moments/VLMomentsProxy.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

namespace pf {
class ViewController;
}

/// What the loader asks of the timeline screen.
class VLMomentsTimelineScreen {
public:
    virtual ~VLMomentsTimelineScreen() = default;
    /// The days changed: reload the collection view.
    virtual void reloadTimeline() = 0;
    virtual void stopActivityIndicator() = 0;
    virtual void setNoContentLabelHidden(bool hidden) = 0;
    /// The pull-to-refresh control's refreshing has ended.
    virtual void endRefreshing() = 0;
};

class VLMomentsTimelineLoader : public std::enable_shared_from_this<VLMomentsTimelineLoader> {
public:
    /// `controller`: the screen's controller, whose view must be loaded and in
    /// a window for items to be fetched; `screen`: what it shows.
    static std::shared_ptr<VLMomentsTimelineLoader> create(std::weak_ptr<pf::ViewController> controller,
                                                           std::weak_ptr<VLMomentsTimelineScreen> screen);

    VLMomentsProxyPtr momentsProxy;
    /// The root of the proxy's cache key and its days, newest first.
    VLMomentsRootPtr managedObjectDataSource;
    std::vector<VLMomentsDateSummaryPtr> managedObjectDates;
    /// 20 and 9 on a phone (or a device without an idiom), 15 and 18 on a tablet.
    unsigned long maxDatesInRequest = 0;
    unsigned long itemsInSection = 0;
    /// The last list of days had a check value but no day.
    bool countWasZero = false;
    /// Set when the view loads, cleared by the first content update.
    bool freshInstance = false;
    /// A details batch is out (one at a time).
    bool busy = false;

    /// The view loaded: the limits for the device, a fresh instance.
    void viewDidLoad();
    /// Each time the screen comes on screen, and after the filters screen closes.
    void updateScreenContent();
    /// Pull to refresh (also when the filters are cleared): a refresh pass,
    /// then a reload, and the refreshing ends.
    void collectionViewRefresh();
    /// After a delete: a refresh pass, then a reload.
    void refetchDataAfterDelete();

    void fetchMomentsSummaryWithCompletion(std::function<void()> completion);
    void invokeMomentsSummaryRequestWithCompletion(std::function<void()> completion);
    void setNoDataWithCompletion(std::function<void()> completion);
    /// One batch over the day entries (newest first): the first `maxDates` + 1
    /// of them at most, `itemsInSection` items a day. `nextPage` is ignored:
    /// a batch never starts another.
    void fetchMomentsSummaryDetailsFromDatesArray(const std::vector<pf::Dictionary>& entries,
                                                  unsigned long maxDatesToFetch, bool nextPage,
                                                  std::function<void()> completion);
    /// The lazy rule for the section's day: the days around it, and beyond
    /// them while the budget allows, that hold fewer items than they show.
    void fetchDetailsIfNeededForSection(long section);

    /// "date", "itemsCount", and "momentDetailsCheckValue" when the day has one.
    static pf::Dictionary dictionaryForRequestFromItem(const VLMomentsDateSummaryPtr& day);
    /// Root and days of the proxy's key, read from the store again.
    void reloadRootAndDays();

    /// Follow-up passes run after a no-data state since the last content update.
    int zeroCountFollowUps() const { return followUps_; }

private:
    VLMomentsTimelineLoader() = default;
    std::string cacheKey() const;
    bool screenIsShown() const;
    void reloadScreen();
    void stopIndicator();
    void showNoContent(bool show);

    std::weak_ptr<pf::ViewController> controller_;
    std::weak_ptr<VLMomentsTimelineScreen> screen_;
    std::optional<std::string> shownKey_;
    int followUps_ = 0;
    /// Bumped by each content update, so a follow-up scheduled before one is dropped.
    unsigned long round_ = 0;
};

using VLMomentsTimelineLoaderPtr = std::shared_ptr<VLMomentsTimelineLoader>;
