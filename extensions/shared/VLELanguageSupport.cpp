/*
 * Compares the current system language code with the one stored in the shared defaults, which it
 * only reads; a missing stored value leads to the system's language.
 */
#include "extensions/shared/VLELanguageSupport.h"

#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/UserDefaults.h"

void VLELanguageSupport::setCorrespondingLanguage() {
    const std::vector<std::string> preferred = pf::Bundle::preferredLanguages();
    // With no preferred language there is no front element to read, so the default language's code
    // stands in.
    const std::string system =
        preferred.empty() ? codeOfVLLanguage(defaultVLLanguage) : pf::Locale(preferred.front()).languageCode();
    auto shared = sharedUserDefaults();
    const std::optional<std::string> user = shared->stringForKey(kVLEUserDefaultsUserLanguageKey);
    const std::optional<std::string> seen = shared->stringForKey(kVLEUserDefaultsSystemLanguageKey);
    // Another process wrote the choice: only one of the known codes names a table.
    if (seen && *seen == system && user && languageForCode(*user) >= 0) {
        // Reached only when both stored values exist.
        setSelectedLanguageTable(*user);
        return;
    }
    setSelectedLanguageTable(system);
}
