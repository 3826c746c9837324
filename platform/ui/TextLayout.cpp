/*
 * Lays out attributed text: it decodes UTF-8 to code points, keeps attributes in runs over them,
 * measures each character, breaks the text into lines and stacks the lines in a frame. The
 * framesetter drives a typesetter, which measures once when built and afterwards only sums widths
 * to find a break and assemble a line. Lines and truncated lines are both put together by one
 * helper from per-character pieces. Indexes and ranges count code points, not bytes or UTF-16
 * units.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/Color.h"

namespace pf {

namespace {

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte tell how many bytes follow; -1 marks a byte that can't
        // start a character, such as a stray continuation byte.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // With bytes to follow, the last of them must lie inside the string: a lone 0xC3 at the
        // end gives 0 + 1 >= 1 and is broken. For a single byte the added 1 keeps the test false.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            // A broken sequence shows as the replacement character, one byte at a time.
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes. For 0xC3 0xA9 that is 3, then (3 << 6) | 0x29 = 0xE9, "é".
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            out.push_back(U'\uFFFD');
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded on its
            // own: 0xC3 0x41 gives the replacement character and then "A".
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// The limits are the largest values that 7, 11 and 16 payload bits can hold. U+20AC takes the
// three-byte branch and becomes 0xE2 0x82 0xAC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string encodeUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) appendUtf8(out, c);
    return out;
}

// Takes in the Unicode line and paragraph separators, U+2028 and U+2029, as well as CR and LF.
bool isLineBreak(char32_t c) {
    return c == U'\n' || c == U'\r' || c == U'\u2028' || c == U'\u2029';
}

// A no-break space is not among these, so lines neither break at it nor count it as trailing
// space.
bool isLayoutSpace(char32_t c) {
    return c == U' ' || c == U'\t' || isLineBreak(c);
}

// Metrics taken from the font's own numbers, with one advance for all characters except line
// breaks, which have no width. The descender is negative by this arithmetic: with line height 20,
// ascender 15 and descender -4, the descent is 4 and the leading 1, which add up to 20 again.
class FixedMetrics : public TextMetricsBackend {
public:
    double advance(char32_t c, const Font& font) const override { return isLineBreak(c) ? 0 : font.advance(); }
    double ascent(const Font& font) const override { return font.ascender(); }
    double descent(const Font& font) const override { return -font.descender(); }
    double leading(const Font& font) const override {
        return std::max(0.0, font.lineHeight() - font.ascender() + font.descender());
    }
};

// Two nulls are equal and one null is not; otherwise the values decide, so separate but equal
// fonts count as the same.
bool sameObject(const std::shared_ptr<Font>& a, const std::shared_ptr<Font>& b) {
    if (a == b) return true;
    return a && b && a->isEqual(*b);
}

bool sameObject(const std::shared_ptr<Color>& a, const std::shared_ptr<Color>& b) {
    if (a == b) return true;
    return a && b && a->isEqual(*b);
}

TextRange clampRange(TextRange r, std::size_t length) {
    // Clamping the start first keeps length - start from wrapping, and location + length is never
    // formed, so a huge length can't overflow. For 5 characters, {3, 10} becomes {3, 2} and {9, 1}
    // becomes {5, 0}.
    const std::size_t start = std::min(r.location, length);
    const std::size_t len = std::min(r.length, length - start);
    return {start, len};
}

}  // namespace

const Font& StringAttributes::resolvedFont() const {
    // Built on first use and kept for the life of the program, so the returned reference stays
    // valid.
    static const auto fallback = Font::systemFontOfSize(Font::labelFontSize());
    return font ? *font : *fallback;
}

// Decides which neighbouring runs are joined. A new attribute must be compared here too, or
// joining would spread the first run's value over the next. Run delegates match only when they are
// the same object.
bool StringAttributes::operator==(const StringAttributes& other) const {
    return sameObject(font, other.font) && sameObject(color, other.color) && kern == other.kern &&
           superscript == other.superscript && paragraphStyle == other.paragraphStyle &&
           runDelegate == other.runDelegate && custom == other.custom;
}

AttributedString::AttributedString(std::string_view text, StringAttributes attributes) : chars_(decodeUtf8(text)) {
    // An empty text still gets one run of length zero, which keeps its attributes.
    runs_.push_back({{0, chars_.size()}, std::move(attributes)});
}

std::string AttributedString::string() const {
    return encodeUtf8(chars_);
}

std::string AttributedString::substring(TextRange range) const {
    range = clampRange(range, chars_.size());
    return encodeUtf8(std::u32string_view(chars_).substr(range.location, range.length));
}

// Runs lie in order without gaps, so the first one ending after the index holds it. An index at or
// past the end gets the last run's attributes. The reference is into the string and doesn't
// outlive an edit.
const StringAttributes& AttributedString::attributesAtIndex(std::size_t index, TextRange* effectiveRange) const {
    static const StringAttributes none;
    if (runs_.empty()) {
        if (effectiveRange) *effectiveRange = {};
        return none;
    }
    for (const Run& run : runs_) {
        if (index < run.range.end()) {
            if (effectiveRange) *effectiveRange = run.range;
            return run.attributes;
        }
    }
    if (effectiveRange) *effectiveRange = runs_.back().range;
    return runs_.back().attributes;
}

// Rebuilds the run list, splitting runs at the edges of the range. Editing {3, 2} in a run {0, 10}
// gives {0, 3}, {3, 2} and {5, 5}, and only the middle one is passed to the edit.
void AttributedString::editAttributes(TextRange range, const std::function<void(StringAttributes&)>& edit) {
    range = clampRange(range, chars_.size());
    if (range.length == 0 || !edit) return;
    std::vector<Run> out;
    // An edit adds at most two runs, one for each edge that falls inside a run.
    out.reserve(runs_.size() + 2);
    for (Run& run : runs_) {
        const std::size_t a = run.range.location, b = run.range.end();
        const std::size_t s = std::max(a, range.location), e = std::min(b, range.end());
        if (s >= e) {
            out.push_back(std::move(run));
            continue;
        }
        if (a < s) out.push_back({{a, s - a}, run.attributes});
        // The edit works on a copy because the parts before and after still need the old
        // attributes.
        Run inside{{s, e - s}, run.attributes};
        edit(inside.attributes);
        out.push_back(std::move(inside));
        if (e < b) out.push_back({{e, b - e}, run.attributes});
    }
    runs_ = std::move(out);
    // The edit may have made neighbours equal, or changed nothing at all; joining keeps the list
    // from growing with each call.
    merge();
}

void AttributedString::merge() {
    std::vector<Run> out;
    for (Run& run : runs_) {
        if (run.range.length == 0) continue;
        if (!out.empty() && out.back().attributes == run.attributes) {
            out.back().range.length += run.range.length;
        } else {
            out.push_back(std::move(run));
        }
    }
    // For an empty string all runs were skipped and none was moved from, so the first still holds
    // its attributes and is kept at length zero.
    if (out.empty() && !runs_.empty()) out.push_back({{0, 0}, runs_.front().attributes});
    runs_ = std::move(out);
}

// A null font makes the range fall back to the default one.
void AttributedString::setFont(TextRange range, std::shared_ptr<Font> font) {
    editAttributes(range, [&](StringAttributes& a) { a.font = font; });
}
void AttributedString::setColor(TextRange range, std::shared_ptr<Color> color) {
    editAttributes(range, [&](StringAttributes& a) { a.color = color; });
}
void AttributedString::setKern(TextRange range, double kern) {
    // A kern that is no number would poison every position after it.
    if (!std::isfinite(kern)) kern = 0;
    editAttributes(range, [&](StringAttributes& a) { a.kern = kern; });
}
void AttributedString::setSuperscript(TextRange range, int superscript) {
    editAttributes(range, [&](StringAttributes& a) { a.superscript = superscript; });
}
void AttributedString::setParagraphStyle(TextRange range, const ParagraphStyle& style) {
    editAttributes(range, [&](StringAttributes& a) { a.paragraphStyle = style; });
}
void AttributedString::setRunDelegate(TextRange range, std::shared_ptr<RunDelegate> delegate) {
    editAttributes(range, [&](StringAttributes& a) { a.runDelegate = delegate; });
}
// Sets one name and leaves other custom attributes in the range alone.
void AttributedString::setCustomAttribute(TextRange range, const std::string& name, const std::string& value) {
    editAttributes(range, [&](StringAttributes& a) { a.custom[name] = value; });
}

void AttributedString::append(const AttributedString& other) {
    // Must be read before the characters are added, as it shifts the other string's runs to their
    // new place.
    const std::size_t offset = chars_.size();
    chars_ += other.chars_;
    for (const Run& run : other.runs_)
        runs_.push_back({{run.range.location + offset, run.range.length}, run.attributes});
    // Joins the seam: "ab" and "cd" with equal attributes end up as one run {0, 4}.
    merge();
}

const TextMetricsBackend& TextMetricsBackend::fixed() {
    static const FixedMetrics metrics;
    return metrics;
}

// ---- lines

namespace {

/// One character as laid out.
struct Piece {
    char32_t c;
    // The place in the source string. Neighbouring pieces share a glyph run only if their indexes
    // follow on.
    std::size_t index;
    // Includes any kern.
    double width;
    // Not owned: it points into a string's or a line's runs, which must outlive the piece.
    const StringAttributes* attributes;
};

struct LineParts {
    std::u32string shown;
    std::vector<GlyphRun> runs;
    TypographicBounds bounds;
    // Width of the white space at the end, which bounds.width includes as well.
    double trailing = 0;
};

// Places pieces from left to right and groups them into glyph runs, then takes the line's height
// from the tallest parts of those runs. Used for fresh lines and for truncated ones.
LineParts buildLine(const std::vector<Piece>& pieces, const TextMetricsBackend& m) {
    LineParts parts;
    double x = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        parts.shown.push_back(p.c);
        // Truncation can leave a gap in the indexes: pieces 0, 1 and 5 must give runs {0, 2} and
        // {5, 1}, since a run's range says which characters it covers.
        const bool contiguous = !parts.runs.empty() && parts.runs.back().range.end() == p.index;
        if (parts.runs.empty() || !contiguous || !(parts.runs.back().attributes == *p.attributes)) {
            GlyphRun run;
            run.range = {p.index, 0};
            run.attributes = *p.attributes;
            // A third of the font size per level: at 12 points, superscript 1 raises the run by 4
            // and -1 lowers it by 4.
            run.baselineOffset = p.attributes->superscript * p.attributes->resolvedFont().pointSize() / 3;
            parts.runs.push_back(std::move(run));
        }
        GlyphRun& run = parts.runs.back();
        run.positions.push_back(x);
        run.range.length += 1;
        run.width += p.width;
        x += p.width;
    }
    parts.bounds.width = x;
    for (const GlyphRun& run : parts.runs) {
        const StringAttributes& a = run.attributes;
        double asc, desc;
        // A run delegate supplies its own height in place of the font's, and adds no leading.
        if (a.runDelegate) {
            asc = std::max(0.0, a.runDelegate->ascent());
            desc = std::max(0.0, a.runDelegate->descent());
        } else {
            asc = m.ascent(a.resolvedFont());
            desc = m.descent(a.resolvedFont());
            parts.bounds.leading = std::max(parts.bounds.leading, m.leading(a.resolvedFont()));
        }
        // A raised run needs more room above the baseline and less below: ascent 10 with an offset
        // of 4 asks for 14.
        parts.bounds.ascent = std::max(parts.bounds.ascent, asc + run.baselineOffset);
        parts.bounds.descent = std::max(parts.bounds.descent, desc - run.baselineOffset);
    }
    // Without pieces there is no font to ask, so the default one gives the empty line a height.
    if (pieces.empty()) {
        const Font& f = StringAttributes{}.resolvedFont();
        parts.bounds.ascent = m.ascent(f);
        parts.bounds.descent = m.descent(f);
    }
    for (auto it = pieces.rbegin(); it != pieces.rend() && isLayoutSpace(it->c); ++it) parts.trailing += it->width;
    return parts;
}

}  // namespace

std::size_t TextLine::stringIndexForPosition(double x) const {
    // Written as a negation so that NaN, like zero and negative positions, gives the line's start.
    if (!(x > 0)) return range_.location;
    for (const GlyphRun& run : runs_) {
        for (std::size_t i = 0; i < run.positions.size(); ++i) {
            const double start = run.positions[i];
            // The last character of a run has no next position, so its end is the run's start plus
            // its width.
            const double end =
                i + 1 < run.positions.size() ? run.positions[i + 1] : start + (run.width - (start - run.positions[0]));
            // The middle of a character decides, so the nearer edge wins: with characters 10 wide,
            // x = 4 gives index 0 and x = 6 gives index 1.
            if (x < (start + end) / 2) return run.range.location + i;
        }
    }
    return range_.end();
}

double TextLine::offsetForStringIndex(std::size_t index) const {
    for (const GlyphRun& run : runs_) {
        if (index >= run.range.location && index < run.range.end()) return run.positions[index - run.range.location];
    }
    // Reached when no run holds the index. At or before the line's start the first position is
    // used; otherwise, as for the index just after the last character, the full width.
    return index <= range_.location && !runs_.empty() ? runs_.front().positions.front() : bounds_.width;
}

std::string TextLine::text() const {
    // The text as displayed, including the token of a truncated line, so it can differ from the
    // string over the line's range.
    return encodeUtf8(shown_);
}

namespace {

// Takes a line apart again, getting each width from the gap between positions. Runs hold no
// characters, so c stays zero for the caller to fill in, and the pieces point into the line, which
// must outlive them.
std::vector<Piece> piecesOf(const TextLine& line) {
    std::vector<Piece> pieces;
    for (const GlyphRun& run : line.glyphRuns()) {
        for (std::size_t i = 0; i < run.positions.size(); ++i) {
            const double next = i + 1 < run.positions.size() ? run.positions[i + 1] : run.positions[0] + run.width;
            pieces.push_back({U'\0', run.range.location + i, next - run.positions[i], &run.attributes});
        }
    }
    return pieces;
}

}  // namespace

// Gives an unchanged copy when the line already fits and null when the token alone is too wide.
std::shared_ptr<TextLine> TextLine::truncatedLine(double width, LineTruncation truncation,
                                                  const std::shared_ptr<TextLine>& token) const {
    return truncate(width, truncation, token, false);
}

// Keeps as many characters as fit beside the token and rebuilds the line from them. With force,
// the token is added even to a line that fits. The copy keeps its original range, so it still
// stands for the characters that were cut.
std::shared_ptr<TextLine> TextLine::truncate(double width, LineTruncation truncation,
                                             const std::shared_ptr<TextLine>& token, bool force) const {
    auto copy = std::make_shared<TextLine>(*this);
    if (std::isnan(width)) return copy;
    const bool fits = bounds_.width - trailingWhitespace_ <= width;
    if (fits && !force) return copy;
    const double tokenWidth = token ? token->bounds_.width : 0;
    if (tokenWidth > width) return nullptr;
    double room = width - tokenWidth;
    std::vector<Piece> mine = piecesOf(*this);
    // Characters shown and pieces were added one for one, so they share an index.
    for (std::size_t i = 0; i < mine.size(); ++i) mine[i].c = shown_[i];
    std::vector<Piece> tokenPieces;
    if (token) {
        tokenPieces = piecesOf(*token);
        for (std::size_t i = 0; i < tokenPieces.size(); ++i) {
            tokenPieces[i].c = token->shown_[i];
            // The token belongs to no index of this line: it sits where the cut is.
            tokenPieces[i].index = std::numeric_limits<std::size_t>::max() / 2 + i;
        }
    }
    std::size_t head = 0, tail = 0;  // characters kept at each end
    // Returns the width really used, so the caller can hand the rest on. For "ab cdef" at 10 each
    // and a budget of 35 it takes three characters, gives the space back and returns 20.
    auto takeHead = [&](double budget) {
        double used = 0;
        while (head < mine.size() - tail && used + mine[head].width <= budget) used += mine[head++].width;
        // No space before the token.
        while (head > 0 && isLayoutSpace(mine[head - 1].c)) used -= mine[--head].width;
        return used;
    };
    auto takeTail = [&](double budget) {
        double used = 0;
        // Stopping at head keeps a character from being shown at both ends.
        while (tail < mine.size() - head && used + mine[mine.size() - 1 - tail].width <= budget)
            used += mine[mine.size() - 1 - tail++].width;
        while (tail > 0 && isLayoutSpace(mine[mine.size() - tail].c)) used -= mine[mine.size() - tail--].width;
        return used;
    };
    if (fits) {
        // Every character stays; the token follows the visible text.
        head = mine.size();
        while (head > 0 && isLayoutSpace(mine[head - 1].c)) --head;
        if (mine.size() > head) tail = 0;
        truncation = LineTruncation::End;
        // A negative room tells the End case to leave the head chosen here alone. Elsewhere room
        // can't be negative, as a token wider than the line has already returned.
        room = -1;
    }
    switch (truncation) {
        case LineTruncation::End:
            if (room < 0) break;
            takeHead(room);
            break;
        case LineTruncation::Start:
            takeTail(room);
            break;
        case LineTruncation::Middle:
            // The head gets at most half and the tail gets what is left. With room 50 and
            // characters 10 wide, the head takes 20 of its 25 and the tail fits three characters
            // in the remaining 30.
            room -= takeHead(room / 2);
            takeTail(room);
            break;
    }
    std::vector<Piece> pieces(mine.begin(), mine.begin() + static_cast<long>(head));
    pieces.insert(pieces.end(), tokenPieces.begin(), tokenPieces.end());
    pieces.insert(pieces.end(), mine.end() - static_cast<long>(tail), mine.end());
    // Widths travel in the pieces, so the metrics passed here affect only the heights, which are
    // not copied below.
    LineParts parts = buildLine(pieces, TextMetricsBackend::fixed());
    // Metrics of the kept pieces were measured already: keep this line's height.
    copy->shown_ = std::move(parts.shown);
    copy->runs_ = std::move(parts.runs);
    copy->bounds_.width = parts.bounds.width;
    copy->trailingWhitespace_ = 0;
    return copy;
}

std::shared_ptr<TextLine> TextLine::create(const AttributedString& string, const TextMetricsBackend& metrics) {
    // The typesetter needs shared ownership of its string. The finished line holds copies of the
    // attributes, so it doesn't depend on this one.
    auto shared = std::make_shared<const AttributedString>(string);
    return Typesetter(shared, metrics).createLine({0, string.length()});
}

// ---- typesetter

std::vector<double> TextMetricsBackend::shapedAdvances(std::u32string_view text, const Font& font) const {
    // The default measures each character alone. An override gets the whole stretch of text, so
    // its widths can depend on neighbouring characters.
    std::vector<double> widths;
    widths.reserve(text.size());
    for (char32_t c : text) widths.push_back(advance(c, font));
    return widths;
}

// Measures the whole string once, so that breaking it at many widths later only adds up numbers. A
// null string is treated as an empty one.
Typesetter::Typesetter(std::shared_ptr<const AttributedString> string, const TextMetricsBackend& metrics)
    : string_(string ? std::move(string) : std::make_shared<const AttributedString>()), metrics_(metrics) {
    const std::u32string& chars = string_->characters();
    widths_.assign(chars.size(), 0);
    for (const AttributedString::Run& run : string_->runs()) {
        const StringAttributes& a = run.attributes;
        const std::size_t end = std::min(run.range.end(), chars.size());
        if (a.runDelegate) {
            // Each character in the run gets the delegate's full width, so a delegate set over
            // three characters takes three times its width.
            for (std::size_t i = run.range.location; i < end; ++i) widths_[i] = std::max(0.0, a.runDelegate->width());
            continue;
        }
        const Font& font = a.resolvedFont();
        std::size_t i = run.range.location;
        while (i < end) {
            // Line breaks are measured alone: they are kept out of the shaped text and get no
            // kern.
            if (isLineBreak(chars[i])) {
                widths_[i] = metrics_.advance(chars[i], font);
                ++i;
                continue;
            }
            std::size_t stop = i;
            while (stop < end && !isLineBreak(chars[stop])) ++stop;
            // Shapes one stretch at a time, up to the next line break or the end of the run, so
            // shaping doesn't reach across a change of attributes.
            const std::vector<double> shaped =
                metrics_.shapedAdvances(std::u32string_view(chars).substr(i, stop - i), font);
            for (std::size_t k = i; k < stop; ++k) {
                // If fewer widths come back than characters went in, the rest count as zero before
                // the kern is added.
                const double w = k - i < shaped.size() ? shaped[k - i] : 0;
                widths_[k] = w + a.kern;
            }
            i = stop;
        }
    }
}

// Returns how many characters the line starting here takes, including its trailing spaces and line
// break. The result is 0 only at or past the end of the string, which lets a caller loop on it and
// always move forward.
std::size_t Typesetter::suggestLineBreak(std::size_t start, double width) const {
    const auto& chars = string_->characters();
    if (start >= chars.size()) return 0;
    if (std::isnan(width)) width = std::numeric_limits<double>::infinity();
    // The style at the line's first character decides for the whole line.
    const bool byCharacter =
        string_->attributesAtIndex(start).paragraphStyle.lineBreakMode == LineBreakMode::CharWrapping;
    double used = 0;
    std::size_t lastSpace = std::string::npos;
    for (std::size_t i = start; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (isLineBreak(c)) {
            // A CR LF pair ends one line.
            if (c == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') ++i;
            return i - start + 1;
        }
        const double w = widths_[i];
        if (isLayoutSpace(c)) {
            // Spaces hang past the edge.
            lastSpace = i;
            // Spaces add to the width but don't cause a break. With characters 10 wide and width
            // 50, "hello world" overflows at "w", and the break after the space returns 6.
            used += w;
            continue;
        }
        // The test on i lets the first character through however wide it is; otherwise the count
        // could be 0 and the caller would not advance.
        if (used + w > width && i > start) {
            if (!byCharacter && lastSpace != std::string::npos) return lastSpace - start + 1;
            // A word with no space before it on the line is cut at the character that doesn't fit.
            return i - start;
        }
        used += w;
    }
    return chars.size() - start;
}

TextLinePtr Typesetter::createLine(TextRange range) const {
    range = clampRange(range, string_->length());
    std::vector<Piece> pieces;
    pieces.reserve(range.length);
    const auto& chars = string_->characters();
    TextRange run{};
    const StringAttributes* attrs = nullptr;
    for (std::size_t i = range.location; i < range.end(); ++i) {
        // Looked up again only when a run ends, since each lookup searches the runs from the
        // start.
        if (!attrs || i >= run.end()) attrs = &string_->attributesAtIndex(i, &run);
        pieces.push_back({chars[i], i, widths_[i], attrs});
    }
    LineParts parts = buildLine(pieces, metrics_);
    auto line = std::make_shared<TextLine>();
    line->shown_ = std::move(parts.shown);
    line->range_ = range;
    line->runs_ = std::move(parts.runs);
    line->bounds_ = parts.bounds;
    line->trailingWhitespace_ = parts.trailing;
    return line;
}

// ---- framesetter

Framesetter::Framesetter(std::shared_ptr<const AttributedString> string, const TextMetricsBackend& metrics)
    : typesetter_(std::move(string), metrics) {}

// Fills the rectangle from the top with whole lines until the text or the height runs out, then
// truncates the last line if its style asks for it.
TextFramePtr Framesetter::createFrame(TextRange range, const Rect& rect) const {
    const AttributedString& string = typesetter_.string();
    // A length of zero stands for everything from the location to the end.
    if (range.length == 0) range.length = string.length() - std::min(range.location, string.length());
    range = clampRange(range, string.length());
    auto frame = std::make_shared<TextFrame>();
    frame->range_ = range;
    frame->rect_ = rect;
    double width = rect.size.width;
    // A width that is zero, negative, NaN or infinite means no limit, so only line breaks end a
    // line.
    if (!(width > 0) || std::isinf(width)) width = std::numeric_limits<double>::infinity();
    // Here 0 stands for no height limit.
    const double height = rect.size.height > 0 && std::isfinite(rect.size.height) ? rect.size.height : 0;
    double y = 0;
    std::size_t start = range.location;
    const auto& chars = string.characters();
    while (start < range.end()) {
        // The typesetter looks at the whole string, so its count may pass the end of the range and
        // is cut back.
        std::size_t count = std::min(typesetter_.suggestLineBreak(start, width), range.end() - start);
        TextLinePtr line = typesetter_.createLine({start, count});
        const TypographicBounds b = line->typographicBounds();
        const double lineHeight = b.ascent + b.descent + b.leading;
        if (height > 0 && y + lineHeight > height + 1e-9) break;
        const ParagraphStyle& style = string.attributesAtIndex(start).paragraphStyle;
        const double visibleWidth = b.width - line->trailingWhitespaceWidth();
        double x = 0;
        if (std::isfinite(width)) {
            // Aligns by the visible width, so hanging spaces don't push the text aside. For 60 in
            // a width of 100, centred starts at 20 and right-aligned at 40. Without a width limit,
            // lines stay at 0.
            if (style.alignment == TextAlignment::Center) x = (width - visibleWidth) / 2;
            if (style.alignment == TextAlignment::Right) x = width - visibleWidth;
        }
        frame->lines_.push_back(line);
        // The origin is on the baseline, one ascent below the line's top; y grows downwards.
        frame->origins_.push_back({x, y + b.ascent});
        y += lineHeight + style.lineSpacing;
        // A wrapped line ends in no line break, so the paragraph spacing is added only after a
        // paragraph's last line.
        if (isLineBreak(chars[start + count - 1])) y += style.paragraphSpacing;
        start += count;
    }
    // Set before any truncation, so it counts the characters of the lines laid out, whatever the
    // ellipsis hides or brings in.
    frame->visible_ = {range.location, start - range.location};
    // Text left over: the last line shown ends in an ellipsis when its paragraph truncates.
    if (start < range.end() && !frame->lines_.empty()) {
        TextLinePtr& last = frame->lines_.back();
        const std::size_t lastStart = last->stringRange().location;
        const ParagraphStyle& style = string.attributesAtIndex(lastStart).paragraphStyle;
        if (style.lineBreakMode == LineBreakMode::TruncatingTail ||
            style.lineBreakMode == LineBreakMode::TruncatingHead ||
            style.lineBreakMode == LineBreakMode::TruncatingMiddle) {
            // The rest of the paragraph is laid out again as one long line, because head and
            // middle truncation show its end, which the wrapped line doesn't contain.
            std::size_t end = lastStart;
            while (end < range.end() && !isLineBreak(chars[end])) ++end;
            TextLinePtr whole = typesetter_.createLine({lastStart, end - lastStart});
            const StringAttributes& a = string.attributesAtIndex(end > lastStart ? end - 1 : lastStart);
            StringAttributes tokenAttributes = a;
            // Otherwise the ellipsis would take the delegate's size in place of its own.
            tokenAttributes.runDelegate = nullptr;
            auto token = TextLine::create(AttributedString(kEllipsis, tokenAttributes), typesetter_.metrics());
            // A line cut in the middle of a paragraph shows the ellipsis at its end.
            const LineTruncation how =
                style.lineBreakMode == LineBreakMode::TruncatingHead && frame->lines_.size() == 1
                    ? LineTruncation::Start
                : style.lineBreakMode == LineBreakMode::TruncatingMiddle && frame->lines_.size() == 1
                    ? LineTruncation::Middle
                    : LineTruncation::End;
            const double wholeWidth = whole->typographicBounds().width - whole->trailingWhitespaceWidth();
            const bool wholeFits = wholeWidth <= width;
            // Nothing of the paragraph is cut, but lines after it are: the ellipsis goes after it, room allowing.
            const bool roomForToken = wholeWidth + token->typographicBounds().width <= width;
            // If text and ellipsis both fit, the ellipsis is simply added. If only the text fits,
            // a width just under its own forces a cut: text 95 wide with an ellipsis of 10 keeps
            // just under 85. If the text doesn't fit, it is cut to the frame's width in the chosen
            // way.
            TextLinePtr cut = wholeFits && roomForToken ? whole->truncate(width, LineTruncation::End, token, true)
                              : wholeFits ? whole->truncate(wholeWidth - 1e-9, LineTruncation::End, token, false)
                                          : whole->truncate(width, how, token, false);
            // Null means the ellipsis alone is too wide; the line then stays as it was wrapped.
            if (cut) last = cut;
        }
    }
    return frame;
}

// Lays out a real frame and measures it, so the answer agrees with what createFrame will do under
// the same limits. Text without lines gives zero by zero.
Size Framesetter::suggestFrameSize(TextRange range, Size constraints, TextRange* fitRange) const {
    // A zero, negative or NaN limit becomes 0, which createFrame reads as unlimited.
    const double width = constraints.width > 0 ? constraints.width : 0;
    const double height = constraints.height > 0 ? constraints.height : 0;
    TextFramePtr frame = createFrame(range, Rect(0, 0, width, height));
    double w = 0, h = 0;
    const auto& lines = frame->lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TypographicBounds b = lines[i]->typographicBounds();
        w = std::max(w, b.width - lines[i]->trailingWhitespaceWidth());
        // The last line decides, and spacing after it is not counted. Two lines with ascent 10,
        // descent 3, leading 1 and line spacing 5 put the second baseline at 29, so the height is
        // 33.
        h = frame->lineOrigins()[i].y + b.descent + b.leading;
    }
    if (fitRange) *fitRange = frame->visibleStringRange();
    return {w, h};
}

}  // namespace pf
