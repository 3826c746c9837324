#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewLayout.h"

namespace pf {

class CollectionViewFlowLayout;

enum class CollectionViewScrollDirection : long { Vertical = 0, Horizontal = 1 };

/// The collection view's delegate may answer these for a flow layout; an
/// empty answer takes the layout's own value.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<Size> sizeForItemAtIndexPath(const std::shared_ptr<CollectionView>& collectionView,
                                                       const std::shared_ptr<CollectionViewLayout>& layout,
                                                       const IndexPath& indexPath) {
        (void)collectionView;
        (void)layout;
        (void)indexPath;
        return std::nullopt;
    }
    virtual std::optional<EdgeInsets> insetForSectionAtIndex(const std::shared_ptr<CollectionView>& collectionView,
                                                             const std::shared_ptr<CollectionViewLayout>& layout,
                                                             long section) {
        (void)collectionView;
        (void)layout;
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<double> minimumLineSpacingForSectionAtIndex(
        const std::shared_ptr<CollectionView>& collectionView, const std::shared_ptr<CollectionViewLayout>& layout,
        long section) {
        (void)collectionView;
        (void)layout;
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(
        const std::shared_ptr<CollectionView>& collectionView, const std::shared_ptr<CollectionViewLayout>& layout,
        long section) {
        (void)collectionView;
        (void)layout;
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForHeaderInSection(const std::shared_ptr<CollectionView>& collectionView,
                                                                const std::shared_ptr<CollectionViewLayout>& layout,
                                                                long section) {
        (void)collectionView;
        (void)layout;
        (void)section;
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForFooterInSection(const std::shared_ptr<CollectionView>& collectionView,
                                                                const std::shared_ptr<CollectionViewLayout>& layout,
                                                                long section) {
        (void)collectionView;
        (void)layout;
        (void)section;
        return std::nullopt;
    }
};

/// Items in lines across the scrolling direction, section after section:
/// a section's header (its reference height, the full width), the section
/// inset, lines of items separated by the line spacing, the inset, the
/// footer. Within a line items are at least the interitem spacing apart
/// and centred across the line's thickness; every line but a section's last
/// spreads its items so they touch both insets (a lone item stays at the
/// start), and the last line keeps the minimum spacing. A section without
/// items takes no insets.
class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    CollectionViewFlowLayout();
    ~CollectionViewFlowLayout() override;
    static std::shared_ptr<CollectionViewFlowLayout> create() { return std::make_shared<CollectionViewFlowLayout>(); }

    Size itemSize() const { return itemSize_; }
    void setItemSize(Size s);
    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double s);
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double s);
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(EdgeInsets e);
    Size headerReferenceSize() const { return headerSize_; }
    void setHeaderReferenceSize(Size s);
    Size footerReferenceSize() const { return footerSize_; }
    void setFooterReferenceSize(Size s);
    CollectionViewScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(CollectionViewScrollDirection d);

    void prepareLayout() override;
    Size collectionViewContentSize() const override;
    std::vector<CollectionViewLayoutAttributesPtr> layoutAttributesForElementsInRect(const Rect& rect) const override;
    CollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) const override;
    CollectionViewLayoutAttributesPtr layoutAttributesForSupplementaryViewOfKind(
        const std::string& kind, const IndexPath& indexPath) const override;
    /// When the extent across the scrolling direction changes.
    bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const override;

private:
    struct Line {
        double start;      // along the scrolling direction
        double thickness;  // its largest item
        long first;
        long end;
    };
    struct Section {
        double start = 0;
        double end = 0;
        CollectionViewLayoutAttributesPtr header;
        CollectionViewLayoutAttributesPtr footer;
        std::vector<CollectionViewLayoutAttributesPtr> items;
        std::vector<Line> lines;
    };

    std::vector<Section> sections_;
    Size contentSize_;
    double preparedAcross_ = -1;
    Size itemSize_{50, 50};
    double lineSpacing_ = 10;
    double interitemSpacing_ = 10;
    EdgeInsets sectionInset_;
    Size headerSize_;
    Size footerSize_;
    CollectionViewScrollDirection direction_ = CollectionViewScrollDirection::Vertical;
};

using CollectionViewFlowLayoutPtr = std::shared_ptr<CollectionViewFlowLayout>;

}  // namespace pf
