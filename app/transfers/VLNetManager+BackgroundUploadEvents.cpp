// The background session's events for automatic uploads, on the session's
// delegate queue (also in a process the system started again for them):
// progress, the device's reply, each task's end (its body file deleted, the
// mark of the last upload, the activity) and the run's end (the backup
// report, the uploaded photos removed from the camera roll when the user
// asked for it).

#include <algorithm>
#include <filesystem>
#include <set>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSJSONSerialization+Additions.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/netmanager/VLAutoUploadEvents.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/transfers/VLNetManager+AutoUploadPrivate.h"
#include "app/transfers/VLLocationUpdateEventHandler.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/webservice/VLBrisolaIFTTBackupStatus.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/PhotoLibrary.h"

using namespace vlautoupload;

namespace {

// The code a URL task ends with when it was cancelled. autoUploadTaskCompleted compares against it
// to leave such a task without a retry, an activity or a run's end.
constexpr long kCancelledCode = -999;

// Progress callbacks arrive many times per upload, so the flag is compared first and the defaults
// are written and synchronized only when it changes.
void setUploadInProgress(bool inProgress) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    if (defaults->boolForKey(kUserDefaultsAutoUploadInProgress) == inProgress) return;
    defaults->setBool(inProgress, kUserDefaultsAutoUploadInProgress);
    defaults->synchronize();
}

/// A description read back; an empty dictionary when it is not one (another program's task, a damaged record).
pf::Dictionary descriptionOf(const pf::URLSessionTask& task) {
    // Every reader of a description goes through here, so text that doesn't parse behaves like a
    // task with no keys: no identifier, no body path, size 0.
    const pf::Value parsed = dictionaryWithString(task.taskDescription());
    if (const pf::Dictionary* d = parsed.dictionary()) return *d;
    return {};
}

/// Only a body file of our own folder is ever deleted for a description.
bool isOwnBodyFile(const std::string& path) {
    // The comparison is made on normalized text, so a path such as "<folder>/../photo.tmp"
    // resolves to the folder's parent and is refused. A file in a subfolder is refused too,
    // because its direct parent must be the folder itself.
    auto cache = VLCacheManager::sharedInstance();
    if (!cache || path.empty()) return false;
    const std::filesystem::path folder =
        std::filesystem::path(cache->pathForAutoUploadTemporaryDirectory()).lexically_normal();
    const std::filesystem::path file = std::filesystem::path(path).lexically_normal();
    return file.parent_path() == folder && file.filename() != "." && file.filename() != "..";
}

// A reply counts as accepted when it is a dictionary whose status string is "ok" in any letter
// case. An empty body, unparsed JSON or a status that isn't a string all count as a refusal.
bool replyOK(const pf::Value& reply) {
    const pf::Dictionary* d = reply.dictionary();
    const std::string* stat = d ? (*d)[kVLWSStat].string() : nullptr;
    return stat && pf::lowercaseString(*stat) == "ok";
}

// Reads the live byte counter, so it has to be called before resetRunCounters, or the report would
// carry a size of 0. The item count comes from the stored defaults, not from this process's
// counters.
std::shared_ptr<VLBrisolaIFTTBackupStatus> backupReport() {
    auto report = VLBrisolaIFTTBackupStatus::initWithStatus(true);
    long long sent;
    {
        std::lock_guard lock(autoUploadState().lock);
        sent = autoUploadState().bytesSent;
    }
    report->setSize(sent);
    report->setItemCount(pf::UserDefaults::standardUserDefaults()->integerForKey(kTotalItemCountKey));
    return report;
}

// The report is already built when this is called. The main queue may run the block after the
// counters are reset, and the captured report keeps the run's figures.
void postFinishedUploading(const std::shared_ptr<VLBrisolaIFTTBackupStatus>& report) {
    pf::RunLoop::main().perform([report] {
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLFinishedUploadingNotification, report);
    });
}

