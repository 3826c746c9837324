// The list screens' data source: current source, counts, ranges and the
// row-to-item-number cache behind "x - y of N".
#include <gtest/gtest.h>

#include <functional>

#include "app/content/VLDataHelper.h"
#include "app/core/VLBaseItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/VLConstants.h"

namespace {

// Gives n consecutive integers beginning at from, so numbers(3, 2) is 2, 3, 4. With from set to
// the count of the items before it, a section's values equal positions in the whole list, counted
// from 0.
pf::Array numbers(int n, int from = 0) {
    pf::Array out;
    for (int i = from; i < from + n; ++i) out.emplace_back(i);
    return out;
}

// Builds the form setSections takes: one array under each section's key, and the titles under
// VLAlphaSortSectionsKey. The values run on across the border, so twoSections(2, 3) holds 0, 1 and
// then 2, 3, 4.
pf::Value twoSections(int a, int b) {
    pf::Dictionary d;
    d.set(VLSectionKey(0), numbers(a));
    d.set(VLSectionKey(1), numbers(b, a));
    d.set(VLAlphaSortSectionsKey, pf::Array{pf::Value("A"), pf::Value("B")});
    return pf::Value(std::move(d));
}

// Item numbers count from 1 and include both ends. A section begins on a new row even if the row
// before it is not full, yet its numbers go on from the section before: sections of 2 and 3 at 2
// per row give 1 - 2, then 3 - 4 and 5 - 5.
TEST(DataHelperTest, RowsOfItemsNumberedOverTheWholeList) {
    using N = VLDataHelper::ItemNumbers;
    struct Case {
        const char* name;
        pf::Value list;
        bool sections;
        long perRow;
        // Section, row and the numbers expected there.
        std::vector<std::tuple<long, long, N>> rows;
        // The cache holds one entry for a row, not for an item: 7 items at 3 per row make 3
        // entries.
        std::size_t entries;
    } cases[] = {
        {"7 items at 3 per row",
         pf::Value(numbers(7)),
         false,
         3,
         {{0, 0, N{1, 3}}, {0, 1, N{4, 6}}, {0, 2, N{7, 7}}},
         3},
        {"two sections at 2 per row",
         twoSections(2, 3),
         true,
         2,
         {{0, 0, N{1, 2}}, {1, 0, N{3, 4}}, {1, 1, N{5, 5}}},
         3},
        {"group size 0 is 1", pf::Value(numbers(3)), false, 0, {{0, 0, N{1, 1}}, {0, 2, N{3, 3}}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VLDataHelper h;
        if (c.sections) {
            h.setSections(c.list);
            h.setIsSectionEnabled(true);
        } else {
            h.setDataSource(c.list);
        }
        h.setNrOfItemsPerGroupUsedInIndexCache(c.perRow);
        // The rows are read only after this call, which works them out from the list and the group
        // size set above.
        h.recalculateIndexes();
        EXPECT_EQ(h.cachedIndexCount(), c.entries);
        for (const auto& [s, r, n] : c.rows) EXPECT_EQ(h.cachedRow(s, r), n) << s << "-" << r;
        // A group size of 0 is raised to 1, and the getter reports the raised value.
        EXPECT_EQ(h.nrOfItemsPerGroupUsedInIndexCache(), std::max(1L, c.perRow));
    }
    VLDataHelper h;
    h.setDataSource(pf::Value(numbers(7)));
    h.setNrOfItemsPerGroupUsedInIndexCache(3);
    h.recalculateIndexes();
    // The range joins the first number of the first row and the last number of the last one: 1 - 3
    // through 7 - 7 gives 1 - 7. The same question follows again, since a repeated answer must not
    // differ from the first.
    EXPECT_EQ(h.cachedIndexRangeFromSection(0, 0, 0, 2), (N{1, 7}));
    EXPECT_EQ(h.cachedIndexRangeFromSection(0, 0, 0, 2), (N{1, 7}));
    EXPECT_EQ(h.cachedIndexRangeFromSection(0, 5, 0, 9), (N{0, 0}));  // rows outside: 0 - 0 of 0
}

// Each page redoes the row numbers from the first section it changed: after
// every change, one helper kept from the start numbers every row as a helper
// given only the result does.
TEST(DataHelperTest, RowNumbersRedoneAfterEachChangeMatchThoseWorkedOutAfresh) {
    // Makes sections of the given sizes, titled A, B and so on. For {4, 3} the values are 0 to 3
    // and 4 to 6, because from carries the count of the sections already built.
    auto sectioned = [](std::vector<int> counts) {
        pf::Dictionary d;
        pf::Array titles;
        int from = 0;
        for (std::size_t s = 0; s < counts.size(); ++s) {
            d.set(VLSectionKey(s), numbers(counts[s], from));
            titles.emplace_back(std::string(1, static_cast<char>('A' + s)));
            from += counts[s];
        }
        d.set(VLAlphaSortSectionsKey, titles);
        return pf::Value(std::move(d));
    };
    // The order of the steps matters: for the kept helper each one is a change from the step
    // before, so moving or removing a step alters what its neighbours test.
    struct Step {
        const char* name;
        pf::Value list;
        bool sections;
        long perRow;
    } steps[] = {
        {"a first page", sectioned({4, 3}), true, 3},
        {"the last section grows past its part row", sectioned({4, 5}), true, 3},
        {"new sections after it", sectioned({4, 5, 2, 7}), true, 3},
        {"the same counts again", sectioned({4, 5, 2, 7}), true, 3},
        {"a middle section grows", sectioned({4, 6, 2, 7}), true, 3},
        {"the first section shrinks", sectioned({1, 6, 2, 7}), true, 3},
        {"sections go", sectioned({1, 6}), true, 3},
        {"another group size", sectioned({1, 6}), true, 2},
        {"one per row", sectioned({1, 6, 9}), true, 1},
        {"an empty section between", sectioned({1, 0, 9}), true, 1},
        {"one list", pf::Value(numbers(10)), false, 4},
        {"the list grows", pf::Value(numbers(13)), false, 4},
        {"the list shrinks to a part row", pf::Value(numbers(2)), false, 4},
        {"nothing", pf::Value(pf::Array{}), false, 4},
        {"sections again", sectioned({5, 5}), true, 4},
    };
    VLDataHelper kept;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        VLDataHelper fresh;
        // Both helpers get the same calls in the same order, so a difference can only come from
        // what the kept one still holds from earlier steps.
        for (VLDataHelper* h : {&kept, &fresh}) {
            h->setIsSectionEnabled(step.sections);
            if (step.sections) {
                h->setSections(step.list);
            } else {
                h->setDataSource(step.list);
                h->setSections(pf::Value());
            }
            h->setNrOfItemsPerGroupUsedInIndexCache(step.perRow);
            h->recalculateIndexes();
        }
        // Entries left over from a longer list would show here: going from 13 items to 2 at 4 per
        // row must bring the count from 4 down to 1.
        ASSERT_EQ(kept.cachedIndexCount(), fresh.cachedIndexCount());
        // Looks past the end on purpose, one section beyond the last and 12 rows where the longest
        // section has 9, so that rows which no longer exist are compared too.
        for (long s = 0; s < fresh.numberOfSections() + 1; ++s) {
            for (long r = 0; r < 12; ++r) EXPECT_EQ(kept.cachedRow(s, r), fresh.cachedRow(s, r)) << s << "-" << r;
        }
    }
}

TEST(DataHelperTest, CurrentSourceCountsAndRanges) {
    VLDataHelper h;
    // Sections are switched on before any are set: the helper still reports one section, with no
    // items in it.
    h.setIsSectionEnabled(true);
    EXPECT_EQ(h.numberOfSections(), 1);
    EXPECT_EQ(h.totalNumberOfDataSourceItems(), 0);
    EXPECT_FALSE(h.firstItemFromCurrentSource().hasValue());

    h.setDataSource(pf::Value(numbers(30)));
    h.setIsSectionEnabled(false);
    // The range is a start and a length. From 10 only 20 of the 30 items are left, so a length of
    // 50 is cut to 20 and the values end at 29.
    auto cut = h.currentDataSourceItemsWithRange(pf::Range(10, 50), 0);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), 20u);
    EXPECT_EQ(cut->front().integerValue(), 10);
    EXPECT_EQ(cut->back().integerValue(), 29);
    // A start equal to the count lies outside the list and gives no result at all, not an empty
    // array.
    EXPECT_FALSE(h.currentDataSourceItemsWithRange(pf::Range(30, 5), 0));

