/*
 * Keeps the timeline's days in step with the device in up to three steps: the check values, then
 * the list of days if they differ from the stored ones, then the items of a batch of days. Lists
 * and items go into the persistent cache under the key they were asked for, and the days shown are
 * read back from there. Scrolling enters at the last step for days that still lack items. A busy
 * flag lets one items request run at a time, and a round number drops delayed follow-ups of an
 * earlier showing. viewDidLoad sets the limits the requests use, so it has to run first.
 */
#include "app/moments/VLMomentsTimelineLoader.h"

#include <algorithm>

#include "app/core/VLMomentsModel.h"
#include "app/moments/VLMomentsConstants.h"
#include "app/moments/VLMomentsPersistencer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"

namespace {

pf::Value storedCheck(const char* keyName, const std::string& cacheKey) {
    return pf::UserDefaults::standardUserDefaults()->objectForKey(VLMomentsCheckValueDefaultsKey(keyName, cacheKey));
}

void storeCheck(const char* keyName, const std::string& cacheKey, const pf::Value& value) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setObject(value, VLMomentsCheckValueDefaultsKey(keyName, cacheKey));
    defaults->synchronize();
}

}  // namespace

// Both references are kept weakly, so the loader does not keep its screen alive. It must itself be
// owned by a shared pointer, because the requests take shared_from_this.
std::shared_ptr<VLMomentsTimelineLoader> VLMomentsTimelineLoader::create(
    std::weak_ptr<pf::ViewController> controller, std::weak_ptr<VLMomentsTimelineScreen> screen) {
    auto loader = std::shared_ptr<VLMomentsTimelineLoader>(new VLMomentsTimelineLoader());
    loader->controller_ = std::move(controller);
    loader->screen_ = std::move(screen);
    return loader;
}

void VLMomentsTimelineLoader::viewDidLoad() {
    const bool pad = pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
    maxDatesInRequest = pad ? kVLMomentsMaxDatesInRequestPad : kVLMomentsMaxDatesInRequestPhone;
    itemsInSection = pad ? kVLMomentsItemsInSectionPad : kVLMomentsItemsInSectionPhone;
    freshInstance = true;
}

// The key changes with the filters, so code that waits for an answer captures it beforehand
// instead of asking again.
std::string VLMomentsTimelineLoader::cacheKey() const {
    return momentsProxy ? momentsProxy->currentUniqueDeviceID() : std::string();
}

bool VLMomentsTimelineLoader::screenIsShown() const {
    return VLMomentsSenderIsShown(controller_);
}

void VLMomentsTimelineLoader::reloadScreen() {
    if (auto s = screen_.lock()) s->reloadTimeline();
}

void VLMomentsTimelineLoader::stopIndicator() {
    if (auto s = screen_.lock()) s->stopActivityIndicator();
}

void VLMomentsTimelineLoader::showNoContent(bool show) {
    if (auto s = screen_.lock()) s->setNoContentLabelHidden(!show);
}

// Reads under the key of this moment, not that of the request which led here. An answer that
// arrives after a change of filters is thus stored under its own key, while the screen gets the
// days of the current one.
void VLMomentsTimelineLoader::reloadRootAndDays() {
    const std::string key = cacheKey();
    auto roots = VLMomentsPersistencer::rootItemForDevice(key);
    managedObjectDataSource = roots ? roots->front() : nullptr;
    managedObjectDates =
        VLMomentsPersistencer::sortedDatesForDevice(key).value_or(std::vector<VLMomentsDateSummaryPtr>{});
    shownKey_ = key;
}

void VLMomentsTimelineLoader::updateScreenContent() {
    countWasZero = false;
    followUps_ = 0;
    // A follow-up still waiting from an earlier showing compares this number and drops itself.
    ++round_;
    // Another device or filter combination than the one shown: its own days, fresh.
    if (momentsProxy && shownKey_ != cacheKey()) {
        freshInstance = true;
        reloadRootAndDays();
    }
    // Without filters the device is asked once per fresh key, and later showings only stop the
    // indicator; with filters it is asked on each showing.
    if (!freshInstance && !(momentsProxy && momentsProxy->filtersString)) {
        stopIndicator();
        return;
    }
    freshInstance = false;
    fetchMomentsSummaryWithCompletion({});
    // The days already held are shown while the request is under way.
    reloadScreen();
}

