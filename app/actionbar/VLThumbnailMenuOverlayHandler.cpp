/*
 * Builds one tile per menu entry and keeps the tiles in step with the panel that shows them. An
 * entry's type becomes the tag of the tile and of its button, and the enabling pass reads that tag
 * back to ask the delegate whether the tile is enabled and selected. Populating replaces the old
 * tiles, lays out the new ones in the overlay's scroll view and then resizes the panel from the
 * content size, so the order of those steps matters. Taps go to didPerformAction with the button
 * as sender.
 */
#include "app/actionbar/VLThumbnailMenuOverlayHandler.h"

#include <cmath>

#include "app/actionbar/VLActionBarButtonCatalogue.h"
#include "app/actionbar/VLMenuCatalogue.h"
#include "app/actionbar/VLMenuOverlayItemConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/ui/Image.h"

namespace {

constexpr double kDisabledTileAlpha = 0.7;
constexpr double kTileLabelShare = 0.3;
constexpr double kTileLabelGap = 5;

// Null for an empty name as well as for an image that is not found, so updateBackground has to
// cope with either picture missing.
pf::ImagePtr bundleImage(const char* name) {
    return name[0] ? pf::Image::imageNamed(name) : nullptr;
}

}  // namespace

// ---- Tile

VLMenuOverlayThumbnailItem::VLMenuOverlayThumbnailItem(const pf::Rect& frame) : pf::View(frame) {}

std::shared_ptr<VLMenuOverlayThumbnailItem> VLMenuOverlayThumbnailItem::initWithFrame(const pf::Rect& frame) {
    // The subviews are added once the tile is owned, so they know their superview.
    auto tile = std::make_shared<VLMenuOverlayThumbnailItem>(frame);
    tile->createObjects();
    return tile;
}

void VLMenuOverlayThumbnailItem::createObjects() {
    // A tile from menuItemForType comes through here twice, first from initWithFrame and then from
    // initWithType; without this return it would get a second button and label.
    if (itemButton_) return;
    setBackgroundColor(pf::Color::clearColor());
    itemButton_ = pf::Button::buttonWithType(pf::ButtonType::Custom);
    itemButton_->setExclusiveTouch(true);
    itemButton_->setBackgroundColor(pf::Color::clearColor());
    addSubview(itemButton_);
    itemTitleLabel_ = pf::Label::create();
    itemTitleLabel_->setBackgroundColor(pf::Color::clearColor());
    itemTitleLabel_->setTextColor(UIControlsDefaultTextColor());
    // Read before the body font replaces it, because the scale floor below is worked out from the
    // label's initial size: at 17 points it is 5 / 17, about 0.29.
    const double initialSize = itemTitleLabel_->font() ? itemTitleLabel_->font()->pointSize() : 17;
    itemTitleLabel_->setFont(defaultBodyTextFont());
    itemTitleLabel_->setTextAlignment(pf::TextAlignment::Center);
    itemTitleLabel_->setNumberOfLines(0);
    itemTitleLabel_->setAdjustsFontSizeToFitWidth(true);
    itemTitleLabel_->setMinimumScaleFactor(5 / initialSize);
    itemTitleLabel_->setBaselineAdjustment(pf::BaselineAdjustment::AlignCenters);
    addSubview(itemTitleLabel_);
    // These setters come last since they need the button and label: setTitle does nothing without
    // a label, and the other two would only store their flag.
    setEnabled(true);
    setTitle("");
    setSelected(false);
}

std::shared_ptr<VLMenuOverlayThumbnailItem> VLMenuOverlayThumbnailItem::menuItemForType(long type) {
    auto tile = initWithFrame(pf::Rect());
    tile->initWithType(type);
    return tile;
}

std::optional<std::vector<VLMenuOverlayThumbnailItemPtr>> VLMenuOverlayThumbnailItem::menuItemsForTypes(
    const std::optional<pf::Array>& entries) {
    if (!entries) return std::nullopt;
    std::vector<VLMenuOverlayThumbnailItemPtr> tiles;
    for (const pf::Value& entry : *entries) {
        // Values that are neither a number nor a dictionary carry no type and are skipped, so the
        // tiles can be fewer than the entries and their positions need not match.
        if (!entry.isNumber() && !entry.dictionary()) continue;
        const unsigned long type = VLOverlayHandler::entryType(entry);
        // The type is unsigned, so this one comparison bounds it on both sides and the cast to
        // long below cannot change it.
        if (type > 80) continue;
        tiles.push_back(menuItemForType(static_cast<long>(type)));
    }
    return tiles;
}