    // Sections whose last one is empty: the last item is in the last non-empty one.
    pf::Dictionary d;
    d.set(VLSectionKey(0), numbers(2));
    d.set(VLSectionKey(1), numbers(3, 2));
    d.set(VLSectionKey(2), pf::Array{});
    d.set(VLAlphaSortSectionsKey, pf::Array{pf::Value("A"), pf::Value("B"), pf::Value("C")});
    h.setSections(pf::Value(d));
    h.setIsSectionEnabled(true);
    EXPECT_EQ(h.numberOfSections(), 3);
    EXPECT_EQ(h.currentDataSourceNumberOfSections(), 3);
    EXPECT_EQ(h.currentDataSourceNumberOfRowsInSection(1), 3);
    EXPECT_EQ(h.totalNumberOfDataSourceItems(), 5);
    EXPECT_EQ(h.firstItemFromCurrentSource().integerValue(), 0);
    EXPECT_EQ(h.lastItemFromCurrentSource().integerValue(), 4);
    // The range counts within the section, not over the whole list: section 1 has 3 items, so 2
    // are left from position 1.
    EXPECT_EQ(h.currentDataSourceItemsWithRange(pf::Range(1, 9), 1)->size(), 2u);

    // Editing uses the editable copy, one section.
    h.setEditableDataSource(pf::Value(numbers(4)));
    // Editing takes precedence over sections, which are still switched on here.
    h.setIsEditing(true);
    EXPECT_EQ(h.currentDataSourceNumberOfSections(), 1);
    EXPECT_EQ(h.currentDataSourceNumberOfRowsInSection(0), 4);
    EXPECT_EQ(h.currentDataSource().count(), 4u);

