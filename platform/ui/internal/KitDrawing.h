#pragma once

// The stand-in's own plain look of the kit's views: shared pieces of their
// drawing (one line of text, a chevron, a check mark, hairlines) and the
// panel alerts and sheets are drawn as. Not part of the platform's interface.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TextMetrics.h"

namespace pf {
class BarButtonItem;
class GraphicsContext;
class Label;
}  // namespace pf

namespace pf::internal {

/// One line of text in `rect`, centred vertically and placed by the
/// alignment, cut with an ellipsis when it runs wider. Nothing without a context.
void drawTextLine(GraphicsContext& context, const std::string& text, const Font& font, const Color& color,
                  const Rect& rect, TextAlignment alignment);
/// The width the line's glyphs take (the fixed metric when shaping is not available).
double drawnTextWidth(const std::string& text, const Font& font);
/// A chevron pointing left or right, in `rect`.
void drawChevron(GraphicsContext& context, const Rect& rect, const Color& color, bool pointsLeft, double lineWidth);
void drawCheckmark(GraphicsContext& context, const Rect& rect, const Color& color);
/// One device pixel thick, along the top or bottom edge of `rect`.
void drawHairline(GraphicsContext& context, const Rect& rect, const Color& color, bool atBottom);

/// The width a plain bar item takes: its own, else its image's or title's with padding.
double barItemWidth(const BarButtonItem& item);
/// A plain bar item in its slot: its image, else its title, in the tint (grey when disabled).
void drawBarItem(GraphicsContext& context, const BarButtonItem& item, const Rect& slot, const Color& tint);

/// The grey of the kit's bars and plain section headers.
ColorPtr barBackgroundColor();
/// The grey of hairlines (separators, bar edges).
ColorPtr hairlineColor();

/// An alert's panel: laid out over the whole screen, an alert centred, an
/// action sheet at the bottom; its title, message and text fields above its
/// rows of buttons (two rows of an alert side by side).
struct AlertPanelLayout {
    Rect panel;
    Rect title;
    Rect message;
    std::vector<Rect> fields;
    std::vector<Rect> rows;
};

struct AlertPanelRow {
    std::string title;
    bool enabled = true;
    bool destructive = false;
    bool bold = false;
};

/// `title` and `message` (either may be null or empty) are measured at the panel's width.
AlertPanelLayout layoutAlertPanel(const Rect& bounds, bool sheet, const Label* title, const Label* message,
                                  std::size_t fields, std::size_t rows);
/// The dimmed backdrop over `bounds`, the panel, and the rows with their titles.
void drawAlertPanel(GraphicsContext& context, const Rect& bounds, const AlertPanelLayout& layout,
                    const std::vector<AlertPanelRow>& rows, const Color& tint);
/// The row whose rectangle holds the point, or -1.
long alertRowAtPoint(const AlertPanelLayout& layout, Point point);
/// What the panel's title and message labels look like: centred, as many
/// lines as they need; with `fonts`, a bold title over a smaller message
/// (without, they keep the font their appearance proxy gives).
void styleAlertLabels(Label& title, Label& message, bool fonts);

}  // namespace pf::internal
