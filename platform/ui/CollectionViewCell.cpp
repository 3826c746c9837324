/*
 * Keeps a cell's layers in order, background lowest, then the selected background, then the
 * content view. Setters only record the new view or flag and ask for layout; ensureParts later
 * brings the subviews into line, from layoutSubviews or when the cell's superview changes.
 */
#include "platform/ui/CollectionViewCell.h"

namespace pf {

CollectionViewCell::CollectionViewCell() : CollectionViewCell(Rect()) {}

CollectionViewCell::CollectionViewCell(const Rect& frame)
    : CollectionReusableView(frame), contentView_(std::make_shared<View>(Rect(0, 0, frame.width(), frame.height()))) {}

CollectionViewCell::~CollectionViewCell() = default;

// The cell's own subviews go in once it is placed: in the constructor the
// cell is not yet a shared object that can be a superview.
void CollectionViewCell::ensureParts() {
    // Index 0 puts the background beneath whatever the cell already holds. The superview test
    // makes repeated calls harmless.
    if (backgroundView_ && backgroundView_->superview().get() != this) insertSubviewAtIndex(backgroundView_, 0);
    // Must come before the selected background, which is inserted relative to the content view.
    if (contentView_->superview().get() != this) addSubview(contentView_);
    if (selectedBackgroundView_) {
        bool show = selected_ || highlighted_;
        if (show && selectedBackgroundView_->superview().get() != this)
            insertSubviewBelowSubview(selectedBackgroundView_, contentView_);
        // Taken out rather than hidden, so an unselected cell does not carry the extra subview.
        if (!show && selectedBackgroundView_->superview().get() == this) selectedBackgroundView_->removeFromSuperview();
    }
}

void CollectionViewCell::didMoveToSuperview() {
    CollectionReusableView::didMoveToSuperview();
    ensureParts();
}

void CollectionViewCell::layoutSubviews() {
    ensureParts();
    Rect b = bounds();
    contentView_->setFrame(b);
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
    // The old view is removed only if it is still in this cell, as it may have been given to
    // another parent since.
    if (backgroundView_ && backgroundView_->superview().get() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this)
        selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    setNeedsLayout();
}

void CollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    setNeedsLayout();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsLayout();
}

std::string CollectionViewCell::screenText() const {
    std::string s = "item";
    // A cell without attributes reads just "item"; one at section 0, item 3 reads "item 0.3", with
    // " (selected)" added when selected.
    if (auto& a = layoutAttributes())
        s += " " + std::to_string(a->indexPath().section) + "." + std::to_string(a->indexPath().item());
    if (selected_) s += " (selected)";
    return s;
}

}  // namespace pf
