/*
 * Converts between JSON text and Value trees. Reading goes through Reader, a recursive descent
 * parser whose methods share one cursor; writing goes through Writer, which walks the tree and
 * appends to one string. Both report failure by returning false up the recursion and keep the
 * reason in `problem`, which the public functions turn into an error for the caller. Partial
 * results are dropped on failure.
 */
#include "platform/foundation/JSON.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/foundation/detail/Utf8.h"

namespace pf {

namespace {

// Deeper input is refused: the platform has a nesting limit too, and a
// hostile "[[[[..." must not exhaust the stack when the tree is released.
constexpr std::size_t kMaxDepth = 512;

const char* const kReadFailure = "The data couldn\u2019t be read because it isn\u2019t in the correct format.";

// The description is the same for all read failures; the specific reason travels under the debug
// key.
ErrorPtr readError(std::string reason) {
    return Error::create(
        kCocoaErrorDomain, kPropertyListReadCorruptError,
        Dictionary{{kLocalizedDescriptionKey, kReadFailure}, {"NSDebugDescription", std::move(reason)}});
}

ErrorPtr writeError(std::string reason) {
    return Error::create(kCocoaErrorDomain, kPropertyListWriteInvalidError,
                         Dictionary{{kLocalizedDescriptionKey,
                                     "The data couldn\u2019t be written because it isn\u2019t in the correct format."},
                                    {"NSDebugDescription", std::move(reason)}});
}

// These four are the whitespace JSON allows. std::isspace would also take vertical tab and form
// feed and depends on the locale.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Reads a JSON text straight into values in one pass: object keys keep their
// order and a repeated key overwrites in place. Strings are checked to be
// UTF-8; numbers keep integer, unsigned and real apart.
class Reader {
public:
    // Keeps pointers into the text without copying it, so the text must outlive the reader.
    Reader(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    bool read(Value& out) {
        skipSpace();
        if (!value(out, 0)) return false;
        skipSpace();
        // Anything but whitespace after the value is an error: "[1] x" fails at character 4.
        return p_ == end_ || fail();
    }

    // Empty until something fails.
    std::string problem;

private:
    // Builds the message from where the cursor stands, so callers place p_ on the offending byte
    // first. The position is a byte offset from the start of the text, counted from 0. A reason
    // already recorded is kept.
    bool fail() {
        if (problem.empty())
            problem = p_ >= end_ ? "Unexpected end of file during JSON parse."
                                 : "Invalid value around character " + std::to_string(p_ - begin_) + ".";
        return false;
    }

    void skipSpace() {
        while (p_ < end_ && isSpace(*p_)) ++p_;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size()) {
            // A cut-off word is the end of the text, anything else a bad value.
            const auto left = static_cast<std::size_t>(end_ - p_);
            // Moving the cursor to the end makes fail() choose its end-of-file message. "tr" is
            // reported that way, while "tx" is reported as an invalid value at its first letter.
            if (std::string_view(p_, left) == word.substr(0, left)) p_ = end_;
            return fail();
        }
        if (std::string_view(p_, word.size()) != word) return fail();
        p_ += word.size();
        return true;
    }

    // Picks the parser from the first character and expects whitespace to be skipped already.
    // `depth` is the number of containers around this value, so an outermost array is opened with
    // depth 1. `out` is assigned only once the value has been read whole.
    bool value(Value& out, std::size_t depth) {
        if (p_ >= end_) return fail();
        switch (*p_) {
            case '{':
                return object(out, depth + 1);
            case '[':
                return array(out, depth + 1);
            case '"': {
                std::string text;
                if (!string(text)) return false;
                out = Value(std::move(text));
                return true;
            }
            case 't':
                if (!literal("true")) return false;
                out = Value(true);
                return true;
            case 'f':
                if (!literal("false")) return false;
                out = Value(false);
                return true;
            case 'n':
                if (!literal("null")) return false;
                out = Value::null();
                return true;
            default:
                // Whatever starts no other kind of value ends up here too, and number() refuses it
                // unless it begins with a minus sign or a digit.
                return number(out);
        }
    }

