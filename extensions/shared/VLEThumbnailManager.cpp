#include "extensions/shared/VLEThumbnailManager.h"

#include <utility>

#include "extensions/shared/UIImage+VLEAdditions.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEFolderItem.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/DirectoryEnumerator.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/UIConstants.h"

namespace {

constexpr char kVLEThumbnailsCacheSuffix[] = ".extensionThumbnailsCache";
constexpr char kVLEThumbnailsProcessingQueueSuffix[] = ".extensionThumbnailsProcessingQueue";
constexpr char kVLEThumbnailsIOQueueSuffix[] = ".extensionThumbnailsIOProcessingQueue";

bool vleThumbnailHasAlpha(const pf::Image& image) {
    const auto bitmap = image.bitmap();
    if (!bitmap) return false;
    switch (bitmap->alphaInfo()) {
        case pf::ImageAlphaInfo::PremultipliedLast:
        case pf::ImageAlphaInfo::PremultipliedFirst:
        case pf::ImageAlphaInfo::Last:
        case pf::ImageAlphaInfo::First:
        case pf::ImageAlphaInfo::Only:
            return true;
        default:
            return false;
    }
}

/// A file item's url is a file URL or a plain path on the phone.
std::string vleThumbnailLocalPath(const std::string& url) {
    if (url.starts_with("file:")) {
        if (const pf::URLPtr fileURL = pf::URL::URLWithString(url); fileURL && fileURL->isFileURL())
            return fileURL->path();
    }
    return url;
}

std::string vleThumbnailFileType(const VLEBaseItem& item) {
    if (item.type != kVLEItemTypeFile) return {};
    const auto* file = dynamic_cast<const VLEFileItem*>(&item);
    return file && file->fileType ? *file->fileType : std::string();
}

}  // namespace

std::string VLEThumbnailManager::bundleIdentifier() {
    const auto bundle = pf::Bundle::mainBundle();
    return bundle ? bundle->bundleIdentifier().value_or("") : "";
}

std::shared_ptr<VLEThumbnailManager> VLEThumbnailManager::sharedManager() {
    static const std::shared_ptr<VLEThumbnailManager> manager = [] {
        const std::string identifier = bundleIdentifier();
        std::string caches;
        const auto folders = pf::FileManager::defaultManager()->URLsForDirectory(pf::SearchPathDirectory::Caches,
                                                                                 pf::SearchPathDomainMask::User);
        if (!folders.empty() && folders.front()) caches = folders.front()->path();
        std::shared_ptr<VLEThumbnailManager> made(new VLEThumbnailManager(
            identifier, pf::stringByAppendingPathComponent(caches, identifier + kVLEThumbnailsCacheSuffix)));
        made->watchMemoryWarnings();
        return made;
    }();
    return manager;
}

std::shared_ptr<VLEThumbnailManager> VLEThumbnailManager::create(std::string diskCachePath) {
    std::shared_ptr<VLEThumbnailManager> made(new VLEThumbnailManager(bundleIdentifier(), std::move(diskCachePath)));
    made->watchMemoryWarnings();
    return made;
}

VLEThumbnailManager::VLEThumbnailManager(const std::string& identifier, std::string diskCachePath)
    : imageProcessingQueue_(pf::DispatchQueue::create(identifier + kVLEThumbnailsProcessingQueueSuffix)),
      ioProcessingQueue_(pf::DispatchQueue::create(identifier + kVLEThumbnailsIOQueueSuffix)),
      diskCachePath_(std::move(diskCachePath)),
      fileManager_(pf::FileManager::defaultManager()) {
    imageCache_.setName(identifier + kVLEThumbnailsCacheSuffix);
}

VLEThumbnailManager::~VLEThumbnailManager() = default;

void VLEThumbnailManager::watchMemoryWarnings() {
    std::weak_ptr<VLEThumbnailManager> weak = weak_from_this();
    memoryWarning_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        pf::kApplicationDidReceiveMemoryWarningNotification, nullptr, [weak](const pf::Notification&) {
            if (auto self = weak.lock()) self->cleanupMemoryCache();
        });
}

pf::ImagePtr VLEThumbnailManager::defaultThumbnailForItem(const VLEBaseItem* item) {
    if (!item) return nullptr;
    const char* name = nullptr;
    if (item->type == kVLEItemTypeFile) {
        const std::string type = vleThumbnailFileType(*item);
        if (type == "PHOTO") {
            name = "default-photo-nothumb-list";
        } else if (type == "MUSIC") {
            name = "default-music-sq";
        } else if (type == "VIDEO") {
            name = "default-video-sq";
        } else if (type == "DOC" || type == "MISC" || type == "Uncategorised") {
            name = "default-document-list";
        }
    } else if (item->type == kVLEItemTypeFolder) {
        const auto* folder = dynamic_cast<const VLEFolderItem*>(item);
        name = folder && folder->partitionType == kVLEPartitionTypeOther ? "shared-folder-sq" : "default-folder-sq";
    }
    return name ? pf::Image::imageNamed(name) : nullptr;
}

