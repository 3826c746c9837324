/*
 * Stores device answers as root, day and item objects and reads them back, matching them by the
 * cache key held on the root. A device answer is written inside a block of the threaded context,
 * which is saved before finishOnMain saves the main context and calls the caller back. Without a
 * threaded context nothing is stored, but the callback still comes. Clearing the downloading flags
 * is the exception: it changes objects of the main context directly. List queries answer nullopt
 * alike for no context, a failed fetch and no rows, so callers cannot tell these apart.
 */
#include "app/moments/VLMomentsPersistencer.h"

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLMomentsModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/store/FetchRequest.h"

namespace {

using pf::Predicate;

// The path leads from an item through its day to the day's root, because the comparison is made
// with the root's key. It is put together once, on first use.
const std::string& itemRootKeyPath() {
    static const std::string path = std::string(kVLMomentsDateItemDateParent) + "." + kVLMomentsDateSummaryMomentsRoot +
                                    "." + kVLMomentsRootUniqueZRVDeviceIdentifier;
    return path;
}

Predicate itemsOfKey(const std::string& cacheKey) {
    return Predicate::comparison(itemRootKeyPath(), Predicate::Operator::Equal, cacheKey);
}

// Runs the request on the context's queue and keeps the objects that really are of type T. An
// empty list is never returned: it becomes nullopt, so a caller may use front() once it has a
// value.
template <class T>
std::optional<std::vector<std::shared_ptr<T>>> fetchAll(const pf::ManagedObjectContextPtr& context,
                                                        const pf::FetchRequest& request) {
    if (!context) return std::nullopt;
    std::optional<std::vector<pf::ManagedObjectPtr>> found;
    // Capturing `found` by reference works only because this call waits for the block. An
    // asynchronous variant would write to a dead local.
    context->performBlockAndWait([&] { found = context->executeFetchRequest(request); });
    if (!found || found->empty()) return std::nullopt;
    std::vector<std::shared_ptr<T>> out;
    out.reserve(found->size());
    for (const auto& o : *found)
        if (auto typed = std::dynamic_pointer_cast<T>(o)) out.push_back(typed);
    if (out.empty()) return std::nullopt;
    return out;
}

// `flag` is the name of a boolean item attribute. Both conditions must hold, so flagged items of
// another device's cache stay out.
std::optional<std::vector<VLMomentsDateItemPtr>> itemsWhere(const std::string& cacheKey, const char* flag) {
    auto delegate = VLAppDelegateProvider::current();
    if (!delegate) return std::nullopt;
    pf::FetchRequest request(kVLMomentsDateItemEntity);
    request.setPredicate(
        Predicate::andPredicate({itemsOfKey(cacheKey), Predicate::comparison(flag, Predicate::Operator::Equal, true)}));
    return fetchAll<VLMomentsDateItem>(delegate->managedObjectContext(), request);
}

/// The roots stored under the cache key (one, when the store is as it should be).
pf::FetchRequest rootsOfKey(const std::string& cacheKey) {
    pf::FetchRequest request(kVLMomentsRootEntity);
    request.setPredicate(
        Predicate::comparison(kVLMomentsRootUniqueZRVDeviceIdentifier, Predicate::Operator::Equal, cacheKey));
    return request;
}

/// The key's root in `context` when there is exactly one; `several` tells them apart from none.
VLMomentsRootPtr singleRoot(const pf::ManagedObjectContextPtr& context, const std::string& cacheKey, bool* several) {
    // The fetch runs directly, without entering the context's queue, so call this from inside a
    // block of that context.
    auto found = context->executeFetchRequest(rootsOfKey(cacheKey));
    // Set before the return below, since a null result has two meanings. No root gives null with
    // `several` false, and the caller may insert; two roots give null with `several` true, and it
    // must not add a third.
    if (several) *several = found && found->size() > 1;
    if (!found || found->size() != 1) return nullptr;
    auto root = std::dynamic_pointer_cast<VLMomentsRoot>(found->front());
    // Built on what the main context holds now.
    if (root) context->refreshObject(root, true);
    return root;
}

// A single reason is enough to report the day. A day without stored items is reported even if its
// itemsCount() is 0.
bool dayNeedsItems(const VLMomentsDateSummary& day) {
    if (day.dateChanged()) return true;
    const std::vector<VLMomentsDateItemPtr> items = day.dateItems();
    if (items.empty()) return true;
    // Any item without a thumbnail, not whichever one comes first.
    for (const auto& item : items) {
        std::optional<std::string> thumb = item->thumbUrl();
        if (!thumb || thumb->empty()) return true;
    }
    // Catches a day stored only in part: with 10 items held, all with thumbnails, and an
    // itemsCount() of 12, the day is fetched again.
    return static_cast<long>(items.size()) != day.itemsCount();
}

/// Saves the main context on the main queue, then runs `then` there.
void finishOnMain(const std::shared_ptr<VLPelloranAppDelegate>& delegate, std::function<void()> then) {
    // The save comes before `then`, so a callback that queries the main context finds it saved. A
    // null delegate skips the save but not the callback.
    pf::DispatchQueue::main().async([delegate, then = std::move(then)] {
        if (delegate) delegate->saveContext();
        if (then) then();
    });
}

}  // namespace

