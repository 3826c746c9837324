/*
 * Reads a keyed archive back into a value tree, building objects through factories registered by
 * class name. The outer dictionary is checked first for the archiver name, the version and a root;
 * then a Decoder walks the root, undoing the key escaping and replacing marked dictionaries with
 * nulls and objects. An absent value means failure at every level, so the first one ends the walk,
 * and the reason waits in the decoder's error field for the caller. The factory registry is shared
 * by the whole process and guarded by one mutex.
 */
#include "platform/foundation/KeyedUnarchiver.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/detail/KeyedArchive.h"

namespace pf {

namespace {

std::mutex gRegistryMutex;

// Callers hold gRegistryMutex while they use the returned map. As a local static it is built on
// first use, so a class may be registered during static initialisation.
std::map<std::string, KeyedUnarchiver::Factory>& factoryRegistry() {
    static std::map<std::string, KeyedUnarchiver::Factory> factories;
    return factories;
}

ErrorPtr corruptArchive(std::string reason) {
    return Error::create(kCocoaErrorDomain, kCoderReadCorruptError,
                         Dictionary{{kLocalizedDescriptionKey,
                                     "The data couldn\u2019t be read because it isn\u2019t in the correct format."},
                                    {"NSDebugDescription", std::move(reason)}});
}

// Serves one decoding pass: it keeps a reference to the caller's list of allowed classes, which
// must outlive it, and the first error met.
class Decoder {
public:
    explicit Decoder(const std::vector<std::string>& allowed) : allowed_(allowed) {}

    // The decoded value, or none with `error` set.
    Value decode(const Value& v) {
        if (auto a = v.array()) {
            Array out;
            out.reserve(a->size());
            for (const Value& item : *a) {
                Value decoded = decode(item);
                if (decoded.isNone()) return {};
                out.push_back(std::move(decoded));
            }
            return Value(std::move(out));
        }
        if (auto d = v.dictionary()) {
            // Only an unescaped "$null" is a marker; a caller's own key of that name was stored as
            // "$$null" and goes through decodeFields.
            if (d->contains(detail::kNullKey)) {
                if (d->size() != 1) return fail("A null marker with other keys.");
                return Value::null();
            }
            Dictionary fields;
            // Fields are decoded before the object that owns them, so a factory receives its
            // nested objects already built.
            if (!decodeFields(*d, fields)) return {};
            if (auto name = d->find(detail::kClassKey)) return object(*name, fields);
            return Value(std::move(fields));
        }
        return v;
    }

    ErrorPtr error;

private:
    Value fail(std::string reason) {
        // The first reason is kept; later failures do not replace it.
        if (!error) error = corruptArchive(std::move(reason));
        return {};
    }

    bool decodeFields(const Dictionary& stored, Dictionary& out) {
        for (const auto& [key, item] : stored) {
            // The class entry is not a field; decode reads it separately once the fields are done.
            if (key == detail::kClassKey) continue;
            std::string name = key;
            if (!name.empty() && name[0] == '$') {
                // A stored key may begin with "$" only if a second one follows: "$$class" becomes
                // "$class" again, while "$" and "$other" are refused.
                if (name.size() < 2 || name[1] != '$') {
                    fail("Unknown reserved key \"" + name + "\".");
                    return false;
                }
                name.erase(0, 1);
            }
            Value decoded = decode(item);
            if (decoded.isNone()) return false;
            out.set(std::move(name), std::move(decoded));
        }
        return true;
    }

    Value object(const Value& nameValue, const Dictionary& fields) {
        const std::string* name = nameValue.string();
        if (!name) return fail("A class name that is not a string.");
        // The list is consulted before the registry, so a class that is registered but not allowed
        // never reaches its factory.
        if (std::find(allowed_.begin(), allowed_.end(), *name) == allowed_.end())
            return fail("The archive holds an object of class \"" + *name + "\", which is not allowed here.");
        KeyedUnarchiver::Factory factory;
        {
            // The factory is copied out and called after the lock is released, so it may itself
            // register classes or decode another archive without deadlock.
            std::lock_guard lock(gRegistryMutex);
            auto it = factoryRegistry().find(*name);
            if (it != factoryRegistry().end()) factory = it->second;
        }
        if (!factory) return fail("No decoder is registered for class \"" + *name + "\".");
        ErrorPtr factoryError;
        ObjectPtr built;
        try {
            built = factory(fields, &factoryError);
        } catch (...) {
            // An exception counts as a refusal and is handled like a null result.
            built = nullptr;
        }
        if (!built) {
            if (!error) {
                error = corruptArchive("An object of class \"" + *name + "\" could not be decoded.");
                if (factoryError) {
                    // The factory's own error, if it gave one, is added by building a new error
                    // from a copy of the first one's details.
                    Dictionary info = error->userInfo();
                    info.set(kUnderlyingErrorKey, Value(factoryError));
                    error = Error::create(error->domain(), error->code(), std::move(info));
                }
            }
            return {};
        }
        return Value(std::move(built));
    }

    const std::vector<std::string>& allowed_;
};

}  // namespace

void KeyedUnarchiver::registerClass(const std::string& name, Factory factory) {
    std::lock_guard lock(gRegistryMutex);
    // An empty factory removes the name; registering a name again replaces its factory.
    if (factory)
        factoryRegistry()[name] = std::move(factory);
    else
        factoryRegistry().erase(name);
}

Value KeyedUnarchiver::unarchivedObjectOfClasses(const std::vector<std::string>& allowedClasses, const Data& data,
                                                 ErrorPtr* error) {
    ErrorPtr plistError;
    Value archive = PropertyList::propertyListWithData(data, &plistError);
    auto reject = [&](std::string reason) {
        if (error) *error = corruptArchive(std::move(reason));
        return Value();
    };
    if (archive.isNone()) return reject("The data is not a property list.");
    const Value& archiver = archive[detail::kArchiverKey];
    if (!archiver.string() || *archiver.string() != detail::kArchiverName)
        return reject("The data is not a keyed archive.");
    const Value& version = archive[detail::kVersionKey];
    // The boolean test keeps a stored true from passing as version 1.
    if (!version.isNumber() || version.isBool() || version.integerValue() != detail::kArchiveVersion)
        return reject("Unsupported archive version.");
    const Value& root = archive[detail::kRootKey];
    if (root.isNone()) return reject("The archive has no root object.");
    Decoder decoder(allowedClasses);
    Value decoded = decoder.decode(root);
    if (decoded.isNone() && error) *error = decoder.error;
    return decoded;
}

Value KeyedUnarchiver::unarchivedValue(const Data& data, ErrorPtr* error) {
    // With an empty list no class name can match, so an archive that holds any object fails.
    return unarchivedObjectOfClasses({}, data, error);
}

}  // namespace pf
