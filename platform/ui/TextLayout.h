#pragma once

// Rich text and its layout: attributed strings, a typesetter that breaks
// them into lines, lines with glyph runs and hit testing, and a framesetter
// that fills a rectangle with lines. Indices count characters (code points).
// Measurement goes through a metrics back-end; the fixed one follows the
// fonts' deterministic metric (Font.h), so tests get exact numbers.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TextMetrics.h"

namespace pf {

class Color;

/// A range of characters.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    /// Added between lines of a paragraph.
    double lineSpacing = 0;
    /// Added after a paragraph's last line.
    double paragraphSpacing = 0;
    bool operator==(const ParagraphStyle&) const = default;
};

/// Space taken by a placeholder character (an inline image, a button): the
/// layout asks it instead of the font.
class RunDelegate {
public:
    virtual ~RunDelegate() = default;
    virtual double ascent() const = 0;
    virtual double descent() const = 0;
    virtual double width() const = 0;
};

struct StringAttributes {
    std::shared_ptr<Font> font;
    std::shared_ptr<Color> color;
    /// Added after each character.
    double kern = 0;
    /// Above 0 raises, below 0 lowers the characters by a third of the font size a step.
    int superscript = 0;
    ParagraphStyle paragraphStyle;
    std::shared_ptr<RunDelegate> runDelegate;
    /// The application's own attributes (a link's target, say), by name.
    std::map<std::string, std::string> custom;

    /// The font, or the system font of its default size when none is set.
    const Font& resolvedFont() const;
    bool operator==(const StringAttributes& other) const;
};

class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(std::string_view text, StringAttributes attributes = {});

    /// In characters.
    std::size_t length() const { return chars_.size(); }
    const std::u32string& characters() const { return chars_; }
    /// The UTF-8 text.
    std::string string() const;
    std::string substring(TextRange range) const;

    /// The attributes at `index` (the last character's past the end; default
    /// ones for an empty string) and, when asked, the run sharing them.
    const StringAttributes& attributesAtIndex(std::size_t index, TextRange* effectiveRange = nullptr) const;
    /// Changes the attributes of the range (cut to the string's end) by `edit`.
    void editAttributes(TextRange range, const std::function<void(StringAttributes&)>& edit);
    void setFont(TextRange range, std::shared_ptr<Font> font);
    void setColor(TextRange range, std::shared_ptr<Color> color);
    void setKern(TextRange range, double kern);
    void setSuperscript(TextRange range, int superscript);
    void setParagraphStyle(TextRange range, const ParagraphStyle& style);
    void setRunDelegate(TextRange range, std::shared_ptr<RunDelegate> delegate);
    void setCustomAttribute(TextRange range, const std::string& name, const std::string& value);
    void append(const AttributedString& other);
    /// Runs of equal attributes, in order, covering the string.
    struct Run {
        TextRange range;
        StringAttributes attributes;
    };
    const std::vector<Run>& runs() const { return runs_; }

private:
    void merge();
    std::u32string chars_;
    std::vector<Run> runs_;
};

/// How text is measured.
class TextMetricsBackend {
public:
    virtual ~TextMetricsBackend() = default;
    virtual double advance(char32_t c, const Font& font) const = 0;
    virtual double ascent(const Font& font) const = 0;
    virtual double descent(const Font& font) const = 0;
    virtual double leading(const Font& font) const = 0;
    /// The width each character of `text` takes when the run is set in one
    /// font, in order: shaping may move width between neighbours (a kerning
    /// pair) or give a character none (joined into a ligature). By default
    /// each character's own advance. `text` holds no line breaks.
    virtual std::vector<double> shapedAdvances(std::u32string_view text, const Font& font) const;
    /// The fonts' deterministic metric, shared.
    static const TextMetricsBackend& fixed();
};

/// A stretch of a line in one set of attributes, with each character's x.
struct GlyphRun {
    TextRange range;
    StringAttributes attributes;
    std::vector<double> positions;
    double width = 0;
    /// Up from the line's baseline (superscript).
    double baselineOffset = 0;
};

struct TypographicBounds {
    double ascent = 0;
    double descent = 0;  ///< positive, below the baseline
    double leading = 0;
    double width = 0;
};

