#include "app/tablet/VLSearchCategoryViewController.h"

#include <gtest/gtest.h>

#include "TabletTestSupport.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/tablet/VLMusicCategoryViewController.h"

namespace {

class VLSearchCategoryViewControllerTest : public tablettest::TabletTest {
protected:
    std::shared_ptr<VLSearchCategoryViewController> search(unsigned long type, const std::string& keyword) {
        root = VLMainViewController::create();
        windows.push_back(
            pf::UITestDriver::showRoot(VLNavigationViewControlleriPhone::initWithRootViewController(root)));
        pf::UITestDriver::runUntilIdle();
        root->setSearchContentType(type);
        root->performSearchForKey(keyword);
        pf::UITestDriver::advance(1);
        return std::dynamic_pointer_cast<VLSearchCategoryViewController>(
            root->navigationControllerForScreens()->topViewController());
    }
    std::shared_ptr<VLMainViewController> root;
};

TEST_F(VLSearchCategoryViewControllerTest, ResultsHaveNoIndexStripHoweverMany) {
    auto results = search(1, "  holiday ");
    ASSERT_TRUE(results);
    EXPECT_EQ(results->searchKeyword(), std::optional<std::string>("  holiday "));
    EXPECT_TRUE(results->searchContent());
    EXPECT_EQ(root->activeControllerType(), 9);
    deliver(*results, tablettest::tabletNumberedItems(400), 400);
    EXPECT_FALSE(results->isTableIndexEnabledTakingPageSizeIntoAccount(false));
    EXPECT_FALSE(results->isTableIndexEnabledTakingPageSizeIntoAccount(true));
}

TEST_F(VLSearchCategoryViewControllerTest, PlaylistResultOpensItsSongs) {
    auto results = search(14, "mix");
    ASSERT_TRUE(results);
    auto playlist = VLMusicPlaylistItem::itemWithDictionary(pf::Dictionary{}, main());
    playlist->setTitle("Mix");
    playlist->setUrl("/playlists/mix");
    deliver(*results, pf::Array{pf::Value(pf::ObjectPtr(playlist))}, 1);
    const std::size_t before = root->navigationControllerForScreens()->viewControllers().size();
    EXPECT_TRUE(results->handleItemSelection(playlist, pf::IndexPath{0, 0}, nullptr));
    pf::UITestDriver::advance(1);
    auto nav = root->navigationControllerForScreens();
    ASSERT_EQ(nav->viewControllers().size(), before + 1);
    auto songs = std::dynamic_pointer_cast<VLMusicCategoryViewController>(nav->topViewController());
    ASSERT_TRUE(songs);
    EXPECT_EQ(songs->displayProxy()->contentType(), 15u);
    EXPECT_EQ(songs->referenceItem(), playlist);
}

}  // namespace
