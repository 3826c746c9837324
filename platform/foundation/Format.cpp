/*
 * Expands a printf-style format against an array of typed arguments and returns the resulting
 * string. One pass copies plain text through and parses each directive into a Spec. The conversion
 * letter then decides how the next or the numbered argument is read: as an integer, a real, a text
 * or an address. Each reader returns an empty optional when the kind does not fit, and the
 * directive then prints a visible marker instead of failing. Because the argument's own recorded
 * kind picks the type handed to snprintf, a wrong format letter cannot make the C library read a
 * value as something else. A cursor over the arguments is shared by values, widths and precisions,
 * so directives must be handled strictly from left to right.
 */
#include "platform/foundation/Format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <type_traits>

#include "platform/foundation/Strings.h"
#include "platform/foundation/detail/Utf8.h"

namespace pf {

namespace {

using detail::FormatArg;
using ArgKind = FormatArg::Kind;

// Widths and precisions past this come from a broken format, not a real need.
constexpr long kMaxWidth = 1 << 16;

// For integers, only Char, Short and None narrow the value; the other lengths all mean 8 bytes.
// Long also makes "%lc" take a whole code point instead of a byte. Reals and texts ignore the
// length.
enum class Length { None, Char, Short, Long, LongLong, Max, Size, PtrDiff, LongDouble };

// One parsed directive. Its width and precision are never negative when the output functions see
// them, since those functions cast both to unsigned sizes.
struct Spec {
    std::optional<std::size_t> position;  // 0-based argument of a "%n$" directive
    std::string flags;
    // Unset means no padding. A negative "*" width arrives here as its absolute value, with '-'
    // added to the flags.
    std::optional<long> width;
    std::optional<long> precision;
    Length length = Length::None;
    char conversion = 0;
    bool leftAlign() const { return flags.find('-') != std::string::npos; }
};

// Hands out arguments from a borrowed array, which must outlive this object. Keeps the cursor for
// directives without a position.
class Arguments {
public:
    Arguments(const FormatArg* args, std::size_t count) : args_(args), count_(count) {}
    // The argument for a directive: its position, else the next in order.
    const FormatArg* take(std::optional<std::size_t> position) {
        // A numbered directive leaves the cursor alone: in "%2$@ %@" the second directive still
        // gets argument 0. An index past the end gives null, which callers report as missing.
        std::size_t index = position ? *position : next_++;
        return index < count_ ? &args_[index] : nullptr;
    }

private:
    const FormatArg* args_;
    std::size_t count_;
    std::size_t next_ = 0;
};

// ---- argument kinds

struct Integer {
    unsigned long long bits;  // two's complement, sign-extended to 64 bits
    // Bytes of the argument's own type. It keeps a negative int printed with "%x" at 8 hex digits
    // instead of 16.
    int size;
};

// Reads an argument as raw bits plus a size, leaving signedness to the conversion. Reals are
// refused rather than truncated, so "%d" with 1.5 prints a mismatch.
std::optional<Integer> asInteger(const FormatArg& a) {
    switch (a.kind) {
        case ArgKind::Signed:
            return Integer{static_cast<unsigned long long>(a.i), a.size};
        case ArgKind::Unsigned:
            return Integer{a.u, a.size};
        case ArgKind::Value: {
            const Value& v = a.valueRef();
            // A Value does not tell how wide the original integer was, so anything but a bool
            // counts as 8 bytes.
            if (v.type() == Value::Type::Integer || v.type() == Value::Type::Bool)
                return Integer{static_cast<unsigned long long>(v.integerValue()), v.isBool() ? 1 : 8};
            if (v.type() == Value::Type::Unsigned) return Integer{v.unsignedLongLongValue(), 8};
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Integers are accepted and widened; beyond 2^53 a double cannot hold every integer, so large ones
// may be rounded.
std::optional<double> asReal(const FormatArg& a) {
    switch (a.kind) {
        case ArgKind::Real:
            return a.d;
        case ArgKind::Signed:
            return static_cast<double>(a.i);
        case ArgKind::Unsigned:
            return static_cast<double>(a.u);
        case ArgKind::Value: {
            const Value& v = a.valueRef();
            if (v.isNumber()) return v.doubleValue();
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Strict text for "%s" and "%S": numbers and objects give none and become a mismatch, while "%@"
// would print their description.
std::optional<std::string> asText(const FormatArg& a) {
    switch (a.kind) {
        case ArgKind::CString:
            return a.isNull ? std::string("(null)") : std::string(a.str);
        case ArgKind::String:
            return std::string(a.str);
        case ArgKind::Utf16:
            return a.isNull ? std::string("(null)") : utf8(a.u16);
        case ArgKind::Value: {
            const Value& v = a.valueRef();
            if (auto s = v.string()) return *s;
            if (v.isNone()) return std::string("(null)");
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Lenient text for "%@". A bool passed directly has kind Signed and so prints as 1 or 0.
std::optional<std::string> description(const FormatArg& a) {
    switch (a.kind) {
        case ArgKind::Signed:
            return std::to_string(a.i);
        case ArgKind::Unsigned:
            return std::to_string(a.u);
        case ArgKind::Real:
            // Goes through Value so that a plain double and a Value holding one read the same
            // under "%@".
            return Value(a.d).description();
        case ArgKind::CString:
        case ArgKind::String:
        case ArgKind::Utf16:
            return asText(a);
        case ArgKind::Pointer:
            if (!a.pointer) return std::string("(null)");
            return std::nullopt;  // an address is not an object
        case ArgKind::Object:
            return a.object ? a.object->description() : std::string("(null)");
        case ArgKind::Value:
            return a.valueRef().description();
    }
    return std::nullopt;
}

// A null pointer is a valid result here and prints as "0x0"; only an empty optional means the kind
// has no address. Kind String is refused because it carries just a view.
std::optional<const void*> asPointer(const FormatArg& a) {
    switch (a.kind) {
        case ArgKind::Pointer:
        case ArgKind::Object:
        case ArgKind::CString:
        case ArgKind::Utf16:
            return a.pointer;
        case ArgKind::Value: {
            const Value& v = a.valueRef();
            if (v.isObject()) return static_cast<const void*>(v.object().get());
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Names used inside mismatch markers. They end up in the output text, so changing one changes what
// callers see.
const char* kindName(const FormatArg& a) {
    switch (a.kind) {
        case ArgKind::Signed:
            return a.isBool ? "bool" : "integer";
        case ArgKind::Unsigned:
            return "unsigned";
        case ArgKind::Real:
            return "real";
        case ArgKind::CString:
        case ArgKind::String:
        case ArgKind::Utf16:
            return "string";
        case ArgKind::Pointer:
            return "pointer";
        case ArgKind::Object:
            return "object";
        case ArgKind::Value:
            switch (a.valueRef().type()) {
                case Value::Type::None:
                    return "none";
                case Value::Type::Null:
                    return "null";
                case Value::Type::Bool:
                    return "bool";
                case Value::Type::Integer:
                    return "integer";
                case Value::Type::Unsigned:
                    return "unsigned";
                case Value::Type::Real:
                    return "real";
                case Value::Type::String:
                    return "string";
                case Value::Type::Data:
                    return "data";
                case Value::Type::Date:
                    return "date";
                case Value::Type::Array:
                    return "array";
                case Value::Type::Dictionary:
                    return "dictionary";
                case Value::Type::Object:
                    return "object";
            }
    }
    return "?";
}

// Takes the letter as written in the format, before D, U and O are mapped to lower case: "%D"
// given a text prints "%!D(string)".
std::string mismatch(char conversion, const FormatArg& a) {
    return std::string("%!") + conversion + "(" + kindName(a) + ")";
}

std::string missing(char conversion) {
    return std::string("%!") + conversion + "(missing)";
}

// ---- output

// Pads or cuts a text, counting UTF-16 units.
void appendText(std::string& out, std::string_view text, const Spec& spec) {
    // Without width or precision the text goes out whole and undecoded; units stays 0, which is
    // harmless because the padding is then 0 too.
    std::string_view shown = text;
    std::size_t units = 0;
    if (spec.precision || spec.width) {
        // With a width alone the limit is never reached, and the loop merely counts units for the
        // padding.
        std::size_t limit = spec.precision ? static_cast<std::size_t>(*spec.precision) : SIZE_MAX;
        std::size_t i = 0, end = 0;
        while (i < text.size()) {
            // decodeUtf8 moves i past the character, which is what advances the loop. A character
            // outside the BMP counts as 2 units and is never split: "%5.3s" with "ab" and an emoji
            // stops at 2 units, since 2 + 2 exceeds 3, and pads with 3 spaces.
            std::size_t w = detail::utf16Units(detail::decodeUtf8(text, i));
            if (units + w > limit) break;
            units += w;
            // Moves only after the character is known to fit, so the cut falls on a character
            // boundary.
            end = i;
        }
        shown = text.substr(0, end);
    }
    std::size_t width = spec.width ? static_cast<std::size_t>(*spec.width) : 0;
    std::size_t pad = width > units ? width - units : 0;
    if (!spec.leftAlign()) out.append(pad, ' ');
    out.append(shown);
    if (spec.leftAlign()) out.append(pad, ' ');
}

// The C library does the digits; the formatter has made sure of the type.
template <class T>
void appendPrintf(std::string& out, const Spec& spec, const char* length, char conversion, T value) {
    if constexpr (std::is_integral_v<T>) {
        // A plain decimal, the common case, without a format string to build and parse.
        if ((conversion == 'd' || conversion == 'u') && spec.flags.empty() && !spec.width && !spec.precision) {
            // Room for the longest 64-bit decimal, 20 characters including a sign. to_chars writes
            // no terminator, hence the append by range.
            char digits[24];
            auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
            if (ec == std::errc()) {
                out.append(digits, end);
                return;
            }
        }
    }
    // Rebuilds a directive from parsed pieces only. The caller must pass a length and conversion
    // that match T exactly, as "ll" with long long or "" with double, because snprintf cannot
    // check them.
    std::string f = "%" + spec.flags;
    if (spec.width) f += std::to_string(*spec.width);
    if (spec.precision) f += "." + std::to_string(*spec.precision);
    f += length;
    f += conversion;
    char small[128];
    // The return value is the full length needed, even when the buffer was too short. "%200d"
    // gives 200, so the text is produced again below in a string of 201 characters, the last one
    // for the terminator.
    int n = std::snprintf(small, sizeof small, f.c_str(), value);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, static_cast<std::size_t>(n));
        return;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), f.c_str(), value);
    // Drops the terminator, which would otherwise become part of the output.
    big.resize(static_cast<std::size_t>(n));
    out += big;
}

// Picks how many low bytes of the value are shown. An explicit length wins over the argument's
// type; without one, small types grow to 4 bytes, so a signed char of -1 prints "ffffffff" with
// "%x" and "ff" with "%hhx".
int effectiveSize(const Integer& v, Length length) {
    switch (length) {
        case Length::Char:
            return 1;
        case Length::Short:
            return 2;
        case Length::None:
            return std::max(v.size, 4);  // C promotes to int
        default:
            return 8;
    }
}

void appendInteger(std::string& out, const Spec& spec, char conversion, const Integer& v) {
    int size = effectiveSize(v, spec.length);
    // Size 8 is a separate case because shifting a 64-bit value by 64 is undefined.
    unsigned long long mask = size >= 8 ? ~0ull : (1ull << (size * 8)) - 1;
    unsigned long long bits = v.bits & mask;
    if (conversion == 'd' || conversion == 'i') {
        long long s = static_cast<long long>(bits);
        // Extends the sign again from the top bit that was kept. For "%hhd" with 200 the bits are
        // 0xC8, bit 7 is set, and the result is -56.
        if (size < 8 && (bits >> (size * 8 - 1)) & 1) s = static_cast<long long>(bits | ~mask);
        appendPrintf(out, spec, "ll", 'd', s);
    } else {
        appendPrintf(out, spec, "ll", conversion, bits);
    }
}

void appendCodePoint(std::string& out, const Spec& spec, char32_t cp) {
    std::string text;
    // Code point 0 adds no character, so no NUL lands in the output; a width still pads.
    if (cp != 0) detail::appendUtf8(text, cp);
    Spec padded = spec;
    // A precision has no meaning for a single character, and "%.0c" would otherwise cut it away.
    padded.precision.reset();
    appendText(out, text, padded);
}

void appendPointer(std::string& out, const Spec& spec, const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    Spec padded = spec;
    // Dropped so that a precision cannot shorten the address to a misleading one.
    padded.precision.reset();
    appendText(out, text, padded);
}

// ---- parsing

std::optional<long> readNumber(std::string_view f, std::size_t& i) {
    if (i >= f.size() || f[i] < '0' || f[i] > '9') return std::nullopt;
    long n = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
        n = std::min<long>(n * 10 + (f[i] - '0'), kMaxWidth);
        ++i;
    }
    return n;
}

// "*" or "*n$": an integer argument; none when the argument is missing or not an integer.
std::optional<long> readStar(std::string_view f, std::size_t& i, Arguments& args) {
    ++i;  // '*'
    std::optional<std::size_t> position;
    std::size_t save = i;
    if (auto n = readNumber(f, i); n && i < f.size() && f[i] == '$' && *n > 0) {
        position = static_cast<std::size_t>(*n - 1);
        ++i;
    } else {
        // Digits without a '$' are not a position; going back leaves them for the code that
        // follows.
        i = save;
    }
    const FormatArg* a = args.take(position);
    if (!a) return std::nullopt;
    auto v = asInteger(*a);
    if (!v) return std::nullopt;
    long long n = static_cast<long long>(v->bits);
    // The clamp also makes it safe for the caller to negate the result.
    return static_cast<long>(std::clamp<long long>(n, -kMaxWidth, kMaxWidth));
}

}  // namespace

std::string formatArgs(FormatString format, const FormatArg* argv, std::size_t count) {
    // A view into the caller's text, which must stay alive during the call.
    std::string_view f = format.view();
    std::string out;
    out.reserve(f.size() + 16 * count);
    Arguments args(argv, count);
    std::size_t i = 0;
    while (i < f.size()) {
        std::size_t percent = f.find('%', i);
        if (percent == std::string_view::npos) {
            out.append(f.substr(i));
            break;
        }
        out.append(f.substr(i, percent - i));
        // Remembered so that an unfinished or unknown directive can be copied back exactly as
        // written.
        std::size_t start = percent;
        i = percent + 1;
        Spec spec;
        // Position "n$".
        {
            std::size_t save = i;
            if (auto n = readNumber(f, i); n && i < f.size() && f[i] == '$' && *n > 0) {
                spec.position = static_cast<std::size_t>(*n - 1);
                ++i;
            } else {
                // The digits were a flag or width after all. In "%05d" the number 5 is read first,
                // then undone, so that '0' is seen as a flag and 5 as the width.
                i = save;
            }
        }
        while (i < f.size() && std::string_view("-+ #0'").find(f[i]) != std::string_view::npos) spec.flags += f[i++];
        if (i < f.size() && f[i] == '*') {
            // A star takes its argument before the value does, so "%*d" uses two arguments in
            // order. If the star's argument is unusable, the directive goes on without a width.
            if (auto w = readStar(f, i, args)) {
                if (*w < 0) {
                    // As in C, a negative width means left alignment: "%*d" with -5 and 42 gives
                    // "42" followed by 3 spaces.
                    spec.flags += '-';
                    spec.width = -*w;
                } else {
                    spec.width = *w;
                }
            }
        } else {
            spec.width = readNumber(f, i);
        }
        if (i < f.size() && f[i] == '.') {
            ++i;
            if (i < f.size() && f[i] == '*') {
                auto p = readStar(f, i, args);
                // A negative precision counts as none given, as in C.
                if (p && *p >= 0) spec.precision = *p;
            } else {
                // A bare '.' means precision 0, so "%.f" prints no decimals.
                spec.precision = readNumber(f, i).value_or(0);
            }
        }
        if (i < f.size()) {
            switch (f[i]) {
                case 'h':
                    spec.length = Length::Short;
                    if (i + 1 < f.size() && f[i + 1] == 'h') {
                        spec.length = Length::Char;
                        ++i;
                    }
                    ++i;
                    break;
                case 'l':
                    spec.length = Length::Long;
                    if (i + 1 < f.size() && f[i + 1] == 'l') {
                        spec.length = Length::LongLong;
                        ++i;
                    }
                    ++i;
                    break;
                case 'q':
                    spec.length = Length::LongLong;
                    ++i;
                    break;
                case 'j':
                    spec.length = Length::Max;
                    ++i;
                    break;
                case 'z':
                    spec.length = Length::Size;
                    ++i;
                    break;
                case 't':
                    spec.length = Length::PtrDiff;
                    ++i;
                    break;
                case 'L':
                    spec.length = Length::LongDouble;
                    ++i;
                    break;
                default:
                    break;
            }
        }
        if (i >= f.size()) {
            out.append(f.substr(start));  // an unfinished directive is kept as text
            break;
        }
        char c = f[i++];
        spec.conversion = c;
        auto literal = [&] { out.append(f.substr(start, i - start)); };

        switch (c) {
            case '%':
                out += '%';
                break;
            case 'd':
            case 'i':
            case 'D':
            case 'u':
            case 'U':
            case 'x':
            case 'X':
            case 'o':
            case 'O': {
                const FormatArg* a = args.take(spec.position);
                if (!a) {
                    out += missing(c);
                    break;
                }
                auto v = asInteger(*a);
                if (!v) {
                    out += mismatch(c, *a);
                    break;
                }
                char conversion = c == 'D' ? 'd' : c == 'U' ? 'u' : c == 'O' ? 'o' : c;
                // The capital forms are the old spellings of "%ld", "%lu" and "%lo", so they
                // override any length that was parsed.
                if (c == 'D' || c == 'U' || c == 'O') spec.length = Length::Long;
                appendInteger(out, spec, conversion, *v);
                break;
            }
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A': {
                const FormatArg* a = args.take(spec.position);
                if (!a) {
                    out += missing(c);
                    break;
                }
                auto v = asReal(*a);
                if (!v) {
                    out += mismatch(c, *a);
                    break;
                }
                // Passes no length modifier because the value is always a double here, even for
                // "%Lf".
                appendPrintf(out, spec, "", c, *v);
                break;
            }
            case 'c':
            case 'C': {
                const FormatArg* a = args.take(spec.position);
                if (!a) {
                    out += missing(c);
                    break;
                }
                auto v = asInteger(*a);
                if (!v) {
                    out += mismatch(c, *a);
                    break;
                }
                char32_t cp;
                // "%c" keeps the low byte, so a signed char of -23 becomes 0xE9 and prints as
                // U+00E9. "%C" and "%lc" take the whole value; negative numbers, being
                // sign-extended, exceed 0x10FFFF and print the replacement character.
                if (c == 'c' && spec.length != Length::Long)
                    cp = static_cast<char32_t>(v->bits & 0xFF);  // a byte; past 0x7F read as Latin-1
                else
                    cp = v->bits > 0x10FFFF ? detail::kReplacementCharacter : static_cast<char32_t>(v->bits);
                appendCodePoint(out, spec, cp);
                break;
            }
            case 's':
            case 'S':
            case '@': {
                const FormatArg* a = args.take(spec.position);
                if (!a) {
                    out += missing(c);
                    break;
                }
                // Text arguments are the common case: shown straight from where they are.
                if ((a->kind == ArgKind::CString && !a->isNull) || a->kind == ArgKind::String) {
                    appendText(out, a->str, spec);
                    break;
                }
                // Null strings also come this way, since the shortcut above skips them and both
                // functions turn them into "(null)".
                auto text = c == '@' ? description(*a) : asText(*a);
                if (!text) {
                    out += mismatch(c, *a);
                    break;
                }
                appendText(out, *text, spec);
                break;
            }
            case 'p': {
                const FormatArg* a = args.take(spec.position);
                if (!a) {
                    out += missing(c);
                    break;
                }
                auto p = asPointer(*a);
                if (!p) {
                    out += mismatch(c, *a);
                    break;
                }
                appendPointer(out, spec, *p);
                break;
            }
            default:
                literal();  // "%n" and unknown conversions never read or write anything
                break;
        }
    }
    return out;
}

// Wraps each Value by pointer rather than copying it; the vector outlives the call, so the
// pointers stay valid. Integers held in a Value count as 8 bytes, so "%x" with -1 prints 16 digits
// here but 8 for a plain int passed to format.
std::string formatWithArguments(FormatString fmt, const std::vector<Value>& arguments) {
    std::vector<FormatArg> converted(arguments.size());
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        converted[k].kind = ArgKind::Value;
        converted[k].value = &arguments[k];
    }
    return formatArgs(fmt, converted.data(), converted.size());
}

}  // namespace pf