// Clearing `runSentSomething` with the counters closes the run. Both run ends in this file pass
// false: the disk reservation belongs to body files and is given back one by one as their tasks
// end, so clearing it early would let too many files be written.
void resetRunCounters(bool alsoBudget) {
    std::lock_guard lock(autoUploadState().lock);
    autoUploadState().bytesSent = autoUploadState().fileSizes = autoUploadState().finishedSize = 0;
    if (alsoBudget) autoUploadState().waitingToBeSavedOnDisk = 0;
    autoUploadState().runSentSomething = false;
}

/// The mark of the last upload moves forward only.
void advanceLastUploadedMark(const pf::Date& date) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    const pf::Value stored = defaults->objectForKey(kLastUploadedDateKey);
    // Uploads can finish in a different order than their dates. With a stored mark of 12:00, an
    // asset of 11:00 returns here, and so does a second one of exactly 12:00; one of 12:01 is
    // stored.
    if (stored.isDate() && stored.date()->timeIntervalSince1970() >= date.timeIntervalSince1970()) return;
    defaults->setObject(pf::Value(date), kLastUploadedDateKey);
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Save the benchmark for auto-upload %@", pf::Value(date));
    defaults->setObject(pf::Value(date), userDefaultsAutoUploadCompletedDateKey());
    // One write of the file for both.
    defaults->synchronize();
}

/// A local asset dictionary again from a failed task's description, for one more try.
std::optional<pf::Dictionary> retryDictionary(const pf::Dictionary& description) {
    // The key is put into the dictionary built below, so a description that carries it has had its
    // second try and gets no third.
    if (description.find(kRetriedKey)) return std::nullopt;
    const pf::Value& identifier = description[kLocalIdentifierKey];
    const pf::Value& path = description[kURLKey];
    const long long size = description[kItemSizeKey].integerValue();
    // Without an identifier, a source path and a positive size there is nothing to check against
    // the disk budget or to write a body from, so the failure is final.
    if (!identifier.isString() || !path.isString() || size <= 0) return std::nullopt;
    pf::Dictionary retry{{kLocalIdentifierKey, identifier},
                         {kAssetLocalPathKey, path},
                         {kAssetSizeKey, size},
                         {kRetriedKey, std::string("1")}};
    // The description holds one date, and it serves as both modification and creation date of the
    // retry. Text that doesn't parse gives up the retry, since the asset would have no date to
    // send or to move the mark with.
    const auto date = descriptionDateFormatter().dateFromString(description[kAssetPropertyDateKey].stringValue());
    if (!date) return std::nullopt;
    retry.set(kLastModifiedDateKey, *date);
    retry.set(kAssetCreationDateKey, *date);
    // Carried over so that a walk's asset which succeeds at the second try still moves the
    // last-uploaded mark.
    if (description.find(kFromWalkKey)) retry.set(kFromWalkKey, std::string("1"));
    const pf::Value& folder =
        description[kVLDictionaryRepresentingVLBaseItemKey][kVLNotificationActivityTargetFolderKey];
    // Keeps the retry aimed at the folder of the first try, even if another device has become
    // current since. When the description has no folder, the key is left out.
    if (folder.isString()) retry.set(kDestinationKey, folder);
    return retry;
}

// Adapter between the network manager's event interface and its automatic-upload methods. It holds
// no state, and the task and session events are handled directly on the thread that delivers them;
// a method that needs the main queue hops there itself.
class NetManagerAutoUploadEvents final : public VLAutoUploadEvents {
public:
    void taskSentBodyData(VLNetManager& net, pf::URLSessionTask& task, std::int64_t sent) override {
        net.autoUploadTaskSentBodyData(task, sent);
    }
    void taskReceivedData(VLNetManager& net, pf::URLSessionTask& task, const pf::Data& data) override {
        net.autoUploadTaskReceivedData(task, data);
    }
    void taskCompleted(VLNetManager& net, pf::URLSessionTask& task, const pf::ErrorPtr& error) override {
        net.autoUploadTaskCompleted(task, error);
    }
    void sessionFinishedEvents(VLNetManager& net, pf::URLSession& session) override {
        net.autoUploadSessionFinishedEvents(session);
    }
    void photoLibraryDidChange(VLNetManager& net, const pf::PhotoLibraryChange& change) override {
        net.autoUploadPhotoLibraryDidChange(change);
    }
    void cancelAllAutoUploads(VLNetManager& net) override { net.cancelAllAutoUploadsNow(); }
    void startUploadsFromBackground(std::function<void()> endTask) override {
        VLLocationUpdateEventHandler::create()->startUploadsFromBackgroundNotificaiton(std::move(endTask));
    }
    void autoUploadAllAssetsAfterLastUploadedTimestamp() override {
        // The caller may be on any thread, so the walk is started from the main queue, and the
        // call returns before it begins.
        pf::RunLoop::main().perform(
            [] { VLNetManager::sharedInstance()->autoUploadAllAssetsAfterLastUploadedTimestamp(); });
    }
    bool isAutoUploadSupported() override { return VLNetManager::sharedInstance()->isAutoUploadSupported(); }
};

}  // namespace

