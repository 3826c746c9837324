// Item downloads: one request of the request engine per item on the item
// queue, with a destination, a temporary path and resume allowed, so a
// download cut off (or killed with the process) goes on from the bytes of
// its temporary file. Its stored record (VLNetManager+DownloadRecords.cpp)
// is what survives the process; restores queue the downloads again.

#include <exception>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFetchKeys.h"
#include "app/content/VLOperationsManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/http/RQEProgressDelegate.h"
#include "app/netmanager/VLAutoUploadYielding.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/transfers/VLNetManager+Downloads.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLFileOperationServices.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/FetchRequest.h"
#include "platform/ui/Application.h"

// ---- The environment and the shared helpers

std::optional<std::string> VLTransferAppEnvironment::selectedAgentID() const {
    // No value means that the device is reached without an agent. agentSelected and the code that
    // depends on it rest on this distinction.
    const auto agent = VLNeighbour<VLConnectionRemoteAccess>()->selectedAgent();
    if (!agent) return std::nullopt;
    return agent->summary.ID;
}
bool VLTransferAppEnvironment::isCommunicatingWithRemoteNAS() const {
    return VLNeighbour<VLConnectionRemoteAccess>()->isCommunicatingWithRemoteNAS();
}
bool VLTransferAppEnvironment::isConnectedToNASDevice() const {
    return VLPelloranConnectionManager::sharedInstance()->isConnectedToNASDevice();
}
bool VLTransferAppEnvironment::isBrisolaDevice() const {
    return VLPelloranConnectionManager::sharedInstance()->isBrisolaDevice();
}
bool VLTransferAppEnvironment::serviceOK() const {
    return VLPelloranConnectionManager::sharedInstance()->serviceOK() != 0;
}
std::optional<std::string> VLTransferAppEnvironment::currentDeviceUID() const {
    return VLPelloranConnectionManager::sharedInstance()->UID();
}
bool VLTransferAppEnvironment::isApplicationInBackground() const {
    // Without an application object the answer is "not in background".
    auto application = pf::Application::sharedApplication();
    return application && application->applicationState() == pf::ApplicationState::Background;
}

std::shared_ptr<VLTransferEnvironment> transferEnvironment() {
    return VLTransferEnvironmentProvider::requiredOr<VLTransferAppEnvironment>();
}

namespace vltransfer {

std::shared_ptr<VLPelloranAppDelegate> app() {
    return VLAppDelegateProvider::current();
}

// The work has finished by the time this returns, on the main thread directly and elsewhere
// through performBlockAndWait, so a caller's lambda may capture locals by reference. Without a
// delegate or a context the work is skipped without notice; a caller that needs to know must have
// the work set a flag.
void inContext(const std::function<void(const Context&)>& work) {
    const auto delegate = app();
    if (!delegate) return;
    if (pf::RunLoop::isMainThread()) {
        if (const Context main = delegate->managedObjectContext()) work(main);
        return;
    }
    if (const Context threaded = delegate->threadedContext()) threaded->performBlockAndWait([&] { work(threaded); });
}

// The main context is saved directly, and only on the main thread; any other combination goes
// through the delegate. The failure text is a format with one %@ for the error and is used only
// for the direct save. A missing delegate or context counts as not saved.
bool saveRecords(const Context& context, const char* failure) {
    const auto delegate = app();
    if (!delegate || !context) return false;
    if (pf::RunLoop::isMainThread() && context == delegate->managedObjectContext()) {
        pf::ErrorPtr error;
        if (context->save(&error)) return true;
        VLFileLog(VLLogLevelDebug, VLLogContextSys, failure, pf::Value(error));
        return false;
    }
    return delegate->saveThreadedContext(context);
}

// No value means that the fetch failed, while an empty vector means that nothing matched; callers
// should not mix up the two. Records come oldest first by creationDate, so a limit of 1 gives the
// oldest match. A limit of 0 sets none, and objects that are not download records are left out.
std::optional<std::vector<VLNetManager::RecordPtr>> fetch(const Context& context, const char* entity,
                                                          std::optional<pf::Predicate> predicate, std::size_t limit) {
    pf::FetchRequest request(entity);
    request.setPredicate(std::move(predicate));
    request.setSortDescriptors({pf::SortDescriptor("creationDate", true)});
    if (limit) request.setFetchLimit(limit);
    pf::ErrorPtr error;
    auto found = context->executeFetchRequest(request, &error);
    if (!found) {
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "Fetching database entries failed with error: %@",
                  pf::Value(error));
        return std::nullopt;
    }
    std::vector<VLNetManager::RecordPtr> records;
    records.reserve(found->size());
    for (const auto& object : *found)
        if (auto record = std::dynamic_pointer_cast<VLDownloadRecord>(object)) records.push_back(record);
    return records;
}

bool exists(const Context& context, const char* entity, const pf::Predicate& predicate) {
    pf::FetchRequest request(entity);
    request.setPredicate(predicate);
    // One match settles the question, so counting stops there. A failed count is logged and then
    // reads as "does not exist".
    request.setFetchLimit(1);
    pf::ErrorPtr error;
    const auto count = context->countForFetchRequest(request, &error);
    if (!count) {
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "Fetching database entries failed with error: %@",
                  pf::Value(error));
        return false;
    }
    return *count > 0;
}

