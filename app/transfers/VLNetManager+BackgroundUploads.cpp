// Body files of automatic uploads: one asset's multipart body written on the
// one-at-a-time creation queue within the phone's disk budget, then sent by
// a background upload task whose description lets the session's events book
// it, also in a later process. The firmware image goes the same way on an
// ordinary session.

#include <filesystem>

#include "app/core/VLCacheManager.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/transfers/VLMultipartBody.h"
#include "app/transfers/VLMultipartFileCreator.h"
#include "app/transfers/VLNetManager+AutoUploadPrivate.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/transfers/VLOperationsProvider.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLFileOperationServices.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/media/ImageManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/net/URLResponse.h"

using namespace vlautoupload;

namespace {

constexpr double kBackgroundUploadTimeOut = 3600;
constexpr double kFirmwareUploadTimeOut = 3600;

// A null completion is normal here and does nothing. Any other is handed to the main run loop, so
// it does not run inside the creator's callback that calls this.
void runCompletionOnMain(const std::function<void()>& completion) {
    if (completion) pf::RunLoop::main().perform(completion);
}

/// A reservation of twice the size goes back (no body file will hold it).
void releaseReservation(long long amount) {
    // The lock is taken here, so callers must not hold it already. The floor at zero covers a
    // counter that was lowered in the meantime: with 150 waiting, giving back 200 leaves 0 and not
    // -50, which would make the budget look larger than it is.
    std::lock_guard lock(autoUploadState().lock);
    autoUploadState().waitingToBeSavedOnDisk = std::max(0LL, autoUploadState().waitingToBeSavedOnDisk - amount);
}

/// An asset of which no task came: it may be checked again, and the walk goes on (or, outside a walk, the
/// run may be over).
void giveUp(const std::string& identifier, const std::function<void()>& completion) {
    releaseAsset(identifier);
    if (completion)
        runCompletionOnMain(completion);
    else
        endRunIfIdle();
}

// Failure is told as -1, so that an empty file (0) stays distinct from one that cannot be
// measured. Callers test for a negative size.
long long bodyFileSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<long long>(size);
}

// Each field is a dictionary of one pair inside a vector, which fixes the order in which the
// fields are handed to the creator. The force flag is "false" for assets and "true" for the
// firmware image.
std::vector<pf::Dictionary> formFields(const char* force, const std::string& file, const std::string& destination) {
    return {pf::Dictionary{{"force_flag", std::string(force)}}, pf::Dictionary{{"file", file}},
            pf::Dictionary{{"url", destination}}, pf::Dictionary{{"enctype", std::string("multipart/form-data")}}};
}

/// The hosted service's Basic credentials, only for its own https URLs and only with an agent selected.
void authorizeForHostedService(pf::URLRequest& request) {
    // Each early return leaves the request without the header, and the caller sends it all the
    // same. The scheme is lowercased first, so "HTTPS" passes, while a URL without a scheme
    // compares as empty and gets no credentials.
    if (!transferEnvironment()->selectedAgentID()) return;
    const pf::URLPtr url = request.URL();
    if (!url || pf::lowercaseString(url->scheme().value_or("")) != "https") return;
    auto services = VLRequestBuilderServicesProvider::current();
    auto credentials = services ? services->hostedServiceCredentialsForURL(*url) : std::nullopt;
    if (!credentials) return;
    request.setValueForHTTPHeaderField(
        VLOperationsProvider::authorizationStringForUser(credentials->username, credentials->password),
        "Authorization");
}

}  // namespace

// Only the presence of the three keys is checked, not their types or contents. The size is not
// among them, so checkIfFileCreationForAutoUploadMustBeStarted tests it for itself.
bool VLNetManager::isAssetDictionaryValid(const pf::Dictionary& dictionary) {
    return dictionary.find(kAssetLocalPathKey) && dictionary.find(kLastModifiedDateKey) &&
           dictionary.find(kLocalIdentifierKey);
}

