/*
 * Decides which values an attribute type accepts, converts them to the type's canonical form, and
 * orders or equates any two values. valueFitsType is the gate: both normalising functions ask it
 * before they convert, so a conversion never meets a value it cannot represent. Ordering first
 * sorts values into ranks by kind and looks at the contents only when the ranks agree. valuesEqual
 * uses the same ranks and, except for the last one, the same comparison, so equality and order
 * agree there.
 */
#include "platform/store/internal/ValueCoding.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace pf::store_internal {

// Only ASCII ranges are compared, so the answer does not depend on the locale and bytes of UTF-8
// letters are refused. A digit may not come first: "a1" passes, "1a" and the empty name fail.
bool isValidIdentifier(std::string_view name) {
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!(alpha || (digit && i > 0))) return false;
    }
    return true;
}

namespace {

// An integer view of a number; false for reals with a fraction or out of range.
bool integerValueOf(const Value& v, std::int64_t& out) {
    switch (v.type()) {
        case Value::Type::Bool:
        case Value::Type::Integer:
            out = v.integerValue();
            return true;
        case Value::Type::Unsigned: {
            auto u = v.unsignedLongLongValue();
            // Values above the signed maximum would turn negative in the cast below, so they are
            // refused.
            if (u > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max())) return false;
            out = static_cast<std::int64_t>(u);
            return true;
        }
        case Value::Type::Real: {
            double d = v.doubleValue();
            // The bound is 2^63 as a double. The lower end is allowed because -2^63 is a valid
            // 64-bit integer; the upper end is not, as 2^63 is one past the largest. Casting NaN,
            // an infinity or an out-of-range real would be undefined, so this test must come
            // before the cast.
            if (!std::isfinite(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) return false;
            out = static_cast<std::int64_t>(d);  // truncated, as the platform stores it
            return true;
        }
        default:
            return false;
    }
}

// Types other than the two narrow ones pass, since the argument is already a 64-bit integer.
bool inRange(std::int64_t i, AttributeType type) {
    switch (type) {
        case AttributeType::Integer16:
            return i >= -32768 && i <= 32767;
        case AttributeType::Integer32:
            return i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max();
        default:
            return true;
    }
}

// The numbers double as the sort order between kinds and as the case labels in compareValues, and
// valuesEqual tests for 5 by number. A new kind must be added in all three places.
int rank(const Value& v) {
    switch (v.type()) {
        case Value::Type::None:
        case Value::Type::Null:
            return 0;
        case Value::Type::Bool:
        case Value::Type::Integer:
        case Value::Type::Unsigned:
        case Value::Type::Real:
            return 1;
        case Value::Type::String:
            return 2;
        case Value::Type::Date:
            return 3;
        case Value::Type::Data:
            return 4;
        default:
            return 5;
    }
}

int compareNumberValues(const Value& a, const Value& b) {
    bool aReal = a.type() == Value::Type::Real, bReal = b.type() == Value::Type::Real;
    if (!aReal && !bReal) {
        bool aU = a.type() == Value::Type::Unsigned, bU = b.type() == Value::Type::Unsigned;
        if (aU || bU) {
            auto ua = a.unsignedLongLongValue(), ub = b.unsignedLongLongValue();
            long long sa = a.integerValue(), sb = b.integerValue();
            // Signs are settled before the unsigned comparison. Otherwise -1 against 5u would be
            // compared as a huge unsigned number and come out greater.
            if (!aU && sa < 0) return -1;
            if (!bU && sb < 0) return 1;
            return ua < ub ? -1 : ua > ub ? 1 : 0;
        }
        long long x = a.integerValue(), y = b.integerValue();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // One real is enough to move both sides to double, so integer 1 and real 1.5 compare as 1.0
    // and 1.5.
    double x = a.doubleValue(), y = b.doubleValue();
    return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

bool valueFitsType(const Value& value, AttributeType type) {
    if (!value.hasValue() || isInTypesForm(value, type)) return true;
    if ((type == AttributeType::Integer16 || type == AttributeType::Integer32) && value.type() == Value::Type::Integer)
        return inRange(value.integerValue(), type);
    switch (type) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64: {
            std::int64_t i = 0;
            // The range is tested after the fraction is dropped, so 32767.9 fits a 16-bit integer
            // as 32767 while 32768.0 does not.
            return value.isNumber() && integerValueOf(value, i) && inRange(i, type);
        }
        case AttributeType::Boolean:
        case AttributeType::Double:
        case AttributeType::Float:
            return value.isNumber();
        case AttributeType::String:
            return value.isString();
        case AttributeType::Date:
            return value.isDate();
        case AttributeType::Binary:
            return value.isData();
        case AttributeType::Transformable:
            return true;
    }
    return false;
}

Value normalizedForType(const Value& value, AttributeType type) {
    // An absent value and one that does not fit both give none here. A caller that must tell them
    // apart uses normalizeForType.
    if (!value.hasValue() || !valueFitsType(value, type)) return {};
    switch (type) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64: {
            std::int64_t i = 0;
            // The result needs no check: valueFitsType has already accepted the value, so the
            // conversion succeeds and i is set.
            integerValueOf(value, i);
            return Value(static_cast<long long>(i));
        }
        case AttributeType::Boolean:
            return Value(value.boolValue());
        case AttributeType::Double:
            return Value(value.doubleValue());
        case AttributeType::Float:
            // Going through float drops the precision a float cannot hold: 0.1 becomes about
            // 0.100000001490116. The result is still held as a double.
            return Value(static_cast<double>(static_cast<float>(value.doubleValue())));
        default:
            return value;
    }
}

// Works in place and assigns only after the fit test has passed, which is what leaves a refused
// value untouched. Unlike normalizedForType it keeps a null as null.
bool normalizeForType(Value& value, AttributeType type) {
    if (isInTypesForm(value, type)) return true;
    if (!value.hasValue()) return true;
    if (!valueFitsType(value, type)) return false;
    switch (type) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64:
            // An integer that passed the fit test is already canonical, so only other number kinds
            // are rewritten: real 2.9 becomes integer 2.
            if (value.type() != Value::Type::Integer) value = normalizedForType(value, type);
            return true;
        case AttributeType::Boolean:
            if (!value.isBool()) value = Value(value.boolValue());
            return true;
        case AttributeType::Double:
            if (value.type() != Value::Type::Real) value = Value(value.doubleValue());
            return true;
        case AttributeType::Float:
            // Floats are rounded on each call because isInTypesForm never vouches for them.
            // Rounding again changes nothing.
            value = Value(static_cast<double>(static_cast<float>(value.doubleValue())));
            return true;
        default:
            return true;
    }
}