std::shared_ptr<RQEHTTPRequest> requestOf(const std::shared_ptr<pf::Operation>& operation) {
    return std::dynamic_pointer_cast<RQEHTTPRequest>(operation);
}

// The vector is a snapshot that holds its requests strongly, so it can be walked while operations
// leave the queue. Operations of other kinds are left out, and a queue not yet made gives an empty
// result.
std::vector<std::shared_ptr<RQEHTTPRequest>> itemRequests(const VLNetManager& net) {
    std::vector<std::shared_ptr<RQEHTTPRequest>> out;
    if (!net.itemQueue) return out;
    for (const auto& operation : net.itemQueue->operations())
        if (auto request = requestOf(operation)) out.push_back(request);
    return out;
}

// The pointer leads into the request's own user info, so it must not be kept longer than the
// request.
const pf::Dictionary* userInfoOf(const RQEHTTPRequest& request) {
    return request.userInfo().dictionary();
}

std::optional<pf::Dictionary> itemDictionaryOf(const RQEHTTPRequest& request) {
    const pf::Dictionary* info = userInfoOf(request);
    if (!info) return std::nullopt;
    if (const pf::Dictionary* item = (*info)[kVLDictionaryRepresentingVLBaseItemKey].dictionary()) return *item;
    return std::nullopt;
}

// A value that is present but no string counts as missing, just like an absent key.
std::optional<std::string> stringFor(const pf::Dictionary& d, const char* key) {
    if (const std::string* s = d[key].string()) return *s;
    return std::nullopt;
}

std::shared_ptr<VLBaseItem> baseItemOf(const pf::Value& item) {
    return std::dynamic_pointer_cast<VLBaseItem>(item.object());
}

// An item reaches these helpers either as a VLBaseItem object or as its dictionary form; the
// object is tried first. Anything else has no URL.
std::optional<std::string> urlOfItemValue(const pf::Value& item) {
    if (auto base = baseItemOf(item)) return base->url();
    if (const pf::Dictionary* d = item.dictionary()) return stringFor(*d, kVLBaseItemUrl);
    return std::nullopt;
}

// Missing and empty paths are skipped. The outcome is ignored on purpose of use: callers only want
// the file gone, and it may not have been there.
void removeFile(const std::optional<std::string>& path) {
    if (path && !path->empty()) (void)pf::FileManager::defaultManager()->removeItemAtPath(*path, nullptr);
}

void suspendAutoUploads() {
    if (auto uploads = VLAutoUploadYieldingProvider::current()) uploads->suspendAllAutoUploadTasks();
}

}  // namespace vltransfer

using namespace vltransfer;

namespace {

// These strings are the link between a request and its handler: the request is given one as
// selector, and transferRequestDelegate binds the same string to a method. A selector that is set
// on a request but not bound there reaches no method of the manager.
constexpr char kStartedSelector[] = "downloadRequestStarted:";
constexpr char kFinishedSelector[] = "downloadRequestDidFinish:";
constexpr char kFailedSelector[] = "downloadRequestDidFail:";
constexpr char kLogFinishedSelector[] = "firmwareLogDownloadRequestDidFinish:";
constexpr char kLogFailedSelector[] = "firmwareLogDownloadRequestDidFail:";
constexpr char kPictureFinishedSelector[] = "pictureItemDownloadFinished:";
constexpr char kPictureFailedSelector[] = "pictureItemDownloadFailed:";

bool agentSelected() {
    return transferEnvironment()->selectedAgentID().has_value();
}

std::optional<std::string> requestURL(const RQEHTTPRequest& request) {
    const pf::Dictionary* info = userInfoOf(request);
    return info ? stringFor(*info, kVLRequestUserInfoKeyUrl) : std::nullopt;
}

unsigned long requestContentType(const RQEHTTPRequest& request) {
    const pf::Dictionary* info = userInfoOf(request);
    return info ? static_cast<unsigned long>((*info)[kVLRequestUserInfoKeyContentType].integerValue()) : 0;
}

/// With an agent, the first executing request's URL is announced.
void postFirstExecutingDownload(const VLNetManager& net) {
    if (!agentSelected()) return;
    // Stops after the first executing request, so at most one URL is announced per call, and
    // nothing is posted when none is running. A request without a recorded URL is announced with
    // an empty string.
    for (const auto& request : itemRequests(net)) {
        if (!request->isExecuting()) continue;
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            kVLWANDownloadFinishedOrFailedNotification, nullptr,
            pf::Dictionary{{kVLURLOfCurrentExecutingDownlod, pf::Value(requestURL(*request).value_or(""))}});
        return;
    }
}

// Both URLs must be present; two missing ones do not count as equal.
bool isSharedURL(const VLNetManager& net, const std::optional<std::string>& url) {
    return url && net.currentURLForSharing() && *net.currentURLForSharing() == *url;
}

void enableIdleTimer() {
    if (auto delegate = app()) delegate->enableSystemIdleTimer();
}

/// The activity info of a download's item dictionary at its end.
pf::Dictionary endActivityInfo(const pf::Dictionary& itemDictionary, long complete) {
    pf::Dictionary info = vlfileops::activities()->convertDictionaryForActivityNotification(itemDictionary);
    info.set(kVLNotificationCompletionTimeKey, pf::Date::now());
    info.set(kVLNotificationActivityNrOfCompleteItemsKey, static_cast<long long>(complete));
    return info;
}

