/*
 * Translates between items and the table rows that show them, several items to a row. One
 * direction finds an item's position in the data and divides it down to a row; the other takes the
 * first visible row and multiplies it up to a position. Both read the data through one section
 * lookup.
 */
#include "app/toolkit/UITableView_Additions.h"

#include <algorithm>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"

namespace {

/// The position of the item in the array (by identity), or none.
std::optional<long> positionIn(const pf::Array& items, const pf::ObjectPtr& item) {
    // By address, without taking a reference per entry: a long listing is walked after every page.
    const pf::Object* wanted = item.get();
    // An item listed twice is found at its first position.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].objectPointer() == wanted) return static_cast<long>(i);
    return std::nullopt;
}

// With three items to a row, position 7 gives row 2. A count of zero or less gives row 0 instead
// of dividing by zero.
long rowOf(long position, long itemsPerRow) {
    return itemsPerRow > 0 ? position / itemsPerRow : 0;
}

// A plain array is returned whatever the section; a dictionary without the section's key gives
// null.
const pf::Array* sectionArray(const pf::Value& data, long section) {
    if (const pf::Dictionary* sections = data.dictionary()) {
        const pf::Value* entry = sections->find(std::to_string(section));
        return entry ? entry->array() : nullptr;
    }
    return data.array();
}

}  // namespace

std::optional<pf::IndexPath> currentIndexPathOfItem(const std::shared_ptr<pf::TableView>& table,
                                                    const pf::ObjectPtr& item, const pf::Value& data,
                                                    long itemsPerRow) {
    if (!table || !item || (!data.array() && !data.dictionary())) return std::nullopt;
    auto source = table->dataSource();
    if (!source) return std::nullopt;
    // The table's own section count bounds the search, so dictionary entries beyond it are not
    // looked at.
    const long sections = source->numberOfSectionsInTableView(table);
    if (data.dictionary()) {
        for (long s = 0; s < sections; ++s) {
            const pf::Array* items = sectionArray(data, s);
            if (!items) continue;
            if (auto at = positionIn(*items, item)) return pf::IndexPath::indexPathForRow(rowOf(*at, itemsPerRow), s);
        }
        return std::nullopt;
    }
    if (sections < 1) return std::nullopt;
    // One list: it is shown in the last section.
    if (auto at = positionIn(*data.array(), item))
        return pf::IndexPath::indexPathForRow(rowOf(*at, itemsPerRow), sections - 1);
    return std::nullopt;
}

pf::ObjectPtr firstVisibleItemForData(const std::shared_ptr<pf::TableView>& table, const pf::Value& data,
                                      long itemsPerRow) {
    if (!table) return nullptr;
    auto first = indexPathOfFirstVisibleRow(*table);
    if (!first) return nullptr;
    const pf::Array* items = sectionArray(data, first->section);
    if (!items || items->empty()) return nullptr;
    const long count = static_cast<long>(items->size());
    // With three per row and five items, row 2 starts at 6, which is clamped to 4, the last item.
    const long at = std::clamp(itemsPerRow * first->row, 0L, count - 1);
    return (*items)[static_cast<std::size_t>(at)].object();
}

std::optional<pf::IndexPath> indexPathOfFirstVisibleRow(pf::TableView& table) {
    auto visible = table.indexPathsForVisibleRows();
    if (visible.empty()) return std::nullopt;
    return visible.front();
}

std::optional<pf::IndexPath> indexPathOfMiddleVisibleRow(pf::TableView& table) {
    auto visible = table.indexPathsForVisibleRows();
    if (visible.empty()) return std::nullopt;
    // Four visible rows give index 2, the third.
    return visible[visible.size() / 2];
}

std::optional<pf::IndexPath> indexPathOfLastVisibleRow(pf::TableView& table) {
    auto visible = table.indexPathsForVisibleRows();
    if (visible.empty()) return std::nullopt;
    return visible.back();
}
