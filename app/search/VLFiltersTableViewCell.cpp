/*
 * Lays out a list row with a title on the left and a count on the right, giving the count room
 * only when it has text.
 */
#include "app/search/VLFiltersTableViewCell.h"

#include <algorithm>

namespace {

// Room of the count beside the title.
constexpr double kFilterCellCountWidth = 110;
constexpr double kFilterCellInset = 15;

}  // namespace

VLFiltersTableViewCell::VLFiltersTableViewCell(pf::TableViewCellStyle style, std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)),
      titleLabel(pf::Label::create()),
      selectedFiltersLabel(pf::Label::create()) {
    contentView()->addSubview(titleLabel);
    contentView()->addSubview(selectedFiltersLabel);
}

void VLFiltersTableViewCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    const pf::Rect bounds = contentView()->bounds();
    // In a row 320 wide, a count leaves the title 180 points and starts at 195; without one the
    // title gets 290 and the count label shrinks to nothing.
    const double countWidth = selectedFiltersLabel->text().empty() ? 0 : kFilterCellCountWidth;
    titleLabel->setFrame(pf::Rect(
        kFilterCellInset, 0, std::max(0.0, bounds.size.width - 2 * kFilterCellInset - countWidth), bounds.size.height));
    selectedFiltersLabel->setFrame(
        pf::Rect(bounds.size.width - kFilterCellInset - countWidth, 0, countWidth, bounds.size.height));
}
