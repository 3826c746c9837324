#pragma once

// Index-path helpers for tables whose rows may each show several items
// (the table category's methods, as free functions). The data is an array
// of items (one list) or a dictionary from section numbers ("0", "1", ...)
// to arrays of items; items are matched by identity.

#include <memory>
#include <optional>

#include "platform/foundation/IndexPath.h"
#include "platform/foundation/Object.h"

namespace pf {
class TableView;
class Value;
}  // namespace pf

/// The row that shows the item, or none.
std::optional<pf::IndexPath> currentIndexPathOfItem(const std::shared_ptr<pf::TableView>& table,
                                                    const pf::ObjectPtr& item, const pf::Value& data, long itemsPerRow);
/// The first item of the first visible row (the last item when the row
/// lies past the end), or none.
pf::ObjectPtr firstVisibleItemForData(const std::shared_ptr<pf::TableView>& table, const pf::Value& data,
                                      long itemsPerRow);
std::optional<pf::IndexPath> indexPathOfFirstVisibleRow(pf::TableView& table);
/// The visible row at half the count, rounded down.
std::optional<pf::IndexPath> indexPathOfMiddleVisibleRow(pf::TableView& table);
std::optional<pf::IndexPath> indexPathOfLastVisibleRow(pf::TableView& table);
