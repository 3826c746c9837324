// The stored download records: written when a download is asked for,
// removed when it finishes or is cancelled for good, kept when it fails, so
// that restores start it again, 5 at a time, the next batch 5 s later.

#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/transfers/VLNetManager+Downloads.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/Predicate.h"

using namespace vltransfer;

namespace {

// Upper limit on downloads started by one pass of restoreDownload. With 12 startable records, the
// first pass starts 5 and leaves 7 for later passes.
constexpr std::size_t kRestoreBatch = 5;
// In seconds, counted from the end of one pass to the next attempt, which still has to get past
// the guards in restoreDownload.
constexpr double kRestoreBatchDelay = 5;
constexpr char kAddFailed[] = "Adding item to database failed with error: %@";
constexpr char kUpdateFailed[] = "Updating database failed with error: %@";

// A missing ID becomes a null value, so the predicates built from it keep their condition and
// compare against null instead of widening to every device or agent.
pf::Value optionalText(const std::optional<std::string>& s) {
    return s ? pf::Value(*s) : pf::Value();
}

pf::Predicate deviceIs(const std::optional<std::string>& uid) {
    return pf::Key("deviceUID") == optionalText(uid);
}

pf::Predicate agentIs(const std::optional<std::string>& id) {
    return pf::Key("talmetUID") == optionalText(id);
}

// Turns a failed fetch into an empty list, so callers of this helper can't tell "nothing stored"
// from "could not read". Code that must know the difference has to use the optional directly.
std::vector<VLNetManager::RecordPtr> orEmpty(std::optional<std::vector<VLNetManager::RecordPtr>> records) {
    return records ? std::move(*records) : std::vector<VLNetManager::RecordPtr>{};
}

/// The selected agent's records, then the current device's, each oldest first (no lock).
std::vector<VLNetManager::RecordPtr> allRecordsOfTheConnection(VLNetManager& net) {
    // The hosted records go first, and that order carries through to restore batches and to
    // firstItemToResumeURLString. If one of the two fetches fails, the other's records are still
    // returned.
    std::vector<VLNetManager::RecordPtr> records = orEmpty(net.fetchAllWANVideDownloads());
    for (auto& record : orEmpty(net.fetchAllLANAndNonVideoDownloads())) records.push_back(std::move(record));
    return records;
}

// Marks the records for deletion without saving; the caller has to call saveRecords afterwards.
// None, the result of a failed fetch, is accepted and does nothing.
void deleteAll(const Context& context, const std::optional<std::vector<VLNetManager::RecordPtr>>& records) {
    if (!records) return;
    for (const auto& record : *records) context->deleteObject(record);
}

/// URL, content type and temporary-path test of an item or an item dictionary; false for anything else.
struct RemovalKey {
    std::string url;
    unsigned long contentType = 0;
    bool temporary = false;
    // Read by the ignore-device removal alone, which has to find the hosted entity without asking
    // which agent is selected.
    bool startedOnWAN = false;
};

// Accepts a live item or its dictionary form, so a removal works from either. Any other value
// gives none, and the callers then return without touching the store.
std::optional<RemovalKey> removalKeyOf(const pf::Value& item) {
    RemovalKey key;
    if (auto base = baseItemOf(item)) {
        key.url = base->url().value_or("");
        key.contentType = base->contentType();
        key.startedOnWAN = base->downloadStartedOnWAN();
    } else if (const pf::Dictionary* d = item.dictionary()) {
        key.url = stringFor(*d, kVLBaseItemUrl).value_or("");
        key.contentType = static_cast<unsigned long>((*d)[kVLRequestUserInfoKeyContentType].integerValue());
        key.startedOnWAN = (*d)[kDownloadStartedOnWANKey].boolValue();
    } else {
        return std::nullopt;
    }
    // Decides which attribute is searched: a temporary path is matched against tempItemURL, any
    // other URL against the entity's own URL attribute.
    key.temporary = VLLocalContentManager::isURLATemporaryFile(key.url);
    return key;
}

}  // namespace

