#pragma once

// Reading and writing image files: JPEG, PNG, GIF (its first frame), WebP,
// BMP and HEIC/HEIF (its primary image, upright), with the EXIF orientation; thumbnails at a largest pixel size,
// decoded small where the codec can (JPEG scales while it decodes); JPEG and
// PNG encoding. A header announcing more pixels than the set limit is
// refused before anything is allocated for the pixels. Bad data (cut short,
// a failed checksum, no image at all) gives no image; nothing is thrown.
//
// A source over a file reads its header only and the bytes when it decodes
// (a JPEG as the decoder goes, so it is never held whole; a WebP file, whose
// EXIF block may follow its pixels, and a HEIF file, whose boxes point
// anywhere in it, are read whole at once). A source over
// data holds the bytes, or, made incremental, the bytes
// that have arrived so far: its size is known once the header is in, and
// image 0 is then made from the rows decoded so far (a progressive JPEG
// gives its whole area, coarser), through each codec's incremental decoder.
//
// Decoded bitmaps carry the bitmap information the codec reports: JPEG no
// alpha with a skipped last byte, PNG no alpha or straight alpha last (and
// 16 bits a component for 16-bit files), GIF straight alpha last, WebP and
// HEIC/HEIF skipped last byte or straight alpha last. HEIC/HEIF shows only
// once its data is complete.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

namespace pf {

class Bitmap;

enum class ImageSourceStatus {
    Complete,
    Incomplete,
    ReadingHeader,
    UnknownType,
    InvalidData,
    UnexpectedEOF,
};

/// HEIC is a HEIF file whose images are HEVC-coded, as phones take photos.
enum class ImageFileType { Unknown, JPEG, PNG, GIF, WebP, BMP, HEIC, HEIF };

/// The type identifiers a source reports.
inline constexpr const char* kUTTypeJPEG = "public.jpeg";
inline constexpr const char* kUTTypePNG = "public.png";
inline constexpr const char* kUTTypeGIF = "com.compuserve.gif";
inline constexpr const char* kUTTypeBMP = "com.microsoft.bmp";
inline constexpr const char* kUTTypeWebP = "org.webmproject.webp";
inline constexpr const char* kUTTypeHEIC = "public.heic";
inline constexpr const char* kUTTypeHEIF = "public.heif";

/// What a header tells, before any pixel is decoded.
struct ImageProperties {
    long pixelWidth = 0;
    long pixelHeight = 0;
    /// EXIF orientation 1 (upright) to 8.
    int orientation = 1;
    bool hasAlpha = false;
};

/// Images whose header announces more pixels than this are refused
/// (64 Mpx: an 8000 x 8000 photo still opens).
inline constexpr long long kImageSourceDefaultMaxPixelCount = 64LL * 1024 * 1024;

/// A file's type and header, read without its pixels.
struct ImageFileHeader {
    ImageFileType type = ImageFileType::Unknown;
    ImageProperties properties;
};

class ImageSource {
public:
    /// None when the file cannot be read.
    static std::shared_ptr<ImageSource> createWithPath(const std::string& path);
    static std::shared_ptr<ImageSource> createWithData(std::vector<std::uint8_t> data);
    /// The header of an image file, read from as little of the file as it
    /// takes (a JPEG's from the file itself, seeking over its other
    /// segments); any pixel count is accepted. None when the file cannot be
    /// read or holds no image header.
    static std::optional<ImageFileHeader> headerOfFile(const std::string& path);
    /// A source without data yet (status ReadingHeader), given its bytes by
    /// `updateData` as they arrive.
    static std::shared_ptr<ImageSource> createIncremental();
    /// All the bytes so far (not only the new ones), and whether they are
    /// all there will be. Ignored on a source made from whole data or after
    /// a final update. Not for use from several threads at once.
    void updateData(std::vector<std::uint8_t> data, bool final);
    bool isIncremental() const { return incremental_; }

    /// Told on the decoding thread when a decode of pixels begins (true) and
    /// ends (false): whole images, thumbnails and crops of file images. For
    /// tests and benchmarks that count the decodes in flight; none by default.
    static void setDecodeObserver(std::function<void(bool began)> observer);
    /// Tells the observer; the decoders' own bracket (internal use).
    static void noteDecode(bool began);

