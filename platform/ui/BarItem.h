#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace pf {

/// The text attributes of bar titles (font, colour, shadow).
struct TextAttributes {
    FontPtr font;
    ColorPtr foregroundColor;
    ColorPtr shadowColor;
    Size shadowOffset;

    explicit operator bool() const { return font || foregroundColor || shadowColor; }
};

/// What bar button items and tab bar items share.
class BarItem : public Object {
public:
    const std::string& title() const { return title_; }
    virtual void setTitle(std::string title) { title_ = std::move(title); }
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image) { image_ = std::move(image); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    long tag() const { return tag_; }
    void setTag(long t) { tag_ = t; }
    EdgeInsets imageInsets() const { return imageInsets_; }
    void setImageInsets(EdgeInsets e) { imageInsets_ = e; }
    /// Per control state (0 normal, 1 highlighted, 2 disabled, 4 selected).
    void setTitleTextAttributes(TextAttributes attributes, unsigned long state);
    /// Its own attributes for the state, else empty.
    TextAttributes titleTextAttributesForState(unsigned long state) const;

private:
    std::string title_;
    ImagePtr image_;
    bool enabled_ = true;
    long tag_ = 0;
    EdgeInsets imageInsets_;
    std::map<unsigned long, TextAttributes> attributes_;
};

}  // namespace pf
