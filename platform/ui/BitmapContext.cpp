/*
 * Checks the format of a requested pixel context, creates its drawing surface and turns what was
 * drawn into images. Drawing goes to a GraphicsContext, whose bitmap holds the pixels. Both ways
 * to an image end in imageOf(), which writes into the bitmap it is given, so it must get a copy or
 * a bitmap with no other holder.
 */
#include "platform/ui/BitmapContext.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"

namespace pf {

std::shared_ptr<ColorSpace> ColorSpace::createDeviceRGB() {
    return std::shared_ptr<ColorSpace>(new ColorSpace(Model::RGB));
}

std::shared_ptr<ColorSpace> ColorSpace::createDeviceGray() {
    return std::shared_ptr<ColorSpace>(new ColorSpace(Model::Gray));
}

namespace {

bool skipsAlpha(ImageAlphaInfo alpha) {
    return alpha == ImageAlphaInfo::NoneSkipFirst || alpha == ImageAlphaInfo::NoneSkipLast;
}

}  // namespace

bool BitmapContext::canCreate(long width, long height, int bitsPerComponent, long bytesPerRow,
                              const ColorSpacePtr& space, BitmapInfo info) {
    // The drawing library's own limit is 32767 pixels a side.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
    // Still needed after the side limit: 32767 x 32767 is about 2^30 pixels, four times the
    // maximum. Widening first keeps the product from overflowing where long has 32 bits.
    if (static_cast<long long>(width) * height > kBitmapMaxPixelCount) return false;
    if (!space || space->model() != ColorSpace::Model::RGB || bitsPerComponent != 8) return false;
    // For a width of 100, 0 and anything from 400 up pass, 399 does not.
    if (bytesPerRow != 0 && bytesPerRow < width * 4) return false;
    switch (alphaInfoOf(info)) {
        case ImageAlphaInfo::PremultipliedFirst:
        case ImageAlphaInfo::PremultipliedLast:
        case ImageAlphaInfo::NoneSkipFirst:
        case ImageAlphaInfo::NoneSkipLast:
            return true;
        default:
            return false;
    }
}

std::shared_ptr<BitmapContext> BitmapContext::create(long width, long height, int bitsPerComponent, long bytesPerRow,
                                                     const ColorSpacePtr& space, BitmapInfo info) {
    if (!canCreate(width, height, bitsPerComponent, bytesPerRow, space, info)) return nullptr;
    auto graphics = GraphicsContext::createImageContext(Size{static_cast<double>(width), static_cast<double>(height)},
                                                        skipsAlpha(alphaInfoOf(info)), 1);
    if (!graphics) return nullptr;
    std::shared_ptr<BitmapContext> context(new BitmapContext());
    context->width_ = width;
    context->height_ = height;
    // Kept for bytesPerRow() to report; the surface is created without it.
    context->bytesPerRow_ = bytesPerRow == 0 ? width * 4 : bytesPerRow;
    context->info_ = info;
    context->space_ = space;
    context->graphics_ = std::move(graphics);
    return context;
}

BitmapContext::~BitmapContext() = default;

void BitmapContext::drawImage(const Image& image, const Rect& rect) {
    graphics_->drawImage(image, rect);
}

std::shared_ptr<Image> BitmapContext::imageOf(std::shared_ptr<Bitmap> pixels, BitmapInfo info) {
    if (!pixels) return nullptr;
    if (skipsAlpha(alphaInfoOf(info))) {
        // The skipped byte is not alpha: whatever was drawn counts as opaque.
        for (long y = 0; y < pixels->height(); ++y) {
            std::uint32_t* row = pixels->row(y);
            // Alpha is the top byte, so 0x00102030 becomes 0xFF102030 and the colour bytes stay as
            // they are.
            for (long x = 0; x < pixels->width(); ++x) row[x] |= 0xFF000000u;
        }
        pixels->setOpaque(true);
    }
    pixels->setBitmapInfo(info);
    pixels->setBitsPerComponent(8);
    return Image::imageWithBitmap(std::move(pixels), 1);
}

std::shared_ptr<Image> BitmapContext::makeImage() const {
    auto drawn = graphics_->bitmap();
    // The copy keeps later drawing out of the image, and imageOf()'s writes out of this context.
    return drawn ? imageOf(drawn->copy(), info_) : nullptr;
}

std::shared_ptr<Image> BitmapContext::makeImageAndRelease(std::shared_ptr<BitmapContext> context) {
    if (!context) return nullptr;
    // The parameter counts as one holder, so the caller has to move its pointer in. One that keeps
    // its own makes the count 2, gets a copy, and its context stays usable.
    if (context.use_count() != 1) return context->makeImage();
    auto drawn = context->graphics_->bitmap();
    // Read before the reset below, which destroys the context.
    const BitmapInfo info = context->info_;
    context.reset();  // the drawing state goes, and with it every other hold on the pixels
    // A count of 1 means this local pointer is the last holder, which is what makes casting const
    // away and writing in place acceptable. With another holder left, the pixels are copied.
    if (!drawn || drawn.use_count() != 1) return drawn ? imageOf(drawn->copy(), info) : nullptr;
    return imageOf(std::const_pointer_cast<Bitmap>(drawn), info);
}

}  // namespace pf