// What a download's record keeps beside its item for a resume: the
// validator the device gave its bytes (entity tag, else last-modified
// date), the whole length those bytes belong to, and the destination.
constexpr char kResumeValidatorKey[] = "downloadValidator";
constexpr char kResumeLengthKey[] = "downloadLength";
constexpr char kHeadersSelector[] = "downloadRequestReceivedHeaders:";

struct StoredResume {
    std::optional<std::string> validator;
    std::optional<unsigned long long> length;
    std::optional<std::string> destination;
};

StoredResume storedResumeOf(const pf::Dictionary& item) {
    StoredResume out;
    out.validator = stringFor(item, kResumeValidatorKey);
    // downloadRequestReceivedHeaders stores a null value when the length is unknown. The type test
    // keeps that null from being read as a length of 0.
    if (item[kResumeLengthKey].isNumber()) out.length = item[kResumeLengthKey].unsignedLongLongValue();
    out.destination = stringFor(item, kVLBaseItemDownloadURL);
    // Empty strings become "no value", so the users of this struct need only ask whether a field
    // is present.
    if (out.validator && out.validator->empty()) out.validator.reset();
    if (out.destination && out.destination->empty()) out.destination.reset();
    return out;
}

// A missing file gives no value and an empty file gives 0. downloadItem relies on the difference
// when it decides whether a file is in place.
std::optional<unsigned long long> fileSizeAt(const std::string& path) {
    const auto files = pf::FileManager::defaultManager();
    if (!files->fileExistsAtPath(path)) return std::nullopt;
    const auto attributes = files->attributesOfItemAtPath(path, nullptr);
    if (!attributes) return std::nullopt;
    return (*attributes)[pf::kFileSize].unsignedLongLongValue();
}

std::optional<unsigned long long> decimalOf(std::string_view text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    unsigned long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned long long>(c - '0');
    }
    return value;
}

/// A strong entity tag, else the last-modified date: what If-Range may carry.
std::optional<std::string> resumeValidatorOf(const pf::Dictionary& headers) {
    // The prefix test passes over weak tags: W/"a1" is skipped and the date is tried, while "a1"
    // in plain quotes is taken. A weak tag does not promise identical bytes, which joining two
    // halves of a file requires.
    if (auto tag = RQEHTTPRequest::headerIn(headers, "ETag"); tag && !tag->empty() && tag->rfind("W/", 0) != 0)
        return tag;
    if (auto modified = RQEHTTPRequest::headerIn(headers, "Last-Modified"); modified && !modified->empty())
        return modified;
    return std::nullopt;
}

/// The whole length of the answer's file: a 206's Content-Range total, a 200's Content-Length.
std::optional<unsigned long long> wholeLengthOf(long status, const pf::Dictionary& headers) {
    if (status == 206) {
        // For "bytes 100-999/1000" the part after the last slash gives 1000, the length of the
        // whole file. The Content-Length of such an answer would be 900, only the part being sent.
        const std::string range = RQEHTTPRequest::headerIn(headers, "Content-Range").value_or("");
        const auto slash = range.rfind('/');
        return slash == std::string::npos ? std::nullopt : decimalOf(std::string_view(range).substr(slash + 1));
    }
    // The Content-Length of a gzip answer counts the compressed bytes and would not match the file
    // on the phone, so the length is left unknown. downloadItem then never takes the file for
    // whole by its size.
    if (RQEHTTPRequest::headerIn(headers, "Content-Encoding").value_or("").find("gzip") != std::string::npos)
        return std::nullopt;
    return decimalOf(RQEHTTPRequest::headerIn(headers, "Content-Length").value_or(""));
}

pf::ErrorPtr downloadFailedError() {
    return pf::Error::create(
        kVLNetManagerDomain, kVLNetManagerErrorDownloadFailedCode,
        pf::Dictionary{{kVLRequestErrorUserInfoKey, std::string(kVLNetManagerErrorDownloadFailed)}});
}

}  // namespace

// Made on first use and then shared by all the requests set up here; the selector on each request
// picks the method. The manager owns this receiver, so the handlers hold the manager weakly. Once
// it is gone, late callbacks do nothing.
std::shared_ptr<RQEHTTPRequestDelegate> VLNetManager::transferRequestDelegate() {
    if (transferRequestDelegate_) return transferRequestDelegate_;
    auto receiver = std::make_shared<RQEHTTPRequestDelegate>();
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    const auto bind = [&](const char* selector, void (VLNetManager::*method)(const std::shared_ptr<RQEHTTPRequest>&)) {
        receiver->setHandler(selector,
                             [weak, method](const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value&) {
                                 if (auto net = weak.lock()) ((*net).*method)(request);
                             });
    };
    bind(kStartedSelector, &VLNetManager::downloadRequestStarted);
    bind(kHeadersSelector, &VLNetManager::downloadRequestReceivedHeaders);
    bind(kFinishedSelector, &VLNetManager::downloadRequestDidFinish);
    bind(kFailedSelector, &VLNetManager::downloadRequestDidFail);
    bind(kLogFinishedSelector, &VLNetManager::firmwareLogDownloadRequestDidFinish);
    bind(kLogFailedSelector, &VLNetManager::firmwareLogDownloadRequestDidFail);
    bind(kPictureFinishedSelector, &VLNetManager::pictureItemDownloadFinished);
    bind(kPictureFailedSelector, &VLNetManager::pictureItemDownloadFailed);
    transferRequestDelegate_ = receiver;
    return receiver;
}