void VLMomentsPersistencer::updateCoreDataWithRootDictionary(const pf::Dictionary& answer, const std::string& cacheKey,
                                                             ChangedDaysCompletion completion) {
    auto delegate = VLAppDelegateProvider::current();
    auto context = delegate ? delegate->threadedContext() : nullptr;
    if (!context) {
        // The caller gets the same nullopt as for an answer that changed nothing, so it cannot
        // learn here that the answer was dropped.
        finishOnMain(delegate, [completion] {
            if (completion) completion(std::nullopt);
        });
        return;
    }
    // Everything is captured by value, so the block does not lean on the caller's locals.
    context->performBlock([answer, cacheKey, completion, delegate, context] {
        bool several = false;
        VLMomentsRootPtr root = singleRoot(context, cacheKey, &several);
        std::vector<std::string> changed;
        // No root leads to an insert and one root to an update. Several roots are left untouched:
        // `root` stays null, no day is collected, and the completion gets nullopt.
        if (!root && !several) {
            root = VLMomentsRoot::insertMomentsRootFromDictionary(answer, cacheKey, context);
        } else if (root) {
            root->updateWithDictionary(answer, cacheKey, context);
        }
        if (root) {
            // Days are checked after the insert or update, so they are judged with the new answer
            // applied. A day without a date string is reported as an empty string.
            for (const auto& day : root->momentDates())
                if (dayNeedsItems(*day)) changed.push_back(day->dateString().value_or(""));
            // Set after the insert or update so that the stored key equals `cacheKey`; the lookups
            // in this class match on it.
            root->setUniqueZRVDeviceIdentifier(cacheKey);
        }
        // A failed save leaves the main context as it was; the next answer tries again.
        (void)context->save();
        // Only strings leave the block. The day objects belong to the threaded context and must
        // not be used on the main queue.
        finishOnMain(delegate, [completion, changed = std::move(changed)] {
            if (!completion) return;
            if (changed.empty())
                completion(std::nullopt);
            else
                completion(changed);
        });
    });
}

void VLMomentsPersistencer::updateMomentsDate(const VLMomentsDateSummaryPtr& day, const pf::Array& items,
                                              const std::string& cacheKey, std::function<void()> completion) {
    // Read here, on the day's own queue: only the text crosses to the other context.
    std::string dayString = day ? day->dateString().value_or("") : std::string();
    // A null day goes on as an empty string rather than ending here, so the completion still
    // comes.
    updateMomentsDateString(dayString, items, cacheKey, std::move(completion));
}

void VLMomentsPersistencer::updateMomentsDateString(const std::string& dayString, const pf::Array& items,
                                                    const std::string& cacheKey, std::function<void()> completion) {
    auto delegate = VLAppDelegateProvider::current();
    auto context = delegate ? delegate->threadedContext() : nullptr;
    if (!context) {
        // Nothing can be stored without a context, but the caller may be waiting for this page, so
        // the completion is still passed on.
        finishOnMain(delegate, std::move(completion));
        return;
    }
    context->performBlock([dayString, items, cacheKey, completion, delegate, context] {
        // Counted, not fetched: the root itself (and its days) is not needed here.
        if (context->countForFetchRequest(rootsOfKey(cacheKey)) == std::optional<std::size_t>(1)) {
            // The root's day of that string, asked of the store rather than read day by day.
            pf::FetchRequest request(kVLMomentsDateSummaryEntity);
            // The day's string alone is not enough, as two devices may each have a day with the
            // same string. The root's key picks the right one.
            request.setPredicate(Predicate::andPredicate(
                {Predicate::comparison(
                     std::string(kVLMomentsDateSummaryMomentsRoot) + "." + kVLMomentsRootUniqueZRVDeviceIdentifier,
                     Predicate::Operator::Equal, cacheKey),
                 Predicate::comparison(kVLMomentsDateSummaryDateString, Predicate::Operator::Equal, dayString)}));
            auto days = context->executeFetchRequest(request);
            // No match, a duplicate or a failed fetch all give null, and the page is then skipped.
            auto day =
                days && days->size() == 1 ? std::dynamic_pointer_cast<VLMomentsDateSummary>(days->front()) : nullptr;
            if (day) {
                context->refreshObject(day, true);
                // The page is wrapped under the items key because the day's update takes a
                // dictionary, the same form as a details answer.
                pf::Dictionary details;
                details.set(kVLMomentsJSONMomentItems, items);
                day->updateWithDictionary(details, false, cacheKey, context);
            }
        }
        (void)context->save();
        // Called whether or not the page was stored; the completion carries no result, so a caller
        // that needs to know must query the day.
        finishOnMain(delegate, completion);
    });
}

