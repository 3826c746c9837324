/*
 * Checks how a bundle folder resolves localized strings, resources and Info.plist values, and how
 * the preferred languages behind those choices are found. The fixture writes a small bundle to
 * disk; its tests then change the languages and compare what the look-ups return. Languages come
 * from setPreferredLanguages, which wins while it is set, or else from the environment. Both hold
 * for the whole process, so what one test leaves set can change the results of the next.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ProgramData.h"
#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/foundation/PropertyList.h"
#include "support/TestSupport.h"

using pf::Bundle;
using pf::Dictionary;
using pf::Value;

namespace {

void write(const std::string& path, const std::string& text) {
    // ofstream does not create folders, so a file in a new .lproj folder needs them made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Gives each test a new bundle in which some strings and files exist only for certain languages,
// so the result of a look-up shows which folder answered.
class BundleTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        root_ = home_.path() + "/Test.bundle";
        // The development region, en, is what look-ups fall back to when no preferred language has
        // a folder.
        Dictionary info{{"CFBundleIdentifier", "com.example.test"},
                        {"CFBundleDevelopmentRegion", "en"},
                        {"CFBundleDisplayName", "Tester"},
                        {"CFBundleVersion", "7"}};
        std::filesystem::create_directories(root_);
        ASSERT_TRUE(pf::PropertyList::writePropertyList(Value(info), root_ + "/Info.plist",
                                                        pf::PropertyList::Format::XML, true));
        write(root_ + "/en.lproj/Localizable.strings",
              "/* English */\n\"Hello\" = \"Hello (en)\";\n\"Only English\" = \"English only\";\n");
        // The doubled backslashes leave escapes in the file itself, so the reader of the table has
        // to decode the quotes, the line breaks and \U201e.
        write(root_ + "/de.lproj/Localizable.strings",
              "\"Hello\" = \"Hallo\";\n\"Quote \\\"%@\\\"\\n\" = \"Zitat \\U201e%@\\U201c\\n\";\n");
        write(root_ + "/pt.lproj/Localizable.strings", "\"Hello\" = \"Ol\u00e1\";\n");
        // Base has a Hello too, yet a look-up for ja is expected to give "Hello (en)": the
        // development language goes before Base.
        write(root_ + "/Base.lproj/Localizable.strings", "\"Base only\" = \"From Base\";\n\"Hello\" = \"Base\";\n");
        write(root_ + "/de.lproj/InfoPlist.strings", "CFBundleDisplayName = \"Pr\u00fcfer\";\n");
        // Language tables named by language code, as the app keeps them.
        write(root_ + "/fr.strings", "\"Hello\" = \"Bonjour\";\n");
        write(root_ + "/User defaults.plist", "{ a = 1; }");
        write(root_ + "/de.lproj/Flag.png", "de");
        write(root_ + "/en.lproj/Flag.png", "en");
        write(root_ + "/Help/en.html", "help");
        bundle_ = Bundle::bundleWithPath(root_);
        ASSERT_TRUE(bundle_);
    }
    // The override is static, so without this it would carry over into later tests of the same
    // process.
    void TearDown() override { Bundle::setPreferredLanguages(std::nullopt); }

    std::string root_;
    std::shared_ptr<Bundle> bundle_;
};

}  // namespace

TEST_F(BundleTest, StringTablesFollowTheLanguageFallbacks) {
    struct Case {
        std::vector<std::string> languages;
        std::string key, value, table, expected;
    };
    // With fr-FR and pt preferred there is no fr.lproj, so pt answers; fr.strings in the root is
    // reached only by asking for the table "fr". A key found nowhere gives the passed value, or
    // the key itself if that value is empty. The last row leads to an existing file through "..",
    // yet gets its key back, so a table name cannot be used as a path.
    const Case cases[] = {
        {{"de-DE"}, "Hello", "", "", "Hallo"},
        {{"de"}, "Hello", "", "Localizable", "Hallo"},
        {{"pt-BR"}, "Hello", "", "", "Ol\u00e1"},
        {{"fr-FR", "pt"}, "Hello", "", "", "Ol\u00e1"},
        {{"ja"}, "Hello", "", "", "Hello (en)"},
        {{"de"}, "Only English", "", "", "English only"},
        {{"de"}, "Base only", "", "", "From Base"},
        {{"de"}, "Quote \"%@\"\n", "", "", "Zitat \u201e%@\u201c\n"},
        {{"de"}, "Missing key", "", "", "Missing key"},
        {{"de"}, "Missing key", "Fallback", "", "Fallback"},
        {{"de"}, "", "Value for no key", "", "Value for no key"},
        {{"de"}, "Hello", "", "fr", "Bonjour"},
        {{"de"}, "Hello", "", "NoSuchTable", "Hello"},
        {{"de"}, "Hello", "", "../Test.bundle/fr", "Hello"},
    };
    for (const Case& c : cases) {
        Bundle::setPreferredLanguages(c.languages);
        EXPECT_EQ(bundle_->localizedStringForKey(c.key, c.value, c.table), c.expected)
            << c.languages[0] << " " << c.key << " / " << c.table;
    }
}

