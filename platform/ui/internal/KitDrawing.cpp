/*
 * Draws the plain look of bars, alerts and action sheets into a graphics context, keeping nothing
 * between calls but two cached colours. Text takes one path: a line is shaped, measured by its
 * glyph advances, shortened if too wide and then drawn, and bar item titles are measured the same
 * way, so slots and titles agree. A panel takes two steps: the layout turns bounds, labels and
 * counts into rectangles, then drawing and hit testing both read them, so one layout has to serve
 * both. Functions that change the context's colours or line width save its state first and restore
 * it afterwards.
 */
#include "platform/ui/internal/KitDrawing.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/FreeTypeMetrics.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextShaping.h"

namespace pf::internal {

namespace {

constexpr double kPanelAlertWidth = 270;
constexpr double kPanelSheetMargin = 8;
constexpr double kPanelPadding = 16;
constexpr double kPanelRadius = 13;
constexpr double kPanelRowHeight = 44;
constexpr double kPanelFieldHeight = 24;
constexpr double kPanelFieldGap = 8;
/// How dark the backdrop behind an alert or sheet is.
constexpr double kPanelBackdropAlpha = 0.4;

double glyphRunWidth(const std::vector<ShapedGlyph>& glyphs) {
    double w = 0;
    for (const ShapedGlyph& g : glyphs) w += g.advance;
    return w;
}

}  // namespace

ColorPtr barBackgroundColor() {
    static const ColorPtr color = Color::colorWithWhite(0.97, 1);
    return color;
}

ColorPtr hairlineColor() {
    static const ColorPtr color = Color::colorWithWhite(0.78, 1);
    return color;
}

// An empty shaping result is what selects the fixed metric. drawTextLine makes the same choice, so
// a width measured here matches the line it draws.
double drawnTextWidth(const std::string& text, const Font& font) {
    const std::vector<ShapedGlyph> glyphs = shapeText(AttributedString(text).characters(), font);
    return glyphs.empty() ? textWidth(text, font) : glyphRunWidth(glyphs);
}

void drawTextLine(GraphicsContext& context, const std::string& text, const Font& font, const Color& color,
                  const Rect& rect, TextAlignment alignment) {
    // The negated comparison turns away a NaN width along with zero and negative ones.
    if (text.empty() || !(rect.width() > 0)) return;
    std::string shown = text;
    if (drawnTextWidth(shown, font) > rect.width()) {
        const TextMetricsBackend* metrics = dejaVuMetrics();
        shown = metrics ? truncateLine(text, font, rect.width(), LineBreakMode::TruncatingTail, *metrics)
                        : truncateLine(text, font, rect.width(), LineBreakMode::TruncatingTail);
    }
    // Shaped again because the text may just have been shortened: the glyphs and the width used
    // for alignment have to belong to the string that is drawn.
    const std::vector<ShapedGlyph> glyphs = shapeText(AttributedString(shown).characters(), font);
    const double width = glyphs.empty() ? textWidth(shown, font) : glyphRunWidth(glyphs);
    double x = rect.minX();
    if (alignment == TextAlignment::Center) x += (rect.width() - width) / 2;
    if (alignment == TextAlignment::Right) x += rect.width() - width;
    // The label's placement: the line box centred, the baseline inside it.
    const double lineHeight = font.lineHeight();
    const double top = rect.minY() + (rect.height() - lineHeight) / 2;
    // The descender counts as negative, so the bracket is the leading, and half of it goes above
    // the ascent. With a line height of 22, ascender 16, descender -4 and a rect from 0 to 44, top
    // is 11, the leading 2 and the baseline 11 + 16 + 1 = 28.
    const Point baseline{x, top + font.ascender() + (lineHeight - font.ascender() + font.descender()) / 2};
    context.saveGState();
    context.setFillColor(color);
    if (glyphs.empty()) {
        context.showText(shown, baseline, font);
    } else {
        context.showShapedText(shown, glyphs, baseline, font);
    }
    context.restoreGState();
}

double barItemWidth(const BarButtonItem& item) {
    // A positive width of the item's own wins and gets no padding; zero or less means measure.
    if (item.width() > 0) return item.width();
    if (const ImagePtr& image = item.image()) return image->size().width + 16;
    // Measured in the face it is drawn in.
    const bool bold = item.style() == BarButtonItemStyle::Done;
    return drawnTextWidth(item.displayTitle(), bold ? *Font::boldSystemFontOfSize(17) : *Font::systemFontOfSize(17)) +
           16;
}

void drawBarItem(GraphicsContext& context, const BarButtonItem& item, const Rect& slot, const Color& tint) {
    if (item.isSpace()) return;
    if (const ImagePtr& image = item.image()) {
        const Size s = image->size();
        context.drawImage(*image, Rect(slot.midX() - s.width / 2, slot.midY() - s.height / 2, s.width, s.height));
        return;
    }
    const ColorPtr own = item.tintColor();
    // Disabled grey beats the item's own tint, which beats the tint passed in. Only the passed
    // tint is forced to full alpha; an own tint keeps the alpha it has.
    const ColorPtr colour = !item.isEnabled() ? Color::colorWithWhite(0.6, 1)
                            : own             ? own
                                              : tint.colorWithAlphaComponent(1);
    const bool bold = item.style() == BarButtonItemStyle::Done;
    const FontPtr font = bold ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(17);
    drawTextLine(context, item.displayTitle(), *font, *colour, slot.insetBy(4, 0), TextAlignment::Center);
}

void drawChevron(GraphicsContext& context, const Rect& r, const Color& color, bool pointsLeft, double lineWidth) {
    context.saveGState();
    context.setStrokeColor(color);
    context.setLineWidth(lineWidth);
    // Half the line width keeps the stroke's ends off the rect's edges: in a rect from x 0 to 12
    // with a line of 2, a left chevron has its tip at 1 and its tails at 11.
    const double inset = lineWidth / 2;
    const double tipX = pointsLeft ? r.minX() + inset : r.maxX() - inset;
    const double tailX = pointsLeft ? r.maxX() - inset : r.minX() + inset;
    context.strokePolyline({{tailX, r.minY() + inset}, {tipX, r.midY()}, {tailX, r.maxY() - inset}});
    context.restoreGState();
}

void drawCheckmark(GraphicsContext& context, const Rect& r, const Color& color) {
    context.saveGState();
    context.setStrokeColor(color);
    context.setLineWidth(2);
    context.strokePolyline(
        {{r.minX() + 1, r.midY()}, {r.minX() + r.width() * 0.38, r.maxY() - 1}, {r.maxX() - 1, r.minY() + 1}});
    context.restoreGState();
}

void drawHairline(GraphicsContext& context, const Rect& r, const Color& color, bool atBottom) {
    // At scale 2 this is 0.5. The lower bound of 1 on the scale avoids a division by zero and
    // keeps the line at most one unit thick.
    const double pixel = 1 / std::max(1.0, context.scale());
    context.saveGState();
    context.setFillColor(color);
    context.fillRect(Rect(r.minX(), atBottom ? r.maxY() - pixel : r.minY(), r.width(), pixel));
    context.restoreGState();
}

// Font and line count decide the heights layoutAlertPanel measures, so labels need this styling
// before the layout is computed.
void styleAlertLabels(Label& title, Label& message, bool fonts) {
    if (fonts) {
        title.setFont(Font::boldSystemFontOfSize(17));
        message.setFont(Font::systemFontOfSize(13));
    }
    title.setTextAlignment(TextAlignment::Center);
    title.setNumberOfLines(0);
    message.setTextAlignment(TextAlignment::Center);
    message.setNumberOfLines(0);
}

// Stacks the parts downwards from 0 in the panel's own coordinates, because the panel's position
// depends on the final height, then shifts them all. An alert in 320 x 480 with a 21 high title
// and two rows: width 270, title at 16, rows at 16 + 21 + 16 = 53, height 97, panel at (25,
// 191.5).
AlertPanelLayout layoutAlertPanel(const Rect& bounds, bool sheet, const Label* title, const Label* message,
                                  std::size_t fields, std::size_t rows) {
    AlertPanelLayout out;
    const double width =
        sheet ? std::max(0.0, bounds.width() - 2 * kPanelSheetMargin) : std::min(kPanelAlertWidth, bounds.width());
    const double inner = std::max(0.0, width - 2 * kPanelPadding);
    // Null and empty labels count as height 0, which also drops the spacing that goes with them.
    auto heightOf = [inner](const Label* label) {
        if (!label || label->text().empty()) return 0.0;
        return std::ceil(label->textRectForBounds(Rect(0, 0, inner, 0), 0).height());
    };
    const double titleHeight = heightOf(title), messageHeight = heightOf(message);
    double y = 0;
    // Without text or fields both paddings vanish and the first row starts at the panel's very
    // top, where drawAlertPanel leaves out the hairline.
    const bool hasText = titleHeight > 0 || messageHeight > 0 || fields > 0;
    if (hasText) y += kPanelPadding;
    out.title = Rect(kPanelPadding, y, inner, titleHeight);
    y += titleHeight;
    if (titleHeight > 0 && messageHeight > 0) y += 4;
    out.message = Rect(kPanelPadding, y, inner, messageHeight);
    y += messageHeight;
    for (std::size_t i = 0; i < fields; ++i) {
        y += kPanelFieldGap;
        out.fields.emplace_back(kPanelPadding, y, inner, kPanelFieldHeight);
        y += kPanelFieldHeight;
    }
    if (hasText) y += kPanelPadding;
    // Exactly two rows of an alert share one line, so the height grows by a single row after the
    // loop; any other count, and each sheet, stacks them.
    const bool sideBySide = !sheet && rows == 2;
    const double rowsTop = y;
    for (std::size_t i = 0; i < rows; ++i) {
        if (sideBySide) {
            out.rows.emplace_back(static_cast<double>(i) * width / 2, rowsTop, width / 2, kPanelRowHeight);
        } else {
            out.rows.emplace_back(0, y, width, kPanelRowHeight);
            y += kPanelRowHeight;
        }
    }
    if (sideBySide) y += kPanelRowHeight;
    const double x = bounds.minX() + (bounds.width() - width) / 2;
    const double top = sheet ? bounds.maxY() - kPanelSheetMargin - y : bounds.minY() + (bounds.height() - y) / 2;
    out.panel = Rect(x, top, width, y);
    // The parts in the bounds' coordinates.
    auto place = [&](Rect& r) { r = Rect(r.minX() + x, r.minY() + top, r.width(), r.height()); };
    place(out.title);
    place(out.message);
    for (Rect& r : out.fields) place(r);
    for (Rect& r : out.rows) place(r);
    return out;
}

// Title, message and fields are not painted here; the layout only reserves their places.
void drawAlertPanel(GraphicsContext& context, const Rect& bounds, const AlertPanelLayout& layout,
                    const std::vector<AlertPanelRow>& rows, const Color& tint) {
    context.saveGState();
    context.setFillColor(0, 0, 0, kPanelBackdropAlpha);
    context.fillRect(bounds);
    context.setFillColor(0.97, 0.97, 0.97, 1);
    context.fillRoundedRect(layout.panel, kPanelRadius);
    const ColorPtr line = hairlineColor();
    for (std::size_t i = 0; i < layout.rows.size(); ++i) {
        const Rect& r = layout.rows[i];
        // A line above each row; one between rows set side by side.
        if (r.minY() > layout.panel.minY()) drawHairline(context, r, *line, false);
        if (r.minX() > layout.panel.minX()) {
            const double pixel = 1 / std::max(1.0, context.scale());
            // drawHairline puts back the state it found, so the line colour has to be set again
            // for this fill.
            context.setFillColor(*line);
            context.fillRect(Rect(r.minX(), r.minY(), pixel, r.height()));
        }
        // The layout may hold more rows than were passed in; the extra ones get their lines but no
        // title.
        if (i >= rows.size()) continue;
        const AlertPanelRow& row = rows[i];
        ColorPtr colour = row.destructive ? Color::colorWithRed(1, 0.23, 0.19, 1) : tint.colorWithAlphaComponent(1);
        // Comes after the destructive choice so that a disabled destructive row is grey, not red.
        if (!row.enabled) colour = Color::colorWithWhite(0.6, 1);
        const FontPtr font = row.bold ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(17);
        drawTextLine(context, row.title, *font, *colour, Rect(r.minX() + 8, r.minY(), r.width() - 16, r.height()),
                     TextAlignment::Center);
    }
    context.restoreGState();
}

// The index matches the order of the rows given to drawAlertPanel. Disabled rows are reported too,
// since the layout does not know which are enabled; the caller has to check.
long alertRowAtPoint(const AlertPanelLayout& layout, Point p) {
    for (std::size_t i = 0; i < layout.rows.size(); ++i)
        if (layout.rows[i].containsPoint(p)) return static_cast<long>(i);
    return -1;
}

}  // namespace pf::internal
