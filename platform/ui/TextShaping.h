#pragma once

// Shaping of text on the DejaVu faces: the glyphs a run of characters
// becomes (kerning pairs, ligatures, combining marks), with their advances.

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/ui/Font.h"

namespace pf {

struct ShapedGlyph {
    /// The glyph's index in the face.
    unsigned glyph = 0;
    /// The first character (index into the shaped text) it stands for.
    std::size_t cluster = 0;
    /// In points, to the next glyph's origin.
    double advance = 0;
    /// In points from the pen position; y up.
    double xOffset = 0;
    double yOffset = 0;
};

/// Whether the DejaVu font files are installed.
bool textShapingAvailable();

/// The glyphs of `text` set on one line in `font` (bold faces for bold
/// fonts), left to right; empty when shaping is not available. Thread-safe.
std::vector<ShapedGlyph> shapeText(std::u32string_view text, const Font& font);

}  // namespace pf