    // Steps over the opening bracket or brace of either container. The limit is checked before any
    // recursion: 512 nested containers pass and the 513th is refused. The reason is set directly
    // because fail() would describe a position instead.
    bool open(std::size_t depth) {
        if (depth > kMaxDepth) {
            problem = "Too many nested arrays or dictionaries.";
            return false;
        }
        ++p_;
        skipSpace();
        return true;
    }

    bool array(Value& out, std::size_t depth) {
        if (!open(depth)) return false;
        Array items;
        // The empty array is handled before the loop because the loop requires an item at its top.
        // For the same reason a trailing comma is refused: in "[1,]" value() meets the bracket at
        // character 3 and fails.
        if (p_ < end_ && *p_ == ']') {
            ++p_;
            out = Value(std::move(items));
            return true;
        }
        for (;;) {
            Value item;
            if (!value(item, depth)) return false;
            items.push_back(std::move(item));
            skipSpace();
            if (p_ >= end_) return fail();
            if (*p_ == ']') break;
            if (*p_ != ',') return fail();
            ++p_;
            skipSpace();
        }
        ++p_;
        out = Value(std::move(items));
        return true;
    }

    bool object(Value& out, std::size_t depth) {
        if (!open(depth)) return false;
        Dictionary entries;
        if (p_ < end_ && *p_ == '}') {
            ++p_;
            out = Value(std::move(entries));
            return true;
        }
        for (;;) {
            // Tested on each round, so a comma must be followed by another quoted key;
            // "{\"a\":1,}" fails at the closing brace.
            if (p_ >= end_ || *p_ != '"') return fail();
            std::string key;
            if (!string(key)) return false;
            skipSpace();
            if (p_ >= end_ || *p_ != ':') return fail();
            ++p_;
            skipSpace();
            Value item;
            if (!value(item, depth)) return false;
            entries.set(std::move(key), std::move(item));
            skipSpace();
            if (p_ >= end_) return fail();
            if (*p_ == '}') break;
            if (*p_ != ',') return fail();
            ++p_;
            skipSpace();
        }
        ++p_;
        out = Value(std::move(entries));
        return true;
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // The four hex digits of an escaped UTF-16 code unit.
    bool hex4(std::uint32_t& unit) {
        // Builds the unit from the highest digit down: "00e9" gives 0xE9. On success the cursor
        // stands just after the fourth digit, on failure at the character that is not one.
        unit = 0;
        for (int i = 0; i < 4; ++i, ++p_) {
            if (p_ >= end_) return fail();
            const int d = hexDigit(*p_);
            if (d < 0) return fail();
            unit = unit << 4 | static_cast<std::uint32_t>(d);
        }
        return true;
    }

    // Expects a whole code point, not half of a surrogate pair; string() joins pairs and refuses
    // single halves before it calls this. The shifts bind tighter than the bitwise or. For U+00E9
    // the two-byte branch gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
    static void appendUtf8(std::string& out, std::uint32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // One UTF-8 sequence of two to four bytes, checked as the standard has it
    // (no overlong forms, no surrogates, nothing past U+10FFFF), copied over.
    bool utf8Sequence(std::string& out) {
        const auto lead = static_cast<unsigned char>(*p_);
        int more;
        // Bounds for the second byte, which some lead bytes narrow. After E0 it must be at least
        // A0, or the form is overlong; after ED at most 9F, or it encodes a surrogate. F0 and F4
        // likewise keep the result between U+10000 and U+10FFFF. So E0 80 80 fails at its second
        // byte.
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // Continuation bytes without a lead land here, as do C0 and C1, which could only begin
            // overlong forms, and F5 and above.
            return fail();
        }
        const char* start = p_++;
        for (int i = 0; i < more; ++i, ++p_) {
            if (p_ >= end_) return fail();
            const auto c = static_cast<unsigned char>(*p_);
            if (c < low || c > high) return fail();
            // The narrowed range holds for the second byte alone; later ones may be anything from
            // 80 to BF.
            low = 0x80;
            high = 0xBF;
        }
        out.append(start, p_);
        return true;
    }

    // Reads a string from its opening quote to just past the closing one, for values and object
    // keys alike. Text is appended to `out` as it goes, so after a failure `out` may hold a part
    // of the string; the callers then discard it.
    bool string(std::string& out) {
        ++p_;  // the opening quote
        for (;;) {
            // A run of plain characters is copied at once.
            const char* run = p_;
            while (p_ < end_) {
                // The unsigned type matters: where char is signed, bytes from 0x80 up would be
                // negative and pass for control characters.
                const auto c = static_cast<unsigned char>(*p_);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++p_;
            }
            out.append(run, p_);
            if (p_ >= end_) return fail();
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return fail();  // control characters go escaped
            if (c >= 0x80) {
                if (!utf8Sequence(out)) return false;
                continue;
            }
            // The cursor now stands on the letter of the escape. Single-letter escapes leave it
            // there and the increment after the switch steps over it.
            if (++p_ >= end_) return fail();  // after the backslash
            switch (*p_) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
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
                case 'u': {
                    ++p_;
                    std::uint32_t unit;
                    if (!hex4(unit)) return false;
                    if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        // Six characters, the backslash, the u and four digits, so that the error
                        // points at the start of the escape.
                        p_ -= 6;  // a low surrogate alone
                        return fail();
                    }
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        // A high surrogate has no meaning alone, so a second escape must follow
                        // directly.
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return fail();
                        p_ += 2;
                        std::uint32_t second;
                        if (!hex4(second)) return false;
                        if (second < 0xDC00 || second > 0xDFFF) {
                            // Back to the backslash of the second escape, the one that does not
                            // fit.
                            p_ -= 6;
                            return fail();
                        }
                        // Each half carries ten bits. For D83D and DE00 this is 0x10000 + (0x3D <<
                        // 10) + 0x200 = 0x1F600.
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (second - 0xDC00);
                    }
                    appendUtf8(out, unit);
                    // hex4() has already moved past the digits, so the increment below must be
                    // skipped or a character would be lost.
                    continue;
                }
                default:
                    return fail();
            }
            ++p_;
        }
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Walks the JSON grammar first and converts afterwards, because from_chars accepts forms JSON
    // does not, such as "inf" or "1.".
    bool number(Value& out) {
        const char* start = p_;
        if (*p_ == '-') ++p_;
        if (p_ >= end_) return fail();
        if (*p_ == '0') {
            // A leading zero ends the integer part. In "01" the number is 0, and the caller then
            // refuses the 1 left over.
            ++p_;
        } else if (*p_ >= '1' && *p_ <= '9') {
            while (p_ < end_ && isDigit(*p_)) ++p_;
        } else {
            return fail();
        }
        // A fraction or an exponent makes the number real even when its value is whole: "1e2"
        // becomes the real 100.
        bool integral = true;
        if (p_ < end_ && *p_ == '.') {
            integral = false;
            ++p_;
            if (p_ >= end_ || !isDigit(*p_)) return fail();
            while (p_ < end_ && isDigit(*p_)) ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ >= end_ || !isDigit(*p_)) return fail();
            while (p_ < end_ && isDigit(*p_)) ++p_;
        }
        if (integral) {
            // Integers that fit stay integers; larger positive ones unsigned; the rest real.
            if (*start == '-') {
                long long v;
                if (auto [end, ec] = std::from_chars(start, p_, v); ec == std::errc() && end == p_) {
                    out = Value(v);
                    return true;
                }
            } else {
                unsigned long long v;
                // With 64-bit integers, 9223372036854775807 stays signed and 9223372036854775808
                // becomes unsigned. 18446744073709551616 fits neither, so from_chars fails and the
                // code goes on to read it as a real.
                if (auto [end, ec] = std::from_chars(start, p_, v); ec == std::errc() && end == p_) {
                    if (v <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
                        out = Value(static_cast<long long>(v));
                    else
                        out = Value(v);
                    return true;
                }
            }
        }
        double d = 0;
        auto [end, ec] = std::from_chars(start, p_, d);
        // from_chars reports both directions alike and leaves d untouched, so strtod tells them
        // apart: "1e-400" gives 0 and is kept, "1e400" gives infinity and is refused below. The
        // copy supplies the terminating null that strtod needs.
        if (ec == std::errc::result_out_of_range) {
            // Too small is zero (or a subnormal), as the C library reads it; too large is refused.
            d = std::strtod(std::string(start, p_).c_str(), nullptr);
        } else if (ec != std::errc() || end != p_) {
            return fail();
        }
        if (!std::isfinite(d)) {
            problem = "Number " + std::string(start, p_) + " is out of range.";
            return false;
        }
        out = Value(d);
        return true;
    }