// The caller has already added twice the asset's size to waitingToBeSavedOnDisk, and this method
// takes over that reservation: apart from a cancel, each way out without a task gives back what is
// still held. With a completion the caller is told on the main run loop; with an empty one giveUp
// asks whether the run is over. The work after addOperation happens in the creator's callback, so
// a return from here does not mean that a task exists.
void VLNetManager::createMultipartFileWithData(const std::optional<pf::Data>& data, const pf::URLPtr& targetFilePath,
                                               const pf::Dictionary& localAssetDictionary,
                                               std::function<void()> completion) {
    // Size and identifier are read before the validity check because the failure branch needs
    // both, one to give back the reservation and the other to release the asset.
    const long long size = localAssetDictionary[kAssetSizeKey].integerValue();
    const std::string identifier = localAssetDictionary[kLocalIdentifierKey].stringValue();
    if (!data || !targetFilePath || !isAssetDictionaryValid(localAssetDictionary)) {
        // The walk goes on; nothing holds the reservation made for it.
        releaseReservation(2 * size);
        giveUp(identifier, completion);
        return;
    }
    const std::string fileName = pf::lastPathComponent(targetFilePath->path());
    // Without a session nothing can be sent, so no body file is written. Unlike the other
    // failures, this one also puts the asset on the large files list under its file name before
    // letting it go.
    auto session = backgroundNSURLSession();
    if (!session) {
        releaseReservation(2 * size);
        addToLargeFilesList(identifier, fileName);
        giveUp(identifier, completion);
        return;
    }
    // A destination carried by the asset itself wins over the camera roll's. A value that is not a
    // string counts as absent.
    const pf::Value& given = localAssetDictionary[kDestinationKey];
    const std::optional<std::string> destination =
        given.isString() ? std::optional<std::string>(given.stringValue()) : cameraRollDestination();
    if (!destination) {
        releaseReservation(2 * size);
        giveUp(identifier, completion);
        return;
    }
    const VLQueryParameters query = std::vector<std::string>{"format=json"};
    const pf::URLPtr uploadURL = URLForAPIMethod("upload.psp", query);
    // The callback may wait in the queue for a long time. It holds the session weakly so that it
    // does not keep it alive, and has to lock it again before use.
    const std::weak_ptr<pf::URLSession> weakSession = session;
    const pf::Dictionary asset = localAssetDictionary;
    const std::string folder = *destination;
    // The number taken here marks the round in which the file was queued. The callback compares it
    // through cancelledSince and hands it back once through bodyFileDone on each path that was not
    // cancelled, so a new exit in the callback needs that call too.
    const unsigned long generation = bodyFileQueued();
    auto creator = VLMultipartFileCreator::create(
        *data, formFields("false", fileName, folder),
        [weakSession, asset, size, identifier, fileName, folder, uploadURL, completion, generation](
            const pf::URLPtr& file, const std::string& boundary, pf::StringEncoding) {
            // This test comes first, before any counter is touched. A cancelled file leaves the
            // reservation, the asset's mark and the completion alone, and only its own body file
            // is removed.
            if (cancelledSince(generation)) {
                // Cancelled while it was written: nothing of it is sent, and the cancel emptied the rest.
                std::error_code ec;
                if (file) std::filesystem::remove(file->path(), ec);
                return;
            }
            if (!file) {
                VLFileLog(VLLogLevelDebug, VLLogContextSys, "Auto-upload body file of %@ could not be written",
                          pf::Value(fileName));
                releaseReservation(2 * size);
                // The file is taken off the count before giveUp, because giveUp without a
                // completion goes on to endRunIfIdle, which should no longer find this file
                // pending.
                bodyFileDone(generation);
                giveUp(identifier, completion);
                return;
            }
            // The written file is measured, since the body also holds the form fields and
            // boundaries and is therefore larger than the asset. This figure goes into
            // Content-Length and fileSizes, whereas the reservation is reckoned in the asset's
            // size.
            const long long fileSize = bodyFileSize(file->path());
            auto strongSession = weakSession.lock();
            if (fileSize < 0 || !strongSession || !uploadURL) {
                std::error_code ec;
                std::filesystem::remove(file->path(), ec);
                releaseReservation(2 * size);
                bodyFileDone(generation);
                giveUp(identifier, completion);
                return;
            }
            {
                // The file now exists, so half of the reservation turns into real use. For an
                // asset of 10 MB, 20 MB were reserved: here waitingToBeSavedOnDisk drops by 10 MB
                // and fileSizes grows by the measured 10 MB and a little more. Both change under
                // one lock, so no budget check sees the file counted in neither.
                std::lock_guard lock(autoUploadState().lock);
                autoUploadState().fileSizes += fileSize;
                autoUploadState().waitingToBeSavedOnDisk =
                    std::max(0LL, autoUploadState().waitingToBeSavedOnDisk - size);
            }
            auto request = pf::URLRequest::requestWithURL(uploadURL);
            request->setHTTPMethod("POST");
            request->setValueForHTTPHeaderField(pf::format("%llu", static_cast<unsigned long long>(fileSize)),
                                                "Content-Length");
            // The boundary must be the one the creator wrote into the file, or the receiver cannot
            // split the body into its parts.
            request->setValueForHTTPHeaderField(VLMultipartContentType(boundary), "Content-Type");
            request->setValueForHTTPHeaderField("gzip", "Accept-Encoding");
            request->setTimeoutInterval(kBackgroundUploadTimeOut);
            authorizeForHostedService(*request);
            pf::Dictionary item{
                {kVLNotificationActivityTypeKey,
                 vlfileops::activities()->stringFromActivityType(kVLActivityTypeAutoUpload)},
                {kVLNotificationActivityTargetFolderKey, folder},
                {kVLNotificationActivitySourceFilesKey, fileName},
                {kVLNotificationCreationTimeKey, descriptionDateFormatter().stringFromDate(pf::Date::now())},
                {kVLNotificationActivityNrOfSourceItemsKey, 1LL}};
            // A later process has only this text to go by, so it carries all that booking the end
            // needs: the asset's path, its identifier, the body file to delete and the activity
            // item. kItemSizeKey holds the asset's size, not that of the body file.
            pf::Dictionary description{{kURLKey, asset[kAssetLocalPathKey].stringValue()},
                                       {kItemSizeKey, size},
                                       {kTempUploadURLKey, file->path()},
                                       {kLocalIdentifierKey, identifier},
                                       {kVLDictionaryRepresentingVLBaseItemKey, item}};
            // The mark of the last upload is the asset's creation date (the next walk starts after it).
            // Printed as text: the description is read back as a property list, where a bare date is no value.
            const pf::Value& created = asset[kAssetCreationDateKey];
            // The last-modified date stands in when the creation date is missing or is no date. If
            // neither is a date, the key is left out of the description.
            const pf::Value& date = created.isDate() ? created : asset[kLastModifiedDateKey];
            if (date.isDate())
                description.set(kAssetPropertyDateKey, descriptionDateFormatter().stringFromDate(*date.date()));
            // For both marks only the presence of the key counts; whatever value the asset
            // carried, the description says "1".
            if (asset.find(kFromWalkKey)) description.set(kFromWalkKey, std::string("1"));
            if (asset.find(kRetriedKey)) description.set(kRetriedKey, std::string("1"));
            auto task = strongSession->uploadTaskWithRequest(request, file->path());
            if (!task) {
                std::error_code ec;
                std::filesystem::remove(file->path(), ec);
                // Only one size goes back here, because the other half was released when the file
                // was counted. For 10 MB: 20 reserved, 10 released above and 10 now, which makes
                // 0. Releasing twice the size would eat into the reservations of other assets.
                releaseReservation(size);
                bodyFileDone(generation);
                giveUp(identifier, completion);
                return;
            }
            task->setTaskDescription(pf::Value(description).description());
            {
                // The task is listed and its identifier marked before resume, so an event of the
                // session that comes at once already finds both. tasksLock and lock are taken one
                // after the other, never nested, which leaves no lock order to keep.
                std::lock_guard lock(autoUploadState().tasksLock);
                autoUploadState().autouploadTasks.push_back(task);
                autoUploadState().inFlightIdentifiers.insert(identifier);
            }
            {
                std::lock_guard lock(autoUploadState().lock);
                autoUploadState().runSentSomething = true;
            }
            // Counted as a task now, before it can end.
            bodyFileDone(generation);
            VLFileLog(VLLogLevelDebug, VLLogContextSys, "Auto-upload task started for %@", pf::Value(fileName));
            // A task does nothing until it is resumed. This stays behind the description, the
            // lists and the counters, as the task may end right afterwards.
            task->resume();
            runCompletionOnMain(completion);
        });
    autouploadFileCreationOperationQueue->addOperation(creator);
}

