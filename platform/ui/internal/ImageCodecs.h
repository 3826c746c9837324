#pragma once

// The codecs under ImageSource: one header reader and one decoder per file
// type, over a complete byte buffer. Each checks what it reads against the
// pixel limit before it allocates, and turns every library error into "no
// result". Not part of the platform's interface.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/ImageSource.h"

namespace pf {
class Bitmap;
}

namespace pf::internal {

using Bytes = std::span<const std::uint8_t>;

ImageFileType sniffImageType(Bytes data);

/// Header facts; none for a header that cannot be read.
std::optional<ImageProperties> readJPEGHeader(Bytes data);
std::optional<ImageProperties> readPNGHeader(Bytes data);
std::optional<ImageProperties> readGIFHeader(Bytes data);
std::optional<ImageProperties> readWebPHeader(Bytes data);
std::optional<ImageProperties> readBMPHeader(Bytes data);
/// HEIC/HEIF: the primary image's size as shown (its rotation applied), orientation 1.
std::optional<ImageProperties> readHEIFHeader(Bytes data);
/// Whether the bytes start with the file-type box of a HEIF file; `hevc`
/// tells a HEVC-coded (HEIC) brand from a plain HEIF one.
bool isHEIFBrand(Bytes data, bool* hevc = nullptr);

/// Decoders. `minLongSide` > 0 lets a codec that can scale while decoding
/// stop at a size whose longer side is still at least that; 0 decodes at
/// full size. Null on any error, including data cut short.
std::shared_ptr<Bitmap> decodeJPEG(Bytes data, long minLongSide, long long maxPixels);
std::shared_ptr<Bitmap> decodePNG(Bytes data, long long maxPixels);
std::shared_ptr<Bitmap> decodeGIF(Bytes data, long long maxPixels);
std::shared_ptr<Bitmap> decodeWebP(Bytes data, long minLongSide, long long maxPixels);
std::shared_ptr<Bitmap> decodeBMP(Bytes data, long long maxPixels);
/// The primary image, upright; always at full size.
std::shared_ptr<Bitmap> decodeHEIF(Bytes data, long long maxPixels);

/// A JPEG file's header read from the file itself (markers before the frame
/// are seeked over), with no pixel limit; none when it is no JPEG.
std::optional<ImageProperties> readJPEGHeaderFromFile(const std::string& path);
/// `decodeJPEG` reading from the file as it goes. `forDisplay` trades a
/// little exactness for speed (pixels only ever shown, never stored again).
std::shared_ptr<Bitmap> decodeJPEGFromFile(const std::string& path, long minLongSide, long long maxPixels,
                                           bool forDisplay = false);
/// Rows [firstRow, firstRow + rowCount) of a JPEG file at full width (cut
/// at the image's bottom), read from the file: rows above are skipped,
/// rows below never read. Null when the band is empty or past the limit.
std::shared_ptr<Bitmap> decodeJPEGRowsFromFile(const std::string& path, long firstRow, long rowCount,
                                               long long maxPixels);

/// Incremental decoders over the bytes that have arrived: the rows decoded
/// so far (full width; the bitmap as high as the rows that are in, or the
/// whole area when the file is progressive or interlaced), null before the
/// first row or on an error.
std::shared_ptr<Bitmap> decodePartialJPEG(Bytes data, long long maxPixels);
std::shared_ptr<Bitmap> decodePartialPNG(Bytes data, long long maxPixels);
std::shared_ptr<Bitmap> decodePartialGIF(Bytes data, long long maxPixels);
std::shared_ptr<Bitmap> decodePartialWebP(Bytes data, long long maxPixels);
std::shared_ptr<Bitmap> decodePartial(ImageFileType type, Bytes data, long long maxPixels);

/// The orientation (1 to 8) of an EXIF block (starting "Exif\0\0" or with
/// the TIFF header); 1 when it has none.
int exifOrientation(Bytes exif);
/// The thumbnail an EXIF block holds (JPEG bytes), empty when it holds none.
std::vector<std::uint8_t> exifThumbnail(Bytes exif);
/// The EXIF block of a JPEG's first APP1 "Exif" segment, empty when there is none.
Bytes jpegExifSegment(Bytes jpeg);

std::optional<std::vector<std::uint8_t>> encodeJPEG(const Bitmap& bitmap, int quality);
/// The part of `bitmap` at `left`, `top` (pixels) of the size given; none when it does not lie inside.
std::optional<std::vector<std::uint8_t>> encodeJPEGPart(const Bitmap& bitmap, long left, long top, long width,
                                                        long height, int quality);
std::optional<std::vector<std::uint8_t>> encodePNG(const Bitmap& bitmap);
/// An opaque bitmap as an RGB PNG at zlib `level` (0 to 9) without row
/// filters: the screen's frames, where time counts more than size.
std::optional<std::vector<std::uint8_t>> encodeFramePNG(const Bitmap& bitmap, int level);

/// Whether width x height stays within the limit (and both are positive).
bool withinPixelLimit(long long width, long long height, long long maxPixels);

}  // namespace pf::internal
