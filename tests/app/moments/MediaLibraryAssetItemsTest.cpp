// Photo-library assets as item dictionaries: photo or video, the id before
// the first "/" of the local identifier, the folder name, the dates and the
// duration.

#include <gtest/gtest.h>

#include "app/moments/VLMediaLibraryAssetItems.h"
#include "platform/foundation/URL.h"

namespace {

pf::AssetPtr libraryAsset(const std::string& id, const char* type) {
    auto asset = std::make_shared<pf::Asset>(
        pf::URL::URLWithString("assets-library://asset/asset.JPG?id=" + id + "&ext=JPG"), nullptr);
    asset->setType(type);
    return asset;
}

TEST(MediaLibraryAssetItems, PhotosAndVideosBecomeTheirItemDictionaries) {
    auto photo = libraryAsset("AB12-CD", pf::kAssetTypePhoto);
    photo->setDate(pf::Date(100));
    photo->setModificationDate(pf::Date(500));
    auto video = libraryAsset("EF34", pf::kAssetTypeVideo);
    video->setDuration(61.5);
    auto sound = libraryAsset("GH56", pf::kAssetTypeAudio);
    sound->setDuration(0.0);
    EXPECT_EQ(photo->localIdentifier(), "AB12-CD/L0/001");

    struct Case {
        pf::AssetPtr asset;
        std::string folder, entity, url, nameKey, absentKey;
    };
    for (const Case& c :
         {Case{photo, "Trips", "VLPhotoItem", "assets-library://asset/asset.JPG?id=AB12-CD&ext=JPG", "name", "title"},
          Case{video, kVLMediaLibraryAllMediaName, "VLVideoItem", "assets-library://asset/asset.MOV?id=EF34&ext=MOV",
               "title", "name"},
          Case{sound, "Sounds", "VLVideoItem", "assets-library://asset/asset.MOV?id=GH56&ext=MOV", "title", "name"}}) {
        const auto d = VLMediaLibraryItemDictionaryForAsset(*c.asset, c.folder);
        EXPECT_EQ(d["entity"].stringValue(), c.entity);
        EXPECT_EQ(d["url"].stringValue(), c.url);
        EXPECT_EQ(d["containingFolderName"].stringValue(), c.folder);
        EXPECT_EQ(d[c.nameKey].stringValue(), "assets-library://");
        EXPECT_FALSE(d.contains(c.absentKey)) << c.entity;
        EXPECT_EQ(d["size"].integerValue(), 0);
        EXPECT_TRUE(d["isLibraryAsset"].boolValue());
    }
    const auto p = VLMediaLibraryItemDictionaryForAsset(*photo, "Trips");
    ASSERT_TRUE(p["fileCreationDate"].isDate());
    EXPECT_EQ(*p["fileCreationDate"].date(), pf::Date(500)) << "the modification date";
    EXPECT_EQ(*p["lastModifiedDate"].date(), pf::Date(500));
    EXPECT_FALSE(p.contains("duration")) << "never for a photo";
    const auto v = VLMediaLibraryItemDictionaryForAsset(*video, "x");
    EXPECT_DOUBLE_EQ(v["duration"].doubleValue(), 61.5);
    EXPECT_FALSE(v.contains("fileCreationDate")) << "no date, none set";
    EXPECT_FALSE(VLMediaLibraryItemDictionaryForAsset(*sound, "x").contains("duration")) << "0 is not set";
}

}  // namespace
