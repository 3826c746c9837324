/*
 * Formats and parses through one cached ICU decimal formatter guarded by a mutex. Setters record
 * the settings and drop the cached object; the next format or parse builds a new one from them.
 * Both styles use the same ICU decimal kind and differ in the grouping and fraction digits that
 * setNumberStyle fills in. The lock spans the whole use of the ICU object, because a setter on
 * another thread could otherwise destroy it midway.
 */
#include "platform/foundation/NumberFormatter.h"

#include <unicode/decimfmt.h>
#include <unicode/numfmt.h>

#include <algorithm>
#include <mutex>

#include "platform/foundation/detail/Icu.h"

namespace pf {

struct NumberFormatter::Impl {
    mutable std::mutex mutex;
    NumberFormatterStyle style = NumberFormatterStyle::None;
    Locale locale = Locale::current();
    bool grouping = false;
    int minimumFraction = 0;
    int maximumFraction = 0;
    mutable std::unique_ptr<icu::NumberFormat> format;

    // Call it with the mutex held after changing a setting, or formatting goes on with the old
    // one.
    void changed() { format.reset(); }

    // Requires the mutex.
    icu::NumberFormat* formatter() const {
        if (format) return format.get();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> f(
            icu::NumberFormat::createInstance(detail::icuLocale(locale), UNUM_DECIMAL, status));
        // A failure caches nothing, so the next call tries again; callers turn the null into an
        // empty string or an absent value.
        if (U_FAILURE(status) || !f) return nullptr;
        f->setGroupingUsed(grouping);
        f->setMinimumFractionDigits(minimumFraction);
        f->setMaximumFractionDigits(std::max(minimumFraction, maximumFraction));
        f->setLenient(false);
        format = std::move(f);
        return format.get();
    }
};

NumberFormatter::NumberFormatter() : impl_(std::make_unique<Impl>()) {}
NumberFormatter::~NumberFormatter() = default;

NumberFormatterStyle NumberFormatter::numberStyle() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->style;
}

// Overwrites grouping and digit limits set earlier, so call it before the individual setters. In
// an English locale 1234.5678 gives 1,234.568 as Decimal and 1235 as None.
void NumberFormatter::setNumberStyle(NumberFormatterStyle style) {
    std::lock_guard lock(impl_->mutex);
    impl_->style = style;
    bool decimal = style == NumberFormatterStyle::Decimal;
    impl_->grouping = decimal;
    impl_->minimumFraction = 0;
    impl_->maximumFraction = decimal ? 3 : 0;
    impl_->changed();
}

Locale NumberFormatter::locale() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->locale;
}

void NumberFormatter::setLocale(Locale locale) {
    std::lock_guard lock(impl_->mutex);
    impl_->locale = std::move(locale);
    impl_->changed();
}

bool NumberFormatter::usesGroupingSeparator() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->grouping;
}

void NumberFormatter::setUsesGroupingSeparator(bool uses) {
    std::lock_guard lock(impl_->mutex);
    impl_->grouping = uses;
    impl_->changed();
}

int NumberFormatter::minimumFractionDigits() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->minimumFraction;
}

void NumberFormatter::setMinimumFractionDigits(int digits) {
    std::lock_guard lock(impl_->mutex);
    impl_->minimumFraction = std::clamp(digits, 0, 340);
    // Keeps minimum <= maximum: from the Decimal limits 0 and 3, a minimum of 5 makes both 5.
    impl_->maximumFraction = std::max(impl_->maximumFraction, impl_->minimumFraction);
    impl_->changed();
}

int NumberFormatter::maximumFractionDigits() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->maximumFraction;
}

void NumberFormatter::setMaximumFractionDigits(int digits) {
    std::lock_guard lock(impl_->mutex);
    impl_->maximumFraction = std::clamp(digits, 0, 340);
    // The limit set last wins: with 2 and 3 in place, a maximum of 1 pulls the minimum down to 1.
    impl_->minimumFraction = std::min(impl_->minimumFraction, impl_->maximumFraction);
    impl_->changed();
}

std::string NumberFormatter::stringFromNumber(double number) const {
    std::lock_guard lock(impl_->mutex);
    icu::NumberFormat* f = impl_->formatter();
    if (!f) return {};
    icu::UnicodeString out;
    f->format(number, out);
    return detail::toUtf8(out);
}

std::string NumberFormatter::stringFromNumber(long long number) const {
    std::lock_guard lock(impl_->mutex);
    icu::NumberFormat* f = impl_->formatter();
    if (!f) return {};
    icu::UnicodeString out;
    // ICU has separate int32_t, int64_t and double overloads; where long long is not the same type
    // as int64_t, the call would be ambiguous without the cast.
    f->format(static_cast<int64_t>(number), out);
    return detail::toUtf8(out);
}

// The overloads it delegates to lock the non-recursive mutex themselves, so it must not be held
// when calling them. An empty string in the result means ICU gave no formatter; no value at all
// means the type is not numeric.
std::optional<std::string> NumberFormatter::stringFromNumber(const Value& number) const {
    switch (number.type()) {
        case Value::Type::Bool:
        case Value::Type::Integer:
            return stringFromNumber(number.integerValue());
        case Value::Type::Unsigned: {
            unsigned long long u = number.unsignedLongLongValue();
            if (u <= static_cast<unsigned long long>(INT64_MAX)) return stringFromNumber(static_cast<long long>(u));
            // Past the signed range: format the exact decimal digits.
            std::lock_guard lock(impl_->mutex);
            icu::NumberFormat* f = impl_->formatter();
            if (!f) return std::string();
            // A cast to long long would turn 18446744073709551615 into -1 and a double would lose
            // its last digits, so ICU gets the number as text.
            std::string digits = std::to_string(u);
            UErrorCode status = U_ZERO_ERROR;
            icu::Formattable exact(icu::StringPiece(digits.c_str()), status);
            icu::UnicodeString out;
            f->format(exact, out, status);
            return detail::toUtf8(out);
        }
        case Value::Type::Real:
            return stringFromNumber(number.doubleValue());
        default:
            return std::nullopt;
    }
}

Value NumberFormatter::numberFromString(std::string_view text) const {
    std::lock_guard lock(impl_->mutex);
    icu::NumberFormat* f = impl_->formatter();
    if (!f || text.empty()) return Value();
    icu::UnicodeString input = detail::toUnicode(text);
    icu::Formattable result;
    icu::ParsePosition position(0);
    f->parse(input, result, position);
    // Both positions count UTF-16 units. In "12abc" parsing stops at 2 of 5, so the text is
    // refused instead of read as 12.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return Value();
    UErrorCode status = U_ZERO_ERROR;
    switch (result.getType()) {
        case icu::Formattable::kLong:
        case icu::Formattable::kInt64:
            return Value(static_cast<long long>(result.getInt64(status)));
        case icu::Formattable::kDouble:
            return Value(result.getDouble(status));
        default:
            return Value();
    }
}

}  // namespace pf
