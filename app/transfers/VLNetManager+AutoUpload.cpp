// Automatic upload of the camera roll: a walk over the library, oldest
// first, one asset at a time. Each asset's data is read, its destination on
// the device checked with a HEAD, and what the device lacks becomes a body
// file that the background session sends (VLNetManager+BackgroundUploads.cpp);
// the session's events book the results (+BackgroundUploadEvents.cpp).

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/core/VLCacheManager.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLUtils.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/transfers/VLNetManager+AutoUploadPrivate.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/transfers/VLNetManager+UploadPrivate.h"
#include "app/transfers/VLOperationsProvider.h"
#include "app/transfers/VLUploadExistence.h"
#include "app/webservice/VLFileOperationServices.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/ImageManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/URLAsset.h"
#include "platform/net/URLResponse.h"

// ---- The shared state and helpers

namespace vlautoupload {

// Built on first use and shared by the walk, the checks and the session's callbacks. `lock` guards
// the counters, the waiting list, the checks and the generations; `tasksLock` guards the session
// tasks and the claimed identifiers. The functions here never hold both at once, which rules out a
// lock-order deadlock between them.
AutoUploadState& autoUploadState() {
    static AutoUploadState s;
    return s;
}

void resetState() {
    AutoUploadState& s = autoUploadState();
    {
        std::lock_guard lock(s.lock);
        s.waitingArray.clear();
        s.bytesSent = s.fileSizes = s.finishedSize = s.waitingToBeSavedOnDisk = 0;
        s.responseData.clear();
        s.checks.clear();
        s.pendingChecks = 0;
        s.creatingBodyFiles = 0;
        s.walking = false;
        // The generations go up rather than back to zero: callbacks still under way compare the
        // number they captured, and a reused number would let them act on the fresh state.
        ++s.walkGeneration;
        ++s.cancelGeneration;
        s.runSentSomething = false;
    }
    std::lock_guard lock(s.tasksLock);
    s.autouploadTasks.clear();
    s.inFlightIdentifiers.clear();
}

// Built once and fixed to GMT, so the same instant gives the same text whatever time zone the
// phone is in.
const pf::DateFormatter& descriptionDateFormatter() {
    static const std::shared_ptr<pf::DateFormatter> formatter = [] {
        auto f = pf::DateFormatter::create();
        f->setDateFormat("yyyy-MM-dd HH:mm:ss Z");
        f->setTimeZone(pf::TimeZone::gmt());
        return f;
    }();
    return *formatter;
}

namespace {

std::mutex& freeSpaceMutex() {
    static std::mutex m;
    return m;
}

std::function<std::uint64_t()>& freeSpaceReader() {
    static std::function<std::uint64_t()> reader;
    return reader;
}

}  // namespace

std::uint64_t autoUploadFreeSpace() {
    std::function<std::uint64_t()> reader;
    {
        std::lock_guard lock(freeSpaceMutex());
        // Copied out under the mutex and called after it is released, so a slow reader doesn't
        // hold up others and one that replaces itself can't deadlock.
        reader = freeSpaceReader();
    }
    return reader ? reader() : VLUtils::getFreeDiskSpace();
}

void setFreeDiskSpaceReader(std::function<std::uint64_t()> reader) {
    std::lock_guard lock(freeSpaceMutex());
    freeSpaceReader() = std::move(reader);
}

// True when the space already reserved, twice this file's size and a margin of
// kOneHundredMegabytes together stay strictly below the free space. With 40 MiB reserved and a 30
// MiB file, 40 + 60 = 100 MiB must fit on top of the margin; an exact fit is refused. handOver
// reserves the same doubled size, so the two must change together.
bool budgetAllows(long long reserved, long long size, std::uint64_t freeSpace) {
    if (reserved < 0) reserved = 0;
    if (size < 0) return false;
    // In 128 bits: a size near the top of 64 would wrap to a small sum.
    const unsigned __int128 wanted = static_cast<unsigned __int128>(reserved) +
                                     2 * static_cast<unsigned __int128>(size) +
                                     static_cast<unsigned __int128>(kOneHundredMegabytes);
    return wanted < static_cast<unsigned __int128>(freeSpace);
}

std::string largeFileURLString(const std::string& localIdentifier, const std::string& extension) {
    const std::string id = localIdentifier.substr(0, localIdentifier.find('/'));
    return pf::format("assets-library://asset/asset.%@?id=%@&ext=%@", extension, id, extension);
}

void addToLargeFilesList(const std::string& localIdentifier, const std::string& fileName) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    const std::string key = userDefaultsAutoUploadLargeFilesURLArrayKey();
    const std::string entry = largeFileURLString(localIdentifier, pf::pathExtension(fileName));
    pf::Array list = defaults->arrayForKey(key).value_or(pf::Array{});
    // The list outlives a run, and the same large file comes up again in each later walk that
    // reaches it; comparing whole entries keeps it listed once.
    const bool known =
        std::any_of(list.begin(), list.end(), [&](const pf::Value& v) { return v.stringValue() == entry; });
    if (!known) {
        list.push_back(pf::Value(entry));
        defaults->setObject(pf::Value(list), key);
        defaults->synchronize();
    }
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Auto-upload leaves a large file to the user: %@", pf::Value(entry));
    pf::RunLoop::main().perform([] { vlfileops::activities()->updateNotificationsUI(); });
}

