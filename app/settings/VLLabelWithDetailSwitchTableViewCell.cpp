#include "app/settings/VLLabelWithDetailSwitchTableViewCell.h"

#include <cmath>

#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/ui/Nib.h"

namespace {

constexpr double kDetailSwitchNibWidth = 320;
constexpr double kDetailSwitchNibHeight = 60;

std::vector<pf::ObjectPtr> buildLabelWithDetailSwitchCell(const pf::ObjectPtr&) {
    // The layout resource holds the cell without its parts; awakeFromNib
    // finds them in the content view, in this order.
    return {VLLabelWithDetailSwitchTableViewCell::create(pf::TableViewCellStyle::Default)};
}

}  // namespace

VLLabelWithDetailSwitchTableViewCell::VLLabelWithDetailSwitchTableViewCell(pf::TableViewCellStyle style,
                                                                           std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {
    setFrame({0, 0, kDetailSwitchNibWidth, kDetailSwitchNibHeight});
    makeParts();
}

std::shared_ptr<VLLabelWithDetailSwitchTableViewCell> VLLabelWithDetailSwitchTableViewCell::create(
    pf::TableViewCellStyle style, const std::string& reuseIdentifier) {
    auto cell = std::make_shared<VLLabelWithDetailSwitchTableViewCell>(style, reuseIdentifier);
    cell->wireSwitch();
    return cell;
}

VLLabelWithDetailSwitchTableViewCell::~VLLabelWithDetailSwitchTableViewCell() {
    delegate_.reset();
}

std::vector<pf::ObjectPtr> VLLabelWithDetailSwitchTableViewCell::loadNib(const pf::ObjectPtr& owner) {
    if (!pf::Nib::exists(kNibName))
        pf::Nib::registerNib(kNibName, pf::Size{kDetailSwitchNibWidth, kDetailSwitchNibHeight},
                             buildLabelWithDetailSwitchCell);
    return pf::Nib::loadNibNamed(kNibName, owner);
}

void VLLabelWithDetailSwitchTableViewCell::makeParts() {
    auto text = pf::Label::create();
    text->setFont(defaultCellTextFont());
    text->setTextColor(defaultCellTextColor());
    contentView()->addSubview(text);
    auto detail = pf::Label::create();
    detail->setFont(defaultCellDetailFont());
    detail->setTextColor(defaultCellDetailTextColor());
    detail->setNumberOfLines(0);
    contentView()->addSubview(detail);
    auto control = pf::Switch::create();
    control->sizeToFit();
    contentView()->addSubview(control);
    takeOutlets();
}

void VLLabelWithDetailSwitchTableViewCell::takeOutlets() {
    serviceTextLabel_.reset();
    serviceDetailTextLabel_.reset();
    onOffSwitch_.reset();
    for (const auto& view : contentView()->subviews()) {
        if (auto label = std::dynamic_pointer_cast<pf::Label>(view)) {
            if (!serviceTextLabel_)
                serviceTextLabel_ = label;
            else if (!serviceDetailTextLabel_)
                serviceDetailTextLabel_ = label;
        } else if (auto control = std::dynamic_pointer_cast<pf::Switch>(view); control && !onOffSwitch_) {
            onOffSwitch_ = control;
        }
    }
    if (onOffSwitch_) onOffSwitch_->setOnTintColor(highlightColor());
}

void VLLabelWithDetailSwitchTableViewCell::wireSwitch() {
    if (!onOffSwitch_) return;
    if (switchTarget_) onOffSwitch_->removeTarget(switchTarget_);
    std::weak_ptr<VLLabelWithDetailSwitchTableViewCell> weak =
        std::static_pointer_cast<VLLabelWithDetailSwitchTableViewCell>(shared_from_this());
    switchTarget_ = onOffSwitch_->addTarget(
        [weak] {
            if (auto cell = weak.lock()) cell->switchValueChanged();
        },
        pf::kControlEventValueChanged);
}

void VLLabelWithDetailSwitchTableViewCell::awakeFromNib() {
    pf::TableViewCell::awakeFromNib();
    takeOutlets();
    wireSwitch();
}

void VLLabelWithDetailSwitchTableViewCell::switchValueChanged() {
    auto d = delegate();
    if (d && d->respondsToSwitchMovedInCell()) d->switchMoved(onOffSwitch_, *this);
}

void VLLabelWithDetailSwitchTableViewCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    const pf::Rect content = contentView()->bounds();
    const double w = content.size.width, h = content.size.height;
    const pf::Size switchSize = onOffSwitch_ ? onOffSwitch_->frame().size : pf::Size{};
    const double e = std::floor((h - 10) / 2);
    const double width = w - 40 - switchSize.width;
    if (serviceTextLabel_) serviceTextLabel_->setFrame({kLabelLeft, 5, width, e});
    if (serviceDetailTextLabel_) serviceDetailTextLabel_->setFrame({kLabelLeft, e + 5, width, h - (e + 5)});
    if (onOffSwitch_)
        onOffSwitch_->setFrame({w - switchSize.width - kSwitchRightMargin, std::floor((h - switchSize.height) / 2),
                                switchSize.width, switchSize.height});
}