void VLNetManager::downloadItem(const ItemPtr& item) {
    downloadItem(item, std::nullopt, std::nullopt, true);
}

// The second argument is not used; the call is the same as with the item alone.
void VLNetManager::downloadItem(const ItemPtr& item, const std::optional<std::string>&) {
    downloadItem(item, std::nullopt, std::nullopt, true);
}

void VLNetManager::downloadItem(const ItemPtr& item, bool lastElement) {
    downloadItem(item, std::nullopt, std::nullopt, lastElement);
}

// Starts a download from the dictionary form alone. With no item object there is no progress
// delegate, and addToDatabaseItem is not called either.
void VLNetManager::downloadItemWithDictionaryRepresentation(const pf::Dictionary& item) {
    downloadItem(nullptr, item, std::nullopt, true);
}

// First rules out a download that is already queued, then finds the real source and settles a file
// that is already whole. Only then does it decide which bytes on the phone may be kept, build the
// request, store the record and queue it. Where both an item and a dictionary are given, the item
// wins. The early returns give the caller no sign.
void VLNetManager::downloadItem(const ItemPtr& item, std::optional<pf::Dictionary> dictionary,
                                const std::optional<std::string>& resumePath, bool lastElement) {
    if (!item && !dictionary) {
        VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Download Error: - Invalid Parameters!");
        return;
    }
    const unsigned long contentType =
        item ? item->contentType()
             : static_cast<unsigned long>((*dictionary)[kVLRequestUserInfoKeyContentType].integerValue());
    // Videos fetched through an agent have a record lookup of their own. The same choice is made
    // again in downloadRequestReceivedHeaders, and the two must agree or the validator is not
    // found.
    const bool hostedVideo = agentSelected() && contentType == kContentTypeVideo;

    // Already queued with its record: nothing more.
    const std::optional<std::string> keyURL = item ? item->itemUrl() : stringFor(*dictionary, kVLBaseItemUrl);
    if (keyURL) {
        for (const auto& request : itemRequests(*this)) {
            if (requestURL(*request) != keyURL) continue;
            const RecordPtr record =
                hostedVideo ? getVorrelVideoDownloadingItemWithURL(*keyURL) : getDownloadingItemWithURL(*keyURL);
            // A queued request alone is not enough to stop here. If its record is missing, the
            // loop goes on and the download is set up again, record included.
            if (record) return;
        }
    }

    // A partly downloaded file shown in local content downloads from its record's source.
    std::optional<std::string> sourceURL = keyURL;
    if (keyURL && VLLocalContentManager::isURLATemporaryFile(*keyURL)) {
        const RecordPtr record = getDownloadingItemFromAllDevicesForTemporaryItemWithURL(*keyURL);
        // Without a record there is no way back from the temporary file to its source, so the URL
        // becomes empty and the method returns just below.
        sourceURL = record ? record->sourceURL() : std::nullopt;
    }
    if (!sourceURL || sourceURL->empty()) return;
    const auto local = VLLocalContentManager::sharedInstance();
    const RecordPtr stored =
        hostedVideo ? getVorrelVideoDownloadingItemWithURL(*sourceURL) : getDownloadingItemWithURL(*sourceURL);
    const std::optional<pf::Dictionary> storedItem = stored ? stored->downloadingItemDictionary() : std::nullopt;
    // The record comes first because downloadRequestReceivedHeaders writes validator and length
    // there. The dictionary passed in serves only when there is no stored item, and an item
    // without either starts with nothing to resume from.
    const StoredResume resume = storedResumeOf(storedItem ? *storedItem : dictionary.value_or(pf::Dictionary{}));
    // A process that ended between the file's move into place and its
    // record's removal left the whole file: its bookkeeping ends now, with
    // no second download and no second copy.
    if (resume.destination && resume.length && resume.validator) {
        const std::optional<std::string> staged = local->tempDownloadPathForUrl(resume.destination, contentType);
        // Take a stored length of 5000. No temporary file and 5000 bytes at the destination is
        // "placed"; 5000 bytes in the temporary file and nothing at the destination is "whole" and
        // still needs the move. A temporary file of 3000 is neither and goes on to be resumed. A
        // missing file has no size and so cannot equal the length.
        const bool placed = !(staged && fileSizeAt(*staged)) && fileSizeAt(*resume.destination) == resume.length;
        const bool whole =
            !placed && staged && fileSizeAt(*staged) == resume.length && !fileSizeAt(*resume.destination);
        // A failed move is logged and not treated as the end: control falls through to the
        // ordinary download below.
        if (whole && !pf::FileManager::defaultManager()->moveItemAtPath(*staged, *resume.destination, nullptr)) {
            VLFileLog(VLLogLevelDebug, VLLogContextShowC,
                      "Net Manager - a whole download could not be put in place: %@", pf::Value(*resume.destination));
        } else if (placed || whole) {
            pf::Dictionary itemDictionary = item ? item->convertToDictionary() : *dictionary;
            itemDictionary.set(kVLBaseItemDownloadURL, *resume.destination);
            itemDictionary.set(kVLBaseItemDownloadTempURL, pf::Value(staged.value_or("")));
            itemDictionary.set(kVLNotificationActivityTypeKey,
                               vlfileops::activities()->stringFromActivityType(kVLActivityTypeDownload));
            itemDictionary.set(kVLNotificationCreationTimeKey, pf::Date::now());
            itemDictionary.set(kVLNotificationActivityNrOfSourceItemsKey, 1LL);
            VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Net Manager - Download was already whole: %@",
                      pf::Value(*sourceURL));
            // There was no request, so its user info is built here with the three keys the
            // bookkeeping reads. This must stay in step with the user info made further down for a
            // real request.
            finishDownloadBookkeeping(
                pf::Dictionary{{kVLRequestUserInfoKeyUrl, *sourceURL},
                               {kVLRequestUserInfoKeyContentType, static_cast<long long>(contentType)},
                               {kVLDictionaryRepresentingVLBaseItemKey, itemDictionary}},
                resume.destination);
            return;
        }
    }
    const std::optional<std::string> destination = local->downloadPathForUrl(sourceURL, contentType);
    if (!destination) return;
    const std::optional<std::string> temporary =
        resumePath ? resumePath : local->tempDownloadPathForUrl(destination, contentType);
    // Bytes on the phone go on only under the validator they came with: the
    // device then answers the rest of that same file, or the whole of a
    // changed one. Bytes of no known validator may be of another file.
    std::optional<std::string> ifRange;
    // A missing or empty temporary file needs neither step. With 3000 bytes and a stored validator
    // the request carries If-Range; with 3000 bytes and none they are deleted, and the download
    // begins at zero.
    if (temporary && fileSizeAt(*temporary).value_or(0) > 0) {
        if (resume.validator)
            ifRange = resume.validator;
        else
            removeFile(temporary);
    }
    if (item)
        item->setDownloadTempURL(temporary);
    else
        dictionary->set(kVLBaseItemDownloadTempURL, pf::Value(temporary.value_or("")));

    pf::Dictionary itemDictionary = item ? item->convertToDictionary() : *dictionary;
    itemDictionary.set(kVLBaseItemDownloadURL, *destination);
    itemDictionary.set(kVLBaseItemDownloadTempURL, pf::Value(temporary.value_or("")));
    itemDictionary.set(kVLNotificationActivityTypeKey,
                       vlfileops::activities()->stringFromActivityType(kVLActivityTypeDownload));
    itemDictionary.set(kVLNotificationCreationTimeKey, pf::Date::now());
    itemDictionary.set(kVLNotificationActivityNrOfSourceItemsKey, 1LL);
    // The handlers learn about the download from this user info, so paths, activity type and times
    // must be in the item dictionary by now. Later changes to the item do not reach this copy. The
    // URL is the source URL, which differs from the item's own when a temporary file was tapped.
    const pf::Dictionary userInfo{{kVLRequestUserInfoKeyUrl, *sourceURL},
                                  {kVLRequestUserInfoKeyContentType, static_cast<long long>(contentType)},
                                  {kVLDictionaryRepresentingVLBaseItemKey, itemDictionary}};

    const pf::URLPtr url = quillonAbsoluteURLForRelativePath(*sourceURL);
    // Nothing has been stored or queued up to here, so an unusable URL leaves no record and no
    // running activity behind.
    if (!url) return;
    VLRequestBuilder builder(url);
    builder.setUserInfo(userInfo);
    const std::shared_ptr<RQEHTTPRequest> request = builder.makeRQEHTTPRequest();
    request->setDownloadDestinationPath(destination);
    request->setTemporaryFileDownloadPath(temporary);
    VLFileLog(VLLogLevelInfo, VLLogContextShowC, "Net Mananger - Downloading: %@", pf::Value(keyURL.value_or("")));
    request->setAllowResumeForFileDownloads(true);
    if (ifRange) request->addRequestHeader("If-Range", *ifRange);
    request->setDidReceiveResponseHeadersSelector(kHeadersSelector);
    // Besides showing progress, this is how the end handlers find the item object again when the
    // user info has none under kItemKey. A download from a dictionary has no such object.
    if (item) request->setDownloadProgressDelegate(std::dynamic_pointer_cast<RQEProgressDelegate>(item));
    request->setDelegate(transferRequestDelegate());
    if (agentSelected()) request->setTimeOutSeconds(kVLNetManagerVorrelTimeout);
    request->setShowAccurateProgress(true);
    request->setDidFailSelector(kFailedSelector);
    request->setDidFinishSelector(kFinishedSelector);
    request->setDidStartSelector(kStartedSelector);

    // Only a missing queue is made here. Calling resetItemQueue on an existing one would cancel
    // the downloads in it.
    if (!itemQueue) resetItemQueue();
    if (item) {
        // The record is stored before the request is queued. downloadRequestReceivedHeaders looks
        // it up by URL and returns without one, so a request that ran first could lose its
        // validator and with it the chance to resume.
        addToDatabaseItem(item, lastElement);
        item->setDownloading(true);
    } else {
        dictionary->set("downloading", true);
    }
    // An empty file is asked for like any other: its empty body finishes
    // through the normal path, so nothing is booked that the device lacks.
    itemQueue->addOperation(request);

    // Keeps the phone from going to sleep during the download; finishDownloadBookkeeping and
    // downloadRequestDidFail turn the timer on again through enableIdleTimer.
    if (auto application = pf::Application::sharedApplication()) application->setIdleTimerDisabled(true);
    suspendAutoUploads();
    postFirstExecutingDownload(*this);
}

