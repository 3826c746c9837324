/*
 * Asks a device for its list of calls and answers questions from the last list kept. Both public
 * requests build a URL and meet in `request`, which parses the reply in the session's callback and
 * then queues the result to the main thread, where the list is replaced and `handled` runs. A
 * published vector is not altered, so readers take a shared pointer under the mutex and search it
 * unlocked.
 */
#include "extensions/shared/VLEAPIVersionsManager.h"

#include <optional>
#include <utility>

#include "app/foundation/NSJSONSerialization+Additions.h"
#include "extensions/shared/NSURL+Additions.h"
#include "extensions/shared/VLEZRVOperationPerformer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/StringSearch.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLSession.h"

namespace {

constexpr char kVLECreateFolderCall[] = "createFolder.psp";

std::mutex vleAPIVersionsInstanceMutex;
std::shared_ptr<VLEAPIVersionsManager> vleAPIVersionsInstance;

/// The reply's list when it says "OK" (any case); none when it is not JSON or not OK.
std::shared_ptr<const VLEAPIVersionsManager::APIList> vleAPIListFromReply(const pf::Data& body) {
    const pf::Value reply = JSONObjectWithDataProtected(&body, pf::kJSONReadingMutableContainers);
    const pf::Value& stat = reply["stat"];
    if (!stat.isString() || !pf::isEqualIgnoringCase(*stat.string(), "OK")) return nullptr;
    // An OK reply without items gives an empty list, not null: it replaces the old list, and every
    // call then counts as unsupported.
    auto list = std::make_shared<VLEAPIVersionsManager::APIList>();
    if (const pf::Array* items = reply["data"]["items"].array()) {
        for (const pf::Value& item : *items) list->push_back(VLAPIItem::itemWithDictionary(item));
    }
    return list;
}

}  // namespace

std::shared_ptr<VLEAPIVersionsManager> VLEAPIVersionsManager::sharedInstance() {
    std::lock_guard lock(vleAPIVersionsInstanceMutex);
    if (!vleAPIVersionsInstance) vleAPIVersionsInstance.reset(new VLEAPIVersionsManager);
    return vleAPIVersionsInstance;
}

void VLEAPIVersionsManager::resetSharedInstance() {
    std::lock_guard lock(vleAPIVersionsInstanceMutex);
    vleAPIVersionsInstance.reset();
}

std::shared_ptr<const VLEAPIVersionsManager::APIList> VLEAPIVersionsManager::availableAPIs() const {
    std::lock_guard lock(listMutex_);
    return availableAPIs_;
}

void VLEAPIVersionsManager::setAvailableAPIs(std::shared_ptr<const APIList> list) {
    // Both notices are sent outside the lock, because an observer that reads `availableAPIs` or
    // `valueForKey` in response takes the same non-recursive mutex and would deadlock.
    willChangeValueForKey(kVLEAPIVersionsManagerAvailableAPIsKey);
    {
        std::lock_guard lock(listMutex_);
        availableAPIs_ = std::move(list);
    }
    didChangeValueForKey(kVLEAPIVersionsManagerAvailableAPIsKey);
}

void VLEAPIVersionsManager::getAPIVersions(Handled handled) {
    request(vle::URLForAPIMethod(kEndpoint), std::move(handled));
}

void VLEAPIVersionsManager::getAPIVersionsForZRVWithAddress(std::string_view address, Handled handled) {
    request(vle::URLForAPIMethodQueryParametersAddress(kEndpoint, std::nullopt, address), std::move(handled));
}

void VLEAPIVersionsManager::request(const pf::URLPtr& url, Handled handled) {
    // The closures hold this reference, so the manager outlives the request even when
    // `resetSharedInstance` drops it meanwhile.
    auto self = shared_from_this();
    // `replied` false: no reply, which forgets the list; a reply that is not OK (no list) keeps it.
    auto finish = [self, handled = std::move(handled)](bool replied, std::shared_ptr<const APIList> list) {
        pf::DispatchQueue::main().async([self, handled, replied, list = std::move(list)]() mutable {
            if (!replied || list) self->setAvailableAPIs(std::move(list));
            if (handled) handled();
        });
    };
    // This failure also goes through the main queue, so `handled` is queued here as it is after a
    // reply.
    if (!url) {
        // No device, or an address that makes no URL.
        finish(false, nullptr);
        return;
    }
    auto session = pf::URLSession::sessionWithConfiguration(VLEZRVOperationPerformer::deviceCallConfiguration());
    // The callback holds the session so that it lasts until the reply. Each request makes its own
    // session, which is invalidated after its one task.
    auto task = session->dataTaskWithRequest(
        pf::URLRequest::requestWithURL(url),
        [finish, session](const pf::Data& body, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) {
            if (error) {
                finish(false, nullptr);
            } else {
                finish(true, vleAPIListFromReply(body));
            }
            session->finishTasksAndInvalidate();
        });
    task->resume();
}

bool VLEAPIVersionsManager::isSupportedAPI(std::string_view call) const {
    const auto list = availableAPIs();
    if (!list) return false;
    // "createFolder.psp" is cut at index 12 to "createFolder". For a call without ".psp" `find`
    // gives npos, and `substr` then keeps it whole.
    const std::string_view name = call.substr(0, call.find(".psp"));
    for (const auto& item : *list) {
        if (item && item->name && *item->name == name) return true;
    }
    return false;
}

bool VLEAPIVersionsManager::isCreateFolderSupported() const {
    return availableAPIs() && isSupportedAPI(kVLECreateFolderCall);
}

pf::Value VLEAPIVersionsManager::valueForKey(const std::string& key) const {
    if (key == kVLEAPIVersionsManagerAvailableAPIsKey) {
        const auto list = availableAPIs();
        if (!list) return {};
        pf::Array names;
        // An item without a name gives a null value, so the array keeps one entry per item.
        for (const auto& item : *list) names.push_back(item && item->name ? pf::Value(*item->name) : pf::Value());
        return names;
    }
    return pf::Observable::valueForKey(key);
}
