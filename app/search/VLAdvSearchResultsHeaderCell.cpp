#include "app/search/VLAdvSearchResultsHeaderCell.h"

#include <algorithm>

#include "app/foundation/VLLanguageSettings.h"
#include "app/search/VLAdvSearchProxy.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Control.h"

namespace {

constexpr double kAdvHeaderInset = 12;
constexpr double kAdvHeaderShowAllWidth = 90;
constexpr double kAdvHeaderCountWidth = 70;

}  // namespace

VLAdvSearchResultsHeaderCell::VLAdvSearchResultsHeaderCell(pf::TableViewCellStyle style, std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)),
      titleLabel(pf::Label::create()),
      countLabel(pf::Label::create()),
      showAllLabel(pf::Label::create()),
      arrowImage(pf::ImageView::create()),
      actionButton(pf::Button::buttonWithType(pf::ButtonType::Custom)) {
    for (const std::shared_ptr<pf::View>& v : std::initializer_list<std::shared_ptr<pf::View>>{
             titleLabel, countLabel, showAllLabel, arrowImage, actionButton})
        contentView()->addSubview(v);
    // The button lives as long as the cell; the cell is reached through it weakly.
    actionButton->addTarget([this] { showAllAction(); }, pf::kControlEventTouchUpInside);
}

void VLAdvSearchResultsHeaderCell::setSearchTypeID(long long type) {
    searchTypeID_ = type;
    titleLabel->setText(VLAdvSearchProxy::titleForSearchSubContentType(type));
    showAllLabel->setText(VLLocalizedString("Show all"));
    actionButton->setTag(static_cast<long>(type));
}

void VLAdvSearchResultsHeaderCell::setItemsCount(long long count) {
    itemsCount_ = count;
    countLabel->setText(pf::format("(%@)", std::to_string(count)));
}

void VLAdvSearchResultsHeaderCell::showAllAction() {
    auto delegate = cellDelegate.lock();
    if (!delegate) return;
    delegate->didTapHeaderWithInfo(pf::Dictionary{{kVLSRCellSearchTypeIDKey, searchTypeID_},
                                                  {kVLSRCellItemsCountKey, itemsCount_},
                                                  {kVLSRCellSectionKey, static_cast<unsigned long>(section)}});
}

void VLAdvSearchResultsHeaderCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    const pf::Rect bounds = contentView()->bounds();
    const double right = bounds.size.width - kAdvHeaderInset;
    const double titleWidth = std::max(0.0, right - kAdvHeaderShowAllWidth - kAdvHeaderCountWidth - kAdvHeaderInset);
    titleLabel->setFrame(pf::Rect(kAdvHeaderInset, 0, titleWidth, bounds.size.height));
    countLabel->setFrame(pf::Rect(kAdvHeaderInset + titleWidth, 0, kAdvHeaderCountWidth, bounds.size.height));
    showAllLabel->setFrame(pf::Rect(right - kAdvHeaderShowAllWidth, 0, kAdvHeaderShowAllWidth, bounds.size.height));
    arrowImage->setFrame(pf::Rect(right - 8, bounds.size.height / 2 - 4, 8, 8));
    actionButton->setFrame(bounds);
}