// The main thread skips the lock entirely; other threads take it. The thread test is repeated in
// unlockIfNeeded, so both calls must come from the same thread, with no return between them that
// would leave the lock held.
void VLNetManager::lockIfNeeded() {
    if (!pf::RunLoop::isMainThread()) lock.lock();
}

void VLNetManager::unlockIfNeeded() {
    if (!pf::RunLoop::isMainThread()) lock.unlock();
}

// Stores one record per request, or reuses a matching one. A video requested while an agent is
// selected goes to the hosted entity; everything else, including a video without an agent, goes to
// the device entity.
void VLNetManager::addToDatabaseItem(const ItemPtr& item, bool isLastElement) {
    if (!item) return;
    const auto env = transferEnvironment();
    const std::optional<std::string> agent = env->selectedAgentID();
    const std::string url = item->url().value_or("");
    const bool temporary = VLLocalContentManager::isURLATemporaryFile(url);
    const pf::Dictionary dictionary = item->convertToDictionary();
    inContext([&](const Context& context) {
        if (agent && std::dynamic_pointer_cast<VLVideoItem>(item)) {
            // The agent is part of the match, so the same video URL under two agents gives two
            // records.
            const pf::Predicate match =
                (temporary ? pf::Key("tempItemURL") == url : pf::Key("videoItemURL") == url) && agentIs(agent);
            const auto found = fetch(context, kVLVorrelVideoDownloadItemEntity, match);
            // A failed fetch takes the same path as an empty one: a new record is inserted.
            if (found && !found->empty()) {
                // Asked for again: downloadable again.
                if (temporary)
                    setStateForTemporaryItemWithURL(0, url);
                else
                    setStateForItemWithURL(0, url);
            } else {
                auto record = context->insertNewObject<VLVorrelVideoDownloadItem>(kVLVorrelVideoDownloadItemEntity);
                if (!record) return;
                record->setTalmetUID(agent);
                // 0 is the status that restoreDownload requires of a hosted record; with any other
                // value the record would be kept but passed over.
                record->setDownloadStatus(0);
                (void)record->setDownloadingItemDictionary(dictionary);
                // Both addresses are stored because later lookups may know either one: the source
                // URL, or the temporary path once the item's URL points there.
                record->setVideoItemURL(url);
                record->setTempItemURL(item->downloadTempURL());
                record->setCreationDate(pf::Date::now());
            }
        } else {
            const pf::Predicate match = temporary ? pf::Key("tempItemURL") == url : pf::Key("itemURL") == url;
            const auto found = fetch(context, kVLDownloadItemEntity, match, 1);
            // A record that already exists is left as it is, with its old creation date and so its
            // place in the restore order.
            if (!found || found->empty()) {
                auto record = context->insertNewObject<VLDownloadItem>(kVLDownloadItemEntity);
                if (!record) return;
                record->setDeviceUID(env->currentDeviceUID());
                (void)record->setDownloadingItemDictionary(dictionary);
                record->setItemURL(url);
                record->setTempItemURL(item->downloadTempURL());
                record->setCreationDate(pf::Date::now());
                // restoreDownload checks the status of hosted records only, so this value doesn't
                // keep a device record from being restarted.
                record->setDownloadStatus(3);
            }
        }
        // When a series of items is added, the inserts stay pending in the context until the last
        // one saves them together. A caller must therefore pass true for the final item.
        if (isLastElement) (void)saveRecords(context, kAddFailed);
    });
}

