/*
 * Lays out, shrinks and draws a label's text. Measuring goes through lay and widthOf, which use
 * one metric shared by all labels when it is set. fontForSize picks the font size, linesInSize
 * breaks the text in that font and limits it to the height, and drawTextInRect shapes those lines
 * and keeps the result for the next draw. The kept shaping is compared with the current state at
 * each draw, so the setters need not clear it.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextShaping.h"

namespace pf {

namespace {

// Returns a reference to the pointer itself, which lets setLayoutMetrics assign through it. The
// metric is not owned and must outlive its use by the labels.
const TextMetricsBackend*& plainLabelMetrics() {
    static const TextMetricsBackend* metrics = nullptr;
    return metrics;
}

}  // namespace

Label::Label() : Label(Rect{}) {}

Label::~Label() = default;

void Label::setLayoutMetrics(const TextMetricsBackend* metrics) {
    plainLabelMetrics() = metrics;
}

const TextMetricsBackend* Label::layoutMetrics() {
    return plainLabelMetrics();
}

std::vector<std::string> Label::lay(const Font& f, double width, long maxLines) const {
    if (const TextMetricsBackend* m = plainLabelMetrics())
        return layoutLines(text_, f, width, lineBreak_, maxLines, *m);
    return layoutLines(text_, f, width, lineBreak_, maxLines);
}

double Label::widthOf(std::string_view text, const Font& f) const {
    if (const TextMetricsBackend* m = plainLabelMetrics()) return pf::textWidth(text, f, *m);
    return pf::textWidth(text, f);
}

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setContentMode(ContentMode::Redraw);
}

Appearance<LabelAppearanceProps>& Label::appearance() {
    static Appearance<LabelAppearanceProps> proxy;
    return proxy;
}

void Label::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    setNeedsDisplay();
}

// A null font_ means unset, so setFont(nullptr) goes back to the appearance proxy and then the
// system font.
FontPtr Label::font() const {
    if (font_) return font_;
    if (auto f = appearance().resolve(this, &LabelAppearanceProps::font)) return f;
    return Font::systemFontOfSize(Font::labelFontSize());
}

void Label::setFont(FontPtr font) {
    font_ = std::move(font);
    setNeedsDisplay();
}

ColorPtr Label::textColor() const {
    if (textColor_) return textColor_;
    if (auto c = appearance().resolve(this, &LabelAppearanceProps::textColor)) return c;
    return Color::blackColor();
}

// A negative count becomes 0, which stands for no limit.
void Label::setNumberOfLines(long n) {
    lines_ = std::max(0L, n);
    setNeedsDisplay();
}

FontPtr Label::displayedFont() const {
    return fontForSize(bounds().size);
}

// Shrinks the font until the text fits. One line is a plain ratio of widths; several lines need a
// search, because a smaller font changes both where lines break and how many fit.
FontPtr Label::fontForSize(Size size) const {
    auto f = font();
    if (!adjustsFont_ || text_.empty()) return f;
    if (lines_ == 1) return fontForWidth(size.width);
    // Several lines shrink together until the whole text fits the lines the height and the limit allow.
    const auto allowed = [&](const Font& font) {
        // For a height of 50, a line height of 20 and a limit of 3 this gives 2 lines. The small
        // addition keeps a line when a quotation such as 60 / 20 comes out a hair under 3.
        long lines = size.height > 0 ? static_cast<long>(std::floor(size.height / font.lineHeight() + 1e-9)) : 0;
        if (lines_ > 0) lines = lines > 0 ? std::min(lines, lines_) : lines_;
        return std::max(1L, lines);
    };
    const auto fits = [&](const Font& font) {
        // Laid out without a line limit, so that the count is that of the whole text and not of a
        // truncated one.
        return static_cast<long>(lay(font, size.width, 0).size()) <= allowed(font);
    };
    if (size.width <= 0 || fits(*f)) return f;
    double low = std::max(minimumScale_, 0.25), high = 1;
    // If even the smallest scale is too big, that scale is used and linesInSize cuts the text.
    if (!fits(*f->fontWithSize(f->pointSize() * low))) return f->fontWithSize(f->pointSize() * low);
    // Halves the range 12 times, down to at most 0.75 / 4096 of the point size. low is a scale
    // that fits throughout, which is why it is the one returned.
    for (int step = 0; step < 12; ++step) {
        const double middle = (low + high) / 2;
        (fits(*f->fontWithSize(f->pointSize() * middle)) ? low : high) = middle;
    }
    return f->fontWithSize(f->pointSize() * low);
}

FontPtr Label::fontForWidth(double width) const {
    auto f = font();
    if (!adjustsFont_ || lines_ != 1 || text_.empty()) return f;
    double needed = widthOf(text_, *f);
    if (needed <= width || needed <= 0) return f;
    // A text 200 wide in a width of 100 gets scale 0.5, or 0.7 if that is the minimum, and then it
    // is still too wide and left to the line break mode.
    double scale = std::max(minimumScale_, width / needed);
    if (scale >= 1) return f;
    return f->fontWithSize(f->pointSize() * scale);
}

std::vector<std::string> Label::displayedLines() const {
    return linesInSize(bounds().size);
}

std::vector<std::string> Label::linesInSize(Size size) const {
    auto f = fontForSize(size);
    auto lines = lay(*f, size.width, lines_);
    // Only the lines that fit the height are drawn.
    double h = size.height;
    if (h > 0) {
        // At least one line is kept, even in a height smaller than a line.
        auto fit = static_cast<std::size_t>(std::max(1.0, std::floor(h / f->lineHeight() + 1e-9)));
        // Laid out again with the lower limit instead of dropping lines from the end, so that the
        // layout treats the last visible line as the end of the text.
        if (lines.size() > fit) return lay(*f, size.width, static_cast<long>(fit));
    }
    return lines;
}

// Measures in font(), not in the shrunk font. A width or height of 0 or less in the bounds sets no
// cap on that side of the result.
Rect Label::textRectForBounds(const Rect& b, long numberOfLines) const {
    auto f = font();
    double width = b.width() > 0 ? b.width() : 0;
    auto lines = lay(*f, width, numberOfLines);
    double widest = 0;
    for (auto& l : lines) widest = std::max(widest, widthOf(l, *f));
    if (width > 0) widest = std::min(widest, width);
    double height = static_cast<double>(lines.size()) * f->lineHeight();
    if (b.height() > 0) height = std::min(height, b.height());
    return Rect(b.origin.x, b.origin.y, widest, height);
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    // A single line is measured with width 0, so the result is its full width even when that
    // exceeds the size offered.
    double width = lines_ == 1 ? 0 : size.width;
    Rect r = textRectForBounds(Rect(0, 0, width, 0), lines_);
    return {std::ceil(r.width()), std::ceil(r.height())};
}

void Label::drawTextInRect(const Rect& rect) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    if (!context || text_.empty()) return;
    // The text is laid out in the rectangle given, its block centred vertically there.
    const Rect b = rect;
    const FontPtr f = fontForSize(b.size);
    const TextMetricsBackend* metrics = plainLabelMetrics();
    ShapedLines* kept = shaped_.get();
    // Everything the lines and glyphs depend on is compared here, and a new property that affects
    // layout must join the list. Colour, alignment and the rectangle's origin are left out because
    // they are applied afresh below.
    if (!kept || kept->text != text_ || kept->fontName != f->fontName() || kept->pointSize != f->pointSize() ||
        kept->size != b.size || kept->lines != lines_ || kept->lineBreak != lineBreak_ || kept->metrics != metrics) {
        auto fresh = std::make_unique<ShapedLines>();
        fresh->text = text_;
        fresh->fontName = f->fontName();
        fresh->pointSize = f->pointSize();
        fresh->size = b.size;
        fresh->lines = lines_;
        fresh->lineBreak = lineBreak_;
        fresh->metrics = metrics;
        fresh->shown = linesInSize(b.size);
        // The qualified call bypasses a subclass's override, so an override does not shift the
        // text drawn here.
        fresh->blockHeight = Label::textRectForBounds(b, lines_).height();
        for (const std::string& line : fresh->shown) {
            // Lines were broken on the layout metric; they are placed by the width their glyphs really take.
            std::vector<ShapedGlyph> glyphs = shapeText(AttributedString(line).characters(), *f);
            double width = 0;
            for (const ShapedGlyph& g : glyphs) width += g.advance;
            // Without glyphs the width comes from the font's metric, and the line is drawn below
            // as plain text.
            if (glyphs.empty()) width = pf::textWidth(line, *f);
            fresh->glyphs.push_back(std::move(glyphs));
            fresh->widths.push_back(width);
        }
        shaped_ = std::move(fresh);
        kept = shaped_.get();
    }
    context->setFillColor(*(highlighted_ && highlightedTextColor_ ? highlightedTextColor_ : textColor()));
    const double lineHeight = f->lineHeight();
    double top = b.minY() + (b.height() - kept->blockHeight) / 2;
    for (std::size_t i = 0; i < kept->shown.size(); ++i) {
        const double width = kept->widths[i];
        double x = b.minX();
        // In a width of 100, a line of 60 starts 20 in when centred and 40 in when right-aligned;
        // any other alignment starts at the left edge.
        if (alignment_ == TextAlignment::Center) x += (b.width() - width) / 2;
        if (alignment_ == TextAlignment::Right) x += b.width() - width;
        // The descender counts as negative: with ascender 15, descender -4 and line height 20, the
        // spare 1 is split and the baseline lies 15.5 below the line's top.
        const Point baseline{x, top + f->ascender() + (lineHeight - f->ascender() + f->descender()) / 2};
        if (kept->glyphs[i].empty()) {
            context->showText(kept->shown[i], baseline, *f);
        } else {
            context->showShapedText(kept->shown[i], kept->glyphs[i], baseline, *f);
        }
        top += lineHeight;
    }
}

void Label::drawRect(const Rect&) {
    drawTextInRect(bounds());
}

std::string Label::screenText() const {
    if (text_.empty()) return {};
    std::string shown;
    // Lines are joined by a backslash and an n, not a real line break, so the label stays on one
    // line of the screen text.
    for (auto& line : displayedLines()) shown += (shown.empty() ? "" : "\\n") + line;
    return "label \"" + shown + "\"";
}

}  // namespace pf
