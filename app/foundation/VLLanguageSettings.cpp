/*
 * Keeps the interface language in step across the selected text table, the app's own defaults and
 * the defaults shared with the extensions. `initVLLanguageSettings` selects the table from the
 * stored choice or the system language, `setVLLanguage` replaces it on request, and the lookups
 * read whatever table is selected. While none is selected, `currentVLLanguage` gives -1 and the
 * locale falls back to "en_US".
 */
#include "app/foundation/VLLanguageSettings.h"

#include <array>

#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"

namespace {

struct Language {
    const char* code;
    const char* localeIdentifier;
};

// A language's index is its position here, so reordering or inserting rows changes what callers'
// numbers and `defaultVLLanguage` mean. Stored choices are codes and are unaffected by the order.
constexpr std::array<Language, 13> kLanguages = {{
    {"en", "en_US"},
    {"fr", "fr_FR"},
    {"es", "es_ES"},
    {"de", "de_DE"},
    {"pt", "pt_BR"},
    {"it", "it_IT"},
    {"ja", "ja_JP"},
    {"ko", "ko_KR"},
    {"nl", "nl_NL"},
    {"ru", "ru_RU"},
    {"zh-Hans", "zh_CN"},
    {"zh-Hant", "zh_TW"},
    {"tr", "tr"},
}};

bool isLanguageIndex(long index) {
    return index >= 0 && index < static_cast<long>(kLanguages.size());
}

// The language code alone of the system's first preferred language: script
// and region dropped, so "zh-Hans-CN" gives "zh".
std::string systemLanguageCode() {
    std::vector<std::string> preferred = pf::Bundle::preferredLanguages();
    if (preferred.empty()) return codeOfVLLanguage(defaultVLLanguage);
    return pf::Locale(preferred.front()).languageCode();
}

// Writes the app's own defaults only. Callers write the shared ones themselves, because at launch
// those may receive a different code.
void storeChoice(const std::string& code) {
    auto standard = pf::UserDefaults::standardUserDefaults();
    standard->setObject(pf::Value(code), kUserDefaultsUserLanguageKey);
    standard->synchronize();
}

}  // namespace

std::string codeOfVLLanguage(long index) {
    // "n/a" equals no code in the table, so passing it back to `languageForCode` gives -1.
    return isLanguageIndex(index) ? kLanguages[static_cast<std::size_t>(index)].code : "n/a";
}

long languageForCode(std::optional<std::string_view> code) {
    if (!code) return -1;
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        if (*code == kLanguages[i].code) return static_cast<long>(i);
    return -1;
}

std::string nameOfVLLanguage(long index) {
    if (!isLanguageIndex(index)) return {};
    const std::string code = codeOfVLLanguage(index);
    // The locale is made from the language being named, so each name appears in its own language:
    // French is named in French, whatever the interface language.
    return pf::capitalizedString(pf::Locale(code).displayNameForIdentifier(code));
}

std::vector<std::string> supportedLanguages() {
    std::vector<std::string> codes;
    for (const Language& language : kLanguages) codes.emplace_back(language.code);
    return codes;
}

long currentVLLanguage() {
    return languageForCode(selectedLanguageTable());
}

std::string localeIdentifierForCurrentLanguage() {
    long index = currentVLLanguage();
    return isLanguageIndex(index) ? kLanguages[static_cast<std::size_t>(index)].localeIdentifier : "en_US";
}

void initVLLanguageSettings() {
    auto standard = pf::UserDefaults::standardUserDefaults();
    auto shared = sharedUserDefaults();
    // Read before the new code is stored below; read afterwards, it would equal the current one
    // and a changed system language would go unnoticed.
    const std::optional<std::string> previousSystemLanguage = standard->stringForKey(kUserDefaultsSystemLanguagesKey);
    const std::string systemLanguage = systemLanguageCode();

    shared->setObject(pf::Value(systemLanguage), kUserDefaultsSystemLanguagesKey);
    standard->setObject(pf::Value(systemLanguage), kUserDefaultsSystemLanguagesKey);

    // A first launch has no previous value, which equals no string, so it goes on to choose. A
    // system change also overrides the user's choice: with "ja" chosen and the system going from
    // "fr" to "de", "de" is selected.
    if (previousSystemLanguage == systemLanguage) {
        // A launch interrupted before the first choice was stored leaves no
        // choice to keep; that launch then chooses again below.
        if (auto kept = standard->stringForKey(kUserDefaultsUserLanguageKey)) {
            setSelectedLanguageTable(*kept);
            return;
        }
    }

    const bool supported = languageForCode(systemLanguage) >= 0;
    const std::string choice = supported ? systemLanguage : codeOfVLLanguage(defaultVLLanguage);
    setSelectedLanguageTable(choice);
    storeChoice(choice);
    // The extensions get the system's own code, also an unsupported one:
    // their language support falls back to English for it by themselves.
    shared->setObject(pf::Value(systemLanguage), kUserDefaultsUserLanguageKey);
    shared->synchronize();
}

void setVLLanguage(long index) {
    if (!isLanguageIndex(index)) return;
    const std::string code = codeOfVLLanguage(index);
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Changed Language: %@", code);
    setSelectedLanguageTable(code);
    storeChoice(code);
    auto shared = sharedUserDefaults();
    shared->setObject(pf::Value(code), kUserDefaultsUserLanguageKey);
    shared->synchronize();
    // Posted last, so an observer that reads the language or the defaults in response finds the
    // new choice already in place.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLLanguageChangedNotification);
}

std::string VLLocalizedString(const std::string& key) {
    return pf::Bundle::mainBundle()->localizedStringForKey(key, std::string(), selectedLanguageTable().value_or(""));
}
