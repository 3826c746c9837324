#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/ui/Geometry.h"

namespace pf {

/// An image as the view model sees it: identity, name, size in points, scale
/// and cap insets. Named images come from a registry that tests (and the
/// bundle loader) fill; a name the registry lacks gives no image.
class Image : public Object {
public:
    enum class ResizingMode { Tile = 0, Stretch = 1 };

    Image(std::string name, Size size, double scale = 1);

    /// The registered image of that name (the same object on every call), or
    /// null. "name.png" finds "name" and the other way round.
    static std::shared_ptr<Image> imageNamed(const std::string& name);
    static std::shared_ptr<Image> registerNamed(const std::string& name, Size size, double scale = 1);
    static void unregisterNamed(const std::string& name);
    static void removeAllNamed();
    /// An unnamed image, as drawing or decoding makes.
    static std::shared_ptr<Image> create(Size size, double scale = 1);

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

    std::string description() const override;

private:
    std::string name_;
    Size size_;
    double scale_ = 1;
    EdgeInsets capInsets_;
    ResizingMode resizingMode_ = ResizingMode::Tile;
};

using ImagePtr = std::shared_ptr<Image>;

}  // namespace pf
