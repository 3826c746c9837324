/*
 * Draws a menu row from a few stored state fields: most setters store one field and run
 * updateCell, which works out colours, detail text, action button and accessory again from all of
 * them. The reference type is the row's own action, and the reflected type is the choice it
 * currently shows. When the two differ, the icon and detail line follow the reflected one.
 * setReferenceType builds the button first, because updateCell merely adjusts a button that
 * exists. layoutSubviews then places the labels by whether that button is visible.
 */
#include "app/toolkit/VLMenuOverlayTableCell.h"

#include "app/actionbar/VLActionBarButton.h"
#include "app/actionbar/VLActionBarButtonCatalogue.h"
#include "app/actionbar/VLActionBarUtilities.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UITableViewCell_Additiions.h"
#include "platform/foundation/Strings.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr long kLayoutListType = 57;
constexpr long kLayoutThumbnailsType = 58;
constexpr char kListTitle[] = "List";
constexpr char kThumbnailsTitle[] = "Thumbnails";
constexpr char kListImage[] = "_icon_list";
constexpr char kThumbnailsImage[] = "_icon_thumbnails";
constexpr double kAccessoryIconSide = 15.6;
constexpr double kButtonX = 15, kButtonWidth = 30, kLabelXWithButton = 55, kLabelX = 15;

bool hasTwoLineTitle(long type) {
    return type == 37 || type == 38 || type == 39;
}

std::string upperCased(const std::string& text) {
    return pf::uppercaseString(text);
}

}  // namespace

VLMenuOverlayTableCell::VLMenuOverlayTableCell(std::string reuseIdentifier)
    : pf::TableViewCell(pf::TableViewCellStyle::Subtitle, std::move(reuseIdentifier)) {}

// Setup runs on the finished, shared object instead of in the constructor. A cell must be owned by
// a shared_ptr in any case, since updateActionButton calls shared_from_this.
std::shared_ptr<VLMenuOverlayTableCell> VLMenuOverlayTableCell::initWithStyle(pf::TableViewCellStyle,
                                                                              const std::string& reuseIdentifier) {
    auto cell = std::make_shared<VLMenuOverlayTableCell>(reuseIdentifier);
    cell->setupDefaults();
    return cell;
}

void VLMenuOverlayTableCell::setupDefaults() {
    // The colours come before the updateCell call at the end, which reads them to paint both
    // labels.
    disabledColor = disabledTextColor();
    defaultColor = defaultCellTextColor();
    selectedColor = highlightTextColor();
    defaultBackgroundColor = defaultCellBackgroundColor();
    highlightBackgroundColor = defaultCellBackgroundColor();
    setupDefaultStyle(*this);
    detailTextLabel()->setTextColor(highlightTextColor());
    referenceType_ = 0;
    enabled_ = true;
    selectedState_ = false;
    displayActionButton_ = false;
    displayIconAsAccessory_ = false;
    updateCell();
}

// A new type also resets the reflected type, so a choice shown earlier is dropped and must be set
// again afterwards. The button is replaced before the two setter calls, whose updateCell passes
// gives the new button its images, enabled state and visibility. Setting the type the row already
// has changes nothing and keeps the reflected type.
void VLMenuOverlayTableCell::setReferenceType(long type) {
    if (type == referenceType_) return;
    referenceType_ = type;
    reflectedType_ = type;
    updateActionButton();
    setEnabled(enabled_);
    setSelectedState(selectedState_);
}

void VLMenuOverlayTableCell::setReflectedType(long type) {
    reflectedType_ = type;
    updateCell();
}

void VLMenuOverlayTableCell::setEnabled(bool enabled) {
    enabled_ = enabled;
    updateCell();
}

void VLMenuOverlayTableCell::setSelectedState(bool selected) {
    selectedState_ = selected;
    updateCell();
}

void VLMenuOverlayTableCell::setDisplayActionButton(bool display) {
    displayActionButton_ = display;
    updateCell();
    // The labels' left edge depends on whether the button shows, so updating the contents alone
    // would leave them at the old position.
    setNeedsLayout();
}

void VLMenuOverlayTableCell::setDisplayIconAsAccessory(bool display) {
    displayIconAsAccessory_ = display;
    updateCell();
}

