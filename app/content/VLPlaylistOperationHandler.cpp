#include "app/content/VLPlaylistOperationHandler.h"

#include "app/content/VLContentTypeTables.h"
#include "app/content/VLOperationServices.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLWebServiceOperationItems.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr double kPickerSide = 550;

/// A stored playlist or slideshow as the device requests read it.
class PlaylistRequestItem : public pf::Object, public VLWebServicePlaylistItem {
public:
    explicit PlaylistRequestItem(VLBaseItemPtr item) : item_(std::move(item)) {}
    std::string url() const override { return item_->url().value_or(""); }
    long versionNumber() const override {
        if (auto* m = dynamic_cast<const VLMusicPlaylistItem*>(item_.get())) return m->versionNumber();
        if (auto* p = dynamic_cast<const VLMediaCategoryItem*>(item_.get())) return p->versionNumber();
        return 0;
    }
    std::optional<std::string> ownerId() const override {
        if (auto* m = dynamic_cast<const VLMusicPlaylistItem*>(item_.get())) return m->ownerId();
        if (auto* p = dynamic_cast<const VLMediaCategoryItem*>(item_.get())) return p->ownerId();
        return std::nullopt;
    }
    bool isShared() const override {
        if (auto* m = dynamic_cast<const VLMusicPlaylistItem*>(item_.get())) return m->isShared();
        if (auto* p = dynamic_cast<const VLMediaCategoryItem*>(item_.get())) return p->isShared();
        return false;
    }
    void setCurrentExecutingFileOperation(long operation) override {
        item_->setCurrentExecutingFileOperation(operation);
    }
    std::string className() const override { return "VLPlaylistRequestItem"; }

private:
    VLBaseItemPtr item_;
};

std::shared_ptr<PlaylistRequestItem> requestItem(const VLBaseItemPtr& item) {
    return std::make_shared<PlaylistRequestItem>(item);
}

bool isMusicPlaylist(const VLBaseItemPtr& item) {
    return dynamic_cast<VLMusicPlaylistItem*>(item.get()) != nullptr;
}
bool isSlideshow(const VLBaseItemPtr& item) {
    return dynamic_cast<VLMediaCategoryItem*>(item.get()) != nullptr;
}

/// The items as the device requests read them: their dictionaries.
pf::Array dictionariesOf(const std::vector<VLBaseItemPtr>& items) {
    pf::Array out;
    out.reserve(items.size());
    for (const auto& item : items) {
        if (item) out.push_back(item->convertToDictionary());
    }
    return out;
}

struct PlaylistOutcome {
    const char* name;
    long type;
};

const PlaylistOutcome kMusicOutcomes[] = {
    {kVLMusicPlaylistCreateFinishedNotification, 1},         {kVLMusicPlaylistEditFinishedNotification, 4},
    {kVLMusicPlaylistEditFromiPhoneFinishedNotification, 4}, {kVLMusicPlaylistDeleteFinishedNotification, 5},
    {kVLMusicPlaylistRenameFinishedNotification, 6},         {kVLMusicPlaylistGrantAccessFinishedNotification, 3},
};
const PlaylistOutcome kPhotoOutcomes[] = {
    {kVLPhotoPlaylistCreateFinishedNotification, 1},         {kVLPhotoPlaylistEditFinishedNotification, 4},
    {kVLPhotoPlaylistEditFromiPhoneFinishedNotification, 4}, {kVLPhotoPlaylistDeleteFinishedNotification, 5},
    {kVLPhotoPlaylistRenameFinishedNotification, 6},         {kVLPhotoPlaylistGrantAccessFinishedNotification, 3},
};

}  // namespace

VLPlaylistOperationHandler::~VLPlaylistOperationHandler() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    completionBlock_ = nullptr;
    delegate_.reset();
}

void VLPlaylistOperationHandler::setContentType(unsigned long type) {
    if (isMusicContent(contentType_) == isMusicContent(type) && isPhotoContent(contentType_) == isPhotoContent(type))
        return;
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    contentType_ = type;
    observe();
}