void VLMenuOverlayThumbnailItem::initWithType(long type) {
    createObjects();
    // The button must exist by now, because setTag copies the tag to it only when it does.
    setTag(type);
    setTitle(titleForActionBarButtonType(type));
    type_ = type;
    if (auto normal = imageForType(type, pf::kControlStateNormal))
        itemButton_->setImage(normal, pf::kControlStateNormal);
    // The selected picture also serves as the highlighted one, so a pressed tile looks like a
    // chosen one. A type without a picture for a state leaves that state of the button untouched.
    if (auto selected = imageForType(type, pf::kControlStateSelected)) {
        itemButton_->setImage(selected, pf::kControlStateSelected);
        itemButton_->setImage(selected, pf::kControlStateHighlighted);
    }
    if (auto disabled = imageForType(type, pf::kControlStateDisabled))
        itemButton_->setImage(disabled, pf::kControlStateDisabled);
    // Applied again with the same value because the dimming depends on the disabled image, which
    // may only just have been set.
    setEnabled(enabled_);
}

pf::ImagePtr VLMenuOverlayThumbnailItem::imageForType(long type, unsigned long state) {
    const std::string name = imageNameForMenuOverlayButtonType(type, state);
    return name.empty() ? nullptr : pf::Image::imageNamed(name);
}

void VLMenuOverlayThumbnailItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!itemButton_) return;
    itemButton_->setEnabled(enabled);
    itemButton_->setUserInteractionEnabled(enabled);
    // A disabled tile fades to 0.7 only when its button reports an image for the disabled state;
    // otherwise it stays at full opacity.
    const bool dimmed = !enabled && itemButton_->imageForState(pf::kControlStateDisabled);
    itemButton_->setAlpha(dimmed ? kDisabledTileAlpha : 1.0);
}

void VLMenuOverlayThumbnailItem::setSelected(bool selected) {
    selected_ = selected;
    updateBackground();
}

void VLMenuOverlayThumbnailItem::updateBackground() {
    if (!itemButton_) return;
    auto normal = bundleImage(kVLMenuOverlayButtonBackgroundImageDefault);
    auto chosen = bundleImage(kVLMenuOverlayButtonBackgroundImageSelected);
    // A selected tile falls back to the default background when there is no selected one, so it is
    // not left bare.
    if (normal && ((!selected_) || (selected_ && !chosen)))
        itemButton_->setBackgroundImage(normal, pf::kControlStateNormal);
    if (chosen) {
        itemButton_->setBackgroundImage(chosen, pf::kControlStateSelected);
        itemButton_->setBackgroundImage(chosen, pf::kControlStateHighlighted);
        // The button's own selected state is not switched here, so a chosen tile shows its
        // background by having it set for the normal state too. Deselecting puts the default one
        // back through the branch above.
        if (selected_) itemButton_->setBackgroundImage(chosen, pf::kControlStateNormal);
    }
}

void VLMenuOverlayThumbnailItem::setTitle(const std::string& title) {
    if (!itemTitleLabel_) return;
    itemTitleLabel_->setText(title.empty() ? std::string() : VLLocalizedString(title));
    setNeedsLayout();
}

void VLMenuOverlayThumbnailItem::setTag(long tag) {
    pf::View::setTag(tag);
    if (itemButton_) itemButton_->setTag(tag);
}

void VLMenuOverlayThumbnailItem::layoutSubviews() {
    pf::View::layoutSubviews();
    if (!itemButton_) return;
    const pf::Rect area = bounds().insetBy(1, 1);
    // The icon is a square on the height the label leaves, centred across. For a tile of 102 by
    // 102 the inset area is 100 by 100, the label gets 30, the icon 70, and the button starts at x
    // = 1 + (100 - 70) / 2 = 16.
    const double labelHeight = kTileLabelShare * area.height();
    const double icon = area.height() - labelHeight;
    itemButton_->setFrame(pf::Rect(area.origin.x + (area.width() - icon) * 0.5, area.origin.y, icon, icon));
    itemTitleLabel_->setFrame(pf::Rect(area.origin.x, icon + kTileLabelGap, area.width(), labelHeight));
}

