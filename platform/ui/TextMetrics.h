#pragma once

// Text measurement and line breaking on the fonts' deterministic metric.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace pf {

class TextMetricsBackend;

enum StringDrawingOptions : long {
    kStringDrawingUsesLineFragmentOrigin = 1 << 0,
    kStringDrawingUsesFontLeading = 1 << 1,
    kStringDrawingUsesDeviceMetrics = 1 << 3,
    kStringDrawingTruncatesLastVisibleLine = 1 << 5,
};

enum class LineBreakMode : long {
    WordWrapping = 0,
    CharWrapping = 1,
    Clipping = 2,
    TruncatingHead = 3,
    TruncatingTail = 4,
    TruncatingMiddle = 5,
};

enum class TextAlignment : long { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

/// What truncation puts in place of the cut text.
inline constexpr const char* kEllipsis = "\u2026";

/// Characters (code points) of UTF-8 text.
std::size_t characterCount(std::string_view text);
/// Width of the text set on one line (line breaks count as characters).
double textWidth(std::string_view text, const Font& font);
/// The size of the text in one font: its widest line, and its lines' height.
Size sizeWithFont(std::string_view text, const Font& font);
/// The rectangle the text needs within `size`. With the line-fragment-origin
/// option the text wraps at the width into as many lines as fit the height
/// (0 or less: no limit); without it the text is measured as one line.
Rect boundingRectWithSize(std::string_view text, Size size, long options, const Font& font);

/// The lines the text shows within `width`: wrapped by words (or characters
/// for CharWrapping), at most `maxLines` (0: no limit), the last shown line
/// truncated or clipped when text is left over. One line (`maxLines` 1) is
/// truncated in the mode's place (head, middle or tail).
std::vector<std::string> layoutLines(std::string_view text, const Font& font, double width, LineBreakMode mode,
                                     long maxLines);
/// One line cut to `width` with an ellipsis at the head, middle or tail; the
/// text unchanged when it fits, clipped for the other modes.
std::string truncateLine(std::string_view text, const Font& font, double width, LineBreakMode mode);

// The same measured on a metric back-end (each run shaped as a whole)
// instead of the fonts' fixed advance.
double textWidth(std::string_view text, const Font& font, const TextMetricsBackend& metrics);
std::vector<std::string> layoutLines(std::string_view text, const Font& font, double width, LineBreakMode mode,
                                     long maxLines, const TextMetricsBackend& metrics);
std::string truncateLine(std::string_view text, const Font& font, double width, LineBreakMode mode,
                         const TextMetricsBackend& metrics);

}  // namespace pf
