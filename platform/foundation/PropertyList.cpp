/*
 * Reads property lists in binary, XML and old-style text and writes the first two, with libplist
 * as parser and serialiser. Reading tells the format from the first bytes, checks limits on the
 * input, lets libplist build a tree and has fromNode turn it into a Value; old-style text needs no
 * tree and goes to parseOpenStep. Writing runs the other way, from toNode's tree to bytes. Both
 * conversions carry a problem string through their recursion, and the public methods wrap it in an
 * error. Trees and buffers sit in owning pointers, so early returns release them.
 */
#include "platform/foundation/PropertyList.h"

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/foundation/DataFile.h"
#include "platform/foundation/detail/PropertyListLimits.h"
#include "platform/foundation/detail/Utf8.h"

namespace pf {

namespace {

// Converting a hostile tree must not exhaust the stack.
constexpr int kPropertyListMaxDepth = detail::kMaxPropertyListDepth;

// Frees a whole tree, so a Node may hold only a root or a detached piece. A child that has been
// added to a parent goes with the parent.
struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, PlistFree>;

// For keys and output buffers, which libplist allocates and the caller has to free.
struct MallocFree {
    void operator()(char* p) const { std::free(p); }
};

// The reason goes under NSDebugDescription only; the description meant for users is the same
// whatever the cause.
ErrorPtr corrupt(const std::string& reason) {
    return Error::create(kCocoaErrorDomain, kPropertyListReadCorruptError,
                         Dictionary{{kLocalizedDescriptionKey,
                                     "The data couldn\u2019t be read because it isn\u2019t in the correct format."},
                                    {"NSDebugDescription", reason}});
}

// The counterpart of corrupt() for values that cannot be written.
ErrorPtr invalid(const std::string& reason) {
    return Error::create(kCocoaErrorDomain, kPropertyListWriteInvalidError,
                         Dictionary{{kLocalizedDescriptionKey,
                                     "The data couldn\u2019t be written because it isn\u2019t in the correct format."},
                                    {"NSDebugDescription", reason}});
}

// Callers pass null when they do not want the error.
void fail(ErrorPtr* out, ErrorPtr error) {
    if (out) *out = std::move(error);
}

// ------------------------------------------------------------ libplist gaps

// libplist's constructors cannot make an integer above INT64_MAX (it would be
// written as a negative number) nor a date outside 32-bit seconds. A binary
// property list of one object can carry both exactly, so such nodes are made
// by parsing one.
plist_t singleObjectNode(std::uint8_t marker, const std::uint8_t* payload, std::size_t length) {
    std::vector<char> bytes(std::begin("bplist00"), std::begin("bplist00") + 8);
    bytes.push_back(static_cast<char>(marker));
    bytes.insert(bytes.end(), payload, payload + length);
    // Eight header bytes, one marker and the payload come first. For a date with its 8 bytes the
    // table starts at 17, and the whole list has 17 + 1 + 32 = 50 bytes.
    const std::uint64_t offsetTable = bytes.size();
    bytes.push_back(8);  // the object's offset
    char trailer[32] = {};
    trailer[6] = 1;   // offset size
    trailer[7] = 1;   // reference size
    trailer[15] = 1;  // one object; the top object is number 0
    // The last eight bytes of the trailer hold the position of the offset table, most significant
    // byte first.
    for (int i = 0; i < 8; ++i) trailer[31 - i] = static_cast<char>((offsetTable >> (8 * i)) & 0xFF);
    bytes.insert(bytes.end(), trailer, trailer + 32);
    // Stays null if libplist does not accept the bytes; toNode passes that on, and its callers
    // take it as failure.
    plist_t node = nullptr;
    plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &node);
    return node;
}

plist_t newUnsigned(std::uint64_t value) {
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return plist_new_uint(value);
    // Marker 0x14 means an integer of 2^4 = 16 bytes. The value fills the last eight and the first
    // eight stay 0, so the top bit of 2^63 is not taken for a sign.
    std::uint8_t payload[16] = {};
    for (int i = 0; i < 8; ++i) payload[15 - i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    return singleObjectNode(0x14, payload, sizeof payload);
}

// Stores the bit pattern of the double, most significant byte first, behind the date marker 0x33.
// No rounding takes place on the way.
plist_t newDate(Date date) {
    double seconds = date.timeIntervalSinceReferenceDate();
    std::uint64_t bits;
    std::memcpy(&bits, &seconds, sizeof bits);
    std::uint8_t payload[8];
    for (int i = 0; i < 8; ++i) payload[i] = static_cast<std::uint8_t>((bits >> (56 - 8 * i)) & 0xFF);
    return singleObjectNode(0x33, payload, sizeof payload);
}

// The exact seconds of a date node (the accessor truncates to 32-bit seconds
// and microseconds): its binary form holds the double.
std::optional<double> dateSeconds(plist_t node) {
    // Serialises a copy of the node as a list of its own, so the date is its first object, right
    // after the header.
    Node copy(plist_copy(node));
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(static_cast<plist_t>(copy.get()), &raw, &length);
    std::unique_ptr<char, MallocFree> bytes(raw);
    // Eight header bytes, one marker and eight bytes of double make 17. The marker has to say date
    // before the bytes are read as one.
    if (!raw || length < 17 || static_cast<std::uint8_t>(raw[8]) != 0x33) return std::nullopt;
    std::uint64_t bits = 0;
    // Reverses the byte order that newDate writes: the first byte ends up in the top eight bits.
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<std::uint8_t>(raw[9 + i]);
    double seconds;
    std::memcpy(&seconds, &bits, sizeof seconds);
    return seconds;
}

// Whether an integer node with the top bit set is a large unsigned number
// rather than a negative one; only the node's text form tells.
bool integerIsNegative(plist_t node) {
    // -1 and 2^64 - 1 both have all 64 bits set; as text they are <integer>-1 and
    // <integer>18446744073709551615.
    Node copy(plist_copy(node));
    char* raw = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(static_cast<plist_t>(copy.get()), &raw, &length);
    std::unique_ptr<char, MallocFree> text(raw);
    return raw && std::string_view(raw, length).find("<integer>-") != std::string_view::npos;
}

// ------------------------------------------------------------ conversion

Value fromNode(plist_t node, int depth, std::string& problem) {
    // None means failure at each level, with the reason in problem. Nodes stay owned by their
    // tree; the strings and bytes are copied out of it.
    if (depth > kPropertyListMaxDepth) {
        problem = "Too many nested arrays or dictionaries.";
        return {};
    }
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            // The order of the tests matters: the costly text form is produced only for values
            // above INT64_MAX. The bits 0xFFFFFFFFFFFFFFFE with a minus sign in the text become
            // -2, without one a large unsigned number.
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) || integerIsNegative(node))
                return Value(static_cast<long long>(u));
            return Value(static_cast<unsigned long long>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            std::uint64_t length = 0;
            // The length comes from libplist, not from a search for the terminator; a null pointer
            // gives the empty string.
            const char* p = plist_get_string_ptr(node, &length);
            return Value(std::string(p ? p : "", p ? static_cast<std::size_t>(length) : 0));
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* p = plist_get_data_ptr(node, &length);
            auto bytes = reinterpret_cast<const std::uint8_t*>(p);
            return Value(p ? Data(bytes, bytes + length) : Data());
        }
        case PLIST_DATE: {
            auto seconds = dateSeconds(node);
            if (!seconds) {
                problem = "Unreadable date.";
                return {};
            }
            return Value(Date(*seconds));
        }
        case PLIST_UID: {
            std::uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            // A UID is represented by a dictionary with one entry. toNode has no reverse case and
            // makes an ordinary dictionary of it.
            return Value(Dictionary{{"CF$UID", Value(static_cast<unsigned long long>(uid))}});
        }
        case PLIST_ARRAY: {
            Array out;
            std::uint32_t n = plist_array_get_size(node);
            out.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                Value item = fromNode(plist_array_get_item(node, i), depth + 1, problem);
                // One bad item fails the whole array; no partial result is returned.
                if (item.isNone()) return {};
                out.push_back(std::move(item));
            }
            return Value(std::move(out));
        }
        case PLIST_DICT: {
            Dictionary out;
            // The iterator is freed by hand on both ways out of the loop. A new early return
            // inside the loop has to free it as well.
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                // A null key marks the end of the entries.
                if (!key) break;
                std::unique_ptr<char, MallocFree> keyHolder(key);
                Value v = item ? fromNode(item, depth + 1, problem) : Value();
                if (v.isNone()) {
                    std::free(it);
                    // The recursion gives its own reason; this one is for a key that came without
                    // a node.
                    if (problem.empty()) problem = "Missing value.";
                    return {};
                }
                out.set(key, std::move(v));
            }
            std::free(it);
            return Value(std::move(out));
        }
        default:
            problem = "Unknown object type.";
            return {};
    }
}

