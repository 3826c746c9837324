/*
 * Blurs an image, then changes its saturation and lays a tint over it, working on premultiplied
 * 32-bit pixels in two buffers. The blur alternates box averages along rows and columns, reading
 * one buffer while writing the other. The colour step then goes pixel by pixel and leaves alpha as
 * the blur made it. The result is a new, upright image with the input's point size and scale.
 */
#include "platform/ui/ImageEffects.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"

namespace pf {

namespace {

/// One box pass along rows (or, transposed, columns) of premultiplied words;
/// the edges repeat.
void boxPass(const std::vector<std::uint32_t>& in, std::vector<std::uint32_t>& out, long width, long height, long box,
             bool vertical) {
    // The window spans half on either side of a pixel, so box must be odd for the sum to hold
    // exactly box samples. in and out must be different buffers, as samples already passed are
    // read again when they leave the window.
    const long half = box / 2;
    const long lines = vertical ? width : height, length = vertical ? height : width;
    auto at = [&](long line, long i) -> std::size_t {
        i = std::clamp(i, 0L, length - 1);
        return vertical ? static_cast<std::size_t>(i * width + line) : static_cast<std::size_t>(line * width + i);
    };
    for (long line = 0; line < lines; ++line) {
        long sum[4] = {0, 0, 0, 0};
        for (long i = -half; i <= half; ++i) {
            const std::uint32_t p = in[at(line, i)];
            for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
        // The sum slides along, so the cost does not grow with box. For values 10, 20, 40 and box
        // 3, the first sum is 10 + 10 + 20 = 40 and gives 13; then 40 enters, 10 leaves, and 70
        // gives 23.
        for (long i = 0; i < length; ++i) {
            std::uint32_t word = 0;
            for (int c = 0; c < 4; ++c) word |= static_cast<std::uint32_t>((sum[c] + box / 2) / box) << (8 * c);
            out[at(line, i)] = word;
            const std::uint32_t leaving = in[at(line, i - half)], entering = in[at(line, i + half + 1)];
            for (int c = 0; c < 4; ++c)
                sum[c] +=
                    static_cast<long>((entering >> (8 * c)) & 0xFF) - static_cast<long>((leaving >> (8 * c)) & 0xFF);
        }
    }
}

std::uint32_t clampByte(double v, std::uint32_t max) {
    return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, static_cast<long>(max)));
}

}  // namespace

std::shared_ptr<Image> applyBlurWithRadius(const Image& image, double radius, const Color* tintColor,
                                           double saturationDeltaFactor) {
    if (!image.bitmap()) return nullptr;
    // The passes treat stored rows as rows on screen, so a turned image is redrawn upright first.
    auto upright = image.imageOrientation() == ImageOrientation::Up
                       ? Image::imageWithBitmap(image.bitmap(), image.size(), image.scale())
                       : redrawImage(image, image.size(), image.scale(), ImageContentMode::ScaleToFill);
    if (!upright) return nullptr;
    auto source = upright->bitmap();
    const long width = source->width(), height = source->height();
    std::vector<std::uint32_t> a(static_cast<std::size_t>(width * height)), b(a.size());
    for (long y = 0; y < height; ++y) std::copy_n(source->row(y), width, a.begin() + y * width);

    // Three box passes each way come within a few percent of a Gaussian.
    const double pixels = radius * image.scale();
    if (std::isfinite(pixels) && pixels >= 1) {
        // Radius 10 at scale 2 is 20 pixels, which gives 38, and setting the low bit makes it the
        // odd 39. Below one pixel the blur is skipped, but saturation and tint still apply.
        long box = std::lround(pixels * 3 * std::sqrt(2 * std::numbers::pi) / 4);
        box = std::max(1L, box | 1L);
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(a, b, width, height, box, false);
            boxPass(b, a, width, height, box, true);
        }
    }

    const double s = std::isfinite(saturationDeltaFactor) ? saturationDeltaFactor : 1;
    double tr = 0, tg = 0, tb = 0, ta = 0;
    // No tint, or a colour whose components cannot be had, leaves ta at 0, and the blend below
    // then changes nothing.
    if (tintColor && tintColor->getRed(&tr, &tg, &tb, &ta))
        ta = std::clamp(ta, 0.0, 1.0);
    else
        ta = 0;
    for (std::uint32_t& p : a) {
        const std::uint32_t alpha = alphaOf(p);
        double r = redOf(p), g = greenOf(p), bl = blueOf(p);
        if (s != 1) {
            const double luma = 0.2126 * r + 0.7152 * g + 0.0722 * bl;
            const double most = alpha;
            // Moves each channel away from the grey of equal brightness, or towards it when s is
            // below 1. A premultiplied channel may not exceed alpha, hence the upper limit: opaque
            // 200, 100, 50 has luma 117.65, and with s 1.8 red would reach 265.9 and is held at
            // 255.
            r = std::clamp(luma + s * (r - luma), 0.0, most);
            g = std::clamp(luma + s * (g - luma), 0.0, most);
            bl = std::clamp(luma + s * (bl - luma), 0.0, most);
        }
        // Source-atop: the tint covers only what the image covers.
        const double cover = alpha / 255.0;
        r = r * (1 - ta) + tr * ta * 255 * cover;
        g = g * (1 - ta) + tg * ta * 255 * cover;
        bl = bl * (1 - ta) + tb * ta * 255 * cover;
        p = (alpha << 24) | (clampByte(r, alpha) << 16) | (clampByte(g, alpha) << 8) | clampByte(bl, alpha);
    }
    auto result = Bitmap::create(width, height);
    if (!result) return nullptr;
    for (long y = 0; y < height; ++y) std::copy_n(a.begin() + y * width, width, result->row(y));
    result->setOpaque(source->isOpaque());
    return Image::imageWithBitmap(std::move(result), image.size(), image.scale());
}

}  // namespace pf