    // The start serves only to compute positions for messages; p_ is the cursor shared by all the
    // methods and does not pass end_.
    const char* begin_;
    const char* p_;
    const char* end_;
};

// ------------------------------------------------------------ writing

class Writer {
public:
    explicit Writer(JSONWritingOptions options) : options_(options) {}

    // Appends one value and calls itself through array() and dictionary() for nested ones. `depth`
    // counts the containers around the value and sets both the indentation and the nesting limit.
    // After a false return `out` holds unfinished text that must not be used.
    bool write(const Value& v, int depth) {
        if (depth > static_cast<int>(kMaxDepth)) return fail("Too many nested arrays or dictionaries.");
        switch (v.type()) {
            case Value::Type::Null:
                out += "null";
                return true;
            case Value::Type::Bool:
                out += v.boolValue() ? "true" : "false";
                return true;
            case Value::Type::Integer:
                out += std::to_string(v.integerValue());
                return true;
            case Value::Type::Unsigned:
                out += std::to_string(v.unsignedLongLongValue());
                return true;
            case Value::Type::Real: {
                double d = v.doubleValue();
                // JSON has no spelling for NaN or infinity.
                if (!std::isfinite(d)) return fail("Invalid number value (NaN or infinity) in JSON write.");
                char buffer[64];
                // Gives the shortest text that reads back as the same double, so 0.1 stays "0.1".
                // A whole real such as 2.0 is written "2", which the reader takes for an integer.
                // 64 characters are ample, as this form needs at most 24.
                auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
                if (ec != std::errc()) return fail("Unwritable number in JSON write.");
                out.append(buffer, end);
                return true;
            }
            case Value::Type::String:
                return string(*v.string());
            case Value::Type::Array:
                return array(*v.array(), depth);
            case Value::Type::Dictionary:
                return dictionary(*v.dictionary(), depth);
            case Value::Type::Data:
                return fail("Invalid type in JSON write (data).");
            case Value::Type::Date:
                return fail("Invalid type in JSON write (date).");
            case Value::Type::Object:
                return fail("Invalid type in JSON write (" + (v.object() ? v.object()->className() : "object") + ").");
            case Value::Type::None:
                return fail("Invalid type in JSON write (absent value).");
        }
        return fail("Invalid type in JSON write.");
    }