std::optional<std::string> cameraRollDestination() {
    auto net = VLNetManager::sharedInstance();
    return net->uploadDestinationPathForFolder(net->currentAssetCollectionName);
}

void postAutoUploadOnMain(const char* name, std::optional<double> fraction) {
    // The closure runs later on the main run loop, so it owns a copy of the name instead of the
    // caller's pointer.
    const std::string notification = name;
    pf::RunLoop::main().perform([notification, fraction] {
        auto center = pf::NotificationCenter::defaultCenter();
        if (fraction)
            center->postNotificationName(notification, nullptr, pf::Dictionary{{kProgressKey, *fraction}});
        else
            center->postNotificationName(notification);
    });
}

double runFraction() {
    AutoUploadState& s = autoUploadState();
    std::lock_guard lock(s.lock);
    // Before any size has been added there is nothing to divide by, so the run stands at 0. Above
    // that the result is capped: 30 of 120 bytes gives 0.25, and 130 of 120 gives 1.0 instead of a
    // bar past its end.
    if (s.fileSizes <= 0) return 0.0;
    return std::min(1.0, static_cast<double>(s.bytesSent) / static_cast<double>(s.fileSizes));
}

// Looks up and marks in one locked step: insert reports true only to the caller that added the
// identifier, so a walk and a library change can't both take the same asset. Whoever gets true
// must see to it that releaseAsset is called once the asset is dropped.
bool claimAsset(const std::string& localIdentifier) {
    std::lock_guard lock(autoUploadState().tasksLock);
    return autoUploadState().inFlightIdentifiers.insert(localIdentifier).second;
}

void releaseAsset(const std::string& localIdentifier) {
    std::lock_guard lock(autoUploadState().tasksLock);
    autoUploadState().inFlightIdentifiers.erase(localIdentifier);
}

// Counts a body file as being written and returns the cancel generation it belongs to. The caller
// keeps that number and passes it to bodyFileDone, which needs it to tell whether the count still
// includes this file.
unsigned long bodyFileQueued() {
    std::lock_guard lock(autoUploadState().lock);
    ++autoUploadState().creatingBodyFiles;
    return autoUploadState().cancelGeneration;
}

// Counts a body file off only within its own generation. If it was queued at generation 4 and a
// cancel then zeroed the count and moved to 5, the late call with 4 changes nothing; otherwise it
// would take away a file queued after the cancel.
void bodyFileDone(unsigned long cancelGeneration) {
    std::lock_guard lock(autoUploadState().lock);
    // A cancel forgot the body files of before it.
    if (cancelGeneration == autoUploadState().cancelGeneration && autoUploadState().creatingBodyFiles > 0)
        --autoUploadState().creatingBodyFiles;
}

bool cancelledSince(unsigned long cancelGeneration) {
    std::lock_guard lock(autoUploadState().lock);
    return cancelGeneration != autoUploadState().cancelGeneration;
}

}  // namespace vlautoupload

using namespace vlautoupload;

