/*
 * Answers a list screen's questions about counts, rows, items and first or last names from one of
 * three stored values, chosen by the editing and section flags. The setters only forget the
 * memoised total; the row numbers stay as they were, so recalculateIndexes has to run after a
 * change of list, sections or group size before cachedRow or a span of rows is read. Those numbers
 * come from the sections or the plain list, not from the editable copy.
 */
#include "app/content/VLDataHelper.h"

#include <algorithm>
#include <cmath>

#include "app/content/VLContentTypeTables.h"
#include "app/content/VLItemTitles.h"
#include "app/core/VLBaseItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/VLConstants.h"

namespace {

// Copies the part of the list that exists: with 10 items, location 8 and length 5 give items 8 and
// 9. A start equal to the size already counts as past the end, so an empty list gives none rather
// than an empty array.
std::optional<pf::Array> rangeOf(const pf::Array* list, pf::Range range) {
    if (!list || range.location >= list->size()) return std::nullopt;
    std::size_t end = std::min(list->size(), range.location + range.length);
    return pf::Array(list->begin() + static_cast<std::ptrdiff_t>(range.location),
                     list->begin() + static_cast<std::ptrdiff_t>(end));
}

}  // namespace

// Editing wins over sections, so a sectioned list turns into one flat list while it is edited. The
// reference is to a member and shows a new value once a setter replaces it.
const pf::Value& VLDataHelper::currentDataSource() const {
    if (isEditing_) return editableDataSource_;
    if (isSectionEnabled_) return sections_;
    return dataSource_;
}

// Ignores the section flag, unlike currentDataSource: index lookups and the aggregate count read
// the plain list even while sections are shown.
const pf::Array* VLDataHelper::plainList() const {
    return isEditing_ ? editableDataSource_.array() : dataSource_.array();
}

const pf::Array* VLDataHelper::sectionKeys() const {
    const pf::Dictionary* d = sections_.dictionary();
    if (!d || d->empty()) return nullptr;
    return (*d)[VLAlphaSortSectionsKey].array();
}

// Missing or empty titles still count as one section, so loops over sections run at least once;
// sectionItems then has to be checked for null.
long VLDataHelper::numberOfSections() const {
    const pf::Array* keys = sectionKeys();
    return keys && !keys->empty() ? static_cast<long>(keys->size()) : 1;
}

const pf::Array* VLDataHelper::sectionItems(long section) const {
    return sectionValue(section).array();
}

// A negative section is refused before the cast, which would turn it into a huge unsigned index.
const pf::Value& VLDataHelper::sectionValue(long section) const {
    const pf::Dictionary* d = sections_.dictionary();
    if (!d || section < 0) return pf::Value::none();
    return (*d)[VLSectionKey(static_cast<std::size_t>(section))];
}

long VLDataHelper::numberOfRowsInSection(long section) const {
    const pf::Array* items = sectionItems(section);
    return items ? static_cast<long>(items->size()) : 0;
}

long VLDataHelper::currentDataSourceNumberOfSections() const {
    return isEditing_ || !isSectionEnabled_ ? 1 : numberOfSections();
}

long VLDataHelper::currentDataSourceNumberOfRowsInSection(long section) const {
    if (isEditing_) return static_cast<long>(editableDataSource_.count());
    if (isSectionEnabled_) return numberOfRowsInSection(section);
    return static_cast<long>(dataSource_.count());
}

// Empty sections are skipped, so the first item may come from a later section than the first.
pf::Value VLDataHelper::firstItemFromCurrentSource() const {
    const pf::Value& source = currentDataSource();
    if (source.isDictionary()) {
        for (long s = 0; s < numberOfSections(); ++s) {
            if (const pf::Array* items = sectionItems(s); items && !items->empty()) return items->front();
        }
        return pf::Value::none();
    }
    const pf::Array* list = source.array();
    return list && !list->empty() ? list->front() : pf::Value::none();
}

pf::Value VLDataHelper::lastItemFromCurrentSource() const {
    const pf::Value& source = currentDataSource();
    if (source.isDictionary()) {
        for (long s = numberOfSections() - 1; s >= 0; --s) {
            if (const pf::Array* items = sectionItems(s); items && !items->empty()) return items->back();
        }
        return pf::Value::none();
    }
    const pf::Array* list = source.array();
    return list && !list->empty() ? list->back() : pf::Value::none();
}

// The total is counted on the first call and kept in total_ until a setter or returnToDefaults
// puts back -1, which means not counted yet.
long VLDataHelper::totalNumberOfDataSourceItems() const {
    if (total_ >= 0) return total_;
    const pf::Value& source = currentDataSource();
    if (source.isDictionary()) {
        long total = 0;
        for (long s = 0; s < numberOfSections(); ++s) total += numberOfRowsInSection(s);
        total_ = total;
    } else {
        total_ = static_cast<long>(source.count());
    }
    return total_;
}

long VLDataHelper::aggregateItemCount() const {
    long n = 0;
    if (const pf::Array* items = plainList())
        for (const pf::Value& item : *items)
            if (isAggregateItem(item.object().get())) ++n;
    return n;
}

// With 4 aggregates, the row 3 to 6 of 24 becomes 1 to 2 of 20: the first number is held at 1
// because the row begins among the tiles. The total is reduced before the early returns, so it is
// right for them too; a null total is allowed.
VLDataHelper::ItemNumbers VLDataHelper::withoutAggregateItems(ItemNumbers numbers, long* total) const {
    const long aggregates = aggregateItemCount();
    if (total) *total = std::max(0L, *total - aggregates);
    if (aggregates == 0 || numbers.last < 1) return numbers;
    // Only aggregate tiles on screen: no item of the listing is.
    if (numbers.last <= aggregates) return ItemNumbers{};
    return ItemNumbers{std::max(1L, numbers.first - aggregates), numbers.last - aggregates};
}

