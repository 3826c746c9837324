#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pf {

/// A locale by identifier ("en_US", "fr_FR", "zh-Hans-CN", "en_US_POSIX").
/// A value; the ICU data behind it is looked up when needed.
class Locale {
public:
    explicit Locale(std::string identifier);

    /// The user's locale: the one set by `setCurrent`, else from LC_ALL or LANG
    /// ("fr_FR.UTF-8" gives "fr_FR"); the C and POSIX locales give "en_US_POSIX".
    static Locale current();
    /// Replaces the current locale (tests, settings); none goes back to the environment's.
    static void setCurrent(std::optional<Locale> locale);
    /// The fixed locale for machine formats: English digits, Gregorian calendar.
    static Locale posix() { return Locale("en_US_POSIX"); }

    /// As given to the constructor.
    const std::string& identifier() const { return identifier_; }
    /// "zh" for "zh-Hans-CN".
    std::string languageCode() const;
    /// "CN" for "zh-Hans-CN"; empty when the identifier has no region.
    std::string countryCode() const;
    /// "Hans" for "zh-Hans-CN"; empty when the identifier has no script.
    std::string scriptCode() const;

    /// The name of a locale identifier in this locale's language: the name of
    /// "fr" in a locale "fr" is "français". Empty for an empty identifier.
    std::string displayNameForIdentifier(std::string_view identifier) const;
    /// The name of a language code in this locale's language.
    std::string displayNameForLanguageCode(std::string_view languageCode) const;

    std::string decimalSeparator() const;
    std::string groupingSeparator() const;

    bool operator==(const Locale& other) const { return identifier_ == other.identifier_; }

private:
    std::string identifier_;
};

}  // namespace pf