// Words for the types that toNode turns down.
const char* plistTypeName(Value::Type type) {
    switch (type) {
        case Value::Type::None:
            return "absent value";
        case Value::Type::Null:
            return "null";
        case Value::Type::Object:
            return "object";
        default:
            return "value";
    }
}

// Builds the libplist tree; on failure sets `problem` and returns null.
plist_t toNode(const Value& v, int depth, std::string& problem) {
    // The node returned belongs to the caller, who puts it into a Node or adds it to a parent. The
    // depth limit is the one fromNode uses.
    if (depth > kPropertyListMaxDepth) {
        problem = "Too many nested arrays or dictionaries.";
        return nullptr;
    }
    switch (v.type()) {
        case Value::Type::Bool:
            return plist_new_bool(v.boolValue() ? 1 : 0);
        case Value::Type::Integer:
            // A negative number goes in as its two's complement bits, -1 as 2^64 - 1.
            return plist_new_uint(static_cast<std::uint64_t>(v.integerValue()));
        case Value::Type::Unsigned:
            return newUnsigned(v.unsignedLongLongValue());
        case Value::Type::Real:
            return plist_new_real(v.doubleValue());
        case Value::Type::String: {
            const std::string& s = *v.string();
            // plist_new_string reads up to the first NUL, so without this test "a", NUL, "b" would
            // be stored as "a" and the rest lost.
            if (s.find('\0') != std::string::npos || !detail::validUtf8(s)) {
                problem = "A string holds a NUL character or is not UTF-8.";
                return nullptr;
            }
            return plist_new_string(s.c_str());
        }
        case Value::Type::Data: {
            const Data& d = *v.data();
            return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
        }
        case Value::Type::Date:
            return newDate(*v.date());
        case Value::Type::Array: {
            // Kept in a Node while it is being filled, so a failing child frees the array together
            // with the items already added.
            Node array(plist_new_array());
            for (const Value& item : *v.array()) {
                plist_t child = toNode(item, depth + 1, problem);
                if (!child) return nullptr;
                plist_array_append_item(static_cast<plist_t>(array.get()), child);
            }
            // release() gives up ownership; otherwise the Node would free the tree that is being
            // returned.
            return static_cast<plist_t>(array.release());
        }
        case Value::Type::Dictionary: {
            Node dict(plist_new_dict());
            for (const auto& [key, item] : *v.dictionary()) {
                // Keys are passed as C strings too, so they get the same test as string values.
                if (key.find('\0') != std::string::npos || !detail::validUtf8(key)) {
                    problem = "A key holds a NUL character or is not UTF-8.";
                    return nullptr;
                }
                plist_t child = toNode(item, depth + 1, problem);
                if (!child) return nullptr;
                plist_dict_set_item(static_cast<plist_t>(dict.get()), key.c_str(), child);
            }
            return static_cast<plist_t>(dict.release());
        }
        default:
            // Reached at any depth, so a single null deep inside a dictionary makes the whole
            // value unwritable.
            problem = std::string("Property lists cannot hold an ") + plistTypeName(v.type()) + ".";
            return nullptr;
    }
}

