/*
 * Makes images from bitmaps, files and names, and puts off decoding a file until its pixels are
 * asked for. An image with pixels points to a shared record holding either a bitmap or a path with
 * the header's size; bitmap() fills in the first from the second, under the record's mutex.
 * imageNamed() goes through the registry, the list of failed searches, the bundle and the drawn
 * folder in that order, and registers what it loads. The registry and that list share one mutex,
 * which is not held while the disk is searched.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ProgramData.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/internal/ImageCodecs.h"

namespace pf {

/// Pixels at hand, or the file they are decoded from on first use.
struct Image::Pixels {
    // Guards bitmap and attempted, which change after the image is handed out. Copies of an image
    // and animated images share one record, so a decode made through one serves the others.
    std::mutex mutex;
    std::shared_ptr<const Bitmap> bitmap;
    std::string path;
    // Set before the first decode is tried, so a file that fails to decode is not read again at
    // every request.
    bool attempted = false;
    // A file's stored size and type, from its header.
    long width = 0;
    long height = 0;
    ImageFileType type = ImageFileType::Unknown;
};

namespace {

std::map<std::string, std::shared_ptr<Image>>& namedImages() {
    static std::map<std::string, std::shared_ptr<Image>> images;
    return images;
}

// Names the bundle was searched for in vain, with the bundle and the
// languages that chose its localized folders: a cell asking on every reload
// for an image the bundle lacks would search its folders on disk each time.
// Forgotten with the registered images.
std::set<std::string>& missingNames() {
    static std::set<std::string> names;
    return names;
}

// Guards both namedImages() and missingNames(). It is not recursive, so code holding it must not
// call anything here that takes it again.
std::mutex& registryMutex() {
    static std::mutex mutex;
    return mutex;
}

// True for the quarter turns, where the upright width is the stored height: stored pixels of 300
// by 200 are seen as 200 by 300.
bool swapsSides(ImageOrientation orientation) {
    return orientation == ImageOrientation::Left || orientation == ImageOrientation::Right ||
           orientation == ImageOrientation::LeftMirrored || orientation == ImageOrientation::RightMirrored;
}

// The table is in EXIF order, which differs from the enum's: EXIF 6 reads index 5 and gives Right,
// EXIF 3 gives Down. A value outside 1 to 8 counts as upright.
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
    // The comparison is strict, so a name that is just ".png" stays as it is and the key never
    // becomes empty. Case matters: "icon.PNG" is left alone.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return name.substr(0, name.size() - suffix.size());
    return name;
}

// A named image no registered image or bundle file answers is the one the
// build drew from the image table (resources/), when it drew one; a file
// "name@2x.png" is the name's image at scale 2, the main screen's scale
// looked for first.
struct ScaledFile {
    std::string path;
    double scale = 1;
};

// The scales to look for a named image's file at, the screen's first, then
// the sharper ones, then the coarser: "name@2x" is 2x, "name" is 1x.
std::vector<int> fileScales() {
    // A screen scale of 2 gives the order 2, 3, 1, and a scale of 1 gives 1, 3, 2. The scale is
    // rounded and held to 1 to 3, the only scales file names are tried for.
    const int screen = std::clamp(static_cast<int>(std::lround(Screen::mainScreen()->scale())), 1, 3);
    std::vector<int> scales{screen};
    for (int s = 3; s >= 1; --s)
        if (s != screen) scales.push_back(s);
    return scales;
}

std::string scaledName(const std::string& key, int scale) {
    return scale == 1 ? key : key + "@" + std::to_string(scale) + "x";
}

std::optional<ScaledFile> bundleFile(const Bundle& bundle, const std::string& key) {
    for (int scale : fileScales()) {
        const std::string name = scaledName(key, scale);
        auto path = bundle.pathForResource(name, "png");
        if (!path) path = bundle.pathForResource(name, "png", "images");
        if (path) return ScaledFile{*path, static_cast<double>(scale)};
    }
    return std::nullopt;
}

// The drawn images beside the program. PELLORAN_DRAWN_IMAGES names another
// folder of them; empty, none (a test's bundle then holds only the images the
// test gives it).
std::string drawnFolder() {
    if (const char* env = std::getenv("PELLORAN_DRAWN_IMAGES")) return env;
    auto data = programDataFolder();
    return data ? *data + "/images" : std::string();
}

std::optional<ScaledFile> drawnFile(const std::string& key) {
    const std::string folder = drawnFolder();
    // Drawn images lie directly in the folder, so a key with a slash cannot name one.
    if (folder.empty() || key.find('/') != std::string::npos) return std::nullopt;
    for (int scale : fileScales()) {
        const std::filesystem::path path = std::filesystem::path(folder) / (scaledName(key, scale) + ".png");
        // With an error code, a missing or unreadable folder counts as no file instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return ScaledFile{path.string(), static_cast<double>(scale)};
    }
    return std::nullopt;
}

}  // namespace

Image::Image(std::string name, Size size, double scale) : name_(std::move(name)), size_(size), scale_(scale) {}

Image::~Image() = default;

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    const std::string key = withoutPNG(name);
    {
        std::lock_guard lock(registryMutex());
        auto& images = namedImages();
        auto it = images.find(key);
        if (it != images.end()) return it->second;
    }
    // The bundle's PNG of that name (at its root or in its images folder),
    // else the one the build drew, kept as the platform keeps named images.
    auto bundle = Bundle::mainBundle();
    // The key names everything the search depends on, so a change of bundle, drawn folder or
    // languages leads to a new search. The parts are joined with a null character, which paths
    // cannot contain, so two different searches do not run together into one key.
    std::string missing = bundle->bundlePath() + '\0' + drawnFolder() + '\0' + key;
    for (const std::string& l : Bundle::preferredLanguages()) missing += '\0' + l;
    {
        std::lock_guard lock(registryMutex());
        if (missingNames().count(missing)) return nullptr;
    }
    std::optional<ScaledFile> file = bundleFile(*bundle, key);
    if (!file) file = drawnFile(key);
    if (!file) {
        std::lock_guard lock(registryMutex());
        missingNames().insert(std::move(missing));
        return nullptr;
    }
    auto loaded = imageWithContentsOfFile(file->path);
    // A file that was found but has no readable header is not put among the missing names, so the
    // next call tries it again.
    if (!loaded) return nullptr;
    loaded->name_ = key;
    loaded->scale_ = file->scale;
    // The loaded size is in pixels at scale 1: a file of 88 by 88 found as "@2x" becomes 44 by 44
    // points. This is done before the image enters the registry, where other threads can see it.
    loaded->size_ = Size{loaded->size_.width / file->scale, loaded->size_.height / file->scale};
    std::lock_guard lock(registryMutex());
    // Another thread may have loaded the same name while the lock was free. emplace keeps the
    // entry already there and returns it, so both callers get the same object.
    return namedImages().emplace(key, loaded).first->second;
}

// Replaces an image already registered under the name; holders of the old one keep it. The missing
// names need no clearing, as imageNamed() looks in the registry first.
std::shared_ptr<Image> Image::registerNamed(const std::string& name, Size size, double scale) {
    auto image = std::make_shared<Image>(withoutPNG(name), size, scale);
    std::lock_guard lock(registryMutex());
    namedImages()[image->name()] = image;
    return image;
}

void Image::unregisterNamed(const std::string& name) {
    std::lock_guard lock(registryMutex());
    namedImages().erase(withoutPNG(name));
    // The whole list goes, not just this name, so the next request for any of them searches the
    // disk again.
    missingNames().clear();
}

void Image::removeAllNamed() {
    std::lock_guard lock(registryMutex());
    namedImages().clear();
    missingNames().clear();
}

std::shared_ptr<Image> Image::imageWithBitmap(std::shared_ptr<const Bitmap> bitmap, double scale,
                                              ImageOrientation orientation) {
    // Written as a negation so that a NaN scale is refused along with zero and negative ones.
    if (!bitmap || !(scale > 0)) return nullptr;
    double width = static_cast<double>(bitmap->width()), height = static_cast<double>(bitmap->height());
    // Stored pixels of 300 by 200 turned Left at scale 2 give a size of 100 by 150 points. The
    // bitmap itself is not turned; only the size and the recorded orientation say how it is to be
    // seen.
    if (swapsSides(orientation)) std::swap(width, height);
    auto image = std::make_shared<Image>("", Size{width / scale, height / scale}, scale);
    image->orientation_ = orientation;
    image->pixels_ = std::make_shared<Pixels>();
    image->pixels_->bitmap = std::move(bitmap);
    return image;
}

std::shared_ptr<Image> Image::imageWithBitmap(std::shared_ptr<const Bitmap> bitmap, Size size, double scale) {
    auto image = imageWithBitmap(std::move(bitmap), scale, ImageOrientation::Up);
    // The given size replaces the derived one, while the scale is kept as passed; the two need not
    // agree with the pixel count.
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
    // Kept as stored, before any swap of sides, because pixelWidth(), pixelHeight() and cropping
    // work in stored pixels.
    image->pixels_->width = properties->pixelWidth;
    image->pixels_->height = properties->pixelHeight;
    image->pixels_->type = source->type();
    return image;
}

// Leaves the same state as imageWithContentsOfFile(), so bitmap() and cropping treat both alike;
// only the way the header is read differs.
std::shared_ptr<Image> Image::imageOpenedWithoutDecoding(const std::string& path) {
    auto header = ImageSource::headerOfFile(path);
    if (!header) return nullptr;
    const ImageOrientation orientation = orientationFromExif(header->properties.orientation);
    double width = static_cast<double>(header->properties.pixelWidth);
    double height = static_cast<double>(header->properties.pixelHeight);
    if (swapsSides(orientation)) std::swap(width, height);
    auto image = std::make_shared<Image>("", Size{width, height}, 1);
    image->orientation_ = orientation;
    image->pixels_ = std::make_shared<Pixels>();
    image->pixels_->path = path;
    image->pixels_->width = header->properties.pixelWidth;
    image->pixels_->height = header->properties.pixelHeight;
    image->pixels_->type = header->type;
    return image;
}

long Image::pixelWidth() const {
    if (!pixels_) return 0;
    std::lock_guard lock(pixels_->mutex);
    return pixels_->bitmap ? pixels_->bitmap->width() : pixels_->width;
}

long Image::pixelHeight() const {
    if (!pixels_) return 0;
    std::lock_guard lock(pixels_->mutex);
    return pixels_->bitmap ? pixels_->bitmap->height() : pixels_->height;
}

std::shared_ptr<Image> Image::imageByCroppingToRect(const Rect& rect) const {
    if (!pixels_) return nullptr;
    const double width = static_cast<double>(pixelWidth()), height = static_cast<double>(pixelHeight());
    // Edges are rounded outwards and then cut to the image: x 10.4 with width 20 covers columns 10
    // to 30, so 21 columns are kept.
    const double x0 = std::max(0.0, std::floor(rect.origin.x)), y0 = std::max(0.0, std::floor(rect.origin.y));
    const double x1 = std::min(width, std::ceil(rect.origin.x + rect.size.width));
    const double y1 = std::min(height, std::ceil(rect.origin.y + rect.size.height));
    if (!(x1 > x0) || !(y1 > y0)) return nullptr;  // also NaN
    const long left = static_cast<long>(x0), top = static_cast<long>(y0);
    const long cutWidth = static_cast<long>(x1) - left, cutHeight = static_cast<long>(y1) - top;

    std::shared_ptr<const Bitmap> from;
    long fromTop = 0;
    bool decoded, streams;
    std::string path;
    {
        // The choice is made from copies taken under the lock, which is then released: bitmap()
        // below takes the same mutex and would deadlock if it were still held. A JPEG that is
        // already decoded is cut from its bitmap, not read again.
        std::lock_guard lock(pixels_->mutex);
        decoded = pixels_->bitmap != nullptr;
        streams = !decoded && pixels_->type == ImageFileType::JPEG && !pixels_->path.empty();
        path = pixels_->path;
    }
    if (streams) {
        // Only the band is decoded, and it is not kept.
        ImageSource::noteDecode(true);
        from = internal::decodeJPEGRowsFromFile(path, top, cutHeight, ImageSource::maxPixelCount());
        ImageSource::noteDecode(false);
        fromTop = top;
    } else {
        from = bitmap();
    }
    if (!from) return nullptr;
    // When the crop is exactly what was decoded, the bitmap is passed on without copying; for a
    // streamed band this means the crop spans the full width.
    if (left == 0 && cutWidth == from->width() && fromTop == top && cutHeight == from->height())
        return imageWithBitmap(std::move(from), 1);
    auto cut = Bitmap::create(cutWidth, cutHeight);
    if (!cut) return nullptr;
    // A streamed band begins at row top, so its row y is read; a whole bitmap has fromTop 0, so
    // row top + y is. Pixels are four bytes each.
    for (long y = 0; y < cutHeight; ++y)
        std::memcpy(cut->row(y), from->row(top - fromTop + y) + left, static_cast<std::size_t>(cutWidth) * 4);
    cut->setOpaque(from->isOpaque());
    cut->setBitmapInfo(from->bitmapInfo());
    cut->setBitsPerComponent(from->bitsPerComponent());
    return imageWithBitmap(std::move(cut), 1);
}

std::shared_ptr<const Bitmap> Image::bitmap() const {
    if (!pixels_) return nullptr;
    // Held through the decode, so a second thread asking meanwhile waits and gets the same bitmap
    // instead of decoding again.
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

std::shared_ptr<Image> Image::animatedImageWithImages(std::vector<std::shared_ptr<Image>> images, double duration) {
    if (images.empty() || !images.front()) return nullptr;
    const auto& first = *images.front();
    auto image = std::make_shared<Image>(std::string(), first.size_, first.scale_);
    // Shares the first frame's record, so decoding through either one fills both.
    image->pixels_ = first.pixels_;
    image->orientation_ = first.orientation_;
    image->images_ = std::move(images);
    image->duration_ = duration;
    return image;
}

std::shared_ptr<Image> Image::create(Size size, double scale) {
    return std::make_shared<Image>("", size, scale);
}

std::shared_ptr<Image> Image::resizableImageWithCapInsets(const EdgeInsets& insets, ResizingMode mode) const {
    // The copy shares the pixels but has its own insets and mode, so a registered image is not
    // altered by stretching it.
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
