#include "app/tablet/VLCollectionViewFlowLayout.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/CollectionView.h"

namespace {

// Sections of the given item counts, plain cells and headers.
class PinnedHeaderSource : public pf::CollectionViewDataSource {
public:
    explicit PinnedHeaderSource(std::vector<long> counts) : counts(std::move(counts)) {}
    long numberOfSectionsInCollectionView(const std::shared_ptr<pf::CollectionView>&) override {
        return static_cast<long>(counts.size());
    }
    long numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>&, long section) override {
        return counts[static_cast<std::size_t>(section)];
    }
    std::shared_ptr<pf::CollectionViewCell> cellForItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& cv,
                                                                   const pf::IndexPath& p) override {
        return cv->dequeueReusableCellWithReuseIdentifier("c", p);
    }
    std::shared_ptr<pf::CollectionReusableView> viewForSupplementaryElementOfKind(
        const std::shared_ptr<pf::CollectionView>& cv, const std::string& kind, const pf::IndexPath& p) override {
        return cv->dequeueReusableSupplementaryViewOfKind(kind, "h", p);
    }
    std::vector<long> counts;
};

class VLCollectionViewFlowLayoutTest : public ::testing::Test {
protected:
    // Rows of one 100-point item (a 100-wide view), 10 apart, a 30-point header per section.
    void make(std::vector<long> counts) {
        layout = VLCollectionViewFlowLayout::create();
        layout->setItemSize({100, 100});
        layout->setMinimumLineSpacing(10);
        layout->setHeaderReferenceSize({100, 30});
        source = std::make_shared<PinnedHeaderSource>(std::move(counts));
        view = pf::CollectionView::create({0, 0, 100, 300}, layout);
        view->registerClassForCellWithReuseIdentifier<pf::CollectionViewCell>("c");
        view->registerClassForSupplementaryViewOfKind<pf::CollectionReusableView>(
            pf::kCollectionElementKindSectionHeader, "h");
        view->setDataSource(source);
        view->reloadData();
        view->layoutSubviews();
    }
    std::vector<pf::CollectionViewLayoutAttributesPtr> headersAt(double offsetY) {
        view->setContentOffset({0, offsetY});
        layout->prepareIfNeeded();
        std::vector<pf::CollectionViewLayoutAttributesPtr> headers;
        for (const auto& a : layout->layoutAttributesForElementsInRect({0, offsetY, 100, 300})) {
            if (a->representedElementKind() == pf::kCollectionElementKindSectionHeader) headers.push_back(a);
        }
        return headers;
    }
    static pf::CollectionViewLayoutAttributesPtr headerOf(const std::vector<pf::CollectionViewLayoutAttributesPtr>& all,
                                                          long section) {
        for (const auto& a : all) {
            if (a->indexPath().section == section) return a;
        }
        return nullptr;
    }

    std::shared_ptr<VLCollectionViewFlowLayout> layout;
    std::shared_ptr<PinnedHeaderSource> source;
    std::shared_ptr<pf::CollectionView> view;
};

TEST_F(VLCollectionViewFlowLayoutTest, HeaderSitsOnePointAboveTheVisibleTopAndOverTheCells) {
    // Section 0: header 0-30, items at 30, 140, 250, 360, 470 (bottom 570); section 1 starts at 570.
    make({5, 5});
    struct Case {
        double offset;
        double headerY;
    };
    const Case cases[] = {
        {0, -1},                 // at its natural place: one point up
        {100, 99},               // scrolled: pinned at the top, one point up
        {300, 299}, {530, 529},  // the section's last item ends at 570: a header may reach no lower than 540
        {560, 539},              // pushed up by the section's end, less 1
    };
    for (const auto& c : cases) {
        auto header = headerOf(headersAt(c.offset), 0);
        ASSERT_TRUE(header) << c.offset;
        EXPECT_DOUBLE_EQ(header->frame().origin.y, c.headerY) << c.offset;
        EXPECT_DOUBLE_EQ(header->frame().size.height, 30);
        EXPECT_EQ(header->zIndex(), 1024);
    }
}

TEST_F(VLCollectionViewFlowLayoutTest, HeaderOfASectionWhoseHeaderScrolledAwayIsAdded) {
    make({5, 5});
    // At 300 only items of section 0 meet the rect; its own header left it long ago.
    auto headers = headersAt(300);
    EXPECT_TRUE(headerOf(headers, 0));
    // The next section's header is at its place when the section is below the top.
    auto next = headerOf(headersAt(400), 1);
    ASSERT_TRUE(next);
    EXPECT_DOUBLE_EQ(next->frame().origin.y, 570 - 1);
}

TEST_F(VLCollectionViewFlowLayoutTest, LayoutOwnAttributesAreLeftAlone) {
    make({5});
    (void)headersAt(200);
    auto own = layout->layoutAttributesForSupplementaryViewOfKind(pf::kCollectionElementKindSectionHeader,
                                                                  pf::IndexPath{0, 0});
    ASSERT_TRUE(own);
    EXPECT_DOUBLE_EQ(own->frame().origin.y, 0);
    EXPECT_EQ(own->zIndex(), 0);
    EXPECT_TRUE(layout->shouldInvalidateLayoutForBoundsChange({0, 10, 100, 300}));
}

}  // namespace