namespace vlautoupload {

namespace {

// A lock of its own for the stored list: adding and taking are both a read followed by a write of
// the defaults. Without it, an identifier added between another thread's read and write would be
// lost.
std::mutex& assetsToDeleteLock() {
    static std::mutex m;
    return m;
}

}  // namespace

// Adds without looking for duplicates, so an asset uploaded twice can stand in the list twice. The
// list is written out at once and so outlives the process.
void appendAssetToDelete(const std::string& localIdentifier) {
    std::lock_guard lock(assetsToDeleteLock());
    auto defaults = pf::UserDefaults::standardUserDefaults();
    pf::Array list = defaults->arrayForKey(kAssetsToDeleteKey).value_or(pf::Array{});
    list.push_back(pf::Value(localIdentifier));
    defaults->setObject(pf::Value(list), kAssetsToDeleteKey);
    defaults->synchronize();
}

std::vector<std::string> takeAssetsToDelete() {
    std::lock_guard lock(assetsToDeleteLock());
    auto defaults = pf::UserDefaults::standardUserDefaults();
    std::vector<std::string> identifiers;
    // Entries that aren't strings are skipped. When no string is found the stored value is left as
    // it is; otherwise the whole list is removed, skipped entries included.
    for (const pf::Value& v : defaults->arrayForKey(kAssetsToDeleteKey).value_or(pf::Array{}))
        if (const std::string* s = v.string()) identifiers.push_back(*s);
    if (identifiers.empty()) return identifiers;
    defaults->removeObjectForKey(kAssetsToDeleteKey);
    defaults->synchronize();
    return identifiers;
}

// Called after each answered or failed task, and harmless to call at other times. It returns when
// the run sent nothing or when something is still pending; in the second case `runSentSomething`
// stays true, so the last task to finish can still end the run.
void endRunIfIdle(bool failed) {
    auto net = VLNetManager::sharedInstance();
    {
        std::lock_guard lock(autoUploadState().lock);
        if (!autoUploadState().runSentSomething) return;
    }
    // Counted with the state's lock released, since that mutex can't be taken twice by one thread.
    // The flag may change in the gap, which is why it is read again below.
    if (net->totalNumberOfAutouploads() != 0) return;
    bool answered;
    {
        std::lock_guard lock(autoUploadState().lock);
        // The walk's end and a task's end can both find the run over: it ends once.
        if (!autoUploadState().runSentSomething) return;
        autoUploadState().runSentSomething = false;
        // Decides between the finished and the failed notification. If three tasks succeed and the
        // last one ends in a transport error, `failed` is true and the run is told as failed. If
        // the device refused every asset, `finishedSize` is still 0 and the run is told as failed
        // too.
        answered = !failed && autoUploadState().finishedSize > 0;
    }
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "All autoupload tasks finished");
    // The order matters: the report reads the byte counter that resetRunCounters clears two lines
    // further down.
    postFinishedUploading(backupReport());
    net->deleteTheAssetsFromCameraRollStoredInTheDeleteArray();
    resetRunCounters(false);
    pf::RunLoop::main().perform([answered] {
        (void)VLNotificationsManager::sharedInstance()->removeMobileDeviceLowDiskSpaceNotificationForAutoUpload();
        auto center = pf::NotificationCenter::defaultCenter();
        center->postNotificationName(kVLAutoUploadProgressNotification);
        center->postNotificationName(answered ? kVLAutoUploadFinishedNotification : kVLAutoUploadFailedNotification);
    });
}