// Removes the records belonging to the current connection: those of the selected agent for a
// video, otherwise those of the current device. The same URL stored for another agent or device
// survives.
void VLNetManager::removeFromDatabaseItem(const pf::Value& item) {
    const std::optional<RemovalKey> key = removalKeyOf(item);
    if (!key) return;
    const auto env = transferEnvironment();
    const std::optional<std::string> agent = env->selectedAgentID();
    inContext([&](const Context& context) {
        std::optional<std::vector<RecordPtr>> found;
        // Needs both the video type and an agent, mirroring the choice made when adding. A video
        // with no agent selected is looked up among the device records.
        if (key->contentType == kContentTypeVideo && agent) {
            const pf::Predicate match =
                (key->temporary ? pf::Key("tempItemURL") == key->url : pf::Key("videoItemURL") == key->url) &&
                agentIs(agent);
            found = fetch(context, kVLVorrelVideoDownloadItemEntity, match);
        } else {
            const pf::Predicate match =
                (key->temporary ? pf::Key("tempItemURL") == key->url : pf::Key("itemURL") == key->url) &&
                deviceIs(env->currentDeviceUID());
            found = fetch(context, kVLDownloadItemEntity, match);
        }
        // A failed fetch ends here without a save, while an empty result goes on and saves with
        // nothing deleted.
        if (!found) return;
        deleteAll(context, found);
        (void)saveRecords(context, kUpdateFailed);
    });
}

// Matches by URL or temporary path alone, so records of any device or agent are removed. The
// hosted entity is chosen by the item's own started-on-WAN mark, since the current selection may
// have changed since the download began.
void VLNetManager::removeFromDatabaseIgnoreDeviceItem(const pf::Value& item) {
    const std::optional<RemovalKey> key = removalKeyOf(item);
    if (!key) return;
    inContext([&](const Context& context) {
        const auto deviceMatch = key->temporary ? pf::Key("tempItemURL") == key->url : pf::Key("itemURL") == key->url;
        std::optional<std::vector<RecordPtr>> found;
        if (key->contentType == kContentTypeVideo && key->startedOnWAN) {
            const auto match =
                key->temporary ? pf::Key("tempItemURL") == key->url : pf::Key("videoItemURL") == key->url;
            found = fetch(context, kVLVorrelVideoDownloadItemEntity, match);
            // The device entity is the fallback for a failed hosted fetch only. An empty hosted
            // result counts as an answer, and nothing is deleted.
            if (!found) found = fetch(context, kVLDownloadItemEntity, deviceMatch);
        } else {
            found = fetch(context, kVLDownloadItemEntity, deviceMatch);
        }
        if (!found) return;
        deleteAll(context, found);
        (void)saveRecords(context, kUpdateFailed);
    });
}

// Deletes download records and clears the downloading mark on the matching base items, in one
// save. With ignoreDevice the conditions on the device are dropped throughout.
void VLNetManager::removeAllDownloadsFromDBIgnoreDevice(bool ignoreDevice) {
    const std::optional<std::string> uid = transferEnvironment()->currentDeviceUID();
    inContext([&](const Context& context) {
        const auto devices = fetch(context, kVLDownloadItemEntity,
                                   ignoreDevice ? std::nullopt : std::optional<pf::Predicate>(deviceIs(uid)));
        // Which hosted records a device-limited call should drop is not settled: it keeps them.
        const auto hosted = ignoreDevice ? fetch(context, kVLVorrelVideoDownloadItemEntity, std::nullopt)
                                         : std::optional<std::vector<RecordPtr>>(std::vector<RecordPtr>{});
        pf::FetchRequest items("VLBaseItem");
        // The base items themselves stay in the store; only those marked as downloading are
        // fetched, and just their mark is reset below.
        items.setPredicate(ignoreDevice ? pf::Key("downloading") == true
                                        : (deviceIs(uid) && pf::Key("downloading") == true));
        pf::ErrorPtr error;
        const auto downloading = context->executeFetchRequest(items, &error);
        if (!downloading)
            VLFileLog(VLLogLevelDebug, VLLogContextSys, "Fetching database entries failed with error: %@",
                      pf::Value(error));
        if (!devices && !hosted && !downloading) return;
        // The fetches are independent: deleteAll ignores one that failed, so the others still take
        // effect.
        deleteAll(context, devices);
        deleteAll(context, hosted);
        if (downloading)
            for (const auto& object : *downloading)
                if (auto item = std::dynamic_pointer_cast<VLBaseItem>(object)) item->setDownloading(false);
        (void)saveRecords(context, kUpdateFailed);
    });
}

