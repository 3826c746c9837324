#pragma once

// Text rendered into an image (labels drawn on artwork and map pins).

#include <string_view>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

/// Space between two lines of the image, in points.
inline constexpr double kVLTextImageLineSpacing = 5;

/// An image of the text's lines (split at line feeds) in the font and the
/// colour on a transparent background, at the screen's scale: as wide as
/// the widest line, every line as high as that widest line, line k drawn at
/// (origin x, origin y + k × (line height + 5)); the height is origin y plus
/// the lines and the spaces between them. None when there is nothing to
/// draw (no line has a width).
pf::ImagePtr imageFromStringWithFont(std::string_view text, const pf::Font& font, const pf::Color& color,
                                     pf::Point origin);
/// The same from the origin (0, 0).
pf::ImagePtr imageFromStringWithFont(std::string_view text, const pf::Font& font, const pf::Color& color);