namespace {

std::shared_ptr<VLNotificationsManager> autoUploadNotices() {
    return VLNotificationsManager::sharedInstance();
}

// Queues the continuation on the main run loop, where the walk's state is used, whichever queue
// the caller is on. An empty completion, as for a single new photo, is simply ignored.
void runOnMain(const std::function<void()>& completion) {
    if (completion) pf::RunLoop::main().perform(completion);
}

/// The walk's step reads the data of one asset; a video's file only below 100 MiB.
std::optional<pf::Data> readWholeFile(const std::string& path) {
    return pf::FileManager::defaultManager()->contentsAtPath(path);
}

// Gives -1 when the size can't be read. The error_code overload keeps a vanished file from
// throwing inside a library callback, and verifyAsset takes any negative size as a reason to skip.
long long fileSizeAt(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<long long>(size);
}

/// What the HEAD answer means for the asset.
enum class CheckOutcome { send, skip, stop };

// Maps the HEAD answer to a decision. A transport error or a missing response skips just this
// asset, 404 sends it, and a 2xx sends it unless VLDeviceHoldsFileOfSize finds a match. 401 and
// 5xx stop everything, while any other status, such as 403, skips. The size is raised to at least
// 0 because a negative one would turn into a huge unsigned number.
CheckOutcome checkOutcome(const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error, long long size) {
    if (error || !response) return CheckOutcome::skip;
    const long status = response->statusCode();
    if (status == 404) return CheckOutcome::send;
    if (status >= 200 && status <= 299)
        return VLDeviceHoldsFileOfSize(status, response->valueForHTTPHeaderField("Content-Length"),
                                       static_cast<std::uint64_t>(std::max(0LL, size)))
                   ? CheckOutcome::skip
                   : CheckOutcome::send;
    // The device itself is in trouble, or refuses the phone: the next assets would fare no better.
    if (status == 401 || status >= 500) return CheckOutcome::stop;
    return CheckOutcome::skip;
}

/// A walk ends early: the user hears that automatic upload failed.
void stopWalk(const char* why, const std::string& detail) {
    {
        // Raising the generation also outdates a completion still queued for this walk:
        // autoUploadAssetsFromDataSource compares it before taking the next step, so the stopped
        // walk can't pick itself up again.
        std::lock_guard lock(autoUploadState().lock);
        autoUploadState().walking = false;
        ++autoUploadState().walkGeneration;
    }
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Auto-upload stopped: %@ %@", pf::Value(std::string(why)),
              pf::Value(detail));
    postAutoUploadOnMain(kVLAutoUploadFailedNotification);
}

// Decides where a checked asset goes: into a body file, into the waiting list when the disk budget
// is short, or onto the user's large-files list. It expects the identifier to be claimed already.
// The claim is given back for an undated or large asset, but kept for a scheduled or waiting one
// so that no second check starts for it.
void handOver(VLNetManager& net, const pf::AssetPtr& asset, const pf::URLPtr& localPath,
              const std::optional<pf::Data>& data, long long size, const std::function<void()>& completion,
              bool fromWalk, const std::string& destination) {
    const std::string identifier = asset->localIdentifier();
    pf::Dictionary dictionary{{kLocalIdentifierKey, identifier},
                              {kAssetLocalPathKey, localPath->absoluteString()},
                              {kAssetSizeKey, size},
                              {kDestinationKey, destination}};
    if (auto modified = asset->modificationDate()) dictionary.set(kLastModifiedDateKey, *modified);
    if (auto created = asset->date()) dictionary.set(kAssetCreationDateKey, *created);
    // With only a creation date known, that date also serves as the modification date. With
    // neither, the dictionary fails the validity test below and the asset is dropped.
    if (!dictionary.find(kLastModifiedDateKey) && dictionary.find(kAssetCreationDateKey))
        dictionary.set(kLastModifiedDateKey, dictionary[kAssetCreationDateKey]);
    if (fromWalk) dictionary.set(kFromWalkKey, std::string("1"));
    if (!VLNetManager::isAssetDictionaryValid(dictionary)) {
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "Auto-upload skips %@: it has no date", pf::Value(identifier));
        releaseAsset(identifier);
        runOnMain(completion);
        return;
    }
    if (size < kOneHundredMegabytes && data) {
        AutoUploadState& s = autoUploadState();
        bool scheduled = false;
        {
            std::lock_guard lock(s.lock);
            // Test and reservation share one lock; apart, two answers arriving together could both
            // count on the same free space. A 30 MiB file reserves 60 MiB here.
            if (budgetAllows(s.waitingToBeSavedOnDisk, size, autoUploadFreeSpace())) {
                s.waitingToBeSavedOnDisk += 2 * size;
                scheduled = true;
            } else {
                s.waitingArray.push_back(dictionary);
            }
        }
        if (scheduled) {
            // The completion travels with the body file instead of being run here, so the walk's
            // next step waits for createMultipartFileWithData to let it go on.
            net.createMultipartFileWithData(data, localPath, dictionary, completion);
            return;
        }
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "Auto-upload waits for disk space: %@", pf::Value(identifier));
        bool tasksRunning;
        {
            std::lock_guard lock(s.tasksLock);
            tasksRunning = !s.autouploadTasks.empty();
        }
        // The session is asked only when no upload task is recorded here. If one is running, its
        // body file is still needed and there is nothing to clear away.
        auto session = tasksRunning ? nullptr : net.backgroundNSURLSession();
        if (session) {
            const std::weak_ptr<VLNetManager> weak = net.weak_from_this();
            session->getTasksWithCompletionHandler([weak](const std::vector<pf::URLSessionTaskPtr>& data,
                                                          const std::vector<pf::URLSessionUploadTaskPtr>& uploads,
                                                          const std::vector<pf::URLSessionDownloadTaskPtr>& downloads) {
                auto strong = weak.lock();
                // The session can hold tasks that the list above doesn't, so a single one of any
                // kind is enough to leave the folder alone: its body file may be among those about
                // to be removed.
                if (!strong || !data.empty() || !uploads.empty() || !downloads.empty()) return;
                // A body file being written is not left over.
                if (strong->autouploadFileCreationOperationQueue &&
                    strong->autouploadFileCreationOperationQueue->operationCount() != 0)
                    return;
                // The order matters: the leftover files go first, then the reservation is cleared,
                // and only then are waiting assets tried again. Retrying earlier would measure
                // them against space and reservations that are about to be freed.
                if (auto cache = VLCacheManager::sharedInstance()) cache->removeAllAutouploadFilesNow();
                {
                    std::lock_guard lock(autoUploadState().lock);
                    // No body file is left: nothing else holds a reservation.
                    autoUploadState().waitingToBeSavedOnDisk = 0;
                }
                strong->checkIfFileCreationForAutoUploadMustBeStarted();
            });
        }
        // The asset stays in the waiting list while the walk moves on; a smaller one behind it may
        // still fit the budget.
        runOnMain(completion);
        return;
    }
    // Reached by files of kOneHundredMegabytes or more, or without data in memory. They aren't
    // sent from here, so the claim is dropped and the entry left for the user.
    releaseAsset(identifier);
    addToLargeFilesList(identifier, localPath->lastPathComponent());
    runOnMain(completion);
}