// Hands at most one waiting asset to the creation queue per call. The loop goes round again only
// when the head turned out to be unusable and was dropped; it ends when the array is empty, when
// the budget refuses the head, or when a body file was handed over.
void VLNetManager::checkIfFileCreationForAutoUploadMustBeStarted() {
    AutoUploadState& s = autoUploadState();
    for (;;) {
        pf::Dictionary head;
        long long size = 0;
        {
            // Looking at the head, testing the budget, reserving and removing happen under one
            // lock. Otherwise two callers could take the same asset, or both count on the same
            // free space.
            std::lock_guard lock(s.lock);
            if (s.waitingArray.empty()) return;
            head = s.waitingArray.front();
            size = head[kAssetSizeKey].integerValue();
            // A refused head stays at the front for a later call. Smaller assets behind it do not
            // overtake, so the order of the array is kept.
            if (!budgetAllows(s.waitingToBeSavedOnDisk, size, autoUploadFreeSpace())) return;
            s.waitingToBeSavedOnDisk += 2 * size;
            s.waitingArray.erase(s.waitingArray.begin());
        }
        const std::string identifier = head[kLocalIdentifierKey].stringValue();
        // A head with missing keys or without a size is not looked up at all. It ends in the drop
        // below, where a size of 0 gives back the 0 that was reserved.
        auto found = isAssetDictionaryValid(head) && size > 0
                         ? pf::PhotoLibrary::fetchAssetsWithLocalIdentifiers({identifier})
                         : nullptr;
        const pf::AssetPtr asset = found ? found->firstObject() : nullptr;
        std::optional<pf::Data> data;
        pf::URLPtr file;
        if (asset && asset->mediaType() == pf::AssetMediaType::Video) {
            // A video's data is its file's.
            file = pf::URL::URLWithString(head[kAssetLocalPathKey].stringValue());
            // The whole file is read into memory, hence the limit on size. A video at or above it
            // leaves data empty and is dropped like an unreadable one.
            if (file && file->isFileURL() && size < kOneHundredMegabytes)
                data = pf::FileManager::defaultManager()->contentsAtPath(file->path());
        } else if (asset) {
            pf::ImageRequestOptions options;
            // The handler writes to data and file, which are locals captured by reference. It must
            // therefore have run before the request returns, and the code below reads both at
            // once.
            options.synchronous = true;
            pf::ImageManager::defaultManager()->requestImageDataForAsset(
                asset, options,
                [&](const std::optional<pf::Data>& bytes, const std::string&, long, const pf::Dictionary& info) {
                    data = bytes;
                    if (const pf::Value* url = info.find(pf::kImageFileURLKey)) file = url->objectAs<pf::URL>();
                });
        }
        // Both are needed: the bytes for the body and the URL for the file name. Image data that
        // came without a file URL in its info is dropped as well.
        if (data && file) {
            createMultipartFileWithData(data, file, head, {});
            return;
        }
        // Gone from the library, or its data cannot be read: it would block every later one.
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "Auto-upload drops the waiting asset %@", pf::Value(identifier));
        // The reservation goes back before the loop turns, so the next head is measured against
        // the room this one had taken.
        releaseReservation(2 * size);
        releaseAsset(identifier);
    }
}

