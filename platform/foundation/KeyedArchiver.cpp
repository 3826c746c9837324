/*
 * Turns a value tree into the bytes of a keyed archive in two stages. The recursive encoder first
 * rewrites the tree into plain property-list values, with objects and nulls becoming marked
 * dictionaries; the result is then wrapped with the archiver name and version and serialised as a
 * binary property list. A failure at any depth stops the whole encoding, and its text travels up
 * through the shared problem string to become the error's description.
 */
#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/detail/KeyedArchive.h"

namespace pf {

namespace {

// Bounds the recursion. The root is at depth 0 and the test is "greater than", so a value at depth
// 512 is still encoded and one at 513 fails. Objects whose fields lead back to themselves end in
// this error too.
constexpr int kKeyedArchiverMaxDepth = 512;

// Keys that begin with "$" get one more, keeping "$class" and "$null" free.
std::string escapedKey(const std::string& key) {
    return !key.empty() && key[0] == '$' ? "$" + key : key;
}

bool encode(const Value& v, int depth, Value& out, std::string& problem);

// Adds to whatever out already holds, which lets the object case put its class entry in first.
bool encodeFields(const Dictionary& fields, int depth, Dictionary& out, std::string& problem) {
    for (const auto& [key, item] : fields) {
        Value encoded;
        if (!encode(item, depth + 1, encoded, problem)) return false;
        // A caller's key "$class" is stored as "$$class", so it cannot overwrite the class entry
        // or pass for one.
        out.set(escapedKey(key), std::move(encoded));
    }
    return true;
}

bool encode(const Value& v, int depth, Value& out, std::string& problem) {
    if (depth > kKeyedArchiverMaxDepth) {
        problem = "Too many nested values.";
        return false;
    }
    switch (v.type()) {
        case Value::Type::None:
            problem = "An absent value cannot be archived.";
            return false;
        case Value::Type::Null:
            // The marker is written directly, not through encodeFields, so its key keeps its
            // single "$".
            out = Dictionary{{detail::kNullKey, true}};
            return true;
        case Value::Type::Array: {
            Array items;
            items.reserve(v.count());
            for (const Value& item : *v.array()) {
                Value encoded;
                if (!encode(item, depth + 1, encoded, problem)) return false;
                items.push_back(std::move(encoded));
            }
            out = std::move(items);
            return true;
        }
        case Value::Type::Dictionary: {
            Dictionary d;
            if (!encodeFields(*v.dictionary(), depth, d, problem)) return false;
            out = std::move(d);
            return true;
        }
        case Value::Type::Object: {
            auto object = v.object();
            // The cast of a null object gives null as well, so a null object and one without
            // Coding share the error below.
            auto coding = dynamic_cast<const Coding*>(object.get());
            if (!coding) {
                problem = "An object of class " + (object ? object->className() : std::string("(null)")) +
                          " cannot be archived.";
                return false;
            }
            std::string name = coding->classNameForArchiver();
            if (name.empty()) {
                problem = "An archived object needs a class name.";
                return false;
            }
            Dictionary fields;
            // The object only fills a dictionary of its own values; those are encoded afterwards
            // like any others, so nested objects and nulls in the fields are handled by the same
            // recursion.
            coding->encodeWithCoder(fields);
            Dictionary d{{detail::kClassKey, name}};
            if (!encodeFields(fields, depth, d, problem)) return false;
            out = std::move(d);
            return true;
        }
        default:
            // The remaining types go into the property list unchanged.
            out = v;
            return true;
    }
}

}  // namespace

std::optional<Data> KeyedArchiver::archivedDataWithRootObject(const Value& root, ErrorPtr* error) {
    Value encoded;
    std::string problem;
    if (!encode(root, 0, encoded, problem)) {
        if (error) *error = Error::withDescription(kCocoaErrorDomain, kCoderInvalidValueError, problem);
        return std::nullopt;
    }
    Dictionary archive{{detail::kArchiverKey, detail::kArchiverName},
                       {detail::kVersionKey, detail::kArchiveVersion},
                       {detail::kRootKey, std::move(encoded)}};
    ErrorPtr plistError;
    auto data =
        PropertyList::dataWithPropertyList(Value(std::move(archive)), PropertyList::Format::Binary, &plistError);
    // The serialiser's error is kept as the underlying one, while the caller sees the same code as
    // for a value that could not be encoded.
    if (!data && error) {
        Dictionary info{{kLocalizedDescriptionKey, plistError->localizedDescription()},
                        {kUnderlyingErrorKey, Value(plistError)}};
        *error = Error::create(kCocoaErrorDomain, kCoderInvalidValueError, std::move(info));
    }
    return data;
}

}  // namespace pf
