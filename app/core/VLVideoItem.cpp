/*
 * Creates and fills video items, converts them to and from dictionaries, and keeps the records of
 * watched videos. The factories insert an item in a context, the main one when none is given, and
 * fill it from a dictionary or from separate values. Most setters just write a store attribute,
 * but setVideoStreaming also updates the transfer registry, so address and size must be set before
 * it. The watched methods share one pattern: take the context that fits the calling thread, look
 * up records by URL and agent, and, for the two that change the list, save.
 */
#include "app/core/VLVideoItem.h"

#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLItemFieldReaders.h"
#include "app/core/VLItemServices.h"
#include "app/core/VLWatchedVideoItem.h"
#include "app/core/internal/VLItemSupport.h"
#include "app/foundation/VLConnectionServices.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/Predicate.h"

namespace {

constexpr char kUnknownGenre[] = "Unknown";
constexpr char kHomeVideosGenre[] = "Home Videos";
constexpr char kDateTimeTakenKey[] = "dateTimeTaken";
// Transfer type of a video stream in the operations manager's registry.
constexpr long kVideoStreamTransferType = 3;

// The device's form of a home video's recording time, in the local zone.
std::string dateTimeTakenText(pf::Date date) {
    // The POSIX locale keeps the fixed pattern from following the user's calendar or 12-hour
    // setting, so a quarter past three in the afternoon gives 15:15:00.
    pf::DateFormatter formatter;
    formatter.setLocale(pf::Locale::posix());
    formatter.setTimeZone(pf::TimeZone::defaultTimeZone());
    formatter.setDateFormat("yyyy-MM-dd'T'HH:mm:ss");
    return formatter.stringFromDate(date);
}

pf::Predicate watchedRecordPredicate(const std::optional<std::string>& url, const std::optional<std::string>& agent) {
    // A missing URL or agent has to match a record whose field is empty, which takes a nil test
    // instead of a comparison with text. Without an agent the predicate thus finds just the
    // records stored with no deviceID, not those of every agent.
    auto byURL = url ? pf::key("videoURL") == pf::Value(*url) : pf::key("videoURL").isNil();
    auto byAgent = agent ? pf::key("deviceID") == pf::Value(*agent) : pf::key("deviceID").isNil();
    return byURL && byAgent;
}

// The identifier of the selected hosted-service agent; none when none is selected.
std::optional<std::string> selectedAgentID() {
    auto connection = VLConnectionServicesProvider::current();
    if (!connection) return std::nullopt;
    auto agent = connection->selectedAgent();
    return agent ? std::optional<std::string>(agent->ID) : std::nullopt;
}

// The context of the calling thread, and whether the caller is on the main thread.
std::pair<pf::ManagedObjectContextPtr, bool> contextOfThisThread() {
    // A managed object context may be used only on its own queue. The flag tells callers whether
    // to run their work directly, on the main thread, or to hand it to performBlockAndWait on the
    // threaded context.
    bool onMain = vlitem::isMainThread();
    return {onMain ? vlitem::mainContext() : vlitem::threadedContext(), onMain};
}

// The watched records of the video for the agent; none on a fetch error (logged).
std::optional<std::vector<pf::ManagedObjectPtr>> fetchWatchedRecords(const pf::ManagedObjectContextPtr& context,
                                                                     const std::optional<std::string>& url,
                                                                     const std::optional<std::string>& agent) {
    pf::FetchRequest request(kVLWatchedVideoItemEntity);
    request.setPredicate(watchedRecordPredicate(url, agent));
    pf::ErrorPtr error;
    // None (the fetch failed) differs from an empty list (no record yet): markAsWatched inserts
    // only on the latter, so a failed fetch cannot lead to a duplicate record.
    auto records = context->executeFetchRequest(request, &error);
    if (!records)
        vlitem::log(1, "VLVideoItem", "isWatched",
                    pf::format("Fetching database entries failed with error: %@", pf::Value(error)));
    return records;
}

// failureFormat needs one %@ for the error and is used only on the main path; the other path
// leaves the save to saveThreadedContext and drops its result.
void saveWatchedList(const pf::ManagedObjectContextPtr& context, bool onMain, const char* failureFormat) {
    if (onMain) {
        pf::ErrorPtr error;
        if (context->hasChanges() && !context->save(&error))
            vlitem::log(1, "VLVideoItem", "saveWatchedList", pf::format(failureFormat, pf::Value(error)));
    } else {
        vlitem::saveThreadedContext(context);
    }
}

}  // namespace

