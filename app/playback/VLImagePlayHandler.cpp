/*
 * Sends photos to the paging viewer, to a connected cast receiver or, for a downloaded file, to
 * the document viewer. The two entry points, one for the selection list and one for a tapped item,
 * both fill the viewer through setupImageViewerWithStyle and then present its controller. The
 * viewer stays in imageViewerVC until it reports that it is done; while open it calls back for
 * photo facts and further batches. The delegate is held weakly, so each use locks it first and
 * copes with its absence.
 */
#include "app/playback/VLImagePlayHandler.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLPhotoItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/playback/VLStreamingServices.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/toolkit/VLToastNotificationView.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// Boxes the items because getCompatiblePhotos takes a pf::Array, then unboxes its answer; a value
// that holds no VLBaseItem is dropped.
VLImagePlayHandler::Items compatiblePhotosOf(const VLImagePlayHandler::Items& items) {
    pf::Array in;
    for (const auto& i : items) in.emplace_back(pf::Value(i));
    VLImagePlayHandler::Items out;
    for (const auto& v : getCompatiblePhotos(in))
        if (auto item = v.objectAs<VLBaseItem>()) out.push_back(item);
    return out;
}

/// What a cast receiver shows.
constexpr std::array<const char*, 6> kVLCastPhotoFormats = {".BMP", ".GIF", ".JPEG", ".JPG", ".PNG", ".WEBP"};
constexpr char kVLPhotoToastTitle[] = "Chromecast";
constexpr char kVLPhotoToastMessage[] = "Item not supported.";

// The lambda takes unsigned char because std::toupper is undefined for the negative values a plain
// char can have.
std::string upperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

}  // namespace

void VLImagePlayHandler::setupImageViewerWithStyle(long style, const Items& items,
                                                   const std::shared_ptr<VLBaseItem>& firstItem, bool customSlideshow) {
    const std::shared_ptr<VLBaseItem> first = firstItem ? firstItem : (items.empty() ? nullptr : items.front());
    // An existing viewer is reused and just gets new contents below. If none can be made,
    // imageViewerVC stays null, which is how callers learn of the failure.
    if (!imageViewerVC) {
        auto viewers = VLImageViewerServicesProvider::current();
        if (!viewers) return;
        imageViewerVC = viewers->imageViewerWithStyle(style, first, items);
        if (!imageViewerVC) return;
    }
    imageViewerVC->setImageViewerDelegate(shared_from_this());
    if (auto controller = imageViewerVC->viewController())
        controller->view()->setBackgroundColor(pf::Color::blackColor());
    imageViewerVC->setDataSource(items);
    imageViewerVC->setCurrentItem(first);
    imageViewerVC->setStartSlideshowForPlayButton(items.size() > 1);
    imageViewerVC->setIsCustomSlideshow(customSlideshow);
    imageViewerVC->setStyle(style);
}

// An empty selection returns before the flush. Otherwise the selection is flushed even when no
// photo is compatible or a viewer already exists, and both of those cases give false.
bool VLImagePlayHandler::playPicturesFromLocalPlaylist() {
    auto data = VLDataManager::sharedInstance();
    const auto selection = data->localPlaylists();
    if (selection.empty()) return false;
    bool result = false;
    const auto photos = compatiblePhotosOf(selection);
    if (photos.empty()) {
        showUnsupportedMediaAlertView();
    } else if (!imageViewerVC) {
        auto d = delegate_.lock();
        // For local content, photos not fully downloaded leave the selection. The loop walks a
        // separate list, so removals don't disturb it. The selection is then read again: of three
        // photos with one half downloaded, two are shown.
        if (d && d->isLocalContent())
            for (const auto& p : photos)
                if (!p->isCompletelyDownloaded()) data->removeLocalPlaylistItem(p);
        const auto shown = compatiblePhotosOf(data->localPlaylists());
        if (!shown.empty()) {
            setupImageViewerWithStyle(kVLImageViewerStyleSlideshow, shown, nullptr, true);
            auto presenter = d ? d->defaultPresentationController() : nullptr;
            auto controller = imageViewerVC ? imageViewerVC->viewController() : nullptr;
            if (controller && presenter) presenter->presentViewController(controller, false);
            result = controller != nullptr;
        }
    }
    data->flushPlaylistLocal();
    return result;
}

bool VLImagePlayHandler::viewerIsPresented() const {
    auto controller = imageViewerVC ? imageViewerVC->viewController() : nullptr;
    return controller && controller->presentingViewController();
}

