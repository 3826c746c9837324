// The old-style text format: strings, (arrays), {dictionaries}, <hex data>,
// with // and /* */ comments, and the strings-file form, a dictionary's
// entries without the braces ("key" = "value"; and "key"; for key = key).

#include "platform/foundation/PropertyList.h"

#include "platform/foundation/detail/Utf8.h"

namespace pf {

namespace {

// object() recurses once for each nested array or dictionary, so this bounds the stack a text can
// use. The top object has depth 0; depth 512 still parses and 513 fails.
constexpr int kPropertyListOpenStepMaxDepth = 512;

// A recursive-descent parser over one cursor, i_. array(), data() and quoted() start on their
// opening character and, on success, leave the cursor just past the closing one. Failure travels
// up as a None value or false with error_ set, and callers return at once, so the cursor still
// marks the place when failed() works out the line.
class OpenStepParser {
public:
    explicit OpenStepParser(std::string_view text) : s_(text) {}

    // Reads one object and decides by what follows it. For "a" = "b"; the first pass yields the
    // string a and stops at '=', so the text is read again from its start as entries without
    // braces. An object followed by nothing but space and comments is itself the result.
    Value parse(std::string& problem) {
        skip();
        if (atEnd()) return Value(Dictionary());  // a strings file with no entries
        std::size_t start = i_;
        Value first = object(0);
        if (first.isNone()) return failed(problem);
        skip();
        if (atEnd()) return first;
        // More after the first object: a strings file, if it reads as one.
        if (s_[i_] != '=' && s_[i_] != ';') {
            error_ = "Unexpected character after the top-level object";
            return failed(problem);
        }
        i_ = start;
        Dictionary entries;
        if (!dictionaryEntries(entries, 0, /*closing=*/0)) return failed(problem);
        return Value(std::move(entries));
    }

private:
    // The line is that of the cursor, so an unterminated string is reported where the text ends,
    // not where the string began.
    Value failed(std::string& problem) {
        problem = error_ + " at line " + std::to_string(line()) + ".";
        return {};
    }

    bool atEnd() const { return i_ >= s_.size(); }

    // Counted from the start only when an error is reported, so the parsing methods need not keep
    // track of lines.
    std::size_t line() const {
        std::size_t n = 1;
        for (std::size_t k = 0; k < i_ && k < s_.size(); ++k)
            if (s_[k] == '\n') ++n;
        return n;
    }

