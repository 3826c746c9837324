#pragma once

// The document picker's own colours. The application's palette names its
// light grey the same (white 228/255); the picker's rows use this one
// (176/255), so the two live apart: these in the `vle` namespace.

#include "app/toolkit/UIColor_Additions.h"

namespace vle {

/// 0.4 grey; made once.
VLColorPtr halvornDarkGrayColor();
/// 176/255 grey, the unselectable rows' text; made once.
VLColorPtr halvornLightGrayColor();
/// RGB (0, 161, 221); made once.
VLColorPtr halvornLightBlueColor();

}  // namespace vle
