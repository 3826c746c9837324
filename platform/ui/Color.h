/*
 * Declares a colour value that cannot be altered through its public methods: there are no setters,
 * and changing the alpha yields a new object. One class covers both component colours and image
 * patterns, told apart by whether the pattern pointer is set. That makes shared pointers to one
 * colour suitable for use in many places.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Object.h"

namespace pf {

// A forward declaration is enough here, since the image is held only through a shared pointer.
class Image;

/// A colour: RGB with alpha, or a pattern of an image.
class Color : public Object {
public:
    Color(double red, double green, double blue, double alpha);
    explicit Color(std::shared_ptr<Image> pattern);

    static std::shared_ptr<Color> colorWithRed(double red, double green, double blue, double alpha);
    static std::shared_ptr<Color> colorWithWhite(double white, double alpha);
    static std::shared_ptr<Color> colorWithPatternImage(std::shared_ptr<Image> image);

    static std::shared_ptr<Color> clearColor();
    static std::shared_ptr<Color> blackColor();
    static std::shared_ptr<Color> whiteColor();
    static std::shared_ptr<Color> darkGrayColor();   ///< white 1/3
    static std::shared_ptr<Color> grayColor();       ///< white 1/2
    static std::shared_ptr<Color> lightGrayColor();  ///< white 2/3
    static std::shared_ptr<Color> redColor();
    static std::shared_ptr<Color> greenColor();
    static std::shared_ptr<Color> blueColor();
    static std::shared_ptr<Color> yellowColor();
    static std::shared_ptr<Color> orangeColor();
    /// The default tint of system controls.
    static std::shared_ptr<Color> systemBlueColor();

    std::shared_ptr<Color> colorWithAlphaComponent(double alpha) const;

    // For a pattern these accessors return the defaults 0, 0, 0 and 1; getRed tells the two cases
    // apart.
    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }
    // Null for a component colour.
    const std::shared_ptr<Image>& patternImage() const { return pattern_; }
    /// False for a pattern colour, which has no components.
    bool getRed(double* red, double* green, double* blue, double* alpha) const;

    std::string description() const override;
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;

private:
    double red_ = 0, green_ = 0, blue_ = 0, alpha_ = 1;
    // Shared with whoever supplied the image, and carried on to colours derived from this one.
    std::shared_ptr<Image> pattern_;
};

using ColorPtr = std::shared_ptr<Color>;

}  // namespace pf
