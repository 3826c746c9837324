#include "app/playback/VLImagePlayHandler.h"

#include "app/content/VLDataManager.h"
#include "app/core/VLBaseItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/playback/VLStreamingServices.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertConstants.h"
#include "platform/ui/ViewController.h"

namespace {

VLImagePlayHandler::Items compatiblePhotosOf(const VLImagePlayHandler::Items& items) {
    pf::Array in;
    for (const auto& i : items) in.emplace_back(pf::Value(i));
    VLImagePlayHandler::Items out;
    for (const auto& v : getCompatiblePhotos(in))
        if (auto item = v.objectAs<VLBaseItem>()) out.push_back(item);
    return out;
}

}  // namespace

bool VLImagePlayHandler::playPicturesFromLocalPlaylist() {
    auto data = VLDataManager::sharedInstance();
    const auto selection = data->localPlaylists();
    if (selection.empty()) return false;
    bool result = false;
    const auto photos = compatiblePhotosOf(selection);
    if (photos.empty()) {
        showUnsupportedMediaAlertView();
    } else if (!viewer_) {
        auto d = delegate_.lock();
        if (d && d->isLocalContent())
            for (const auto& p : photos)
                if (!p->isCompletelyDownloaded()) data->removeLocalPlaylistItem(p);
        const auto shown = compatiblePhotosOf(data->localPlaylists());
        auto viewers = VLImageViewerServicesProvider::current();
        if (!shown.empty() && viewers) {
            viewer_ = viewers->setupImageViewerWithStyle(0, shown, nullptr, true);
            auto presenter = d ? d->defaultPresentationController() : nullptr;
            if (viewer_ && presenter) presenter->presentViewController(viewer_, false);
            result = viewer_ != nullptr;
        }
    }
    data->flushPlaylistLocal();
    return result;
}

void VLImagePlayHandler::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) {
    if (!alertView || alertView->tag() != kVLAlertTagStreamOnlyRemoteFilesPlayLocally || buttonIndex != 0) return;
    if (auto cast = VLStreamingServicesProvider::current()) {
        cast->disconnectFromDevice();
        cast->displayDisconnectedToastNotification();
    }
    playPicturesFromLocalPlaylist();
}
