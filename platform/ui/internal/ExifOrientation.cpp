// The orientation tag of an EXIF block, through libexif.

#include <cstring>
#include <vector>

#include <libexif/exif-data.h>

#include "platform/ui/internal/ImageCodecs.h"

namespace pf::internal {

// Gives 1, the upright orientation, whenever the block is missing, unreadable, or holds no usable
// value, so callers need no separate failure case.
int exifOrientation(Bytes exif) {
    static const unsigned char kHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    // libexif wants the "Exif" header before the TIFF data (PNG and WebP
    // chunks may hold the TIFF data alone).
    std::vector<unsigned char> block;
    if (exif.size() < sizeof kHeader || std::memcmp(exif.data(), kHeader, sizeof kHeader) != 0)
        block.assign(kHeader, kHeader + sizeof kHeader);
    block.insert(block.end(), exif.begin(), exif.end());
    // Checked before the size is narrowed to the `unsigned int` that libexif takes.
    if (block.size() > 0xFFFFFFu) return 1;
    ExifData* data = exif_data_new_from_data(block.data(), static_cast<unsigned int>(block.size()));
    if (!data) return 1;
    int orientation = 1;
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // The format and size are tested first because `exif_get_short` reads two bytes without
    // knowing how many the entry holds.
    if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data && entry->size >= 2) {
        // The TIFF data states its own byte order: the bytes 00 06 are orientation 6 in a
        // big-endian block, while a little-endian one stores 06 00.
        const int value = exif_get_short(entry->data, exif_data_get_byte_order(data));
        if (value >= 1 && value <= 8) orientation = value;
    }
    exif_data_unref(data);
    return orientation;
}

std::vector<std::uint8_t> exifThumbnail(Bytes exif) {
    static const unsigned char kHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    std::vector<unsigned char> block;
    if (exif.size() < sizeof kHeader || std::memcmp(exif.data(), kHeader, sizeof kHeader) != 0)
        block.assign(kHeader, kHeader + sizeof kHeader);
    block.insert(block.end(), exif.begin(), exif.end());
    if (block.size() > 0xFFFFFFu) return {};
    ExifData* data = exif_data_new_from_data(block.data(), static_cast<unsigned int>(block.size()));
    if (!data) return {};
    std::vector<std::uint8_t> thumbnail;
    // Copied out before the unref below, which frees libexif's buffer.
    if (data->data && data->size > 0) thumbnail.assign(data->data, data->data + data->size);
    exif_data_unref(data);
    return thumbnail;
}

// The result starts at the "Exif" header, so the two functions above take it without adding
// another. It is empty when the data is no JPEG or has no such segment.
Bytes jpegExifSegment(Bytes jpeg) {
    static const unsigned char kHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return {};
    std::size_t at = 2;
    // Segments up to the frame header; the first APP1 that is EXIF.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const std::uint8_t marker = jpeg[at + 1];
        // These markers stand alone, with no length field to read.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;
        // Big-endian, and it counts its own two bytes: 00 10 means 16, so 14 bytes of payload, and
        // the next marker is 18 bytes on.
        const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
        if (length < 2 || length > jpeg.size() - at - 2) break;
        if (marker == 0xE1 && length - 2 >= sizeof kHeader &&
            std::memcmp(jpeg.data() + at + 4, kHeader, sizeof kHeader) == 0)
            return jpeg.subspan(at + 4, length - 2);
        at += 2 + length;
    }
    return {};
}

}  // namespace pf::internal