void adoptSessionTasks(VLNetManager& net, std::function<void()> then) {
    auto session = net.backgroundNSURLSession();
    if (!session) {
        // With no session there is nothing to adopt, but `then` still runs, so the caller's next
        // step doesn't depend on a session.
        pf::RunLoop::main().perform(std::move(then));
        return;
    }
    session->getTasksWithCompletionHandler([then](const std::vector<pf::URLSessionTaskPtr>&,
                                                  const std::vector<pf::URLSessionUploadTaskPtr>& uploads,
                                                  const std::vector<pf::URLSessionDownloadTaskPtr>&) {
        bool adopted = false;
        {
            std::lock_guard lock(autoUploadState().tasksLock);
            for (const auto& task : uploads) {
                // Tasks are compared by identifier because the session may hand out another object
                // for a task already in the list. Adding it twice would leave the run with a
                // duplicate entry.
                const bool known = std::any_of(
                    autoUploadState().autouploadTasks.begin(), autoUploadState().autouploadTasks.end(),
                    [&](const pf::URLSessionTaskPtr& t) { return t->taskIdentifier() == task->taskIdentifier(); });
                if (known) continue;
                const pf::Dictionary description = descriptionOf(*task);
                const std::string* identifier = description[kLocalIdentifierKey].string();
                // A task without a local identifier isn't an automatic upload this code can
                // follow, so it is neither listed nor resumed.
                if (!identifier) continue;
                autoUploadState().autouploadTasks.push_back(task);
                // Marks the asset as taken, so that a walk started by `then` doesn't check and
                // send it a second time. The set is guarded by the tasks' lock, which is held
                // here.
                autoUploadState().inFlightIdentifiers.insert(*identifier);
                adopted = true;
                // A process that died between making a task and starting it left it waiting for nobody.
                if (task->state() == pf::URLSessionTask::State::Suspended) task->resume();
            }
        }
        // The tasks' lock is already released at this point, so the two locks are not nested.
        if (adopted) {
            // Their ends make the run's end.
            std::lock_guard lock(autoUploadState().lock);
            autoUploadState().runSentSomething = true;
        }
        // Runs whether or not anything was adopted, and after the lists are filled, so `then` sees
        // the adopted tasks.
        pf::RunLoop::main().perform(then);
    });
}

}  // namespace vlautoupload

void VLInstallAutoUploadEvents() {
    VLAutoUploadEventsProvider::setCurrent(std::make_shared<NetManagerAutoUploadEvents>());
}

void VLUninstallAutoUploadEvents() {
    // Removes the provider only if it is the one installed above; one set by somebody else, such
    // as a test, stays in place.
    if (std::dynamic_pointer_cast<NetManagerAutoUploadEvents>(VLAutoUploadEventsProvider::current()))
        VLAutoUploadEventsProvider::setCurrent(nullptr);
}

// ---- Progress

void VLNetManager::autoUploadTaskSentBodyData(pf::URLSessionTask& task, std::int64_t sent) {
    setUploadInProgress(true);
    // The in-progress flag is set even for callbacks that are dropped here. Bytes reported for a
    // task that is suspended, cancelled or completed don't enter the fraction.
    if (sent <= 0 || task.state() != pf::URLSessionTask::State::Running) return;
    {
        std::lock_guard lock(autoUploadState().lock);
        // `sent` is added up, so it has to be the bytes of this callback, not the task's total.
        // The sum counts whole request bodies, and the next successful end replaces it with the
        // sizes of the finished assets.
        autoUploadState().bytesSent += sent;
    }
    postAutoUploadOnMain(kVLAutoUploadProgressNotification, runFraction());
}

