#pragma once

// Saving device pictures into the phone's photo library: the app's album is
// made when missing, each picture is downloaded through the picture queue
// (marked for the photo library), and once the cache manager says its image
// is ready it is written, one at a time, on the serial queue
// "com.halvorn.queue", each save waiting on a semaphore for the library.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/media/AssetsLibrary.h"

namespace pf {
class DispatchQueue;
class DispatchSemaphore;
class Notification;
}  // namespace pf
class VLBaseItem;

inline constexpr char kVLSaveManagerQueueLabel[] = "com.halvorn.queue";

class VLSaveManager : public pf::Object, public std::enable_shared_from_this<VLSaveManager> {
public:
    /// Made on first use, under a lock.
    static std::shared_ptr<VLSaveManager> sharedInstance();
    /// Drops the shared instance (tests), once its queue ran what it holds.
    static void resetSharedInstance();
    ~VLSaveManager() override;

    /// Asks for the download of each picture; one already downloading is
    /// marked for the photo library instead of being asked for again.
    void savePictures(const std::vector<std::shared_ptr<VLBaseItem>>& pictures);
    /// The image-ready notification: the picture it names is saved, if it was asked for.
    void pictureAvailable(const pf::Notification& notification);

    std::vector<std::shared_ptr<VLBaseItem>> picturesQueue() const;
    void setPicturesQueue(std::vector<std::shared_ptr<VLBaseItem>> pictures);
    pf::AssetsLibraryPtr assetsLibrary() const;
    void setAssetsLibrary(pf::AssetsLibraryPtr library);
    /// The serial queue every save runs on.
    const std::shared_ptr<pf::DispatchQueue>& queue() const { return queue_; }

    VLSaveManager();

private:
    void ensureAlbum();

    mutable std::mutex mutex_;
    // Each picture with its address, read on the queue it was asked from:
    // the image-ready notice comes on another.
    struct QueuedPicture {
        std::shared_ptr<VLBaseItem> item;
        std::optional<std::string> url;
    };
    std::vector<QueuedPicture> picturesQueue_;
    pf::AssetsLibraryPtr assetsLibrary_;
    std::shared_ptr<pf::DispatchQueue> queue_;
    std::shared_ptr<pf::DispatchSemaphore> semaphore_;
};
