/*
 * Adds one label to the stock cell and keeps it at full height, inset 15 on either side.
 */
#include "app/search/VLAdvRecentSearchesCell.h"

#include <algorithm>

VLAdvRecentSearchesCell::VLAdvRecentSearchesCell(pf::TableViewCellStyle style, std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)), titleLabel(pf::Label::create()) {
    contentView()->addSubview(titleLabel);
}

void VLAdvRecentSearchesCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    constexpr double inset = 15;
    const pf::Rect bounds = contentView()->bounds();
    // Below a width of 30 the label gets width 0, not a negative one.
    titleLabel->setFrame(pf::Rect(inset, 0, std::max(0.0, bounds.size.width - 2 * inset), bounds.size.height));
}
