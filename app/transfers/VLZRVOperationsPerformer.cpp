#include "app/transfers/VLZRVOperationsPerformer.h"

#include <algorithm>
#include <utility>

#include "app/foundation/NSJSONSerialization+Additions.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/transfers/VLOperationsProvider.h"
#include "app/transfers/VLUploadFileInfo.h"
#include "app/transfers/VLUploadOperation.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEFolderItem.h"
#include "extensions/shared/VLEUTIUtilities.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/StringSearch.h"
#include "platform/foundation/UUID.h"
#include "platform/net/URLErrors.h"

namespace {

std::vector<pf::Dictionary> vlPerformerSortedByName(const pf::Value& list) {
    std::vector<pf::Dictionary> entries;
    if (const pf::Array* array = list.array()) {
        for (const pf::Value& entry : *array)
            if (const pf::Dictionary* dictionary = entry.dictionary()) entries.push_back(*dictionary);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const pf::Dictionary& a, const pf::Dictionary& b) {
        return pf::caseInsensitiveCompare(pf::Value(a)["name"].stringValue(), pf::Value(b)["name"].stringValue()) ==
               pf::ComparisonResult::OrderedAscending;
    });
    return entries;
}

void vlPerformerAuthorize(pf::URLRequest& request, const std::shared_ptr<VLEZRVAuthenticationInfo>& authentication) {
    if (!authentication || !authentication->user() || !authentication->password()) return;
    request.setValueForHTTPHeaderField(
        VLOperationsProvider::authorizationStringForUser(*authentication->user(), *authentication->password()),
        "Authorization");
}

bool vlPerformerFinalState(long state) {
    return state == VLUploadStateFinished || state == VLUploadStateFailed || state == VLUploadStateCancelled;
}

}  // namespace

std::shared_ptr<VLZRVOperationsPerformer> VLZRVOperationsPerformer::create() {
    return std::shared_ptr<VLZRVOperationsPerformer>(new VLZRVOperationsPerformer);
}

VLZRVOperationsPerformer::VLZRVOperationsPerformer() : queue_(std::make_shared<pf::OperationQueue>()) {
    queue_->setMaxConcurrentOperationCount(1);
}

VLZRVOperationsPerformer::~VLZRVOperationsPerformer() {
    std::vector<std::shared_ptr<VLUploadOperation>> uploads;
    {
        std::lock_guard lock(mutex_);
        uploads.swap(uploads_);
    }
    for (const auto& operation : uploads) operation->removeObserver(this, kVLUploadStateKey);
}

std::string VLZRVOperationsPerformer::authorizationStringForUser(const std::string& user, const std::string& password) {
    return VLOperationsProvider::authorizationStringForUser(user, password);
}

std::string VLZRVOperationsPerformer::uploadFileWithInfo(const VLUploadFileInfo& info,
                                                         const std::weak_ptr<VLUploadOperationDelegate>& delegate) {
    auto source = VLEFileItem::create(
        pf::Dictionary{{"url", info.sourceFilePath}, {"name", pf::lastPathComponent(info.sourceFilePath)}});
    const std::string fileName = pf::lastPathComponent(info.destinationFilePath);
    std::string folder = pf::stringByDeletingLastPathComponent(info.destinationFilePath);
    if (folder.empty() || folder.back() != '/') folder += "/";

    auto operation = VLUploadOperation::create();
    operation->sourceFile = source;
    operation->destinationFileName = fileName;
    operation->destinationDeviceIP = info.deviceAddress;
    operation->destinationPath = folder;
    operation->checkSimilarSize = true;
    operation->delegate = delegate;
    operation->setName(pf::UUID().UUIDString());
    if (info.user() && info.password()) {
        auto authentication = std::make_shared<VLEZRVAuthenticationInfo>();
        authentication->setUser(info.user());
        authentication->setPassword(info.password());
        operation->authentication = authentication;
    }
    operation->updateSourceInfo();
    {
        std::lock_guard lock(mutex_);
        uploads_.push_back(operation);
    }
    // Observed before it is queued, so no ending can slip past.
    operation->addObserver(shared_from_this(), kVLUploadStateKey,
                           pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionInitial);
    queue_->addOperation(operation);
    return operation->name();
}

void VLZRVOperationsPerformer::observeValueForKeyPath(const std::string& keyPath, pf::Observable* object,
                                                      const pf::Dictionary& change, void*) {
    if (keyPath != kVLUploadStateKey) return;
    auto* operation = dynamic_cast<VLUploadOperation*>(object);
    if (!operation) return;
    const pf::Value* state = change.find(pf::kKeyValueChangeNewKey);
    if (!state || !vlPerformerFinalState(static_cast<long>(state->integerValue()))) return;
    bool found = false;
    {
        std::lock_guard lock(mutex_);
        auto at = std::find_if(uploads_.begin(), uploads_.end(),
                               [&](const std::shared_ptr<VLUploadOperation>& o) { return o.get() == operation; });
        if (at != uploads_.end()) {
            uploads_.erase(at);
            found = true;
        }
    }
    if (found) operation->removeObserver(this, kVLUploadStateKey);
}