// Gives a number of bytes, not a share. When the file is absent or its attributes cannot be read,
// the size passed in comes back unchanged, so the result alone does not tell whether a file
// exists.
unsigned long long VLNetManager::calculateDownloadProgressForItemWithURL(const std::string& tempPath,
                                                                         unsigned long long size,
                                                                         unsigned long contentType) {
    const std::optional<std::string> path =
        VLLocalContentManager::sharedInstance()->tempDownloadPathForUrl(tempPath, contentType);
    const auto files = pf::FileManager::defaultManager();
    if (!path || !files->fileExistsAtPath(*path)) return size;
    pf::ErrorPtr error;
    const auto attributes = files->attributesOfItemAtPath(*path, &error);
    if (!attributes) {
        VLFileLog(VLLogLevelError, VLLogContextSys, "Error reading file attributes: %@", pf::Value(error));
        return size;
    }
    return (*attributes)[pf::kFileSize].unsignedLongLongValue();
}

void VLNetManager::downloadRequestStarted(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return;
    const pf::Dictionary itemDictionary = itemDictionaryOf(*request).value_or(pf::Dictionary{});
    const std::string temporary = stringFor(itemDictionary, kVLBaseItemDownloadTempURL).value_or("");
    const unsigned long long size = itemDictionary[kSizeKey].unsignedLongLongValue();
    const auto contentType =
        static_cast<unsigned long>(itemDictionary[kVLRequestUserInfoKeyContentType].integerValue());
    const unsigned long long onThePhone = calculateDownloadProgressForItemWithURL(temporary, size, contentType);
    // The entry is keyed by the temporary path, with 1 for a download through an agent and 0
    // otherwise. finishDownloadBookkeeping removes it by the same pair, so the two calls have to
    // be changed together.
    VLOperationsManager::sharedInstance()->addItemWithURL(temporary, agentSelected() ? 1 : 0, onThePhone);
    vlfileops::activities()->updateNotificationsUI();
}

