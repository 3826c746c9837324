/*
 * Checks how the application language is chosen at launch, stored, announced and used to look up
 * texts. A launch compares the system language with the one stored last time: an unchanged one
 * keeps the user's choice, a changed one replaces it. Results are read from two settings domains,
 * the application's own and one shared with extensions, which can differ. The selected table and
 * the preferred languages outlive a single test, so the fixture clears both afterwards.
 */
#include "app/foundation/VLLanguageSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FoundationTestSupport.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// What the two settings domains hold after a launch.
struct Stored {
    // An empty optional means that nothing is stored under the key, which differs from an empty
    // string. The user fields hold the chosen language, the system fields the language code seen
    // at launch.
    std::optional<std::string> standardUser, standardSystem, sharedUser, sharedSystem;
    bool operator==(const Stored&) const = default;
};

// Lets a failed comparison print all four values in readable form.
std::ostream& operator<<(std::ostream& out, const Stored& s) {
    auto text = [](const std::optional<std::string>& v) { return v ? *v : std::string("(none)"); };
    return out << "standard {user " << text(s.standardUser) << ", system " << text(s.standardSystem)
               << "}, shared {user " << text(s.sharedUser) << ", system " << text(s.sharedSystem) << "}";
}

class VLLanguageSettingsTest : public pftest::HomeTest {
protected:
    void TearDown() override {
        // Both settings would otherwise carry over. The test of codes and locales, for one,
        // expects no language to be selected when it starts.
        pf::Bundle::setPreferredLanguages(std::nullopt);
        setSelectedLanguageTable(std::nullopt);
    }

    // One launch of the application on a system whose first language is `system`.
    void launch(const std::string& system) {
        // The second entry is a supported language, yet it does not end up in the stored system
        // value: with sv-SE in front, the code stored is sv.
        pf::Bundle::setPreferredLanguages(std::vector<std::string>{system, "en-US"});
        initVLLanguageSettings();
    }

    // Both domains as another process sees them on disk after the launch.
    Stored stored() const {
        auto standard = pf::UserDefaults::standardUserDefaults();
        auto shared = sharedUserDefaults();
        // Both domains are synchronized before either is read, so the values compared are the ones
        // written out.
        standard->synchronize();
        shared->synchronize();
        return {standard->stringForKey(kUserDefaultsUserLanguageKey),
                standard->stringForKey(kUserDefaultsSystemLanguagesKey),
                shared->stringForKey(kUserDefaultsUserLanguageKey),
                shared->stringForKey(kUserDefaultsSystemLanguagesKey)};
    }
};

TEST_F(VLLanguageSettingsTest, FirstLaunchTakesASupportedSystemLanguage) {
    launch("fr-FR");
    EXPECT_EQ(selectedLanguageTable(), "fr");
    EXPECT_EQ(stored(), (Stored{"fr", "fr", "fr", "fr"}));
}

// The domains differ here on purpose: the application falls back to en, while the shared user
// value becomes sv, the system's own code.
TEST_F(VLLanguageSettingsTest, FirstLaunchOnAnUnsupportedLanguageIsEnglishButTheExtensionsGetTheSystemCode) {
    launch("sv-SE");
    EXPECT_EQ(selectedLanguageTable(), "en");
    EXPECT_EQ(stored(), (Stored{"en", "sv", "sv", "sv"}));
}

// zh-Hans-CN is reduced to zh, which selects no table, so the language falls back to en although
// zh is still stored as the system language.
TEST_F(VLLanguageSettingsTest, ChineseSystemsStartInEnglishBecauseTheScriptIsDropped) {
    launch("zh-Hans-CN");
    EXPECT_EQ(selectedLanguageTable(), "en");
    EXPECT_EQ(stored().standardSystem, "zh");
}

// After the first launch fr is stored as the system language and de as the choice. The second
// launch finds fr again and keeps de; the third finds es instead of fr, so es overwrites both
// values in both domains.
TEST_F(VLLanguageSettingsTest, AnUnchangedSystemLanguageKeepsTheChoiceAndAChangedOneReplacesIt) {
    launch("fr-FR");
    setVLLanguage(languageForCode("de"));
    launch("fr-FR");
    EXPECT_EQ(selectedLanguageTable(), "de");
    EXPECT_EQ(stored(), (Stored{"de", "fr", "de", "fr"}));

    launch("es-ES");
    EXPECT_EQ(selectedLanguageTable(), "es");
    EXPECT_EQ(stored(), (Stored{"es", "es", "es", "es"}));
}

