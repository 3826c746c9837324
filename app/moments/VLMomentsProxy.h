#pragma once

// The moments module's entry object and its client of the device's media
// server: made per opening with the device's base URL and serial, it builds
// the module's screens from the storyboard, names the cache key of the
// current filter combination, and sends the moments requests (the check
// values, the list of days, the items of a range of days, one day's items
// page by page). Used from the main thread; every completion runs on the main
// queue. Nothing is retried.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/VLMomentsDateItem.h"
#include "app/core/VLMomentsDateSummary.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Range.h"
#include "platform/foundation/Value.h"

namespace pf {
class ViewController;
}
class VLMomentsNavigationController;

/// What the list of days brought: "data", "dateCount", the dates check value
/// as an unsigned number (0 when it is not an integer), "dateSummary" and the
/// all check value as received.
struct VLMomentsSummaryAnswer {
    pf::Dictionary data;
    pf::Value dateCount;
    unsigned long long datesCheckValue = 0;
    pf::Array dateSummary;
    pf::Value allCheckValue;
};

class VLMomentsProxy : public pf::Object, public std::enable_shared_from_this<VLMomentsProxy> {
public:
    /// The data dictionary of an answer; none for a failed or unusable one.
    using DataCompletion = std::function<void(const std::optional<pf::Dictionary>& data)>;
    /// The dates and all check values as received (absent values none), both none on failure.
    using ChecksumsCompletion = std::function<void(const pf::Value& datesCheckValue, const pf::Value& allCheckValue)>;
    /// The dates check value, the day's check value (none unless the answer
    /// names exactly one day) and the day; all none on failure.
    using DayChecksumCompletion = std::function<void(const pf::Value& datesCheckValue, const pf::Value& dayCheckValue,
                                                     const std::optional<std::string>& day)>;
    using SummaryCompletion = std::function<void(const std::optional<VLMomentsSummaryAnswer>& answer)>;
    /// "data", "count" and the entries ("items" or "momentItems"); none when they are not an array.
    using ListCompletion = std::function<void(const std::optional<pf::Dictionary>& data, const pf::Value& count,
                                              const std::optional<pf::Array>& entries)>;
    /// The day's items held so far, and whether that page was the last; none and false when paging stops.
    using DayItemsCompletion =
        std::function<void(const std::optional<std::vector<VLMomentsDateItemPtr>>& items, bool finished)>;

    static std::shared_ptr<VLMomentsProxy> initWithZrvDeviceBaseURL(std::string baseURL, std::string uniqueDeviceID);

    std::string zrvDeviceBaseURL;
    std::string zrvDeviceUniqueID;
    /// The moments filters' argument the screen applies; none without filters.
    std::optional<std::string> filtersString;

    /// The timeline screen of the storyboard ("VLMomentsViewController").
    std::shared_ptr<pf::ViewController> momentsRootViewController() const;
    /// The storyboard's initial controller.
    std::shared_ptr<VLMomentsNavigationController> momentsNavigationController() const;
    /// The serial, or "serial-filters" while a filters argument is set.
    std::string currentUniqueDeviceID() const;
    /// "filters=…&languageID=…" for the stored moments filters (filter type
    /// 5); none when none is selected, and then every request is a GET.
    std::optional<std::string> filtersPostDataForMoments() const;

    /// "base/endpoint" with the query appended as given; a POST of the body
    /// when there is one. A session of its own (30 s without data, 60 s in
    /// all), released with its task.
    void genericRequestWithHostname(const std::string& hostname, const std::string& apiString,
                                    const std::optional<std::string>& arguments,
                                    const std::optional<std::string>& postArgs, DataCompletion completion) const;

    void getMomentsSummaryChecksumWithCompletion(ChecksumsCompletion completion) const;
    void getMomentDateChecksum(const std::string& day, DayChecksumCompletion completion) const;
    void getMomentsSummaryWithcompletion(SummaryCompletion completion) const;
    /// The range: newest and oldest day, day limit, most days, "inclusive", dates check value.
    void getMomentsSummaryDetailsWithArgumentsDictionary(const pf::Dictionary& range, ListCompletion completion) const;
    /// The page: day, dates check value, offset, count.
    void getMomentDetailsWithArgumentsDictionary(const pf::Dictionary& page, ListCompletion completion) const;
    /// The day's items from `range` on, page after page of the same length,
    /// each stored under the cache key and reported with all the day holds;
    /// stops (none, false) when the sender's view is not loaded or in a
    /// window, or a page is empty or fails.
    void fetchDateItemsForDateSummary(const VLMomentsDateSummaryPtr& day, pf::Range range,
                                      const std::weak_ptr<pf::ViewController>& sender,
                                      DayItemsCompletion completion) const;

    std::string className() const override { return "VLMomentsProxy"; }

private:
    void fetchDayPage(const std::string& dayString, long itemsCount, pf::Range range,
                      const std::weak_ptr<pf::ViewController>& sender, DayItemsCompletion completion) const;
};

using VLMomentsProxyPtr = std::shared_ptr<VLMomentsProxy>;

/// Where a check value is kept for a cache key: the key name, "-" and the cache key.
std::string VLMomentsCheckValueDefaultsKey(const char* keyName, const std::string& cacheKey);

/// Whether a sender's view is loaded and in a window.
bool VLMomentsSenderIsShown(const std::weak_ptr<pf::ViewController>& sender);