bool VLImagePlayHandler::presentPictureItem(const std::shared_ptr<VLBaseItem>& item, bool autoplay) {
    if (!item) return false;
    auto d = delegate_.lock();
    const Items displayed = d ? d->retrieveDisplayedPictureItems() : Items{};
    if (!displayed.empty() && !compatiblePhotosOf({item}).empty()) {
        if (viewerIsPresented()) return false;
        // Autoplay passes no first item, so the slideshow starts at the front of the displayed
        // list; browsing starts at the tapped photo.
        if (autoplay)
            setupImageViewerWithStyle(kVLImageViewerStyleSlideshow, displayed, nullptr, true);
        else
            setupImageViewerWithStyle(kVLImageViewerStyleBrowse, displayed, item, false);
        auto controller = imageViewerVC ? imageViewerVC->viewController() : nullptr;
        if (!controller) return false;
        controller->setModalTransitionStyle(pf::ModalTransitionStyle::CrossDissolve);
        // d needs no check here: without a delegate, displayed would be empty and this branch not
        // entered.
        if (auto presenter = d->defaultPresentationController()) presenter->presentViewController(controller, false);
        return true;
    }
    auto cast = VLStreamingServicesProvider::required();
    // Reached when the viewer can't take the item. A local item is not cast, even with a receiver
    // connected, but goes on to the download check.
    if (cast && cast->isConnected() && !item->isLocalContentItem()) {
        cast->streamPhoto(item);
    } else if (item->isCompletelyDownloaded()) {
        const auto copy = item->pathToDownloadedItem();
        if (d && copy) d->showDocumentViewerWithURL(pf::URL::fileURLWithPath(*copy));
    } else {
        showUnsupportedMediaAlertView();
    }
    return false;
}

bool VLImagePlayHandler::isPhotoCompatibleWithCast(const std::shared_ptr<VLBaseItem>& item) {
    if (!item) return false;
    // The formats carry their dot, so the extension must too: ".jpg" becomes ".JPG" and matches,
    // while "jpg" or a missing extension doesn't.
    const std::string extension = upperCased(item->extensionName().value_or(""));
    return std::any_of(kVLCastPhotoFormats.begin(), kVLCastPhotoFormats.end(),
                       [&](const char* format) { return extension == format; });
}

void VLImagePlayHandler::displayPhotoNotSupportedToastNotification() {
    auto toast = VLToastNotificationView::loadFromNib();
    auto window = pf::Application::sharedApplication()->keyWindow();
    if (!toast || !window) return;
    toast->setToastTitle(VLLocalizedString(kVLPhotoToastTitle));
    toast->setToastMessage(VLLocalizedString(kVLPhotoToastMessage));
    auto app = VLAppDelegateProvider::current();
    auto current = app ? app->currentViewController() : nullptr;
    auto area = current && current->view() ? current->view()->superview() : nullptr;
    toast->setFrame(area ? area->bounds() : window->bounds());
    window->addSubview(toast);
}

std::optional<pf::Dictionary> VLImagePlayHandler::infoForPhotoItem(const std::shared_ptr<VLBaseItem>& photo,
                                                                   unsigned long index) {
    auto d = delegate_.lock();
    return d ? d->infoForPhotoItem(photo, index) : std::nullopt;
}

void VLImagePlayHandler::viewerViewControllerDone(VLImageViewerScreen& viewer, bool animated) {
    auto controller = viewer.viewController();
    // Cleared before the dismissal, so that the closing viewer has no handler left to call.
    viewer.setImageViewerDelegate(nullptr);
    if (controller) {
        controller->resignFirstResponder();
        if (auto presenter = controller->presentingViewController()) presenter->dismissViewControllerAnimated(animated);
    }
    // Comes last because imageViewerVC may be the last owner of the viewer behind the reference. A
    // different viewer stored there is kept.
    if (imageViewerVC.get() == &viewer) imageViewerVC.reset();
}

std::optional<pf::Dictionary> VLImagePlayHandler::infoDidChangeInViewController(
    VLImageViewerScreen&, const std::shared_ptr<VLPhotoItem>& photo) {
    // A photo without an entity is no photo of the list.
    if (!imageViewerVC || !photo || !photo->entityID()) return std::nullopt;
    const Items source = imageViewerVC->dataSource();
    // Photos are matched by entity, not by pointer, so another object for the same photo is found.
    // The index counts non-photos too: the third entry gives 2 whatever the second one is.
    for (std::size_t i = 0; i < source.size(); ++i) {
        auto candidate = std::dynamic_pointer_cast<VLPhotoItem>(source[i]);
        if (candidate && candidate->entityID() == photo->entityID()) return infoForPhotoItem(photo, i);
    }
    return std::nullopt;
}

void VLImagePlayHandler::refreshDataSourceWithNextBatch(bool next) {
    auto d = delegate_.lock();
    if (!d) return;
    // The handler, its delegate or the viewer may be gone when the page arrives, so the callback
    // holds a weak pointer and checks all three.
    std::weak_ptr<VLImagePlayHandler> weak = weak_from_this();
    d->refreshDataSourceWithNextPage(next, [weak] {
        auto self = weak.lock();
        auto screen = self ? self->delegate_.lock() : nullptr;
        if (self && screen && self->imageViewerVC)
            self->imageViewerVC->setDataSource(screen->retrieveDisplayedPictureItems());
    });
}

void VLImagePlayHandler::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) {
    // Other alerts and other buttons change nothing. The receiver is disconnected before the
    // slideshow opens, and the photos are those selected when the answer comes.
    if (!alertView || alertView->tag() != kVLAlertTagStreamOnlyRemoteFilesPlayLocally || buttonIndex != 0) return;
    if (auto cast = VLStreamingServicesProvider::required()) {
        cast->disconnectFromDevice();
        cast->displayDisconnectedToastNotification();
    }
    playPicturesFromLocalPlaylist();
}
