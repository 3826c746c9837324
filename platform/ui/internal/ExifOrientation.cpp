// The orientation tag of an EXIF block, through libexif.

#include <cstring>
#include <vector>

#include <libexif/exif-data.h>

#include "platform/ui/internal/ImageCodecs.h"

namespace pf::internal {

int exifOrientation(Bytes exif) {
    static const unsigned char kHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    // libexif wants the "Exif" header before the TIFF data (PNG and WebP
    // chunks may hold the TIFF data alone).
    std::vector<unsigned char> block;
    if (exif.size() < sizeof kHeader || std::memcmp(exif.data(), kHeader, sizeof kHeader) != 0)
        block.assign(kHeader, kHeader + sizeof kHeader);
    block.insert(block.end(), exif.begin(), exif.end());
    if (block.size() > 0xFFFFFFu) return 1;
    ExifData* data = exif_data_new_from_data(block.data(), static_cast<unsigned int>(block.size()));
    if (!data) return 1;
    int orientation = 1;
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data && entry->size >= 2) {
        const int value = exif_get_short(entry->data, exif_data_get_byte_order(data));
        if (value >= 1 && value <= 8) orientation = value;
    }
    exif_data_unref(data);
    return orientation;
}

}  // namespace pf::internal
