#include "extensions/shared/VLEZRVOperationPerformer.h"

#include <algorithm>
#include <utility>

#include "app/foundation/NSJSONSerialization+Additions.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "extensions/shared/NSString+Additions.h"
#include "extensions/shared/NSURL+Additions.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEFolderItem.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/StringSearch.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLErrors.h"
#include "platform/net/URLResponse.h"

namespace {

bool vlePerformerSaysOK(const pf::Value& reply) {
    const pf::Value& stat = reply["stat"];
    return stat.isString() && pf::isEqualIgnoringCase(*stat.string(), "OK");
}

/// The list's dictionaries by "name" ignoring case, stable; they stay in the list (no copies).
std::vector<const pf::Dictionary*> vlePerformerSortedEntries(const pf::Value& list) {
    struct Named {
        std::string name;
        const pf::Dictionary* entry;
    };
    std::vector<Named> named;
    if (const pf::Array* array = list.array()) {
        named.reserve(array->size());
        for (const pf::Value& entry : *array) {
            if (const pf::Dictionary* dictionary = entry.dictionary()) {
                const pf::Value* name = dictionary->find("name");
                named.push_back({name ? name->stringValue() : std::string(), dictionary});
            }
        }
    }
    std::stable_sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
        return pf::caseInsensitiveCompare(a.name, b.name) == pf::ComparisonResult::OrderedAscending;
    });
    std::vector<const pf::Dictionary*> entries;
    entries.reserve(named.size());
    for (const Named& n : named) entries.push_back(n.entry);
    return entries;
}

template <class F>
void vlePerformerOnMain(F block) {
    pf::DispatchQueue::main().async(std::move(block));
}

bool vlePerformerSucceeded(const pf::HTTPURLResponsePtr& response) {
    return response && response->statusCode() >= 200 && response->statusCode() < 300;
}

}  // namespace

std::shared_ptr<VLEZRVOperationPerformer> VLEZRVOperationPerformer::create() {
    return std::shared_ptr<VLEZRVOperationPerformer>(new VLEZRVOperationPerformer);
}

std::string VLEZRVOperationPerformer::authorizationStringForUser(const std::string& user, const std::string& password) {
    return "Basic " + pf::Base64::encode(user + ":" + password);
}

std::shared_ptr<pf::URLSession> VLEZRVOperationPerformer::fetchDataSession() {
    return pf::URLSession::sessionWithConfiguration(deviceCallConfiguration());
}

double VLEZRVOperationPerformer::deviceCallTimeLimit() {
    return VLWebServiceCallTimeLimit(VLWebServiceAttemptTimeLimit(0, 0));
}

pf::URLSessionConfiguration VLEZRVOperationPerformer::deviceCallConfiguration() {
    pf::URLSessionConfiguration configuration = pf::URLSessionConfiguration::defaultSessionConfiguration();
    configuration.responseBodyLimitInMemory = kVLWebServiceResponseSizeLimit;
    configuration.timeoutIntervalForResource = deviceCallTimeLimit();
    return configuration;
}

pf::ErrorPtr VLEZRVOperationPerformer::deviceCallError(const pf::ErrorPtr& error) {
    if (error && error->domain() == pf::kURLErrorDomain && error->code() == pf::kURLErrorDataLengthExceedsMaximum)
        return RQEHTTPRequest::responseTooLargeError(kVLWebServiceResponseSizeLimit);
    return error;
}

void VLEZRVOperationPerformer::authorize(pf::URLRequest& request, const Authentication& authentication) {
    if (!authentication || !authentication->user() || !authentication->password()) return;
    request.setValueForHTTPHeaderField(authorizationStringForUser(*authentication->user(), *authentication->password()),
                                       "Authorization");
}

VLEZRVOperationPerformer::Items VLEZRVOperationPerformer::itemsFromListingData(const pf::Value& data,
                                                                               VLEUTIUtilities& utilities) {
    const pf::Value& items = data["items"];
    pf::Value folders = data["folders"];
    pf::Value files;
    if (items.dictionary()) {
        // The grouped form: its own folder list when it has one, files only from "other".
        if (items["folder"].array()) folders = items["folder"];
        if (items["other"].array()) files = items["other"];
    } else if (items.array()) {
        files = items;
    }
    Items result;
    const auto sortedFolders = vlePerformerSortedEntries(folders);
    const auto sortedFiles = vlePerformerSortedEntries(files);
    result.reserve(sortedFolders.size() + sortedFiles.size());
    for (const pf::Dictionary* folder : sortedFolders) result.push_back(VLEFolderItem::create(*folder));
    for (const pf::Dictionary* entry : sortedFiles) {
        auto file = VLEFileItem::create(*entry);
        file->UTIType = utilities.UTIForFileName(file->title);
        result.push_back(file);
    }
    return result;
}