// Gives an empty list when no agent is selected, but none when the fetch failed or there is no
// object store to ask.
std::optional<std::vector<VLNetManager::RecordPtr>> VLNetManager::fetchAllWANVideDownloads() {
    const std::optional<std::string> agent = transferEnvironment()->selectedAgentID();
    std::optional<std::vector<RecordPtr>> records;
    if (!agent) return std::vector<RecordPtr>{};
    inContext(
        [&](const Context& context) { records = fetch(context, kVLVorrelVideoDownloadItemEntity, agentIs(agent)); });
    return records;
}

std::optional<std::vector<VLNetManager::RecordPtr>> VLNetManager::fetchAllLANAndNonVideoDownloads() {
    const std::optional<std::string> uid = transferEnvironment()->currentDeviceUID();
    std::optional<std::vector<RecordPtr>> records;
    // Assigning to a local by reference is sound because inContext waits for the work to finish
    // before returning.
    inContext([&](const Context& context) { records = fetch(context, kVLDownloadItemEntity, deviceIs(uid)); });
    return records;
}

// The locking counterpart of allRecordsOfTheConnection, for callers that don't already hold the
// lock.
std::vector<VLNetManager::RecordPtr> VLNetManager::fetchAllDatabaseDownloads() {
    lockIfNeeded();
    std::vector<RecordPtr> records = allRecordsOfTheConnection(*this);
    unlockIfNeeded();
    return records;
}

// Applies no agent or device filter and takes no lock. Hosted records come before device records,
// so the list as a whole isn't sorted by age.
std::vector<VLNetManager::RecordPtr> VLNetManager::fetchAllDatabaseDownloadsIgnoreDevice() {
    std::vector<RecordPtr> records;
    inContext([&](const Context& context) {
        records = orEmpty(fetch(context, kVLVorrelVideoDownloadItemEntity, std::nullopt));
        for (auto& record : orEmpty(fetch(context, kVLDownloadItemEntity, std::nullopt))) records.push_back(record);
    });
    return records;
}

// Looks at the current device's records alone; a hosted video with the same URL isn't found here.
// Null means no match or a failed fetch.
VLNetManager::RecordPtr VLNetManager::getDownloadingItemWithURL(const std::string& url) {
    const std::optional<std::string> uid = transferEnvironment()->currentDeviceUID();
    RecordPtr record;
    inContext([&](const Context& context) {
        const auto found = fetch(context, kVLDownloadItemEntity, pf::Key("itemURL") == url && deviceIs(uid), 1);
        if (found && !found->empty()) record = found->front();
    });
    return record;
}

// Counts matches instead of loading a record, which is cheaper when only a yes or no is needed. A
// failed count also reads as false.
bool VLNetManager::isDownloadingItemWithURL(const std::string& url) {
    const std::optional<std::string> uid = transferEnvironment()->currentDeviceUID();
    bool found = false;
    inContext([&](const Context& context) {
        found = exists(context, kVLDownloadItemEntity, pf::Key("itemURL") == url && deviceIs(uid));
    });
    return found;
}

bool VLNetManager::isAnyDownloadingItem() {
    const std::optional<std::string> uid = transferEnvironment()->currentDeviceUID();
    bool found = false;
    inContext([&](const Context& context) { found = exists(context, kVLDownloadItemEntity, deviceIs(uid)); });
    return found;
}

// Searches by temporary path across every device and agent, hosted entity first. If both entities
// hold the path, the hosted record wins.
VLNetManager::RecordPtr VLNetManager::getDownloadingItemFromAllDevicesForTemporaryItemWithURL(
    const std::string& tempPath) {
    RecordPtr record;
    inContext([&](const Context& context) {
        for (const char* entity : {kVLVorrelVideoDownloadItemEntity, kVLDownloadItemEntity}) {
            const auto found = fetch(context, entity, pf::Key("tempItemURL") == tempPath, 1);
            if (found && !found->empty()) {
                record = found->front();
                // Leaves the lambda, not the method, and so skips the second entity once a record
                // is found.
                return;
            }
        }
    });
    return record;
}

