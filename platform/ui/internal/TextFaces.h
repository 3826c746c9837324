#pragma once

// The cairo faces that draw shaped glyphs (kept out of public headers).

#include <cairo.h>

#include "platform/ui/Font.h"

namespace pf::internal {

/// The DejaVu face cairo draws `font` with (shared, never freed), or null
/// when the font files are missing.
cairo_font_face_t* cairoFaceFor(const Font& font);

}  // namespace pf::internal
