#pragma once

// The application's named fonts (class methods of the font category, as
// free functions). Text styles follow the user's text-size setting.

#include <memory>

namespace pf {
class Font;
}

using VLFontPtr = std::shared_ptr<pf::Font>;

VLFontPtr defaultBodyTextFont();
VLFontPtr defaultCellTextFont();
VLFontPtr defaultCellDetailFont();
VLFontPtr defaultCaptionTextFont();
VLFontPtr defaultHeadlineTextFont();
VLFontPtr defaultSubheadTextFont();
VLFontPtr defaultFootnoteTextFont();
VLFontPtr defaultHintTextFont();
VLFontPtr defaultButtonTextFont();
/// "HelveticaNeue" at 20 points, or the system font at 20 points without that face.
VLFontPtr fontForGettingStartedLessons();