void VLNetManager::autoUploadTaskReceivedData(pf::URLSessionTask& task, const pf::Data& data) {
    setUploadInProgress(true);
    std::lock_guard lock(autoUploadState().lock);
    // A reply can arrive in several pieces. The first creates the buffer, later ones are appended,
    // and autoUploadTaskCompleted takes the whole and erases the entry.
    pf::Data& buffer = autoUploadState().responseData[task.taskIdentifier()];
    buffer.insert(buffer.end(), data.begin(), data.end());
}

// ---- A task's end

void VLNetManager::autoUploadTaskCompleted(pf::URLSessionTask& task, const pf::ErrorPtr& error) {
    // Handles every end in one order: take the reply, delete the body file and return its
    // reservation, then branch into cancelled, transport error, refused or accepted. Each branch
    // calls `forget` after its own bookkeeping, and all but the cancelled one then ask whether the
    // run is over.
    AutoUploadState& s = autoUploadState();
    const pf::Dictionary description = descriptionOf(task);
    const std::string identifier = description[kLocalIdentifierKey].stringValue();
    // The task counts as pending until it is booked: the run's end seen elsewhere meanwhile would miss it.
    const auto forget = [&](bool retried) {
        // With `retried` true the task leaves the list but its asset stays claimed, so a walk
        // can't pick it up while the retry waits. Otherwise the asset may be checked again.
        std::lock_guard lock(s.tasksLock);
        std::erase_if(s.autouploadTasks,
                      [&](const pf::URLSessionTaskPtr& t) { return t->taskIdentifier() == task.taskIdentifier(); });
        if (!identifier.empty() && !retried) s.inFlightIdentifiers.erase(identifier);
    };
    pf::Data reply;
    {
        std::lock_guard lock(s.lock);
        auto it = s.responseData.find(task.taskIdentifier());
        if (it != s.responseData.end()) {
            // Moved out under the lock, so parsing happens without holding it and the map doesn't
            // grow with each finished task.
            reply = std::move(it->second);
            s.responseData.erase(it);
        }
    }
    const long long itemSize = description[kItemSizeKey].integerValue();
    // Cleared at each task's end, even when others are queued; the next task's first callback sets
    // it again.
    setUploadInProgress(false);
    if (description.empty())
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "An auto-upload task ended whose description cannot be read");

    const std::string body = description[kTempUploadURLKey].stringValue();
    auto files = pf::FileManager::defaultManager();
    if (isOwnBodyFile(body) && files->fileExistsAtPath(body)) {
        pf::ErrorPtr removeError;
        if (files->removeItemAtPath(body, &removeError)) {
            VLFileLog(VLLogLevelDebug, VLLogContextSys, "The auto-upload file %@ was removed", pf::Value(body));
            std::lock_guard lock(s.lock);
            // Clamped because the reservation starts at 0 in each process. A 3,000,000-byte asset
            // sent for an earlier process would otherwise take it to -3,000,000, and the budget
            // check would then allow more than the disk holds.
            s.waitingToBeSavedOnDisk = std::max(0LL, s.waitingToBeSavedOnDisk - itemSize);
        } else {
            VLFileLog(VLLogLevelDebug, VLLogContextSys, "Error while trying to remove auto-upload file %@",
                      pf::Value(body));
        }
    }
    // Comes after the body file's removal, so a cancelled upload leaves neither file nor
    // reservation behind. It asks for no new body file, because the cancel is meant to stop the
    // run.
    if (error && error->code() == kCancelledCode) {
        forget(false);
        return;
    }

    const pf::Value parsed = JSONObjectWithDataProtected(&reply, pf::JSONReadingOptions{});
    // The deleted body file may have freed enough of the budget for a waiting asset, whatever the
    // outcome of this task.
    checkIfFileCreationForAutoUploadMustBeStarted();
    if (error) {
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "Auto-upload request failed with error: %@", pf::Value(error));
        const std::optional<pf::Dictionary> retry = retryDictionary(description);
        if (retry) {
            {
                std::lock_guard lock(s.lock);
                s.waitingArray.push_back(*retry);
            }
            // The first call above ran before the retry was in the waiting array, so the array is
            // looked at again. The old body is gone by now, and a new one is written from the
            // asset's path.
            checkIfFileCreationForAutoUploadMustBeStarted();
        }
        // The retry keeps the asset: it is waiting or written again.
        forget(retry.has_value());
        endRunIfIdle(true);
        return;
    }

    const bool ok = replyOK(parsed);
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Auto-upload request finished: %@", parsed);
    if (ok && description.find(kFromWalkKey)) {
        // A date that can't be read leaves the mark where it is. Uploads not sent by a walk don't
        // move it either, or a walk could pass over older assets that were not sent yet.
        if (auto date = descriptionDateFormatter().dateFromString(description[kAssetPropertyDateKey].stringValue()))
            advanceLastUploadedMark(*date);
    }
    postAutoUploadOnMain(kVLAutoUploadProgressNotification, runFraction());
    if (!ok) {
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "The device refused the auto-upload of %@",
                  pf::Value(description[kURLKey].stringValue()));
        // A refusal isn't retried: the asset is released, the size isn't added to the finished
        // bytes, and the mark and the delete list stay as they are.
        forget(false);
        endRunIfIdle();
        return;
    }
    // Has to come before endRunIfIdle, which takes the list when this was the last task. Only an
    // accepted upload gets here, so a photo the device didn't confirm is not put up for removal.
    if (!identifier.empty() && isCameraRollDeletionAllowedByUser()) appendAssetToDelete(identifier);
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    // The block holds its own copy of the description and a weak manager, since the task and the
    // manager may be gone when the main queue gets to it.
    pf::RunLoop::main().perform([weak, description] {
        auto net = weak.lock();
        if (!net) return;
        net->buildUploadSuccessActivityFromDictionary(description);
        vlfileops::activities()->updateNotificationsUI();
    });
    long long finished, sent, sizes;
    {
        std::lock_guard lock(s.lock);
        s.finishedSize += itemSize;
        // Replaces the running sum by the finished sizes, dropping request overhead and the bytes
        // of failed tries. With 3,000,000 finished before, a 2,000,000-byte asset and 5,000,400
        // counted, the sum becomes 5,000,000.
        s.bytesSent = s.finishedSize;
        finished = itemSize;
        sent = s.bytesSent;
        sizes = s.fileSizes;
    }
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Auto-upload request finished - size: [%lld] [%lld]/[%lld]", finished,
              sent, sizes);
    forget(false);
    endRunIfIdle();
}

