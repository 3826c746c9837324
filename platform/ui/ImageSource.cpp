/*
 * Turns image files or bytes into bitmaps, and images back into JPEG or PNG bytes. The leading
 * bytes pick the codec, whose header reader supplies the properties and status; pixels are decoded
 * only while that status lets count() be 1. A source holds either its bytes in data_ or a path in
 * path_ that is read again at each decode, and an empty path_ tells the two apart. Incremental
 * sources pass through readHeader again as data arrives. The pixel limit and the decode observer
 * are shared by the whole process, the first atomic, the second behind a mutex.
 */
#include "platform/ui/ImageSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>

#include "platform/ui/Bitmap.h"
#include "platform/ui/internal/ImageCodecs.h"

namespace pf {

namespace {

// Atomic because one thread may decode while another sets the limit. Each decode reads it anew,
// but a source already opened keeps its status.
std::atomic<long long> gMaxPixelCount{kImageSourceDefaultMaxPixelCount};

std::mutex gObserverMutex;
std::function<void(bool)> gDecodeObserver;

/// Brackets one decode for the observer.
struct NotedDecode {
    NotedDecode() { ImageSource::noteDecode(true); }
    // Runs on every way out of the scope, so an early return or a null bitmap still reports the
    // end. The observer must not throw here, since a destructor is noexcept and the program would
    // terminate.
    ~NotedDecode() { ImageSource::noteDecode(false); }
    NotedDecode(const NotedDecode&) = delete;
    NotedDecode& operator=(const NotedDecode&) = delete;
};

// Values outside 1 to 8, such as 0 or 9, count as upright. A value of 6 gives Right, one of the
// four that swap the sides.
ImageOrientation sourceOrientationFromExif(int exif) {
    switch (exif) {
        case 2:
            return ImageOrientation::UpMirrored;
        case 3:
            return ImageOrientation::Down;
        case 4:
            return ImageOrientation::DownMirrored;
        case 5:
            return ImageOrientation::LeftMirrored;
        case 6:
            return ImageOrientation::Right;
        case 7:
            return ImageOrientation::RightMirrored;
        case 8:
            return ImageOrientation::Left;
        default:
            return ImageOrientation::Up;
    }
}

bool sourceSwapsSides(ImageOrientation orientation) {
    return orientation == ImageOrientation::Left || orientation == ImageOrientation::Right ||
           orientation == ImageOrientation::LeftMirrored || orientation == ImageOrientation::RightMirrored;
}

}  // namespace

namespace internal {

bool withinPixelLimit(long long width, long long height, long long maxPixels) {
    if (width <= 0 || height <= 0) return false;
    if (width > kBitmapMaxPixelCount || height > kBitmapMaxPixelCount) return false;
    return width * height <= maxPixels && width * height <= kBitmapMaxPixelCount;
}

ImageFileType sniffImageType(Bytes data) {
    auto startsWith = [&](const char* magic, std::size_t n, std::size_t at = 0) {
        // The length test comes first, so data shorter than a signature fails to match rather than
        // being read past its end.
        return data.size() >= at + n && std::memcmp(data.data() + at, magic, n) == 0;
    };
    if (startsWith("\xFF\xD8\xFF", 3)) return ImageFileType::JPEG;
    if (startsWith("\x89PNG\r\n\x1A\n", 8)) return ImageFileType::PNG;
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6)) return ImageFileType::GIF;
    // RIFF holds other formats too, so the form name at offset 8 must also match; this takes 12
    // bytes.
    if (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8)) return ImageFileType::WebP;
    if (bool hevc = false; isHEIFBrand(data, &hevc)) return hevc ? ImageFileType::HEIC : ImageFileType::HEIF;
    // "BM" is short: the information header's size must be one BMP has.
    if (startsWith("BM", 2) && data.size() >= 18) {
        // Little-endian: bytes 40, 0, 0, 0 give 40. The top byte is widened to unsigned first so
        // that shifting it by 24 cannot reach an int's sign bit.
        const std::uint32_t info = data[14] | (data[15] << 8) | (data[16] << 16) | (std::uint32_t{data[17]} << 24);
        if (info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108 || info == 124)
            return ImageFileType::BMP;
    }
    return ImageFileType::Unknown;
}

