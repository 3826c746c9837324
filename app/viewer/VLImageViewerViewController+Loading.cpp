// Filling the viewer's pages: from the image cache or, for everything else,
// through the photo feed, whose ready and failed notifications arrive on the
// cache manager's delivery queue. The handlers hold the viewer lock (so an
// image never lands on a page while the pages rotate) and move view work to
// the main queue. A neighbour's cached photo is decoded ahead on the page
// decode queue while the current one shows, so that a page change finds it
// on its page instead of decoding it on the main thread.

#include <cmath>

#include "app/core/VLBaseItem.h"
#include "app/core/VLCacheManager.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLRedaction.h"
#include "app/http/UIImageView+WebCache.h"
#include "app/viewer/VLImageViewerNeighbours.h"
#include "app/viewer/VLImageViewerViewController.h"
#include "app/viewer/VLPhotoSlideshowUtilities.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AssetRepresentation.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/ImageManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/ProgressView.h"

namespace {

double loadingNow() {
    return pf::Date::now().timeIntervalSince1970();
}

bool loadingFileExists(const std::string& path) {
    return pf::FileManager::defaultManager()->fileExistsAtPath(path);
}

/// The waited-for rule: more than half a second since a real start time.
bool waitedLongEnough(const VLPhotoSlideView& page) {
    const double start = page.photoDownloadStartTime();
    return start > 0 && loadingNow() - start > VLImageViewerViewController::kProgressBarDelay;
}

}  // namespace

pf::ImagePtr VLImageViewerViewController::libraryImageOf(const VLBaseItem& item) {
    if (auto asset = std::dynamic_pointer_cast<pf::Asset>(item.asset())) {
        auto representation = asset->defaultRepresentation();
        return representation ? representation->fullScreenImage() : nullptr;
    }
    const auto url = item.url();
    const pf::URLPtr assetURL = url ? pf::URL::URLWithString(*url) : nullptr;
    if (!assetURL) return nullptr;
    auto found = pf::PhotoLibrary::fetchAssetsWithALAssetURLs({assetURL});
    auto photo = found ? found->firstObject() : nullptr;
    if (!photo) return nullptr;
    // Half the picture's pixels each way is plenty for a page.
    const pf::Size half{static_cast<double>(photo->pixelWidth() / 2), static_cast<double>(photo->pixelHeight() / 2)};
    pf::ImageRequestOptions options;
    options.synchronous = true;
    pf::ImagePtr answer;
    pf::ImageManager::defaultManager()->requestImageForAsset(
        photo, half, pf::ImageContentMode::AspectFit, options,
        [&answer](const pf::ImagePtr& image, const pf::Dictionary&) { answer = image; });
    return answer;
}

pf::ImagePtr VLImageViewerViewController::loadImageAtPath(const std::string& path) {
    // Decoded now, with the fast settings for pixels that are only shown: a
    // file cut short or lying about its size shows as no image rather than as
    // an empty page.
    auto source = pf::ImageSource::createWithPath(path);
    pf::ImagePtr image = source ? source->createDisplayImageAtIndex(0) : nullptr;
    if (!image || !image->bitmap()) return nullptr;
    return image;
}

bool VLImageViewerViewController::pageHasFullImage(const VLPhotoSlideViewPtr& page) const {
    std::lock_guard lock(viewerLock_);
    return page && page->fullImage() != nullptr;
}

void VLImageViewerViewController::showLoadedImage(const VLPhotoSlideViewPtr& page, const pf::ImagePtr& image) {
    {
        std::lock_guard lock(viewerLock_);
        page->displayImage(image);
    }
    page->progressView()->setHidden(true);
    if (downloadPhotoProgressView_) downloadPhotoProgressView_->setHidden(true);
    page->thumbnailImageView()->setHidden(true);
    page->zoomToFitInAnimated(true);
}