void VLNetManager::autoUploadSessionFinishedEvents(pf::URLSession& session) {
    setUploadInProgress(false);
    const std::string identifier = session.configuration().identifier.value_or("");
    if (auto delegate = VLPelloranAppDelegate::sharedInstance()) {
        // The handler is taken, not read, so one wake-up's handler is run once. It is looked up by
        // the session's identifier and called on the main queue.
        if (auto handler = delegate->takeBackgroundSessionCompletionHandler(identifier))
            pf::RunLoop::main().perform(handler);
    }
    // Body files of tasks still on their way stay: only the others are left over.
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    session.getTasksWithCompletionHandler([weak](const std::vector<pf::URLSessionTaskPtr>&,
                                                 const std::vector<pf::URLSessionUploadTaskPtr>& uploads,
                                                 const std::vector<pf::URLSessionDownloadTaskPtr>&) {
        std::set<std::string> live;
        for (const auto& task : uploads) live.insert(descriptionOf(*task)[kTempUploadURLKey].stringValue());
        auto net = weak.lock();
        if (!net) return;
        // A body file being written belongs to no task yet and isn't in `live`. While the creation
        // queue has work, the whole clean-up is skipped so that such a file isn't deleted.
        bool creating = net->autouploadFileCreationOperationQueue &&
                        net->autouploadFileCreationOperationQueue->operationCount() != 0;
        if (auto cache = VLCacheManager::sharedInstance(); cache && !creating) {
            const std::string folder = cache->pathForAutoUploadTemporaryDirectory();
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
                const std::string path = entry.path().string();
                // Paths are compared as text, so a description has to hold the path in the same
                // form as the folder's listing. Subfolders and other special entries are left
                // alone.
                if (live.count(path) || !entry.is_regular_file(ec)) continue;
                std::filesystem::remove(entry.path(), ec);
            }
        }
        postFinishedUploading(backupReport());
        net->deleteTheAssetsFromCameraRollStoredInTheDeleteArray();
        // Counters are kept while uploads remain in the session, since their ends still add to
        // them and still have to end the run.
        if (uploads.empty()) resetRunCounters(false);
    });
}

