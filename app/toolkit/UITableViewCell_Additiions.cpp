/*
 * Creates subtitle cells and gives cells one uniform look. The factory passes its new cell
 * straight to the styling function, which also wipes texts, image and accessory, so a caller has
 * to style a cell before filling in its content.
 */
#include "app/toolkit/UITableViewCell_Additiions.h"

#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace {

// Smallest share of the font size that shrinking may reach: at 0.7 a 20-point title stops at 14
// points, at 0.6 a 20-point detail stops at 12.
constexpr double kTextMinimumScale = 0.7;
constexpr double kDetailMinimumScale = 0.6;
constexpr long kDetailLines = 2;

}  // namespace

std::shared_ptr<pf::TableViewCell> defaultSubtitleCellWithReuseIdentifier(const std::string& reuseIdentifier) {
    auto cell = pf::TableViewCell::create(pf::TableViewCellStyle::Subtitle, reuseIdentifier);
    setupDefaultStyle(*cell);
    return cell;
}

void setupDefaultStyle(pf::TableViewCell& cell) {
    // Either label may be absent, so each is tested before it is styled.
    if (const auto& text = cell.textLabel()) {
        text->setText("");
        text->setFont(defaultCellTextFont());
        text->setMinimumScaleFactor(kTextMinimumScale);
        text->setBackgroundColor(pf::Color::clearColor());
        text->setTextColor(defaultCellTextColor());
        text->setAdjustsFontSizeToFitWidth(true);
        text->setLineBreakMode(pf::LineBreakMode::TruncatingMiddle);
    }
    if (const auto& detail = cell.detailTextLabel()) {
        detail->setText("");
        detail->setFont(defaultCellDetailFont());
        detail->setBackgroundColor(pf::Color::clearColor());
        detail->setTextColor(defaultTextColor());
        detail->setNumberOfLines(kDetailLines);
        detail->setMinimumScaleFactor(kDetailMinimumScale);
        detail->setAdjustsFontSizeToFitWidth(true);
        detail->setLineBreakMode(pf::LineBreakMode::TruncatingMiddle);
    }
    if (const auto& image = cell.imageView()) image->setImage(nullptr);
    cell.setAccessoryType(pf::TableViewCellAccessoryType::None);
    cell.setAccessoryView(nullptr);
    cell.setSelectionStyle(pf::TableViewCellSelectionStyle::None);
    // A background view already in place is recoloured, so styling the same cell again does not
    // replace it.
    auto background = cell.backgroundView();
    if (!background) {
        background = pf::View::create();
        cell.setBackgroundView(background);
    }
    background->setBackgroundColor(defaultCellBackgroundColor());
    background->setOpaque(true);
    cell.setBackgroundColor(defaultCellBackgroundColor());
    // Cell, background view and content view share one colour, so no edge shows between them.
    cell.contentView()->setBackgroundColor(defaultCellBackgroundColor());
    cell.contentView()->setOpaque(true);
}
