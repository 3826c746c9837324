/*
 * Checks how a media category is built from a dictionary or an aggregate type, and how its display
 * name, identifier and edit rights are derived from what it then holds. Each test makes its items
 * in the main context supplied by the fixture, then reads the getters, the dictionary or the
 * printed description. Edit rights also depend on the fixture's client name, which must be set
 * before they are asked for.
 */
#include "app/core/VLMediaCategoryItem.h"

#include <gtest/gtest.h>

#include "app/core/ItemTestSupport.h"
#include "app/core/VLBaseItemConstants.h"

namespace {

using itemtest::json;

class MediaCategoryTest : public itemtest::ItemStoreTest {};

TEST_F(MediaCategoryTest, AggregateEntriesTakeTheirTitles) {
    // Types 45 to 56 have a title; 44 and 57 lie just outside the range and must give no title at
    // all, not an empty one.
    const std::vector<std::pair<unsigned long, std::optional<std::string>>> table = {
        {45, "Albums"},     {46, "Years"},      {47, "Genres"},     {48, "Albums"},    {49, "Home Videos"},
        {50, "Albums"},     {51, "Artists"},    {52, "Playlists"},  {53, "Genres"},    {54, "Albums"},
        {55, "Slideshows"}, {56, "Date Taken"}, {44, std::nullopt}, {57, std::nullopt}};
    for (const auto& [type, title] : table) {
        auto item = VLMediaCategoryItem::mediaAggregateType(type, main());
        EXPECT_EQ(item->contentType(), type);
        EXPECT_EQ(item->title(), title) << type;
    }
    auto aggregate = VLMediaCategoryItem::mediaAggregateType(52, main());
    EXPECT_EQ(aggregate->uniqueIdentifier(), "Playlists");
    auto d = aggregate->convertToDictionary();
    EXPECT_EQ(d[kVLBaseItemSubclassNumberOfItems], pf::Value(0));
    EXPECT_EQ(d[kVLBaseItemSubclassVersionNumber], pf::Value(0));
    EXPECT_EQ(d[kVLBaseItemSubclassIsShared], pf::Value(false));
    EXPECT_FALSE(d.contains(kVLBaseItemSubclassOwnerID));
    EXPECT_FALSE(d.contains(kVLBaseItemSubclassFriendlyName));
}

TEST_F(MediaCategoryTest, ReadsCountsOwnerAndName) {
    // The item count and version arrive here under the alternative keys noOfVideos and versionNo,
    // and the album entry supplies the original title.
    auto category = VLMediaCategoryItem::itemWithDictionary(
        json(R"({"title":"Trip_2015","noOfVideos":12,"ownerId":"o","versionNo":3,"album":"Trip"})"), main());
    EXPECT_EQ(category->numberOfItems(), 12);
    EXPECT_EQ(category->ownerId(), "o");
    EXPECT_EQ(category->versionNumber(), 3);
    EXPECT_EQ(category->titleOriginal(), "Trip");
    EXPECT_EQ(category->name(), "Trip");
    // The name is the last path component, percent-decoded, with the text from its last underscore
    // cut off: "Summer%20Trip_2015_2" becomes "Summer Trip_2015". Without an underscore the
    // component is kept whole.
    category->setTitle("/Photos/Summer%20Trip_2015_2");
    EXPECT_EQ(category->name(), "Summer Trip_2015");
    category->setTitle("/Photos/Summer");
    EXPECT_EQ(category->name(), "Summer");
    // The identifier follows the URL on every call.
    category->setUrl("/a");
    EXPECT_EQ(category->uniqueIdentifier(), "/a");
    category->setUrl("/b");
    EXPECT_EQ(category->uniqueIdentifier(), "/b");
}

TEST_F(MediaCategoryTest, CountIsInMemoryOnly) {
    auto category = VLMediaCategoryItem::itemWithDictionary(json(R"({"title":"C","numberOfItems":40})"), main());
    ASSERT_TRUE(main()->save());
    // Refreshing without merging drops the in-memory values, so the title comes back from the
    // saved store while the count falls to 0.
    main()->refreshObject(category, false);
    EXPECT_EQ(category->numberOfItems(), 0);
    EXPECT_EQ(category->title(), "C");
}

TEST_F(MediaCategoryTest, EditabilityAndDescription) {
    services_->client = "me";
    auto shared = VLMediaCategoryItem::itemWithDictionary(json(R"({"title":"S","isShared":1})"), main());
    // Ownership is a containment test: "it is me" contains the client "me", while "them" does not.
    auto mine = VLMediaCategoryItem::itemWithDictionary(json(R"({"title":"M","ownerID":"it is me"})"), main());
    auto theirs = VLMediaCategoryItem::itemWithDictionary(json(R"({"title":"T","ownerID":"them"})"), main());
    EXPECT_TRUE(shared->isCustomPlaylistEditable());
    EXPECT_TRUE(mine->isMyCustomPlaylist());
    EXPECT_TRUE(mine->isCustomPlaylistEditable());
    EXPECT_FALSE(theirs->isCustomPlaylistEditable());
    // The shared flag is printed as a character code, as the format asks.
    std::string text = theirs->description();
    // A search with rfind from position 0 matches only at the start, so this is a prefix test. The
    // text is checked in two pieces around the character printed for the shared flag.
    EXPECT_EQ(text.rfind("Media Category Item: T # of items: 0 thumbURL: (null) Is Shared: ", 0), 0u) << text;
    EXPECT_NE(text.find(", Owner ID: them, URL: (null) Version number: 0"), std::string::npos) << text;
}

}  // namespace