// Claims the asset, works out its destination and asks the device with a HEAD whether the file is
// there. Each way out before the request runs the completion, so a walk isn't left hanging on an
// asset it can't check.
void performCheck(VLNetManager& net, const pf::AssetPtr& asset, const pf::URLPtr& localPath,
                  const std::optional<pf::Data>& imageData, long long size, const std::function<void()>& completion,
                  bool fromWalk) {
    if (!asset || !localPath) {
        runOnMain(completion);
        return;
    }
    const std::string identifier = asset->localIdentifier();
    if (!claimAsset(identifier)) {
        // Checked, waiting or sent already (by this process, or a task an earlier one left).
        runOnMain(completion);
        return;
    }
    const std::optional<std::string> destination = cameraRollDestination();
    const std::string name = pf::lastPathComponent(localPath->path());
    // A name of "." or ".." would address a folder rather than a file in it, and an empty one the
    // destination itself, so none of them may become part of the URL.
    if (!destination || name.empty() || name == "." || name == "..") {
        releaseAsset(identifier);
        runOnMain(completion);
        return;
    }
    const pf::URLPtr absolute = quillonAbsoluteURLForRelativePath(*destination + encodedURLString(name));
    // Made here, on the main thread, before an answer's queue asks for it.
    (void)net.backgroundNSURLSession();
    AutoUploadState& s = autoUploadState();
    unsigned long cancelGeneration;
    {
        std::lock_guard lock(s.lock);
        // Counted before the request exists, so a very quick answer can't count it off first. The
        // cancel generation is read under the same lock, which ties this count to the generation
        // that owns it.
        ++s.pendingChecks;
        cancelGeneration = s.cancelGeneration;
    }
    const std::weak_ptr<VLNetManager> weak = net.weak_from_this();
    // The handler must remove its own task from the list of checks, yet the task is known only
    // once HEADRequestForUrl returns. This shared slot is filled afterwards and read by the
    // handler.
    auto holder = std::make_shared<std::shared_ptr<pf::URLSessionDataTask>>();
    auto task = VLOperationsProvider::HEADRequestForUrl(
        absolute, nullptr,
        [weak, asset, localPath, imageData, size, completion, fromWalk, cancelGeneration, holder, name, identifier,
         folder = *destination](const pf::Data&, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error) {
            {
                std::lock_guard lock(autoUploadState().lock);
                if (*holder) std::erase(autoUploadState().checks, *holder);
            }
            holder->reset();
            auto net = weak.lock();
            // A cancel forgot the checks of before it already.
            if (!net || cancelledSince(cancelGeneration)) return;
            switch (checkOutcome(response, error, size)) {
                case CheckOutcome::skip:
                    if (error)
                        VLFileLog(VLLogLevelDebug, VLLogContextSys, "Auto-upload check of %@ failed: %@",
                                  pf::Value(name), pf::Value(error));
                    releaseAsset(identifier);
                    runOnMain(completion);
                    break;
                case CheckOutcome::stop:
                    // The completion isn't called on this path, which is what ends a walk. For a
                    // single photo only the failure notice goes out, and a walk running beside it
                    // isn't stopped.
                    releaseAsset(identifier);
                    if (fromWalk) {
                        stopWalk("the device answered", std::to_string(response ? response->statusCode() : 0));
                    } else {
                        postAutoUploadOnMain(kVLAutoUploadFailedNotification);
                    }
                    break;
                case CheckOutcome::send:
                    handOver(*net, asset, localPath, imageData, size, completion, fromWalk, folder);
                    break;
            }
            const bool stopped = checkOutcome(response, error, size) == CheckOutcome::stop;
            // Counted off only now: what it led to is counted already, so the run's end is never seen in between.
            {
                std::lock_guard lock(autoUploadState().lock);
                // Compared once more because a cancel may have come while the outcome was being
                // handled. It set pendingChecks to 0 already, and counting down again would leave
                // it at -1.
                if (cancelGeneration != autoUploadState().cancelGeneration) return;
                --autoUploadState().pendingChecks;
            }
            // A walk's next step ends the run; a photo taken meanwhile, or a stopped walk, has none.
            if (!fromWalk || stopped) endRunIfIdle();
        });
    if (task) {
        std::lock_guard lock(s.lock);
        // The answer may have come already.
        if (s.cancelGeneration == cancelGeneration) {
            *holder = task;
            // Kept so that cancelAllAutoUploadsNow can reach the request. After a cancel in
            // between it isn't added, as the list now belongs to the next generation and the
            // handler discards the answer by itself.
            s.checks.push_back(task);
        }
    }
}