enum class LineTruncation { Start, Middle, End };

class TextLine {
public:
    TextRange stringRange() const { return range_; }
    const std::vector<GlyphRun>& glyphRuns() const { return runs_; }
    TypographicBounds typographicBounds() const { return bounds_; }
    /// The width without trailing spaces and line breaks.
    double trailingWhitespaceWidth() const { return trailingWhitespace_; }
    /// The character whose left half or right neighbour's left half holds x:
    /// the range's start left of the line, its end right of it.
    std::size_t stringIndexForPosition(double x) const;
    /// The x where the character at `index` starts (the line's width at its end).
    double offsetForStringIndex(std::size_t index) const;
    /// This line cut to `width` with `token` in place of the cut text, at the
    /// start, middle or end; the line itself when it fits. Null when not even the token fits.
    std::shared_ptr<TextLine> truncatedLine(double width, LineTruncation truncation,
                                            const std::shared_ptr<TextLine>& token) const;
    /// The characters shown, token included, as UTF-8.
    std::string text() const;

    /// A line of the whole string.
    static std::shared_ptr<TextLine> create(const AttributedString& string,
                                            const TextMetricsBackend& metrics = TextMetricsBackend::fixed());

private:
    friend class Typesetter;
    friend class Framesetter;
    /// `force`: the token goes in even when the line fits.
    std::shared_ptr<TextLine> truncate(double width, LineTruncation truncation, const std::shared_ptr<TextLine>& token,
                                       bool force) const;
    std::u32string shown_;
    TextRange range_;
    std::vector<GlyphRun> runs_;
    TypographicBounds bounds_;
    double trailingWhitespace_ = 0;
};

using TextLinePtr = std::shared_ptr<TextLine>;

class Typesetter {
public:
    explicit Typesetter(std::shared_ptr<const AttributedString> string,
                        const TextMetricsBackend& metrics = TextMetricsBackend::fixed());
    /// How many characters from `start` fit `width`: up to a line break,
    /// else broken after the last space that fits, else by characters (at
    /// least one). Character wrapping breaks anywhere.
    std::size_t suggestLineBreak(std::size_t start, double width) const;
    /// The line of the range (cut to the string).
    TextLinePtr createLine(TextRange range) const;
    const AttributedString& string() const { return *string_; }
    const TextMetricsBackend& metrics() const { return metrics_; }

    /// The width the character at `index` takes in its line (kerning included).
    double widthAt(std::size_t index) const { return index < widths_.size() ? widths_[index] : 0; }

private:
    std::shared_ptr<const AttributedString> string_;
    const TextMetricsBackend& metrics_;
    /// Measured once: each stretch of one attribute run between line breaks is shaped as a whole.
    std::vector<double> widths_;
};

class TextFrame {
public:
    const std::vector<TextLinePtr>& lines() const { return lines_; }
    /// Each line's baseline origin within the frame's rectangle, y down from its top.
    const std::vector<Point>& lineOrigins() const { return origins_; }
    TextRange stringRange() const { return range_; }
    TextRange visibleStringRange() const { return visible_; }
    Rect rect() const { return rect_; }

private:
    friend class Framesetter;
    std::vector<TextLinePtr> lines_;
    std::vector<Point> origins_;
    TextRange range_;
    TextRange visible_;
    Rect rect_;
};

using TextFramePtr = std::shared_ptr<TextFrame>;

class Framesetter {
public:
    explicit Framesetter(std::shared_ptr<const AttributedString> string,
                         const TextMetricsBackend& metrics = TextMetricsBackend::fixed());
    /// Lines of the range set into the rectangle, as many as fit its height
    /// (every one for a height of 0 or less). The last visible line of a
    /// truncating paragraph is cut with an ellipsis when text is left over.
    TextFramePtr createFrame(TextRange range, const Rect& rect) const;
    /// The size the range needs within `constraints` (0 or less: unbounded)
    /// and, when asked, the range that fits.
    Size suggestFrameSize(TextRange range, Size constraints, TextRange* fitRange = nullptr) const;
    const Typesetter& typesetter() const { return typesetter_; }

private:
    Typesetter typesetter_;
};

}  // namespace pf
