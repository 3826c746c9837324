#pragma once

// What the cache manager's photo feed and named images ask of later
// subsystems: the network manager's picture queue, the large-image alert and
// device type of the UI toolkit, and the application delegate's repeat mode.
// The application installs an implementation at launch; tests install fakes.
// With none installed nothing downloads, no alert shows, the device type is 0
// and repeat is off.

#include <memory>
#include <string>
#include <vector>

#include "app/foundation/VLServiceProvider.h"

class VLBaseItem;
class VLNetManagerImageDownloadDelegate;

class VLPhotoFeedServices {
public:
    virtual ~VLPhotoFeedServices() = default;

    // Network manager's picture queue (one download at a time).
    /// Queues the download of the item's photo to the path; one for the
    /// photo library (`forCameraRoll`) is kept when the feed cancels.
    virtual void downloadImageItem(const std::shared_ptr<VLBaseItem>& /*item*/, const std::string& /*downloadPath*/,
                                   bool /*forCameraRoll*/) {}
    /// Lets the item follow its download's progress.
    virtual void updateImageProgressDelegateWithItem(const std::shared_ptr<VLBaseItem>& /*item*/) {}
    /// Moves the item's queued download to the front.
    virtual void switchToDownloadingImageItem(const std::shared_ptr<VLBaseItem>& /*item*/) {}
    /// The items whose downloads are queued, in queue order.
    virtual std::vector<std::shared_ptr<VLBaseItem>> imageItemsInQueue() const { return {}; }
    virtual void cancelImageItem(const std::shared_ptr<VLBaseItem>& /*item*/, bool /*suspend*/) {}
    /// The picture queue's operation count.
    virtual long picturesQueueOperationCount() const { return 0; }
    /// Automatic uploads wait while images download; this lets them go on.
    virtual void resumeAllAutoUploadTasks() {}
    virtual void cancelAllImageExcludingSaveToCameraRollItemsAndSuspend(bool /*suspend*/) {}
    /// Who hears of finished image downloads (held weakly).
    virtual void setImageDwnloadDelegate(std::weak_ptr<VLNetManagerImageDownloadDelegate> /*delegate*/) {}

    // UI toolkit.
    /// Queues the "Preview Unavailable" alert (called on the main queue).
    virtual void showLargeImagePreviewAlertView() {}
    /// The device type number of the hardware model ("iPad1,1" is 18).
    virtual long deviceType() const { return 0; }

    // Application delegate.
    /// 0 off, 1 repeat all, 2 repeat one.
    virtual long repeatMode() const { return 0; }
};

using VLPhotoFeedServicesProvider = VLServiceProvider<VLPhotoFeedServices>;

/// The installed services, or ones that do nothing.
std::shared_ptr<VLPhotoFeedServices> photoFeedServices();