// With sections in use the range counts from the start of the given section; otherwise the section
// is ignored.
std::optional<pf::Array> VLDataHelper::currentDataSourceItemsWithRange(pf::Range range, long section) const {
    if (isEditing_ || !isSectionEnabled_) return rangeOf(plainList(), range);
    return rangeOf(sectionItems(section), range);
}

pf::Value VLDataHelper::itemForSection(long section, long index) const {
    const pf::Array* items = sectionItems(section);
    if (!items || index < 0 || static_cast<std::size_t>(index) >= items->size()) return pf::Value::none();
    return (*items)[static_cast<std::size_t>(index)];
}

pf::Value VLDataHelper::itemForIndex(long index) const {
    const pf::Array* list = plainList();
    if (!list || index < 0 || static_cast<std::size_t>(index) >= list->size()) return pf::Value::none();
    return (*list)[static_cast<std::size_t>(index)];
}

pf::Value VLDataHelper::currentDataSourceItemForSection(long section, long index) const {
    return isSectionEnabled_ && !isEditing_ ? itemForSection(section, index) : itemForIndex(index);
}

std::optional<std::string> VLDataHelper::firstItemNameFromCurrentSource() const {
    auto item = firstItemFromCurrentSource().objectAs<VLBaseItem>();
    return item ? titleForItem(item, false) : std::nullopt;
}

std::optional<std::string> VLDataHelper::lastItemNameFromCurrentSource() const {
    auto item = lastItemFromCurrentSource().objectAs<VLBaseItem>();
    return item ? titleForItem(item, false) : std::nullopt;
}

// indexedGroup_ can keep its value: with the counts cleared, the next recalculation starts each
// section at -1 and reuses no row.
void VLDataHelper::returnToDefaults() {
    dataSource_ = pf::Value::none();
    editableDataSource_ = pf::Value::none();
    sections_ = pf::Value::none();
    rows_.clear();
    indexedCounts_.clear();
    total_ = -1;
    nrOfItemsPerGroup_ = 0;
    allCount_ = 0;
    isEditing_ = false;
    isSectionEnabled_ = false;
}

void VLDataHelper::recalculateIndexes() {
    // A group size below 2, including the 0 of a reset, becomes 1, which also keeps the divisions
    // below valid.
    long g = nrOfItemsPerGroup_ < 2 ? 1 : nrOfItemsPerGroup_;
    nrOfItemsPerGroup_ = g;
    // Another group size moves the row boundaries, so the old counts are set to -1 and no row is
    // kept.
    if (g != indexedGroup_ || indexedCounts_.size() != rows_.size()) {
        indexedCounts_.assign(rows_.size(), -1);
        indexedGroup_ = g;
    }
    long running = 0;
    const long sections = numberOfSections();
    // Redone after every page: each section's storage is kept for the next
    // time, and the rows before the first change stand as they are.
    rows_.resize(static_cast<std::size_t>(sections));
    indexedCounts_.resize(static_cast<std::size_t>(sections), -1);
    bool unchanged = true;
    for (long s = 0; s < sections; ++s) {
        const pf::Array* list = isSectionEnabled_ ? sectionItems(s) : dataSource_.array();
        long n = list ? static_cast<long>(list->size()) : 0;
        // Rounded up so that a remainder gets its own row: 7 items in groups of 3 need 3 rows.
        long rows = static_cast<long>(std::ceil(static_cast<float>(n) / static_cast<float>(g)));
        auto& section = rows_[static_cast<std::size_t>(s)];
        long& was = indexedCounts_[static_cast<std::size_t>(s)];
        // Full rows of the items that were there keep their numbers while all before them did.
        const long kept = unchanged && was >= 0 ? std::min({was, n, rows * g}) / g : 0;
        // Comes after kept is worked out, since a section that grew may keep its own full rows,
        // and before the old count is overwritten. Later sections start at a shifted number and
        // are redone.
        unchanged = unchanged && was == n;
        was = n;
        // Growing from 7 to 10 items in groups of 3 keeps rows 1-3 and 4-6, drops the short row
        // 7-7 and adds 7-9 and 10-10 below.
        section.resize(static_cast<std::size_t>(std::min(kept, rows)));
        section.reserve(static_cast<std::size_t>(rows));
        // Kept rows are full, so their items are simply rows times group size; numbering runs on
        // across sections.
        running += static_cast<long>(section.size()) * g;
        for (long r = static_cast<long>(section.size()); r < rows; ++r) {
            long k = std::min(n - r * g, g);
            section.push_back(ItemNumbers{running + 1, running + k});
            running += k;
        }
    }
}

std::size_t VLDataHelper::cachedIndexCount() const {
    std::size_t n = 0;
    for (const auto& section : rows_) n += section.size();
    return n;
}

// Rows and sections count from 0, the numbers inside from 1.
std::optional<VLDataHelper::ItemNumbers> VLDataHelper::cachedRow(long section, long row) const {
    if (section < 0 || row < 0 || static_cast<std::size_t>(section) >= rows_.size()) return std::nullopt;
    const auto& rows = rows_[static_cast<std::size_t>(section)];
    if (static_cast<std::size_t>(row) >= rows.size()) return std::nullopt;
    return rows[static_cast<std::size_t>(row)];
}

VLDataHelper::ItemNumbers VLDataHelper::cachedIndexRangeFromSection(long fromSection, long fromIndex, long toSection,
                                                                    long toIndex) const {
    // A missing row gives 0 for both of its numbers.
    return ItemNumbers{cachedRow(fromSection, fromIndex).value_or(ItemNumbers{}).first,
                       cachedRow(toSection, toIndex).value_or(ItemNumbers{}).last};
}
