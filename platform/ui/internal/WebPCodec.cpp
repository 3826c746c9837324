// WebP through libwebp, decoding straight into the bitmap (premultiplied),
// scaled while decoding when asked; the EXIF chunk through the demuxer.

#include <algorithm>
#include <cmath>
#include <cstring>

#include <webp/decode.h>
#include <webp/demux.h>

#include "platform/ui/Bitmap.h"
#include "platform/ui/internal/ImageCodecs.h"

namespace pf::internal {

namespace {

int webpOrientation(Bytes data) {
    WebPData whole{data.data(), data.size()};
    WebPDemuxer* demuxer = WebPDemux(&whole);
    if (!demuxer) return 1;
    int orientation = 1;
    WebPChunkIterator chunk;
    if (WebPDemuxGetChunk(demuxer, "EXIF", 1, &chunk)) {
        orientation = exifOrientation(Bytes(chunk.chunk.bytes, chunk.chunk.size));
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demuxer);
    return orientation;
}

}  // namespace

std::optional<ImageProperties> readWebPHeader(Bytes data) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) return std::nullopt;
    ImageProperties properties;
    properties.pixelWidth = features.width;
    properties.pixelHeight = features.height;
    properties.hasAlpha = features.has_alpha != 0;
    properties.orientation = webpOrientation(data);
    return properties;
}

std::shared_ptr<Bitmap> decodeWebP(Bytes data, long minLongSide, long long maxPixels) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return nullptr;
    if (WebPGetFeatures(data.data(), data.size(), &config.input) != VP8_STATUS_OK) return nullptr;
    const long width = config.input.width, height = config.input.height;
    if (!withinPixelLimit(width, height, maxPixels)) return nullptr;
    long outWidth = width, outHeight = height;
    const long longSide = std::max(width, height);
    if (minLongSide > 0 && minLongSide < longSide) {
        const double factor = static_cast<double>(minLongSide) / static_cast<double>(longSide);
        outWidth = std::max(1L, std::lround(static_cast<double>(width) * factor));
        outHeight = std::max(1L, std::lround(static_cast<double>(height) * factor));
        config.options.use_scaling = 1;
        config.options.scaled_width = static_cast<int>(outWidth);
        config.options.scaled_height = static_cast<int>(outHeight);
    }
    auto bitmap = Bitmap::create(outWidth, outHeight);
    if (!bitmap) return nullptr;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    config.output.colorspace = MODE_bgrA;
#else
    config.output.colorspace = MODE_Argb;
#endif
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = bitmap->data();
    config.output.u.RGBA.stride = static_cast<int>(bitmap->stride());
    config.output.u.RGBA.size = static_cast<std::size_t>(bitmap->stride()) * static_cast<std::size_t>(outHeight);
    const bool ok = WebPDecode(data.data(), data.size(), &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    if (!ok) return nullptr;
    bitmap->setOpaque(!config.input.has_alpha);
    bitmap->setBitmapInfo(
        static_cast<BitmapInfo>(config.input.has_alpha ? ImageAlphaInfo::Last : ImageAlphaInfo::NoneSkipLast));
    return bitmap;
}

std::shared_ptr<Bitmap> decodePartialWebP(Bytes data, long long maxPixels) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) return nullptr;
    if (!withinPixelLimit(features.width, features.height, maxPixels)) return nullptr;
    auto bitmap = Bitmap::create(features.width, features.height);
    if (!bitmap) return nullptr;
    const std::size_t size = static_cast<std::size_t>(bitmap->stride()) * static_cast<std::size_t>(bitmap->height());
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const WEBP_CSP_MODE mode = MODE_bgrA;
#else
    const WEBP_CSP_MODE mode = MODE_Argb;
#endif
    WebPIDecoder* decoder = WebPINewRGB(mode, bitmap->data(), size, static_cast<int>(bitmap->stride()));
    if (!decoder) return nullptr;
    const VP8StatusCode status = WebPIUpdate(decoder, data.data(), data.size());
    int rows = 0;
    if (status == VP8_STATUS_OK || status == VP8_STATUS_SUSPENDED) {
        int width = 0, height = 0, stride = 0;
        if (!WebPIDecGetRGB(decoder, &rows, &width, &height, &stride)) rows = 0;
    }
    WebPIDelete(decoder);
    if (rows <= 0) return nullptr;
    std::shared_ptr<Bitmap> out = bitmap;
    if (rows < bitmap->height()) {
        out = Bitmap::create(bitmap->width(), rows);
        if (!out) return nullptr;
        for (long y = 0; y < rows; ++y)
            std::memcpy(out->row(y), bitmap->row(y), static_cast<std::size_t>(bitmap->width()) * 4);
    }
    out->setOpaque(!features.has_alpha);
    out->setBitmapInfo(
        static_cast<BitmapInfo>(features.has_alpha ? ImageAlphaInfo::Last : ImageAlphaInfo::NoneSkipLast));
    return out;
}

}  // namespace pf::internal