std::shared_ptr<VLVideoItem> VLVideoItem::videoItem(const Context& context) {
    return insertItem<VLVideoItem>(kVLVideoItemEntity, context);
}
std::shared_ptr<VLVideoItem> VLVideoItem::videoItem() {
    return videoItem(vlitem::mainContext());
}

std::shared_ptr<VLVideoItem> VLVideoItem::itemWithDictionary(const pf::Dictionary& dictionary, const Context& context) {
    return insertItem<VLVideoItem>(kVLVideoItemEntity, context,
                                   [&](VLVideoItem& item) { item.setupWithDictionary(dictionary); });
}
std::shared_ptr<VLVideoItem> VLVideoItem::itemWithDictionary(const pf::Dictionary& dictionary) {
    return itemWithDictionary(dictionary, vlitem::mainContext());
}

std::shared_ptr<VLVideoItem> VLVideoItem::videoItemWithId(
    const std::optional<std::string>& id, const std::optional<std::string>& title,
    const std::optional<std::string>& url, const std::optional<pf::Date>& date, long viewCount, unsigned long long size,
    const std::optional<std::string>& thumbUrl, const std::optional<std::string>& videoGenre,
    const std::optional<pf::Date>& dateTaken, const Context& context) {
    return insertItem<VLVideoItem>(kVLVideoItemEntity, context, [&](VLVideoItem& item) {
        item.setupWithId(id, title, url, date, viewCount, size, thumbUrl, videoGenre, dateTaken);
    });
}
std::shared_ptr<VLVideoItem> VLVideoItem::videoItemWithId(
    const std::optional<std::string>& id, const std::optional<std::string>& title,
    const std::optional<std::string>& url, const std::optional<pf::Date>& date, long viewCount, unsigned long long size,
    const std::optional<std::string>& thumbUrl, const std::optional<std::string>& videoGenre,
    const std::optional<pf::Date>& dateTaken) {
    return videoItemWithId(id, title, url, date, viewCount, size, thumbUrl, videoGenre, dateTaken,
                           vlitem::mainContext());
}

// Sets fixed values for what the parameters do not supply: no thumbnail image and a duration of 0.
// Unlike setupWithDictionary it leaves the streaming flag alone and stores dateTaken as given,
// none included, with no fallback to the creation date.
void VLVideoItem::setupWithId(const std::optional<std::string>& id, const std::optional<std::string>& title,
                              const std::optional<std::string>& url, const std::optional<pf::Date>& date,
                              long viewCount, unsigned long long size, const std::optional<std::string>& thumbUrl,
                              const std::optional<std::string>& videoGenre, const std::optional<pf::Date>& dateTaken) {
    setEntityID(id);
    setTitle(title);
    setUrl(url);
    setFileCreationDate(date);
    setItemViewCount(viewCount);
    setThumbImage(nullptr);
    setThumbUrl(thumbUrl);
    setSize(size);
    setDuration(0);
    setVideoGenre(videoGenre);
    setDateTaken(dateTaken);
}

void VLVideoItem::setupWithDictionary(const pf::Dictionary& d) {
    // Runs first because later steps read base fields: setVideoStreaming uses the address and
    // size, and the last branch uses the creation date.
    VLBaseItem::setupWithDictionary(d);
    setDuration(durationFromDictionary(d));
    setVideoStreaming(videoStreamingFromDictionary(d));
    setVideoGenre(videoGenreFromDictionary(d));
    // The test is on the dictionary's own genre text and is exact in case, so "home videos" would
    // take the file's creation date.
    auto genre = stringValueForKey(d, kVLMusicItemGenre);
    if (genre && *genre == kHomeVideosGenre)
        setDateTaken(homeVideoDateFromDictionary(d));
    else
        setDateTaken(fileCreationDate());
}

pf::Dictionary VLVideoItem::convertToDictionary() {
    pf::Dictionary d = VLBaseItem::convertToDictionary();
    d.set(kVLBaseItemSubclassDuration, duration());
    // Genre and recording date too, so a copy keeps them.
    auto genre = videoGenre();
    if (genre) d.set(kVLMusicItemGenre, *genre);
    auto taken = dateTaken();
    // Mirrors setupWithDictionary, which reads a recording time only for this genre. For the genre
    // "Comedy" no recording time is written, and an item built from the dictionary takes its file
    // creation date.
    if (taken && genre && *genre == kHomeVideosGenre) d.set(kDateTimeTakenKey, dateTimeTakenText(*taken));
    return d;
}

