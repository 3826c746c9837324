// The photo-library screens' base: the preheated window of the caching image
// manager (read from its log), the cell sizes per device and layout, the
// per-screen settings and the pinned section headers.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/content/VLDisplayProxy.h"
#include "app/moments/VLMediaLibraryBase.h"
#include "app/moments/VLMediaLibraryFlowLayout.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/ui/Device.h"
#include "platform/ui/UITestDriver.h"
#include "support/TestSupport.h"

namespace {

/// A base screen over sections of plain assets.
class SectionsScreen : public VLMediaLibraryBase {
public:
    explicit SectionsScreen(std::vector<long> counts) : counts_(std::move(counts)) {
        setUserDefaultsKeys("test.layout", "test.sorting", "test.order");
    }
    long numberOfSectionsInCollectionView(const std::shared_ptr<pf::CollectionView>&) override {
        return static_cast<long>(counts_.size());
    }
    long numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>&, long section) override {
        return counts_[static_cast<std::size_t>(section)];
    }
    std::optional<pf::Size> referenceSizeForHeaderInSection(const std::shared_ptr<pf::CollectionView>&,
                                                            const std::shared_ptr<pf::CollectionViewLayout>&,
                                                            long) override {
        return header;
    }
    pf::Size header{0, 0};

private:
    std::vector<long> counts_;
};

class MediaLibraryBaseTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        previousClock_ = pf::Clock::currentShared();
        pf::UITestDriver::reset();
        pf::AssetsLibrary::reset();
    }
    void TearDown() override {
        screen.reset();
        pf::UITestDriver::reset();
        pf::Clock::setCurrent(previousClock_);
        pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
        pf::AssetsLibrary::reset();
    }
    /// A screen of these sections in the key window, its assets the first `assets` of the camera roll.
    std::shared_ptr<SectionsScreen> show(std::vector<long> counts, long assets) {
        for (long i = 0; i < assets; ++i) pf::AssetsLibrary::addSavedPhoto(pf::Data{1});
        screen = std::make_shared<SectionsScreen>(std::move(counts));
        pf::UITestDriver::showRoot(screen);
        pf::UITestDriver::runUntilIdle();
        screen->setAssetsFetchResults(pf::AssetCollection::fetchAssetsWithOptions());
        screen->resetCachedAssets();
        screen->imageManager()->clearCachingLog();
        screen->collectionView()->layoutIfNeeded();
        return screen;
    }
    /// The assets at the item indexes of the cells laid out in a rect.
    std::vector<pf::AssetPtr> assetsIn(const pf::Rect& rect) const {
        std::vector<pf::AssetPtr> found;
        for (const auto& a : screen->collectionViewLayout()->layoutAttributesForElementsInRect(rect))
            found.push_back(
                screen->assetsFetchResults()->objectAtIndex(static_cast<std::size_t>(a->indexPath().item())));
        return found;
    }
    static std::vector<pf::AssetPtr> sorted(std::vector<pf::AssetPtr> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    std::shared_ptr<SectionsScreen> screen;
    std::shared_ptr<pf::Clock> previousClock_;
};