std::shared_ptr<Bitmap> decodePartial(ImageFileType type, Bytes data, long long maxPixels) {
    switch (type) {
        case ImageFileType::JPEG:
            return decodePartialJPEG(data, maxPixels);
        case ImageFileType::PNG:
            return decodePartialPNG(data, maxPixels);
        case ImageFileType::GIF:
            return decodePartialGIF(data, maxPixels);
        case ImageFileType::WebP:
            return decodePartialWebP(data, maxPixels);
        case ImageFileType::BMP:  // shown once complete
        case ImageFileType::HEIC:
        case ImageFileType::HEIF:
        case ImageFileType::Unknown:
            break;
    }
    return nullptr;
}

}  // namespace internal

namespace {

/// Up to `limit` bytes from the start of a file; none when it cannot be read.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path,
                                                  std::size_t limit = std::numeric_limits<std::size_t>::max()) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::vector<std::uint8_t> data(std::min(static_cast<std::size_t>(size), limit));
    in.seekg(0);
    // An empty file gives an empty vector, which differs from none. A file that got shorter after
    // it was measured fails the read and gives none.
    if (!data.empty() && !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
        return std::nullopt;
    return data;
}

/// How far into a JPEG file its embedded thumbnail is looked for.
constexpr std::size_t kEmbeddedThumbnailSearch = 256 * 1024;
/// What a file that gives no header is judged by: its first bytes.
constexpr std::size_t kUnreadableHeaderPrefix = 1024 * 1024;

}  // namespace

std::shared_ptr<ImageSource> ImageSource::createWithPath(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || !std::ifstream(path, std::ios::binary)) return nullptr;
    auto header = headerOfFile(path);
    // These types leave path_ empty and keep all their bytes in data_. A file without a readable
    // header also goes this way, so an empty file becomes a source with status UnexpectedEOF
    // rather than null.
    if (!header || header->type == ImageFileType::WebP || header->type == ImageFileType::HEIC ||
        header->type == ImageFileType::HEIF) {
        // No header: the status comes from the first bytes (nothing will decode).
        auto data = readFile(path, header ? std::numeric_limits<std::size_t>::max() : kUnreadableHeaderPrefix);
        if (!data) return nullptr;
        return createWithData(std::move(*data));
    }
    std::shared_ptr<ImageSource> source(new ImageSource({}));
    source->path_ = path;
    source->type_ = header->type;
    source->properties_ = header->properties;
    // headerOfFile takes any pixel count, so the limit is applied here. Too many pixels still give
    // a source, but with InvalidData its count() is 0 and nothing is decoded.
    source->status_ =
        internal::withinPixelLimit(header->properties.pixelWidth, header->properties.pixelHeight, maxPixelCount())
            ? ImageSourceStatus::Complete
            : ImageSourceStatus::InvalidData;
    return source;
}

// The span points into data_ or into held, so held must outlive its use and data_ must not be
// replaced meanwhile. A file that can no longer be read leaves held as it came, which for
// decodeWhole is empty.
std::span<const std::uint8_t> ImageSource::bytes(std::vector<std::uint8_t>& held) const {
    if (path_.empty()) return data_;
    if (auto data = readFile(path_)) held = std::move(*data);
    return held;
}

std::shared_ptr<ImageSource> ImageSource::createWithData(std::vector<std::uint8_t> data) {
    std::shared_ptr<ImageSource> source(new ImageSource(std::move(data)));
    source->readHeader();
    return source;
}

namespace {

std::optional<ImageProperties> readHeaderOf(ImageFileType type, internal::Bytes bytes) {
    switch (type) {
        case ImageFileType::JPEG:
            return internal::readJPEGHeader(bytes);
        case ImageFileType::PNG:
            return internal::readPNGHeader(bytes);
        case ImageFileType::GIF:
            return internal::readGIFHeader(bytes);
        case ImageFileType::WebP:
            return internal::readWebPHeader(bytes);
        case ImageFileType::BMP:
            return internal::readBMPHeader(bytes);
        case ImageFileType::HEIC:
        case ImageFileType::HEIF:
            return internal::readHEIFHeader(bytes);
        case ImageFileType::Unknown:
            break;
    }
    return std::nullopt;
}

/// Sides no codec writes past; the header alone is trusted that far.
constexpr long kMaxHeaderSide = 1L << 24;

}  // namespace