// The refresh control is released from the completion, so each way out of the fetch has to call
// it, those without a proxy or with unchanged data included.
void VLMomentsTimelineLoader::collectionViewRefresh() {
    std::weak_ptr<VLMomentsTimelineLoader> weak = weak_from_this();
    fetchMomentsSummaryWithCompletion([weak] {
        pf::DispatchQueue::main().async([weak] {
            auto self = weak.lock();
            if (!self) return;
            self->reloadScreen();
            if (auto s = self->screen_.lock()) s->endRefreshing();
        });
    });
}

void VLMomentsTimelineLoader::refetchDataAfterDelete() {
    std::weak_ptr<VLMomentsTimelineLoader> weak = weak_from_this();
    fetchMomentsSummaryWithCompletion([weak] {
        if (auto self = weak.lock()) {
            // When the check values match, the fetch ends without reading the cache again, so the
            // days are reread here before the screen reloads.
            self->reloadRootAndDays();
            self->reloadScreen();
        }
    });
}

void VLMomentsTimelineLoader::fetchMomentsSummaryWithCompletion(std::function<void()> completion) {
    if (!momentsProxy) {
        if (completion) completion();
        return;
    }
    const std::string key = cacheKey();
    // Both values are read before the request because the answer overwrites the stored dates value
    // before the comparison below, which needs the former one.
    const pf::Value storedAll = storedCheck(kVLDefaultsGlobalMomentshHashKey, key);
    const pf::Value storedDates = storedCheck(kVLDefaultsChecksumKey, key);
    showNoContent(false);
    // The strong reference keeps the loader alive until the answer is in; the delayed blocks
    // elsewhere hold it weakly.
    auto self = shared_from_this();
    momentsProxy->getMomentsSummaryChecksumWithCompletion(
        [self, key, storedAll, storedDates, completion](const pf::Value& dates, const pf::Value& all) {
            if (!dates.hasValue() || dates.integerValue() == 0) return self->setNoDataWithCompletion(completion);
            // Without a stored all value no list has been taken in for this key, so there is
            // nothing to compare with; with filters set the list is requested each time.
            if (storedAll.hasValue() && !self->momentsProxy->filtersString) {
                storeCheck(kVLDefaultsChecksumKey, key, dates);
                // With 7 and "a1" stored, an answer of 7 and "a1" ends here if days are held,
                // while 8 and "a1" goes on to the list. Matching values with no days in memory
                // also go on, or the timeline would stay empty.
                if (storedAll.stringValue() == all.stringValue() &&
                    storedDates.integerValue() == dates.integerValue() && !self->managedObjectDates.empty()) {
                    // The cache is what the device holds: shown as it is, nothing more asked.
                    if (completion) completion();
                    return;
                }
            }
            self->invokeMomentsSummaryRequestWithCompletion(completion);
        });
}

// Empties what is shown but leaves the persistent cache alone. The completion runs before a
// follow-up is planned, so the caller does not wait for the pause.
void VLMomentsTimelineLoader::setNoDataWithCompletion(std::function<void()> completion) {
    managedObjectDates.clear();
    managedObjectDataSource = nullptr;
    stopIndicator();
    reloadScreen();
    showNoContent(true);
    if (completion) completion();
    if (!countWasZero || followUps_ >= kVLMomentsZeroCountFollowUps) return;
    // A device that keeps reporting a check value without days is asked again
    // a few times, not without end, and not at once.
    ++followUps_;
    std::weak_ptr<VLMomentsTimelineLoader> weak = weak_from_this();
    // If the screen is shown again during the pause, the round moves on, say from 3 to 4, and this
    // follow-up ends without a request.
    const unsigned long round = round_;
    pf::DispatchQueue::main().after(kVLMomentsZeroCountFollowUpPause, [weak, round] {
        auto self = weak.lock();
        if (!self || self->round_ != round) return;
        std::weak_ptr<VLMomentsTimelineLoader> again = self;
        self->fetchMomentsSummaryWithCompletion([again] {
            pf::DispatchQueue::main().async([again] {
                if (auto s = again.lock()) s->reloadScreen();
            });
        });
    });
}