// Gets at the asset's bytes, first as a photo and, when that yields no data or no file URL, as a
// video. Both ways lead to performCheck. An asset that can't be read is passed over by running the
// completion, so one bad item doesn't end the walk.
void verifyAsset(VLNetManager& net, const pf::AssetPtr& asset, std::function<void()> completion, bool fromWalk) {
    if (!asset) {
        runOnMain(completion);
        return;
    }
    pf::ImageRequestOptions options;
    options.deliveryMode = pf::ImageRequestDeliveryMode::HighQualityFormat;
    // The callback fills local variables captured by reference, so it has to finish before the
    // request call returns. An asynchronous request would write to them after this function has
    // ended and leave the test below looking at empty values.
    options.synchronous = true;
    // Keeps the request from downloading: an image stored only in the cloud comes back without
    // data, falls through to the video request and is skipped there if no local file turns up.
    options.networkAccessAllowed = false;
    std::optional<pf::Data> photoData;
    pf::URLPtr photoFile;
    pf::ImageManager::defaultManager()->requestImageDataForAsset(
        asset, options, [&](const std::optional<pf::Data>& data, const std::string&, long, const pf::Dictionary& info) {
            photoData = data;
            if (const pf::Value* url = info.find(pf::kImageFileURLKey)) photoFile = url->objectAs<pf::URL>();
        });
    if (photoFile && photoData) {
        const long long size = static_cast<long long>(photoData->size());
        performCheck(net, asset, photoFile, photoData, size, completion, fromWalk);
        return;
    }
    pf::VideoRequestOptions video;
    video.version = pf::VideoRequestOptionsVersion::Original;
    const std::weak_ptr<VLNetManager> weak = net.weak_from_this();
    pf::ImageManager::defaultManager()->requestAVAssetForVideo(
        asset, video,
        [weak, asset, completion, fromWalk](const std::shared_ptr<pf::URLAsset>& urlAsset, const pf::Dictionary&) {
            auto strong = weak.lock();
            if (!strong) return;
            const pf::URLPtr file = urlAsset ? urlAsset->URL() : nullptr;
            const long long size = file && file->isFileURL() ? fileSizeAt(file->path()) : -1;
            if (size < 0) {
                // Only in the cloud, or its file is gone: the next asset goes on.
                VLFileLog(VLLogLevelDebug, VLLogContextSys, "Auto-upload skips %@: its data cannot be read",
                          pf::Value(asset->localIdentifier()));
                runOnMain(completion);
                return;
            }
            std::optional<pf::Data> data;
            // From this size on, the file is never loaded into memory. It goes on without data but
            // still gets its HEAD check, so a large video the device already holds doesn't end up
            // on the user's list.
            if (size < kOneHundredMegabytes) {
                data = readWholeFile(file->path());
                if (!data) {
                    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Auto-upload skips %@: its file cannot be read",
                              pf::Value(file->path()));
                    runOnMain(completion);
                    return;
                }
            }
            // The destination and the walk's state belong to the main thread.
            pf::RunLoop::main().perform([weak, asset, file, data, size, completion, fromWalk] {
                if (auto net = weak.lock()) performCheck(*net, asset, file, data, size, completion, fromWalk);
            });
        });
}

}  // namespace