void VLEZRVOperationPerformer::fetchFolderHierarchyForItem(const std::shared_ptr<VLEBaseItem>& item,
                                                           const Authentication& authentication,
                                                           ListingCompletion completion) {
    const std::string folderPath = item ? item->url.value_or("") : kVLEListingRootPath;
    std::vector<std::string> parameters{"url=" + vle::encodedURLParameterString(vle::decodedURLString(folderPath))};
    if (item && item->itemID && !item->itemID->empty()) parameters.push_back("dirId=" + *item->itemID);
    const pf::URLPtr url = vle::URLForAPIMethod(item ? kVLEDirectoryListAPI : kVLEFolderViewAllFilesAPI, parameters);
    auto finish = [completion = std::move(completion), folderPath](std::optional<Items> items, pf::ErrorPtr error) {
        vlePerformerOnMain([completion, folderPath, items = std::move(items), error] {
            if (completion) completion(folderPath, items, error);
        });
    };
    if (!url) {
        finish(std::nullopt, pf::Error::create(pf::kURLErrorDomain, pf::kURLErrorBadURL));
        return;
    }
    auto request = pf::URLRequest::requestWithURL(url);
    authorize(*request, authentication);
    auto utilities = utiUtility ? utiUtility : std::make_shared<VLEUTIUtilities>();
    auto session = fetchDataSession();
    session
        ->dataTaskWithRequest(request,
                              [finish, utilities, session](const pf::Data& body, const pf::HTTPURLResponsePtr&,
                                                           const pf::ErrorPtr& error) {
                                  session->finishTasksAndInvalidate();
                                  if (error) return finish(std::nullopt, deviceCallError(error));
                                  const pf::Value reply =
                                      JSONObjectWithDataProtected(&body, pf::kJSONReadingMutableContainers);
                                  if (!vlePerformerSaysOK(reply))
                                      return finish(std::nullopt, pf::Error::create(VLEListingErrorDomain, 0));
                                  finish(itemsFromListingData(reply["data"], *utilities), nullptr);
                              })
        ->resume();
}

void VLEZRVOperationPerformer::createNewfolderWithPath(const std::string& path, const Authentication& authentication,
                                                       ReplyCompletion completion) {
    auto shared = std::make_shared<ReplyCompletion>(std::move(completion));
    const pf::URLPtr url = vle::URLForAPIMethod(kVLECreateFolderAPI);
    if (!url) {
        vlePerformerOnMain([shared, path] {
            if (*shared) (*shared)(path, {}, pf::Error::create(pf::kURLErrorDomain, pf::kURLErrorBadURL));
        });
        return;
    }
    // The list is written as JSON, so a quote or backslash in the name stays inside its string.
    const pf::Value folders = pf::Array{pf::Value(vle::decodedURLString(path))};
    const std::string list =
        pf::JSON::stringWithJSONObject(folders, pf::kJSONWritingWithoutEscapingSlashes).value_or("[]");
    const std::string body = "folders=" + vle::encodedURLParameterString(list);
    auto request = pf::URLRequest::requestWithURL(url);
    request->setHTTPMethod("POST");
    request->setValueForHTTPHeaderField("application/json", "Accept");
    request->setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    request->setValueForHTTPHeaderField(std::to_string(body.size()), "Content-Length");
    authorize(*request, authentication);
    request->setHTTPBody(pf::Data(body.begin(), body.end()));
    auto session = pf::URLSession::sessionWithConfiguration(deviceCallConfiguration());
    session
        ->dataTaskWithRequest(request,
                              [shared, path, session](const pf::Data& data, const pf::HTTPURLResponsePtr& response,
                                                      const pf::ErrorPtr& error) {
                                  session->finishTasksAndInvalidate();
                                  if (error) {
                                      vlePerformerOnMain([shared, path, error = deviceCallError(error)] {
                                          if (*shared) (*shared)(path, {}, error);
                                      });
                                      return;
                                  }
                                  pf::Value reply =
                                      JSONObjectWithDataProtected(&data, pf::kJSONReadingMutableContainers);
                                  const bool succeeded = vlePerformerSucceeded(response);
                                  vlePerformerOnMain([shared, path, reply = std::move(reply), succeeded] {
                                      if (!succeeded) {
                                          // A server error is no folder made, whatever its body.
                                          if (*shared)
                                              (*shared)(vle::decodedURLString(path), reply,
                                                        pf::Error::create(VLECreateFolderErrorDomain, 0));
                                          return;
                                      }
                                      interpretCreateFolderResponseForPath(path, reply, *shared);
                                  });
                              })
        ->resume();
}