// The chosen localization is kept between look-ups, so a change of the
// environment's language after one must still be seen by the next.
TEST_F(BundleTest, AChangedEnvironmentLanguageIsSeenByTheNextLookUp) {
    // All four are cleared so that the machine's own settings cannot decide the result. nullopt
    // records a variable that was unset, which is not the same as one set to nothing.
    const char* saved[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> before;
    for (const char* name : saved) {
        const char* value = std::getenv(name);
        before.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(name);
    }
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(bundle_->localizedStringForKey("Hello", "", ""), "Hallo");
    EXPECT_EQ(bundle_->pathForResource("Flag", "png"), root_ + "/de.lproj/Flag.png");
    setenv("LANG", "pt_BR.UTF-8", 1);
    EXPECT_EQ(bundle_->localizedStringForKey("Hello", "", ""), "Ol\u00e1");
    // pt.lproj has strings but no picture, so the file comes from en although the string above was
    // Portuguese.
    EXPECT_EQ(bundle_->pathForResource("Flag", "png"), root_ + "/en.lproj/Flag.png");
    // LANGUAGE goes before LANG, which still names Portuguese.
    setenv("LANGUAGE", "de", 1);
    EXPECT_EQ(bundle_->localizedStringForKey("Hello", "", ""), "Hallo");
    Bundle::setPreferredLanguages(std::vector<std::string>{"ja"});
    EXPECT_EQ(bundle_->localizedStringForKey("Hello", "", ""), "Hello (en)");
    // The checks above are EXPECT, which carries on after a failure, so the variables are restored
    // even then.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i])
            setenv(saved[i], before[i]->c_str(), 1);
        else
            unsetenv(saved[i]);
    }
}

TEST_F(BundleTest, ResourcesAreFoundUnlocalizedFirstThenByLocalization) {
    Bundle::setPreferredLanguages(std::vector<std::string>{"de-AT"});
    EXPECT_EQ(bundle_->pathForResource("User defaults", "plist"), root_ + "/User defaults.plist");
    EXPECT_EQ(bundle_->pathForResource("Flag", "png"), root_ + "/de.lproj/Flag.png");
    // With an empty extension the name is taken whole, so this finds the same file as "Flag" with
    // "png".
    EXPECT_EQ(bundle_->pathForResource("Flag.png", ""), root_ + "/de.lproj/Flag.png");
    EXPECT_EQ(bundle_->pathForResource("en", "html", "Help"), root_ + "/Help/en.html");
    Bundle::setPreferredLanguages(std::vector<std::string>{"it"});
    EXPECT_EQ(bundle_->pathForResource("Flag", "png"), root_ + "/en.lproj/Flag.png");
    EXPECT_EQ(bundle_->pathForResource("Missing", "png"), std::nullopt);
    EXPECT_EQ(bundle_->pathForResource("", "png"), std::nullopt);
    // Info.plist does exist at that place, so it is the form of the name that is refused.
    EXPECT_EQ(bundle_->pathForResource("../Test.bundle/Info", "plist"), std::nullopt);
    auto url = bundle_->URLForResource("User defaults", "plist");
    ASSERT_NE(url, nullptr);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(url->path(), root_ + "/User defaults.plist");
    EXPECT_EQ(bundle_->URLForResource("Missing", "png"), nullptr);
}

TEST_F(BundleTest, InfoDictionaryAndItsLocalizedValues) {
    EXPECT_EQ(bundle_->bundleIdentifier(), "com.example.test");
    EXPECT_EQ(bundle_->infoDictionary()["CFBundleVersion"], Value("7"));
    EXPECT_EQ(bundle_->developmentLocalization(), "en");
    // The names are those of the .lproj folders. fr is absent because fr.strings is a plain file
    // in the root, and Help because it lacks the suffix.
    EXPECT_EQ(bundle_->localizations(), (std::vector<std::string>{"Base", "de", "en", "pt"}));
    Bundle::setPreferredLanguages(std::vector<std::string>{"de"});
    EXPECT_EQ(bundle_->objectForInfoDictionaryKey("CFBundleDisplayName"), Value("Pr\u00fcfer"));
    EXPECT_EQ(bundle_->objectForInfoDictionaryKey("CFBundleVersion"), Value("7"));
    Bundle::setPreferredLanguages(std::vector<std::string>{"en"});
    // en.lproj has no InfoPlist.strings, so the value comes from Info.plist itself.
    EXPECT_EQ(bundle_->objectForInfoDictionaryKey("CFBundleDisplayName"), Value("Tester"));
    EXPECT_TRUE(bundle_->objectForInfoDictionaryKey("Absent").isNone());

    EXPECT_FALSE(Bundle::bundleWithPath(root_ + "/Info.plist"));
    EXPECT_FALSE(Bundle::bundleWithPath(root_ + "/missing"));
    // A folder is enough to make a bundle, even without an Info.plist, whereas a file or a missing
    // path gives null.
    auto empty = Bundle::bundleWithPath(root_ + "/Help");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->infoDictionary().empty());
    EXPECT_EQ(empty->bundleIdentifier(), std::nullopt);
    EXPECT_EQ(empty->localizedStringForKey("Hello", "", ""), "Hello");
}

