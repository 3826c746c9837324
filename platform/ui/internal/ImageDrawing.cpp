// Redrawing images with cairo: the bitmap layout is cairo's own, so the
// source surface borrows the pixels and the target is a fresh bitmap.

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageSource.h"

namespace pf {

namespace {

// Redraws an image at a requested point size and scale, with its orientation worked into the
// pixels. The upright size decides where the picture lands in the target; a clip, a translation, a
// scale and the orientation matrix then carry stored pixels to that place. Both cairo surfaces
// borrow bitmap memory, so the bitmaps must outlive them. Failures come back as null.
constexpr long kCairoMaxSide = 32767;

/// Maps stored pixel coordinates to upright ones (the stored size w x h).
cairo_matrix_t orientationMatrix(ImageOrientation orientation, double w, double h) {
    cairo_matrix_t m;
    switch (orientation) {
        case ImageOrientation::Up:
            cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0);
            break;
        case ImageOrientation::Down:
            cairo_matrix_init(&m, -1, 0, 0, -1, w, h);
            break;
        case ImageOrientation::Left:
            cairo_matrix_init(&m, 0, -1, 1, 0, 0, w);
            break;
        // x' = h - y, y' = x: in a 4x3 image the stored top-left corner goes to (3, 0), the top
        // right of a 3x4 upright one.
        case ImageOrientation::Right:
            cairo_matrix_init(&m, 0, 1, -1, 0, h, 0);
            break;
        case ImageOrientation::UpMirrored:
            cairo_matrix_init(&m, -1, 0, 0, 1, w, 0);
            break;
        case ImageOrientation::DownMirrored:
            cairo_matrix_init(&m, 1, 0, 0, -1, 0, h);
            break;
        case ImageOrientation::LeftMirrored:
            cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0);
            break;
        case ImageOrientation::RightMirrored:
            cairo_matrix_init(&m, 0, -1, -1, 0, h, w);
            break;
    }
    return m;
}

// True for the quarter turns, with or without a mirror, where upright width is stored height.
bool drawingSwapsSides(ImageOrientation orientation) {
    return orientation == ImageOrientation::Left || orientation == ImageOrientation::Right ||
           orientation == ImageOrientation::LeftMirrored || orientation == ImageOrientation::RightMirrored;
}

}  // namespace

ImagePtr redrawImage(const Image& image, Size size, double scale, ImageContentMode mode, InterpolationQuality quality) {
    auto source = image.bitmap();
    // The negated comparisons also turn away NaN, which `<= 0` would let through.
    if (!source || !(scale > 0) || !(size.width > 0) || !(size.height > 0)) return nullptr;
    // cairo draws from no surface past 32767 pixels a side (and leaks its error pattern).
    if (source->width() > kCairoMaxSide || source->height() > kCairoMaxSide) return nullptr;
    // A tiny size still gets one pixel: 0.2 points at scale 1 rounds to 0 and is raised to 1.
    const long width = std::max(1L, std::lround(size.width * scale));
    const long height = std::max(1L, std::lround(size.height * scale));
    auto target = Bitmap::create(width, height);
    if (!target) return nullptr;

    const double sw = static_cast<double>(source->width()), sh = static_cast<double>(source->height());
    const double uw = drawingSwapsSides(image.imageOrientation()) ? sh : sw;
    const double uh = drawingSwapsSides(image.imageOrientation()) ? sw : sh;
    // Where the upright image lands in the target, in target pixels.
    double dx = 0, dy = 0, dw = static_cast<double>(width), dh = static_cast<double>(height);
    // For 400x200 into 100x100 the factors are 0.25 and 0.5. Fit takes 0.25: 100x50 at dy 25. Fill
    // takes 0.5: 200x100 at dx -50, cropped on both sides.
    if (mode != ImageContentMode::ScaleToFill) {
        const double fx = dw / uw, fy = dh / uh;
        const double f = mode == ImageContentMode::AspectFill ? std::max(fx, fy) : std::min(fx, fy);
        dw = uw * f;
        dh = uh * f;
        dx = (static_cast<double>(width) - dw) / 2;
        dy = (static_cast<double>(height) - dh) / 2;
    }

    cairo_surface_t* src = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(source->data()), CAIRO_FORMAT_ARGB32, static_cast<int>(source->width()),
        static_cast<int>(source->height()), static_cast<int>(source->stride()));
    cairo_surface_t* dst =
        cairo_image_surface_create_for_data(target->data(), CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                            static_cast<int>(height), static_cast<int>(target->stride()));
    cairo_t* cr = cairo_create(dst);
    // Without this clip the padded source would smear its edge pixels over the margins of a fit.
    cairo_rectangle(cr, std::max(0.0, dx), std::max(0.0, dy), std::min(dw, static_cast<double>(width)),
                    std::min(dh, static_cast<double>(height)));
    cairo_clip(cr);
    // cairo applies the latest transform first: a stored pixel is turned upright, then scaled,
    // then moved.
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, dw / uw, dh / uh);
    cairo_matrix_t orient = orientationMatrix(image.imageOrientation(), sw, sh);
    cairo_transform(cr, &orient);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    // Filtering at the border then repeats edge pixels instead of mixing in transparency, which
    // would leave soft edges.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, quality == InterpolationQuality::High ? CAIRO_FILTER_GOOD : CAIRO_FILTER_FAST);
    // Replaces target pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    // A cairo context keeps its first error and ignores later drawing, so one check covers all the
    // steps above; it must come before the destroy.
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(dst);
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
    if (!ok) return nullptr;
    // Fit leaves transparent margins; otherwise an opaque source stays opaque.
    const bool covered = mode != ImageContentMode::AspectFit || (std::lround(dw) >= width && std::lround(dh) >= height);
    target->setOpaque(source->isOpaque() && covered);
    // No orientation is passed on, since the pixels are already upright.
    return Image::imageWithBitmap(std::move(target), size, scale);
}

}  // namespace pf
