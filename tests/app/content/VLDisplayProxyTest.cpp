// A screen's display settings: the defaults per content type and device,
// the user's choices stored per type and read back after the settings file
// is opened again, and what the screen is told.

#include "app/content/VLDisplayProxy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/content/ContentTestSupport.h"
#include "app/core/VLContentTypes.h"
#include "app/toolkit/VLControllerQueryServices.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Analytics.h"
#include "support/app/ServiceSeamDoubles.h"

namespace {

using Pairs = std::set<std::pair<long, long>>;  // (order mode, criterion)

/// Sorting gates answered from tables of (mode, criterion).
class SortGates : public contenttest::FakeGates {
public:
    Pairs photos{{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    Pairs videos{{1, 1}, {2, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}, {1, 4}, {2, 4}};
    Pairs documents{{1, 1}, {2, 1}};
    bool isPhotoSortingSupported(long m, long c) const override { return photos.count({m, c}) != 0; }
    bool isVideoSortingSupported(long m, long c) const override { return videos.count({m, c}) != 0; }
    bool isDocumentsSortingSupported(long m, long c) const override { return documents.count({m, c}) != 0; }
    bool isVideoYearsSortingSupported(long) const override { return true; }
};

class KindConnection : public contenttest::FakeConnection {
public:
    bool brisola = false;
    bool isBrisolaDevice() const override { return brisola; }
};

class RevisionServices : public contenttest::FakeContentServices {
public:
    std::set<std::string> revisions;  // "api rev"
    bool isRevisionOfAPI(const std::string& api, const std::string& revision) const override {
        return revisions.count(api + " " + revision) != 0;
    }
};

/// The messages a screen receives, in order.
class RecordingScreen : public VLDataDisplayHandler {
public:
    std::vector<std::string> calls;
    void updateTitle() override { calls.push_back("title"); }
    void refreshView() override { calls.push_back("refresh"); }
    void updateIndexing() override { calls.push_back("indexing"); }
    void updateLayoutSpecificLook() override { calls.push_back("layout"); }
    void reloadDisplayData() override { calls.push_back("reload"); }
};

class DisplayProxyTest : public contenttest::ContentTest {
protected:
    void SetUp() override {
        contenttest::ContentTest::SetUp();
        sortGates = std::make_shared<SortGates>();
        kind = std::make_shared<KindConnection>();
        revisions = std::make_shared<RevisionServices>();
        VLWebServiceFeatureGatesProvider::setCurrent(sortGates);
        VLWebServiceConnectionProvider::setCurrent(kind);
        VLContentServicesProvider::setCurrent(revisions);
        screen = std::make_shared<RecordingScreen>();
    }

    std::shared_ptr<VLDisplayProxy> open(unsigned long type) {
        auto proxy = VLDisplayProxy::create();
        proxy->setContentType(type);
        proxy->setDisplayProxyDelegate(screen);
        return proxy;
    }
    static long storedInteger(const std::string& key) {
        return pf::UserDefaults::standardUserDefaults()->integerForKey(key);
    }
    /// The settings file as a new launch finds it: written out, then read by
    /// a process-wide store that starts from the file alone.
    void restartDefaults() {
        auto defaults = pf::UserDefaults::standardUserDefaults();
        ASSERT_TRUE(defaults->synchronize());
        std::string relative = std::filesystem::relative(defaults->filePath(), pf::Home::root()).string();
        nextHome = std::make_unique<pftest::TempHome>();
        std::filesystem::path target = std::filesystem::path(nextHome->path()) / relative;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(defaults->filePath(), target);
        ASSERT_NE(pf::UserDefaults::standardUserDefaults(), defaults);
    }

    std::shared_ptr<SortGates> sortGates;
    std::shared_ptr<KindConnection> kind;
    std::shared_ptr<RevisionServices> revisions;
    std::shared_ptr<RecordingScreen> screen;
    std::unique_ptr<pftest::TempHome> nextHome;
};

TEST_F(DisplayProxyTest, DefaultsPerContentTypeWithNothingStored) {
    struct Case {
        unsigned long type;
        long criterion, mode, style;
        unsigned long filter;
    };
    const Case cases[] = {
        {3, 2, 2, 1, 3},   // photos: date, descending, thumbnails
        {4, 1, 1, 2, 4},   // documents: title, ascending, list
        {12, 1, 1, 1, 1},  // recents: filtered to videos
        {1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        auto proxy = open(c.type);
        EXPECT_EQ(proxy->contentOrderCriteria(), c.criterion) << c.type;
        EXPECT_EQ(proxy->contentOrderMode(), c.mode) << c.type;
        EXPECT_EQ(proxy->listStyle(), c.style) << c.type;
        EXPECT_EQ(proxy->filteringContentType(), c.filter) << c.type;
    }
    EXPECT_EQ(screen->calls, std::vector<std::string>{});
}

TEST_F(DisplayProxyTest, DefaultCriterionOfDetailListsDependsOnTheDeviceKindAndApi) {
    struct Case {
        unsigned long type;
        const char* revision;
        bool brisola;
        long criterion;
    };
    const Case cases[] = {
        {17, "getArtistDetail.psp 2", false, 5},
        {17, "", false, 1},
        {17, "", true, 5},
        {19, "getAlbumDetail.psp 2", false, 5},
        {19, "getAlbumDetail.psp 1", false, 1},
        {21, "getGenreDetail.psp 1", false, 5},
        {21, "", true, 5},
        {36, "", false, 6},
        {15, "", false, 7},
        {42, "", false, 7},
        {44, "", false, 2},
        {7, "", true, 1},
    };
    for (const Case& c : cases) {
        revisions->revisions = {c.revision};
        kind->brisola = c.brisola;
        EXPECT_EQ(defaultOrderCriteriaForContentType(c.type), c.criterion) << c.type << " " << c.revision;
    }
}

TEST_F(DisplayProxyTest, ChoicesAreStoredPerTypeAndReadBackAfterARestart) {
    auto photos = open(3);
    photos->setupDefaultsForOrderCriteria(1);  // "Title"
    EXPECT_EQ(photos->contentOrderCriteria(), 1);
    EXPECT_EQ(photos->contentOrderMode(), 1);
    photos->setListStylePerformUpdateCalls(2, true);
    auto videos = open(1);
    videos->setFilteringContentType(34, true);  // by year
    EXPECT_EQ(videos->contentOrderMode(), 2);
    EXPECT_EQ(storedInteger("VLContentMovie-VLFilterType"), 34);

    restartDefaults();
    auto again = open(3);
    EXPECT_EQ(again->contentOrderCriteria(), 1) << "a stored Title is kept";
    EXPECT_EQ(again->contentOrderMode(), 1);
    EXPECT_EQ(again->listStyle(), 2);
    auto videosAgain = open(1);
    EXPECT_EQ(videosAgain->filteringContentType(), 34u);
    EXPECT_EQ(videosAgain->contentOrderMode(), 2);
}

TEST_F(DisplayProxyTest, PickingTheCurrentCriterionFlipsTheDirectionAndStoresIt) {
    auto photos = open(3);
    screen->calls.clear();
    photos->setupDefaultsForOrderCriteria(2);
    EXPECT_EQ(photos->contentOrderMode(), 1);
    EXPECT_EQ(storedInteger(orderModeKeyForContentType(3)), 1);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"indexing", "refresh"}));
    photos->setupDefaultsForOrderCriteria(2);
    EXPECT_EQ(photos->contentOrderMode(), 2);
}

TEST_F(DisplayProxyTest, ANewCriterionStartsInItsPreferredDirection) {
    auto videos = open(1);
    videos->setupDefaultsForOrderCriteria(3);  // size
    EXPECT_EQ(videos->contentOrderCriteria(), 3);
    EXPECT_EQ(videos->contentOrderMode(), 2);
    videos->setupDefaultsForOrderCriteria(4);  // type
    EXPECT_EQ(videos->contentOrderCriteria(), 4);
    EXPECT_EQ(videos->contentOrderMode(), 1);
    EXPECT_EQ(storedInteger(orderCriteriaKeyForContentType(1)), 4);
    EXPECT_EQ(videos->preferredOrderModeForCriteria(6), 2);
    EXPECT_EQ(videos->preferredOrderModeForCriteria(5), 1);
}

TEST_F(DisplayProxyTest, AnUnavailableCriterionIsIgnoredAndAOneWayOneIsReversed) {
    sortGates->videos = {{1, 1}, {2, 1}, {1, 3}};
    auto videos = open(1);
    screen->calls.clear();
    videos->setupDefaultsForOrderCriteria(4);  // not sortable at all
    EXPECT_EQ(videos->contentOrderCriteria(), 1);
    EXPECT_EQ(videos->contentOrderMode(), 1);
    EXPECT_TRUE(screen->calls.empty());
    videos->setupDefaultsForOrderCriteria(3);  // size: descending preferred, only ascending sorts
    EXPECT_EQ(videos->contentOrderCriteria(), 3);
    EXPECT_EQ(videos->contentOrderMode(), 1);
    EXPECT_EQ(storedInteger(orderModeKeyForContentType(1)), 1);
    // The playlist's own order is always accepted.
    videos->setContentOrderCriteria(7, false);
    EXPECT_EQ(videos->contentOrderCriteria(), 7);
}

TEST_F(DisplayProxyTest, TypesWithoutANameShareTheirKeysAndSearchLoadsNothing) {
    EXPECT_EQ(listStyleKeyForContentType(5), "-VLListStyle");
    EXPECT_EQ(filterKeyForContentType(36 + 64), "-VLFilterType");
    EXPECT_EQ(orderModeKeyForContentType(3), "VLContentPicture-VLOrderType");
    open(5)->setListStyle(2);
    EXPECT_EQ(open(6)->listStyle(), 2);

    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setInteger(2, listStyleKeyForContentType(13));
    defaults->setInteger(3, orderCriteriaKeyForContentType(13));
    auto search = open(13);
    EXPECT_EQ(search->listStyle(), 1);
    EXPECT_EQ(search->contentOrderCriteria(), 1);
}

TEST_F(DisplayProxyTest, AStoredValueOfTheWrongTypeGivesTheDefault) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setObject(pf::Array{pf::Value(2)}, listStyleKeyForContentType(4));
    defaults->setObject(pf::Value("by title"), orderCriteriaKeyForContentType(4));
    defaults->setObject(pf::Dictionary{{"mode", 2}}, orderModeKeyForContentType(4));
    defaults->setObject(pf::Value(99), filterKeyForContentType(4));
    defaults->setInteger(2, listStyleKeyForContentType(3));
    auto documents = open(4);
    EXPECT_EQ(documents->listStyle(), 2);
    EXPECT_EQ(documents->contentOrderCriteria(), 1);
    EXPECT_EQ(documents->contentOrderMode(), 1);
    EXPECT_EQ(documents->filteringContentType(), 4u);
    EXPECT_EQ(open(3)->listStyle(), 2) << "another type's setting is kept";
}

