#pragma once

// Bitmap contexts as the platform's drawing library makes them: a size in
// pixels, bits per component, bytes per row, a colour space and bitmap
// information. Only the combinations the platform itself accepts for RGB
// are made: 8 bits per component, 32 bits a pixel, alpha premultiplied
// (first or last) or a skipped byte (first or last); others give none, as
// the platform does. Drawing is the graphics context's (origin top left,
// one point a pixel).

#include <memory>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Geometry.h"

namespace pf {

class GraphicsContext;
class Image;

class ColorSpace {
public:
    enum class Model { Gray, RGB };
    static std::shared_ptr<ColorSpace> createDeviceRGB();
    static std::shared_ptr<ColorSpace> createDeviceGray();
    Model model() const { return model_; }
    /// 3 for RGB, 1 for grey (alpha not counted).
    long numberOfComponents() const { return model_ == Model::RGB ? 3 : 1; }

private:
    explicit ColorSpace(Model model) : model_(model) {}
    Model model_;
};

using ColorSpacePtr = std::shared_ptr<ColorSpace>;

class BitmapContext {
public:
    /// None for a size of no pixels or past the bitmap limit, bytes per row
    /// other than 0 (chosen here: 4 x width) and below 4 x width, no colour
    /// space, a grey space, bits per component other than 8, or an alpha
    /// info other than premultiplied or skipped, first or last. A new
    /// context is transparent (black for skipped alpha).
    static std::shared_ptr<BitmapContext> create(long width, long height, int bitsPerComponent, long bytesPerRow,
                                                 const ColorSpacePtr& space, BitmapInfo info);
    /// Whether `create` would make that context (nothing is allocated).
    static bool canCreate(long width, long height, int bitsPerComponent, long bytesPerRow, const ColorSpacePtr& space,
                          BitmapInfo info);
    ~BitmapContext();

    long width() const { return width_; }
    long height() const { return height_; }
    int bitsPerComponent() const { return 8; }
    int bitsPerPixel() const { return 32; }
    long bytesPerRow() const { return bytesPerRow_; }
    BitmapInfo bitmapInfo() const { return info_; }
    ImageAlphaInfo alphaInfo() const { return alphaInfoOf(info_); }
    const ColorSpacePtr& colorSpace() const { return space_; }

    /// The drawing surface: transforms, fills, images.
    GraphicsContext& graphics() { return *graphics_; }
    /// The image's pixels (upright) scaled into the rectangle.
    void drawImage(const Image& image, const Rect& rect);
    /// An image of the pixels drawn so far, scale 1, carrying this
    /// context's bitmap information; skipped alpha reads as opaque.
    std::shared_ptr<Image> makeImage() const;
    /// The same for a context that is done with: when nobody else holds it,
    /// its pixels become the image's without a copy and the context goes.
    static std::shared_ptr<Image> makeImageAndRelease(std::shared_ptr<BitmapContext> context);

    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

private:
    BitmapContext() = default;
    static std::shared_ptr<Image> imageOf(std::shared_ptr<Bitmap> pixels, BitmapInfo info);
    long width_ = 0;
    long height_ = 0;
    long bytesPerRow_ = 0;
    BitmapInfo info_ = 0;
    ColorSpacePtr space_;
    std::shared_ptr<GraphicsContext> graphics_;
};

using BitmapContextPtr = std::shared_ptr<BitmapContext>;

}  // namespace pf