// Takes no part in the disk budget, the cancel rounds or the task list of automatic uploads. The
// target folder is the path of the destination, or empty when none is given.
void VLNetManager::uploadItemFromLocalFilePath(const std::string& localFilePath, const pf::URLPtr& destination,
                                               std::function<void(bool)> completion) {
    const std::optional<pf::Data> data = pf::FileManager::defaultManager()->contentsAtPath(localFilePath);
    if (!data) return;
    const std::string folder = destination ? destination->path() : std::string();
    auto creator = VLMultipartFileCreator::create(
        *data, formFields("true", pf::lastPathComponent(localFilePath), folder),
        [completion](const pf::URLPtr& file, const std::string& boundary, pf::StringEncoding) {
            if (!file) return;
            const long long fileSize = bodyFileSize(file->path());
            if (fileSize < 0) return;
            const VLQueryParameters query = std::vector<std::string>{"format=json"};
            const pf::URLPtr url = URLForAPIMethod("upload.psp", query);
            if (!url) return;
            auto request = pf::URLRequest::requestWithURL(url);
            request->setHTTPMethod("POST");
            request->setTimeoutInterval(kFirmwareUploadTimeOut);
            request->setValueForHTTPHeaderField(pf::format("%llu", static_cast<unsigned long long>(fileSize)),
                                                "Content-Length");
            request->setValueForHTTPHeaderField(VLMultipartContentType(boundary), "Content-Type");
            request->setValueForHTTPHeaderField("gzip", "Accept-Encoding");
            VLFileLog(
                VLLogLevelDebug, VLLogContextSys, "UPLOAD FIRMWARE Request Headers: %@",
                pf::Value(VLOperationsProvider::loggableDescription(*request, static_cast<std::uint64_t>(fileSize))));
            auto session =
                pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
            auto task = session->uploadTaskWithRequest(
                request, file->path(),
                [completion](const pf::Data& body, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error) {
                    VLFileLog(VLLogLevelDebug, VLLogContextSys, "UPLOAD FIRMWARE Request response: %@\n Error: %@",
                              pf::Value(pf::format("%@ (%lu bytes)", pf::Value(response ? response->statusCode() : 0L),
                                                   static_cast<unsigned long>(body.size()))),
                              pf::Value(error));
                    // Only status 200 counts as success, so another 2xx answer such as 204 is
                    // reported as false. An error or a missing response is false too.
                    const bool ok = !error && response && response->statusCode() == 200;
                    if (completion) completion(ok);
                });
            if (!task) return;
            task->resume();
            // Lets the resumed task run to its end and then gives up the session, which was made
            // for this one upload. It has to come last, since an invalidated session accepts no
            // new task.
            session->finishTasksAndInvalidate();
        });
    // The creator goes to the main queue and not to the creation queue, so the image does not wait
    // behind the body files of assets.
    pf::OperationQueue::mainQueue()->addOperation(creator);
}
