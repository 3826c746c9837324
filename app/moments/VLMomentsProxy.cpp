/*
 * Builds the moments requests for one device, sends them and turns the JSON answers into optional
 * values. Each request method makes its query string and goes through genericRequestWithHostname,
 * which adds the current filters as a POST body when there are some and hands back the answer's
 * "data" dictionary, or nullopt on failure. Loading a day is a chain: fetchDayPage asks for the
 * check value, then for one page of items, stores them through VLMomentsPersistencer, reads the
 * day back and calls itself for the next range. The device ID, joined with the filters string when
 * one is set, keys both the stored items and the saved check value.
 */
#include "app/moments/VLMomentsProxy.h"

#include "app/core/VLMomentsModel.h"
#include "app/core/VLMomentsNavigationController.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/foundation/VLRedaction.h"
#include "app/moments/VLMomentsConstants.h"
#include "app/moments/VLMomentsPersistencer.h"
#include "app/moments/VLMomentsStoryboard.h"
#include "app/search/VLFiltersConstants.h"
#include "app/search/VLFiltersProxy.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLSession.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace {

/// A device value as a query value: digits and "-" stay as they are.
std::string momentsQueryValue(const pf::Value& value) {
    return encodedURLParameterString(value.stringValue());
}

std::string momentsQueryValue(const std::string& value) {
    return encodedURLParameterString(value);
}

// Returns a copy, so the result does not depend on the dictionary's life. A missing key and a
// value that is not an array both give nullopt, while an empty array comes back as an array, so
// callers can tell "no list" from "a list of nothing".
std::optional<pf::Array> momentsArray(const pf::Dictionary& data, const char* key) {
    if (const pf::Array* a = data[key].array()) return *a;
    return std::nullopt;
}

}  // namespace

// One defaults entry per cache key: the name "check" with the cache key "dev1-a" gives
// "check-dev1-a", so a filtered view and the unfiltered one keep separate check values.
std::string VLMomentsCheckValueDefaultsKey(const char* keyName, const std::string& cacheKey) {
    return pf::format("%@-%@", std::string(keyName), cacheKey);
}

// False once the controller is gone, before its view is loaded, and while the view is in no
// window. The order matters: isViewLoaded is asked before view(), so the view is touched only when
// it already exists.
bool VLMomentsSenderIsShown(const std::weak_ptr<pf::ViewController>& sender) {
    auto screen = sender.lock();
    return screen && screen->isViewLoaded() && screen->view()->window() != nullptr;
}

// The proxy must be held by a shared_ptr, as here, because fetchDayPage calls shared_from_this.
// filtersString is not set here, so the cache key is the bare device ID until someone sets it.
std::shared_ptr<VLMomentsProxy> VLMomentsProxy::initWithZrvDeviceBaseURL(std::string baseURL,
                                                                         std::string uniqueDeviceID) {
    auto proxy = std::make_shared<VLMomentsProxy>();
    proxy->zrvDeviceBaseURL = std::move(baseURL);
    proxy->zrvDeviceUniqueID = std::move(uniqueDeviceID);
    return proxy;
}

std::shared_ptr<pf::ViewController> VLMomentsProxy::momentsRootViewController() const {
    auto storyboard = VLMomentsStoryboard();
    return storyboard ? storyboard->instantiateViewControllerWithIdentifier(kVLMomentsViewControllerIdentifier)
                      : nullptr;
}

// Null when there is no storyboard, and also when its initial controller is of another type, since
// the cast then fails.
std::shared_ptr<VLMomentsNavigationController> VLMomentsProxy::momentsNavigationController() const {
    auto storyboard = VLMomentsStoryboard();
    return storyboard ? std::dynamic_pointer_cast<VLMomentsNavigationController>(
                            storyboard->instantiateInitialViewController())
                      : nullptr;
}

// The key for everything stored per device and filter set: "dev1" alone, or "dev1-a" when
// filtersString is "a". It follows filtersString at the time of the call, so work spread over
// several callbacks should take it once and pass it on.
std::string VLMomentsProxy::currentUniqueDeviceID() const {
    if (filtersString) return pf::format("%@-%@", zrvDeviceUniqueID, *filtersString);
    return zrvDeviceUniqueID;
}

// Reads the selected filters from a VLFiltersProxy, not from filtersString. The request body and
// the cache key therefore come from two sources, and filtersString has to be kept in step with the
// selection for answers to be stored under the matching key. Nullopt means no body is sent. The
// locale's underscore becomes a hyphen, so "en_US" is sent as "en-US".
std::optional<std::string> VLMomentsProxy::filtersPostDataForMoments() const {
    auto filters = VLFiltersProxy::create(kVLFilterTypeMoments);
    std::optional<std::string> argument = filters->formatedArgumentForSelectedFiltersExcludingCategory(nullptr);
    if (!argument) return std::nullopt;
    return pf::format("filters=%@&languageID=%@", *argument,
                      pf::stringByReplacingOccurrencesOfString(localeIdentifierForCurrentLanguage(), "_", "-"));
}