void VLMomentsTimelineLoader::invokeMomentsSummaryRequestWithCompletion(std::function<void()> completion) {
    if (!momentsProxy) {
        if (completion) completion();
        return;
    }
    const std::string key = cacheKey();
    // Read before the request, since the answer's value replaces it below and would then always
    // seem unchanged.
    const pf::Value storedAll = storedCheck(kVLDefaultsGlobalMomentshHashKey, key);
    auto self = shared_from_this();
    momentsProxy->getMomentsSummaryWithcompletion([self, key, storedAll,
                                                   completion](const std::optional<VLMomentsSummaryAnswer>& answer) {
        if (!answer) {
            // Nothing new: the days already cached for the key stay in view.
            self->reloadRootAndDays();
            self->stopIndicator();
            self->reloadScreen();
            if (completion) completion();
            return;
        }
        bool eager = true;
        // A value of 0 also stands for one that is not an integer, so it must not replace the
        // stored one.
        if (answer->datesCheckValue != 0) {
            storeCheck(kVLDefaultsChecksumKey, key, pf::Value(answer->datesCheckValue));
            if (answer->dateCount.hasValue() && answer->dateCount.integerValue() == 0) {
                self->countWasZero = true;
                std::weak_ptr<VLMomentsTimelineLoader> weak = self;
                pf::DispatchQueue::main().async([weak] {
                    // The completion is left empty because the cache update below calls the
                    // caller's own; passing it here too would run it twice.
                    if (auto s = weak.lock()) s->setNoDataWithCompletion({});
                });
            }
        }
        const std::string all = answer->allCheckValue.hasValue() ? answer->allCheckValue.stringValue() : "";
        if (!all.empty()) {
            // An unchanged all value means that no items are requested ahead; days that lack some
            // are left to the fetch on scrolling.
            if (storedAll.hasValue() && all == storedAll.stringValue()) eager = false;
            storeCheck(kVLDefaultsGlobalMomentshHashKey, key, pf::Value(all));
        }
        VLMomentsPersistencer::updateCoreDataWithRootDictionary(
            answer->data, key,
            [self, summary = *answer, eager, completion](const std::optional<std::vector<std::string>>& changed) {
                self->reloadRootAndDays();
                self->stopIndicator();
                self->reloadScreen();
                std::vector<pf::Dictionary> pending;
                if (summary.dateCount.hasValue() && changed) {
                    // The entries whose day is named exactly once among the changed ones, in the answer's order.
                    for (const pf::Value& entry : summary.dateSummary) {
                        const pf::Dictionary* fields = entry.dictionary();
                        if (!fields) continue;
                        const std::string day = (*fields)[kVLMomentsJSONDate].stringValue();
                        if (std::count(changed->begin(), changed->end(), day) == 1) pending.push_back(*fields);
                    }
                }
                // Items are requested at once only if the first changed day is near the top of the
                // answer. With a limit of 5, a first changed day at index 2 qualifies, and one at
                // index 12 waits until it is scrolled to. The window is cut to the answer's length
                // so that a short list is not read past its end.
                bool early = false;
                if (!pending.empty()) {
                    const std::size_t window =
                        std::min<std::size_t>(self->maxDatesInRequest, summary.dateSummary.size());
                    const pf::Value& first = pending.front()[kVLMomentsJSONDate];
                    for (std::size_t i = 0; i < window && !early; ++i)
                        early = summary.dateSummary[i][kVLMomentsJSONDate].stringValue() == first.stringValue();
                }
                if (early && eager) {
                    self->fetchMomentsSummaryDetailsFromDatesArray(pending, self->maxDatesInRequest, false, completion);
                    return;
                }
                if (completion) completion();
            });
    });
}

// Expects the entries newest first, since the first and the last one used become the ends of the
// requested range. A call made while another is running is dropped, not queued, but its completion
// still runs.
void VLMomentsTimelineLoader::fetchMomentsSummaryDetailsFromDatesArray(const std::vector<pf::Dictionary>& entries,
                                                                       unsigned long maxDatesToFetch, bool,
                                                                       std::function<void()> completion) {
    if (!screenIsShown() || entries.empty() || busy || !momentsProxy) {
        if (completion) completion();
        return;
    }
    // Stays set until the items are in the cache, not merely received; each way out below has to
    // clear it, or no further items would be requested.
    busy = true;
    const std::string key = cacheKey();
    const pf::Value check = storedCheck(kVLDefaultsChecksumKey, key);
    // A full batch spans one entry more than the most days.
    const std::size_t last = std::min<std::size_t>(maxDatesToFetch, entries.size() - 1);
    const pf::Value& newest = entries.front()[kVLMomentsJSONDate];
    const pf::Value& oldest = entries[last][kVLMomentsJSONDate];
    if (!newest.hasValue() || !oldest.hasValue() || !check.hasValue()) {
        reloadScreen();
        busy = false;
        if (completion) completion();
        return;
    }
    pf::Dictionary range;
    range.set(kVLMomentsArgNewestDate, newest);
    range.set(kVLMomentsArgOldestDate, oldest);
    range.set(kVLMomentsArgDayLimit, itemsInSection);
    range.set(kVLMomentsArgMaxDays, static_cast<unsigned long>(entries.size()));
    range.set(kVLMomentsArgInclusive, "yes");
    range.set(kVLMomentsArgDatesCheckValue, check);
    auto self = shared_from_this();
    momentsProxy->getMomentsSummaryDetailsWithArgumentsDictionary(
        range, [self, key, completion](const std::optional<pf::Dictionary>& data, const pf::Value&,
                                       const std::optional<pf::Array>&) {
            if (!data) {
                // A transient failure does not blank a timeline whose cache is intact.
                self->reloadRootAndDays();
                self->busy = false;
                if (completion) completion();
                return;
            }
            // The captured key files the items under the filters they were requested with, even if
            // the filters have changed since.
            VLMomentsPersistencer::updateCoreDataWithRootDictionary(
                *data, key, [self, completion](const std::optional<std::vector<std::string>>&) {
                    self->reloadRootAndDays();
                    self->reloadScreen();
                    self->busy = false;
                    if (completion) completion();
                });
        });
}

