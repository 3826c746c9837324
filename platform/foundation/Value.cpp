/*
 * Implements the dynamic value, the ordered dictionary it can hold, and the clock and text form of
 * dates. A value is a variant whose index is its type, so the methods switch on type() and read
 * the matching alternative; a wrong type gives null, zero or the shared absent value instead of an
 * error. Containers sit behind shared pointers: copies of a value share them until one asks for
 * mutable access. Description, equality and hashing recurse through nested values, and isEqual and
 * hash must change together. The dictionary keeps its entries in a vector and adds a hashed index
 * once it has grown.
 */
#include "platform/foundation/Value.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>

namespace pf {

// ---------------------------------------------------------------- Date

namespace {
// Wall-clock time with its fraction of a second. It follows changes to the system clock, so two
// successive readings may run backwards.
Date systemNow() {
    using namespace std::chrono;
    auto since1970 = duration<double>(system_clock::now().time_since_epoch()).count();
    return Date::dateWithTimeIntervalSince1970(since1970);
}
// Read by now() and replaced by setNowSource(), possibly from different threads, hence atomic. It
// never holds null, so now() can call it without a check.
std::atomic<Date::NowSource> gNowSource{&systemNow};
}  // namespace

Date Date::now() {
    return gNowSource.load(std::memory_order_acquire)();
}

// Replaces the clock for the whole process. Null brings back the system clock, which keeps
// gNowSource callable.
void Date::setNowSource(NowSource source) {
    gNowSource.store(source ? source : &systemNow);
}

std::string Date::description() const {
    // Dates from outside (property lists, archives) may lie anywhere: shown
    // within years 1 to 9999, the range the text form has digits for.
    constexpr double kFirst = -62135596800.0;  // 0001-01-01 00:00:00
    constexpr double kLast = 253402300799.0;   // 9999-12-31 23:59:59
    // Rounds down rather than towards zero, so a moment before 1970 falls in the second it belongs
    // to: -0.5 becomes -1, shown as 1969-12-31 23:59:59.
    double since1970 = std::floor(timeIntervalSince1970());
    // std::clamp would hand NaN straight through, and converting NaN to an integer is undefined.
    // Such a date prints as 1970-01-01 00:00:00.
    if (std::isnan(since1970)) since1970 = 0;
    // The clamp must come before the cast, since a double outside the range of time_t has no
    // defined conversion. Infinities end up at the first or last second.
    std::time_t seconds = static_cast<std::time_t>(std::clamp(since1970, kFirst, kLast));
    std::tm tm{};
    // Breaks the time down in UTC, which is what makes the fixed +0000 in the format true. The _r
    // form fills the local tm instead of a buffer shared between threads.
    gmtime_r(&seconds, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return text;
}

// ---------------------------------------------------------------- Value

namespace {

// The one absent value that failed look-ups return by reference. It has static storage, so the
// reference outlives the container that was asked.
const Value kNone;

// Shortest text that reads back as the same double, independent of the locale: 0.1 gives "0.1" and
// 3.0 gives "3", with no trailing ".0".
std::string numberText(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
    char buffer[64];
    // The shortest form of a double takes at most 24 characters, so the 64-byte buffer cannot run
    // out and the error code can be ignored.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    (void)ec;
    return std::string(buffer, end);
}

// Leading decimal integer of a string, as the platform's integerValue reads it:
// white space, an optional sign, digits; clamps on overflow.
long long leadingInteger(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() &&
           (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f' || s[i] == '\v'))
        ++i;
    bool negative = false;
    // Only one sign is taken. In "--5" the second sign is no digit, so the result is 0.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Digits gather in an unsigned magnitude, which has room for 9223372036854775808, the size of
    // the lowest long long, one more than the highest positive value.
    unsigned long long magnitude = 0;
    bool overflow = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        unsigned digit = static_cast<unsigned>(s[i] - '0');
        // Tests before multiplying, because unsigned arithmetic would wrap silently. With the
        // magnitude at 1844674407370955161, a next digit of 5 still fits the 64-bit maximum and a
        // 6 sets overflow.
        if (magnitude > (std::numeric_limits<unsigned long long>::max() - digit) / 10) {
            overflow = true;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    if (negative) {
        if (overflow || magnitude > kMax + 1) return std::numeric_limits<long long>::min();
        // The lowest value is returned by name: its magnitude does not fit a positive long long,
        // so it cannot be cast first and negated afterwards.
        return magnitude == kMax + 1 ? std::numeric_limits<long long>::min() : -static_cast<long long>(magnitude);
    }
    if (overflow || magnitude > kMax) return std::numeric_limits<long long>::max();
    return static_cast<long long>(magnitude);
}

// Reads the number at the start of a string and ignores what follows: " 2.5kg" gives 2.5. Text
// that from_chars refuses, such as "abc" or an empty string, gives 0. from_chars does not depend
// on the locale, so the decimal separator is a point everywhere.
double leadingDouble(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    const char* begin = s.c_str() + i;
    const char* end = s.c_str() + s.size();
    // from_chars accepts a minus sign but no plus, so a plus is stepped over here.
    if (begin < end && *begin == '+') ++begin;
    double d = 0;
    auto result = std::from_chars(begin, end, d);
    if (result.ec != std::errc()) return 0;
    return d;
}

// Only the first character after white space, one sign and leading zeros decides: "007" stops at 7
// and is true, "yes" is true, while "000", "no" and the empty string are false.
bool stringBool(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    // Nothing is left after the skipped characters, as in "0" or "  ". This also guards the read
    // of s[i] below.
    if (i >= s.size()) return false;
    char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// Plist-like quoting of a string inside a container's description.
std::string quotedIfNeeded(const std::string& s) {
    // An empty string is not plain: without quotes it would vanish from the output. Bytes from
    // 0x80 up count as plain, so UTF-8 text is not quoted for its accents alone.
    bool plain = !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return std::isalnum(u) || c == '_' || c == '.' || c == '$' || c == '/' || c == ':' || u >= 0x80;
    });
    if (plain) return s;
    std::string out = "\"";
    for (char c : s) {
        // Quotes and backslashes get a backslash so that the end of the quoted text stays
        // recognisable. A string holding a"b comes out as "a\"b".
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    out += '"';
    return out;
}

void describeValue(const Value& v, int indent, std::string& out);

// Strings are quoted only inside a container. At the top level Value::description returns them
// bare, so this split keeps the two forms apart.
void describeInContainer(const Value& v, int indent, std::string& out) {
    if (v.isString())
        out += quotedIfNeeded(*v.string());
    else
        describeValue(v, indent, out);
}

// Appends to out rather than returning text, so nested levels share one buffer. Each level indents
// by four spaces: a dictionary holding an array has its keys at 4 and the array's items at 8. The
// opening bracket follows on the current line, so the caller has already written any indentation
// or key before it.
void describeValue(const Value& v, int indent, std::string& out) {
    std::string pad(static_cast<std::size_t>(indent) * 4, ' ');
    std::string innerPad(static_cast<std::size_t>(indent + 1) * 4, ' ');
    switch (v.type()) {
        case Value::Type::Array: {
            const Array& a = *v.array();
            out += "(\n";
            for (std::size_t i = 0; i < a.size(); ++i) {
                out += innerPad;
                describeInContainer(a[i], indent + 1, out);
                // Commas separate array items, so the last one gets none; dictionary entries each
                // end in a semicolon instead.
                if (i + 1 < a.size()) out += ',';
                out += '\n';
            }
            out += pad + ")";
            break;
        }
        case Value::Type::Dictionary: {
            out += "{\n";
            for (const auto& [key, value] : *v.dictionary()) {
                out += innerPad + quotedIfNeeded(key) + " = ";
                describeInContainer(value, indent + 1, out);
                out += ";\n";
            }
            out += pad + "}";
            break;
        }
        default:
            // Ends the recursion for everything that is no container. Value::description calls
            // back into this function only for arrays and dictionaries, which were handled above,
            // so the two cannot loop on the same value.
            out += v.description();
    }
}

}  // namespace

const Value& Value::none() {
    return kNone;
}

// Defined here because Array and Dictionary need Value and Dictionary to be complete types, which
// they are not yet inside the class. The container moves to the heap once, and copies of the Value
// then only share the pointer.
Value::Value(Array a) : v_(std::make_shared<Array>(std::move(a))) {}
Value::Value(Dictionary d) : v_(std::make_shared<Dictionary>(std::move(d))) {}

bool Value::isNumber() const noexcept {
    switch (type()) {
        case Type::Bool:
        case Type::Integer:
        case Type::Unsigned:
        case Type::Real:
            return true;
        default:
            return false;
    }
}

const Data* Value::data() const noexcept {
    auto p = std::get_if<std::shared_ptr<Data>>(&v_);
    return p ? p->get() : nullptr;
}
const Array* Value::array() const noexcept {
    auto p = std::get_if<std::shared_ptr<Array>>(&v_);
    return p ? p->get() : nullptr;
}
const Dictionary* Value::dictionary() const noexcept {
    auto p = std::get_if<std::shared_ptr<Dictionary>>(&v_);
    return p ? p->get() : nullptr;
}

template <class T>
static T* uniqueContainer(std::shared_ptr<T>* p) {
    if (!p) return nullptr;
    // Copy on write: if two values share an array and one calls mutableArray(), that one gets its
    // own copy and the other keeps the old contents. The copy is one level deep; nested containers
    // remain shared until they are themselves asked for mutable access. Pointers obtained earlier
    // from array() may therefore refer to the old container.
    if (p->use_count() > 1) *p = std::make_shared<T>(**p);
    return p->get();
}

Array* Value::mutableArray() {
    return uniqueContainer(std::get_if<std::shared_ptr<Array>>(&v_));
}
Dictionary* Value::mutableDictionary() {
    return uniqueContainer(std::get_if<std::shared_ptr<Dictionary>>(&v_));
}
Data* Value::mutableData() {
    return uniqueContainer(std::get_if<std::shared_ptr<Data>>(&v_));
}

// Returns a new reference, so the object stays alive while the caller holds the result, even if
// this value is reassigned. Null means either another type or an object value holding no object.
ObjectPtr Value::object() const noexcept {
    auto p = std::get_if<ObjectPtr>(&v_);
    return p ? *p : nullptr;
}

long long Value::integerValue() const noexcept {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(v_) ? 1 : 0;
        case Type::Integer:
            return std::get<std::int64_t>(v_);
        case Type::Unsigned:
            // Values above the signed maximum wrap: 18446744073709551615 becomes -1. Callers
            // needing the full range use unsignedLongLongValue().
            return static_cast<long long>(std::get<std::uint64_t>(v_));
        case Type::Real: {
            double d = std::get<double>(v_);
            if (std::isnan(d)) return 0;
            // The bounds are plus and minus 2^63, which a double holds exactly. Casting anything
            // beyond them is undefined, so they are clamped first; what remains is truncated
            // towards zero, -2.7 giving -2.
            if (d >= 9.2233720368547758e18) return std::numeric_limits<long long>::max();
            if (d <= -9.2233720368547758e18) return std::numeric_limits<long long>::min();
            return static_cast<long long>(d);
        }
        case Type::String:
            return leadingInteger(std::get<std::string>(v_));
        default:
            return 0;
    }
}

// Only the unsigned type uses the full 64-bit range. The others pass through integerValue(): the
// integer -1 turns into 18446744073709551615, and large strings and reals stop at
// 9223372036854775807.
unsigned long long Value::unsignedLongLongValue() const noexcept {
    if (type() == Type::Unsigned) return std::get<std::uint64_t>(v_);
    return static_cast<unsigned long long>(integerValue());
}

double Value::doubleValue() const noexcept {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(v_) ? 1.0 : 0.0;
        case Type::Integer:
            return static_cast<double>(std::get<std::int64_t>(v_));
        case Type::Unsigned:
            return static_cast<double>(std::get<std::uint64_t>(v_));
        case Type::Real:
            return std::get<double>(v_);
        case Type::String:
            return leadingDouble(std::get<std::string>(v_));
        default:
            return 0;
    }
}

bool Value::boolValue() const noexcept {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(v_);
        case Type::Integer:
            return std::get<std::int64_t>(v_) != 0;
        case Type::Unsigned:
            return std::get<std::uint64_t>(v_) != 0;
        case Type::Real:
            return std::get<double>(v_) != 0.0;
        case Type::String:
            return stringBool(std::get<std::string>(v_));
        default:
            return false;
    }
}

std::string Value::stringValue() const {
    if (auto s = string()) return *s;
    // A boolean is a number here, so true gives "1". Containers, dates, data and both kinds of
    // null give an empty string, unlike description().
    if (isNumber()) return description();
    return {};
}

std::string Value::description() const {
    switch (type()) {
        case Type::None:
            return "(null)";
        case Type::Null:
            return "<null>";
        case Type::Bool:
            return std::get<bool>(v_) ? "1" : "0";
        case Type::Integer:
            return std::to_string(std::get<std::int64_t>(v_));
        case Type::Unsigned:
            return std::to_string(std::get<std::uint64_t>(v_));
        case Type::Real:
            return numberText(std::get<double>(v_));
        case Type::String:
            return std::get<std::string>(v_);
        case Type::Data: {
            static const char* hex = "0123456789abcdef";
            std::string out = "<";
            const Data& d = *data();
            for (std::size_t i = 0; i < d.size(); ++i) {
                // Groups the bytes in fours, with no space before the first: five bytes 1 to 5
                // print as <01020304 05>.
                if (i && i % 4 == 0) out += ' ';
                out += hex[d[i] >> 4];
                out += hex[d[i] & 15];
            }
            return out + ">";
        }
        case Type::Date:
            return std::get<Date>(v_).description();
        case Type::Array:
        case Type::Dictionary: {
            std::string out;
            describeValue(*this, 0, out);
            return out;
        }
        case Type::Object: {
            auto o = object();
            return o ? o->description() : "(null)";
        }
    }
    return {};
}

namespace {
// Widens a number for comparison with a real. Integers are read as integers first, because going
// through double would round them: where long double has 64 or more mantissa bits,
// 9007199254740993 stays distinct from the real 9007199254740992.
long double asLongDouble(const Value& v) {
    switch (v.type()) {
        case Value::Type::Unsigned:
            return static_cast<long double>(v.unsignedLongLongValue());
        case Value::Type::Integer:
            return static_cast<long double>(v.integerValue());
        default:
            return static_cast<long double>(v.doubleValue());
    }
}

bool numbersEqual(const Value& a, const Value& b) {
    using T = Value::Type;
    // One real is enough to compare as floating point. NaN equals nothing, not even itself.
    if (a.type() == T::Real || b.type() == T::Real) return asLongDouble(a) == asLongDouble(b);
    // Integer and unsigned: compare without wrapping negatives.
    if (a.type() == b.type())
        return a.type() == T::Unsigned ? a.unsignedLongLongValue() == b.unsignedLongLongValue()
                                       : a.integerValue() == b.integerValue();
    // Here one side is signed and the other unsigned. Sorting them out first lets a negative
    // number be refused before the cast; otherwise -1 would equal 18446744073709551615.
    const Value& s = a.type() == T::Integer ? a : b;
    const Value& u = a.type() == T::Integer ? b : a;
    return s.integerValue() >= 0 && static_cast<unsigned long long>(s.integerValue()) == u.unsignedLongLongValue();
}
}  // namespace

bool Value::isEqual(const Value& other) const {
    using T = Type;
    T a = type(), b = other.type();
    bool aNumeric = a == T::Integer || a == T::Unsigned || a == T::Real;
    bool bNumeric = b == T::Integer || b == T::Unsigned || b == T::Real;
    // A boolean stays distinct from the number 1: replies tell them apart.
    if (aNumeric && bNumeric) return numbersEqual(*this, other);
    // Beyond the three numeric types, different types are never equal; an absent value thus
    // differs from the null object, and true from 1.
    if (a != b) return false;
    switch (a) {
        case T::None:
        case T::Null:
            return true;
        case T::Bool:
            return std::get<bool>(v_) == std::get<bool>(other.v_);
        case T::String:
            return *string() == *other.string();
        case T::Data:
            return *data() == *other.data();
        case T::Date:
            return *date() == *other.date();
        case T::Array: {
            const Array &x = *array(), &y = *other.array();
            if (x.size() != y.size()) return false;
            for (std::size_t i = 0; i < x.size(); ++i)
                if (!x[i].isEqual(y[i])) return false;
            return true;
        }
        case T::Dictionary:
            return dictionary()->isEqual(*other.dictionary());
        case T::Object: {
            auto x = object(), y = other.object();
            // An object value may hold a null pointer. Two such values are equal, and one alone
            // differs from any real object.
            if (!x || !y) return x == y;
            return x == y || x->isEqual(*y);
        }
        default:
            return false;
    }
}

std::size_t Value::hash() const {
    switch (type()) {
        case Type::None:
            return 0;
        case Type::Null:
            return 1;
        case Type::Bool:
            return std::get<bool>(v_) ? 3 : 2;
        case Type::Integer:
        case Type::Unsigned:
        case Type::Real: {
            // Numerically equal values hash alike.
            double d = doubleValue();
            // A whole real is hashed as an integer, so 5.0 lands with the integer 5. The bound
            // keeps the cast within long long, and NaN fails the floor test; like 2.5, it is
            // hashed as a double.
            if (type() != Type::Real || (std::floor(d) == d && std::fabs(d) < 9.2e18))
                return std::hash<long long>()(type() == Type::Real ? static_cast<long long>(d) : integerValue());
            return std::hash<double>()(d);
        }
        case Type::String:
            return std::hash<std::string>()(*string());
        case Type::Data:
            return std::hash<std::string_view>()(
                std::string_view(reinterpret_cast<const char*>(data()->data()), data()->size()));
        case Type::Date:
            return std::hash<double>()(date()->timeIntervalSinceReferenceDate());
        case Type::Array:
            // Uses the size alone, which equal arrays must share. It is cheap but coarse: every
            // array of two items hashes to 69, and isEqual has to tell them apart.
            return array()->size() * 31 + 7;
        case Type::Dictionary:
            return dictionary()->size() * 37 + 11;
        case Type::Object: {
            auto o = object();
            return o ? o->hash() : 0;
        }
    }
    return 0;
}

// Gives the absent value for a wrong type or missing key, so look-ups can be chained without
// checks between them. A reference to a found entry lasts only until its container changes.
const Value& Value::operator[](std::string_view key) const {
    if (auto d = dictionary()) return (*d)[key];
    return kNone;
}

const Value& Value::operator[](std::size_t index) const {
    if (auto a = array(); a && index < a->size()) return (*a)[index];
    return kNone;
}

std::size_t Value::count() const noexcept {
    if (auto a = array()) return a->size();
    if (auto d = dictionary()) return d->size();
    if (auto d = data()) return d->size();
    return 0;
}

// ---------------------------------------------------------------- Dictionary

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
    for (const auto& [key, value] : entries) set(key, value);
}

