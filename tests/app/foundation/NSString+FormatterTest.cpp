#include "app/foundation/NSString+Formatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FoundationTestSupport.h"
#include "app/foundation/VLConstants.h"

namespace {

using pf::Value;
using Args = std::vector<Value>;

class TemplateFormatterTest : public pftest::HomeTest {
protected:
    void SetUp() override { bundle_ = std::make_unique<apptest::TestBundle>(home_.path()); }
    void TearDown() override { setSelectedLanguageTable(std::nullopt); }

    std::unique_ptr<apptest::TestBundle> bundle_;
};

TEST_F(TemplateFormatterTest, MissingArgumentsAreEmptyAndSurplusOnesIgnored) {
    const std::string key = "%@ files copied to %@";
    EXPECT_EQ(localizedStringWithFormat(key, {"3", "Music"}), "3 files copied to Music");
    EXPECT_EQ(localizedStringWithFormat(key, {"3"}), "3 files copied to ");
    EXPECT_EQ(localizedStringWithFormat(key, {}), " files copied to ");
    EXPECT_EQ(localizedStringWithFormat(key, {"3", "Music", "surplus", 4}), "3 files copied to Music");
    EXPECT_EQ(localizedStringWithFormat("No placeholder", {"x"}), "No placeholder");
}

TEST_F(TemplateFormatterTest, TranslationsFillPlaceholdersInTheirOwnOrder) {
    bundle_->addTable("de",
                      {{"%@ files copied to %@", "Nach %@ kopiert: %@ Dateien"}, {"%d of %@ done", "%@: %d fertig"}});
    setSelectedLanguageTable("de");
    // The translation's first placeholder takes the first argument.
    EXPECT_EQ(localizedStringWithFormat("%@ files copied to %@", {"Music", "3"}), "Nach Music kopiert: 3 Dateien");
    // Each placeholder converts the argument it takes.
    EXPECT_EQ(localizedStringWithFormat("%d of %@ done", {"Music", 7}), "Music: 7 fertig");
    // A missing translation leaves the English key as the template.
    EXPECT_EQ(localizedStringWithFormat("%@ left", {"2"}), "2 left");
}

TEST_F(TemplateFormatterTest, PercentSignsTakeAnArgumentSlot) {
    EXPECT_EQ(localizedStringWithFormat("100%%", {}), "100%");
    // "%%" skips the argument it stands on; the next placeholder takes the one after.
    EXPECT_EQ(localizedStringWithFormat("%@ at %% of %@", {"a", "skipped", "b"}), "a at % of b");
}

TEST_F(TemplateFormatterTest, DoubleHashesVanish) {
    EXPECT_EQ(localizedStringWithFormat("Item ## %@ ##done", {"7"}), "Item  7 done");
    EXPECT_EQ(localizedStringWithFormat("####", {}), "");
}

TEST_F(TemplateFormatterTest, UnknownAndUnsupportedPlaceholdersAreEmptyButTakeASlot) {
    EXPECT_EQ(localizedStringWithFormat("[%S][%@]", {"ignored", "second"}), "[][second]");
    EXPECT_EQ(localizedStringWithFormat("[%z][%j][%t][%L][%@]", {1, 2, 3, 4, "fifth"}), "[][][][][fifth]");
    // Letters that are no placeholder stay ("Lf" among them).
    EXPECT_EQ(localizedStringWithFormat("Lf %q %@", {"x"}), "Lf %q x");
}

TEST_F(TemplateFormatterTest, ConversionsByPlaceholder) {
    struct Case {
        const char* templ;
        Value argument;
        const char* text;
    } cases[] = {
        {"%d", 7, "7"},
        {"%D", -7, "-7"},
        {"%i", 3.9, "3"},
        {"%d", "12abc", "12"},  // a text answers the signed kinds by its leading number
        {"%u", 12, "12"},
        {"%u", "12", "0"},  // but not the unsigned ones
        {"%U", -1, "4294967295"},
        {"%hi", 70000, "4464"},
        {"%hu", -1, "65535"},
        {"%ld", 1LL << 40, "1099511627776"},
        {"%ld", "5", "0"},
        {"%lu", 5, "5"},
        {"%qi", "-9000000000", "-9000000000"},
        {"%lld", 42, "42"},
        {"%qu", 18, "18"},
        {"%x", 255, "ff"},
        {"%x", "255", "ff"},
        {"%X", 255, "FF"},
        {"%lx", 4096, "1000"},
        {"%qX", 48879, "BEEF"},
        {"%llx", 48879, "BEEF"},
        {"%o", 8, "10"},
        {"%O", 8, "10"},
        {"%f", 1.5, "1.500000"},
        {"%f", 0.1, "0.100000"},
        {"%f", "2.25", "2.250000"},
        {"%g", 0.5, "0.5"},
        {"%G", 100000.0, "100000"},
        {"%lf", 2.5, "2.500000"},
        {"%F", "3", "3.000000"},
        {"%e", 1234.5, "1.234500e+03"},
        {"%E", 1234.5, "1.234500e+03"},
        {"%c", 65, "A"},
        {"%c", "A", " "},  // a text has no character value
        {"%C", 65, "65"},
        {"%C", "A", "32"},
        {"%s", "caf\u00e9", "caf\u00e9"},
        {"%s", 5, ""},
        {"%@", 5, "5"},
        {"%@", true, "1"},
        {"%@", "text", "text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localizedStringWithFormat(c.templ, {c.argument}), c.text)
            << c.templ << " with " << c.argument.description();
    // A missing argument is the empty text, converted like any text.
    EXPECT_EQ(localizedStringWithFormat("[%d][%c][%C][%s]", {}), "[0][ ][32][]");
}

TEST_F(TemplateFormatterTest, PointersPrintAnAddress) {
    const std::string text = localizedStringWithFormat("%p", {"x"});
    EXPECT_EQ(text.rfind("0x", 0), 0u) << text;
    EXPECT_GT(text.size(), 2u);
}

TEST(TemplateFormatterTokens, EveryTokenHasItsCode) {
    const std::vector<std::string>& tokens = formatSpecifiers();
    EXPECT_EQ(tokens.front(), "%@");
    EXPECT_EQ(tokens.back(), "%%");
    for (const std::string& token : tokens) {
        const long code = formatSpecifierForString(token);
        EXPECT_GE(code, VLFormatSpecifierNone) << token;
        EXPECT_LE(code, VLFormatSpecifierPercent) << token;
    }
    EXPECT_EQ(formatSpecifierForString("%lld"), formatSpecifierForString("%qi"));
    EXPECT_EQ(formatSpecifierForString("%E"), formatSpecifierForString("%e"));
    EXPECT_EQ(formatSpecifierForString("%S"), VLFormatSpecifierNone);
    EXPECT_EQ(formatSpecifierForString(""), VLFormatSpecifierNone);
    EXPECT_EQ(formatSpecifierForString("%y"), VLFormatSpecifierNone);
    EXPECT_EQ(formatSpecifierForString("Lf"), VLFormatSpecifierNone);
    // Replacing tokens in list order must never split an earlier token's mark.
    for (std::size_t i = 0; i < tokens.size(); ++i)
        for (std::size_t j = i + 1; j < tokens.size(); ++j)
            EXPECT_EQ(tokens[j].find(tokens[i]), std::string::npos) << tokens[i] << " in " << tokens[j];
}

}  // namespace
