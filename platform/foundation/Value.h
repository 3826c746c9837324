#pragma once

// The dynamic value of the platform: what JSON replies, user-info
// dictionaries, property lists, user defaults and archives hold.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"

namespace pf {

class Value;
class Dictionary;

using Data = std::vector<std::uint8_t>;
using Array = std::vector<Value>;

/// The platform's null object, distinct from an absent value.
struct Null {
    bool operator==(const Null&) const = default;
};

class Value {
public:
    enum class Type { None, Null, Bool, Integer, Unsigned, Real, String, Data, Date, Array, Dictionary, Object };

    /// No value (nil): what a lookup of an absent key gives.
    Value() noexcept = default;
    Value(std::nullptr_t) noexcept {}
    Value(Null) noexcept : v_(Null{}) {}
    Value(bool b) noexcept : v_(b) {}
    Value(int i) noexcept : v_(static_cast<std::int64_t>(i)) {}
    Value(long i) noexcept : v_(static_cast<std::int64_t>(i)) {}
    Value(long long i) noexcept : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) noexcept : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long i) noexcept : v_(static_cast<std::uint64_t>(i)) {}
    Value(unsigned long long i) noexcept : v_(static_cast<std::uint64_t>(i)) {}
    Value(double d) noexcept : v_(d) {}
    Value(float d) noexcept : v_(static_cast<double>(d)) {}
    Value(const char* s) : v_(std::string(s ? s : "")) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Data d) : v_(std::make_shared<Data>(std::move(d))) {}
    Value(Date d) noexcept : v_(d) {}
    Value(Array a);
    Value(Dictionary d);
    Value(ObjectPtr o) : v_(std::move(o)) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> o) : v_(ObjectPtr(std::move(o))) {}

    static Value null() { return Value(Null{}); }

    Type type() const noexcept { return static_cast<Type>(v_.index()); }
    bool isNone() const noexcept { return type() == Type::None; }
    bool isNull() const noexcept { return type() == Type::Null; }
    /// Neither absent nor the null object.
    bool hasValue() const noexcept { return !isNone() && !isNull(); }
    bool isBool() const noexcept { return type() == Type::Bool; }
    /// Bool, integer, unsigned or real: what the platform keeps in a number object.
    bool isNumber() const noexcept;
    bool isString() const noexcept { return type() == Type::String; }
    bool isData() const noexcept { return type() == Type::Data; }
    bool isDate() const noexcept { return type() == Type::Date; }
    bool isArray() const noexcept { return type() == Type::Array; }
    bool isDictionary() const noexcept { return type() == Type::Dictionary; }
    bool isObject() const noexcept { return type() == Type::Object; }

    // Exact accessors: null when the value holds another type.
    const std::string* string() const noexcept { return std::get_if<std::string>(&v_); }
    const Data* data() const noexcept;
    const Date* date() const noexcept { return std::get_if<Date>(&v_); }
    const Array* array() const noexcept;
    const Dictionary* dictionary() const noexcept;
    /// Mutable access; copies the container first when another value shares it.
    Array* mutableArray();
    Dictionary* mutableDictionary();
    Data* mutableData();
    std::string* mutableString() noexcept { return std::get_if<std::string>(&v_); }
    ObjectPtr object() const noexcept;
    /// The held object without taking a reference: for walks over long arrays.
    Object* objectPointer() const noexcept {
        auto p = std::get_if<ObjectPtr>(&v_);
        return p ? p->get() : nullptr;
    }
    template <class T>
    std::shared_ptr<T> objectAs() const {
        return std::dynamic_pointer_cast<T>(object());
    }

    // The platform's coercions of numbers and strings.
    /// Integer of a number (truncated), or of a string's leading decimal digits.
    long long integerValue() const noexcept;
    int intValue() const noexcept { return static_cast<int>(integerValue()); }
    unsigned long long unsignedLongLongValue() const noexcept;
    double doubleValue() const noexcept;
    /// Non-zero number, or a string starting with Y, y, T, t or a digit 1-9
    /// (after white space, a sign and leading zeros).
    bool boolValue() const noexcept;
    /// A string itself; a number's decimal text; the empty string otherwise.
    std::string stringValue() const;

    /// What "%@" prints.
    std::string description() const;

    bool isEqual(const Value& other) const;
    bool operator==(const Value& other) const { return isEqual(other); }
    std::size_t hash() const;

    // Container conveniences: absent for the wrong type or a missing entry.
    const Value& operator[](std::string_view key) const;
    const Value& operator[](std::size_t index) const;
    const Value& operator[](int index) const { return (*this)[static_cast<std::size_t>(index)]; }
    /// Entries of an array or dictionary, bytes of data, 0 otherwise.
    std::size_t count() const noexcept;

    static const Value& none();

private:
    using Storage =
        std::variant<std::monostate, Null, bool, std::int64_t, std::uint64_t, double, std::string,
                     std::shared_ptr<Data>, Date, std::shared_ptr<Array>, std::shared_ptr<Dictionary>, ObjectPtr>;
    Storage v_;
};

/// String-keyed dictionary that keeps insertion order, so what it writes out
/// is deterministic.
class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);

    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    /// The value for a key, or the absent value.
    const Value& operator[](std::string_view key) const;
    /// Sets a value; setting the absent value removes the key.
    void set(std::string key, Value value);
    bool remove(std::string_view key);
    void clear() noexcept;
    /// Adds (and replaces) every entry of another dictionary.
    void addEntries(const Dictionary& other);
    std::vector<std::string> keys() const;

    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }

    bool isEqual(const Dictionary& other) const;
    bool operator==(const Dictionary& other) const { return isEqual(other); }

private:
    /// From this many entries on, look-ups go through a hashed index; below it
    /// they walk the entries, which is cheaper than hashing, and most
    /// dictionaries (a device reply's items) keep no index at all.
    static constexpr std::size_t kIndexedFrom = 16;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
    std::size_t position(std::string_view key) const;
    void reindexFrom(std::size_t from);

    std::vector<Entry> entries_;
    /// Empty, or every entry's position by its key.
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_;
};

}  // namespace pf