// The arguments are appended as they are, so they must bring their own "?" and already encoded
// values. The completion runs on the main queue and gets nullopt for a bad URL, a transport error,
// an empty body or an answer of the wrong shape; the reason goes only to the log.
void VLMomentsProxy::genericRequestWithHostname(const std::string& hostname, const std::string& apiString,
                                                const std::optional<std::string>& arguments,
                                                const std::optional<std::string>& postArgs,
                                                DataCompletion completion) const {
    const std::string text = pf::format("%@/%@", hostname, apiString) + arguments.value_or("");
    pf::URLPtr url = pf::URL::URLWithString(text);
    if (!url) {
        VLLog(VLLogLevelError, VLLogContextWebS,
              pf::format("Moments API Request Failed - %@ \n Error: %@", VLRedactedURLString(text),
                         std::string("not a URL")));
        // Queued rather than called directly, so that a bad URL also answers after this method has
        // returned, as a network answer does.
        pf::OperationQueue::mainQueue()->addOperationWithBlock([completion] {
            if (completion) completion(std::nullopt);
        });
        return;
    }
    // The timeouts have to be set before the session is made from this configuration.
    auto configuration = pf::URLSessionConfiguration::defaultSessionConfiguration();
    configuration.timeoutIntervalForRequest = kVLMomentsRequestTimeout;
    configuration.timeoutIntervalForResource = kVLMomentsResourceTimeout;
    // A session of its own, with the main queue for its completions; its task
    // holds it, so it goes when the task has ended.
    auto session = pf::URLSession::sessionWithConfiguration(configuration, {}, pf::OperationQueue::mainQueue());
    auto request = pf::URLRequest::requestWithURL(url);
    // The presence of a body is what selects POST; without one the request keeps its default
    // method.
    if (postArgs) {
        request->setHTTPMethod("POST");
        request->setHTTPBody(pf::Data(postArgs->begin(), postArgs->end()));
    }
    // Made once and captured by value, because the completion block runs after this method's
    // locals are gone.
    const std::string logged = VLRedactedURLString(text);
    VLLog(VLLogLevelDebug, VLLogContextWebS,
          pf::format("**********\nStart Moments API Request - %@ \n Post data: %@\n**********", logged,
                     postArgs.value_or("(null)")));
    // A data task is created suspended, so nothing is sent until the resume at the end of this
    // chain.
    session
        ->dataTaskWithRequest(
            request,
            [completion, logged](const pf::Data& data, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) {
                if (error || data.empty()) {
                    VLLog(VLLogLevelError, VLLogContextWebS,
                          pf::format("Moments API Request Failed - %@ \n Error: %@", logged,
                                     error ? error->localizedDescription() : std::string("no data")));
                    if (completion) completion(std::nullopt);
                    return;
                }
                const pf::Value root = pf::JSON::JSONObjectWithData(data);
                // This pointer leads into root, so it is valid only while root lives; the
                // completion is given a copy of the dictionary.
                const pf::Dictionary* answer = root["data"].dictionary();
                if (!root.isDictionary() || !answer) {
                    VLLog(VLLogLevelError, VLLogContextWebS,
                          pf::format("!!! Moments API Request Finished - %@ \n Json response data NOK %@", logged,
                                     root.isDictionary() ? std::string("no data dictionary")
                                                         : std::string("not a dictionary")));
                    if (completion) completion(std::nullopt);
                    return;
                }
                VLLog(VLLogLevelDebug, VLLogContextWebS,
                      pf::format("Moments API Request Finished - %@ \n Json response data OK", logged));
                if (completion) completion(*answer);
            })
        ->resume();
}

// Passes on the dates check value and the overall one just as the device sent them, without
// checking their type. A failed request gives two empty values.
void VLMomentsProxy::getMomentsSummaryChecksumWithCompletion(ChecksumsCompletion completion) const {
    genericRequestWithHostname(zrvDeviceBaseURL, kVLMomentsChecksumEndpoint, "?checksumType=momentsDatesCheckValue",
                               filtersPostDataForMoments(), [completion](const std::optional<pf::Dictionary>& data) {
                                   if (!completion) return;
                                   if (!data) return completion(pf::Value(), pf::Value());
                                   completion((*data)[kVLMomentsJSONDatesCheckValue],
                                              (*data)[kVLMomentsJSONAllCheckValue]);
                               });
}

