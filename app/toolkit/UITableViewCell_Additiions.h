#pragma once

// The application's default table-cell look (the cell category's methods,
// as free functions).

#include <memory>
#include <string>

namespace pf {
class TableViewCell;
}

/// A new subtitle-style cell with the identifier, in the default look.
std::shared_ptr<pf::TableViewCell> defaultSubtitleCellWithReuseIdentifier(const std::string& reuseIdentifier);
/// Applies the default look to any cell: its labels' fonts and colours, no
/// image, accessory or selection highlight, opaque backgrounds.
void setupDefaultStyle(pf::TableViewCell& cell);