// Collects the days around a section that lack items, then widens the search until enough items
// are wanted, so that one request serves further scrolling too.
void VLMomentsTimelineLoader::fetchDetailsIfNeededForSection(long section) {
    if (busy) return;
    const long count = static_cast<long>(managedObjectDates.size());
    if (count == 0 || section < 0) return;
    const long half = static_cast<long>(maxDatesInRequest / 2);
    long low = std::max(0L, section - half);
    // The upper end is exclusive: with a limit of 10, section 20 of 100 days covers the indexes 15
    // to 24.
    long high = std::min(count, section + half);
    long budget = 0;
    std::vector<VLMomentsDateSummaryPtr> collected;
    // A day is complete once it holds the smaller of its own count and the section's limit. With a
    // limit of 12, a day of 40 is complete at 12 and a day of 3 at 3, so small days are not
    // requested over and over.
    auto wantOf = [this](const VLMomentsDateSummaryPtr& day) {
        return std::min(day->itemsCount(), static_cast<long>(itemsInSection));
    };
    auto lacks = [&](const VLMomentsDateSummaryPtr& day) {
        return static_cast<long>(day->dateItems().size()) < wantOf(day);
    };
    for (long i = low; i < high; ++i) {
        const auto& day = managedObjectDates[static_cast<std::size_t>(i)];
        // Days in the window count towards the budget even if they are complete; beyond it, only
        // days that lack items do.
        budget += wantOf(day);
        if (lacks(day)) collected.push_back(day);
    }
    // The casts keep the difference signed, so a section limit above the budget gives a negative
    // number and skips the widening, where unsigned arithmetic would wrap to a huge one.
    const long limit = static_cast<long>(kVLMomentsLazyBudget) - static_cast<long>(itemsInSection);
    while (budget < limit && (high < count || low > 0)) {
        // Older days first, then newer ones.
        const long index = high < count ? high++ : --low;
        const auto& day = managedObjectDates[static_cast<std::size_t>(index)];
        if (!lacks(day)) continue;
        budget += wantOf(day);
        collected.push_back(day);
    }
    if (collected.empty()) return;
    std::vector<pf::Dictionary> entries;
    entries.reserve(collected.size());
    for (const auto& day : collected) entries.push_back(dictionaryForRequestFromItem(day));
    // Newer days found while widening were appended after older ones, so the order is restored for
    // the range. The days are compared as text, which relies on their text order being their date
    // order.
    std::stable_sort(entries.begin(), entries.end(), [](const pf::Dictionary& a, const pf::Dictionary& b) {
        return a[kVLMomentsJSONDate].stringValue() > b[kVLMomentsJSONDate].stringValue();
    });
    // Passing the list's own length as the limit makes the range reach its last entry.
    fetchMomentsSummaryDetailsFromDatesArray(entries, entries.size(), false, {});
}

// Uses the keys of the device's own list entries, so the items request can read either kind.
// Values the day lacks are left out, and a missing date at either end of the range stops that
// request.
pf::Dictionary VLMomentsTimelineLoader::dictionaryForRequestFromItem(const VLMomentsDateSummaryPtr& day) {
    pf::Dictionary d;
    if (!day) return d;
    if (auto text = day->dateString()) d.set(kVLMomentsJSONDate, *text);
    d.set(kVLMomentsJSONItemsCount, day->itemsCount());
    if (auto check = day->dateCheckValue()) d.set(kVLMomentsJSONDetailsCheckValue, *check);
    return d;
}
