// The hosted-service video records: their status (0 to download, 1 paused
// by the user, 2 postponed) and lookups, always of the selected agent.

#include "app/core/VLBaseItem.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "platform/store/Predicate.h"

using namespace vltransfer;

namespace {

constexpr char kStatusUpdateFailed[] = "Updating database failed with error: %@";

/// The agent's records matching the predicate; nothing without an agent.
void withAgentRecords(const std::function<pf::Predicate(const std::string&)>& predicate,
                      const std::function<void(const Context&, const std::vector<VLNetManager::RecordPtr>&)>& work,
                      std::size_t limit = 0) {
    const std::optional<std::string> agent = transferEnvironment()->selectedAgentID();
    if (!agent) return;
    inContext([&](const Context& context) {
        const auto found = fetch(context, kVLVorrelVideoDownloadItemEntity, predicate(*agent), limit);
        if (found) work(context, *found);
    });
}

VLNetManager::RecordPtr firstAgentRecord(const std::function<pf::Predicate(const std::string&)>& predicate) {
    VLNetManager::RecordPtr record;
    withAgentRecords(
        predicate,
        [&](const Context&, const std::vector<VLNetManager::RecordPtr>& found) {
            if (!found.empty()) record = found.front();
        },
        1);
    return record;
}

bool anyAgentRecord(const std::function<pf::Predicate(const std::string&)>& predicate) {
    const std::optional<std::string> agent = transferEnvironment()->selectedAgentID();
    if (!agent) return false;
    bool found = false;
    inContext(
        [&](const Context& context) { found = exists(context, kVLVorrelVideoDownloadItemEntity, predicate(*agent)); });
    return found;
}

void setStatus(long state, const std::function<pf::Predicate(const std::string&)>& predicate, bool keepPaused) {
    withAgentRecords(predicate, [&](const Context& context, const std::vector<VLNetManager::RecordPtr>& found) {
        for (const auto& record : found)
            if (!keepPaused || record->downloadStatus() != 1) record->setDownloadStatus(state);
        (void)saveRecords(context, kStatusUpdateFailed);
    });
}

}  // namespace

VLNetManager::RecordPtr VLNetManager::getVorrelVideoDownloadingItemWithURL(const std::string& url) {
    return firstAgentRecord(
        [&](const std::string& agent) { return pf::Key("videoItemURL") == url && pf::Key("talmetUID") == agent; });
}

VLNetManager::RecordPtr VLNetManager::getDownloadingItemForTemporaryItemWithURL(const std::string& tempPath) {
    return firstAgentRecord(
        [&](const std::string& agent) { return pf::Key("tempItemURL") == tempPath && pf::Key("talmetUID") == agent; });
}

bool VLNetManager::isVorrelVideoDownloadingItemWithURL(const std::string& url) {
    return anyAgentRecord(
        [&](const std::string& agent) { return pf::Key("videoItemURL") == url && pf::Key("talmetUID") == agent; });
}

bool VLNetManager::isAnyVorrelVideoDownloadingItem() {
    return anyAgentRecord([](const std::string& agent) { return pf::Key("talmetUID") == agent; });
}

void VLNetManager::setStateForItemWithURL(long state, const std::string& url) {
    setStatus(
        state,
        [&](const std::string& agent) { return pf::Key("videoItemURL") == url && pf::Key("talmetUID") == agent; },
        false);
}

void VLNetManager::setStateForTemporaryItemWithURL(long state, const std::string& tempPath) {
    setStatus(
        state,
        [&](const std::string& agent) { return pf::Key("tempItemURL") == tempPath && pf::Key("talmetUID") == agent; },
        false);
}

void VLNetManager::setStateForAllDownloads(long state) {
    setStatus(
        state, [](const std::string& agent) { return pf::Key("talmetUID") == agent; }, true);
}

void VLNetManager::removeAllItemsForCurrentTalmetDevice() {
    withAgentRecords([](const std::string& agent) { return pf::Key("talmetUID") == agent; },
                     [](const Context& context, const std::vector<RecordPtr>& found) {
                         for (const auto& record : found) context->deleteObject(record);
                         (void)saveRecords(context, kStatusUpdateFailed);
                     });
}

VLNetManager::RecordPtr VLNetManager::checkIfItemIsBeingDownloaded(const ItemPtr& item,
                                                                   bool itemIsNeededInLocalContent) {
    if (!item) return nullptr;
    if (itemIsNeededInLocalContent)
        return getDownloadingItemForTemporaryItemWithURL(item->downloadTempURL().value_or(""));
    return getVorrelVideoDownloadingItemWithURL(item->itemUrl().value_or(""));
}

bool VLNetManager::isItemInDownloadQueue(const std::string& url) {
    if (transferEnvironment()->isConnectedToNASDevice()) return isVorrelVideoDownloadingItemWithURL(url);
    return isDownloadingItemWithURL(url);
}

bool VLNetManager::isAnyItemInDownloadQueue() {
    if (transferEnvironment()->isConnectedToNASDevice()) return isAnyVorrelVideoDownloadingItem();
    return isAnyDownloadingItem();
}