void VLImageViewerViewController::updatePage(const VLPhotoSlideViewPtr& page, const ItemPtr& item) {
    if (!page) return;
    {
        std::lock_guard lock(viewerLock_);
        page->bigImageView()->setImage(nullptr);
    }
    page->thumbnailImageView()->setHidden(false);
    // A bar shows only once its photo has been waited for half a second.
    page->progressView()->setHidden(true);
    if (!item) return;

    const std::optional<std::string> url = item->itemUrl();
    const std::optional<std::string> path =
        url ? VLCacheManager::sharedInstance()->pathForCachedImageAtUrl(*url) : std::nullopt;
    const auto thumb = item->thumbUrl();
    const pf::URLPtr thumbnailURL = thumb ? quillonAbsoluteURLForRelativePath(*thumb) : nullptr;

    bool shown = false;
    if (item->isLibraryAsset()) {
        if (pf::ImagePtr image = libraryImageOf(*item)) {
            showLoadedImage(page, image);
            shown = true;
        }
    } else if (path && loadingFileExists(*path)) {
        if (page != currentPage_) {
            // On its way: the thumbnail follows only if the file does not decode.
            decodeAhead(page, *url, *path);
            shown = true;
        } else if (pf::ImagePtr image = loadImageAtPath(*path)) {
            showLoadedImage(page, image);
            shown = true;
        }
    }
    if (!shown) loadThumbnail(page, thumbnailURL);
    updateProgressOfItem(item);
}

void VLImageViewerViewController::loadThumbnail(const VLPhotoSlideViewPtr& page, const pf::URLPtr& thumbnailURL) {
    if (!thumbnailURL) return;
    page->spinner()->startAnimating();
    std::weak_ptr<VLPhotoSlideView> weakPage = page;
    setImageWithURL(page->thumbnailImageView(), thumbnailURL, pf::Image::imageNamed(kVLViewerNoThumbnailImage), 0,
                    nullptr, [weakPage](const pf::ImagePtr& image, const pf::ErrorPtr&, IMXCacheSource) {
                        pf::DispatchQueue::main().async([weakPage, image] {
                            auto p = weakPage.lock();
                            if (!p || !image) return;
                            p->spinner()->stopAnimating();
                            p->thumbnailImageView()->setImage(image);
                        });
                    });
}

bool VLImageViewerViewController::pageWaitsFor(const std::string& url) const {
    std::lock_guard lock(viewerLock_);
    auto waits = [](const VLPhotoSlideViewPtr& page) { return page && page->fullImage() == nullptr; };
    return (url == currentURL_ && waits(currentPage_)) || (url == nextURL_ && waits(nextPage_)) ||
           (url == prevURL_ && waits(prevPage_));
}

void VLImageViewerViewController::decodeAhead(const VLPhotoSlideViewPtr& page, const std::string& url,
                                              const std::string& path) {
    // The page shows no other photo's thumbnail while it waits.
    page->thumbnailImageView()->setImage(nullptr);
    {
        std::lock_guard lock(viewerLock_);
        if (auto found = pageDecodes_.find(url); found != pageDecodes_.end()) {
            // Already on its way: it lands on whichever page holds the photo then.
            found->second = true;
            return;
        }
        // Announcements of the photo meanwhile are not decoded a second time.
        if (!pendingImages_.insert(url).second) return;
        pageDecodes_.emplace(url, true);
    }
    std::weak_ptr<VLImageViewerViewController> weak = me();
    pageDecodeQueue_->async([weak, url, path] {
        auto self = weak.lock();
        if (!self) return;
        // Pages flicked past before their turn are not decoded.
        const bool decoded = self->pageWaitsFor(url);
        pf::ImagePtr image = decoded ? loadImageAtPath(path) : nullptr;
        // The viewer is let go on the main thread, should this be the last hold on it.
        pf::DispatchQueue::main().async(
            [self, url, path, decoded, image] { self->pageDecodeFinished(url, path, decoded, image); });
    });
}

