#include "extensions/picker/VLEItemTableViewCell.h"

#include "extensions/picker/UIColor+VLEAdditions.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

std::optional<std::string> itemCellText(const pf::Dictionary& info, const char* key) {
    const pf::Value& value = info[key];
    if (value.isString()) return value.stringValue();
    return std::nullopt;
}

}  // namespace

VLEItemTableViewCell::VLEItemTableViewCell(std::string reuseIdentifier)
    : pf::TableViewCell(pf::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    cellImageView = pf::ImageView::create();
    cellTitleLabel = pf::Label::create();
    cellTitleLabel->setFont(pf::Font::systemFontOfSize(16));
    cellSizeLabel = pf::Label::create();
    cellSizeLabel->setFont(pf::Font::systemFontOfSize(12));
    cellTypeLabel = pf::Label::create();
    cellTypeLabel->setFont(pf::Font::systemFontOfSize(12));
    cellTypeLabel->setTextAlignment(pf::TextAlignment::Right);
    for (const auto& v :
         std::vector<std::shared_ptr<pf::View>>{cellImageView, cellTitleLabel, cellSizeLabel, cellTypeLabel})
        contentView()->addSubview(v);
    setSelectableLayout(false);
}

void VLEItemTableViewCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    const pf::Rect b = contentView()->bounds();
    const double h = b.height() > 0 ? b.height() : 60;
    cellImageView->setFrame(pf::Rect(10, (h - 40) / 2, 40, 40));
    const double textX = 60;
    const double textW = std::max(0.0, b.width() - textX - 10);
    cellTitleLabel->setFrame(pf::Rect(textX, h / 2 - 20, textW, 22));
    cellSizeLabel->setFrame(pf::Rect(textX, h / 2 + 2, textW / 2, 18));
    cellTypeLabel->setFrame(pf::Rect(textX + textW / 2, h / 2 + 2, textW / 2, 18));
}

void VLEItemTableViewCell::setCellImage(std::shared_ptr<pf::Image> image) {
    cellImage_ = std::move(image);
    cellImageView->setImage(cellImage_);
}

void VLEItemTableViewCell::setItemTitle(std::optional<std::string> title) {
    itemTitle_ = std::move(title);
    cellTitleLabel->setText(itemTitle_.value_or(""));
}

void VLEItemTableViewCell::setExplicitItemSize(std::optional<std::string> size) {
    explicitItemSize_ = std::move(size);
    cellSizeLabel->setText(explicitItemSize_.value_or(""));
}

void VLEItemTableViewCell::setItemType(std::optional<std::string> type) {
    itemType_ = std::move(type);
    cellTypeLabel->setText(itemType_.value_or(""));
}

void VLEItemTableViewCell::setSelectableLayout(bool selectable) {
    selectableLayout_ = selectable;
    if (selectable) {
        cellTitleLabel->setTextColor(vle::halvornLightBlueColor());
        cellSizeLabel->setTextColor(vle::halvornDarkGrayColor());
        cellTypeLabel->setTextColor(vle::halvornDarkGrayColor());
    } else {
        for (const auto& l : {cellTitleLabel, cellSizeLabel, cellTypeLabel})
            l->setTextColor(vle::halvornLightGrayColor());
    }
}

void VLEItemTableViewCell::customizeWithInfo(const pf::Dictionary& info) {
    setItemTitle(itemCellText(info, kVLEItemCellTitleKey));
    setItemType(itemCellText(info, kVLEItemCellTypeKey));
    setExplicitItemSize(itemCellText(info, kVLEItemCellSizeKey));
    setCellImage(std::dynamic_pointer_cast<pf::Image>(info[kVLEItemCellImageKey].object()));
    const bool selectable = info[kVLEItemCellSelectKey].boolValue();
    setSelectionStyle(selectable ? pf::TableViewCellSelectionStyle::Default : pf::TableViewCellSelectionStyle::None);
    setSelectableLayout(selectable);
    setAccessoryType(info[kVLEItemCellAccessoryKey].boolValue() ? pf::TableViewCellAccessoryType::DisclosureIndicator
                                                                : pf::TableViewCellAccessoryType::None);
}
