/*
 * Shows one table row as a line of tiles, each run by a helper that owns the tile's view and its
 * item. Giving the cell items creates missing tiles, fills them from the left and clears the rest.
 * Layout splits the row's width evenly and runs again when tiles are added, the trailing inset
 * changes or the cell is laid out. Tile events come back to the cell, which passes them to its own
 * delegate, and the lookups find a tile by point or by item.
 */
#include "app/phone/VLThumbnailCell.h"

#include <algorithm>
#include <cmath>

#include "app/core/VLBaseItem.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/ui/GeometryValue.h"

VLThumbnailCell::VLThumbnailCell(pf::TableViewCellStyle style, std::string reuseIdentifier, long displayEnvironment)
    : pf::TableViewCell(style, std::move(reuseIdentifier)), displayEnvironment_(displayEnvironment) {
    // Only plain styling happens during construction. Tiles need shared_from_this for their
    // delegate, which does not work until the cell is owned by a shared_ptr, so they wait for the
    // first updateWithItems.
    setup();
}

std::shared_ptr<VLThumbnailCell> VLThumbnailCell::create(pf::TableViewCellStyle style,
                                                         const std::string& reuseIdentifier, long displayEnvironment) {
    return std::make_shared<VLThumbnailCell>(style, reuseIdentifier, displayEnvironment);
}

void VLThumbnailCell::setup() {
    setSelectionStyle(pf::TableViewCellSelectionStyle::None);
    setClipsToBounds(true);
    setOpaque(true);
    setBackgroundColor(defaultCellBackgroundColor());
}

void VLThumbnailCell::updateWithItems(const pf::Array& items) {
    items_ = items;
    if (helpers_.size() != perRow_) createThumbnailViews();
    // With four tiles and three items, tiles 0 to 2 are filled and the call after the loop clears
    // tile 3. With six items, the last two are ignored and nothing is cleared.
    for (std::size_t i = 0; i < items.size() && i < helpers_.size(); ++i) {
        auto item = items[i].objectAs<VLBaseItem>();
        if (!item) continue;
        const auto& helper = helpers_[i];
        helper->show(true);
        helper->setContentType(contentType_);
        helper->setIsLocalContentFolder(localContentFolder_);
        helper->setRepresentedItem(item);
    }
    hideItemsFromIndex(static_cast<long>(items.size()), static_cast<long>(perRow_));
}

void VLThumbnailCell::hideItemsFromIndex(long from, long to) {
    const long count = static_cast<long>(helpers_.size());
    // The range excludes its end. The end is clamped first because it is the upper bound for the
    // start, so a start past the end gives an empty range: from 6 to 4 with four tiles becomes 4
    // to 4.
    const long end = std::clamp(to, 0L, count);
    const long start = std::clamp(from, 0L, end);
    for (long i = start; i < end; ++i) {
        // Dropping the item as well as hiding the tile keeps the lookups below from reporting a
        // tile that is no longer shown.
        helpers_[static_cast<std::size_t>(i)]->setRepresentedItem(nullptr);
        helpers_[static_cast<std::size_t>(i)]->show(false);
    }
}

void VLThumbnailCell::createThumbnailViews() {
    auto me = std::static_pointer_cast<VLThumbnailCell>(shared_from_this());
    // Surplus tiles stay: the screens keep the count fixed per reuse identifier.
    while (helpers_.size() < perRow_) {
        auto helper = VLCellItemHelper::create();
        helper->setCellItemDelegate(me);
        helper->setContentType(contentType_);
        helper->setListStyle(1);
        helper->setRepresentedItem(nullptr);
        helper->show(false);
        helpers_.push_back(helper);
        contentView()->addSubview(helper->itemView());
    }
    // New tiles have no frame yet, so they are placed at once instead of waiting for the next
    // layout pass.
    layoutCellHelpers();
}

void VLThumbnailCell::showMark(bool show) {
    for (const auto& helper : helpers_) helper->showMark(show);
}

void VLThumbnailCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    const pf::Rect rowFrame = frame();
    // An all-zero frame means the row has no size yet, and there is nothing to divide among the
    // tiles.
    if (rowFrame == pf::Rect{}) return;
    const pf::Rect content = contentView()->frame();
    // Layout is skipped only when the content view exceeds the row in both width and height;
    // exceeding it in one direction is not enough.
    if (content.size.width > rowFrame.size.width && content.size.height > rowFrame.size.height) return;
    layoutCellHelpers();
}

void VLThumbnailCell::setTrailingInset(double v) {
    v = std::max(0.0, v);
    // An unchanged inset returns early, so setting it repeatedly costs no layout. Negative values
    // count as zero.
    if (v == trailingInset_) return;
    trailingInset_ = v;
    layoutCellHelpers();
}

