/*
 * Answers questions about a locale identifier by converting it to an ICU locale on each call;
 * nothing from ICU is kept in the Locale. All lookups go through detail::icuLocale, which accepts
 * both language tags and underscore identifiers. The current locale is a process-wide override
 * under a mutex, with the environment as the fallback.
 */
#include "platform/foundation/Locale.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

#include <mutex>

#include "platform/foundation/detail/Icu.h"
#include "platform/foundation/detail/LocaleEnvironment.h"

namespace pf {

namespace {

std::mutex gCurrentMutex;
std::optional<Locale> gLocaleCurrent;

// "fr_FR.UTF-8@euro" -> "fr_FR"; the C locale -> en_US_POSIX.
std::string fromEnvironment() {
    return detail::localeFromEnvironmentValue(detail::firstEnvironmentValue({"LC_ALL", "LANG"}))
        .value_or("en_US_POSIX");
}

}  // namespace

Locale::Locale(std::string identifier) : identifier_(std::move(identifier)) {}

Locale Locale::current() {
    std::lock_guard lock(gCurrentMutex);
    // Without an override the environment is read again on every call, so the result is not
    // cached.
    if (gLocaleCurrent) return *gLocaleCurrent;
    return Locale(fromEnvironment());
}

void Locale::setCurrent(std::optional<Locale> locale) {
    std::lock_guard lock(gCurrentMutex);
    gLocaleCurrent = std::move(locale);
}

std::string Locale::languageCode() const {
    return detail::icuLocale(*this).getLanguage();
}

std::string Locale::countryCode() const {
    return detail::icuLocale(*this).getCountry();
}

std::string Locale::scriptCode() const {
    return detail::icuLocale(*this).getScript();
}

std::string Locale::displayNameForIdentifier(std::string_view identifier) const {
    if (identifier.empty()) return {};
    icu::UnicodeString name;
    // Both sides go through icuLocale: the identifier being named and this locale, which supplies
    // the language of the answer.
    detail::icuLocale(Locale(std::string(identifier))).getDisplayName(detail::icuLocale(*this), name);
    return detail::toUtf8(name);
}

std::string Locale::displayNameForLanguageCode(std::string_view languageCode) const {
    if (languageCode.empty()) return {};
    icu::UnicodeString name;
    detail::icuLocale(Locale(std::string(languageCode))).getDisplayLanguage(detail::icuLocale(*this), name);
    return detail::toUtf8(name);
}

namespace {
// Gives an empty string when ICU cannot load the symbols, so the separator methods can return
// empty.
std::string symbol(const Locale& locale, icu::DecimalFormatSymbols::ENumberFormatSymbol which) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(detail::icuLocale(locale), status);
    if (U_FAILURE(status)) return {};
    return detail::toUtf8(symbols.getSymbol(which));
}
}  // namespace

std::string Locale::decimalSeparator() const {
    return symbol(*this, icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
}

std::string Locale::groupingSeparator() const {
    return symbol(*this, icu::DecimalFormatSymbols::kGroupingSeparatorSymbol);
}

namespace detail {

// Tries the identifier as a language tag first, then as an ICU name. "zh-Hans-CN" has hyphens only
// and is parsed as a tag; "zh-Hans_CN" has an underscore, so it skips that step and becomes
// "zh_Hans_CN".
icu::Locale icuLocale(const Locale& locale) {
    const std::string& id = locale.identifier();
    // A language tag ("zh-Hans-CN", "en-US-u-ca-japanese") or an ICU/platform
    // identifier ("en_US_POSIX", "zh-Hans_CN", "ja_JP@calendar=japanese").
    if (id.find('-') != std::string::npos && id.find('_') == std::string::npos && id.find('@') == std::string::npos) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale tagged = icu::Locale::forLanguageTag(id, status);
        // A tag that ICU rejects is not an error here; it falls through to the conversion below.
        if (U_SUCCESS(status) && !tagged.isBogus()) return tagged;
    }
    std::string name = id;
    auto keywords = name.find('@');
    // Hyphens are replaced only before "@", since keyword values may contain their own:
    // "ja-JP@calendar=islamic-civil" becomes "ja_JP@calendar=islamic-civil". Without an "@",
    // keywords is npos and the whole name is converted.
    for (std::size_t i = 0; i < name.size() && i < keywords; ++i)
        if (name[i] == '-') name[i] = '_';
    return icu::Locale::createFromName(name.c_str());
}

}  // namespace detail

}  // namespace pf
