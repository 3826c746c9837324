#pragma once

// The in-app language: one of 13 languages, chosen independently of the
// system's. Its code names the string table every visible text is looked up
// in (selectedLanguageTable, VLConstants.h). The choice is kept in the
// standard settings and mirrored into the app-group settings, where the
// extensions read it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The language code in use ("fr").
inline constexpr char kUserDefaultsUserLanguageKey[] = "com.halvorn.pelloran.language.kUserDefaultsUserLanguageKey";
/// The language code of the system's first preferred language at the last launch.
inline constexpr char kUserDefaultsSystemLanguagesKey[] =
    "com.halvorn.pelloran.language.kUserDefaultsSystemLanguagesKey";

// The names the extensions' code gives the same two keys.
inline constexpr const char* kVLEUserDefaultsUserLanguageKey = kUserDefaultsUserLanguageKey;
inline constexpr const char* kVLEUserDefaultsSystemLanguageKey = kUserDefaultsSystemLanguagesKey;

/// Index of the fall-back language (English).
inline constexpr long defaultVLLanguage = 0;

/// The code of a language index 0 to 12; "n/a" for any other index.
std::string codeOfVLLanguage(long index);
/// The index of a code (exact, case-sensitive); -1 for any other code or none.
long languageForCode(std::optional<std::string_view> code);
/// The language's name in that language itself, each word capitalised;
/// empty for an index that is no language.
std::string nameOfVLLanguage(long index);
/// The 13 codes in index order.
std::vector<std::string> supportedLanguages();
/// The index of the language in use; -1 before one is chosen.
long currentVLLanguage();
/// The locale identifier of the language in use; "en_US" for any other code.
std::string localeIdentifierForCurrentLanguage();

/// Chooses the language at launch: an unchanged system language keeps the
/// earlier choice; a first launch or a changed system language takes the
/// system's language when it is supported, else English.
void initVLLanguageSettings();
/// The choice made on a language screen; an index that is no language changes nothing.
void setVLLanguage(long index);

/// The text for an English key in the in-app language's string table; the
/// key itself when the table has no entry for it.
std::string VLLocalizedString(const std::string& key);