unsigned long VLVideoItem::contentType() const {
    return VLContentMovie;
}

double VLVideoItem::duration() const {
    return doubleAttribute(kVLBaseItemSubclassDuration);
}
void VLVideoItem::setDuration(double v) {
    setDoubleAttribute(kVLBaseItemSubclassDuration, v);
}
bool VLVideoItem::videoStreaming() const {
    return boolAttribute(kVLVideoItemStreaming);
}
void VLVideoItem::setVideoStreaming(bool v) {
    setBoolAttribute(kVLVideoItemStreaming, v);
    // The flag is stored even when the item has no address; only the registry step is skipped
    // then. The size is read at this moment, so this method does not pass on a size set later.
    auto address = itemUrl();
    if (!address) return;
    auto services = itemServices();
    if (v)
        services->addItemWithURL(*address, kVideoStreamTransferType, size());
    else
        services->removeFromArrayItemWithURL(*address, kVideoStreamTransferType);
}
std::optional<std::string> VLVideoItem::videoGenre() const {
    return stringAttribute("videoGenre");
}
void VLVideoItem::setVideoGenre(const std::optional<std::string>& v) {
    setStringAttribute("videoGenre", v && !v->empty() ? *v : std::string(kUnknownGenre));
}
std::optional<pf::Date> VLVideoItem::dateTaken() const {
    return dateAttribute(kVLPhotoItemDateTaken);
}
void VLVideoItem::setDateTaken(std::optional<pf::Date> v) {
    setDateAttribute(kVLPhotoItemDateTaken, v);
}

bool VLVideoItem::isWatched() const {
    auto [context, onMain] = contextOfThisThread();
    if (!context) return false;
    auto agent = selectedAgentID();
    // Stays false when the fetch fails, so an error reads as not watched.
    bool watched = false;
    // Captured by name: clang 14 cannot capture a structured binding.
    auto fetch = [&, &context = context] {
        auto records = fetchWatchedRecords(context, url(), agent);
        watched = records && !records->empty();
    };
    // Both paths finish before the return: performBlockAndWait blocks until the block has run,
    // which is also what lets the block capture locals by reference.
    if (onMain)
        fetch();
    else
        context->performBlockAndWait(fetch);
    return watched;
}

void VLVideoItem::markAsWatched() {
    auto agent = selectedAgentID();
    // Without an agent nothing is written, so this method creates no record with an empty
    // deviceID.
    if (!agent) return;
    auto [context, onMain] = contextOfThisThread();
    if (!context) return;
    auto work = [&, context = context, onMain = onMain] {
        auto records = fetchWatchedRecords(context, url(), agent);
        // Inserting only when the lookup found nothing keeps one record per URL and agent, so
        // marking a video twice adds no second one.
        if (records && records->empty()) {
            if (auto record = context->insertNewObject<VLWatchedVideoItem>(kVLWatchedVideoItemEntity)) {
                record->setVideoURL(url());
                record->setDeviceID(agent);
            }
        }
        saveWatchedList(context, onMain, "Adding item to database failed with error: %@");
    };
    if (onMain)
        work();
    else
        context->performBlockAndWait(work);
}

void VLVideoItem::removeFromWatchedList() {
    auto agent = selectedAgentID();
    auto [context, onMain] = contextOfThisThread();
    if (!context) return;
    auto work = [&, context = context, onMain = onMain] {
        // With no agent nothing is deleted, but the save below still runs. With one, every
        // matching record goes, duplicates included.
        if (agent) {
            if (auto records = fetchWatchedRecords(context, url(), agent))
                for (const auto& record : *records) context->deleteObject(record);
        }
        saveWatchedList(context, onMain, "Updating database failed with error: %@");
    };
    if (onMain)
        work();
    else
        context->performBlockAndWait(work);
}

std::optional<std::string> VLWatchedVideoItem::videoURL() const {
    pf::Value v = valueForKey("videoURL");
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}
void VLWatchedVideoItem::setVideoURL(const std::optional<std::string>& v) {
    // None is stored as an empty value, not as empty text, so that the nil test in
    // watchedRecordPredicate can find it.
    setValueForKey(v ? pf::Value(*v) : pf::Value(), "videoURL");
}
std::optional<std::string> VLWatchedVideoItem::deviceID() const {
    pf::Value v = valueForKey("deviceID");
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}
void VLWatchedVideoItem::setDeviceID(const std::optional<std::string>& v) {
    setValueForKey(v ? pf::Value(*v) : pf::Value(), "deviceID");
}