void VLPlaylistOperationHandler::observe() {
    const bool music = isMusicContent(contentType_);
    if (!music && !isPhotoContent(contentType_)) return;
    auto center = pf::NotificationCenter::defaultCenter();
    auto self = shared_from_this();
    std::weak_ptr<VLPlaylistOperationHandler> weak = self;
    auto on = [&](const char* name, long type) {
        center->addObserver(
            self,
            [weak, type](const pf::Notification& n) {
                if (auto h = weak.lock()) h->performDefaultPlaylistOperationOutcomeHandlingForNotification(n, type);
            },
            name);
    };
    for (const PlaylistOutcome& entry : music ? kMusicOutcomes : kPhotoOutcomes) on(entry.name, entry.type);
    on(kVLFileOperationsFinishedNotification, VLPlaylistOperationDelete);
    on(kVLFileOperationsFailedNotification, VLPlaylistOperationDelete);
}

void VLPlaylistOperationHandler::performDefaultFailureCompletionForOperationType(long type) {
    if (auto block = std::move(completionBlock_)) {
        completionBlock_ = nullptr;
        block(type, false, nullptr);
    }
}

void VLPlaylistOperationHandler::performDefaultPlaylistOperationOutcomeHandlingForNotification(
    const pf::Notification& notification, long type) {
    bool success = true;
    pf::ErrorPtr error;
    const pf::Dictionary& info = notification.userInfo();
    if (!info.empty() && notification.name() != kVLFileOperationsFinishedNotification) {
        success = false;
        error = info[kVLFetchContentErrorKey].objectAs<pf::Error>();
    }
    if (auto block = std::move(completionBlock_)) {
        completionBlock_ = nullptr;
        block(type, success, error);
    }
}

void VLPlaylistOperationHandler::createPlaylistWithName(const std::string& name,
                                                        const std::vector<VLBaseItemPtr>& items,
                                                        VLPlaylistOperationCompletionBlock completionBlock) {
    completionBlock_ = std::move(completionBlock);
    if (name.empty()) return performDefaultFailureCompletionForOperationType(VLPlaylistOperationCreate);
    if (isMusicContent(contentType_)) {
        operationServices()->createCustomPlaylistWithName(name, dictionariesOf(items));
    } else if (isPhotoContent(contentType_)) {
        operationServices()->photoPlaylistCreateWithName(name, dictionariesOf(items));
    } else {
        performDefaultFailureCompletionForOperationType(VLPlaylistOperationCreate);
    }
}

void VLPlaylistOperationHandler::deletePlaylist(const VLBaseItemPtr& playlist,
                                                VLPlaylistOperationCompletionBlock completionBlock) {
    completionBlock_ = std::move(completionBlock);
    const bool music = isMusicPlaylist(playlist), photo = isSlideshow(playlist);
    if (!music && !photo) return performDefaultFailureCompletionForOperationType(VLPlaylistOperationDelete);
    auto services = operationServices();
    if (services->isFileControlOperationSupported()) {
        auto batch = VLBatchOperation::create();
        batch->items().push_back(pf::Value(std::static_pointer_cast<pf::Object>(requestItem(playlist))));
        batch->setOperationType(music ? VLBatchOperationDeleteMusicPlaylists : VLBatchOperationDeletePhotoPlaylists);
        if (music) {
            services->deleteCustomPlaylistBatch(batch);
        } else {
            services->deletePhotoPlaylistsBatch(batch);
        }
    } else if (music) {
        services->deleteCustomPlaylist(requestItem(playlist));
    } else {
        services->deletePhotoPlaylist(requestItem(playlist));
    }
}

void VLPlaylistOperationHandler::editPlaylist(const VLBaseItemPtr& playlist, const std::vector<VLBaseItemPtr>& items,
                                              VLPlaylistOperationCompletionBlock completionBlock) {
    completionBlock_ = std::move(completionBlock);
    if (isMusicPlaylist(playlist)) {
        operationServices()->editCustomPlaylist(requestItem(playlist), dictionariesOf(items));
    } else if (isSlideshow(playlist)) {
        operationServices()->editPhotoPlaylist(requestItem(playlist), dictionariesOf(items));
    } else {
        performDefaultFailureCompletionForOperationType(VLPlaylistOperationEdit);
    }
}

void VLPlaylistOperationHandler::grantAccessToPlaylist(const VLBaseItemPtr& playlist, bool grantPermission,
                                                       VLPlaylistOperationCompletionBlock completionBlock) {
    completionBlock_ = std::move(completionBlock);
    if (isMusicPlaylist(playlist)) {
        operationServices()->grantShareAccessForPlaylist(grantPermission, requestItem(playlist));
    } else if (isSlideshow(playlist)) {
        operationServices()->grantShareAccessForPhotoPlaylist(grantPermission, requestItem(playlist));
    } else {
        performDefaultFailureCompletionForOperationType(VLPlaylistOperationShare);
    }
}