// The UTF-8 byte order mark is looked for only at the very start, before white space is skipped.
// The result is a view into the same bytes.
std::string_view skipBOMAndSpace(std::string_view s) {
    if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    return s;
}

// UTF-16 text (strings files often are) to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16ToUTF8(std::string_view bytes, bool bigEndian) {
    std::string out;
    // The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian order.
    auto unit = [&](std::size_t i) -> std::uint32_t {
        auto a = static_cast<std::uint8_t>(bytes[i]), b = static_cast<std::uint8_t>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    auto put = [&](std::uint32_t cp) { detail::appendUtf8(out, cp); };
    // Starts behind the two bytes of the order mark. A single byte left over at the end is
    // dropped, as i + 1 is then out of range.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        std::uint32_t u = unit(i);
        // The test on i + 3 makes sure that a complete second unit follows before it is read.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                put(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                // Together with the step of the loop this passes both units of the pair.
                i += 2;
                continue;
            }
        }
        put(u);
    }
    return out;
}

}  // namespace

// ------------------------------------------------------------ PropertyList

Value PropertyList::propertyListWithData(const Data& data, ErrorPtr* error, Format* format) {
    return propertyListWithData(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), error,
                                format);
}

// Both pointers are optional. Each failure sets error and returns None, which
// propertyListWithContentsOfFile relies on; format is written only on success.
Value PropertyList::propertyListWithData(std::string_view bytes, ErrorPtr* error, Format* format) {
    if (bytes.empty()) {
        fail(error, corrupt("Cannot parse a NULL or zero-length data."));
        return {};
    }
    // libplist takes 32-bit lengths, and a larger size would wrap in the cast below.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        fail(error, corrupt("The data is too large."));
        return {};
    }
    const auto length = static_cast<std::uint32_t>(bytes.size());
    bool binary = bytes.size() >= 8 && bytes.substr(0, 8) == "bplist00";
    bool utf16le = bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE";
    bool utf16be = bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF";
    // Declared outside the if because bytes, and later text, are views into it until the function
    // ends.
    std::string converted;
    if (utf16le || utf16be) {
        converted = utf16ToUTF8(bytes, utf16be);
        bytes = converted;
    }
    std::string_view text = skipBOMAndSpace(bytes);
    // Input that is neither binary nor opens with '<' is read as old-style text. White space alone
    // goes there too and gives an empty dictionary, while zero bytes have already failed above.
    if (!binary && (text.empty() || text.front() != '<')) {
        std::string problem;
        Value v = parseOpenStep(text, problem);
        if (v.isNone())
            fail(error, corrupt(problem));
        else if (format)
            *format = Format::OpenStep;
        return v;
    }
    std::string limits;
    // Checked before libplist parses, since the depth test in fromNode comes only after the whole
    // tree has been built.
    if (binary ? !detail::binaryPropertyListWithinLimits(bytes, limits)
               : !detail::xmlPropertyListWithinLimits(text, limits)) {
        fail(error, corrupt(limits));
        return {};
    }
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(bytes.data(), length, &root);
    else
        plist_from_xml(text.data(), static_cast<std::uint32_t>(text.size()), &root);
    // Owns the tree from here on, so each return below frees it; a null root needs no freeing.
    Node holder(root);
    if (!root) {
        fail(error, corrupt(binary ? "Malformed binary property list." : "Malformed XML property list."));
        return {};
    }
    std::string problem;
    Value v = fromNode(root, 0, problem);
    if (v.isNone()) {
        fail(error, corrupt(problem.empty() ? "Malformed property list." : problem));
        return {};
    }
    if (format) *format = binary ? Format::Binary : Format::XML;
    return v;
}

