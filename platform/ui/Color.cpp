/*
 * Implements colours that are either four components or a pattern image. The named colours go
 * through the white and red-green-blue factories, so they pass the same clamping constructor as
 * custom ones. A set pattern_ is what marks a pattern colour, and alpha changes, component
 * queries, text, equality and hashing all test it first.
 */
#include "platform/ui/Color.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/ui/Image.h"

namespace pf {

namespace {

// Pulls a component into 0 to 1: 1.5 becomes 1 and -0.2 becomes 0.
double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

}  // namespace

Color::Color(double red, double green, double blue, double alpha)
    : red_(clamp01(red)), green_(clamp01(green)), blue_(clamp01(blue)), alpha_(clamp01(alpha)) {}

// The components keep their defaults, so a null image gives plain opaque black.
Color::Color(std::shared_ptr<Image> pattern) : pattern_(std::move(pattern)) {}

std::shared_ptr<Color> Color::colorWithRed(double r, double g, double b, double a) {
    return std::make_shared<Color>(r, g, b, a);
}
std::shared_ptr<Color> Color::colorWithWhite(double w, double a) {
    // A grey is the same value in all three components, so it equals the colour built from them.
    return std::make_shared<Color>(w, w, w, a);
}
std::shared_ptr<Color> Color::colorWithPatternImage(std::shared_ptr<Image> image) {
    return std::make_shared<Color>(std::move(image));
}

std::shared_ptr<Color> Color::clearColor() {
    return colorWithWhite(0, 0);
}
std::shared_ptr<Color> Color::blackColor() {
    return colorWithWhite(0, 1);
}
std::shared_ptr<Color> Color::whiteColor() {
    return colorWithWhite(1, 1);
}
std::shared_ptr<Color> Color::darkGrayColor() {
    return colorWithWhite(1.0 / 3, 1);
}
std::shared_ptr<Color> Color::grayColor() {
    return colorWithWhite(0.5, 1);
}
std::shared_ptr<Color> Color::lightGrayColor() {
    return colorWithWhite(2.0 / 3, 1);
}
std::shared_ptr<Color> Color::redColor() {
    return colorWithRed(1, 0, 0, 1);
}
std::shared_ptr<Color> Color::greenColor() {
    return colorWithRed(0, 1, 0, 1);
}
std::shared_ptr<Color> Color::blueColor() {
    return colorWithRed(0, 0, 1, 1);
}
std::shared_ptr<Color> Color::yellowColor() {
    return colorWithRed(1, 1, 0, 1);
}
std::shared_ptr<Color> Color::orangeColor() {
    return colorWithRed(1, 0.5, 0, 1);
}
std::shared_ptr<Color> Color::systemBlueColor() {
    return colorWithRed(0, 122.0 / 255, 1, 1);
}

std::shared_ptr<Color> Color::colorWithAlphaComponent(double alpha) const {
    // A pattern has no alpha component to replace, so the requested alpha is ignored and the
    // result shares the same image.
    if (pattern_) return std::make_shared<Color>(pattern_);
    return colorWithRed(red_, green_, blue_, alpha);
}

bool Color::getRed(double* red, double* green, double* blue, double* alpha) const {
    // Returns before writing, so the caller's variables keep their old values.
    if (pattern_) return false;
    // Each pointer may be null when the caller does not want that component.
    if (red) *red = red_;
    if (green) *green = green_;
    if (blue) *blue = blue_;
    if (alpha) *alpha = alpha_;
    return true;
}

std::string Color::description() const {
    if (pattern_) return "UIPatternColor " + (pattern_->name().empty() ? std::string("image") : pattern_->name());
    char buffer[96];
    // %g keeps six significant digits, so dark grey's components print as 0.333333.
    std::snprintf(buffer, sizeof buffer, "UIDeviceRGBColorSpace %g %g %g %g", red_, green_, blue_, alpha_);
    return buffer;
}

bool Color::isEqual(const Object& other) const {
    auto* o = dynamic_cast<const Color*>(&other);
    if (!o) return false;
    // Patterns match by image identity, not content, and a pattern never equals a component colour
    // because one of the pointers is null.
    if (pattern_ || o->pattern_) return pattern_ == o->pattern_;
    return red_ == o->red_ && green_ == o->green_ && blue_ == o->blue_ && alpha_ == o->alpha_;
}

std::size_t Color::hash() const {
    // Hashes the pointer that isEqual compares, so equal patterns share a hash.
    if (pattern_) return std::hash<const void*>()(pattern_.get());
    // The different weights make swapped components usually hash apart: pure red gives 1000003 +
    // 1, pure green 1009 + 1.
    return std::hash<double>()(red_ * 1000003 + green_ * 1009 + blue_ * 31 + alpha_);
}

}  // namespace pf