TEST(MediaLibraryRectDifference, BandsThatEnterAndLeave) {
    struct Case {
        const char* what;
        pf::Rect before, after;
        std::vector<pf::Rect> added, removed;
    };
    const std::vector<Case> cases = {
        {"down", {0, 0, 320, 300}, {0, 100, 320, 300}, {{0, 300, 320, 100}}, {{0, 0, 320, 100}}},
        {"up", {0, 100, 320, 300}, {0, 0, 320, 300}, {{0, 0, 320, 100}}, {{0, 300, 320, 100}}},
        {"grown both ways", {0, 100, 320, 100}, {0, 50, 320, 200}, {{0, 200, 320, 50}, {0, 50, 320, 50}}, {}},
        {"shrunk both ways", {0, 50, 320, 200}, {0, 100, 320, 100}, {}, {{0, 200, 320, 50}, {0, 50, 320, 50}}},
        {"disjoint", {0, 0, 320, 100}, {0, 500, 320, 100}, {{0, 500, 320, 100}}, {{0, 0, 320, 100}}},
        {"from the zero rectangle", pf::kRectZero, {0, -240, 320, 1440}, {{0, -240, 320, 1440}}, {pf::kRectZero}},
        // The bands take the new area's x and width.
        {"narrower", {0, 0, 320, 300}, {10, 100, 200, 300}, {{10, 300, 200, 100}}, {{10, 0, 200, 100}}},
    };
    for (const auto& c : cases) {
        const auto d = VLMediaLibraryDifferenceOfRects(c.before, c.after);
        EXPECT_EQ(d.added, c.added) << c.what;
        EXPECT_EQ(d.removed, c.removed) << c.what;
    }
}

TEST_F(MediaLibraryBaseTest, AResetAddsTheWholeAreaAndOnlyMovesOfMoreThanAThirdChangeIt) {
    auto s = show({600}, 600);
    const pf::Rect bounds = s->collectionView()->bounds();
    const double h = bounds.height();
    ASSERT_GT(h, 0);
    s->updateCachedAssets();
    auto log = s->imageManager()->cachingLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, pf::ImageCachingCall::Kind::Start);
    EXPECT_EQ(log[0].targetSize, (pf::Size{100, 100}));
    EXPECT_EQ(log[0].contentMode, pf::ImageContentMode::AspectFill);
    const pf::Rect area = bounds.insetBy(0, -h / 2);
    EXPECT_EQ(s->previousPreheatRect(), area);
    EXPECT_EQ(sorted(log[0].assets), sorted(assetsIn(area)));
    EXPECT_FALSE(log[0].assets.empty());
    EXPECT_EQ(log[1].kind, pf::ImageCachingCall::Kind::Stop);
    EXPECT_TRUE(log[1].assets.empty()) << "nothing in the zero rectangle";

    // Less than a third of the height changes nothing; scrolling calls the update.
    s->imageManager()->clearCachingLog();
    s->collectionView()->setContentOffset({0, h / 3 - 1});
    EXPECT_TRUE(s->imageManager()->cachingLog().empty());
    EXPECT_EQ(s->previousPreheatRect(), area);

    // A whole height down: the band below enters, the band above leaves.
    s->collectionView()->setContentOffset({0, h});
    log = s->imageManager()->cachingLog();
    ASSERT_EQ(log.size(), 2u);
    const pf::Rect moved = s->collectionView()->bounds().insetBy(0, -h / 2);
    EXPECT_EQ(s->previousPreheatRect(), moved);
    EXPECT_EQ(sorted(log[0].assets), sorted(assetsIn({moved.minX(), area.maxY(), moved.width(), h})));
    EXPECT_EQ(sorted(log[1].assets), sorted(assetsIn({moved.minX(), area.minY(), moved.width(), h})));
    EXPECT_FALSE(log[0].assets.empty());
    EXPECT_FALSE(log[1].assets.empty());

    // A memory warning stops everything and starts over from the zero rectangle.
    s->didReceiveMemoryWarning();
    EXPECT_EQ(s->imageManager()->cachingLog().back().kind, pf::ImageCachingCall::Kind::StopAll);
    EXPECT_EQ(s->previousPreheatRect(), pf::kRectZero);
}

TEST_F(MediaLibraryBaseTest, IndexPathsPastTheAssetsAreSkippedAndTooManyYieldNone) {
    auto s = show({30}, 3);
    const auto at = [](long item) { return pf::IndexPath::indexPathForItem(item, 0); };
    EXPECT_EQ(s->assetsAtIndexPaths({at(0), at(2)}).size(), 2u);
    EXPECT_EQ(s->assetsAtIndexPaths({at(0), at(7)}).size(), 1u) << "past the end skipped";
    EXPECT_TRUE(s->assetsAtIndexPaths({at(0), at(1), at(2), at(3)}).empty()) << "more paths than assets";
    // So a screen of 30 cells over 3 assets caches nothing.
    s->updateCachedAssets();
    for (const auto& call : s->imageManager()->cachingLog()) EXPECT_TRUE(call.assets.empty());
}