std::size_t VLZRVOperationsPerformer::uploadOperationsCount() const {
    std::lock_guard lock(mutex_);
    return uploads_.size();
}

std::vector<std::shared_ptr<VLUploadOperation>> VLZRVOperationsPerformer::uploadOperations() const {
    std::lock_guard lock(mutex_);
    return uploads_;
}

std::vector<std::shared_ptr<VLUploadOperation>> VLZRVOperationsPerformer::uploadOperationsForDevice(
    const std::optional<std::string>& address) const {
    std::vector<std::shared_ptr<VLUploadOperation>> out;
    if (!address) return out;
    std::lock_guard lock(mutex_);
    for (const auto& operation : uploads_)
        if (operation->destinationDeviceIP && operation->destinationDeviceIP->find(*address) != std::string::npos)
            out.push_back(operation);
    return out;
}

void VLZRVOperationsPerformer::cancelOperationWithName(const std::string& name) {
    for (const auto& operation : queue_->operations()) {
        auto upload = std::dynamic_pointer_cast<VLUploadOperation>(operation);
        if (upload && upload->name() == name) {
            upload->cancel();
            return;
        }
    }
}

VLZRVOperationsPerformer::Items VLZRVOperationsPerformer::interpretFileFetchResponse(
    const std::shared_ptr<VLEFolderItem>&, const pf::Value& data) {
    const pf::Value& items = data["items"];
    pf::Value folders = data["folders"];
    pf::Value files;
    if (items.dictionary()) {
        if (items["folder"].array()) folders = items["folder"];
        files = items["other"];
    } else {
        files = items;
    }
    Items result;
    for (const pf::Dictionary& folder : vlPerformerSortedByName(folders))
        result.push_back(VLEFolderItem::create(folder));
    VLEUTIUtilities utilities;
    for (const pf::Dictionary& entry : vlPerformerSortedByName(files)) {
        auto file = VLEFileItem::create(entry);
        file->UTIType = utilities.UTIForFileName(file->title);
        result.push_back(file);
    }
    return result;
}

void VLZRVOperationsPerformer::fetchFolderHierarchyForItem(
    const std::shared_ptr<VLEFolderItem>& item, const std::string& deviceAddress,
    const std::shared_ptr<VLEZRVAuthenticationInfo>& authentication, ListingCompletion completion) {
    const std::string folderPath = item ? item->url.value_or("") : kVLZRVListingTopPath;
    std::vector<std::string> parameters{"url=" + encodedURLParameterString(decodedURLString(folderPath))};
    if (item && item->itemID && !item->itemID->empty()) parameters.push_back("dirId=" + *item->itemID);
    std::shared_ptr<pf::URLSessionDataTask> running;
    {
        std::lock_guard lock(mutex_);
        running = std::move(fetchFolderTask_);
    }
    if (running) running->cancel();

    auto finish = [completion = std::move(completion), folderPath](std::optional<Items> items, pf::ErrorPtr error) {
        pf::DispatchQueue::main().async([completion, folderPath, items = std::move(items), error] {
            if (completion) completion(folderPath, items, error);
        });
    };
    const pf::URLPtr url = URLForAPIMethodQueryParametersAddress(
        item ? kVLEDirectoryListAPI : kVLEFolderViewAllFilesAPI, parameters, deviceAddress);
    if (!url) return finish(std::nullopt, pf::Error::create(pf::kURLErrorDomain, pf::kURLErrorBadURL));
    auto request = pf::URLRequest::requestWithURL(url);
    vlPerformerAuthorize(*request, authentication);
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration(),
                                                            weak_from_this(), nullptr);
    std::weak_ptr<VLZRVOperationsPerformer> weak = weak_from_this();
    auto task = std::make_shared<std::shared_ptr<pf::URLSessionDataTask>>();
    *task = session->dataTaskWithRequest(
        request, [weak, finish, item, session, task](const pf::Data& body, const pf::HTTPURLResponsePtr&,
                                                     const pf::ErrorPtr& error) {
            if (auto performer = weak.lock()) {
                std::lock_guard lock(performer->mutex_);
                if (performer->fetchFolderTask_ == *task) performer->fetchFolderTask_.reset();
            }
            task->reset();
            session->finishTasksAndInvalidate();
            if (error) return finish(std::nullopt, error);
            const pf::Value reply = JSONObjectWithDataProtected(&body, pf::kJSONReadingMutableContainers);
            const pf::Value& stat = reply["stat"];
            if (!stat.isString() || !pf::isEqualIgnoringCase(*stat.string(), "OK"))
                return finish(std::nullopt, nullptr);
            finish(interpretFileFetchResponse(item, reply["data"]), nullptr);
        });
    {
        std::lock_guard lock(mutex_);
        fetchFolderTask_ = *task;
    }
    // Held here: its answer may come, and let it go, before resume() returns.
    const auto started = *task;
    started->resume();
}