// Turns a key into its place in entries_, and is the common path of look-up, change and removal.
// An empty index_ means there is no index, not that the dictionary is empty, so the entries are
// then walked.
std::size_t Dictionary::position(std::string_view key) const {
    if (index_.empty()) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const std::string& k = entries_[i].first;
            if (k.size() == key.size() && std::string_view(k) == key) return i;
        }
        return kAbsent;
    }
    auto it = index_.find(key);
    return it == index_.end() ? kAbsent : it->second;
}

// The pointer leads into the entries vector: adding or removing entries can invalidate it.
const Value* Dictionary::find(std::string_view key) const {
    const std::size_t at = position(key);
    return at == kAbsent ? nullptr : &entries_[at].second;
}

Value* Dictionary::find(std::string_view key) {
    const std::size_t at = position(key);
    return at == kAbsent ? nullptr : &entries_[at].second;
}

const Value& Dictionary::operator[](std::string_view key) const {
    auto v = find(key);
    return v ? *v : Value::none();
}

void Dictionary::set(std::string key, Value value) {
    // This way an absent value is not stored, and a key that is found has been given something.
    if (value.isNone()) {
        remove(key);
        return;
    }
    if (const std::size_t at = position(key); at != kAbsent) {
        entries_[at].second = std::move(value);
        return;
    }
    // Must run before the entry is appended: the current size is the new entry's position, and the
    // next line moves the key away.
    if (!index_.empty()) index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
    // Builds the whole index when the 16th entry arrives. After that, set() and remove() maintain
    // it, even if the dictionary shrinks below 16 again. Reserving double the size leaves room to
    // grow without an early rehash.
    if (index_.empty() && entries_.size() >= kIndexedFrom) {
        index_.reserve(entries_.size() * 2);
        reindexFrom(0);
    }
}