TEST_F(MediaLibraryBaseTest, CellSizesSpacingAndInsetsPerDeviceAndLayout) {
    auto s = show({1}, 0);
    const auto cv = s->collectionView();
    const double width = cv->bounds().width();
    struct Case {
        pf::UserInterfaceIdiom idiom;
        bool list;
        pf::Size size;
        double spacing;
        pf::EdgeInsets insets;
    };
    for (const Case& c : {Case{pf::UserInterfaceIdiom::Phone, false, {100, 144}, 4, {1, 4, 1, 4}},
                          Case{pf::UserInterfaceIdiom::Pad, false, {140, 200}, 4, {1, 4, 1, 4}},
                          Case{pf::UserInterfaceIdiom::Phone, true, {width - 2, 60}, 1, {0, 1, 1, 1}},
                          Case{pf::UserInterfaceIdiom::Pad, true, {width - 2, 70}, 1, {0, 1, 1, 1}},
                          Case{pf::UserInterfaceIdiom::Unspecified, false, {100, 144}, 4, {1, 4, 1, 4}}}) {
        pf::Device::currentDevice()->setUserInterfaceIdiom(c.idiom);
        s->setListLayout(c.list);
        EXPECT_EQ(s->sizeForItemAtIndexPath(cv, s->collectionViewLayout(), {0, 0}), c.size);
        EXPECT_EQ(s->minimumLineSpacingForSectionAtIndex(cv, s->collectionViewLayout(), 0), c.spacing);
        EXPECT_EQ(s->insetForSectionAtIndex(cv, s->collectionViewLayout(), 0), c.insets);
    }
}

TEST_F(MediaLibraryBaseTest, SettingsLiveUnderTheScreensKeysAndAFreshInstallIsAGrid) {
    auto s = show({1}, 0);
    auto defaults = pf::UserDefaults::standardUserDefaults();
    EXPECT_FALSE(s->listLayout());
    EXPECT_EQ(s->displayProxy()->listStyle(), VLListStyleThumbnails);
    EXPECT_EQ(s->sortingType(), 0u);
    EXPECT_FALSE(s->sortingOrder());

    s->setListLayout(true);
    EXPECT_TRUE(defaults->boolForKey("test.layout"));
    EXPECT_EQ(s->displayProxy()->listStyle(), VLListStyleList);
    defaults->setBool(false, "test.layout");
    EXPECT_FALSE(s->listLayout()) << "read on every access";
    EXPECT_EQ(s->displayProxy()->listStyle(), VLListStyleThumbnails);

    s->setSortingOrder(true);
    EXPECT_TRUE(defaults->boolForKey("test.order"));
    EXPECT_EQ(s->displayProxy()->contentOrderMode(), 1);
    s->setSortingOrder(false);
    EXPECT_EQ(s->displayProxy()->contentOrderMode(), 2);
    s->setSortingType(1);
    EXPECT_EQ(defaults->integerForKey("test.sorting"), 1);

    // The display proxy's list style choice comes back through the layout look.
    s->displayProxy()->setListStylePerformPersistListStyle(VLListStyleList, false);
    s->updateLayoutSpecificLook();
    EXPECT_TRUE(s->listLayout());
}