int compareValues(const Value& a, const Value& b) {
    int ra = rank(a), rb = rank(b);
    // Different kinds are never converted to each other: any number sorts before any string, so 5
    // comes before "1".
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
        case 0:
            return 0;
        case 1:
            return compareNumberValues(a, b);
        case 2: {
            int c = a.string()->compare(*b.string());
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        case 3: {
            auto x = *a.date(), y = *b.date();
            return x < y ? -1 : y < x ? 1 : 0;
        }
        case 4: {
            const Data& x = *a.data();
            const Data& y = *b.data();
            std::size_t n = std::min(x.size(), y.size());
            // The common prefix decides first, then the length, so bytes {1,2} come before
            // {1,2,0}. With an empty side memcmp is skipped, since its pointer may be null.
            int c = n ? std::memcmp(x.data(), y.data(), n) : 0;
            if (c != 0) return c < 0 ? -1 : 1;
            return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
        }
        default: {
            auto x = a.object().get(), y = b.object().get();
            if (x == y || (x && y && x->isEqual(*y))) return 0;
            // Unequal objects are ordered by address. std::less is used because a plain < on
            // unrelated pointers has no guaranteed order. This order holds only while the objects
            // live and may differ from run to run.
            return std::less<const void*>()(x, y) ? -1 : 1;
        }
    }
}

bool valuesEqual(const Value& a, const Value& b) {
    int ra = rank(a), rb = rank(b);
    if (ra != rb) return false;
    // Rank 5 has no order based on content, so equality is left to Value itself and not read from
    // the address comparison.
    if (ra == 5) return a.isEqual(b);
    return compareValues(a, b) == 0;
}

}  // namespace pf::store_internal
