// HEIC/HEIF photos through libheif: the primary image, decoded whole to
// interleaved RGBA and premultiplied into the bitmap. libheif turns the image
// as its rotation and mirror boxes say, so what it gives is upright; the EXIF
// orientation a phone also writes describes the same turn and is not applied
// again.

#include <libheif/heif.h>

#include <cstdint>
#include <cstring>

#include "platform/ui/Bitmap.h"
#include "platform/ui/internal/ImageCodecs.h"

namespace pf::internal {

namespace {

// Sides past which libheif itself refuses an image (our pixel limit is checked too).
constexpr int kHEIFMaxSide = 1 << 15;

void heifInitOnce() {
    // Loads the decoders once for the process; never undone, as other
    // threads may be decoding while the process ends.
    static const bool ready = [] {
        (void)heif_init(nullptr);
        return true;
    }();
    (void)ready;
}

/// A file's context and primary image, freed together.
class HEIFPrimary {
public:
    explicit HEIFPrimary(Bytes data) {
        heifInitOnce();
        if (data.size() < 12 || data.size() > static_cast<std::size_t>(INT32_MAX)) return;
        context_ = heif_context_alloc();
        if (!context_) return;
        heif_context_set_maximum_image_size_limit(context_, kHEIFMaxSide);
        if (heif_context_read_from_memory_without_copy(context_, data.data(), data.size(), nullptr).code !=
            heif_error_Ok)
            return;
        if (heif_context_get_primary_image_handle(context_, &handle_).code != heif_error_Ok) handle_ = nullptr;
    }
    ~HEIFPrimary() {
        if (handle_) heif_image_handle_release(handle_);
        if (context_) heif_context_free(context_);
    }
    HEIFPrimary(const HEIFPrimary&) = delete;
    HEIFPrimary& operator=(const HEIFPrimary&) = delete;

    heif_image_handle* handle() const { return handle_; }

private:
    heif_context* context_ = nullptr;
    heif_image_handle* handle_ = nullptr;
};

}  // namespace

bool isHEIFBrand(Bytes data, bool* hevc) {
    if (data.size() < 12 || std::memcmp(data.data() + 4, "ftyp", 4) != 0) return false;
    const char* brand = reinterpret_cast<const char*>(data.data() + 8);
    for (const char* b : {"heic", "heix", "heim", "heis", "hevc", "hevx"}) {
        if (std::memcmp(brand, b, 4) == 0) {
            if (hevc) *hevc = true;
            return true;
        }
    }
    for (const char* b : {"mif1", "msf1"}) {
        if (std::memcmp(brand, b, 4) == 0) {
            if (hevc) *hevc = false;
            return true;
        }
    }
    return false;
}

std::optional<ImageProperties> readHEIFHeader(Bytes data) {
    const HEIFPrimary primary(data);
    if (!primary.handle()) return std::nullopt;
    ImageProperties properties;
    properties.pixelWidth = heif_image_handle_get_width(primary.handle());
    properties.pixelHeight = heif_image_handle_get_height(primary.handle());
    properties.hasAlpha = heif_image_handle_has_alpha_channel(primary.handle()) != 0;
    properties.orientation = 1;
    if (properties.pixelWidth <= 0 || properties.pixelHeight <= 0) return std::nullopt;
    return properties;
}

std::shared_ptr<Bitmap> decodeHEIF(Bytes data, long long maxPixels) {
    const HEIFPrimary primary(data);
    if (!primary.handle()) return nullptr;
    if (!withinPixelLimit(heif_image_handle_get_width(primary.handle()), heif_image_handle_get_height(primary.handle()),
                          maxPixels))
        return nullptr;
    const bool alpha = heif_image_handle_has_alpha_channel(primary.handle()) != 0;
    heif_image* image = nullptr;
    heif_decoding_options* options = heif_decoding_options_alloc();
    if (!options) return nullptr;
    // Photos of 10 bits a component (HDR) come as 8: bitmaps hold no more.
    options->convert_hdr_to_8bit = 1;
    const heif_error decoded =
        heif_decode_image(primary.handle(), &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options);
    heif_decoding_options_free(options);
    if (decoded.code != heif_error_Ok || !image) return nullptr;
    std::shared_ptr<Bitmap> bitmap;
    const int width = heif_image_get_width(image, heif_channel_interleaved);
    const int height = heif_image_get_height(image, heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* pixels = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    if (pixels && withinPixelLimit(width, height, maxPixels) && stride >= width * 4)
        bitmap = Bitmap::createForOverwrite(width, height);
    if (bitmap) {
        for (long y = 0; y < height; ++y) {
            const std::uint8_t* in = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
            std::uint32_t* out = bitmap->row(y);
            for (long x = 0; x < width; ++x, in += 4) {
                const std::uint32_t a = alpha ? in[3] : 255;
                const std::uint32_t r = in[0] * a / 255, g = in[1] * a / 255, b = in[2] * a / 255;
                out[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
        bitmap->setOpaque(!alpha);
        bitmap->setBitmapInfo(static_cast<BitmapInfo>(alpha ? ImageAlphaInfo::Last : ImageAlphaInfo::NoneSkipLast));
    }
    heif_image_release(image);
    return bitmap;
}

}  // namespace pf::internal