void VLThumbnailCell::layoutCellHelpers() {
    if (helpers_.empty()) return;
    pf::Rect area = bounds();
    // The tiles share the width beside the letter index, which would cover the last column's titles.
    area.size.width = std::max(0.0, area.size.width - trailingInset_);
    // A count of zero is treated as one to avoid dividing by zero; the tile count below is then
    // zero and no frame is set.
    const double n = static_cast<double>(perRow_ == 0 ? 1 : perRow_);
    // For a width of 320, margins of 4, spacing of 4 and four tiles, each is (320 - 8 - 12) / 4 =
    // 75 wide. The left edges add half the spacing to the margin and then step by 79: 6, 85, 164
    // and 243. Rounding down keeps the edges on whole points.
    const double w = std::floor((area.size.width - 2 * marginDx_ - interspaceDx_ * (n - 1)) / n);
    const double h = std::floor(area.size.height - 2 * marginDy_);
    const std::size_t tiles = std::min<std::size_t>(perRow_, helpers_.size());
    for (std::size_t i = 0; i < tiles; ++i) {
        const pf::Rect rect{
            std::floor(marginDx_ + std::floor(interspaceDx_ * 0.5) + static_cast<double>(i) * (interspaceDx_ + w)),
            std::floor(marginDy_), w, h};
        const auto& view = helpers_[i]->itemView();
        if (view->frame() != rect) view->setFrame(rect);
    }
}

namespace {

// The frame is a parameter because the callers use different coordinates: the point lookup passes
// the tile's frame within the content view, while the item lookup passes a converted one.
pf::Dictionary tileInfo(const VLCellItemHelper& helper, const pf::Rect& frame) {
    pf::Dictionary info;
    info.set("imageView", pf::Value(pf::ObjectPtr(helper.itemView()->placeholderImageView)));
    if (helper.representedItem()) info.set("photoItem", pf::Value(pf::ObjectPtr(helper.representedItem())));
    info.set("frameValue", pf::Value(pf::ObjectPtr(pf::GeometryValue::withRect(frame))));
    return info;
}

}  // namespace

std::optional<pf::Dictionary> VLThumbnailCell::infoForImageViewContainingPoint(pf::Point point) const {
    // The point must be in the content view's coordinates, since tile frames are relative to it.
    // The first tile containing the point decides the answer.
    for (const auto& helper : helpers_) {
        const pf::Rect frame = helper->itemView()->frame();
        if (!frame.containsPoint(point)) continue;
        // A hidden tile without an item answers nothing.
        if (!helper->representedItem()) return std::nullopt;
        return tileInfo(*helper, frame);
    }
    return std::nullopt;
}

std::optional<pf::Dictionary> VLThumbnailCell::infoForPhotoItem(const pf::Value& value, unsigned long) const {
    auto wanted = value.objectAs<VLBaseItem>();
    if (!wanted) return std::nullopt;
    for (const auto& helper : helpers_) {
        const auto& item = helper->representedItem();
        if (!item) continue;
        // Another object for the same item also matches if the URLs are equal. The null check
        // stops two items without URLs from matching each other.
        if (item != wanted && !(item->url() && item->url() == wanted->url())) continue;
        const pf::Rect frame = contentView()->convertRectToView(helper->itemView()->frame(), nullptr);
        return tileInfo(*helper, frame);
    }
    return std::nullopt;
}

pf::Rect VLThumbnailCell::getCoordonatesOfFirstThumbnailSuperViewCoordSystem() {
    setNeedsLayout();
    if (helpers_.empty()) return {};
    return convertRectToView(helpers_.front()->itemView()->frame(), superview().get());
}

void VLThumbnailCell::cellItemViewItemTapped(const std::shared_ptr<pf::View>& view,
                                             const std::shared_ptr<VLBaseItem>& item) {
    // Without a delegate the tap is dropped.
    if (auto d = thumbanilCellDelegate()) d->cellItemViewItemTapped(view, item);
}

void VLThumbnailCell::cellItemViewItemTappedForDelete(const std::shared_ptr<pf::View>& view,
                                                      const std::shared_ptr<VLBaseItem>& item) {
    if (auto d = thumbanilCellDelegate()) d->cellItemViewItemTappedForDelete(view, item);
}

bool VLThumbnailCell::cancelFileOperation(const std::shared_ptr<VLBaseItem>& item) {
    if (auto d = thumbanilCellDelegate()) return d->cancelFileOperation(item);
    // With no delegate to ask, the tile is told that nothing was cancelled.
    return false;
}

bool VLThumbnailCell::cellItemViewRemoteItemLongPressed(const std::shared_ptr<pf::View>& view,
                                                        const std::shared_ptr<VLBaseItem>& item) {
    if (auto d = thumbanilCellDelegate()) return d->cellItemViewRemoteItemLongPressed(view, item);
    return false;
}