void VLNetManager::downloadRequestReceivedHeaders(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return;
    // Read under the request's lock: the request still runs, and a retry may be replacing its answer.
    const auto [status, headers] = request->responseSnapshot();
    // Only these two answers describe the file itself. The headers of a refusal such as 404 would
    // otherwise replace the validator of bytes that are still good.
    if (status != 200 && status != 206) return;
    const std::optional<std::string> url = requestURL(*request);
    if (!url) return;
    const pf::Dictionary itemDictionary = itemDictionaryOf(*request).value_or(pf::Dictionary{});
    const bool hostedVideo = agentSelected() && requestContentType(*request) == kContentTypeVideo;
    const RecordPtr record = hostedVideo ? getVorrelVideoDownloadingItemWithURL(*url) : getDownloadingItemWithURL(*url);
    if (!record) return;
    // Starts from what the record already holds and changes only the resume fields and paths, so
    // the rest of the stored item is kept.
    pf::Dictionary stored = record->downloadingItemDictionary().value_or(pf::Dictionary{});
    const std::optional<std::string> validator = resumeValidatorOf(headers);
    const std::optional<unsigned long long> length = wholeLengthOf(status, headers);
    // The bytes on their way belong to this validator and length; with none, a resume starts again.
    stored.set(kResumeValidatorKey, validator ? pf::Value(*validator) : pf::Value());
    stored.set(kResumeLengthKey, length ? pf::Value(static_cast<long long>(*length)) : pf::Value());
    if (auto destination = request->downloadDestinationPath()) stored.set(kVLBaseItemDownloadURL, *destination);
    if (auto temporary = stringFor(itemDictionary, kVLBaseItemDownloadTempURL))
        stored.set(kVLBaseItemDownloadTempURL, *temporary);
    // If the record does not take the dictionary, there is nothing new to save.
    if (!record->setDownloadingItemDictionary(stored)) return;
    inContext([](const Context& context) { (void)saveRecords(context, "Updating database failed with error: %@"); });
}

