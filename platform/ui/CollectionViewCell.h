/*
 * Declares the cell that shows one item, adding a content view, two optional backgrounds and the
 * selected and highlighted flags to a reusable view. Either flag is enough to bring up the
 * selected background.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionReusableView.h"

namespace pf {

/// An item of a collection: a content view over a background (and a
/// selected background while selected or highlighted).
class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(const Rect& frame);
    ~CollectionViewCell() override;
    static std::shared_ptr<CollectionViewCell> create(const Rect& frame = {}) {
        return std::make_shared<CollectionViewCell>(frame);
    }

    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);
    bool isSelected() const { return selected_; }
    // Virtual so that a subclass can restyle itself. An override must call this version, or
    // isSelected() and the selected background keep the old state.
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    /// `item S.I (selected)` in a collection.
    std::string screenText() const override;

private:
    void ensureParts();

    // Made in the constructor and given no setter, so it is never null, unlike the two
    // backgrounds, which need a test before use.
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

using CollectionViewCellPtr = std::shared_ptr<CollectionViewCell>;

}  // namespace pf