    std::string out;
    std::string problem;

private:
    bool pretty() const { return options_ & kJSONWritingPrettyPrinted; }

    bool fail(std::string reason) {
        if (problem.empty()) problem = std::move(reason);
        return false;
    }

    // Starts a line indented by two spaces per level, or does nothing in compact output.
    // Containers use depth + 1 for their items and their own depth for the closing bracket.
    void newline(int depth) {
        if (!pretty()) return;
        out += '\n';
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    bool string(const std::string& s) {
        // Checked for the whole string up front, so the loop can copy bytes from 0x80 up
        // unchanged.
        if (!detail::validUtf8(s)) return fail("A string is not valid UTF-8 in JSON write.");
        static const char* hex = "0123456789abcdef";
        out += '"';
        for (char c : s) {
            // As a signed char such a byte would be below 0x20 and be escaped by mistake.
            auto u = static_cast<unsigned char>(c);
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '/':
                    // Slashes are escaped unless the option says otherwise; the reader takes both
                    // forms.
                    out += (options_ & kJSONWritingWithoutEscapingSlashes) ? "/" : "\\/";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                default:
                    if (u < 0x20) {
                        out += "\\u00";
                        out += hex[u >> 4];
                        out += hex[u & 15];
                    } else {
                        out += c;
                    }
            }
        }
        out += '"';
        return true;
    }