Value PropertyList::propertyListWithContentsOfFile(const std::string& path, ErrorPtr* error, Format* format) {
    // A file that cannot be read is reported by this call itself; the code below deals with parse
    // errors only.
    auto bytes = dataWithContentsOfFile(path, error);
    if (!bytes) return {};
    // Kept apart from the caller's error because the path has to be added first. It is set
    // whenever v is None, so it can be dereferenced below.
    ErrorPtr parseError;
    Value v = propertyListWithData(*bytes, &parseError, format);
    if (v.isNone() && error) {
        // Domain, code and the other details carry over; only the file path is added to them.
        Dictionary info = parseError->userInfo();
        info.set(kFilePathErrorKey, path);
        *error = Error::create(parseError->domain(), parseError->code(), std::move(info));
    }
    return v;
}

std::optional<Data> PropertyList::dataWithPropertyList(const Value& plist, Format format, ErrorPtr* error) {
    // Old-style text can be read but not written.
    if (format != Format::XML && format != Format::Binary) {
        fail(error, invalid("Only the XML and binary formats can be written."));
        return std::nullopt;
    }
    std::string problem;
    // The top object may be of any type that toNode accepts, not just an array or dictionary.
    Node root(toNode(plist, 0, problem));
    if (!root) {
        fail(error, invalid(problem));
        return std::nullopt;
    }
    char* raw = nullptr;
    std::uint32_t length = 0;
    if (format == Format::XML)
        plist_to_xml(static_cast<plist_t>(root.get()), &raw, &length);
    else
        plist_to_bin(static_cast<plist_t>(root.get()), &raw, &length);
    // Owns the buffer from libplist; the return statement copies the bytes into a Data before it
    // is freed.
    std::unique_ptr<char, MallocFree> bytes(raw);
    if (!raw) {
        fail(error, invalid("The property list could not be serialised."));
        return std::nullopt;
    }
    auto p = reinterpret_cast<const std::uint8_t*>(raw);
    return Data(p, p + length);
}

bool PropertyList::writePropertyList(const Value& plist, const std::string& path, Format format, bool atomically,
                                     ErrorPtr* error) {
    // Serialised in full before the file is touched, so a value that cannot be written leaves an
    // existing file as it was.
    auto data = dataWithPropertyList(plist, format, error);
    if (!data) return false;
    return writeToFile(*data, path, atomically ? kDataWritingAtomic : 0u, error);
}

// Builds the whole tree and drops it again, so valid means that toNode accepts the value. The cost
// grows with the size of the value.
bool PropertyList::propertyListIsValid(const Value& plist) {
    std::string problem;
    Node root(toNode(plist, 0, problem));
    return root != nullptr;
}

}  // namespace pf
