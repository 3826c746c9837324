#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"

namespace pf {

namespace {

// Splits UTF-8 text into its characters.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            out.push_back(text.substr(start, i - start));
            start = i;
        }
    }
    return out;
}

std::string join(const std::vector<std::string_view>& chars, std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t i = from; i < to && i < chars.size(); ++i) s += chars[i];
    return s;
}

// A tail cut after `head` characters moves back to the end of the last whole
// word when it falls inside a word that is not the first; spaces before the
// ellipsis go.
std::size_t headAtWord(const std::vector<std::string_view>& chars, std::size_t head) {
    if (head > 0 && head < chars.size() && chars[head] != " " && chars[head - 1] != " ") {
        std::size_t space = head;
        while (space > 0 && chars[space - 1] != " ") --space;
        if (space > 0) head = space;
    }
    while (head > 0 && chars[head - 1] == " ") --head;
    return head;
}

// The same for a head cut keeping the last `tail` characters.
std::size_t tailAtWord(const std::vector<std::string_view>& chars, std::size_t tail) {
    const std::size_t n = chars.size();
    if (tail > 0 && tail < n && chars[n - tail - 1] != " " && chars[n - tail] != " ") {
        std::size_t space = n - tail;
        while (space < n && chars[space] != " ") ++space;
        if (space < n) tail = n - space;
    }
    while (tail > 0 && chars[n - tail] == " ") --tail;
    return tail;
}

bool isTruncating(LineBreakMode mode) {
    return mode == LineBreakMode::TruncatingHead || mode == LineBreakMode::TruncatingMiddle ||
           mode == LineBreakMode::TruncatingTail;
}