TEST(Bundle, PreferredLocalizationsMatchLessSpecificForms) {
    const std::vector<std::string> available{"Base", "de", "en", "pt-BR", "zh-Hans", "zh-Hant"};
    struct Case {
        std::vector<std::string> preferences;
        std::vector<std::string> expected;
    };
    // de-DE drops its region to match de, and underscores or capitals make no difference. pt-PT
    // takes pt-BR, the one Portuguese entry. zh-TW and zh-CN are matched by script, to Hant and
    // Hans. xx matches nothing, and Base is not offered in its place.
    const Case cases[] = {
        {{"de-DE"}, {"de"}},      {{"de_AT"}, {"de"}},           {{"pt-PT"}, {"pt-BR"}},    {{"zh-TW"}, {"zh-Hant"}},
        {{"zh-CN"}, {"zh-Hans"}}, {{"zh-Hant-HK"}, {"zh-Hant"}}, {{"xx", "EN-us"}, {"en"}}, {{"xx"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bundle::preferredLocalizationsFromArray(available, c.preferences), c.expected) << c.preferences[0];
}

TEST(Bundle, PreferredLanguagesComeFromTheEnvironment) {
    struct Case {
        const char *language, *lcAll, *lang;
        std::vector<std::string> expected;
    };
    // LANGUAGE may list several languages separated by colons, and the locale's own language
    // follows them: fr_FR:en with de_DE gives fr-FR, en, de-DE. LC_ALL replaces LANG, and the
    // encoding and "@latin" are cut off. In the C locale LANGUAGE is ignored, so "fr" with LANG=C
    // gives en.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", {"de-DE"}},
        {"fr_FR:en", nullptr, "de_DE.UTF-8", {"fr-FR", "en", "de-DE"}},
        {nullptr, "pt_BR.UTF-8@latin", "de_DE.UTF-8", {"pt-BR"}},
        {"fr", nullptr, "C", {"en"}},
        {nullptr, nullptr, "C.UTF-8", {"en"}},
        {nullptr, nullptr, nullptr, {"en"}},
    };
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    // The rows do not cover this variable, which POSIX ranks between LC_ALL and LANG, so a value
    // from outside could override a row's LANG.
    unsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        set("LANGUAGE", c.language);
        set("LC_ALL", c.lcAll);
        set("LANG", c.lang);
        EXPECT_EQ(Bundle::preferredLanguages(), c.expected) << (c.lang ? c.lang : "(unset)");
    }
    Bundle::setPreferredLanguages(std::vector<std::string>{"ja"});
    EXPECT_EQ(Bundle::preferredLanguages(), std::vector<std::string>{"ja"});
    Bundle::setPreferredLanguages(std::nullopt);
    // The last row left the variables unset, so clearing the override brings back the default, en.
    EXPECT_EQ(Bundle::preferredLanguages(), std::vector<std::string>{"en"});
}

// In a build tree the data folder beside the programs links to the sources'
// resources, as an installed program's holds their copy.
TEST(Bundle, MainBundleIsTheResourcesBesideTheProgramUnlessTheEnvironmentNamesOne) {
    // An inherited value would replace the bundle that the first half checks.
    unsetenv("PELLORAN_BUNDLE");
    auto main = Bundle::mainBundle();
    ASSERT_TRUE(pf::programDataFolder());
    EXPECT_EQ(main->bundlePath(), *pf::programDataFolder() + "/resources");
    EXPECT_EQ(std::filesystem::canonical(main->bundlePath()),
              std::filesystem::canonical(pftest::sourceDir() + "/resources"));
    EXPECT_EQ(main->bundleIdentifier(), "com.halvorn.pelloran");
    EXPECT_TRUE(main->infoDictionary()["CFBundleVersion"].isString());
    EXPECT_TRUE(main->infoDictionary()["CFBundleShortVersionString"].isString());
    // This compares pointers: a second call gives the same object, not merely an equal one.
    EXPECT_EQ(Bundle::mainBundle(), main);

    pftest::TempHome home;
    // mainBundle has been used by now, so this shows that the bundle it keeps does not hide a
    // later change of the variable.
    setenv("PELLORAN_BUNDLE", home.path().c_str(), 1);
    EXPECT_EQ(Bundle::mainBundle()->bundlePath(), home.path());
    unsetenv("PELLORAN_BUNDLE");
}