void VLPlaylistOperationHandler::renamePlaylist(const VLBaseItemPtr& playlist, const std::string& name,
                                                VLPlaylistOperationCompletionBlock completionBlock) {
    completionBlock_ = std::move(completionBlock);
    if (name.empty()) return performDefaultFailureCompletionForOperationType(VLPlaylistOperationRename);
    if (isMusicPlaylist(playlist)) {
        operationServices()->renameCustomPlaylist(requestItem(playlist), name);
    } else if (isSlideshow(playlist)) {
        operationServices()->renamePhotoPlaylist(requestItem(playlist), name);
    } else {
        performDefaultFailureCompletionForOperationType(VLPlaylistOperationRename);
    }
}

void VLPlaylistOperationHandler::observeCancel(const char* name) {
    std::weak_ptr<VLPlaylistOperationHandler> weak = weak_from_this();
    pf::NotificationCenter::defaultCenter()->addObserver(
        shared_from_this(),
        [weak](const pf::Notification&) {
            // Only the observation ends: the block waits for the next operation.
            if (auto h = weak.lock()) h->stopObservingCancels();
        },
        name);
}

void VLPlaylistOperationHandler::stopObservingCancels() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this, kVLMusicPlaylistAddToExistingCanceledNotification);
    center->removeObserver(this, kVLPhotoPlaylistAddToExistingCanceledNotification);
}

void VLPlaylistOperationHandler::addItemsToExistingPlaylists(const std::vector<VLBaseItemPtr>& items,
                                                             bool forceDataRefresh,
                                                             VLPlaylistOperationCompletionBlock completionBlock) {
    completionBlock_ = std::move(completionBlock);
    if (items.empty()) return performDefaultFailureCompletionForOperationType(VLPlaylistOperationAddToExisting);
    VLPlaylistPickerRequest request;
    if (isMusicContent(contentType_)) {
        request.contentType = kVLPlaylistPickerMusicPlaylists;
    } else if (isPhotoContent(contentType_)) {
        request.contentType = kVLPlaylistPickerPhotoSlideshows;
    } else {
        return performDefaultFailureCompletionForOperationType(VLPlaylistOperationAddToExisting);
    }
    request.items = items;
    request.forcePersistenceClearWhenModal = forceDataRefresh;
    request.displayEnvironment = displayEnvironment_;
    request.playlistHandlerDelegate = delegate_;
    request.inAddingItemsToExistingPlaylist = true;

    auto screens = VLPlaylistPickerScreensProvider::required();
    auto picker = screens ? screens->pickerForRequest(request) : nullptr;
    auto delegate = delegate_.lock();
    // Nothing to show or nobody to show it: the operation ends here rather than wait.
    if (!picker || !delegate) return performDefaultFailureCompletionForOperationType(VLPlaylistOperationAddToExisting);
    picker->setPreferredContentSize(pf::Size{kPickerSide, kPickerSide});
    auto navigation = pf::NavigationController::create(picker);
    navigation->setModalPresentationStyle(pf::Device::currentDevice()->isPad()
                                              ? pf::ModalPresentationStyle::FormSheet
                                              : pf::ModalPresentationStyle::FullScreen);
    navigation->setModalTransitionStyle(pf::ModalTransitionStyle::CrossDissolve);

    if (std::optional<pf::ObjectPtr> presenter = delegate->defaultPresentationController()) {
        if (auto controller = std::dynamic_pointer_cast<pf::ViewController>(*presenter)) {
            observeCancel(request.contentType == kVLPlaylistPickerMusicPlaylists
                              ? kVLMusicPlaylistAddToExistingCanceledNotification
                              : kVLPhotoPlaylistAddToExistingCanceledNotification);
            controller->presentViewController(navigation, true, nullptr);
            return;
        }
        if (auto other = std::dynamic_pointer_cast<VLPlaylistOperationHandlerDelegate>(*presenter)) {
            delegate = other;
        } else {
            return performDefaultFailureCompletionForOperationType(VLPlaylistOperationAddToExisting);
        }
    }
    observeCancel(request.contentType == kVLPlaylistPickerMusicPlaylists
                      ? kVLMusicPlaylistAddToExistingCanceledNotification
                      : kVLPhotoPlaylistAddToExistingCanceledNotification);
    delegate->presentViewController(navigation, true, nullptr);
}
