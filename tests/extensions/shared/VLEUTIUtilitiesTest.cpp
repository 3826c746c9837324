// File names to type identifiers and the test against a host's accepted types.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "extensions/shared/VLEUTIUtilities.h"

namespace {

// Checks how a file name becomes a type identifier and how that identifier is matched against a
// list of accepted types. The first test injects a lookup that logs each extension it is asked
// for, so the log shows which names the instance's cache answered. The other two use the
// platform's own types, and the matching is static, so it needs no instance.
TEST(TypeUtilitiesTest, TheCacheKeepsExtensionsAsWrittenAndNamesWithoutOneAskEachTime) {
    std::vector<std::string> asked;
    VLEUTIUtilities utilities([&asked](std::string_view extension) -> std::optional<std::string> {
        asked.emplace_back(extension);
        return "type-of-" + std::string(extension);
    });
    EXPECT_EQ(utilities.UTIForFileName("report.PDF"), "type-of-PDF");
    EXPECT_EQ(utilities.UTIForFileName("report.pdf"), "type-of-pdf");
    EXPECT_EQ(utilities.UTIForFileName("/other/place/summary.pdf"), "type-of-pdf");
    EXPECT_EQ(utilities.UTIForFileName("README"), "type-of-");
    EXPECT_EQ(utilities.UTIForFileName("README"), "type-of-");
    // Five lookups lead to four questions. The second "pdf" is answered from the cache although
    // its folder and base name differ, "PDF" is a key of its own, and the empty extension is asked
    // for both times.
    EXPECT_EQ(asked, (std::vector<std::string>{"PDF", "pdf", "", ""}));
    const auto cache = utilities.extensionToUTI();
    EXPECT_EQ(cache.count("PDF"), 1u);
    EXPECT_EQ(cache.count("pdf"), 1u);
}

TEST(TypeUtilitiesTest, ThePlatformGivesKnownAndDynamicTypes) {
    VLEUTIUtilities utilities;
    EXPECT_EQ(utilities.UTIForFileName("photo.jpeg"), "public.jpeg");
    EXPECT_EQ(utilities.UTIForFileName("photo.JPG"), "public.jpeg");
    const auto unknown = utilities.UTIForFileName("notes.qqzx");
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->starts_with("dyn.")) << *unknown;
    EXPECT_TRUE(VLEUTIUtilities::UTITypeConformsToUTIList(*unknown, {"public.data"}));
    EXPECT_FALSE(VLEUTIUtilities::UTITypeConformsToUTIList(*unknown, {"public.image"}));
}

TEST(TypeUtilitiesTest, ATypeConformsToTheListOrTheListTakesAnything) {
    struct Case {
        const char* type;
        // One match anywhere in the list is enough: public.jpeg misses public.movie but passes
        // through public.data. An empty list accepts nothing.
        std::vector<std::string> list;
        bool conforms;
    } cases[] = {
        {"public.jpeg", {"public.image"}, true},
        {"public.jpeg", {"public.movie", "public.data"}, true},
        {"public.jpeg", {"public.jpeg"}, true},
        {"public.jpeg", {"public.movie", "public.audio"}, false},
        {"public.jpeg", {}, false},
        // The generic item type takes even a type nothing knows.
        {"com.example.nothing", {"public.movie", "public.item"}, true},
        {"com.example.nothing", {"public.data"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(VLEUTIUtilities::UTITypeConformsToUTIList(c.type, c.list), c.conforms);
    }
}

}  // namespace