void VLImageViewerViewController::pageDecodeFinished(const std::string& url, const std::string& path, bool decoded,
                                                     const pf::ImagePtr& image) {
    ItemPtr item;
    bool wanted = false;
    {
        std::lock_guard lock(viewerLock_);
        if (auto found = pageDecodes_.find(url); found != pageDecodes_.end()) {
            wanted = found->second;
            pageDecodes_.erase(found);
        }
        if (url == currentURL_)
            item = currentItem_;
        else if (url == nextURL_)
            item = nextItem_;
        else if (url == prevURL_)
            item = prevItem_;
    }
    auto unmark = [&] {
        std::lock_guard lock(viewerLock_);
        pendingImages_.erase(url);
    };
    // A memory warning since keeps only the current page's image.
    if (!item || (!wanted && item != currentItem())) {
        unmark();
        return;
    }
    const bool isCurrent = item == currentItem();
    const bool isNext = item == nextItem();
    VLPhotoSlideViewPtr page = isCurrent ? currentPage_ : isNext ? nextPage_ : prevPage_;
    if (!decoded) {
        unmark();
        // Skipped as flicked past, and back on a page since: decoded now.
        if (pageWaitsFor(url)) decodeAhead(page, url, path);
        return;
    }
    if (image) {
        if (!placeAndUnmark(item, image, url)) return;
        if (isCurrent) {
            // Paged to before it was placed: the page change found no image to count.
            imageViewerNeighbours()->incViewCountOfItem(item);
        } else if (isNext) {
            nextImageArrived(image);
        }
        return;
    }
    unmark();
    // A cached file that does not decode: the page waits with its thumbnail, and a
    // running slideshow steps over it as it does when the feed announces such a file.
    const auto thumb = item->thumbUrl();
    if (pageWaitsFor(url)) loadThumbnail(page, thumb ? quillonAbsoluteURLForRelativePath(*thumb) : nullptr);
    if (slideShowState() != kSlideshowRunning) return;
    if (isCurrent) {
        forceScrollToNextPage_ = true;
        resumeSlideShow();
    } else if (isNext) {
        nextImageArrived(nullptr);
    }
}

void VLImageViewerViewController::updateProgressOfItem(const ItemPtr& item) {
    if (!item) return;
    VLPhotoSlideViewPtr page;
    {
        std::lock_guard lock(viewerLock_);
        if (sameURL(item, currentItem_))
            page = currentPage_;
        else if (sameURL(item, nextItem_))
            page = nextPage_;
        else if (sameURL(item, prevItem_))
            page = prevPage_;
    }
    const double progress = page ? item->progress() : 0;
    const bool downloading = item->downloading();
    if (page && page == currentPage_ && downloadPhotoProgressView_) {
        downloadPhotoProgressView_->setProgress(progress);
        if (waitedLongEnough(*page)) downloadPhotoProgressView_->setHidden(!downloading);
    }
    if (!page) return;
    page->progressView()->setProgress(progress);
    if (progress > 0) page->spinner()->stopAnimating();
    if (waitedLongEnough(*page)) page->progressView()->setHidden(!downloading);
}

void VLImageViewerViewController::setImageInPage(VLPhotoSlideViewPtr VLImageViewerViewController::*which,
                                                 const pf::ImagePtr& image) {
    if (!pf::RunLoop::isMainThread()) {
        std::weak_ptr<VLImageViewerViewController> weak = me();
        pf::DispatchQueue::main().async([weak, which, image] {
            if (auto s = weak.lock()) s->setImageInPage(which, image);
        });
        return;
    }
    VLPhotoSlideViewPtr page;
    {
        std::lock_guard lock(viewerLock_);
        page = this->*which;
        if (!page) return;
        page->setPhotoDownloadStartTime(0);
        page->displayImage(image);
    }
    page->thumbnailImageView()->setHidden(true);
    page->progressView()->setHidden(true);
    if (which == &VLImageViewerViewController::currentPage_ && downloadPhotoProgressView_)
        downloadPhotoProgressView_->setHidden(true);
}

void VLImageViewerViewController::setImageInCurrentPage(const pf::ImagePtr& image) {
    setImageInPage(&VLImageViewerViewController::currentPage_, image);
}

