// A song's list row on the tablet as the application's own cell environment
// reads the main screen: the song way (artist, album) unless the main screen
// searches content type 7 (the device's folders), where a song shows as any
// other file does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/VLMusicSongItem.h"
#include "app/phone/VLCellEnvironment.h"
#include "app/phone/VLListStyleTableViewCell.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

class SearchContentTypeSongRowTest : public tablettest::TabletTest {
protected:
    void SetUp() override {
        TabletTest::SetUp();
        // The row does not get the search type from the test; it reads it through this
        // environment, so the application's own one has to be installed.
        VLCellEnvironmentProvider::setCurrent(std::make_shared<VLCellAppEnvironment>());
        root = VLMainViewController::create();
        // Kept in windows so that the base TearDown takes the screen off its window while the
        // services are still there.
        windows.push_back(
            pf::UITestDriver::showRoot(VLNavigationViewControlleriPhone::initWithRootViewController(root)));
        pf::UITestDriver::runUntilIdle();
    }
    void TearDown() override {
        root.reset();
        TabletTest::TearDown();
    }
    /// Labels 1 to 3 of a fresh row showing the song.
    static std::vector<std::string> songRowLabels() {
        // Artist, album and extension are all filled in, so an empty label in the test means the
        // row chose not to show the value, not that it was missing.
        auto song = VLMusicSongItem::itemWithDictionary(pf::Dictionary{{"title", "Coastline"},
                                                                       {"url", "/static/Data/Music/Coastline.mp3"},
                                                                       {"artist", "Harbour Lights"},
                                                                       {"album", "Night Ferry"},
                                                                       {"extensionName", "mp3"},
                                                                       {"entityID", "Coastline"}});
        // A new row for each call keeps labels of one case from leaking into the next.
        auto row = VLListStyleTableViewCell::create(pf::TableViewCellStyle::Value1, kVLListStyleTableViewCellIdentifier,
                                                    song.get(), true);
        row->setRepresentedItem(song);
        const auto& v = *row->listStyleCellView();
        return {v.representedItemDetailsLabel1->text(), v.representedItemDetailsLabel2->text(),
                v.representedItemDetailsLabel3->text()};
    }
    std::shared_ptr<VLMainViewController> root;
};

// The song way gives artist, album and "--", as this song has no duration. Type 7 empties the
// first two labels and shows the extension "mp3" upper-cased as "MP3". Type 15 shows that a search
// type other than 0 is not enough to switch.
TEST_F(SearchContentTypeSongRowTest, ASongShowsAsAFileOnlyWhileTheMainScreenSearchesFolders) {
    struct Case {
        unsigned long searchType;
        std::vector<std::string> labels;
    };
    for (const Case& c : std::vector<Case>{
             {0, {"Harbour Lights", "Night Ferry", "--"}},
             {15, {"Harbour Lights", "Night Ferry", "--"}},
             {7, {"", "", "MP3"}},
         }) {
        // Only the screen is changed; the next check proves that the environment sees the new
        // value before the labels are compared.
        root->setSearchContentType(c.searchType);
        EXPECT_EQ(VLCellEnvironment::current()->searchContentType(), std::optional<unsigned long>(c.searchType));
        EXPECT_EQ(songRowLabels(), c.labels) << "search content type " << c.searchType;
    }
}

}  // namespace