bool Dictionary::remove(std::string_view key) {
    const std::size_t at = position(key);
    if (at == kAbsent) return false;
    // The index goes first because key may be a view of the very string stored in the entry, which
    // the erase below overwrites or destroys.
    if (!index_.empty()) index_.erase(index_.find(key));
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    // Entries behind the gap have moved down by one. Removing position 2 of 20 renumbers positions
    // 2 to 18, so removal costs time in proportion to what follows.
    if (!index_.empty()) reindexFrom(at);
    return true;
}

void Dictionary::clear() noexcept {
    entries_.clear();
    index_.clear();
}

void Dictionary::addEntries(const Dictionary& other) {
    for (const auto& [key, value] : other) set(key, value);
}

std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_) out.push_back(entry.first);
    return out;
}

// Insertion order does not count. Keys are unique, so equal sizes plus a match for every key here
// rule out extra keys in the other dictionary.
bool Dictionary::isEqual(const Dictionary& other) const {
    if (size() != other.size()) return false;
    for (const auto& [key, value] : entries_) {
        auto theirs = other.find(key);
        if (!theirs || !value.isEqual(*theirs)) return false;
    }
    return true;
}

void Dictionary::reindexFrom(std::size_t from) {
    for (std::size_t i = from; i < entries_.size(); ++i) index_.insert_or_assign(entries_[i].first, i);
}

}  // namespace pf
