#include "platform/ui/Image.h"

#include <map>
#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageSource.h"

namespace pf {

/// Pixels at hand, or the file they are decoded from on first use.
struct Image::Pixels {
    std::mutex mutex;
    std::shared_ptr<const Bitmap> bitmap;
    std::string path;
    bool attempted = false;
};

namespace {

std::map<std::string, std::shared_ptr<Image>>& registry() {
    static std::map<std::string, std::shared_ptr<Image>> images;
    return images;
}

std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

bool swapsSides(ImageOrientation orientation) {
    return orientation == ImageOrientation::Left || orientation == ImageOrientation::Right ||
           orientation == ImageOrientation::LeftMirrored || orientation == ImageOrientation::RightMirrored;
}

ImageOrientation orientationFromExif(int exif) {
    static const ImageOrientation kOrder[] = {ImageOrientation::Up,
                                              ImageOrientation::UpMirrored,
                                              ImageOrientation::Down,
                                              ImageOrientation::DownMirrored,
                                              ImageOrientation::LeftMirrored,
                                              ImageOrientation::Right,
                                              ImageOrientation::RightMirrored,
                                              ImageOrientation::Left};
    return exif >= 1 && exif <= 8 ? kOrder[exif - 1] : ImageOrientation::Up;
}

std::string withoutPNG(const std::string& name) {
    const std::string suffix = ".png";
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return name.substr(0, name.size() - suffix.size());
    return name;
}

}  // namespace

Image::Image(std::string name, Size size, double scale) : name_(std::move(name)), size_(size), scale_(scale) {}

Image::~Image() = default;

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    const std::string key = withoutPNG(name);
    {
        std::lock_guard lock(registryMutex());
        auto& images = registry();
        auto it = images.find(key);
        if (it != images.end()) return it->second;
    }
    // The bundle's PNG of that name, kept as the platform keeps named images.
    auto path = Bundle::mainBundle()->pathForResource(key, "png");
    if (!path) return nullptr;
    auto loaded = imageWithContentsOfFile(*path);
    if (!loaded) return nullptr;
    loaded->name_ = key;
    std::lock_guard lock(registryMutex());
    return registry().emplace(key, loaded).first->second;
}

std::shared_ptr<Image> Image::registerNamed(const std::string& name, Size size, double scale) {
    auto image = std::make_shared<Image>(withoutPNG(name), size, scale);
    std::lock_guard lock(registryMutex());
    registry()[image->name()] = image;
    return image;
}

void Image::unregisterNamed(const std::string& name) {
    std::lock_guard lock(registryMutex());
    registry().erase(withoutPNG(name));
}

void Image::removeAllNamed() {
    std::lock_guard lock(registryMutex());
    registry().clear();
}

std::shared_ptr<Image> Image::imageWithBitmap(std::shared_ptr<const Bitmap> bitmap, double scale,
                                              ImageOrientation orientation) {
    if (!bitmap || !(scale > 0)) return nullptr;
    double width = static_cast<double>(bitmap->width()), height = static_cast<double>(bitmap->height());
    if (swapsSides(orientation)) std::swap(width, height);
    auto image = std::make_shared<Image>("", Size{width / scale, height / scale}, scale);
    image->orientation_ = orientation;
    image->pixels_ = std::make_shared<Pixels>();
    image->pixels_->bitmap = std::move(bitmap);
    return image;
}

std::shared_ptr<Image> Image::imageWithBitmap(std::shared_ptr<const Bitmap> bitmap, Size size, double scale) {
    auto image = imageWithBitmap(std::move(bitmap), scale, ImageOrientation::Up);
    if (image) image->size_ = size;
    return image;
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path) {
    auto source = ImageSource::createWithPath(path);
    if (!source) return nullptr;
    auto properties = source->propertiesAtIndex(0);
    if (!properties) return nullptr;
    const ImageOrientation orientation = orientationFromExif(properties->orientation);
    double width = static_cast<double>(properties->pixelWidth), height = static_cast<double>(properties->pixelHeight);
    if (swapsSides(orientation)) std::swap(width, height);
    auto image = std::make_shared<Image>("", Size{width, height}, 1);
    image->orientation_ = orientation;
    image->pixels_ = std::make_shared<Pixels>();
    image->pixels_->path = path;
    return image;
}

std::shared_ptr<const Bitmap> Image::bitmap() const {
    if (!pixels_) return nullptr;
    std::lock_guard lock(pixels_->mutex);
    if (!pixels_->bitmap && !pixels_->attempted && !pixels_->path.empty()) {
        pixels_->attempted = true;
        auto source = ImageSource::createWithPath(pixels_->path);
        auto decoded = source ? source->createImageAtIndex(0) : nullptr;
        if (decoded) pixels_->bitmap = decoded->bitmap();
    }
    return pixels_->bitmap;
}

bool Image::isDecoded() const {
    if (!pixels_) return false;
    std::lock_guard lock(pixels_->mutex);
    return pixels_->bitmap != nullptr;
}

std::shared_ptr<Image> Image::create(Size size, double scale) {
    return std::make_shared<Image>("", size, scale);
}

std::shared_ptr<Image> Image::resizableImageWithCapInsets(const EdgeInsets& insets, ResizingMode mode) const {
    auto image = std::make_shared<Image>(*this);
    image->capInsets_ = insets;
    image->resizingMode_ = mode;
    return image;
}

std::shared_ptr<Image> Image::stretchableImageWithLeftCapWidth(long left, long top) const {
    EdgeInsets insets;
    insets.left = static_cast<double>(left);
    insets.top = static_cast<double>(top);
    // One stretchable point after each cap, as the platform's.
    insets.right = left > 0 ? size_.width - static_cast<double>(left) - 1 : 0;
    insets.bottom = top > 0 ? size_.height - static_cast<double>(top) - 1 : 0;
    return resizableImageWithCapInsets(insets, ResizingMode::Stretch);
}

std::string Image::description() const {
    return "<Image " + (name_.empty() ? std::string("(unnamed)") : name_) + " " + toString(size_) + ">";
}

}  // namespace pf
