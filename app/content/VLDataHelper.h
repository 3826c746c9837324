#pragma once

// The data source of one list screen: the plain list, the alphabetical
// sections or, while editing, an editable copy; and a cache that turns a
// table row into the numbers of the items it shows (for "x - y of N").
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Range.h"
#include "platform/foundation/Value.h"

class VLDataHelper {
public:
    /// The 1-based numbers of the first and last item of a row, or of a span of rows.
    struct ItemNumbers {
        long first = 0;
        long last = 0;
        bool operator==(const ItemNumbers&) const = default;
    };

    VLDataHelper() = default;

    // The lists (array values of items; sections: the handler's dictionary).
    const pf::Value& dataSource() const { return dataSource_; }
    void setDataSource(pf::Value value) {
        dataSource_ = std::move(value);
        total_ = -1;
    }
    const pf::Value& editableDataSource() const { return editableDataSource_; }
    void setEditableDataSource(pf::Value value) {
        editableDataSource_ = std::move(value);
        total_ = -1;
    }
    const pf::Value& sections() const { return sections_; }
    void setSections(pf::Value value) {
        sections_ = std::move(value);
        total_ = -1;
    }
    long allCount() const { return allCount_; }
    void setAllCount(long value) { allCount_ = value; }
    bool isEditing() const { return isEditing_; }
    void setIsEditing(bool value) {
        isEditing_ = value;
        total_ = -1;
    }
    bool isSectionEnabled() const { return isSectionEnabled_; }
    void setIsSectionEnabled(bool value) {
        isSectionEnabled_ = value;
        total_ = -1;
    }
    long nrOfItemsPerGroupUsedInIndexCache() const { return nrOfItemsPerGroup_; }
    void setNrOfItemsPerGroupUsedInIndexCache(long value) { nrOfItemsPerGroup_ = value; }

    const pf::Value& currentDataSource() const;
    /// The section titles, or none.
    const pf::Array* sectionKeys() const;
    long numberOfSections() const;
    const pf::Array* sectionItems(long section) const;
    /// The value holding a section's items (none when there is no such section).
    const pf::Value& sectionValue(long section) const;
    long numberOfRowsInSection(long section) const;
    long currentDataSourceNumberOfSections() const;
    long currentDataSourceNumberOfRowsInSection(long section) const;
    pf::Value firstItemFromCurrentSource() const;
    pf::Value lastItemFromCurrentSource() const;
    long totalNumberOfDataSourceItems() const;
    /// The aggregate entries (albums, genres, years... leading a listing) among the items.
    long aggregateItemCount() const;
    /// The status text's numbers and total counted over the listing's own
    /// items: the aggregate tiles before them are not items of what it lists.
    ItemNumbers withoutAggregateItems(ItemNumbers numbers, long* total) const;
    /// The items of the range (cut at the end); none when it starts past the end.
    std::optional<pf::Array> currentDataSourceItemsWithRange(pf::Range range, long section) const;
    pf::Value itemForSection(long section, long index) const;
    pf::Value itemForIndex(long index) const;
    pf::Value currentDataSourceItemForSection(long section, long index) const;
    std::optional<std::string> firstItemNameFromCurrentSource() const;
    std::optional<std::string> lastItemNameFromCurrentSource() const;

    void returnToDefaults();
    void recalculateIndexes();
    ItemNumbers cachedIndexRangeFromSection(long fromSection, long fromIndex, long toSection, long toIndex) const;
    /// The cache entry of a row, or none.
    std::optional<ItemNumbers> cachedRow(long section, long row) const;
    std::size_t cachedIndexCount() const;

private:
    const pf::Array* plainList() const;

    pf::Value dataSource_;
    pf::Value editableDataSource_;
    pf::Value sections_;
    long allCount_ = 0;
    bool isEditing_ = false;
    bool isSectionEnabled_ = false;
    long nrOfItemsPerGroup_ = 0;
    // The count of the current source, worked out once per change of it: the
    // table asks it for every row's height, and the source holds values that
    // only a setter above replaces.
    mutable long total_ = -1;
    // The numbers of each row, by section then row: read on every scroll
    // frame, so a direct index rather than a keyed cache (a span's numbers
    // are two of these, found as fast as a cached span would be).
    std::vector<std::vector<ItemNumbers>> rows_;
    // What rows_ was worked out from: the group size and each section's item
    // count. A row's numbers follow from the counts alone, so a page, which
    // adds at the end, redoes only the rows from the first section it changed.
    long indexedGroup_ = 0;
    std::vector<long> indexedCounts_;
};