// ---- Whether, and walks

bool VLNetManager::isAutoUploadSupported() {
    // All three conditions must hold: the user's setting is on, no agent is selected, and access
    // to the photo library is fully authorized. The walk asks again at each step, so switching the
    // setting off ends it at the next asset.
    if (!pf::UserDefaults::standardUserDefaults()->boolForKey(userDefaultsAutoUploadEnabledKey())) return false;
    if (transferEnvironment()->selectedAgentID()) return false;
    return pf::PhotoLibrary::authorizationStatus() == pf::PhotoAuthorizationStatus::Authorized;
}

void VLNetManager::autoUploadAllAssetsFromCameraRoll() {
    if (!isAutoUploadSupported()) return;
    // Cleared before the space test, so the flag describes this attempt and not an earlier one.
    autoUploadCanceledByLowDiskSpace = false;
    if (autoUploadFreeSpace() < kOneGigaByte) {
        autoUploadCanceledByLowDiskSpace = true;
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "Auto-upload needs 1 GB free on the phone");
        pf::RunLoop::main().perform(
            [] { (void)autoUploadNotices()->addMobileDeviceLowDiskSpaceNotificationForAutoUpload(); });
        return;
    }
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // With the date gone, autoUploadAllAssetsAfterLastUploadedTimestamp falls back to a full walk.
    // A full run broken off before a new date is stored therefore starts over from the beginning.
    defaults->removeObjectForKey(kLastUploadedDateKey);
    defaults->synchronize();
    // The library may have changed since it was fetched while automatic upload was off.
    initialiseAndPopulatePHAssetsFromCameraRoll();
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    // The walk starts only in this completion: tasks already in the session have to be taken over
    // first, or claimAsset wouldn't know their assets and they would be checked and sent a second
    // time.
    adoptSessionTasks(*this, [weak] {
        if (auto net = weak.lock()) net->autoUploadAssetsFromDataSource(net->assetsFetchResults, 0);
    });
}

void VLNetManager::autoUploadAllAssetsAfterLastUploadedTimestamp() {
    if (!isAutoUploadSupported()) return;
    const pf::Value stored = pf::UserDefaults::standardUserDefaults()->objectForKey(kLastUploadedDateKey);
    // Without a usable date there is no point to continue from, so the whole camera roll is
    // walked. That walk lists the assets again but sends only what the HEAD checks find lacking.
    if (!stored.isDate()) {
        autoUploadAllAssetsFromCameraRoll();
        return;
    }
    if (!assetCollection) return;
    pf::AssetFetchOptions options;
    // Ascending creation dates keep this shorter walk oldest first, like the full one.
    options.sortDescriptors = {{"creationDate", true}};
    options.createdAfter = *stored.date();
    auto assets = pf::AssetCollection::fetchAssetsInAssetCollection(assetCollection, options);
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    adoptSessionTasks(*this, [weak, assets] {
        if (auto net = weak.lock()) net->autoUploadAssetsFromDataSource(assets, 0);
    });
}