std::vector<std::string_view> paragraphs(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Greedy wrapping of one paragraph. A truncating label of a few lines (a
// title) does not break a word across lines: a word wider than the line ends
// the text there, cut with an ellipsis (true is returned). Text of as many
// lines as it needs breaks such a word where it must, so that all of it shows.
bool wrapParagraph(std::string_view paragraph, const Font& font, double width, bool byCharacter, bool truncating,
                   std::vector<std::string>& lines) {
    auto chars = characters(paragraph);
    if (chars.empty()) {
        lines.emplace_back();
        return false;
    }
    double advance = font.advance();
    auto fits = [&](std::size_t count) { return static_cast<double>(count) * advance <= width + 1e-9; };
    std::size_t start = 0;
    while (start < chars.size()) {
        // Leading spaces of a continuation line are dropped.
        if (!lines.empty() && start > 0) {
            while (start < chars.size() && chars[start] == " ") ++start;
            if (start == chars.size()) break;
        }
        std::size_t end = start;
        while (end < chars.size() && fits(end - start + 1)) ++end;
        if (end == chars.size()) {
            lines.push_back(join(chars, start, end));
            break;
        }
        if (end == start) end = start + 1;  // not even one character fits: one per line
        std::size_t breakAt = end;
        if (!byCharacter) {
            // Back up to the last space; a word longer than the line is broken where it must be.
            std::size_t space = end;
            while (space > start && chars[space] != " ") --space;
            if (space > start) {
                breakAt = space;
            } else if (truncating) {
                lines.push_back(
                    truncateLine(join(chars, start, chars.size()), font, width, LineBreakMode::TruncatingTail));
                return true;
            }
        }
        std::string line = join(chars, start, breakAt);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        start = breakAt;
    }
    return false;
}

// On a metric back-end; below.
bool wrapMeasured(std::string_view paragraph, const Font& font, double width, bool byCharacter, bool truncating,
                  const TextMetricsBackend& metrics, std::vector<std::string>& lines);

}  // namespace

std::size_t characterCount(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// Measurement follows the metric plain labels are laid out on (the drawn
// faces' in the running program), so that what code measures fits where a
// label draws it; the fixed metric when none is set.
double textWidth(std::string_view text, const Font& font) {
    if (const TextMetricsBackend* metrics = Label::layoutMetrics()) return textWidth(text, font, *metrics);
    return static_cast<double>(characterCount(text)) * font.advance();
}

Size sizeWithFont(std::string_view text, const Font& font) {
    if (text.empty()) return {0, 0};
    double widest = 0;
    auto lines = paragraphs(text);
    for (auto line : lines) widest = std::max(widest, textWidth(line, font));
    return {widest, static_cast<double>(lines.size()) * font.lineHeight()};
}

Rect boundingRectWithSize(std::string_view text, Size size, long options, const Font& font) {
    double lineHeight = font.lineHeight() + ((options & kStringDrawingUsesFontLeading) ? font.leading() : 0);
    if (text.empty()) return Rect(0, 0, 0, 0);
    if (!(options & kStringDrawingUsesLineFragmentOrigin)) {
        // One line measured from its baseline origin: the platform puts it above the origin.
        return Rect(0, -font.ascender(), textWidth(text, font), lineHeight);
    }
    double width = size.width > 0 ? size.width : std::numeric_limits<double>::infinity();
    std::vector<std::string> lines;
    const TextMetricsBackend* metrics = Label::layoutMetrics();
    for (auto paragraph : paragraphs(text)) {
        if (metrics) {
            wrapMeasured(paragraph, font, width, false, false, *metrics, lines);
        } else {
            wrapParagraph(paragraph, font, width, false, false, lines);
        }
    }
    std::size_t count = lines.size();
    if (size.height > 0) {
        auto fit = static_cast<std::size_t>(std::floor(size.height / lineHeight + 1e-9));
        count = std::min(count, std::max<std::size_t>(fit, 1));
    }
    double widest = 0;
    for (std::size_t i = 0; i < count; ++i) widest = std::max(widest, textWidth(lines[i], font));
    return Rect(0, 0, std::min(widest, width), static_cast<double>(count) * lineHeight);
}

std::string truncateLine(std::string_view text, const Font& font, double width, LineBreakMode mode) {
    auto chars = characters(text);
    double advance = font.advance();
    if (static_cast<double>(chars.size()) * advance <= width + 1e-9) return std::string(text);
    auto fitting = static_cast<std::size_t>(std::floor(std::max(0.0, width) / advance + 1e-9));
    if (mode != LineBreakMode::TruncatingHead && mode != LineBreakMode::TruncatingMiddle &&
        mode != LineBreakMode::TruncatingTail)
        return join(chars, 0, fitting);
    if (fitting == 0) return "";
    std::size_t keep = fitting - 1;  // room left beside the ellipsis
    switch (mode) {
        case LineBreakMode::TruncatingHead:
            keep = tailAtWord(chars, keep);
            return kEllipsis + join(chars, chars.size() - keep, chars.size());
        case LineBreakMode::TruncatingMiddle: {
            std::size_t head = (keep + 1) / 2;
            std::size_t tail = keep - head;
            return join(chars, 0, head) + kEllipsis + join(chars, chars.size() - tail, chars.size());
        }
        default:
            return join(chars, 0, headAtWord(chars, keep)) + kEllipsis;
    }
}

std::vector<std::string> layoutLines(std::string_view text, const Font& font, double width, LineBreakMode mode,
                                     long maxLines) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    if (width <= 0) width = std::numeric_limits<double>::infinity();
    if (maxLines == 1) {
        std::string single(text);
        std::replace(single.begin(), single.end(), '\n', ' ');
        lines.push_back(truncateLine(single, font, width, mode));
        return lines;
    }
    for (auto paragraph : paragraphs(text))
        if (wrapParagraph(paragraph, font, width, mode == LineBreakMode::CharWrapping,
                          isTruncating(mode) && maxLines > 0, lines))
            break;
    auto shown = static_cast<std::size_t>(maxLines);
    if (maxLines > 0 && lines.size() > shown) {
        if (isTruncating(mode)) {
            // The last line shown ends in an ellipsis that stands for the rest.
            std::string overflow = lines[shown - 1] + " " + lines[shown];
            std::string cut = truncateLine(overflow, font, width, LineBreakMode::TruncatingTail);
            lines[shown - 1] = cut == overflow ? lines[shown - 1] + kEllipsis : cut;
        }
        lines.resize(shown);
    }
    return lines;
}

// ---- on a metric back-end

namespace {

/// One paragraph's characters with the width each takes, set as one run.
struct Measured {
    std::vector<std::string_view> chars;
    std::vector<double> widths;
    double span(std::size_t from, std::size_t to) const {
        double w = 0;
        for (std::size_t i = from; i < to && i < widths.size(); ++i) w += widths[i];
        return w;
    }
};

// The code point of one UTF-8 character (as `characters` splits them).
char32_t codePoint(std::string_view c) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(c[i])); };
    const char32_t first = byte(0);
    std::size_t extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    if (extra + 1 != c.size()) return first < 0x80 ? first : U'\uFFFD';
    char32_t code = extra == 0 ? first : first & (0x3F >> extra);
    for (std::size_t i = 1; i <= extra; ++i) code = (code << 6) | (byte(i) & 0x3F);
    return code;
}

Measured measure(std::string_view text, const Font& font, const TextMetricsBackend& metrics) {
    Measured m;
    m.chars = characters(text);
    std::u32string codes;
    codes.reserve(m.chars.size());
    for (std::string_view c : m.chars) codes.push_back(codePoint(c));
    m.widths = metrics.shapedAdvances(codes, font);
    m.widths.resize(m.chars.size(), 0);
    return m;
}