// ---- Activities and the camera roll

namespace {

/// The activity of a description: its item dictionary, whose creation time came back as text.
pf::Dictionary activityItemOf(const pf::Dictionary& description) {
    // Works on a copy, and a description without an item gives an empty one. Creation text that
    // doesn't parse stays as text.
    const pf::Dictionary* item = description[kVLDictionaryRepresentingVLBaseItemKey].dictionary();
    pf::Dictionary copy = item ? *item : pf::Dictionary{};
    if (const std::string* created = copy[kVLNotificationCreationTimeKey].string())
        if (auto date = descriptionDateFormatter().dateFromString(*created))
            copy.set(kVLNotificationCreationTimeKey, *date);
    return vlfileops::activities()->convertDictionaryForActivityNotification(copy);
}

}  // namespace

// The entry stands for a single asset: progress 1.0, one item complete, finished now.
// autoUploadTaskCompleted calls it on the main queue.
void VLNetManager::buildUploadSuccessActivityFromDictionary(const pf::Dictionary& description) {
    pf::Dictionary info = activityItemOf(description);
    info.set(kVLNotificationActivityProgressKey, 1.0);
    info.set(kVLNotificationActivityNrOfCompleteItemsKey, 1LL);
    info.set(kVLNotificationCompletionTimeKey, pf::Date::now());
    vlfileops::activities()->addActivityNotification(kVLActivityTypeUpload, kVLActivityStatusTypeComplete, info);
}

void VLNetManager::buildUploadFailedActivityFromDictionary(const pf::Dictionary& description, const pf::ErrorPtr& error,
                                                           bool taskCancelled) {
    // Records 0 of 1 items complete. `taskCancelled` alone picks between the cancelled and the
    // failed status; the error is attached when there is one.
    pf::Dictionary info = activityItemOf(description);
    info.set(kVLNotificationActivityNrOfCompleteItemsKey, 0LL);
    info.set(kVLNotificationActivityNrOfSourceItemsKey, 1LL);
    info.set(kVLNotificationCompletionTimeKey, pf::Date::now());
    if (error) info.set(kVLErrorKey, pf::Value(error));
    vlfileops::activities()->addActivityNotification(
        kVLActivityTypeUpload, taskCancelled ? kVLActivityStatusTypeCancelled : kVLActivityStatusTypeFailed, info);
}

bool VLNetManager::isCameraRollDeletionAllowedByUser() {
    // The choice is stored per device under a key made with its UID, so the answer can change when
    // another device becomes current.
    return pf::UserDefaults::standardUserDefaults()->boolForKey(
        userDefaultsAutoUploadDeleteLocalMediaKeyForUID(transferEnvironment()->currentDeviceUID()));
}

void VLNetManager::deleteTheAssetsFromCameraRollStoredInTheDeleteArray() {
    // The setting is asked again here, not just when the asset was listed. If it has been turned
    // off since, nothing is deleted and the stored list is kept.
    if (!isCameraRollDeletionAllowedByUser()) return;
    // Taken whole under its lock: the session's queue and the main thread both end runs.
    const std::vector<std::string> identifiers = takeAssetsToDelete();
    if (!identifiers.empty()) deleteAssetsFromCameraRoll(identifiers);
}

void VLNetManager::deleteAssetsFromCameraRoll(const std::vector<std::string>& localIdentifiers) {
    // The identifiers may be old, as the list outlives the process. The library is asked to delete
    // what the fetch found, and no request is made when it found nothing.
    auto found = pf::PhotoLibrary::fetchAssetsWithLocalIdentifiers(localIdentifiers);
    if (!found || found->count() == 0) return;
    pf::PhotoLibrary::performChangesDeletingAssets(found->assets(), {});
}