void VLNetManager::downloadRequestDidFinish(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return;
    // A refusal's body (a missing file, a busy device) is no download: it goes
    // and the download fails, its record kept for a later restore.
    const long status = request->responseStatusCode();
    if (status < 200 || status > 299) {
        // The body goes before the failure path runs, since that path hands the same destination
        // to indexDownloadedUrl and must not find a refusal's text there. For a 404 without an
        // error of its own, downloadRequestDidFail then supplies one.
        removeFile(request->downloadDestinationPath());
        VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Net Manager - Download refused with status %@",
                  pf::Value(static_cast<long long>(status)));
        downloadRequestDidFail(request);
        return;
    }
    finishDownloadBookkeeping(userInfoOf(*request) ? *userInfoOf(*request) : pf::Dictionary{},
                              request->downloadDestinationPath());
    // The bookkeeping ends the store's copy of the item. The one the download
    // started from (a folder listing's row) is another object: ended here, or
    // its row keeps the progress bar in place of its size.
    const pf::Dictionary* userInfo = userInfoOf(*request);
    // The object in the user info is preferred, then the one that was showing progress. Downloads
    // started from a dictionary may have neither.
    std::shared_ptr<VLBaseItem> own = userInfo ? baseItemOf((*userInfo)[kItemKey]) : nullptr;
    if (!own) own = std::dynamic_pointer_cast<VLBaseItem>(request->downloadProgressDelegate());
    // The test of downloading() keeps an item that the bookkeeping has already ended from being
    // ended a second time.
    if (own && own->downloading()) VLDataManager::sharedInstance()->downloadFinishedForItem(own);
}

// Serves two callers: a request that finished, and downloadItem when it finds the file already
// whole. It therefore works from the user info and the destination alone and must not come to need
// a request.
void VLNetManager::finishDownloadBookkeeping(const pf::Dictionary& userInfo,
                                             const std::optional<std::string>& destination) {
    const std::optional<std::string> url = stringFor(userInfo, kVLRequestUserInfoKeyUrl);
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Net Manager - Download finished: %@", pf::Value(url.value_or("")));
    const pf::Dictionary* item = userInfo[kVLDictionaryRepresentingVLBaseItemKey].dictionary();
    const pf::Dictionary itemDictionary = item ? *item : pf::Dictionary{};
    const std::optional<std::string> itemURL = stringFor(itemDictionary, kVLBaseItemUrl);
    const std::optional<std::string> temporary = stringFor(itemDictionary, kVLBaseItemDownloadTempURL);
    // Both items are fetched before anything is removed, since the removals below change the very
    // store these lookups read. The second is the entry kept under the temporary path, if there is
    // one.
    const std::shared_ptr<VLBaseItem> stored = itemURL ? getFromDBItemWithURL(*itemURL) : nullptr;
    const std::shared_ptr<VLBaseItem> storedTemporary =
        temporary && !temporary->empty() ? getFromDBItemWithURL(*temporary) : nullptr;

    pf::Dictionary info = endActivityInfo(itemDictionary, 1);
    info.set(kVLNotificationActivityProgressKey, 1.0);
    vlfileops::activities()->addActivityNotification(kVLActivityTypeDownload, kVLActivityStatusTypeComplete, info);

    const auto local = VLLocalContentManager::sharedInstance();
    if (stored) {
        VLDataManager::sharedInstance()->downloadFinishedForItem(stored);
        removeFromDatabaseItem(pf::Value(stored));
        local->mapThumbnailUrl(stored->thumbUrl(), destination);
    }
    if (storedTemporary) {
        VLDataManager::sharedInstance()->downloadFinishedForItem(storedTemporary);
        removeFromDatabaseItem(pf::Value(storedTemporary));
    }
    // With no stored item to pass on, the record is removed through a small dictionary that holds
    // just the item's URL and a content type of 0.
    if (!stored && itemURL)
        removeFromDatabaseItem(
            pf::Value(pf::Dictionary{{kVLBaseItemUrl, *itemURL}, {kVLRequestUserInfoKeyContentType, 0LL}}));
    const auto contentType = static_cast<unsigned long>(userInfo[kVLRequestUserInfoKeyContentType].integerValue());
    // The index gets the URL from the user info, the one that was downloaded, and not the URL of
    // the item dictionary.
    local->indexDownloadedUrl(url, contentType, destination);

    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotificationName(kVLWANDownloadFinishedNotification, nullptr, userInfo);
    // Goes out in addition to the general notification, and only when this is the URL picked for
    // sharing. It comes after the indexing, so a receiver can already find the file.
    if (isSharedURL(*this, url))
        center->postNotificationName(kVLDownloadedForSharingFinishedNotification, nullptr, userInfo);
    postFirstExecutingDownload(*this);
    enableIdleTimer();
    VLOperationsManager::sharedInstance()->removeFromArrayItemWithURL(temporary.value_or(""), agentSelected() ? 1 : 0);
}