TEST_F(DisplayProxyTest, AStyleChangeFromTheStoreReLaysOutTheScreen) {
    auto proxy = open(3);
    pf::UserDefaults::standardUserDefaults()->setInteger(2, listStyleKeyForContentType(3));
    screen->calls.clear();
    proxy->loadStyleDefaults(true);
    EXPECT_EQ(proxy->listStyle(), 2);
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"layout", "reload"}));
    proxy->setListStylePerformPersistListStyle(1, false);
    EXPECT_EQ(storedInteger(listStyleKeyForContentType(3)), 2);
}

/// A content screen that is a view controller.
class ContentScreen : public pf::ViewController, public RecordingScreen {};

class RecentScreens : public NullControllerQueryServices {
public:
    std::shared_ptr<pf::AnalyticsTracker> tracker = std::make_shared<pf::AnalyticsTracker>("UA-test");
    long activeControllerType() const override { return 8; }  // the recents list
    std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const override { return tracker; }
};

TEST_F(DisplayProxyTest, AFilterChangeOnAScreenReportsTheFilteredScreen) {
    pf::Analytics::reset();
    auto analytics = std::make_shared<RecentScreens>();
    VLControllerQueryServicesProvider::setCurrent(analytics);
    auto recents = open(12);
    auto contentScreen = std::make_shared<ContentScreen>();
    recents->setDisplayProxyDelegate(contentScreen);
    recents->setFilteringContentType(3, true);
    EXPECT_EQ(contentScreen->calls, (std::vector<std::string>{"indexing", "title", "refresh"}));
    EXPECT_EQ(storedInteger(filterKeyForContentType(12)), 3);
    auto hits = analytics->tracker->sentHits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].field(pf::kAnalyticsScreenName), "Recent Photo");
    // A screen that is no view controller sends nothing.
    recents->setDisplayProxyDelegate(screen);
    recents->setFilteringContentType(1, true);
    EXPECT_EQ(analytics->tracker->sentHits().size(), 1u);
    VLControllerQueryServicesProvider::setCurrent(nullptr);
    pf::Analytics::reset();
}

}  // namespace
