/*
 * Pins down the text identifier of each content type code and the range of codes that count as
 * valid. One table of named codes is the reference: the tests check it entry by entry, then walk
 * the whole valid range to make sure that nothing outside the table has a name. The identifiers
 * must also be distinct, since they serve as parts of settings keys. Codes beyond the range have
 * to give empty text, not fail.
 */
#include "app/core/VLContentTypes.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

namespace {

// Takes the code and the expected text from the same token, so the two cannot drift apart.
// Renaming an enumerator changes the expected text with it, and the tests then fail until the
// identifier matches. Spelling counts too, as in VLcontentAlbum with its small c.
#define NAMED(code) \
    { code, #code }

struct Named {
    unsigned long code;
    const char* name;
};

// Every code with an identifier; its identifier is its enumerator's name.
const std::vector<Named> kNamed = {
    NAMED(VLContentUnknown),
    NAMED(VLContentMovie),
    NAMED(VLContentMusic),
    NAMED(VLContentPicture),
    NAMED(VLContentDocuments),
    NAMED(VLContentFolder),
    NAMED(VLContentFolderLocal),
    NAMED(VLContentFavorites),
    NAMED(VLContentMediaLibrary),
    NAMED(VLContentMediaLibraryAlbumDetails),
    NAMED(VLContentRecents),
    NAMED(VLContentSearch),
    NAMED(VLContentPlaylist),
    NAMED(VLContentDetailedPlaylist),
    NAMED(VLContentArtist),
    NAMED(VLContentDetailedArtist),
    NAMED(VLcontentAlbum),
    NAMED(VLcontentDetailedAlbum),
    NAMED(VLContentGenre),
    NAMED(VLContentDetailedGenre),
    NAMED(VLContentRaw),
    NAMED(VLContentFirmware),
    NAMED(VLContentTypeRootView),
    NAMED(VLContentMediaCategoryItem),
    NAMED(VLContentDetailedMediaCategoryItem),
    NAMED(VLContentMediaCategoryVideos),
    NAMED(VLContentMediaCategoryPictures),
    NAMED(VLContentMediaCategoryDocuments),
    NAMED(VLContentTypePhotoPlaylist),
    NAMED(VLContentTypePhotoAlbums),
    NAMED(VLContentTypePhotoDayTaken),
    NAMED(VLContentTypeVideoGenre),
    NAMED(VLContentTypeVideoYear),
    NAMED(VLContentTypeVideoAlbum),
    NAMED(VLContentTypeDocumentAlbums),
    NAMED(VLContentTypeDetailedDocumentAlbums),
    NAMED(VLContentTypeDetailedVideoYear),
    NAMED(VLContentTypeDetailedVideoGenre),
    NAMED(VLContentTypeDetailedVideoAlbum),
    NAMED(VLContentTypeDetailedPhotoPlaylist),
    NAMED(VLContentTypeDetailedPhotoAlbums),
    NAMED(VLContentTypeDetailedPhotoDayTaken),
    NAMED(VLContentTypeAggregateDocumentAlbums),
    NAMED(VLContentTypeAggregateVideoYears),
    NAMED(VLContentTypeAggregateVideoGenre),
    NAMED(VLContentTypeAggregateVideoAlbums),
    NAMED(VLContentTypeAggregateHomeVideos),
    NAMED(VLContentTypeAggregateMusicAlbums),
    NAMED(VLContentTypeAggregateMusicArtists),
    NAMED(VLContentTypeAggregateMusicPlaylists),
    NAMED(VLContentTypeAggregateMusicGenre),
    NAMED(VLContentTypeAggregatePhotoAlbums),
    NAMED(VLContentTypeAggregatePhotoPlaylists),
    NAMED(VLContentTypeAggregatePhotoDayTaken),
    NAMED(VLContentTypeMusicPlayback),
};

TEST(VLContentTypesTest, IdentifierOfEachNamedCodeIsItsName) {
    for (const auto& named : kNamed) EXPECT_EQ(stringFromContentType(named.code), named.name) << named.code;
}

TEST(VLContentTypesTest, CodesWithoutIdentifierGiveEmptyText) {
    std::vector<unsigned long> unnamed = {VLContentMoments, VLContentMomentDetails, VLContentTypeHomeVideos};
    // Stepping through the codes assumes that the getting-started enumerators follow one another
    // without a gap or a foreign code in between.
    for (unsigned long code = VLContentGettingStartedWelcome; code <= VLContentGettingStartedOpenNotifications; ++code)
        unnamed.push_back(code);
    for (unsigned long code : unnamed) EXPECT_EQ(stringFromContentType(code), "") << code;
}

TEST(VLContentTypesTest, EveryValidCodeIsNamedOrKnownUnnamed) {
    std::set<unsigned long> named;
    for (const auto& n : kNamed) named.insert(n.code);
    for (unsigned long code = 0; code <= kVLContentTypeLastValid; ++code) {
        // Compares two yes-or-no answers, so it fails both ways: for a code that has a name but no
        // table entry, and for a table entry whose code gives empty text.
        EXPECT_EQ(stringFromContentType(code).empty(), named.count(code) == 0) << code;
    }
}

// Identifiers are the stems of per-content-type settings keys.
TEST(VLContentTypesTest, IdentifiersAreDistinct) {
    std::set<std::string> seen;
    for (unsigned long code = 0; code <= kVLContentTypeLastValid; ++code) {
        std::string identifier = stringFromContentType(code);
        // Several codes share the empty text, so counting it would report a false duplicate.
        if (identifier.empty()) continue;
        // The second member of insert's result is false when the text was already in the set,
        // which means two codes have the same identifier.
        EXPECT_TRUE(seen.insert(identifier).second) << identifier;
    }
}

TEST(VLContentTypesTest, InvalidCodesGiveEmptyText) {
    // 68 is the first code past the valid range, and ULONG_MAX is what -1 becomes when converted
    // to unsigned long.
    for (unsigned long code : {68UL, 1000UL, ULONG_MAX}) EXPECT_EQ(stringFromContentType(code), "") << code;
}

TEST(VLContentTypesTest, ValidityBoundaries) {
    struct Case {
        long long code;
        bool valid;
    };
    // The extremes guard against narrowing. The low 32 bits of LLONG_MIN are all zero, so a check
    // done on a 32-bit value would see 0 and call it valid.
    const std::vector<Case> cases = {
        {-1, false}, {0, true}, {1, true}, {67, true}, {68, false}, {4294967295LL, false}, {LLONG_MIN, false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidContentType(c.code), c.valid) << c.code;
}

}  // namespace