TEST_F(MediaLibraryBaseTest, HeadersPinAtTheTopAndStopAtTheirSectionsEnd) {
    auto s = show({1, 40, 40}, 0);
    s->header = {0, 30};
    s->collectionViewLayout()->invalidateLayout();
    s->collectionView()->layoutIfNeeded();
    auto layout = s->collectionViewLayout();
    const auto headerOf = [&](long section) -> pf::CollectionViewLayoutAttributesPtr {
        for (const auto& a : layout->layoutAttributesForElementsInRect(s->collectionView()->bounds()))
            if (a->representedElementKind() == pf::kCollectionElementKindSectionHeader &&
                a->indexPath().section == section)
                return a;
        return nullptr;
    };
    const auto itemFrame = [&](long item, long section) {
        return layout->layoutAttributesForItemAtIndexPath(pf::IndexPath::indexPathForItem(item, section))->frame();
    };
    // Unscrolled: a header sits just above its first item.
    auto first = headerOf(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->zIndex(), kVLMediaLibraryPinnedHeaderZIndex);
    // The one-item section pins its header against that item's bottom.
    EXPECT_DOUBLE_EQ(first->frame().minY(),
                     std::min(0.0 + std::max(0.0, itemFrame(0, 0).minY() - 30), itemFrame(0, 0).maxY() - 30) - 1);

    // Scrolled into section 1: its header stays at the top of the visible area although its own place is above.
    const pf::Rect firstOfSection = itemFrame(0, 1);
    const double into = firstOfSection.minY() + 200;
    s->collectionView()->setContentOffset({0, into});
    s->collectionView()->layoutIfNeeded();
    auto pinned = headerOf(1);
    ASSERT_TRUE(pinned) << "added although its own place is off the rect";
    EXPECT_DOUBLE_EQ(pinned->frame().minY(), into - 1);
    EXPECT_GE(pinned->frame().minY() + 1, s->collectionView()->contentOffset().y) << "never above the offset";
    // Near the section's end it is pushed up by the last item.
    const pf::Rect last = itemFrame(39, 1);
    s->collectionView()->setContentOffset({0, last.maxY() - 10});
    s->collectionView()->layoutIfNeeded();
    std::optional<double> y;
    for (const auto& a : layout->layoutAttributesForElementsInRect({0, last.maxY() - 40, 320, 400}))
        if (a->representedElementKind() == pf::kCollectionElementKindSectionHeader && a->indexPath().section == 1)
            y = a->frame().minY();
    ASSERT_TRUE(y);
    EXPECT_DOUBLE_EQ(*y, last.maxY() - 30 - 1);
    EXPECT_TRUE(layout->shouldInvalidateLayoutForBoundsChange({0, 1, 320, 480}));
}

TEST_F(MediaLibraryBaseTest, AScrollKeepsTheCellsGeometryAndOtherChangesRemakeIt) {
    auto s = show({1, 40}, 0);
    s->header = {0, 30};
    auto layout = s->collectionViewLayout();
    layout->invalidateLayout();
    s->collectionView()->layoutIfNeeded();
    const auto at = pf::IndexPath::indexPathForItem(5, 1);
    auto before = layout->layoutAttributesForItemAtIndexPath(at);
    ASSERT_TRUE(before);
    s->collectionView()->setContentOffset({0, 300});
    s->collectionView()->layoutIfNeeded();
    EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath(at), before) << "a scroll keeps the geometry";
    // Another header height: the invalidation remakes it, also when a scroll follows.
    s->header = {0, 50};
    layout->invalidateLayout();
    s->collectionView()->setContentOffset({0, 310});
    s->collectionView()->layoutIfNeeded();
    auto after = layout->layoutAttributesForItemAtIndexPath(at);
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_DOUBLE_EQ(after->frame().minY() - before->frame().minY(), 40) << "two headers 20 taller";
    // A new width remakes it too.
    pf::Rect frame = s->collectionView()->frame();
    frame.size.width -= 100;
    s->collectionView()->setFrame(frame);
    s->collectionView()->layoutIfNeeded();
    EXPECT_NE(layout->layoutAttributesForItemAtIndexPath(at), after);
}

}  // namespace
