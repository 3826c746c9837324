#pragma once

// What the two files of the manual-upload part share: its state for the
// process (the waiting lists of the existence checks, the batch's byte
// counters and flags), the keys of its requests' user info, and the look at
// the request engine's upload queue.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/Value.h"

class RQEHTTPRequest;
class VLBaseItem;
class VLDummyActivityItem;
namespace pf {
class AssetsLibrary;
class KeyValueObservation;
class Operation;
}  // namespace pf

namespace vlupload {

inline constexpr char kAbsoluteURLKey[] = "absolutURL";
inline constexpr char kRelativeURLKey[] = "relativURL";
inline constexpr char kContentTypeKey[] = "contentType";
inline constexpr char kWasCanceledKey[] = "wasCanceled";
/// Automatic-upload items of an existence check, and uploads that belong to automatic upload.
inline constexpr long kContentTypeAutoUploadCheck = 60;
inline constexpr long kContentTypeAutoUploadAsset = 63;
inline constexpr char kAssetsLibraryName[] = "assets-library://";

struct State {
    std::mutex waitingLock;
    std::vector<std::shared_ptr<VLBaseItem>> waitingUploads;
    std::vector<std::shared_ptr<VLBaseItem>> waitingAutoUploads;
    bool canResumeUpload = false;
    /// Read by the album walk off the main thread too.
    std::atomic<bool> isCancelingUpload{false};
    std::atomic<bool> isEnumeratingAssetsLibrary{false};
    /// The uploads started and not yet ended (the queue shows a started request only a moment later).
    std::vector<std::weak_ptr<RQEHTTPRequest>> startedUploads;
    long long manualFileSizes = 0;
    long long manualBytesSent = 0;
    long long manualFinishedSize = 0;
    std::shared_ptr<pf::AssetsLibrary> assetsLibrary;
    /// What each manual upload's existence check found, by record key, until its request is built.
    struct Destination {
        bool free = false;   // the device had no file of the name
        bool force = false;  // its file of the name is this upload's own partial: replaced
    };
    std::map<std::string, Destination> checkedDestinations;
};

/// The one state of the process (main thread, except the waiting lists and the library under the lock).
State& state();
/// Back to the start (tests).
void resetState();

/// The engine's shared upload queue's requests, in order.
std::vector<std::shared_ptr<RQEHTTPRequest>> uploadQueueRequests();
/// The queue holds nothing, or only the request.
bool uploadQueueEmptyBut(const std::shared_ptr<RQEHTTPRequest>& request);
void cancelUploadQueue();
/// kVLUploadProgressNotification, without user info or with the fraction.
void postProgress();
void postProgress(double fraction);
/// The key of a URL for the records: the path of a file URL, else its absolute string.
std::optional<std::string> recordKeyOf(const pf::URLPtr& url);
pf::AssetsLibrary& assetsLibrary();
void resumeAutoUploads();
/// Whether the current device's record of the key (library flag, folder) began sending to a free name.
bool uploadRecordSentToFreeName(const std::string& key, bool library, const std::optional<std::string>& folder);
/// Marks that record (saved at once): what a restart reads.
void markUploadRecordSentToFreeName(const std::string& key, bool library, const std::optional<std::string>& folder,
                                    bool value);
/// The row stops following the bytes of its request (when it lets go of transfer receivers).
void detachUploadRow(const VLDummyActivityItem& row);

}  // namespace vlupload