void VLEZRVOperationPerformer::interpretCreateFolderResponseForPath(const std::string& path, const pf::Value& info,
                                                                    const ReplyCompletion& completion) {
    if (!completion) return;
    const std::string decoded = vle::decodedURLString(path);
    if (!info.dictionary()) {
        completion(decoded, info, pf::Error::create(VLECreateFolderErrorDomain, 0));
        return;
    }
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

std::shared_ptr<pf::URLSessionDataTask> VLEZRVOperationPerformer::currentPingTask() const {
    std::lock_guard lock(pingMutex_);
    return currentPingTask_.lock();
}

void VLEZRVOperationPerformer::serviceStatusRequestWithIP(const std::string& address,
                                                          const Authentication& authentication,
                                                          StatusCompletion completion) {
    if (auto running = currentPingTask()) running->cancel();
    const pf::URLPtr url = vle::URLForAPIMethodQueryParametersAddress(kVLEServiceStatusAPI, std::nullopt, address);
    if (!url) {
        if (completion) completion(pf::Dictionary{});
        return;
    }
    auto request = pf::URLRequest::requestWithURL(url);
    authorize(*request, authentication);
    auto session = pf::URLSession::sessionWithConfiguration(deviceCallConfiguration());
    std::weak_ptr<VLEZRVOperationPerformer> weak = weak_from_this();
    auto task = std::make_shared<std::weak_ptr<pf::URLSessionDataTask>>();
    auto made = session->dataTaskWithRequest(
        request, [completion = std::move(completion), session, weak, task](
                     const pf::Data& body, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) {
            session->finishTasksAndInvalidate();
            if (completion)
                completion(error ? pf::Value(pf::Dictionary{})
                                 : JSONObjectWithDataProtected(&body, pf::kJSONReadingMutableContainers));
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->pingMutex_);
                if (self->currentPingTask_.lock() == task->lock()) self->currentPingTask_.reset();
            }
        });
    *task = made;
    {
        std::lock_guard lock(pingMutex_);
        currentPingTask_ = made;
    }
    made->resume();
}

void VLEZRVOperationPerformer::performHEADRequestForItem(const std::string& path, const Authentication& authentication,
                                                         HeadersCompletion completion) {
    performHEADProbeForItem(
        path, authentication,
        [completion = std::move(completion)](const std::string& probed, long,
                                             const std::optional<pf::Dictionary>& fields, const pf::ErrorPtr& error) {
            if (completion) completion(probed, fields, error);
        });
}

void VLEZRVOperationPerformer::performHEADProbeForItem(const std::string& path, const Authentication& authentication,
                                                       ProbeCompletion completion) {
    auto shared = std::make_shared<ProbeCompletion>(std::move(completion));
    const pf::URLPtr url = vle::extensionQuillonAbsoluteURLForRelativePath(path);
    if (!url) {
        vlePerformerOnMain([shared, path] {
            if (*shared) (*shared)(path, 0, std::nullopt, pf::Error::create(pf::kURLErrorDomain, pf::kURLErrorBadURL));
        });
        return;
    }
    auto request = pf::URLRequest::requestWithURL(url);
    request->setHTTPMethod("HEAD");
    authorize(*request, authentication);
    struct Heard {
        std::mutex mutex;
        std::optional<pf::Dictionary> fields;
        long status = 0;
    };
    auto heard = std::make_shared<Heard>();
    auto session = pf::URLSession::sessionWithConfiguration(deviceCallConfiguration());
    auto task = session->dataTaskWithRequest(
        request, [shared, path, session, heard](const pf::Data&, const pf::HTTPURLResponsePtr& response,
                                                const pf::ErrorPtr& error) {
            session->finishTasksAndInvalidate();
            std::optional<pf::Dictionary> fields;
            long status = 0;
            {
                std::lock_guard lock(heard->mutex);
                fields = heard->fields;
                status = heard->status;
            }
            // The stop right after the headers is the probe's own, not a failure.
            pf::ErrorPtr failure = fields ? nullptr : error;
            if (!fields && !error && response) {
                fields = response->allHeaderFields();
                status = response->statusCode();
            }
            vlePerformerOnMain([shared, path, fields = std::move(fields), failure, status] {
                if (*shared) (*shared)(path, failure ? 0 : status, failure ? std::nullopt : fields, failure);
            });
        });
    // The headers are all the probe wants: a server that sends a body anyway
    // is cut off right after them.
    task->setResponseHandler([heard](const pf::HTTPURLResponsePtr& response) {
        std::lock_guard lock(heard->mutex);
        heard->fields = response->allHeaderFields();
        heard->status = response->statusCode();
        return pf::URLSessionResponseDisposition::Cancel;
    });
    task->resume();
}
