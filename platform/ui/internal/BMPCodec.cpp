// BMP by hand: the file and information headers (core, 40-byte and the
// larger ones with masks), uncompressed rows of 1, 4, 8, 16, 24 or 32 bits
// and bit-field masks. Run-length files give no image. Every offset and row
// is checked against the bytes there are before it is read.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/ui/Bitmap.h"
#include "platform/ui/internal/ImageCodecs.h"

namespace pf::internal {

namespace {

constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionBitFields = 3;
constexpr std::uint32_t kCompressionAlphaBitFields = 6;
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kInfoHeaderSize = 40;

// Built byte by byte, so it depends on neither the host's byte order nor alignment. The caller
// makes sure the bytes are there.
std::uint32_t le16(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8);
}
std::uint32_t le32(const std::uint8_t* p) {
    return le16(p) | (le16(p + 2) << 16);
}

// What decoding needs from either header form. An alpha mask of zero means the file has no alpha.
struct Header {
    long width = 0;
    long height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = kCompressionNone;
    std::size_t pixelOffset = 0;
    std::size_t paletteOffset = 0;
    std::size_t paletteEntrySize = 4;
    std::size_t paletteCount = 0;
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
};

// Reads and checks the headers only; whether palette and pixels fit in the data is checked by
// decodeBMP.
std::optional<Header> parseHeader(Bytes data) {
    // 14 bytes of file header and the 4 that give the size of the next one, so 18 are needed
    // before either is read.
    if (data.size() < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
    Header h;
    h.pixelOffset = le32(data.data() + 10);
    const std::size_t infoSize = le32(data.data() + kFileHeaderSize);
    const std::uint8_t* info = data.data() + kFileHeaderSize;
    if (infoSize < kCoreHeaderSize || data.size() - kFileHeaderSize < infoSize) return std::nullopt;
    // Wider than the field, so that the lowest 32-bit value, -2147483648, can be negated.
    long long height = 0;
    // The core header has unsigned 16-bit sizes, no compression field and palette entries of three
    // bytes.
    if (infoSize == kCoreHeaderSize) {
        h.width = le16(info + 4);
        height = le16(info + 6);
        h.bitsPerPixel = static_cast<int>(le16(info + 10));
        h.paletteEntrySize = 3;
    } else {
        // Sizes from 13 to 39 fit neither form and are refused.
        if (infoSize < kInfoHeaderSize) return std::nullopt;
        h.width = static_cast<std::int32_t>(le32(info + 4));
        height = static_cast<std::int32_t>(le32(info + 8));
        h.bitsPerPixel = static_cast<int>(le16(info + 14));
        h.compression = le32(info + 16);
        h.paletteCount = le32(info + 32);
        if (h.compression == kCompressionBitFields || h.compression == kCompressionAlphaBitFields) {
            // The masks follow a 40-byte header, or sit inside a larger one.
            const std::size_t count = h.compression == kCompressionAlphaBitFields ? 4 : 3;
            // 14 + 40 = 54 in both cases, because the larger headers keep their masks right after
            // the first 40 bytes.
            const std::size_t at = kFileHeaderSize + kInfoHeaderSize;
            if (data.size() < at + count * 4) return std::nullopt;
            for (std::size_t i = 0; i < count; ++i) h.masks[i] = le32(data.data() + at + i * 4);
            // The alpha mask occupies bytes 66 to 69. A header of 56 bytes ends at 14 + 56 = 70,
            // and it was checked above to lie within the data.
            if (infoSize >= 56 && count == 3) h.masks[3] = le32(data.data() + at + 12);
        }
    }
    // A negative height means the rows are stored from the top down; otherwise the bottom row
    // comes first.
    h.topDown = height < 0;
    h.height = static_cast<long>(height < 0 ? -height : height);
    h.paletteOffset = kFileHeaderSize + infoSize;
    // With a 40-byte header the masks stand between it and the palette: three of 4 bytes make 12,
    // four make 16.
    if (h.compression == kCompressionBitFields && infoSize == kInfoHeaderSize) h.paletteOffset += 12;
    if (h.compression == kCompressionAlphaBitFields && infoSize == kInfoHeaderSize) h.paletteOffset += 16;
    if (h.width <= 0 || h.height <= 0) return std::nullopt;
    switch (h.bitsPerPixel) {
        case 1:
        case 4:
        case 8:
            if (h.compression != kCompressionNone) return std::nullopt;
            // Zero stands for a full palette, and a count too large for the depth is treated the
            // same way: at 4 bits, 0 or 300 becomes 16.
            if (h.paletteCount == 0 || h.paletteCount > (1u << h.bitsPerPixel))
                h.paletteCount = std::size_t{1} << h.bitsPerPixel;
            break;
        case 16:
        case 24:
        case 32:
            if (h.compression != kCompressionNone && h.compression != kCompressionBitFields &&
                h.compression != kCompressionAlphaBitFields)
                return std::nullopt;
            if (h.bitsPerPixel == 24 && h.compression != kCompressionNone) return std::nullopt;
            // Without masks of its own, a 16-bit pixel has five bits for each colour, and a 32-bit
            // pixel's top byte is ignored.
            if (h.compression == kCompressionNone) {
                if (h.bitsPerPixel == 16)
                    h.masks = {0x7C00, 0x03E0, 0x001F, 0};
                else
                    h.masks = {0xFF0000, 0x00FF00, 0x0000FF, 0};
            }
            break;
        default:
            return std::nullopt;
    }
    return h;
}

/// A masked field scaled to 8 bits.
std::uint32_t field(std::uint32_t value, std::uint32_t mask) {
    // An absent field counts as full.
    if (mask == 0) return 255;
    // For mask 0x7C00 and value 0x4000 the shift is 10, the width 5 bits, v is 16 and max is 31,
    // giving (16 * 255 + 15) / 31 = 132.
    const int shift = std::countr_zero(mask);
    const int bits = std::bit_width(mask >> shift);
    const std::uint32_t v = (value & mask) >> shift;
    // Shifting a 32-bit value by 32 is undefined, so a mask that wide has its own case. The
    // product below is taken in 64 bits for the same large fields.
    const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    return max == 0 ? 0 : static_cast<std::uint32_t>((static_cast<std::uint64_t>(v) * 255 + max / 2) / max);
}

// Packs alpha into the top byte, then red, green and blue, with the colours scaled by alpha and
// rounded: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
std::uint32_t premultiplied(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    if (a == 255) return 0xFF000000u | (r << 16) | (g << 8) | b;
    r = (r * a + 127) / 255, g = (g * a + 127) / 255, b = (b * a + 127) / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

// Never looks at the pixels, so it can succeed on a file that decodeBMP rejects as cut short.
std::optional<ImageProperties> readBMPHeader(Bytes data) {
    auto header = parseHeader(data);
    if (!header) return std::nullopt;
    ImageProperties properties;
    properties.pixelWidth = header->width;
    properties.pixelHeight = header->height;
    properties.hasAlpha = header->masks[3] != 0;
    return properties;
}

std::shared_ptr<Bitmap> decodeBMP(Bytes data, long long maxPixels) {
    auto parsed = parseHeader(data);
    // The limit is applied before the bitmap is created, so a small file claiming a huge size
    // costs no memory.
    if (!parsed || !withinPixelLimit(parsed->width, parsed->height, maxPixels)) return nullptr;
    const Header& h = *parsed;
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, which take 12
    // bytes.
    const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(h.width) * h.bitsPerPixel + 31) / 32) * 4;
    // Divides instead of multiplying rows by height, so huge sizes can't overflow. rowBytes is not
    // zero, because the width is at least 1.
    if (h.pixelOffset > data.size() || (data.size() - h.pixelOffset) / rowBytes < static_cast<std::uint64_t>(h.height))
        return nullptr;  // cut short
    std::vector<std::uint32_t> palette;
    if (h.bitsPerPixel <= 8) {
        if (h.paletteOffset > data.size() || (data.size() - h.paletteOffset) / h.paletteEntrySize < h.paletteCount)
            return nullptr;
        for (std::size_t i = 0; i < h.paletteCount; ++i) {
            const std::uint8_t* e = data.data() + h.paletteOffset + i * h.paletteEntrySize;
            // Entries are stored blue, green, red. The fourth byte of the longer form is ignored
            // and each colour is made opaque.
            palette.push_back(0xFF000000u | (std::uint32_t{e[2]} << 16) | (std::uint32_t{e[1]} << 8) | e[0]);
        }
    }
    auto bitmap = Bitmap::create(h.width, h.height);
    if (!bitmap) return nullptr;
    const bool alpha = h.masks[3] != 0;
    bool opaque = true;
    for (long y = 0; y < h.height; ++y) {
        const std::uint8_t* in = data.data() + h.pixelOffset + static_cast<std::size_t>(y) * rowBytes;
        // In a bottom-up file of 10 rows, the first one stored becomes row 9.
        std::uint32_t* out = bitmap->row(h.topDown ? y : h.height - 1 - y);
        for (long x = 0; x < h.width; ++x) {
            std::uint32_t word = 0;
            switch (h.bitsPerPixel) {
                case 1:
                case 4:
                case 8: {
                    const long bit = x * h.bitsPerPixel;
                    const std::uint32_t byte = in[bit / 8];
                    // The leftmost pixel sits in the highest bits. At 4 bits, pixel 0 has shift 4
                    // and pixel 1 shift 0, both in the first byte.
                    const int shift = 8 - h.bitsPerPixel - static_cast<int>(bit % 8);
                    const std::uint32_t index = (byte >> shift) & ((1u << h.bitsPerPixel) - 1);
                    // The palette may be shorter than the depth allows; an index past its end
                    // gives opaque black.
                    out[x] = index < palette.size() ? palette[index] : 0xFF000000u;
                    continue;
                }
                case 16:
                    word = le16(in + x * 2);
                    break;
                case 24:
                    out[x] = 0xFF000000u | (std::uint32_t{in[x * 3 + 2]} << 16) | (std::uint32_t{in[x * 3 + 1]} << 8) |
                             in[x * 3];
                    continue;
                default:
                    word = le32(in + x * 4);
                    break;
            }
            const std::uint32_t a = alpha ? field(word, h.masks[3]) : 255;
            // One pixel that isn't fully opaque is enough to clear this for the whole bitmap.
            if (a != 255) opaque = false;
            out[x] = premultiplied(field(word, h.masks[0]), field(word, h.masks[1]), field(word, h.masks[2]), a);
        }
    }
    bitmap->setOpaque(opaque);
    // Depends on the file having an alpha mask and not on its pixels, so an image can be marked
    // opaque and still report alpha here.
    bitmap->setBitmapInfo(static_cast<BitmapInfo>(alpha ? ImageAlphaInfo::Last : ImageAlphaInfo::NoneSkipLast));
    return bitmap;
}

}  // namespace pf::internal