    /// The process-wide pixel limit (a setting; tests lower it).
    static long long maxPixelCount();
    static void setMaxPixelCount(long long count);

    ImageFileType type() const { return type_; }
    /// One of the kUTType identifiers; empty when unknown.
    std::string typeIdentifier() const;
    /// Complete when the header was read and is within the limit (and, for
    /// an incremental source, the data is final); Incomplete when the header
    /// is in and more data is to come; ReadingHeader while it is not;
    /// UnknownType, InvalidData or UnexpectedEOF when the data cannot be an image.
    ImageSourceStatus status() const { return status_; }
    /// The number of images: 1, or 0 when the header cannot be read.
    std::size_t count() const {
        return status_ == ImageSourceStatus::Complete || status_ == ImageSourceStatus::Incomplete ? 1 : 0;
    }
    std::optional<ImageProperties> propertiesAtIndex(std::size_t index) const;

    /// The full image at its stored pixel size, with the file's orientation.
    /// While Incomplete: the rows decoded so far (full width, as many rows
    /// as are in, or the whole area of a progressive or interlaced file),
    /// none before the first row.
    ImagePtr createImageAtIndex(std::size_t index) const;
    /// `createImageAtIndex` for pixels that are only shown: a JPEG file is
    /// decoded with the decoder's fastest settings, a little less exact
    /// (chroma repeated rather than interpolated); other kinds as there.
    ImagePtr createDisplayImageAtIndex(std::size_t index) const;
    /// `createImageAtIndex` decoded small where the codec can, its longer side
    /// never below `minLongSide` pixels: a JPEG at the smallest of its
    /// decoder's scales (M/8) that holds it, so the full pixels are never
    /// made; a WebP scaled to it; other kinds, and any image already within
    /// it, at their stored size. The file's orientation is kept, not applied.
    ImagePtr createImageAtIndex(std::size_t index, long minLongSide) const;
    /// An upright image (the orientation applied, unless `withTransform` is
    /// false) whose longer side is at most `maxPixelSize`; never enlarged.
    /// Made from the full image, or, with `fromImageAlways` false, from the
    /// small image a JPEG's EXIF block holds when it holds one. None until
    /// the data is complete.
    ImagePtr createThumbnailAtIndex(std::size_t index, double maxPixelSize, bool withTransform = true,
                                    bool fromImageAlways = true) const;

private:
    explicit ImageSource(std::vector<std::uint8_t> data);
    void readHeader();

    /// The bytes to decode: the source's own, or the file's, read now into `held`.
    std::span<const std::uint8_t> bytes(std::vector<std::uint8_t>& held) const;
    std::shared_ptr<Bitmap> decodeWhole(long minLongSide, bool forDisplay = false) const;
    ImagePtr createImage(std::size_t index, bool forDisplay, long minLongSide = 0) const;

    std::vector<std::uint8_t> data_;
    /// Set for a source over a file whose bytes are read when decoding.
    std::string path_;
    bool incremental_ = false;
    bool final_ = true;
    ImageFileType type_ = ImageFileType::Unknown;
    ImageSourceStatus status_ = ImageSourceStatus::ReadingHeader;
    ImageProperties properties_;
};

/// The image as JPEG at a quality from 0 to 1, upright; alpha is dropped
/// (over black, as the premultiplied pixels stand). None without pixels.
std::optional<std::vector<std::uint8_t>> ImageJPEGRepresentation(const Image& image, double quality);
/// The image as PNG, upright, with its alpha. None without pixels.
std::optional<std::vector<std::uint8_t>> ImagePNGRepresentation(const Image& image);

/// How a redraw places the image in the new size.
enum class ImageContentMode {
    /// Both sides to the size, shape lost.
    ScaleToFill,
    /// Shape kept, inside the size, centred, the rest transparent.
    AspectFit,
    /// Shape kept, covering the size, the overhang cut equally from both sides.
    AspectFill,
};

enum class InterpolationQuality { Low, High };

/// The image redrawn upright into a bitmap of `size` points at `scale`
/// (pixels: the size times the scale, rounded, at least 1). None without pixels.
ImagePtr redrawImage(const Image& image, Size size, double scale, ImageContentMode mode,
                     InterpolationQuality quality = InterpolationQuality::High);

}  // namespace pf
