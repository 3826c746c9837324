#pragma once

// Runs one playlist or slideshow operation on the device at a time (create,
// add to an existing one through a picker, edit, share, delete, rename) and
// reports its outcome once through a completion block. The device requests
// go through the network manager; the handler hears their finished
// notifications. Music playlists and photo slideshows alike. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/VLBaseItem.h"
#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/Object.h"

namespace pf {
class ViewController;
}

/// Playlist operation types, the block's first argument.
enum VLPlaylistOperationType : long {
    VLPlaylistOperationCreate = 1,
    VLPlaylistOperationAddToExisting = 2,
    VLPlaylistOperationShare = 3,
    VLPlaylistOperationEdit = 4,
    VLPlaylistOperationDelete = 5,
    VLPlaylistOperationRename = 6,
};

/// (operation type, success, the device's error or none).
using VLPlaylistOperationCompletionBlock = std::function<void(long type, bool success, const pf::ErrorPtr& error)>;

/// The screen behind a handler.
class VLPlaylistOperationHandlerDelegate {
public:
    virtual ~VLPlaylistOperationHandlerDelegate() = default;
    virtual void presentViewController(const std::shared_ptr<pf::ViewController>& controller, bool animated,
                                       std::function<void()> completion) = 0;
    /// The block callers hand to the handler.
    virtual VLPlaylistOperationCompletionBlock playlistOperationCompletionBlock() = 0;
    // The screens' own outcome hooks; false: not answered.
    virtual bool handlePlaylistOperationCompletion(long type) {
        (void)type;
        return false;
    }
    virtual bool handlePlaylistOperationFailureForError(const pf::ErrorPtr& error, long type) {
        (void)error, (void)type;
        return false;
    }
    /// The object that should present the picker; empty: not answered.
    virtual std::optional<pf::ObjectPtr> defaultPresentationController() { return std::nullopt; }
};

/// The content types of the pickers: the music playlists and the photo slideshows.
inline constexpr unsigned long kVLPlaylistPickerMusicPlaylists = 14;
inline constexpr unsigned long kVLPlaylistPickerPhotoSlideshows = 30;

/// The picker screens of existing playlists (content type 14) and slideshows
/// (30), made by the browse screens' subsystem.
struct VLPlaylistPickerRequest {
    unsigned long contentType = 0;
    /// The selection: songs to add (`musicItemsToAdd`) or photos (`photoItems`).
    std::vector<VLBaseItemPtr> items;
    bool forcePersistenceClearWhenModal = false;
    long displayEnvironment = 0;
    std::weak_ptr<VLPlaylistOperationHandlerDelegate> playlistHandlerDelegate;
    bool inAddingItemsToExistingPlaylist = true;
};

class VLPlaylistPickerScreens {
public:
    virtual ~VLPlaylistPickerScreens() = default;
    /// A new picker screen; none when the subsystem cannot make one.
    virtual std::shared_ptr<pf::ViewController> pickerForRequest(const VLPlaylistPickerRequest& request) = 0;
};
using VLPlaylistPickerScreensProvider = VLServiceProvider<VLPlaylistPickerScreens>;

class VLPlaylistOperationHandler : public pf::Object, public std::enable_shared_from_this<VLPlaylistOperationHandler> {
public:
    static std::shared_ptr<VLPlaylistOperationHandler> create() {
        return std::make_shared<VLPlaylistOperationHandler>();
    }
    VLPlaylistOperationHandler() = default;
    ~VLPlaylistOperationHandler() override;

    void createPlaylistWithName(const std::string& name, const std::vector<VLBaseItemPtr>& items,
                                VLPlaylistOperationCompletionBlock completionBlock);
    void addItemsToExistingPlaylists(const std::vector<VLBaseItemPtr>& items, bool forceDataRefresh,
                                     VLPlaylistOperationCompletionBlock completionBlock);
    void grantAccessToPlaylist(const VLBaseItemPtr& playlist, bool grantPermission,
                               VLPlaylistOperationCompletionBlock completionBlock);
    void editPlaylist(const VLBaseItemPtr& playlist, const std::vector<VLBaseItemPtr>& items,
                      VLPlaylistOperationCompletionBlock completionBlock);
    void deletePlaylist(const VLBaseItemPtr& playlist, VLPlaylistOperationCompletionBlock completionBlock);
    void renamePlaylist(const VLBaseItemPtr& playlist, const std::string& name,
                        VLPlaylistOperationCompletionBlock completionBlock);

    /// Calls a pending block with (type, NO, none) and clears it.
    void performDefaultFailureCompletionForOperationType(long type);
    void performDefaultPlaylistOperationOutcomeHandlingForNotification(const pf::Notification& notification, long type);

    unsigned long contentType() const { return contentType_; }
    /// Switches the observed notifications between music and photo content.
    void setContentType(unsigned long type);
    long displayEnvironment() const { return displayEnvironment_; }
    void setDisplayEnvironment(long value) { displayEnvironment_ = value; }
    const VLPlaylistOperationCompletionBlock& completionBlock() const { return completionBlock_; }
    void setCompletionBlock(VLPlaylistOperationCompletionBlock block) { completionBlock_ = std::move(block); }
    std::shared_ptr<VLPlaylistOperationHandlerDelegate> playlistOperationHandlerDelegate() const {
        return delegate_.lock();
    }
    void setPlaylistOperationHandlerDelegate(const std::shared_ptr<VLPlaylistOperationHandlerDelegate>& delegate) {
        delegate_ = delegate;
    }

    std::string className() const override { return "VLPlaylistOperationHandler"; }

private:
    void observe();
    void observeCancel(const char* name);
    void stopObservingCancels();

    unsigned long contentType_ = 0;
    long displayEnvironment_ = 0;
    VLPlaylistOperationCompletionBlock completionBlock_;
    std::weak_ptr<VLPlaylistOperationHandlerDelegate> delegate_;
};