void VLImageViewerViewController::setImageInNextPage(const pf::ImagePtr& image) {
    setImageInPage(&VLImageViewerViewController::nextPage_, image);
}

void VLImageViewerViewController::setImageInPrevPage(const pf::ImagePtr& image) {
    setImageInPage(&VLImageViewerViewController::prevPage_, image);
}

void VLImageViewerViewController::imageBecameAvailable(const pf::Notification& notification) {
    std::unique_lock lock(viewerLock_);
    const pf::Dictionary& info = notification.userInfo();
    const std::string* path = info[kVLCacheManagerImageScaledImagePathKey].string();
    ItemPtr item = info[kVLCacheManagerImageItemKey].objectAs<VLBaseItem>();
    if (!path || !item || !loadingFileExists(*path)) return;
    // An item the viewer does not know is on no page.
    const std::optional<std::string> url = knownURLOf(item);
    if (!url) return;
    failedItems_.erase(*url);
    logLine("imageBecameAvailable:",
            pf::format("From cache - %@", info[kVLCacheManagerImageIsFromCacheKey].boolValue() ? "YES" : "NO"));
    logLine("imageBecameAvailable:", pf::format("Slideshow - image available %@", VLRedactedURLString(*url)));

    if (pendingImages_.count(*url)) return;
    std::weak_ptr<VLImageViewerViewController> weak = me();
    const std::string file = *path;
    const std::string key = *url;
    if (url == currentURL_ && !pageHasFullImage(currentPage_)) {
        pendingImages_.insert(key);
        pf::DispatchQueue::main().async([weak, file, item, key] {
            auto self = weak.lock();
            if (!self) return;
            pf::ImagePtr image = loadImageAtPath(file);
            // The pages may have turned since: the image goes to its own photo's page.
            const bool stillCurrent = sameURL(item, self->currentItem());
            self->placeAndUnmark(item, image, key);
            if (!stillCurrent) return;
            if (!image && self->slideShowState() == kSlideshowRunning) self->forceScrollToNextPage_ = true;
            self->resumeSlideShow();
        });
        // The item is the main thread's object: the count is taken there.
        pf::DispatchQueue::main().async([item] { imageViewerNeighbours()->incViewCountOfItem(item); });
        return;
    }
    if (url == nextURL_ && !pageHasFullImage(nextPage_)) {
        pendingImages_.insert(key);
        pf::DispatchQueue::main().async([weak, file, item, key] {
            auto self = weak.lock();
            if (!self) return;
            pf::ImagePtr image = loadImageAtPath(file);
            const bool stillNext = sameURL(item, self->nextItem());
            self->placeAndUnmark(item, image, key);
            if (stillNext) {
                self->nextImageArrived(image);
            } else if (image && sameURL(item, self->currentItem())) {
                // Paged to before it was placed: the page change found no image to count.
                imageViewerNeighbours()->incViewCountOfItem(item);
            }
        });
        return;
    }
    if (url == prevURL_ && !pageHasFullImage(prevPage_)) {
        // Decoded here, off the main thread, and outside the lock, which a
        // page change must not wait a decode for; pending keeps a second
        // arrival from decoding it again meanwhile.
        pendingImages_.insert(key);
        lock.unlock();
        pf::ImagePtr image = loadImageAtPath(file);
        if (!image) {
            std::lock_guard relock(viewerLock_);
            pendingImages_.erase(key);
            return;
        }
        pf::DispatchQueue::main().async([weak, image, item, key] {
            auto self = weak.lock();
            if (!self) return;
            self->placeAndUnmark(item, image, key);
        });
    }
}

bool VLImageViewerViewController::placeAndUnmark(const ItemPtr& item, const pf::ImagePtr& image,
                                                 const std::string& key) {
    // One hold of the (recursive) lock: an announcement of the photo between
    // the two finds it either on its way or shown, never decodes or counts it again.
    std::lock_guard lock(viewerLock_);
    const bool placed = placeArrivedImage(item, image);
    pendingImages_.erase(key);
    return placed;
}

