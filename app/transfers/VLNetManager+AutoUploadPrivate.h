#pragma once

// What the three files of the automatic upload share: the state of the
// process (the disk budget and the run's byte counters, the waiting array,
// the background tasks, the reply buffers, the checks under way), the keys
// of the local asset dictionary and of the task descriptions, and the
// free-space reading tests replace.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/net/URLSession.h"
#include "platform/net/URLSessionTask.h"

class VLNetManager;
namespace pf {
class DateFormatter;
}

namespace vlautoupload {

inline constexpr char kLocalIdentifierKey[] = "kVLLocalIdentifierKey";
inline constexpr char kLastModifiedDateKey[] = "kVLLastModifiedDateKey";
inline constexpr char kAssetLocalPathKey[] = "kVLAssetLocalPathKey";
inline constexpr char kAssetSizeKey[] = "kVLAssetSizekey";
/// The asset's creation date: the "last uploaded" mark is made of it.
inline constexpr char kAssetCreationDateKey[] = "kVLAssetCreationDateKey";
/// A walk sent it (only those move the mark); a retry after a transport error.
inline constexpr char kFromWalkKey[] = "kVLAutoUploadFromWalkKey";
inline constexpr char kRetriedKey[] = "kVLAutoUploadRetriedKey";
/// The device folder the check was made for (made on the main thread, where the destination is known).
inline constexpr char kDestinationKey[] = "kVLAutoUploadDestinationKey";
inline constexpr char kAssetPropertyDateKey[] = "ALAssetPropertyDate";
inline constexpr char kLastUploadedDateKey[] = "kVLLastObjectModificationDateSentForUploadKey";
inline constexpr char kAssetsToDeleteKey[] = "kVLPHAssetsToDeleteIdentifiersArray";
inline constexpr char kTotalItemCountKey[] = "totalItemCount";
inline constexpr char kUploadedItemsKey[] = "uploadedItems";
inline constexpr long long kOneHundredMegabytes = 104857600;
inline constexpr unsigned long long kOneGigaByte = 1073741824;

struct AutoUploadState {
    /// Guards everything below but the tasks.
    std::mutex lock;
    std::vector<pf::Dictionary> waitingArray;
    long long bytesSent = 0;
    long long fileSizes = 0;
    long long finishedSize = 0;
    long long waitingToBeSavedOnDisk = 0;
    /// Reply bytes per task (one runs at a time, but a late byte never joins the next reply).
    std::map<unsigned long, pf::Data> responseData;
    /// Existence checks sent and not yet answered.
    std::vector<std::shared_ptr<pf::URLSessionDataTask>> checks;
    long pendingChecks = 0;
    /// Body files queued and not yet become a task (or given up): the run is not over while one is.
    long creatingBodyFiles = 0;
    /// A walk is under way (it counts as pending: its next asset is about to be checked).
    bool walking = false;
    /// Each new walk and each cancel moves it: a step of an older walk goes no further.
    unsigned long walkGeneration = 0;
    /// Each cancel moves it: an answer to a check of before the cancel starts nothing.
    unsigned long cancelGeneration = 0;
    /// A task of the run was answered: its end is to be told.
    bool runSentSomething = false;

    std::mutex tasksLock;
    std::vector<pf::URLSessionTaskPtr> autouploadTasks;
    /// The assets being checked, waiting for disk space, written or sent (also by tasks an earlier
    /// process left to the session): a second check of one would send it twice.
    std::set<std::string> inFlightIdentifiers;
};

AutoUploadState& autoUploadState();
/// Back to the start (tests).
void resetState();

/// The phone's free bytes; tests set what it answers (none: the file system's).
std::uint64_t autoUploadFreeSpace();
void setFreeDiskSpaceReader(std::function<std::uint64_t()> reader);

/// reserved + 2 × size + 100 MiB stays below the free space.
bool budgetAllows(long long reserved, long long size, std::uint64_t freeSpace);

/// The asset's "assets-library://" string of the large-files list.
std::string largeFileURLString(const std::string& localIdentifier, const std::string& extension);
/// Adds it to the current device's list when it is not there, stores it and refreshes the notifications.
void addToLargeFilesList(const std::string& localIdentifier, const std::string& fileName);

/// The destination folder of the camera roll on the device; none when it cannot be made.
std::optional<std::string> cameraRollDestination();

/// Takes the asset for a check; false when it is taken already.
bool claimAsset(const std::string& localIdentifier);
/// The asset is done with (skipped, listed, dropped or given up).
void releaseAsset(const std::string& localIdentifier);
/// A body file is queued; `bodyFileDone` with the returned cancel generation once it became a task or was given up.
unsigned long bodyFileQueued();
void bodyFileDone(unsigned long cancelGeneration);
/// A cancel came after that generation.
bool cancelledSince(unsigned long cancelGeneration);
/// Takes into the task list the session's upload tasks an earlier process started, then runs `then` on the main queue.
void adoptSessionTasks(VLNetManager& net, std::function<void()> then);

/// The dates of task descriptions: "yyyy-MM-dd HH:mm:ss Z" in GMT, kept for the process.
const pf::DateFormatter& descriptionDateFormatter();

/// Adds the local identifier to the stored list of uploaded camera-roll assets to delete (the manual
/// uploads' finish and the background session's queue both add to it).
void appendAssetToDelete(const std::string& localIdentifier);
/// Takes the stored list, leaving none.
std::vector<std::string> takeAssetsToDelete();

/// Posts on the main queue.
void postAutoUploadOnMain(const char* name, std::optional<double> fraction = std::nullopt);
/// The run's fraction (bytes sent over body bytes), at most 1.
double runFraction();
/// Ends the run when nothing of automatic upload is pending and it sent something (once); `failed` when the
/// last task ended in a transport error.
void endRunIfIdle(bool failed = false);

}  // namespace vlautoupload

/// The network manager's background-session events and library changes reach the automatic upload.
void VLInstallAutoUploadEvents();
void VLUninstallAutoUploadEvents();