    h.returnToDefaults();
    EXPECT_FALSE(h.isEditing());
    EXPECT_FALSE(h.isSectionEnabled());
    EXPECT_FALSE(h.dataSource().hasValue());
    EXPECT_EQ(h.cachedIndexCount(), 0u);
}

// The total is asked for every row's height, so it is kept between changes:
// each change of what the current source is must show at once, asked before
// and after it.
TEST(DataHelperTest, TheTotalFollowsEveryChangeOfTheCurrentSource) {
    VLDataHelper h;
    // The steps build on each other, and total is what the helper must report after all changes so
    // far. Hiding the sections gives 1, because the plain list was replaced by a single item while
    // the sections covered it.
    struct Step {
        const char* name;
        std::function<void(VLDataHelper&)> change;
        long total;
    } steps[] = {
        {"a plain list", [](VLDataHelper& d) { d.setDataSource(pf::Value(numbers(7))); }, 7},
        {"sections set, not shown", [](VLDataHelper& d) { d.setSections(twoSections(2, 3)); }, 7},
        {"sections shown", [](VLDataHelper& d) { d.setIsSectionEnabled(true); }, 5},
        {"longer sections", [](VLDataHelper& d) { d.setSections(twoSections(4, 6)); }, 10},
        {"the plain list changes under the sections", [](VLDataHelper& d) { d.setDataSource(pf::Value(numbers(1))); },
         10},
        {"an editable copy, not editing", [](VLDataHelper& d) { d.setEditableDataSource(pf::Value(numbers(3))); }, 10},
        {"editing", [](VLDataHelper& d) { d.setIsEditing(true); }, 3},
        {"the copy shrinks", [](VLDataHelper& d) { d.setEditableDataSource(pf::Value(numbers(2))); }, 2},
        {"editing ends", [](VLDataHelper& d) { d.setIsEditing(false); }, 10},
        {"sections hidden", [](VLDataHelper& d) { d.setIsSectionEnabled(false); }, 1},
        {"no sections", [](VLDataHelper& d) { d.setSections(pf::Value()); }, 1},
        {"back to defaults", [](VLDataHelper& d) { d.returnToDefaults(); }, 0},
        {"a list again", [](VLDataHelper& d) { d.setDataSource(pf::Value(numbers(4))); }, 4},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        (void)h.totalNumberOfDataSourceItems();
        // The total was asked just before this, so an outdated kept value would show in the first
        // check below. The second check covers the answer given when nothing has changed in
        // between.
        step.change(h);
        EXPECT_EQ(h.totalNumberOfDataSourceItems(), step.total);
        EXPECT_EQ(h.totalNumberOfDataSourceItems(), step.total);
    }
    // A listing the helper was given and its giver then extends (as a content
    // handler extends the one it handed out last) stays as it was given.
    pf::Value listing(numbers(5));
    h.setDataSource(listing);
    EXPECT_EQ(h.totalNumberOfDataSourceItems(), 5);
    listing.mutableArray()->push_back(pf::Value(5));
    EXPECT_EQ(h.totalNumberOfDataSourceItems(), 5);
    // The total may be a kept figure, so the list itself is counted as well.
    EXPECT_EQ(h.dataSource().count(), 5u);
}

}  // namespace