// Also reached for cancelled downloads and, through downloadRequestDidFinish, for refusals.
// Neither the record nor the temporary file is removed here, and these two are what a later
// downloadItem resumes from.
void VLNetManager::downloadRequestDidFail(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return;
    // A request that failed soon after its answer began may never have told
    // its headers: the bytes it left keep their validator all the same.
    downloadRequestReceivedHeaders(request);
    const pf::Dictionary* userInfo = userInfoOf(*request);
    std::shared_ptr<VLBaseItem> item = userInfo ? baseItemOf((*userInfo)[kItemKey]) : nullptr;
    if (!item) item = std::dynamic_pointer_cast<VLBaseItem>(request->downloadProgressDelegate());
    const pf::Dictionary itemDictionary = itemDictionaryOf(*request).value_or(pf::Dictionary{});
    pf::ErrorPtr error = request->error();
    // A failure always carries an error from here on, made up if the request has none. A cancelled
    // request may stay without one, and then no error is put into the activity or the sharing
    // notification.
    if (!error && !request->isCancelled()) error = downloadFailedError();

    pf::Dictionary info = endActivityInfo(itemDictionary, 0);
    if (error) info.set(kVLErrorKey, pf::Value(error));
    vlfileops::activities()->addActivityNotification(
        kVLActivityTypeDownload, request->isCancelled() ? kVLActivityStatusTypeCancelled : kVLActivityStatusTypeFailed,
        info);
    const std::optional<std::string> url = requestURL(*request);
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Net Manager - Download failed: %@ with message: %@",
              pf::Value(url.value_or("")), pf::Value(error));
    VLDataManager::sharedInstance()->downloadFinishedForItem(item);
    VLLocalContentManager::sharedInstance()->indexDownloadedUrl(url, requestContentType(*request),
                                                                request->downloadDestinationPath());
    // Sharing hears of failure under the same notification name as of success; what tells them
    // apart is the error under kVLErrorKey. It is set on a copy, as the request's own user info is
    // read-only here.
    if (isSharedURL(*this, url)) {
        pf::Dictionary copy = userInfo ? *userInfo : pf::Dictionary{};
        if (error) copy.set(kVLErrorKey, pf::Value(error));
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLDownloadedForSharingFinishedNotification,
                                                                      nullptr, copy);
    }
    postFirstExecutingDownload(*this);
    enableIdleTimer();
}

// Uses the item queue but stores no record, books no activity and leaves the idle timer and
// automatic uploads alone. Because it shares the queue, resetItemQueue cancels it too. Its user
// info holds only the URL, so its content type reads as 0.
void VLNetManager::downloadLogArchiveFromURL(const std::string& url) {
    const auto local = VLLocalContentManager::sharedInstance();
    const std::optional<std::string> destination = local->downloadPathForUrl(url, 0);
    const std::optional<std::string> temporary = local->tempDownloadPathForUrl(destination, 0);
    const pf::URLPtr requestURL = quillonAbsoluteURLForRelativePath(url);
    if (!requestURL) return;
    VLRequestBuilder builder(requestURL);
    builder.setUserInfo(pf::Dictionary{{kVLRequestUserInfoKeyUrl, url}});
    const std::shared_ptr<RQEHTTPRequest> request = builder.makeRQEHTTPRequest();
    request->setDownloadDestinationPath(destination);
    request->setTemporaryFileDownloadPath(temporary);
    VLFileLog(VLLogLevelInfo, VLLogContextShowC, "Net Mananger - Downloading: %@", pf::Value(url));
    request->setAllowResumeForFileDownloads(true);
    request->setDelegate(transferRequestDelegate());
    if (agentSelected()) request->setTimeOutSeconds(kVLNetManagerVorrelTimeout);
    request->setShowAccurateProgress(true);
    // The log has finish and fail handlers of its own, so it does not pass through the bookkeeping
    // of item downloads, which expects an item dictionary. No start or header selector is set.
    request->setDidFailSelector(kLogFailedSelector);
    request->setDidFinishSelector(kLogFinishedSelector);
    if (!itemQueue) resetItemQueue();
    itemQueue->addOperation(request);
}

void VLNetManager::firmwareLogDownloadRequestDidFinish(const std::shared_ptr<RQEHTTPRequest>& request) {
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Net Manager - Firmware Log Download finished");
    auto delegate = app();
    if (!delegate || !request) return;
    // A refusal's body is no log archive.
    const long status = request->responseStatusCode();
    if (status < 200 || status > 299) {
        removeFile(request->downloadDestinationPath());
        // The mail view still opens after a refusal, only without an attachment; the failure
        // handler does the same.
        delegate->presentMailViewControllerWithAttachmentPath(std::nullopt);
        return;
    }
    delegate->presentMailViewControllerWithAttachmentPath(request->downloadDestinationPath());
}

void VLNetManager::firmwareLogDownloadRequestDidFail(const std::shared_ptr<RQEHTTPRequest>& request) {
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Net Manager - Firmware Log Download failed: %@",
              pf::Value(request ? request->error() : nullptr));
    if (auto delegate = app()) delegate->presentMailViewControllerWithAttachmentPath(std::nullopt);
}

// An existing queue is cancelled and kept, so the count observer, attached once when the queue is
// made, goes on working.
void VLNetManager::resetItemQueue() {
    if (itemQueue) {
        itemQueue->cancelAllOperations();
    } else {
        itemQueue = pf::OperationQueue::create();
        itemQueue->setName("Item queue");
        if (auto delegate = app()) delegate->observeQueueOperationCount(itemQueue);
    }
    // One download at a time when the device is reached remotely, four otherwise. The width is
    // read only at a reset, so a change of connection takes effect here with the next one. The
    // request engine's shared queue gets the same width.
    const long width = transferEnvironment()->isCommunicatingWithRemoteNAS() ? 1 : 4;
    itemQueue->setMaxConcurrentOperationCount(width);
    RQEHTTPRequest::sharedQueue()->setMaxConcurrentOperationCount(width);
}

void VLNetManager::cancelAllDownloadsInSharedQueue() {
    // Touches only the engine's firmware download queue. Requests in itemQueue go on;
    // resetItemQueue is what cancels those.
    RQEHTTPRequest::sharedFirmwareDownloadQueue()->cancelAllOperations();
}