void VLZRVOperationsPerformer::createNewFolderWithPath(const std::string& path, const std::string& deviceAddress,
                                                       const std::shared_ptr<VLEZRVAuthenticationInfo>& authentication,
                                                       FolderCompletion completion) {
    auto shared = std::make_shared<FolderCompletion>(std::move(completion));
    const pf::URLPtr url = URLForAPIMethodQueryParametersAddress(kVLECreateFolderAPI, std::nullopt, deviceAddress);
    if (!url) {
        pf::DispatchQueue::main().async([shared, path] {
            if (*shared) (*shared)(path, {}, pf::Error::create(pf::kURLErrorDomain, pf::kURLErrorBadURL));
        });
        return;
    }
    // The path is encoded as a query value, so no quote of it can end the list's string.
    const std::string body = "folders=[\"" + encodedURLParameterString(decodedURLString(path)) + "\"]";
    auto request = pf::URLRequest::requestWithURL(url);
    request->setHTTPMethod("POST");
    request->setValueForHTTPHeaderField("application/json", "Accept");
    request->setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    request->setValueForHTTPHeaderField(std::to_string(body.size()), "Content-Length");
    request->setHTTPBody(pf::Data(body.begin(), body.end()));
    vlPerformerAuthorize(*request, authentication);
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
    session
        ->dataTaskWithRequest(
            request,
            [shared, path, session](const pf::Data& data, const pf::HTTPURLResponsePtr& response,
                                    const pf::ErrorPtr& error) {
                session->finishTasksAndInvalidate();
                if (error) {
                    pf::DispatchQueue::main().async([shared, path, error] {
                        if (*shared) (*shared)(path, {}, error);
                    });
                    return;
                }
                pf::Value reply = JSONObjectWithDataProtected(&data, pf::kJSONReadingMutableContainers);
                const bool succeeded = response && response->statusCode() >= 200 && response->statusCode() < 300;
                pf::DispatchQueue::main().async([shared, path, reply = std::move(reply), succeeded] {
                    // An error page or an answer that is no JSON made no folder.
                    if (!succeeded || !reply.dictionary()) {
                        if (*shared)
                            (*shared)(decodedURLString(path), reply, pf::Error::create(VLECreateFolderErrorDomain, 0));
                        return;
                    }
                    interpretNewFolderResponseForPath(path, reply, *shared);
                });
            })
        ->resume();
}

void VLZRVOperationsPerformer::interpretNewFolderResponseForPath(const std::string& path, const pf::Value& info,
                                                                 const FolderCompletion& completion) {
    if (!completion) return;
    const std::string decoded = decodedURLString(path);
    const pf::Value& data = info["data"];
    if (data["failed"].integerValue() > 0) {
        long code = 0;
        if (const pf::Array* failed = data["failedFolders"].array(); failed && !failed->empty())
            code = static_cast<long>(failed->back()["failCode"].integerValue());
        completion(decoded, info, pf::Error::create(VLECreateFolderErrorDomain, code));
        return;
    }
    completion(decoded, info, nullptr);
}

void VLZRVOperationsPerformer::serviceStatusRequestWithIP(const std::string& IPAddress,
                                                          const std::shared_ptr<VLEZRVAuthenticationInfo>&,
                                                          StatusCompletion completion) {
    std::shared_ptr<pf::URLSessionDataTask> running;
    {
        std::lock_guard lock(mutex_);
        running = std::move(currentPingTask_);
    }
    if (running) running->cancel();
    const pf::URLPtr url = URLForAPIMethodQueryParametersIPAddress(kVLEServiceStatusAPI, std::nullopt, IPAddress);
    if (!url) {
        if (completion) completion(pf::Value(pf::Dictionary{}));
        return;
    }
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
    std::weak_ptr<VLZRVOperationsPerformer> weak = weak_from_this();
    auto task = std::make_shared<std::shared_ptr<pf::URLSessionDataTask>>();
    *task = session->dataTaskWithRequest(
        pf::URLRequest::requestWithURL(url),
        [weak, session, task, completion = std::move(completion)](const pf::Data& body, const pf::HTTPURLResponsePtr&,
                                                                  const pf::ErrorPtr& error) {
            session->finishTasksAndInvalidate();
            if (completion)
                completion(error ? pf::Value(pf::Dictionary{})
                                 : JSONObjectWithDataProtected(&body, pf::kJSONReadingMutableContainers));
            if (auto performer = weak.lock()) {
                std::lock_guard lock(performer->mutex_);
                if (performer->currentPingTask_ == *task) performer->currentPingTask_.reset();
            }
            task->reset();
        });
    {
        std::lock_guard lock(mutex_);
        currentPingTask_ = *task;
    }
    // Held here: its answer may come, and let it go, before resume() returns.
    const auto started = *task;
    started->resume();
}