std::optional<std::vector<VLMomentsRootPtr>> VLMomentsPersistencer::rootItemForDevice(
    const std::optional<std::string>& cacheKey) {
    auto delegate = VLAppDelegateProvider::current();
    if (!delegate) return std::nullopt;
    pf::FetchRequest request(kVLMomentsRootEntity);
    // Without a key no predicate is set and roots of every device match. With two devices cached
    // the count is 2 and the answer is nullopt.
    if (cacheKey)
        request.setPredicate(
            Predicate::comparison(kVLMomentsRootUniqueZRVDeviceIdentifier, Predicate::Operator::Equal, *cacheKey));
    auto roots = fetchAll<VLMomentsRoot>(delegate->managedObjectContext(), request);
    if (!roots || roots->size() != 1) return std::nullopt;
    return roots;
}

std::optional<std::vector<VLMomentsDateSummaryPtr>> VLMomentsPersistencer::sortedDatesForDevice(
    const std::string& cacheKey) {
    auto delegate = VLAppDelegateProvider::current();
    if (!delegate) return std::nullopt;
    pf::FetchRequest request(kVLMomentsDateSummaryEntity);
    request.setPredicate(Predicate::comparison(
        std::string(kVLMomentsDateSummaryMomentsRoot) + "." + kVLMomentsRootUniqueZRVDeviceIdentifier,
        Predicate::Operator::Equal, cacheKey));
    // The order is that of the text, descending. Newest first therefore holds as long as the date
    // strings sort like the dates they stand for.
    request.setSortDescriptors({pf::SortDescriptor(kVLMomentsDateSummaryDateString, false)});
    return fetchAll<VLMomentsDateSummary>(delegate->managedObjectContext(), request);
}

std::optional<std::vector<VLMomentsDateItemPtr>> VLMomentsPersistencer::sortedDateItemsForDate(
    const std::string& dayString, const std::string& cacheKey) {
    auto delegate = VLAppDelegateProvider::current();
    if (!delegate) return std::nullopt;
    pf::FetchRequest request(kVLMomentsDateItemEntity);
    request.setPredicate(Predicate::andPredicate(
        {itemsOfKey(cacheKey),
         Predicate::comparison(std::string(kVLMomentsDateItemDateParent) + "." + kVLMomentsDateSummaryDateString,
                               Predicate::Operator::Equal, dayString)}));
    // The name only decides between items with equal date strings, which keeps their order stable
    // from one query to the next.
    request.setSortDescriptors({pf::SortDescriptor(kVLMomentsDateItemDateString, false),
                                pf::SortDescriptor(kVLMomentsDateItemNameAttribute, true)});
    return fetchAll<VLMomentsDateItem>(delegate->managedObjectContext(), request);
}

VLMomentsDateItemPtr VLMomentsPersistencer::dateItemWithUrl(const std::string& url, const std::string& cacheKey,
                                                            const pf::ManagedObjectContextPtr& context) {
    if (!context) return nullptr;
    pf::FetchRequest request(kVLMomentsDateItemEntity);
    request.setPredicate(Predicate::andPredicate(
        {itemsOfKey(cacheKey), Predicate::comparison(kVLBaseItemUrl, Predicate::Operator::Equal, url)}));
    // Like singleRoot, this fetches without entering the context's queue, so the caller must
    // already be on it. The item returned belongs to that context.
    auto found = context->executeFetchRequest(request);
    // Two items with the same url give null rather than an arbitrary one of them.
    if (!found || found->size() != 1) return nullptr;
    return std::dynamic_pointer_cast<VLMomentsDateItem>(found->front());
}

std::optional<std::vector<VLMomentsDateItemPtr>> VLMomentsPersistencer::downloadingDateItemsForDevice(
    const std::string& cacheKey) {
    return itemsWhere(cacheKey, kVLBaseItemDownloading);
}

std::optional<std::vector<VLMomentsDateItemPtr>> VLMomentsPersistencer::selectedItemsForDevice(
    const std::string& cacheKey) {
    return itemsWhere(cacheKey, kVLBaseItemSelected);
}

void VLMomentsPersistencer::removeAllDownloadingFlagsForDevice(const std::string& cacheKey) {
    auto delegate = VLAppDelegateProvider::current();
    if (!delegate) return;
    // These items come from the main context, which is the one saved below. The save also runs
    // when no item was flagged.
    if (auto items = downloadingDateItemsForDevice(cacheKey))
        for (const auto& item : *items) item->setDownloading(false);
    delegate->saveContext();
}
