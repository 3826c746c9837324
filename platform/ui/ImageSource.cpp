#include "platform/ui/ImageSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/ui/Bitmap.h"
#include "platform/ui/internal/ImageCodecs.h"

namespace pf {

namespace {

std::atomic<long long> gMaxPixelCount{kImageSourceDefaultMaxPixelCount};

ImageOrientation orientationFromExif(int exif) {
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

bool swapsSides(ImageOrientation orientation) {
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
        return data.size() >= at + n && std::memcmp(data.data() + at, magic, n) == 0;
    };
    if (startsWith("\xFF\xD8\xFF", 3)) return ImageFileType::JPEG;
    if (startsWith("\x89PNG\r\n\x1A\n", 8)) return ImageFileType::PNG;
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6)) return ImageFileType::GIF;
    if (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8)) return ImageFileType::WebP;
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
        case ImageFileType::Unknown:
            break;
    }
    return nullptr;
}

}  // namespace internal

std::shared_ptr<ImageSource> ImageSource::createWithPath(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return nullptr;
    return createWithData(std::move(data));
}

std::shared_ptr<ImageSource> ImageSource::createWithData(std::vector<std::uint8_t> data) {
    std::shared_ptr<ImageSource> source(new ImageSource(std::move(data)));
    source->readHeader();
    return source;
}

std::shared_ptr<ImageSource> ImageSource::createIncremental() {
    std::shared_ptr<ImageSource> source(new ImageSource({}));
    source->incremental_ = true;
    source->final_ = false;
    return source;
}

void ImageSource::updateData(std::vector<std::uint8_t> data, bool final) {
    if (!incremental_ || final_) return;
    data_ = std::move(data);
    final_ = final;
    // The header is read until it is in, and once more with the final data
    // (a WebP file keeps its EXIF block after the pixels).
    if (status_ == ImageSourceStatus::Incomplete && !final_) return;
    status_ = ImageSourceStatus::ReadingHeader;
    readHeader();
}

ImageSource::ImageSource(std::vector<std::uint8_t> data) : data_(std::move(data)) {}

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
    std::optional<ImageProperties> header;
    switch (type_) {
        case ImageFileType::JPEG:
            header = internal::readJPEGHeader(bytes);
            break;
        case ImageFileType::PNG:
            header = internal::readPNGHeader(bytes);
            break;
        case ImageFileType::GIF:
            header = internal::readGIFHeader(bytes);
            break;
        case ImageFileType::WebP:
            header = internal::readWebPHeader(bytes);
            break;
        case ImageFileType::Unknown:
            status_ = ImageSourceStatus::UnknownType;
            return;
    }
    if (!header && !final_) return;  // more may complete it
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
            return "public.jpeg";
        case ImageFileType::PNG:
            return "public.png";
        case ImageFileType::GIF:
            return "com.compuserve.gif";
        case ImageFileType::WebP:
            return "org.webmproject.webp";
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
        case ImageFileType::Unknown:
            break;
    }
    return nullptr;
}

}  // namespace

ImagePtr ImageSource::createImageAtIndex(std::size_t index) const {
    if (index >= count()) return nullptr;
    auto bitmap = status_ == ImageSourceStatus::Incomplete
                      ? internal::decodePartial(type_, internal::Bytes(data_), maxPixelCount())
                      : decode(type_, internal::Bytes(data_), 0);
    if (!bitmap) return nullptr;
    return Image::imageWithBitmap(std::move(bitmap), 1, orientationFromExif(properties_.orientation));
}

ImagePtr ImageSource::createThumbnailAtIndex(std::size_t index, double maxPixelSize, bool withTransform) const {
    if (index >= count() || status_ != ImageSourceStatus::Complete || !(maxPixelSize >= 1)) return nullptr;
    const ImageOrientation orientation =
        withTransform ? orientationFromExif(properties_.orientation) : ImageOrientation::Up;
    long width = properties_.pixelWidth, height = properties_.pixelHeight;
    if (swapsSides(orientation)) std::swap(width, height);
    const long longSide = std::max(width, height);
    long targetWidth = width, targetHeight = height;
    if (longSide > maxPixelSize) {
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
    auto bitmap = decode(type_, internal::Bytes(data_), std::max(targetWidth, targetHeight));
    if (!bitmap) return nullptr;
    const bool rotated = swapsSides(orientation);
    const long decodedWidth = rotated ? bitmap->height() : bitmap->width();
    const long decodedHeight = rotated ? bitmap->width() : bitmap->height();
    auto decoded = Image::imageWithBitmap(std::move(bitmap), 1, orientation);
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
    if (swapsSides(image.imageOrientation())) std::swap(width, height);
    auto upright = redrawImage(image, Size{static_cast<double>(width), static_cast<double>(height)}, 1,
                               ImageContentMode::ScaleToFill, InterpolationQuality::Low);
    return upright ? upright->bitmap() : nullptr;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ImageJPEGRepresentation(const Image& image, double quality) {
    auto bitmap = uprightBitmap(image);
    if (!bitmap) return std::nullopt;
    const double q = std::clamp(std::isnan(quality) ? 0.0 : quality, 0.0, 1.0);
    return internal::encodeJPEG(*bitmap, std::max(1, static_cast<int>(std::lround(q * 100))));
}

std::optional<std::vector<std::uint8_t>> ImagePNGRepresentation(const Image& image) {
    auto bitmap = uprightBitmap(image);
    if (!bitmap) return std::nullopt;
    return internal::encodePNG(*bitmap);
}

}  // namespace pf