pf::ImagePtr VLEThumbnailManager::makeThumbnail(const VLEBaseItem& item, double size) {
    const std::string type = vleThumbnailFileType(item);
    if (type != "PHOTO" && type != "VIDEO") return defaultThumbnailForItem(&item);
    const std::string path = vleThumbnailLocalPath(item.url.value_or(""));
    // One that cannot be made is none, not the default image.
    pf::ImagePtr thumbnail = type == "PHOTO" ? vle::createThumbnailForImageAtPath(path, size)
                                             : vle::createThumbnailForVideoAtPath(path, size);
    if (thumbnail) storeImage(thumbnail, item.url);
    return thumbnail;
}

pf::ImagePtr VLEThumbnailManager::thumbnailForItem(const std::shared_ptr<VLEBaseItem>& item, double size) {
    if (!item) return nullptr;
    if (pf::ImagePtr cached = cachedImageForForKey(item->url)) return cached;
    return makeThumbnail(*item, size);
}

pf::ImagePtr VLEThumbnailManager::thumbnailForItem(const std::shared_ptr<VLEBaseItem>& item, double size,
                                                   Completion block) {
    if (!item) return nullptr;
    if (auto cached = std::dynamic_pointer_cast<pf::Image>(imageCache_.objectForKey(item->url.value_or(""))))
        return cached;
    if (block) {
        std::weak_ptr<VLEThumbnailManager> weak = weak_from_this();
        imageProcessingQueue_->async([weak, item, size, block = std::move(block)] {
            auto self = weak.lock();
            if (!self) return;
            if (pf::ImagePtr image = self->thumbnailForItem(item, size)) block(image);
        });
    }
    return defaultThumbnailForItem(item.get());
}

void VLEThumbnailManager::storeImage(const pf::ImagePtr& image, const std::optional<std::string>& key) {
    if (!image || !key) return;
    imageCache_.setObject(*key, image, costsForImage(*image));
    const std::string folder = diskCachePath_;
    const std::string path = pf::stringByAppendingPathComponent(folder, cacheNameForKey(key));
    auto fileManager = fileManager_;
    ioProcessingQueue_->async([image, folder, path, fileManager] {
        const auto encoded = vleThumbnailHasAlpha(*image) ? pf::ImagePNGRepresentation(*image)
                                                          : pf::ImageJPEGRepresentation(*image, 1.0);
        if (!encoded) return;
        if (!fileManager->fileExistsAtPath(folder)) fileManager->createDirectoryAtPath(folder, true);
        fileManager->createFileAtPath(path, *encoded);
    });
}

pf::ImagePtr VLEThumbnailManager::cachedImageForForKey(const std::optional<std::string>& key) {
    const std::string text = key.value_or("");
    if (auto cached = std::dynamic_pointer_cast<pf::Image>(imageCache_.objectForKey(text))) return cached;
    const std::string path = pf::stringByAppendingPathComponent(diskCachePath_, cacheNameForKey(key));
    if (!fileManager_->fileExistsAtPath(path)) return nullptr;
    pf::ImagePtr image = pf::Image::imageWithContentsOfFile(path);
    if (!image || !image->bitmap()) return nullptr;
    imageCache_.setObject(text, image, costsForImage(*image));
    return image;
}

void VLEThumbnailManager::cleanupMemoryCache() {
    imageCache_.removeAllObjects();
}

void VLEThumbnailManager::cleanupDiskCache() {
    auto walk = pf::DirectoryEnumerator::create(diskCachePath_, pf::kDirectoryEnumerationSkipsHiddenFiles);
    if (!walk) return;
    while (const auto relative = walk->nextObject()) {
        const std::string path = pf::stringByAppendingPathComponent(diskCachePath_, *relative);
        bool isDirectory = false;
        if (fileManager_->fileExistsAtPath(path, &isDirectory) && !isDirectory) fileManager_->removeItemAtPath(path);
    }
}

std::size_t VLEThumbnailManager::costsForImage(const pf::Image& image) {
    const pf::Size size = image.size();
    const double cost = size.width * size.height * image.scale() * image.scale();
    return cost > 0 ? static_cast<std::size_t>(cost) : 0;
}

std::string VLEThumbnailManager::cacheNameForKey(const std::optional<std::string>& key) {
    return pf::Digest::hex(pf::DigestAlgorithm::MD5, std::string_view(key.value_or("")));
}