// An unchanged system language alone must not end the launch rule early: with no stored choice,
// the application would be left without a language.
TEST_F(VLLanguageSettingsTest, ALaunchInterruptedBeforeTheChoiceWasStoredChoosesAgain) {
    // The system language was stored, the choice not (the process ended between).
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value("fr"), kUserDefaultsSystemLanguagesKey);
    launch("fr-FR");
    EXPECT_EQ(selectedLanguageTable(), "fr");
    EXPECT_EQ(stored().standardUser, "fr");
}

TEST_F(VLLanguageSettingsTest, SelectionStoresBothDomainsAndAnnouncesTheChange) {
    launch("en-US");
    int announcements = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLLanguageChangedNotification, nullptr, [&](const pf::Notification& n) {
            ++announcements;
            EXPECT_EQ(n.object(), nullptr);
            EXPECT_TRUE(n.userInfo().empty());
            // Observers reload their texts: the new language is in place by then.
            EXPECT_EQ(selectedLanguageTable(), "ja");
        });
    setVLLanguage(languageForCode("ja"));
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(currentVLLanguage(), languageForCode("ja"));
    // Choosing a language updates the user value in both domains and leaves the system value at
    // en. The next launch therefore still sees an unchanged system and keeps ja.
    EXPECT_EQ(stored(), (Stored{"ja", "en", "ja", "en"}));
    // What an extension reads under its own names for the keys.
    EXPECT_EQ(sharedUserDefaults()->stringForKey(kVLEUserDefaultsUserLanguageKey), "ja");
    EXPECT_EQ(sharedUserDefaults()->stringForKey(kVLEUserDefaultsSystemLanguageKey), "en");

    // An index that is no language changes nothing.
    setVLLanguage(13);
    setVLLanguage(-1);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(selectedLanguageTable(), "ja");
}

// Codes and indexes must map onto each other in both directions for 0 to 12. Index 13 is the first
// one past the end and gives "n/a", as does -1. Code lookup is case-sensitive, so "EN" is not
// found.
TEST_F(VLLanguageSettingsTest, CodesIndexesAndLocales) {
    const std::vector<std::string> codes = supportedLanguages();
    ASSERT_EQ(codes.size(), 13u);
    for (long i = 0; i < 13; ++i) {
        EXPECT_EQ(codeOfVLLanguage(i), codes[static_cast<std::size_t>(i)]);
        EXPECT_EQ(languageForCode(codes[static_cast<std::size_t>(i)]), i);
    }
    EXPECT_EQ(codeOfVLLanguage(defaultVLLanguage), "en");
    EXPECT_EQ(codeOfVLLanguage(13), "n/a");
    EXPECT_EQ(codeOfVLLanguage(-1), "n/a");
    EXPECT_EQ(languageForCode("EN"), -1);
    EXPECT_EQ(languageForCode(std::nullopt), -1);

    // This has to run before any table is selected below. The locale falls back to en_US both with
    // no selection and with an unknown code such as xx.
    EXPECT_EQ(currentVLLanguage(), -1);  // before the launch rule ran
    EXPECT_EQ(localeIdentifierForCurrentLanguage(), "en_US");
    setSelectedLanguageTable("tr");
    EXPECT_EQ(localeIdentifierForCurrentLanguage(), "tr");
    setSelectedLanguageTable("zh-Hant");
    EXPECT_EQ(localeIdentifierForCurrentLanguage(), "zh_TW");
    setSelectedLanguageTable("xx");
    EXPECT_EQ(localeIdentifierForCurrentLanguage(), "en_US");
}

// An invalid index gives an empty name here, whereas codeOfVLLanguage answers "n/a".
TEST_F(VLLanguageSettingsTest, NamesAreInTheLanguageItself) {
    EXPECT_EQ(nameOfVLLanguage(languageForCode("fr")), "Français");
    EXPECT_EQ(nameOfVLLanguage(languageForCode("de")), "Deutsch");
    EXPECT_EQ(nameOfVLLanguage(languageForCode("en")), "English");
    EXPECT_EQ(nameOfVLLanguage(13), "");
}

TEST_F(VLLanguageSettingsTest, TextsComeFromTheSelectedLanguagesTable) {
    // The table files are created under the test's temporary home, so the lookup does not depend
    // on installed resources.
    apptest::TestBundle bundle(home_.path());
    bundle.addTable("fr", {{"Close", "Fermer"}});
    EXPECT_EQ(VLLocalizedString("Close"), "Close");  // no language yet: the key itself
    setSelectedLanguageTable("fr");
    EXPECT_EQ(VLLocalizedString("Close"), "Fermer");
    EXPECT_EQ(VLLocalizedString("Next"), "Next");  // missing entry: the English key
}

}  // namespace