// One step of the walk: it handles the asset at the given index and hands verifyAsset a completion
// that calls this function with the next index. Only one asset is therefore in hand at a time, and
// the walk ends when the index reaches the count or automatic upload is no longer allowed.
void VLNetManager::autoUploadAssetsFromDataSource(const pf::AssetFetchResultPtr& assets, std::size_t startingIndex) {
    AutoUploadState& s = autoUploadState();
    unsigned long generation;
    {
        std::lock_guard lock(s.lock);
        // Index 0 marks a new walk and outdates the one before it. If walk 7 is waiting for an
        // answer when walk 8 starts, the completion of 7 finds 8 and goes no further, so two walks
        // never advance side by side.
        if (startingIndex == 0) ++s.walkGeneration;
        generation = s.walkGeneration;
    }
    const bool more = assets && startingIndex < assets->count();
    if (!isAutoUploadSupported() || !more) {
        {
            std::lock_guard lock(s.lock);
            // Cleared before endRunIfIdle is called, because totalNumberOfAutouploads counts a
            // walk in progress as one item of outstanding work.
            s.walking = false;
        }
        if (more) VLFileLog(VLLogLevelDebug, VLLogContextSys, "Auto-upload was switched off: the walk ends");
        endRunIfIdle();
        return;
    }
    {
        std::lock_guard lock(s.lock);
        s.walking = true;
    }
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // getNumberOfItemsLeftToAutoUploadIncreased subtracts from this total. Later steps store it
    // only if it differs, which spares a write to the defaults for each asset.
    if (startingIndex == 0 || defaults->integerForKey(kTotalItemCountKey) != static_cast<long>(assets->count())) {
        defaults->setInteger(static_cast<long>(assets->count()), kTotalItemCountKey);
        defaults->synchronize();
    }
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    verifyAsset(
        *this, assets->objectAtIndex(startingIndex),
        [weak, assets, startingIndex, generation] {
            auto strong = weak.lock();
            if (!strong) return;
            {
                std::lock_guard lock(autoUploadState().lock);
                if (autoUploadState().walkGeneration != generation) return;
            }
            strong->autoUploadAssetsFromDataSource(assets, startingIndex + 1);
        },
        true);
}

void VLNetManager::verifyAndUploadIfNeededAsset(const pf::AssetPtr& asset, std::function<void()> completion) {
    // Whether a completion was given tells a walk's step from a single photo. It has to be read
    // before the move below, which leaves the function object in an unspecified state.
    const bool fromWalk = static_cast<bool>(completion);
    verifyAsset(*this, asset, std::move(completion), fromWalk);
}

void VLNetManager::performPHAssetUpload(const pf::AssetPtr& asset, const pf::URLPtr& localPath,
                                        const std::optional<pf::Data>& imageData, long long size,
                                        std::function<void()> completion) {
    const bool fromWalk = static_cast<bool>(completion);
    performCheck(*this, asset, localPath, imageData, size, completion, fromWalk);
}

void VLNetManager::autoUploadPhotoLibraryDidChange(const pf::PhotoLibraryChange& change) {
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    pf::RunLoop::main().perform([weak, change] {
        auto net = weak.lock();
        if (!net || !net->isAutoUploadSupported()) return;
        auto details = change.changeDetailsForFetchResult(net->assetsFetchResults);
        if (!details) return;
        // Replaced before the new assets are handled, because the next change is worked out
        // against this result; with the old one kept, the same photos could be reported as
        // inserted again.
        net->assetsFetchResults = details->fetchResultAfterChanges;
        // Only insertions lead to uploads; removed or edited assets just refresh the stored
        // result. The empty completion marks each as a single photo outside any walk.
        for (const auto& asset : details->insertedObjects) net->verifyAndUploadIfNeededAsset(asset, {});
    });
}

// ---- Yielding and cancel

void VLNetManager::suspendAllAutoUploadTasks() {
    // The queue's own suspended flag records that uploads have yielded, so a second call does
    // nothing. The matching test in resumeAllAutoUploadTasks relies on it too.
    if (!autouploadFileCreationOperationQueue || autouploadFileCreationOperationQueue->isSuspended()) return;
    // The queue is held first, so no further body file operation starts while the running tasks
    // are being suspended one by one.
    autouploadFileCreationOperationQueue->setSuspended(true);
    std::lock_guard lock(autoUploadState().tasksLock);
    for (const auto& task : autoUploadState().autouploadTasks)
        if (task->state() != pf::URLSessionTask::State::Suspended) task->suspend();
}

void VLNetManager::resumeAllAutoUploadTasks() {
    if (!autouploadFileCreationOperationQueue || !autouploadFileCreationOperationQueue->isSuspended()) return;
    autouploadFileCreationOperationQueue->setSuspended(false);
    {
        std::lock_guard lock(autoUploadState().tasksLock);
        for (const auto& task : autoUploadState().autouploadTasks)
            if (task->state() == pf::URLSessionTask::State::Suspended) task->resume();
    }
    // Assets may have been left waiting during the pause, so the waiting list gets another look
    // once queue and tasks are moving again.
    checkIfFileCreationForAutoUploadMustBeStarted();
}

