// Items made from the simulated device's listings, as the request classes
// hand them on, get their titles, compatibility and selection rules.
#include <gtest/gtest.h>

#include "app/content/VLContentTypeTables.h"
#include "app/content/VLItemTitles.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLItemModel.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLVideoItem.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/webservice/VLGetAlbumsAPI.h"
#include "app/webservice/VLGetGenresAPI.h"
#include "app/webservice/VLGetSongsAPI.h"
#include "app/webservice/VLGetVideosAPI.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "app/webservice/support/RecordingDelegate.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "support/SimDevice.h"

namespace {

class DeviceListingTitlesTest : public wstest::WithDelegate<wstest::WebServiceTest, wstest::RecordingDelegate> {
protected:
    void SetUp() override {
        wstest::WebServiceTest::SetUp();
        ASSERT_TRUE(device.running());
        connection->address = device.address();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        install<VLRequestBuilderServices>(std::make_shared<VLRequestBuilderServices>());
        appDelegate = std::make_shared<VLPelloranAppDelegate>([] {
            auto model = pf::ManagedObjectModel::create("items");
            VLAddItemModelEntities(*model);
            return model;
        });
        VLAppDelegateProvider::setCurrent(appDelegate);
    }
    void TearDown() override {
        VLAppDelegateProvider::setCurrent(nullptr);
        wstest::WebServiceTest::TearDown();
    }
    /// The entries of the one listing answer.
    pf::Array listed() {
        EXPECT_TRUE(wstest::runMainUntil([&] { return !delegate->calls.empty(); }));
        if (delegate->calls.empty() || !delegate->only().entries.isArray()) return {};
        return *delegate->only().entries.array();
    }
    template <class Item>
    std::vector<std::shared_ptr<Item>> items(const pf::Array& entries) {
        std::vector<std::shared_ptr<Item>> out;
        for (const pf::Value& e : entries) {
            if (e.isDictionary())
                out.push_back(Item::itemWithDictionary(*e.dictionary(), appDelegate->managedObjectContext()));
        }
        return out;
    }

    pftest::TempHome home;
    pftest::SimDevice device;
    std::shared_ptr<VLPelloranAppDelegate> appDelegate;
};

TEST_F(DeviceListingTitlesTest, VideosAndSongsKeepTheirNamesAndPlay) {
    made<VLGetVideosAPI>()->getVideosAPIRequest();
    auto videos = items<VLVideoItem>(listed());
    ASSERT_EQ(videos.size(), 7u);
    EXPECT_EQ(titleForItem(videos[3], true), "Dinner & Friends");
    for (auto& v : videos) {
        EXPECT_FALSE(itemIsIncompatible(v.get())) << v->itemUrl().value_or("");
        EXPECT_FALSE(itemSelectionNotPermitted(v.get()));
        EXPECT_FALSE(isGroupItem(v.get()));
    }
    delegate->calls.clear();
    made<VLGetSongsAPI>()->fecthMusicListing();
    auto songs = items<VLMusicSongItem>(listed());
    ASSERT_EQ(songs.size(), 8u);
    EXPECT_EQ(titleForItem(songs[0], true), "Across the Bay");
    for (auto& s : songs) EXPECT_FALSE(itemIsIncompatible(s.get())) << s->itemUrl().value_or("");
    // The same song as a file the phone cannot play.
    songs[0]->setUrl("/static/Data/Music/Across%20the%20Bay.flac");
    EXPECT_TRUE(itemIsIncompatible(songs[0].get()));
}

TEST_F(DeviceListingTitlesTest, AlbumsAndGenresShowTheirCounts) {
    made<VLGetAlbumsAPI>()->fetchAlbumsInRange({0, 60}, 1);
    auto albums = items<VLMusicAlbumItem>(listed());
    ASSERT_EQ(albums.size(), 4u);
    EXPECT_EQ(titleForItem(albums[0], false), "Desert Roads\nMira Vale\n(2 Songs)");
    // Title and artist over 25 characters: cut to 22, "...", lower case.
    EXPECT_EQ(titleForItem(albums[1], false), "night ferry\nthe harbou...\n(3 Songs)");
    EXPECT_EQ(titleForItem(albums[3], true), "Static Hearts\nMira Vale\n(1 Song)");
    for (auto& a : albums) EXPECT_TRUE(isGroupItem(a.get()));

    delegate->calls.clear();
    made<VLGetGenresAPI>()->fetchGenreListing();
    auto genres = items<VLMusicGenreItem>(listed());
    ASSERT_EQ(genres.size(), 4u);
    EXPECT_EQ(titleForItem(genres[0], true), "Electronic\n(1 album, 1 song)");
    EXPECT_EQ(titleForItem(genres[1], true), "Folk\n(1 album, 3 songs)");
    EXPECT_EQ(titleForItem(genres[1], false), "Folk");
}

}  // namespace
