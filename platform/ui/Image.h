#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/Geometry.h"

namespace pf {

class Bitmap;

/// How the stored pixels are turned to be seen upright (the EXIF
/// orientations 1 to 8, in the platform's order).
enum class ImageOrientation : int {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

/// An image as the view model sees it: identity, name, size in points, scale
/// and cap insets, and, for decoded or drawn images, pixels (Bitmap.h; the
/// codecs are in ImageSource.h). Named images come from a registry that
/// tests fill, else from the main bundle's PNG files (at its root or in its
/// "images" folder); a name neither holds gives no image.
class Image : public Object {
public:
    enum class ResizingMode { Tile = 0, Stretch = 1 };

    Image(std::string name, Size size, double scale = 1);
    ~Image() override;

    /// The registered image of that name (the same object on every call), or
    /// null. "name.png" finds "name" and the other way round.
    static std::shared_ptr<Image> imageNamed(const std::string& name);
    static std::shared_ptr<Image> registerNamed(const std::string& name, Size size, double scale = 1);
    static void unregisterNamed(const std::string& name);
    static void removeAllNamed();
    /// An unnamed image, as drawing or decoding makes.
    static std::shared_ptr<Image> create(Size size, double scale = 1);
    /// An image of these pixels: its size is the upright pixel size over the
    /// scale, unless a size is given. Null for no bitmap.
    static std::shared_ptr<Image> imageWithBitmap(std::shared_ptr<const Bitmap> bitmap, double scale = 1,
                                                  ImageOrientation orientation = ImageOrientation::Up);
    static std::shared_ptr<Image> imageWithBitmap(std::shared_ptr<const Bitmap> bitmap, Size size, double scale);
    /// The image of a JPEG, PNG, GIF or WebP file, its orientation taken from
    /// EXIF. Only the header is read now; the pixels are decoded on first use.
    /// None when the file holds no image header it can read.
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path);
    /// The image of a file of any pixel count, its header read from as little
    /// of the file as it takes and nothing decoded. A crop of a JPEG decodes
    /// only the rows the crop covers (those above are skipped, those below
    /// never read) and keeps none of them; a crop of another type decodes the
    /// whole bitmap. The whole bitmap is decoded on first use within the
    /// source's pixel limit and kept, as for a file image.
    static std::shared_ptr<Image> imageOpenedWithoutDecoding(const std::string& path);

    /// An animated image: the frames in order and the total duration in
    /// seconds. Its size and scale are the first frame's, and so are its
    /// pixels. None without frames.
    static std::shared_ptr<Image> animatedImageWithImages(std::vector<std::shared_ptr<Image>> images, double duration);
    /// The frames of an animated image; empty for others.
    const std::vector<std::shared_ptr<Image>>& images() const { return images_; }
    double duration() const { return duration_; }

    const std::string& name() const { return name_; }
    Size size() const { return size_; }
    double scale() const { return scale_; }
    EdgeInsets capInsets() const { return capInsets_; }
    ResizingMode resizingMode() const { return resizingMode_; }
    long leftCapWidth() const { return static_cast<long>(capInsets_.left); }
    long topCapHeight() const { return static_cast<long>(capInsets_.top); }

    std::shared_ptr<Image> resizableImageWithCapInsets(const EdgeInsets& insets,
                                                       ResizingMode mode = ResizingMode::Tile) const;
    /// The old form: the middle column and row stretch.
    std::shared_ptr<Image> stretchableImageWithLeftCapWidth(long leftCapWidth, long topCapHeight) const;

    /// The pixels, decoding them first for a file image; null for an image
    /// without pixels or whose data fails to decode. Thread-safe.
    std::shared_ptr<const Bitmap> bitmap() const;
    /// Whether the pixels are at hand without decoding.
    bool isDecoded() const;
    ImageOrientation imageOrientation() const { return orientation_; }
    /// The stored pixels' width and height (before the orientation turns
    /// them); 0 for an image without pixels.
    long pixelWidth() const;
    long pixelHeight() const;
    /// The stored pixels inside the rectangle (in stored pixels, widened to
    /// whole pixels and cut to the image), as an image of scale 1, upright
    /// as stored. None when nothing of the image is inside, or the pixels
    /// cannot be had.
    std::shared_ptr<Image> imageByCroppingToRect(const Rect& rect) const;

    std::string description() const override;

private:
    struct Pixels;

    std::shared_ptr<Pixels> pixels_;
    ImageOrientation orientation_ = ImageOrientation::Up;
    std::string name_;
    Size size_;
    double scale_ = 1;
    EdgeInsets capInsets_;
    ResizingMode resizingMode_ = ResizingMode::Tile;
    std::vector<std::shared_ptr<Image>> images_;
    double duration_ = 0;
};

using ImagePtr = std::shared_ptr<Image>;

}  // namespace pf