void VLNetManager::cancelAllAutoUploadsNow() {
    for (const auto& request : vlupload::uploadQueueRequests()) {
        const pf::Dictionary* info = vltransfer::userInfoOf(*request);
        const long type = info ? static_cast<long>((*info)[vlupload::kContentTypeKey].integerValue()) : 0;
        if (type == vlupload::kContentTypeAutoUploadAsset) {
            if (const std::string* url = (*info)[kURLKey].string())
                removeFromDatabaseItemWithURL(pf::URL::URLWithString(*url));
            request->cancel();
        } else if (type == vlupload::kContentTypeAutoUploadCheck && request->requestMethod() == "HEAD") {
            request->cancel();
        }
    }
    {
        std::lock_guard lock(vlupload::state().waitingLock);
        vlupload::state().waitingAutoUploads.clear();
    }
    AutoUploadState& s = autoUploadState();
    std::vector<std::shared_ptr<pf::URLSessionDataTask>> checks;
    {
        std::lock_guard lock(s.lock);
        s.waitingArray.clear();
        // The checks are moved out under the lock and cancelled after it is released. Their
        // handlers take the same mutex, which isn't recursive, so a handler run directly from
        // cancel() would otherwise block itself.
        checks.swap(s.checks);
        s.pendingChecks = 0;
        s.creatingBodyFiles = 0;
        s.walking = false;
        ++s.walkGeneration;
        // From here on, answers and body files of the old generation are recognised as outdated:
        // cancelledSince makes the check handler return and bodyFileDone leaves the new count
        // untouched.
        ++s.cancelGeneration;
    }
    for (const auto& check : checks) check->cancel();
    {
        std::lock_guard lock(s.tasksLock);
        s.autouploadTasks.clear();
        // With the claims gone, a later run can take up the same assets again instead of treating
        // them as already in progress.
        s.inFlightIdentifiers.clear();
    }
    if (autouploadFileCreationOperationQueue) autouploadFileCreationOperationQueue->cancelAllOperations();
    if (auto session = backgroundNSURLSession())
        session->getTasksWithCompletionHandler([](const std::vector<pf::URLSessionTaskPtr>&,
                                                  const std::vector<pf::URLSessionUploadTaskPtr>& uploads,
                                                  const std::vector<pf::URLSessionDownloadTaskPtr>&) {
            // The session is asked for its own list, so uploads that were never recorded in
            // autouploadTasks are cancelled as well. Data and download tasks are left running.
            for (const auto& task : uploads) task->cancel();
        });
    pf::RunLoop::main().perform([] {
        auto center = pf::NotificationCenter::defaultCenter();
        center->postNotificationName(kVLAutoUploadProgressNotification);
        center->postNotificationName(kVLAutoUploadCanceledNotification);
        (void)autoUploadNotices()->removeMobileDeviceLowDiskSpaceNotificationForAutoUpload();
    });
    std::lock_guard lock(s.lock);
    // Cleared after everything has been told to stop, so the next run starts with a fraction of 0
    // and no reserved disk space.
    s.bytesSent = s.fileSizes = s.waitingToBeSavedOnDisk = s.finishedSize = 0;
    s.runSentSomething = false;
}

// Adds up the work still under way, with a running walk counting as one. Two waiting uploads, one
// check, one body file, a walk and three session tasks give 8. Assets held back in waitingArray
// for disk space aren't included. The locks are taken in turn, so the sum isn't a single snapshot.
long VLNetManager::totalNumberOfAutouploads() {
    long total = 0;
    {
        std::lock_guard lock(vlupload::state().waitingLock);
        total += static_cast<long>(vlupload::state().waitingAutoUploads.size());
    }
    {
        std::lock_guard lock(autoUploadState().lock);
        // The body files being written, not the creation queue's operations: an operation is still counted
        // there for a moment after its task started and its walk moved on.
        total +=
            autoUploadState().pendingChecks + autoUploadState().creatingBodyFiles + (autoUploadState().walking ? 1 : 0);
    }
    std::lock_guard lock(autoUploadState().tasksLock);
    total += static_cast<long>(autoUploadState().autouploadTasks.size());
    return total;
}

// Records one more finished item and returns how many remain. With a total of 10 and 3 uploaded,
// it stores 4 and returns 10 - 3 - 1 = 6. It changes the count each time, so it must be called
// once per finished item and not merely to read the number.
long VLNetManager::getNumberOfItemsLeftToAutoUploadIncreased() {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    const long uploaded = defaults->integerForKey(kUploadedItemsKey);
    defaults->setInteger(uploaded + 1, kUploadedItemsKey);
    defaults->synchronize();
    return defaults->integerForKey(kTotalItemCountKey) - uploaded - 1;
}
