#include "platform/foundation/JSON.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/foundation/detail/Utf8.h"

namespace pf {

namespace {

// Deeper input is refused: the platform has a nesting limit too, and a
// hostile "[[[[..." must not exhaust the stack when the tree is released.
constexpr std::size_t kMaxDepth = 512;

const char* const kReadFailure = "The data couldn\u2019t be read because it isn\u2019t in the correct format.";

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

// Builds values straight from the parser's events, so object keys keep
// their order and a repeated key overwrites in place.
class Builder {
public:
    using json = nlohmann::json;

    bool null() { return add(Value::null()); }
    bool boolean(bool b) { return add(Value(b)); }
    bool number_integer(json::number_integer_t i) { return add(Value(static_cast<long long>(i))); }
    bool number_unsigned(json::number_unsigned_t u) {
        if (u <= static_cast<json::number_unsigned_t>(std::numeric_limits<long long>::max()))
            return add(Value(static_cast<long long>(u)));
        return add(Value(static_cast<unsigned long long>(u)));
    }
    bool number_float(json::number_float_t d, const json::string_t& text) {
        if (!std::isfinite(d)) {
            problem = "Number " + text + " is out of range.";
            return false;
        }
        return add(Value(d));
    }
    bool string(json::string_t& s) { return add(Value(std::move(s))); }
    bool binary(json::binary_t&) {
        problem = "Unexpected binary value.";
        return false;
    }
    bool start_object(std::size_t) { return open(true); }
    bool key(json::string_t& k) {
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception&) {
        if (position >= inputSize && (token.empty() || position > inputSize))
            problem = "Unexpected end of file during JSON parse.";
        else
            problem = "Invalid value around character " + std::to_string(position == 0 ? 0 : position - 1) + ".";
        return false;
    }

    Value result;
    std::string problem;
    std::size_t inputSize = 0;

private:
    struct Frame {
        bool object;
        Array array;
        Dictionary dictionary;
        std::string key;
    };

    bool open(bool object) {
        if (stack_.size() >= kMaxDepth) {
            problem = "Too many nested arrays or dictionaries.";
            return false;
        }
        stack_.push_back(Frame{object, {}, {}, {}});
        return true;
    }

    bool close() {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        return add(frame.object ? Value(std::move(frame.dictionary)) : Value(std::move(frame.array)));
    }

    bool add(Value v) {
        if (stack_.empty()) {
            result = std::move(v);
        } else if (stack_.back().object) {
            stack_.back().dictionary.set(std::move(stack_.back().key), std::move(v));
        } else {
            stack_.back().array.push_back(std::move(v));
        }
        return true;
    }

    std::vector<Frame> stack_;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// ------------------------------------------------------------ writing

class Writer {
public:
    explicit Writer(JSONWritingOptions options) : options_(options) {}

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
                if (!std::isfinite(d)) return fail("Invalid number value (NaN or infinity) in JSON write.");
                char buffer[64];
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

    void newline(int depth) {
        if (!pretty()) return;
        out += '\n';
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    bool string(const std::string& s) {
        if (!detail::validUtf8(s)) return fail("A string is not valid UTF-8 in JSON write.");
        static const char* hex = "0123456789abcdef";
        out += '"';
        for (char c : s) {
            auto u = static_cast<unsigned char>(c);
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '/':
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
        std::vector<const Dictionary::Entry*> entries;
        entries.reserve(d.size());
        for (const auto& entry : d) entries.push_back(&entry);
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
    auto fail = [&](std::string reason) {
        if (error) *error = readError(std::move(reason));
        return Value();
    };
    if (text.empty()) return fail("Unable to parse empty data.");
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::size_t first = 0;
    while (first < text.size() && isSpace(text[first])) ++first;
    if (first == text.size()) return fail("Unexpected end of file during JSON parse.");
    if (!(options & kJSONReadingFragmentsAllowed) && text[first] != '[' && text[first] != '{')
        return fail("JSON text did not start with array or object and option to allow fragments not set.");

    Builder builder;
    builder.inputSize = text.size();
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        builder.problem = e.what();
        ok = false;
    }
    if (!ok) return fail(builder.problem.empty() ? "Invalid JSON." : builder.problem);
    return std::move(builder.result);
}

std::optional<std::string> JSON::stringWithJSONObject(const Value& object, JSONWritingOptions options,
                                                      ErrorPtr* error) {
    if (!(options & kJSONWritingFragmentsAllowed) && !object.isArray() && !object.isDictionary()) {
        if (error) *error = writeError("Invalid top-level type in JSON write.");
        return std::nullopt;
    }
    Writer writer(options);
    if (!writer.write(object, 0)) {
        if (error) *error = writeError(writer.problem);
        return std::nullopt;
    }
    return std::move(writer.out);
}

std::optional<Data> JSON::dataWithJSONObject(const Value& object, JSONWritingOptions options, ErrorPtr* error) {
    auto text = stringWithJSONObject(object, options, error);
    if (!text) return std::nullopt;
    return Data(text->begin(), text->end());
}

bool JSON::isValidJSONObject(const Value& object) {
    if (!object.isArray() && !object.isDictionary()) return false;
    Writer writer(0);
    return writer.write(object, 0);
}

}  // namespace pf