// Tries the first 64 KiB, then 256 KiB, 1 MiB and so on, reading from the start each time, until
// the header reads or the whole file has been tried. A 300 KiB file is tried at 64, 256 and 300
// KiB.
std::optional<ImageFileHeader> ImageSource::headerOfFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size <= 0) return std::nullopt;
    std::vector<std::uint8_t> prefix;
    ImageFileHeader header;
    // A growing prefix until the header reads: most are in the first kilobytes.
    for (std::streamoff want = 64 * 1024;; want *= 4) {
        const std::streamoff n = std::min(want, size);
        prefix.resize(static_cast<std::size_t>(n));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(prefix.data()), n)) return std::nullopt;
        header.type = internal::sniffImageType(internal::Bytes(prefix));
        if (header.type == ImageFileType::Unknown) return std::nullopt;
        std::optional<ImageProperties> properties = header.type == ImageFileType::JPEG
                                                        ? internal::readJPEGHeaderFromFile(path)
                                                        : readHeaderOf(header.type, internal::Bytes(prefix));
        if (properties) {
            if (properties->pixelWidth <= 0 || properties->pixelHeight <= 0 ||
                properties->pixelWidth > kMaxHeaderSide || properties->pixelHeight > kMaxHeaderSide)
                return std::nullopt;
            header.properties = *properties;
            return header;
        }
        // Growing the prefix cannot help a JPEG, whose reader works on the file itself, nor a file
        // already read to its end.
        if (header.type == ImageFileType::JPEG || n >= size) return std::nullopt;
    }
}

std::shared_ptr<ImageSource> ImageSource::createIncremental() {
    std::shared_ptr<ImageSource> source(new ImageSource({}));
    source->incremental_ = true;
    source->final_ = false;
    return source;
}

void ImageSource::updateData(std::vector<std::uint8_t> data, bool final) {
    if (!incremental_ || final_) return;
    // Replaces the earlier bytes, so the caller passes the whole run from the first byte; spans
    // taken of the old data_ end here.
    data_ = std::move(data);
    final_ = final;
    // The header is read until it is in, and once more with the final data
    // (a WebP file keeps its EXIF block after the pixels).
    if (status_ == ImageSourceStatus::Incomplete && !final_) return;
    // Clears an UnknownType or InvalidData left by an earlier update, so the longer data is judged
    // afresh. readHeader relies on this when it returns early without setting a status.
    status_ = ImageSourceStatus::ReadingHeader;
    readHeader();
}

ImageSource::ImageSource(std::vector<std::uint8_t> data) : data_(std::move(data)) {}

void ImageSource::setDecodeObserver(std::function<void(bool)> observer) {
    std::lock_guard lock(gObserverMutex);
    gDecodeObserver = std::move(observer);
}

void ImageSource::noteDecode(bool began) {
    std::function<void(bool)> observer;
    {
        std::lock_guard lock(gObserverMutex);
        observer = gDecodeObserver;
    }
    // Called on a copy and outside the lock, so the observer may itself call setDecodeObserver
    // without a deadlock. Begin and end look it up separately: one replaced during a decode sees
    // the beginning, its successor the end.
    if (observer) observer(began);
}

long long ImageSource::maxPixelCount() {
    return gMaxPixelCount.load();
}

void ImageSource::setMaxPixelCount(long long count) {
    gMaxPixelCount.store(count > 0 ? count : kImageSourceDefaultMaxPixelCount);
}

void ImageSource::readHeader() {
    const internal::Bytes bytes(data_);
    if (data_.empty()) {
        status_ = final_ ? ImageSourceStatus::UnexpectedEOF : ImageSourceStatus::ReadingHeader;
        return;
    }
    type_ = internal::sniffImageType(bytes);
    // Every signature is told within its first 12 bytes.
    if (type_ == ImageFileType::Unknown && !final_ && data_.size() < 12) return;
    if (type_ == ImageFileType::Unknown) {
        status_ = ImageSourceStatus::UnknownType;
        return;
    }
    std::optional<ImageProperties> header = readHeaderOf(type_, bytes);
    if (!header && !final_) return;  // more may complete it
    // Reached without a header only when the data is final. A header over the limit is refused
    // even before that, so no partial image is made from it.
    if (!header || !internal::withinPixelLimit(header->pixelWidth, header->pixelHeight, maxPixelCount())) {
        status_ = ImageSourceStatus::InvalidData;
        return;
    }
    properties_ = *header;
    status_ = final_ ? ImageSourceStatus::Complete : ImageSourceStatus::Incomplete;
}