bool VLImageViewerViewController::placeArrivedImage(const ItemPtr& item, const pf::ImagePtr& image) {
    if (!image) return false;
    if (sameURL(item, currentItem())) {
        if (pageHasFullImage(currentPage_)) return false;
        setImageInCurrentPage(image);
    } else if (sameURL(item, nextItem())) {
        if (pageHasFullImage(nextPage_)) return false;
        setImageInNextPage(image);
    } else if (sameURL(item, prevItem())) {
        if (pageHasFullImage(prevPage_)) return false;
        setImageInPrevPage(image);
    } else {
        return false;
    }
    return true;
}

void VLImageViewerViewController::nextImageArrived(const pf::ImagePtr& image) {
    if (slideShowState() != kSlideshowRunning) return;
    if (!image) {
        scrollToNextPage();
        return;
    }
    // The current photo's own arrival restarts the step.
    if (!pageHasFullImage(currentPage_)) return;
    const double elapsed = loadingNow() - waitAndShowNextImageWithDelayCallDate_;
    const double delay = selectedSlideTime(imageViewerNeighbours()->isCastConnected());
    if (elapsed >= delay)
        scrollToNextPage();
    else
        waitAndShowNextImageWithDelay(delay - elapsed);
}

void VLImageViewerViewController::imageDownloadFailed(const pf::Notification& notification) {
    ItemPtr item = notification.userInfo()[kVLCacheManagerImageItemKey].objectAs<VLBaseItem>();
    if (!item) return;
    std::weak_ptr<VLImageViewerViewController> weak = me();
    std::lock_guard lock(viewerLock_);
    const std::optional<std::string> url = knownURLOf(item);
    if (!url) return;
    const bool isCurrent = url == currentURL_;
    if (isCurrent)
        pf::DispatchQueue::main().async([weak] {
            if (auto s = weak.lock(); s && s->currentPage_) s->currentPage_->spinner()->stopAnimating();
        });
    failedItems_.insert(*url);
    const std::size_t count = dataSource_.size();
    if (slideShowState() == kSlideshowRunning) {
        if (isCurrent && failedItems_.size() < count) {
            // The slideshow steps over the photo.
            scrollToNextPage();
        } else if (imageViewerNeighbours()->isRelayConnection()) {
            if (imageDownloadFailedCount_ < kRelayRefetches) {
                ++imageDownloadFailedCount_;
                // The feed is the main thread's.
                pf::DispatchQueue::main().async([] { VLCacheManager::sharedInstance()->startFetchForLocalItems(); });
            } else {
                reconnectAfterFailures();
            }
        }
    }
    if (count > 0 && failedItems_.size() >= count)
        pf::DispatchQueue::main().async([] { imageViewerNeighbours()->showNoImageAvailableAlert(); });
}

void VLImageViewerViewController::reconnectAfterFailures() {
    std::weak_ptr<VLImageViewerViewController> weak = me();
    imageViewerNeighbours()->reconnectRelay([weak](bool success) {
        pf::DispatchQueue::main().async([weak, success] {
            auto self = weak.lock();
            if (!self) return;
            if (success) {
                {
                    std::lock_guard lock(self->viewerLock_);
                    self->imageDownloadFailedCount_ = 0;
                }
                self->resumeSlideShow();
            } else {
                self->doneButtonPressed(self->doneButton_);
            }
        });
    });
}

void VLImageViewerViewController::didReceiveMemoryWarning() {
    VLBackgroundPlaybackViewController::didReceiveMemoryWarning();
    VLCacheManager::sharedInstance()->handleMemoryWarning();
    std::lock_guard lock(viewerLock_);
    for (const auto& page : {nextPage_, prevPage_})
        if (page) page->bigImageView()->setImage(nullptr);
    // The neighbours' decodes on their way are not placed either.
    for (auto& [url, wanted] : pageDecodes_) wanted = false;
}