// The same day is sent as newest and oldest date, which narrows the range to that one day. The
// third completion argument is the day on success and nullopt on failure, so a caller can tell a
// failed request from an answer without check values.
void VLMomentsProxy::getMomentDateChecksum(const std::string& day, DayChecksumCompletion completion) const {
    const std::string encoded = momentsQueryValue(day);
    const std::string query =
        pf::format("?checksumType=momentDetailsCheckValue&newestDate=%@&oldestDate=%@", encoded, encoded);
    genericRequestWithHostname(zrvDeviceBaseURL, kVLMomentsChecksumEndpoint, query, filtersPostDataForMoments(),
                               [completion, day](const std::optional<pf::Dictionary>& data) {
                                   if (!completion) return;
                                   if (!data) return completion(pf::Value(), pf::Value(), std::nullopt);
                                   pf::Value dayCheck;
                                   const pf::Array* items = (*data)[kVLMomentsJSONItems].array();
                                   // The day's own check value is taken only from a list of
                                   // exactly one entry. With none or several it stays empty, yet
                                   // the dates check value is still delivered.
                                   if (items && items->size() == 1)
                                       dayCheck = (*items)[0][kVLMomentsJSONDetailsCheckValue];
                                   completion((*data)[kVLMomentsJSONDatesCheckValue], dayCheck, day);
                               });
}

// Succeeds only if the answer holds the list of days; an empty list counts as success and means
// there are no days.
void VLMomentsProxy::getMomentsSummaryWithcompletion(SummaryCompletion completion) const {
    genericRequestWithHostname(
        zrvDeviceBaseURL, kVLMomentsSummaryEndpoint, std::nullopt, filtersPostDataForMoments(),
        [completion](const std::optional<pf::Dictionary>& data) {
            if (!completion) return;
            std::optional<pf::Array> days = data ? momentsArray(*data, kVLMomentsJSONDateSummary) : std::nullopt;
            if (!days) return completion(std::nullopt);
            VLMomentsSummaryAnswer answer;
            answer.data = *data;
            answer.dateCount = (*data)[kVLMomentsJSONDateCount];
            const pf::Value& check = (*data)[kVLMomentsJSONDatesCheckValue];
            // Booleans are ruled out separately because a boolean may also pass as a number. A
            // missing, textual or boolean value becomes 0.
            answer.datesCheckValue = check.isNumber() && !check.isBool() ? check.unsignedLongLongValue() : 0;
            // The list is a copy taken from the dictionary, so moving it leaves answer.data whole.
            answer.dateSummary = std::move(*days);
            answer.allCheckValue = (*data)[kVLMomentsJSONAllCheckValue];
            completion(answer);
        });
}

// Reads six values from the range dictionary and encodes each one. On success the completion gets
// the whole data dictionary, the device's own count, which is not compared with the list's size,
// and the items. Without an items array it gets nullopt, an empty value and nullopt.
void VLMomentsProxy::getMomentsSummaryDetailsWithArgumentsDictionary(const pf::Dictionary& range,
                                                                     ListCompletion completion) const {
    const std::string query = pf::format(
        "?newestDate=%@&oldestDate=%@&dayLimit=%@&&maxDays=%@&inclusive=%@&datesCheckValue=%@",
        momentsQueryValue(range[kVLMomentsArgNewestDate]), momentsQueryValue(range[kVLMomentsArgOldestDate]),
        momentsQueryValue(range[kVLMomentsArgDayLimit]), momentsQueryValue(range[kVLMomentsArgMaxDays]),
        momentsQueryValue(range[kVLMomentsArgInclusive]), momentsQueryValue(range[kVLMomentsArgDatesCheckValue]));
    genericRequestWithHostname(zrvDeviceBaseURL, kVLMomentsSummaryDetailsEndpoint, query, filtersPostDataForMoments(),
                               [completion](const std::optional<pf::Dictionary>& data) {
                                   if (!completion) return;
                                   auto items = data ? momentsArray(*data, kVLMomentsJSONItems) : std::nullopt;
                                   if (!items) return completion(std::nullopt, pf::Value(), std::nullopt);
                                   completion(data, (*data)[kVLMomentsJSONCount], items);
                               });
}

// One page of a day, chosen by offset and count. An empty items array is passed on as a success
// here; it is fetchDayPage that takes it as a reason to stop.
void VLMomentsProxy::getMomentDetailsWithArgumentsDictionary(const pf::Dictionary& page,
                                                             ListCompletion completion) const {
    const std::string query =
        pf::format("?date=%@&&datesCheckValue=%@&offset=%@&count=%@", momentsQueryValue(page[kVLMomentsArgDate]),
                   momentsQueryValue(page[kVLMomentsArgDatesCheckValue]), momentsQueryValue(page[kVLMomentsArgOffset]),
                   momentsQueryValue(page[kVLMomentsArgCount]));
    genericRequestWithHostname(zrvDeviceBaseURL, kVLMomentDetailsEndpoint, query, filtersPostDataForMoments(),
                               [completion](const std::optional<pf::Dictionary>& data) {
                                   if (!completion) return;
                                   auto items = data ? momentsArray(*data, kVLMomentsJSONMomentItems) : std::nullopt;
                                   if (!items) return completion(std::nullopt, pf::Value(), std::nullopt);
                                   completion(data, (*data)[kVLMomentsJSONCount], items);
                               });
}