void VLMenuOverlayTableCell::updateActionButton() {
    // A button that already has the right type is kept; otherwise the old one leaves its superview
    // before the new one is added, so two never overlap.
    if (actionButton_ && actionButton_->actionBarButtonType() == referenceType_) return;
    if (actionButton_) actionButton_->removeFromSuperview();
    actionButton_ = actionBarButtonForType(referenceType_);
    // The cell owns the button and the button holds this handler, so strong pointers here would
    // form a cycle and neither object would be freed.
    std::weak_ptr<VLMenuOverlayTableCell> weak = std::static_pointer_cast<VLMenuOverlayTableCell>(shared_from_this());
    std::weak_ptr<VLActionBarButton> weakButton = actionButton_;
    actionButton_->addTarget(
        [weak, weakButton] {
            if (auto cell = weak.lock()) cell->didPerformAction(weakButton.lock());
        },
        pf::kControlEventTouchUpInside);
    actionButton_->setUserInteractionEnabled(false);
    contentView()->addSubview(actionButton_);
}

void VLMenuOverlayTableCell::setupAccessoryImageView() {
    // The view is made on first use and then reused; switching the accessory off detaches it from
    // the cell but keeps it for later.
    if (accessoryImageView_) return;
    accessoryImageView_ = std::make_shared<pf::ImageView>(pf::Rect(0, 0, kAccessoryIconSide, kAccessoryIconSide));
    accessoryImageView_->setContentMode(pf::ContentMode::ScaleAspectFit);
    accessoryImageView_->setBackgroundColor(pf::Color::clearColor());
}

void VLMenuOverlayTableCell::updateCell() {
    // A row counts as marked through its own flag or through the table's selection. Being disabled
    // outranks both for the title colour.
    const bool marked = selectedState_ || isSelected();
    textLabel()->setTextColor(!enabled_ ? disabledColor : marked ? selectedColor : defaultColor);
    textLabel()->setNumberOfLines(hasTwoLineTitle(referenceType_) ? 2 : 1);

    long shownType = referenceType_;
    std::string detail;
    // With reference type 37 and reflected type 38, the icon is that of 38 and the detail is its
    // title in capitals. A reflected type of 0, or one equal to the reference type, leaves the
    // detail empty and the row's own icon.
    if (reflectedType_ != 0 && reflectedType_ != referenceType_) {
        shownType = reflectedType_;
        detail = titleForActionBarButtonType(reflectedType_);
    }
    if (actionButton_) {
        if (displayActionButton_) {
            actionButton_->updateButtonImagesForType(shownType);
            actionButton_->setEnabled(enabled_);
            actionButton_->setSelected(marked);
            actionButton_->setHidden(false);
        } else {
            actionButton_->setHidden(true);
        }
    }
    if (displayIconAsAccessory_) {
        setupAccessoryImageView();
        const std::string name = imageNameForActionBarButtonType(shownType, pf::kControlStateNormal);
        accessoryImageView_->setImage(name.empty() ? nullptr : pf::Image::imageNamed(name));
        setAccessoryView(accessoryImageView_);
        // The accessory icon already shows the current choice, so the detail text is dropped.
        detail.clear();
    } else {
        setAccessoryView(nullptr);
    }
    detailTextLabel()->setText(upperCased(detail));
    detailTextLabel()->setTextColor(enabled_ ? selectedColor : disabledColor);
}

void VLMenuOverlayTableCell::updateCellForReflectionType(long type) {
    if (type != kLayoutListType && type != kLayoutThumbnailsType) return;
    // The flag is set directly, without updateCell. The title and image set below survive later
    // updateCell passes, which touch neither of them.
    displayIconAsAccessory_ = false;
    setAccessoryView(nullptr);
    const bool list = type == kLayoutListType;
    textLabel()->setText(VLLocalizedString(list ? kListTitle : kThumbnailsTitle));
    imageView()->setImage(pf::Image::imageNamed(list ? kListImage : kThumbnailsImage));
}

void VLMenuOverlayTableCell::setSelected(bool selected, bool animated) {
    // The base class goes first, so that isSelected() already gives the new value when updateCell
    // reads it.
    pf::TableViewCell::setSelected(selected, animated);
    updateCell();
}

void VLMenuOverlayTableCell::layoutSubviews() {
    // The base layout supplies each label's vertical position and height, which are kept below;
    // just the left edge and width are replaced. In a content view 320 wide, the labels run from
    // 55 with width 265 beside a button, and from 15 with width 305 without one.
    pf::TableViewCell::layoutSubviews();
    const bool withButton = displayActionButton_ && actionButton_ && !actionButton_->isHidden();
    if (withButton) actionButton_->setFrame(pf::Rect(kButtonX, 0, kButtonWidth, bounds().height()));
    const double x = withButton ? kLabelXWithButton : kLabelX;
    const double right = contentView()->bounds().width();
    for (auto label : {textLabel(), detailTextLabel()}) {
        const pf::Rect f = label->frame();
        label->setFrame(pf::Rect(x, f.origin.y, right - x, f.height()));
    }
}

void VLMenuOverlayTableCell::didPerformAction(const pf::ObjectPtr&) {}