bool wrapMeasured(std::string_view paragraph, const Font& font, double width, bool byCharacter, bool truncating,
                  const TextMetricsBackend& metrics, std::vector<std::string>& lines) {
    const Measured m = measure(paragraph, font, metrics);
    const auto& chars = m.chars;
    if (chars.empty()) {
        lines.emplace_back();
        return false;
    }
    std::size_t start = 0;
    while (start < chars.size()) {
        if (!lines.empty() && start > 0) {
            while (start < chars.size() && chars[start] == " ") ++start;
            if (start == chars.size()) break;
        }
        std::size_t end = start;
        double used = 0;
        while (end < chars.size() && used + m.widths[end] <= width + 1e-9) used += m.widths[end++];
        if (end == chars.size()) {
            lines.push_back(join(chars, start, end));
            break;
        }
        if (end == start) end = start + 1;
        std::size_t breakAt = end;
        if (!byCharacter) {
            std::size_t space = end;
            while (space > start && chars[space] != " ") --space;
            if (space > start) {
                breakAt = space;
            } else if (truncating) {
                lines.push_back(truncateLine(join(chars, start, chars.size()), font, width,
                                             LineBreakMode::TruncatingTail, metrics));
                return true;
            }
        }
        std::string line = join(chars, start, breakAt);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        start = breakAt;
    }
    return false;
}

}  // namespace

double textWidth(std::string_view text, const Font& font, const TextMetricsBackend& metrics) {
    return measure(text, font, metrics).span(0, std::numeric_limits<std::size_t>::max());
}

std::string truncateLine(std::string_view text, const Font& font, double width, LineBreakMode mode,
                         const TextMetricsBackend& metrics) {
    const Measured m = measure(text, font, metrics);
    const std::size_t n = m.chars.size();
    if (m.span(0, n) <= width + 1e-9) return std::string(text);
    if (!isTruncating(mode)) {
        std::size_t fit = 0;
        for (double used = 0; fit < n && used + m.widths[fit] <= width + 1e-9;) used += m.widths[fit++];
        return join(m.chars, 0, fit);
    }
    const double room = width - textWidth(kEllipsis, font, metrics);
    if (room < -1e-9) return "";
    // As many characters as fit beside the ellipsis, taken from the ends the mode keeps.
    std::size_t head = 0, tail = 0;
    double used = 0;
    auto takeHead = [&] {
        if (head + tail < n && used + m.widths[head] <= room + 1e-9) {
            used += m.widths[head++];
            return true;
        }
        return false;
    };
    auto takeTail = [&] {
        if (head + tail < n && used + m.widths[n - 1 - tail] <= room + 1e-9) {
            used += m.widths[n - 1 - tail];
            ++tail;
            return true;
        }
        return false;
    };
    switch (mode) {
        case LineBreakMode::TruncatingHead:
            while (takeTail()) {
            }
            tail = tailAtWord(m.chars, tail);
            break;
        case LineBreakMode::TruncatingMiddle:
            for (;;) {
                const bool front = takeHead();
                const bool back = takeTail();
                if (!front && !back) break;
            }
            break;
        default:
            while (takeHead()) {
            }
            head = headAtWord(m.chars, head);
            break;
    }
    return join(m.chars, 0, head) + kEllipsis + join(m.chars, n - tail, n);
}

std::vector<std::string> layoutLines(std::string_view text, const Font& font, double width, LineBreakMode mode,
                                     long maxLines, const TextMetricsBackend& metrics) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    if (width <= 0) width = std::numeric_limits<double>::infinity();
    if (maxLines == 1) {
        std::string single(text);
        std::replace(single.begin(), single.end(), '\n', ' ');
        lines.push_back(truncateLine(single, font, width, mode, metrics));
        return lines;
    }
    for (auto paragraph : paragraphs(text))
        if (wrapMeasured(paragraph, font, width, mode == LineBreakMode::CharWrapping,
                         isTruncating(mode) && maxLines > 0, metrics, lines))
            break;
    auto shown = static_cast<std::size_t>(maxLines);
    if (maxLines > 0 && lines.size() > shown) {
        if (isTruncating(mode)) {
            std::string overflow = lines[shown - 1] + " " + lines[shown];
            std::string cut = truncateLine(overflow, font, width, LineBreakMode::TruncatingTail, metrics);
            lines[shown - 1] = cut == overflow ? lines[shown - 1] + kEllipsis : cut;
        }
        lines.resize(shown);
    }
    return lines;
}

}  // namespace pf
