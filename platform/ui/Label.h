#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Appearance.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextShaping.h"
#include "platform/ui/View.h"

namespace pf {

enum class BaselineAdjustment : long { AlignBaselines = 0, AlignCenters = 1, None = 2 };

/// The label proxy's values.
struct LabelAppearanceProps {
    FontPtr font;
    ColorPtr textColor;
};

/// Text on the screen, laid out on the fonts' deterministic metric.
class Label : public View {
public:
    Label();
    ~Label() override;
    explicit Label(const Rect& frame);
    static std::shared_ptr<Label> create(const Rect& frame = {}) { return std::make_shared<Label>(frame); }

    static Appearance<LabelAppearanceProps>& appearance();
    /// What every plain label measures its lines on: the fonts' fixed metric
    /// (null, the default, which tests rely on) or a real one, such as
    /// dejaVuMetrics(), so that a drawn line fits its label. Main thread.
    static void setLayoutMetrics(const TextMetricsBackend* metrics);
    static const TextMetricsBackend* layoutMetrics();

    const std::string& text() const { return text_; }
    void setText(std::string text);
    /// Its own font, else the appearance proxy's (for its container), else the system font at 17.
    FontPtr font() const;
    void setFont(FontPtr font);
    ColorPtr textColor() const;
    void setTextColor(ColorPtr color) { textColor_ = std::move(color); }
    const ColorPtr& highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(ColorPtr c) { highlightedTextColor_ = std::move(c); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    /// 0: as many as the text needs.
    long numberOfLines() const { return lines_; }
    void setNumberOfLines(long n);
    LineBreakMode lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreakMode m) { lineBreak_ = m; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFont_; }
    void setAdjustsFontSizeToFitWidth(bool a) { adjustsFont_ = a; }
    double minimumScaleFactor() const { return minimumScale_; }
    void setMinimumScaleFactor(double s) { minimumScale_ = s; }
    BaselineAdjustment baselineAdjustment() const { return baseline_; }
    void setBaselineAdjustment(BaselineAdjustment b) { baseline_ = b; }
    const ColorPtr& shadowColor() const { return shadowColor_; }
    void setShadowColor(ColorPtr c) { shadowColor_ = std::move(c); }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { shadowOffset_ = s; }
    double preferredMaxLayoutWidth() const { return preferredMaxWidth_; }
    void setPreferredMaxLayoutWidth(double w) { preferredMaxWidth_ = w; }

    /// The font the text is drawn in: smaller than font() when it shrinks to fit the width.
    FontPtr displayedFont() const;
    /// The lines drawn in the bounds, wrapped, truncated or clipped.
    std::vector<std::string> displayedLines() const;
    /// The rectangle the text takes within `bounds`, at most `numberOfLines` (0: no limit).
    virtual Rect textRectForBounds(const Rect& bounds, long numberOfLines) const;
    /// Draws the text laid out in `rect`, the block centred vertically there
    /// and each line placed by the alignment; drawRect gives it the bounds.
    /// A subclass moves the text by drawing in a rectangle of its own
    /// (top or bottom alignment, insets).
    virtual void drawTextInRect(const Rect& rect);

    Size sizeThatFits(Size size) const override;
    void drawRect(const Rect& rect) override;
    std::string screenText() const override;

private:
    FontPtr fontForWidth(double width) const;
    FontPtr fontForSize(Size size) const;
    std::vector<std::string> linesInSize(Size size) const;
    std::vector<std::string> lay(const Font& font, double width, long maxLines) const;
    double widthOf(std::string_view text, const Font& font) const;

    /// The lines last drawn, shaped: kept until the text, font, size or metric changes.
    struct ShapedLines {
        std::string text;
        std::string fontName;
        double pointSize = 0;
        Size size;
        long lines = 0;
        LineBreakMode lineBreak = LineBreakMode::TruncatingTail;
        const TextMetricsBackend* metrics = nullptr;
        std::vector<std::string> shown;
        std::vector<std::vector<ShapedGlyph>> glyphs;
        std::vector<double> widths;
        double blockHeight = 0;
    };
    mutable std::unique_ptr<ShapedLines> shaped_;

    std::string text_;
    FontPtr font_;
    ColorPtr textColor_;
    ColorPtr highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    TextAlignment alignment_ = TextAlignment::Natural;
    long lines_ = 1;
    LineBreakMode lineBreak_ = LineBreakMode::TruncatingTail;
    bool adjustsFont_ = false;
    double minimumScale_ = 0;
    BaselineAdjustment baseline_ = BaselineAdjustment::AlignBaselines;
    ColorPtr shadowColor_;
    Size shadowOffset_{0, -1};
    double preferredMaxWidth_ = 0;
};

using LabelPtr = std::shared_ptr<Label>;

}  // namespace pf
