// Help pages (stored per language, or in the online manual of the brand),
// privacy-statement addresses and texts from the in-app language table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/content/ContentTestSupport.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLItemTitles.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIApplication_Additions.h"
#include "platform/foundation/Bundle.h"

namespace {

namespace fs = std::filesystem;

/// A main bundle made from the project's resources, with another identifier
/// and the test string table when asked, for the test's lifetime.
class TestBundle {
public:
    explicit TestBundle(const std::string& identifier = {}, bool frenchTable = false) {
        const std::string resources = pftest::sourceDir() + "/resources";
        std::ifstream in(resources + "/Info.plist");
        std::stringstream info;
        info << in.rdbuf();
        std::string text = info.str();
        const std::string own = "<string>com.halvorn.pelloran</string>";
        if (!identifier.empty() && text.find(own) != std::string::npos)
            text.replace(text.find(own), own.size(), "<string>" + identifier + "</string>");
        std::ofstream(home_.path() + "/Info.plist") << text;
        fs::copy_file(resources + "/Help.plist", home_.path() + "/Help.plist");
        if (frenchTable) fs::copy_file(pftest::fixturePath("strings/fr.strings"), home_.path() + "/fr.strings");
        setenv("PELLORAN_BUNDLE", home_.path().c_str(), 1);
    }
    ~TestBundle() { unsetenv("PELLORAN_BUNDLE"); }

private:
    pftest::TempHome home_;
};

class HelpPagesTest : public contenttest::ContentTest {};

TEST_F(HelpPagesTest, EveryHelpEntryHasItsPageInEveryLanguage) {
    auto entries = helpArrayFromPlist();
    ASSERT_TRUE(entries);
    ASSERT_FALSE(entries->empty());
    const std::string resources = pftest::sourceDir() + "/resources";
    for (const pf::Value& entry : *entries) {
        ASSERT_TRUE(entry["filename"].isString());
        ASSERT_TRUE(entry["urlEndpoint"].isString());
        for (const std::string& language : supportedLanguages())
            EXPECT_TRUE(fs::exists(resources + "/" + language + "/" + entry["filename"].stringValue() + ".html"))
                << language << " " << entry["filename"].stringValue();
    }
}

TEST_F(HelpPagesTest, IndexesOutsideTheEntriesGiveNothing) {
    long count = static_cast<long>(helpArrayFromPlist()->size());
    EXPECT_EQ(titleForHelpIndex(0), "Getting Started");
    EXPECT_EQ(titleForHelpIndex(count), std::nullopt);
    EXPECT_EQ(titleForHelpIndex(-1), std::nullopt);
    EXPECT_EQ(pathFilenameForHelpIndex(count), std::nullopt);
    EXPECT_EQ(pathFilenameForHelpIndex(-1), std::nullopt);
}

TEST_F(HelpPagesTest, WithoutInternetTheStoredPageElseTheOnlineManual) {
    struct Case {
        bool ap, wifi, router, internet, offline;
    };
    for (Case c : {Case{true, false, false, true, true}, Case{false, true, false, false, true},
                   Case{false, false, true, false, true}, Case{false, true, true, true, false},
                   Case{false, false, false, false, false}}) {
        connection->apMode = c.ap;
        connection->wifi = c.wifi;
        connection->router = c.router;
        connection->internet = c.internet;
        EXPECT_EQ(isAPMode(), c.offline) << c.ap << c.wifi << c.router << c.internet;
    }
    connection->apMode = true;
    EXPECT_EQ(pathFilenameForHelpIndex(2), "en/Browsing_Your_Media.html");
    connection->apMode = false;
    connection->internet = true;
    EXPECT_EQ(onlineBaseUrlWithCurrentApplicationTarget(), "https://manual.halvorn.com/pelloran/");
    EXPECT_EQ(pathFilenameForHelpIndex(0), "https://manual.halvorn.com/pelloran/getting-started/");
    EXPECT_EQ(pathFilenameForHelpIndex(2), "https://manual.halvorn.com/pelloran/browsing/");
}

TEST_F(HelpPagesTest, TheSecondBrandsManualStartsOnItsStartPage) {
    TestBundle bundle(VLSecondBrandApplicationIdentifier());
    ASSERT_EQ(applicationFlavour(), 1);
    connection->internet = true;
    EXPECT_EQ(pathFilenameForHelpIndex(0), "https://manual.bremt.com/pelloran/start");
    EXPECT_EQ(pathFilenameForHelpIndex(1), "https://manual.bremt.com/pelloran/home/connecting/");
    EXPECT_EQ(mediaApplicationName(), "Bremt Media Application");
}

TEST_F(HelpPagesTest, PrivacyStatementPagesByBrandAndLanguage) {
    struct Case {
        long flavour, language;
        const char* address;
    };
    for (Case c :
         {Case{0, 1, "https://www.halvorn.com/privacy/fr"}, Case{0, 4, "https://www.halvorn.com/privacy/pt-br"},
          Case{1, 4, "https://www.bremt.com/privacy/pt"}, Case{0, 6, "https://www.halvorn.com/privacy/ja"},
          Case{1, 6, "https://www.bremt.com/privacy/us"}, Case{0, 8, "https://www.halvorn.com/privacy/international"},
          Case{1, 8, "https://www.bremt.com/privacy/nl"}, Case{0, 9, "https://www.halvorn.com/privacy/ru"},
          Case{1, 9, "https://www.bremt.com/privacy/us"}, Case{1, 10, "https://www.bremt.com/privacy/zh-cn"},
          Case{0, 0, "https://www.halvorn.com/privacy/international"},
          Case{0, 12, "https://www.halvorn.com/privacy/international"},
          Case{1, -1, "https://www.bremt.com/privacy/us"}}) {
        EXPECT_EQ(privacyPolicyAddress(c.flavour, c.language), c.address) << c.flavour << "/" << c.language;
    }
}

TEST_F(HelpPagesTest, TextsComeFromTheSelectedLanguageTable) {
    TestBundle bundle({}, true);
    setVLLanguage(1);
    EXPECT_EQ(titleForHelpIndex(0), "Premiers pas");
    connection->apMode = true;
    EXPECT_EQ(pathFilenameForHelpIndex(0), "fr/Getting_Started.html");
    EXPECT_EQ(screenTitleForContent(13, 1, false, nullptr, "chat"), "Recherche - Vidéos - chat");
    EXPECT_EQ(screenTitleForContent(7, 0, true, nullptr, std::nullopt), "Sur Pelloran-1234");
    main()->performBlockAndWait([&] {
        auto playlist = VLMusicPlaylistItem::playlistItem(main());
        playlist->setFriendlyName("Mix");
        playlist->setSongsCount(7);
        EXPECT_EQ(titleForItem(playlist, true), "Mix\n(7 morceaux)");
        playlist->setSongsCount(1);
        EXPECT_EQ(titleForItem(playlist, true), "Mix\n(1 morceau)");
    });
    setVLLanguage(0);
}

}  // namespace