// The range is the first page, and its length is the page size for the whole chain. A null day
// becomes an empty date with a count of 0.
void VLMomentsProxy::fetchDateItemsForDateSummary(const VLMomentsDateSummaryPtr& day, pf::Range range,
                                                  const std::weak_ptr<pf::ViewController>& sender,
                                                  DayItemsCompletion completion) const {
    // The day is a main-context object: its values are read here, once.
    const std::string dayString = day ? day->dateString().value_or("") : std::string();
    const long itemsCount = day ? day->itemsCount() : 0;
    fetchDayPage(dayString, itemsCount, range, sender, std::move(completion));
}

// Loads the page at range and then the following ones, calling the completion for each. For 250
// items and a first range of (0, 100), the pages start at 0, 100 and 200; the first two report
// false and the third true, as 200 + 100 reaches 250. A nullopt list with false means that no
// further page will be requested.
void VLMomentsProxy::fetchDayPage(const std::string& dayString, long itemsCount, pf::Range range,
                                  const std::weak_ptr<pf::ViewController>& sender,
                                  DayItemsCompletion completion) const {
    // Checked again for every page, since each one enters here, so the chain stops once the screen
    // has left its window. In this case the completion is called before the method returns.
    if (!VLMomentsSenderIsShown(sender)) {
        if (completion) completion(std::nullopt, false);
        return;
    }
    // Captured by the blocks below to keep the proxy alive until the page is done, even if its
    // owner lets go of it.
    auto self = shared_from_this();
    // Taken once per page, so the check value, the stored items and the list read back share one
    // key even if filtersString changes while the requests run.
    const std::string cacheKey = currentUniqueDeviceID();
    const std::string checkKey = VLMomentsCheckValueDefaultsKey(kVLDefaultsChecksumKey, cacheKey);
    getMomentDateChecksum(dayString, [self, dayString, itemsCount, range, sender, completion, cacheKey, checkKey](
                                         const pf::Value& datesCheck, const pf::Value&,
                                         const std::optional<std::string>&) {
        auto defaults = pf::UserDefaults::standardUserDefaults();
        // The saved check value is the fallback: if the checksum request fails, the page is still
        // requested with it. A fresh value replaces it both in the defaults and in this request.
        pf::Value check = defaults->objectForKey(checkKey);
        if (datesCheck.hasValue()) {
            defaults->setObject(datesCheck, checkKey);
            check = datesCheck;
        }
        // Worked out from the count given at the start, not from how many items arrive. A range
        // that ends exactly at the count is the last: 100 + 100 of 200 asks for no empty third
        // page.
        const bool last = static_cast<long>(range.location + range.length) >= itemsCount;
        VLLog(VLLogLevelDebug, VLLogContextWebS,
              pf::format("fetch range (%lu, %lu) of %ld", static_cast<unsigned long>(range.location),
                         static_cast<unsigned long>(range.length), itemsCount));
        pf::Dictionary page;
        page.set(kVLMomentsArgDate, dayString);
        page.set(kVLMomentsArgDatesCheckValue, check);
        page.set(kVLMomentsArgOffset, static_cast<unsigned long>(range.location));
        page.set(kVLMomentsArgCount, static_cast<unsigned long>(range.length));
        self->getMomentDetailsWithArgumentsDictionary(page, [self, dayString, itemsCount, range, sender, completion,
                                                             cacheKey, last](const std::optional<pf::Dictionary>&,
                                                                             const pf::Value&,
                                                                             const std::optional<pf::Array>& items) {
            // An empty page ends the chain just like a failed one; nothing is stored and no
            // further range is tried.
            if (!items || items->empty()) {
                if (completion) completion(std::nullopt, false);
                return;
            }
            VLMomentsPersistencer::updateMomentsDateString(
                dayString, *items, cacheKey, [self, dayString, itemsCount, range, sender, completion, cacheKey, last] {
                    // The next page, of the same length, is requested before this one is reported.
                    // It has to wait for this block, which follows the update of the current page.
                    if (!last)
                        self->fetchDayPage(dayString, itemsCount,
                                           pf::Range(range.location + range.length, range.length), sender, completion);
                    // The list is read back by day and cache key, not by range, so it is not
                    // limited to the page just fetched; a caller should replace its list with it
                    // rather than append.
                    if (completion)
                        completion(VLMomentsPersistencer::sortedDateItemsForDate(dayString, cacheKey), last);
                });
        });
    });
}