    bool array(const Array& a, int depth) {
        // Empty containers stay on one line, even in pretty output.
        if (a.empty()) {
            out += "[]";
            return true;
        }
        out += '[';
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (i) out += ',';
            newline(depth + 1);
            if (!write(a[i], depth + 1)) return false;
        }
        newline(depth);
        out += ']';
        return true;
    }

    bool dictionary(const Dictionary& d, int depth) {
        if (d.empty()) {
            out += "{}";
            return true;
        }
        // Sorting pointers leaves the dictionary in its own order and copies no values. The
        // pointers hold only while the dictionary is unchanged, which its const reference and this
        // short use ensure.
        std::vector<const Dictionary::Entry*> entries;
        entries.reserve(d.size());
        for (const auto& entry : d) entries.push_back(&entry);
        // Keys compare byte by byte, so "B" comes before "a". Without this option they follow the
        // dictionary's order.
        if (options_ & kJSONWritingSortedKeys)
            std::sort(entries.begin(), entries.end(), [](auto a, auto b) { return a->first < b->first; });
        out += '{';
        bool first = true;
        for (const auto* entry : entries) {
            if (!first) out += ',';
            first = false;
            newline(depth + 1);
            if (!string(entry->first)) return false;
            out += pretty() ? " : " : ":";
            if (!write(entry->second, depth + 1)) return false;
        }
        newline(depth);
        out += '}';
        return true;
    }

    JSONWritingOptions options_;
};

}  // namespace

Value JSON::JSONObjectWithData(const Data& data, JSONReadingOptions options, ErrorPtr* error) {
    return JSONObjectWithString(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), options,
                                error);
}

Value JSON::JSONObjectWithString(std::string_view text, JSONReadingOptions options, ErrorPtr* error) {
    // Every failure leaves through here with a default Value; `error` may be null when the caller
    // does not want the reason.
    auto fail = [&](std::string reason) {
        if (error) *error = readError(std::move(reason));
        return Value();
    };
    if (text.empty()) return fail("Unable to parse empty data.");
    // A UTF-8 byte order mark is dropped before the first character is examined, or the check for
    // a bracket or brace would refuse the text. Positions in messages therefore count from after
    // the mark.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::size_t first = 0;
    while (first < text.size() && isSpace(text[first])) ++first;
    if (first == text.size()) return fail("Unexpected end of file during JSON parse.");
    // Without the option a bare value such as 12 or "a" is refused before parsing starts. The
    // leading whitespace is only looked past, not removed, so it still counts in reported
    // positions.
    if (!(options & kJSONReadingFragmentsAllowed) && text[first] != '[' && text[first] != '{')
        return fail("JSON text did not start with array or object and option to allow fragments not set.");

    Reader reader(text);
    Value result;
    if (!reader.read(result)) return fail(reader.problem.empty() ? "Invalid JSON." : reader.problem);
    return result;
}

std::optional<std::string> JSON::stringWithJSONObject(const Value& object, JSONWritingOptions options,
                                                      ErrorPtr* error) {
    // Checked ahead of the writer, which itself accepts a scalar at the top.
    if (!(options & kJSONWritingFragmentsAllowed) && !object.isArray() && !object.isDictionary()) {
        if (error) *error = writeError("Invalid top-level type in JSON write.");
        return std::nullopt;
    }
    Writer writer(options);
    if (!writer.write(object, 0)) {
        if (error) *error = writeError(writer.problem);
        return std::nullopt;
    }
    // The move is spelled out because a member of a local object is not moved by itself on return,
    // and the text would be copied.
    return std::move(writer.out);
}

std::optional<Data> JSON::dataWithJSONObject(const Value& object, JSONWritingOptions options, ErrorPtr* error) {
    auto text = stringWithJSONObject(object, options, error);
    if (!text) return std::nullopt;
    return Data(text->begin(), text->end());
}

// Does a complete trial write and throws the text away, so it costs as much as writing. In return
// it applies the writer's own rules on nesting, UTF-8, finite numbers and value types.
bool JSON::isValidJSONObject(const Value& object) {
    if (!object.isArray() && !object.isDictionary()) return false;
    Writer writer(0);
    return writer.write(object, 0);
}

}  // namespace pf