// Takes the oldest hosted record of the selected agent if there is one, else the oldest device
// record. Status isn't checked, so the URL may belong to a paused download.
std::optional<std::string> VLNetManager::firstItemToResumeURLString() {
    const std::vector<RecordPtr> records = fetchAllDatabaseDownloads();
    if (records.empty()) return std::nullopt;
    return records.front()->sourceURL();
}

// Starts up to one batch of stored downloads and schedules another pass if more remain. Three
// flags steer it: one remembers that work is left, one that the timer is pending, one that a pass
// is running.
void VLNetManager::restoreDownload() {
    if (!transferEnvironment()->serviceOK()) {
        // Without an answering service the wish is only recorded: no timer is set and no
        // notification is posted.
        shouldRestoreDownload = true;
        return;
    }
    // A new pass waits until the item queue is empty, and the two flags keep passes from
    // overlapping or a second timer from being set.
    if ((itemQueue && itemQueue->operationCount() != 0) || waitingForScheduledDownloadBatch ||
        downloadBatchRestoreInProgress)
        return;
    downloadBatchRestoreInProgress = true;
    shouldRestoreDownload = false;

    // Only startable records count toward the batch: paused and postponed
    // ones would otherwise fill it for ever and nothing would start.
    std::vector<pf::Dictionary> batch;
    bool deleted = false;
    inContext([&](const Context& context) {
        // The list is a snapshot taken before the loop, so deleting a record below doesn't disturb
        // the iteration.
        for (const RecordPtr& record : allRecordsOfTheConnection(*this)) {
            if (record->isHostedVideoRecord() && record->downloadStatus() != 0) continue;
            std::optional<pf::Dictionary> item = record->downloadingItemDictionary();
            if (!item) {
                // An unreadable device record can never restart; a hosted one stays, as its owner may.
                if (!record->isHostedVideoRecord()) {
                    VLFileLog(VLLogLevelDebug, VLLogContextSys, "%s - stored download unreadable, removed: %@",
                              __func__, pf::Value(record->sourceURL().value_or("")));
                    context->deleteObject(record);
                    deleted = true;
                }
                continue;
            }
            // Tested after the skips above, so the flag is set only when a sixth startable record
            // really exists. With exactly 5 startable records the loop simply ends and no further
            // pass is scheduled.
            if (batch.size() == kRestoreBatch) {
                shouldRestoreDownload = true;
                break;
            }
            batch.push_back(std::move(*item));
        }
        if (deleted) (void)saveRecords(context, kUpdateFailed);
    });
    // Started after the context block has ended, from dictionaries already moved into the batch.
    // The in-progress flag is still set, so a call back into restoreDownload from here returns at
    // the guard.
    for (const pf::Dictionary& item : batch) downloadItemWithDictionaryRepresentation(item);
    downloadBatchRestoreInProgress = false;

    if (shouldRestoreDownload) {
        waitingForScheduledDownloadBatch = true;
        // The timer holds the manager weakly, so a pending pass doesn't keep it alive; if it is
        // gone after 5 seconds, nothing happens.
        const std::weak_ptr<VLNetManager> weak = weak_from_this();
        pf::DispatchQueue::main().after(kRestoreBatchDelay, [weak] {
            auto net = weak.lock();
            if (!net) return;
            // Must be cleared before the call below, or the guard in restoreDownload would turn
            // the scheduled pass away.
            net->waitingForScheduledDownloadBatch = false;
            net->restoreDownload();
        });
    }
    // Posted after each pass that got beyond the guards, even when the batch was empty, so
    // observers can't take it as proof that a download started.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLDownloadResumedNotification);
}