    // White space and comments.
    void skip() {
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++i_;
            } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
                while (i_ < s_.size() && s_[i_] != '\n') ++i_;
            } else if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '*') {
                auto end = s_.find("*/", i_ + 2);
                i_ = end == std::string_view::npos ? s_.size() : end + 2;
            } else {
                break;
            }
        }
    }

    static bool unquotedChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
               c == '+' || c == '/' || c == ':' || c == '.' || c == '-' || static_cast<unsigned char>(c) >= 0x80;
    }

    Value object(int depth) {
        if (depth > kPropertyListOpenStepMaxDepth) {
            error_ = "Too many nested arrays or dictionaries";
            return {};
        }
        skip();
        if (atEnd()) {
            error_ = "Unexpected end of text";
            return {};
        }
        char c = s_[i_];
        if (c == '{') {
            ++i_;
            Dictionary entries;
            if (!dictionaryEntries(entries, depth, '}')) return {};
            return Value(std::move(entries));
        }
        if (c == '(') return array(depth);
        if (c == '<') return data();
        if (c == '"' || c == '\'') {
            std::string text;
            if (!quoted(text)) return {};
            return Value(std::move(text));
        }
        if (unquotedChar(c)) {
            std::size_t start = i_;
            while (i_ < s_.size() && unquotedChar(s_[i_])) ++i_;
            // Unquoted words stay strings even when they are all digits: 12 gives "12", not a
            // number.
            return Value(std::string(s_.substr(start, i_ - start)));
        }
        // Appended in place: GCC 12 at -O1 sees a false bound overflow in a chain of +.
        error_ = "Unexpected character '";
        error_ += c;
        error_ += '\'';
        return {};
    }

    // Entries up to `closing` ('}'), or to the end of the text when it is 0.
    bool dictionaryEntries(Dictionary& out, int depth, char closing) {
        // Each round reads one entry. The end of the text completes a strings file but is an error
        // inside braces.
        for (;;) {
            skip();
            if (atEnd()) {
                if (closing == 0) return true;
                error_ = "Unexpected end of text in a dictionary";
                return false;
            }
            if (closing && s_[i_] == closing) {
                ++i_;
                return true;
            }
            // Keys go through object() too, so they may be quoted or bare. An array, dictionary or
            // data in this place is parsed and then refused.
            Value key = object(depth + 1);
            if (key.isNone()) return false;
            if (!key.isString()) {
                error_ = "A dictionary key is not a string";
                return false;
            }
            skip();
            if (!atEnd() && s_[i_] == ';' && closing == 0) {
                // "key"; in a strings file stands for "key" = "key";
                ++i_;
                out.set(*key.string(), key);
                continue;
            }
            // Inside braces the short form "key"; ends here as an error, since the branch above is
            // for strings files only.
            if (atEnd() || s_[i_] != '=') {
                error_ = "Expected '=' after a dictionary key";
                return false;
            }
            ++i_;
            Value value = object(depth + 1);
            if (value.isNone()) return false;
            skip();
            // {a = 1} passes: its '}' stays in place for the next round to consume. The last entry
            // of a strings file does need its ';'.
            if (atEnd() || s_[i_] != ';') {
                // The last entry of a braced dictionary may omit its ';'.
                if (!(closing && !atEnd() && s_[i_] == closing)) {
                    error_ = "Expected ';' after a dictionary value";
                    return false;
                }
            } else {
                ++i_;
            }
            out.set(*key.string(), std::move(value));
        }
    }

    Value array(int depth) {
        ++i_;  // '('
        Array out;
        skip();
        // Tested before the loop because object() would refuse the ')' of an empty array.
        if (!atEnd() && s_[i_] == ')') {
            ++i_;
            return Value(std::move(out));
        }
        for (;;) {
            // An item must follow each separating comma, so (a,,b) fails on its second comma while
            // (a,) passes by the test at the end of the loop.
            Value item = object(depth + 1);
            if (item.isNone()) return {};
            out.push_back(std::move(item));
            skip();
            if (atEnd()) {
                error_ = "Unexpected end of text in an array";
                return {};
            }
            if (s_[i_] == ')') {
                ++i_;
                return Value(std::move(out));
            }
            if (s_[i_] != ',') {
                error_ = "Expected ',' or ')' in an array";
                return {};
            }
            ++i_;
            skip();
            if (!atEnd() && s_[i_] == ')') {  // trailing comma
                ++i_;
                return Value(std::move(out));
            }
        }
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Digits pair up across white space: <0f b d> gives the bytes 0F and BD, and <> gives empty
    // data. A digit still waiting in high at the end means an odd count, which is an error.
    // Comments are not recognised between the marks.
    Value data() {
        ++i_;  // '<'
        Data out;
        int high = -1;
        while (i_ < s_.size() && s_[i_] != '>') {
            char c = s_[i_++];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
            int d = hexDigit(c);
            if (d < 0) {
                error_ = "Malformed data";
                return {};
            }
            if (high < 0) {
                high = d;
            } else {
                out.push_back(static_cast<std::uint8_t>(high << 4 | d));
                high = -1;
            }
        }
        if (atEnd() || high >= 0) {
            error_ = "Malformed data";
            return {};
        }
        ++i_;  // '>'
        return Value(std::move(out));
    }

    // The string ends at the same character that opened it, so a ' inside double quotes needs no
    // backslash. On failure out may already hold part of the text.
    bool quoted(std::string& out) {
        char quote = s_[i_++];
        while (i_ < s_.size()) {
            char c = s_[i_++];
            if (c == quote) return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash at the very end has nothing to escape; leaving the loop leads to the
            // unterminated-string error.
            if (atEnd()) break;
            char e = s_[i_++];
            switch (e) {
                case 'a':
                    out += '\a';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'v':
                    out += '\v';
                    break;
                case 'u':
                case 'U': {
                    std::uint32_t unit = 0;
                    int digits = 0;
                    // Takes one to four digits and stops at the first other character: \Ue9 before
                    // a space gives U+00E9.
                    while (digits < 4 && i_ < s_.size() && hexDigit(s_[i_]) >= 0) {
                        unit = unit << 4 | static_cast<std::uint32_t>(hexDigit(s_[i_++]));
                        ++digits;
                    }
                    if (digits == 0) {
                        error_ = "Malformed \\U escape";
                        return false;
                    }
                    // A high surrogate joins the low one of a following \U escape.
                    if (unit >= 0xD800 && unit <= 0xDBFF && i_ + 6 <= s_.size() && s_[i_] == '\\' &&
                        (s_[i_ + 1] == 'U' || s_[i_ + 1] == 'u')) {
                        // Looks ahead without moving the cursor, which jumps over the six
                        // characters only if they form a low surrogate. Otherwise the next round
                        // reads that escape by itself.
                        std::uint32_t low = 0;
                        bool ok = true;
                        for (int k = 0; k < 4; ++k) {
                            int d = hexDigit(s_[i_ + 2 + static_cast<std::size_t>(k)]);
                            if (d < 0) ok = false;
                            low = low << 4 | static_cast<std::uint32_t>(d < 0 ? 0 : d);
                        }
                        if (ok && low >= 0xDC00 && low <= 0xDFFF) {
                            i_ += 6;
                            // For \UD83D\UDE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                        }
                    }
                    detail::appendUtf8(out, unit);
                    break;
                }
                default:
                    if (e >= '0' && e <= '7') {
                        // Up to three octal digits: a byte of the legacy encoding,
                        // read here as Latin-1.
                        std::uint32_t v = static_cast<std::uint32_t>(e - '0');
                        // \351 gives 3 * 64 + 5 * 8 + 1 = 233, which is U+00E9. Three digits can
                        // reach 511, so the value is cut to eight bits below: \777 gives 255.
                        for (int k = 0; k < 2 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; ++k)
                            v = v * 8 + static_cast<std::uint32_t>(s_[i_++] - '0');
                        detail::appendUtf8(out, v & 0xFF);
                    } else {
                        out += e;  // \" \' \\ and any other character stand for themselves
                    }
            }
        }
        error_ = "Unterminated quoted string";
        return false;
    }

    // A view, not a copy: the text must outlive the parser.
    std::string_view s_;
    std::size_t i_ = 0;
    // Holds the message without line number or full stop, which failed() adds.
    std::string error_;
};

}  // namespace

Value PropertyList::parseOpenStep(std::string_view text, std::string& problem) {
    // The parser lasts only for this call, so its view of the text does not outlive the caller's
    // argument.
    return OpenStepParser(text).parse(problem);
}

}  // namespace pf