// ---- Grid menu

VLThumbnailMenuOverlayHandler::~VLThumbnailMenuOverlayHandler() {
    for (const auto& tile : menuItemViews_) tile->removeFromSuperview();
}

void VLThumbnailMenuOverlayHandler::setOverlayType(long type) {
    VLOverlayHandler::setOverlayType(type);
    overlay_->titleLabel()->setText(titleForMenuType(type));
    overlay_->setNeedsLayout();
    overlay_->layoutIfNeeded();
}

void VLThumbnailMenuOverlayHandler::setItemsPerRow(long itemsPerRow) {
    // The base class goes first, as layoutTiles reads itemsPerRow_.
    VLOverlayHandler::setItemsPerRow(itemsPerRow);
    layoutTiles();
}

void VLThumbnailMenuOverlayHandler::removeItemViews() {
    for (const auto& tile : menuItemViews_) tile->removeFromSuperview();
    menuItemViews_.clear();
}

void VLThumbnailMenuOverlayHandler::layoutTiles() {
    std::vector<std::shared_ptr<pf::View>> views(menuItemViews_.begin(), menuItemViews_.end());
    layoutHandler_.handleLayoutOfItems(views, itemsPerRow_, overlay_->baseScrollView());
}

void VLThumbnailMenuOverlayHandler::handleOverlayPopulationWithItems(const pf::Array& items) {
    removeItemViews();
    VLOverlayHandler::handleOverlayPopulationWithItems(items);
    if (auto tiles = VLMenuOverlayThumbnailItem::menuItemsForTypes(items))
        menuItemViews_.insert(menuItemViews_.end(), tiles->begin(), tiles->end());
    layoutTiles();
    // Comes after the layout because it measures the scroll view's content size.
    handleDisplayResize();
}

void VLThumbnailMenuOverlayHandler::handleOverlayItemsEnabling() {
    auto delegate = overlayDelegate();
    std::weak_ptr<VLOverlayHandler> weakSelf = self();
    for (const auto& tile : menuItemViews_) {
        const auto type = static_cast<unsigned long>(tile->tag());
        // Without a delegate the tiles end up disabled and not selected.
        tile->setEnabled(delegate && delegate->enableMenuItemForType(type, overlayType_));
        tile->setSelected(delegate && delegate->selectMenuItemForType(type, overlayType_));
        auto button = tile->itemButton();
        // This pass can run more than once on the same tiles; a target left from an earlier run
        // would report one tap twice.
        button->removeAllTargets(pf::kControlEventTouchUpInside);
        // The button keeps this closure, so a strong pointer to itself in it would be a cycle that
        // never frees the button. The handler is weak for the same reason, as it owns the tiles.
        std::weak_ptr<pf::Button> weakButton = button;
        button->addTarget(
            [weakSelf, weakButton] {
                auto me = weakSelf.lock();
                auto sender = weakButton.lock();
                if (me && sender) me->didPerformAction(sender);
            },
            pf::kControlEventTouchUpInside);
    }
}

void VLThumbnailMenuOverlayHandler::handleDisplayResize() {
    const auto& scroll = overlay_->baseScrollView();
    // Negative when the content is shorter than the scroll view, in which case the panel shrinks.
    // With a panel height of 200, content of 260 and a scroll view of 180.5 the overflow is 79.5,
    // and 279.5 is rounded up to 280.
    const double overflow = scroll->contentSize().height - scroll->frame().height();
    const double height = std::ceil(overlayFrame_.height() + overflow);
    double width = overlay_->frame().width();
    if (overlay_->layoutType() == 1) width += scroll->contentSize().width - scroll->frame().width();
    // Stored as the base for the next call, which adds its own overflow to this height rather than
    // to the first one.
    overlayFrame_.size.height = height;
    overlay_->setMenuSize(pf::Size{width, height});
}
