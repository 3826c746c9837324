/*
 * Formats and parses dates through an ICU SimpleDateFormat that is built from the pattern, locale,
 * time zone and leniency when it is first needed. A setter changes its field and drops the cached
 * formatter, so the next stringFromDate or dateFromString builds a new one. The pattern comes
 * either from the caller or from the two styles. One mutex guards the settings and the formatter,
 * and it stays held while ICU formats or parses, because a SimpleDateFormat must not be used by
 * two threads at once.
 */
#include "platform/foundation/DateFormatter.h"

#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>

#include <mutex>

#include "platform/foundation/detail/Icu.h"

namespace pf {

struct DateFormatter::Impl {
    mutable std::mutex mutex;
    std::string pattern;
    DateFormatterStyle dateStyle = DateFormatterStyle::None;
    DateFormatterStyle timeStyle = DateFormatterStyle::None;
    // True while the pattern was derived from the styles. setLocale then derives it again for the
    // new locale; a pattern given by the caller survives a change of locale untouched.
    bool patternFromStyles = false;
    bool lenient = false;
    Locale locale = Locale::current();
    TimeZone zone = TimeZone::defaultTimeZone();
    // Made on first use after a change.
    mutable std::unique_ptr<icu::SimpleDateFormat> format;

    void changed() { format.reset(); }

    void applyStyles() {
        patternFromStyles = true;
        pattern = stylePattern();
        changed();
    }

    // Has ICU create a date-time format for both styles in the locale and reads the pattern back
    // from it. One style of None leaves that part out; both None give the empty pattern.
    std::string stylePattern() const {
        if (dateStyle == DateFormatterStyle::None && timeStyle == DateFormatterStyle::None) return {};
        auto icuStyle = [](DateFormatterStyle s) {
            switch (s) {
                case DateFormatterStyle::Short:
                    return icu::DateFormat::kShort;
                case DateFormatterStyle::Medium:
                    return icu::DateFormat::kMedium;
                case DateFormatterStyle::Long:
                    return icu::DateFormat::kLong;
                case DateFormatterStyle::Full:
                    return icu::DateFormat::kFull;
                case DateFormatterStyle::None:
                    break;
            }
            return icu::DateFormat::kNone;
        };
        std::unique_ptr<icu::DateFormat> f(icu::DateFormat::createDateTimeInstance(
            icuStyle(dateStyle), icuStyle(timeStyle), detail::icuLocale(locale)));
        // ICU's factory returns the base class, and only SimpleDateFormat can tell its pattern.
        // The cast of a null pointer is null too, so a failed creation also ends as the empty
        // pattern.
        auto* simple = dynamic_cast<icu::SimpleDateFormat*>(f.get());
        if (!simple) return {};
        icu::UnicodeString p;
        simple->toPattern(p);
        return detail::toUtf8(p);
    }

    // Requires the mutex; null when the pattern is empty or invalid.
    icu::SimpleDateFormat* formatter() const {
        // With an empty pattern this returns null, since whatever sets the pattern also drops the
        // formatter. A pattern that ICU rejects is not remembered as bad: each call tries to build
        // it again.
        if (format || pattern.empty()) return format.get();
        UErrorCode status = U_ZERO_ERROR;
        auto f = std::make_unique<icu::SimpleDateFormat>(detail::toUnicode(pattern), detail::icuLocale(locale), status);
        if (U_FAILURE(status)) return nullptr;
        // adoptTimeZone takes ownership of the raw pointer, hence the release.
        f->adoptTimeZone(detail::icuTimeZone(zone).release());
        f->setLenient(lenient);
        format = std::move(f);
        return format.get();
    }
};

DateFormatter::DateFormatter() : impl_(std::make_unique<Impl>()) {}
DateFormatter::~DateFormatter() = default;

std::string DateFormatter::dateFormat() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->pattern;
}

void DateFormatter::setDateFormat(std::string pattern) {
    std::lock_guard lock(impl_->mutex);
    impl_->pattern = std::move(pattern);
    impl_->patternFromStyles = false;
    impl_->changed();
}

DateFormatterStyle DateFormatter::dateStyle() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->dateStyle;
}

void DateFormatter::setDateStyle(DateFormatterStyle style) {
    std::lock_guard lock(impl_->mutex);
    impl_->dateStyle = style;
    impl_->applyStyles();
}

DateFormatterStyle DateFormatter::timeStyle() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->timeStyle;
}

void DateFormatter::setTimeStyle(DateFormatterStyle style) {
    std::lock_guard lock(impl_->mutex);
    impl_->timeStyle = style;
    impl_->applyStyles();
}

Locale DateFormatter::locale() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->locale;
}

void DateFormatter::setLocale(Locale locale) {
    std::lock_guard lock(impl_->mutex);
    impl_->locale = std::move(locale);
    // The pattern must follow the new locale, because the same styles can give another field order
    // or other separators there.
    if (impl_->patternFromStyles) impl_->pattern = impl_->stylePattern();
    impl_->changed();
}

TimeZone DateFormatter::timeZone() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->zone;
}

void DateFormatter::setTimeZone(TimeZone zone) {
    std::lock_guard lock(impl_->mutex);
    impl_->zone = std::move(zone);
    impl_->changed();
}

bool DateFormatter::isLenient() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lenient;
}

void DateFormatter::setLenient(bool lenient) {
    std::lock_guard lock(impl_->mutex);
    impl_->lenient = lenient;
    impl_->changed();
}

std::string DateFormatter::stringFromDate(Date date) const {
    std::lock_guard lock(impl_->mutex);
    icu::SimpleDateFormat* f = impl_->formatter();
    if (!f) return {};
    icu::UnicodeString out;
    f->format(detail::toUDate(date), out);
    return detail::toUtf8(out);
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const {
    std::lock_guard lock(impl_->mutex);
    icu::SimpleDateFormat* f = impl_->formatter();
    if (!f || text.empty()) return std::nullopt;
    icu::UnicodeString input = detail::toUnicode(text);
    icu::ParsePosition position(0);
    UDate parsed = f->parse(input, position);
    // ICU reports a mismatch through the error index but simply stops before text it has no use
    // for. With "yyyy-MM-dd", the input "2024-05-01x" ends at index 10 of 11 and is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return detail::fromUDate(parsed);
}

std::string DateFormatter::description() const {
    // The getters each take the mutex, which is not recursive, so this method must not hold it
    // itself.
    return "<DateFormatter: " + dateFormat() + " " + locale().identifier() + " " + timeZone().name() + ">";
}

}  // namespace pf