std::string ImageSource::typeIdentifier() const {
    switch (type_) {
        case ImageFileType::JPEG:
            return kUTTypeJPEG;
        case ImageFileType::PNG:
            return kUTTypePNG;
        case ImageFileType::GIF:
            return kUTTypeGIF;
        case ImageFileType::WebP:
            return kUTTypeWebP;
        case ImageFileType::BMP:
            return kUTTypeBMP;
        case ImageFileType::HEIC:
            return kUTTypeHEIC;
        case ImageFileType::HEIF:
            return kUTTypeHEIF;
        case ImageFileType::Unknown:
            break;
    }
    return "";
}

std::optional<ImageProperties> ImageSource::propertiesAtIndex(std::size_t index) const {
    if (index >= count()) return std::nullopt;
    return properties_;
}

namespace {

std::shared_ptr<Bitmap> decode(ImageFileType type, internal::Bytes bytes, long minLongSide) {
    const long long limit = ImageSource::maxPixelCount();
    switch (type) {
        case ImageFileType::JPEG:
            return internal::decodeJPEG(bytes, minLongSide, limit);
        case ImageFileType::PNG:
            return internal::decodePNG(bytes, limit);
        case ImageFileType::GIF:
            return internal::decodeGIF(bytes, limit);
        case ImageFileType::WebP:
            return internal::decodeWebP(bytes, minLongSide, limit);
        case ImageFileType::BMP:
            return internal::decodeBMP(bytes, limit);
        case ImageFileType::HEIC:
        case ImageFileType::HEIF:
            return internal::decodeHEIF(bytes, limit);
        case ImageFileType::Unknown:
            break;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<Bitmap> ImageSource::decodeWhole(long minLongSide, bool forDisplay) const {
    NotedDecode noted;
    // Only this path uses forDisplay; a JPEG held in memory is decoded the same either way.
    if (!path_.empty() && type_ == ImageFileType::JPEG)
        return internal::decodeJPEGFromFile(path_, minLongSide, maxPixelCount(), forDisplay);
    std::vector<std::uint8_t> held;
    return decode(type_, bytes(held), minLongSide);
}

ImagePtr ImageSource::createImageAtIndex(std::size_t index) const {
    return createImage(index, false);
}

ImagePtr ImageSource::createDisplayImageAtIndex(std::size_t index) const {
    return createImage(index, true);
}

ImagePtr ImageSource::createImageAtIndex(std::size_t index, long minLongSide) const {
    return createImage(index, false, std::max(0L, minLongSide));
}

ImagePtr ImageSource::createImage(std::size_t index, bool forDisplay, long minLongSide) const {
    if (index >= count()) return nullptr;
    // Only an incremental source can be Incomplete, so its bytes are in data_ and path_ is empty.
    // minLongSide and forDisplay have no effect on a partial image.
    auto bitmap = status_ == ImageSourceStatus::Incomplete
                      ? internal::decodePartial(type_, internal::Bytes(data_), maxPixelCount())
                      : decodeWhole(minLongSide, forDisplay);
    if (!bitmap) return nullptr;
    return Image::imageWithBitmap(std::move(bitmap), 1, sourceOrientationFromExif(properties_.orientation));
}

// Works out the target size from the header, asks the codec for at least that many pixels, then
// redraws to the exact size where needed. Targets are counted in upright sides.
ImagePtr ImageSource::createThumbnailAtIndex(std::size_t index, double maxPixelSize, bool withTransform,
                                             bool fromImageAlways) const {
    // Written as a negated comparison so that NaN is refused along with sizes below 1.
    if (index >= count() || status_ != ImageSourceStatus::Complete || !(maxPixelSize >= 1)) return nullptr;
    const ImageOrientation orientation =
        withTransform ? sourceOrientationFromExif(properties_.orientation) : ImageOrientation::Up;
    long width = properties_.pixelWidth, height = properties_.pixelHeight;
    std::vector<std::uint8_t> embedded;
    if (!fromImageAlways && type_ == ImageFileType::JPEG) {
        // The EXIF segment comes first and is at most 64 KiB.
        std::vector<std::uint8_t> head;
        if (!path_.empty()) head = readFile(path_, kEmbeddedThumbnailSearch).value_or(std::vector<std::uint8_t>{});
        embedded = internal::exifThumbnail(internal::jpegExifSegment(path_.empty() ? internal::Bytes(data_) : head));
        auto small = embedded.empty() ? std::nullopt : internal::readJPEGHeader(internal::Bytes(embedded));
        if (small) {
            // From here the embedded image sets the size: one of 160 x 120 stays 160 x 120 when
            // 400 is asked, even if the full image is larger.
            width = small->pixelWidth;
            height = small->pixelHeight;
        } else {
            embedded.clear();
        }
    }
    // Must come before the target is worked out, since the redraw below takes its size in upright
    // terms.
    if (sourceSwapsSides(orientation)) std::swap(width, height);
    const long longSide = std::max(width, height);
    long targetWidth = width, targetHeight = height;
    if (longSide > maxPixelSize) {
        // For 4000 x 3000 and a maximum of 200.7, targetLong is 200, the factor 0.05 and the
        // result 200 x 150. A sliver of 5000 x 10 at 100 would round to a height of 0 and is
        // raised to 1.
        const long targetLong = static_cast<long>(std::floor(maxPixelSize));
        const double factor = static_cast<double>(targetLong) / static_cast<double>(longSide);
        if (width >= height) {
            targetWidth = targetLong;
            targetHeight = std::max(1L, std::lround(static_cast<double>(height) * factor));
        } else {
            targetHeight = targetLong;
            targetWidth = std::max(1L, std::lround(static_cast<double>(width) * factor));
        }
    }
    const long wanted = std::max(targetWidth, targetHeight);
    std::shared_ptr<Bitmap> bitmap;
    if (embedded.empty()) {
        bitmap = decodeWhole(wanted);
    } else {
        NotedDecode noted;
        bitmap = internal::decodeJPEG(internal::Bytes(embedded), wanted, maxPixelCount());
    }
    if (!bitmap) return nullptr;
    // The decoded sides are put in upright order for comparing with the target, and are read
    // before the bitmap is moved into the image below.
    const bool rotated = sourceSwapsSides(orientation);
    const long decodedWidth = rotated ? bitmap->height() : bitmap->width();
    const long decodedHeight = rotated ? bitmap->width() : bitmap->height();
    auto decoded = Image::imageWithBitmap(std::move(bitmap), 1, orientation);
    // An image with any other orientation is redrawn even at the right size, because its pixels
    // still have to be turned. An upright one that the codec delivered at the exact size is
    // returned as it is.
    if (orientation == ImageOrientation::Up && decodedWidth == targetWidth && decodedHeight == targetHeight)
        return decoded;
    return redrawImage(*decoded, Size{static_cast<double>(targetWidth), static_cast<double>(targetHeight)}, 1,
                       ImageContentMode::ScaleToFill);
}

namespace {

/// The image's pixels upright, redrawing when its orientation asks for it.
std::shared_ptr<const Bitmap> uprightBitmap(const Image& image) {
    auto bitmap = image.bitmap();
    if (!bitmap || image.imageOrientation() == ImageOrientation::Up) return bitmap;
    long width = bitmap->width(), height = bitmap->height();
    // The size is in pixels and the redraw's scale is 1, so the pixel count stays the same
    // whatever the image's own scale.
    if (sourceSwapsSides(image.imageOrientation())) std::swap(width, height);
    auto upright = redrawImage(image, Size{static_cast<double>(width), static_cast<double>(height)}, 1,
                               ImageContentMode::ScaleToFill, InterpolationQuality::Low);
    return upright ? upright->bitmap() : nullptr;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ImageJPEGRepresentation(const Image& image, double quality) {
    auto bitmap = uprightBitmap(image);
    if (!bitmap) return std::nullopt;
    // NaN is replaced first, because clamp would let it through and lround has no defined result
    // for it.
    const double q = std::clamp(std::isnan(quality) ? 0.0 : quality, 0.0, 1.0);
    // The codec gets 1 to 100: 0.856 becomes 86, and 0 becomes 1.
    return internal::encodeJPEG(*bitmap, std::max(1, static_cast<int>(std::lround(q * 100))));
}

std::optional<std::vector<std::uint8_t>> ImagePNGRepresentation(const Image& image) {
    auto bitmap = uprightBitmap(image);
    if (!bitmap) return std::nullopt;
    return internal::encodePNG(*bitmap);
}

}  // namespace pf
