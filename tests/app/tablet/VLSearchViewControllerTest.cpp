/*
 * Runs the search field's screen beside a shown root that receives its searches. A case sets the
 * content type on the root, then submits text or triggers an appearance or a string update, and
 * reads back the field, the button, the label or the results screen's keyword. SetUp shows the
 * root before it creates the search screen, which is not handed the root directly. The scanning
 * flag and the partitions live in shared managers, so TearDown puts both back before the next
 * test.
 */
#include "app/tablet/VLSearchViewController.h"

#include <gtest/gtest.h>

#include "TabletTestSupport.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLFolderItem.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace {

class VLSearchViewControllerTest : public tablettest::TabletTest {
protected:
    void SetUp() override {
        TabletTest::SetUp();
        root = VLMainViewController::create();
        windows.push_back(
            pf::UITestDriver::showRoot(VLNavigationViewControlleriPhone::initWithRootViewController(root)));
        pf::UITestDriver::runUntilIdle();
        search = VLSearchViewController::create();
        search->view()->setFrame({0, 0, 320, 60});
        search->loadViewIfNeeded();
    }
    // The shared managers are reset while the search screen still exists, and both controllers are
    // released before the base class tears down its own part.
    void TearDown() override {
        VLPelloranConnectionManager::sharedInstance()->setIsScanning(false);
        VLDataManager::sharedInstance()->removeAllPartitions();
        search.reset();
        root.reset();
        TabletTest::TearDown();
    }
    // What the results screen on top searches for.
    std::optional<std::string> searchedKeyword() {
        // The cast is to the general category class, so an ordinary category screen on top is
        // accepted too. No value means that the top screen is no category or carries no keyword.
        auto results = std::dynamic_pointer_cast<VLCategoryViewController>(
            root->navigationControllerForScreens()->topViewController());
        return results ? results->searchKeyword() : std::nullopt;
    }
    std::shared_ptr<VLMainViewController> root;
    std::shared_ptr<VLSearchViewController> search;
};

TEST_F(VLSearchViewControllerTest, BlankKeywordGivesTheAlertAndSearchesNothing) {
    root->setSearchContentType(1);
    for (const char* blank : {"", "   ", " \t "}) {
        // Emptied in each round, so the count of one belongs to this blank and not to the one
        // before.
        VLAlertManager::sharedManager()->discardAllAlerts();
        search->searchTextField()->setText(blank);
        search->onSearch(nullptr);
        pf::UITestDriver::runUntilIdle();
        ASSERT_EQ(alertCount(), 1u) << "[" << blank << "]";
        auto alert = std::dynamic_pointer_cast<pf::AlertView>(VLAlertManager::sharedManager()->alertQueue().front());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Empty Search Keyword");
        EXPECT_EQ(alert->message(), "In order to perform a search please enter a search keyword.");
        EXPECT_FALSE(searchedKeyword());
    }
}

// The three keywords cover outer spaces, characters that a format string would interpret, and a
// length of 3000; each must reach the results screen unchanged. Submission goes through the return
// key's handler here, while the blank case calls onSearch.
TEST_F(VLSearchViewControllerTest, KeywordGoesAsTyped) {
    root->setSearchContentType(1);
    for (const std::string& keyword :
         std::vector<std::string>{"  padded  ", "\"quoted\" 100% %@", std::string(3000, 'k')}) {
        search->searchTextField()->setText(keyword);
        EXPECT_TRUE(search->textFieldShouldReturn(search->searchTextField()));
        pf::UITestDriver::advance(1);
        EXPECT_EQ(searchedKeyword(), std::optional<std::string>(keyword));
        EXPECT_EQ(alertCount(), 0u);
    }
}

// Types 2 and 99 both expect the songs text, which makes it the answer for a type without an entry
// of its own.
TEST_F(VLSearchViewControllerTest, PlaceholderByContentType) {
    const std::pair<unsigned long, const char*> cases[] = {
        {1, "Search videos..."},          {3, "Search photos..."},           {4, "Search documents..."},
        {7, "Search remote contents..."}, {14, "Search music playlists..."}, {16, "Search artists..."},
        {18, "Search music albums..."},   {20, "Search genres..."},          {30, "Search photo slideshows..."},
        {31, "Search photo albums..."},   {32, "Search day taken..."},       {33, "Search video genres..."},
        {34, "Search video years..."},    {35, "Search video albums..."},    {37, "Search document albums..."},
        {2, "Search songs..."},           {99, "Search songs..."},
    };
    // Read before the first updateStrings call, so this is the text the screen starts with.
    EXPECT_EQ(search->searchTextField()->placeholder(), "Search by Title");
    for (const auto& [type, text] : cases) {
        root->setSearchContentType(type);
        search->updateStrings();
        EXPECT_EQ(search->searchTextField()->placeholder(), text) << type;
    }
}

// Both conditions are needed for the label: type 7 while scanning shows it, type 7 without
// scanning does not, and neither does type 1 while scanning.
TEST_F(VLSearchViewControllerTest, FolderSearchWhileIndexingShowsTheLabelInstead) {
    auto connection = VLPelloranConnectionManager::sharedInstance();
    struct Case {
        unsigned long type;
        bool scanning;
        bool labelShown;
    };
    const Case cases[] = {{7, true, true}, {7, false, false}, {1, true, false}};
    for (const auto& c : cases) {
        root->setSearchContentType(c.type);
        connection->setIsScanning(c.scanning);
        search->viewWillAppear(false);
        EXPECT_EQ(search->searchUnavailableLabel()->isHidden(), !c.labelShown) << c.type << c.scanning;
        EXPECT_EQ(search->searchTextField()->isHidden(), c.labelShown);
        // The button is hidden after the appearance in all three cases, even when the field is
        // visible.
        EXPECT_TRUE(search->searchButton()->isHidden());
        EXPECT_EQ(search->searchUnavailableLabel()->text(), "Indexing... search is not available");
    }
    // The scanning ends: the field and the button come back.
    root->setSearchContentType(7);
    connection->setIsScanning(true);
    search->viewWillAppear(false);
    // No further appearance follows, so the change of the flag must itself bring the controls
    // back.
    connection->setIsScanning(false);
    EXPECT_TRUE(search->searchUnavailableLabel()->isHidden());
    EXPECT_FALSE(search->searchTextField()->isHidden());
    EXPECT_FALSE(search->searchButton()->isHidden());
}

TEST_F(VLSearchViewControllerTest, FolderSearchWithoutAChosenPartitionAsksForOne) {
    auto a = VLFolderItem::folderItem(main());
    a->setUrl("/a");
    auto b = VLFolderItem::folderItem(main());
    b->setUrl("/b");
    // Two partitions with none chosen are what force the question; the same label that reports
    // indexing carries it.
    VLDataManager::sharedInstance()->addPartitionsFromArray({a, b});
    root->setSearchContentType(7);
    search->viewWillAppear(false);
    EXPECT_TRUE(search->inPartitionScreen());
    EXPECT_FALSE(search->searchUnavailableLabel()->isHidden());
    EXPECT_EQ(search->searchUnavailableLabel()->text(), "Please choose a partition in order to search remote content");
    // With one partition there is nothing to choose.
    VLDataManager::sharedInstance()->removeAllPartitions();
    VLDataManager::sharedInstance()->addPartitionsFromArray({a});
    // The partition state is read again at each appearance, so the change to a single partition
    // shows only after this call.
    search->viewWillAppear(false);
    EXPECT_FALSE(search->inPartitionScreen());
    EXPECT_TRUE(search->searchUnavailableLabel()->isHidden());
}

}  // namespace
