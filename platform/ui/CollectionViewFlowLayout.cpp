/*
 * Computes the frames of a whole flow layout in one pass and then answers queries from the stored
 * result. prepareLayout asks the collection view for counts and its delegate for sizes, breaks
 * each section into lines, and records where sections and lines start and end. The rectangle query
 * relies on those extents ascending, since it finds its first section and line by binary search.
 * Setters only store a value and invalidate, so a change shows after the next prepareLayout.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>

namespace pf {

CollectionViewFlowLayout::CollectionViewFlowLayout() = default;
CollectionViewFlowLayout::~CollectionViewFlowLayout() = default;

void CollectionViewFlowLayout::setItemSize(Size s) {
    itemSize_ = s;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double s) {
    lineSpacing_ = s;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double s) {
    interitemSpacing_ = s;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(EdgeInsets e) {
    sectionInset_ = e;
    invalidateLayout();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(Size s) {
    headerSize_ = s;
    invalidateLayout();
}

void CollectionViewFlowLayout::setFooterReferenceSize(Size s) {
    footerSize_ = s;
    invalidateLayout();
}

void CollectionViewFlowLayout::setScrollDirection(CollectionViewScrollDirection d) {
    direction_ = d;
    invalidateLayout();
}

// The layout works in two axes: "along" the scrolling direction and "across" it.
void CollectionViewFlowLayout::prepareLayout() {
    // Cleared before the early return, so a layout without a collection view answers with nothing
    // instead of old frames.
    sections_.clear();
    contentSize_ = {};
    auto cv = collectionView();
    if (!cv) return;
    // shared_from_this needs the layout to be owned by a shared pointer already, which create()
    // sees to.
    auto me = std::static_pointer_cast<CollectionViewLayout>(shared_from_this());
    // Null when there is no delegate or it does not answer flow questions; the layout's own values
    // then apply.
    auto d = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(cv->delegate());
    bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
    Size bounds = cv->bounds().size;
    double across = vertical ? bounds.width : bounds.height;
    // Kept for shouldInvalidateLayoutForBoundsChange, which compares new bounds with it.
    preparedAcross_ = across;
    auto alongOf = [&](Size s) { return vertical ? s.height : s.width; };
    auto acrossOf = [&](Size s) { return vertical ? s.width : s.height; };
    // Turns along and across into x and y, so the rest of the pass is written once. With a = 100,
    // c = 10 and lengths 50 and 80, vertical scrolling gives Rect(10, 100, 80, 50) and horizontal
    // gives Rect(100, 10, 50, 80).
    auto rect = [&](double a, double c, double alongLen, double acrossLen) {
        return vertical ? Rect(c, a, acrossLen, alongLen) : Rect(a, c, alongLen, acrossLen);
    };

    double a = 0;
    long sectionCount = cv->numberOfSections();
    // Sized once before the loop, because growing the vector inside it would invalidate the
    // reference sec.
    sections_.resize(static_cast<std::size_t>(sectionCount));
    for (long s = 0; s < sectionCount; ++s) {
        auto& sec = sections_[static_cast<std::size_t>(s)];
        sec.start = a;
        EdgeInsets inset = sectionInset_;
        double lineSpacing = lineSpacing_;
        double itemSpacing = interitemSpacing_;
        Size header = headerSize_;
        Size footer = footerSize_;
        if (d) {
            if (auto v = d->insetForSectionAtIndex(cv, me, s)) inset = *v;
            if (auto v = d->minimumLineSpacingForSectionAtIndex(cv, me, s)) lineSpacing = *v;
            if (auto v = d->minimumInteritemSpacingForSectionAtIndex(cv, me, s)) itemSpacing = *v;
            if (auto v = d->referenceSizeForHeaderInSection(cv, me, s)) header = *v;
            if (auto v = d->referenceSizeForFooterInSection(cv, me, s)) footer = *v;
        }
        double insetAlongStart = vertical ? inset.top : inset.left;
        double insetAlongEnd = vertical ? inset.bottom : inset.right;
        double insetAcrossStart = vertical ? inset.left : inset.top;
        double insetAcrossEnd = vertical ? inset.right : inset.bottom;

        // Without an extent along the scrolling direction no attributes are made, and the header
        // stays null.
        if (alongOf(header) > 0) {
            sec.header = CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(
                kCollectionElementKindSectionHeader, IndexPath{s, 0});
            sec.header->setFrame(rect(a, 0, alongOf(header), across));
            a += alongOf(header);
        }

        long count = cv->numberOfItemsInSection(s);
        if (count > 0) {
            a += insetAlongStart;
            std::vector<Size> sizes(static_cast<std::size_t>(count), itemSize_);
            if (d)
                for (long i = 0; i < count; ++i)
                    if (auto v = d->sizeForItemAtIndexPath(cv, me, IndexPath{s, i}))
                        sizes[static_cast<std::size_t>(i)] = *v;
            // Insets larger than the view give 0, not a negative width.
            double avail = std::max(0.0, across - insetAcrossStart - insetAcrossEnd);
            sec.items.resize(static_cast<std::size_t>(count));
            long i = 0;
            while (i < count) {
                // As many items as fit, and at least one.
                long end = i;
                double used = 0;
                double thickness = 0;
                while (end < count) {
                    double w = acrossOf(sizes[static_cast<std::size_t>(end)]);
                    // The first item brings no spacing with it. With 300 available, items 90 wide
                    // and spacing 10, the line grows to 90, 190 and 290; a fourth item would make
                    // 390, so the line closes with three.
                    double next = end == i ? w : used + itemSpacing + w;
                    // The test end > i lets an item wider than the line through as the first one.
                    // Without it the line would be empty and the outer loop would never advance.
                    if (end > i && next > avail) break;
                    used = next;
                    thickness = std::max(thickness, alongOf(sizes[static_cast<std::size_t>(end)]));
                    ++end;
                }
                long k = end - i;
                bool lastLine = end == count;
                double gap = itemSpacing;
                // Shares the leftover room between the items: three of 90 in 300 leave 30, so the
                // gap is 15. The line was filled at the minimum spacing, so the gap is never below
                // it. Requiring k > 1 avoids a division by zero.
                if (!lastLine && k > 1) {
                    double sum = 0;
                    for (long j = i; j < end; ++j) sum += acrossOf(sizes[static_cast<std::size_t>(j)]);
                    gap = (avail - sum) / static_cast<double>(k - 1);
                }
                double c = insetAcrossStart;
                for (long j = i; j < end; ++j) {
                    Size sz = sizes[static_cast<std::size_t>(j)];
                    auto attr = CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(IndexPath{s, j});
                    // Centres the item in the line's thickness: one 40 long in a line of 60 starts
                    // 10 further along.
                    attr->setFrame(rect(a + (thickness - alongOf(sz)) / 2, c, alongOf(sz), acrossOf(sz)));
                    sec.items[static_cast<std::size_t>(j)] = attr;
                    c += acrossOf(sz) + gap;
                }
                // Recorded before a moves on, so that start is the line's near edge.
                sec.lines.push_back(Line{a, thickness, i, end});
                a += thickness;
                // Spacing goes only between lines; after the last one comes the inset.
                if (!lastLine) a += lineSpacing;
                i = end;
            }
            a += insetAlongEnd;
        }

        if (alongOf(footer) > 0) {
            sec.footer = CollectionViewLayoutAttributes::layoutAttributesForSupplementaryViewOfKind(
                kCollectionElementKindSectionFooter, IndexPath{s, 0});
            sec.footer->setFrame(rect(a, 0, alongOf(footer), across));
            a += alongOf(footer);
        }
        // The next section starts at this same value, which keeps the ends in ascending order for
        // the search.
        sec.end = a;
    }
    // Across, the content is exactly as large as the view, even if an item is wider.
    contentSize_ = vertical ? Size{across, a} : Size{a, across};
}

Size CollectionViewFlowLayout::collectionViewContentSize() const {
    return contentSize_;
}

std::vector<CollectionViewLayoutAttributesPtr> CollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const Rect& r) const {
    std::vector<CollectionViewLayoutAttributesPtr> out;
    bool vertical = direction_ == CollectionViewScrollDirection::Vertical;
    double lo = vertical ? r.minY() : r.minX();
    double hi = vertical ? r.maxY() : r.maxX();
    // Headers and footers may be null. The frame test also drops elements that miss the rectangle
    // across the scrolling direction, which lo and hi do not cover.
    auto meets = [&](const CollectionViewLayoutAttributesPtr& a) { return a && a->frame().intersects(r); };
    // The first section that ends after lo (or at it, for sections of no extent).
    auto it =
        std::lower_bound(sections_.begin(), sections_.end(), lo, [](const Section& s, double v) { return s.end < v; });
    for (; it != sections_.end() && it->start <= hi; ++it) {
        if (meets(it->header)) out.push_back(it->header);
        // Lines that end before lo are skipped in the same way, so a long section costs little
        // when only a few of its lines are visible.
        auto line = std::lower_bound(it->lines.begin(), it->lines.end(), lo,
                                     [](const Line& l, double v) { return l.start + l.thickness < v; });
        for (; line != it->lines.end() && line->start <= hi; ++line)
            for (long i = line->first; i < line->end; ++i)
                if (auto& a = it->items[static_cast<std::size_t>(i)]; meets(a)) out.push_back(a);
        if (meets(it->footer)) out.push_back(it->footer);
    }
    return out;
}

CollectionViewLayoutAttributesPtr CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const IndexPath& p) const {
    // Before the first prepareLayout there are no sections, so every path gives null.
    if (p.section < 0 || static_cast<std::size_t>(p.section) >= sections_.size()) return nullptr;
    auto& items = sections_[static_cast<std::size_t>(p.section)].items;
    if (p.item() < 0 || static_cast<std::size_t>(p.item()) >= items.size()) return nullptr;
    return items[static_cast<std::size_t>(p.item())];
}

CollectionViewLayoutAttributesPtr CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(
    const std::string& kind, const IndexPath& p) const {
    // Headers and footers are made with item 0, so no other item can match. The result is also
    // null for a section whose header or footer has no extent.
    if (p.section < 0 || static_cast<std::size_t>(p.section) >= sections_.size() || p.item() != 0) return nullptr;
    auto& s = sections_[static_cast<std::size_t>(p.section)];
    if (kind == kCollectionElementKindSectionHeader) return s.header;
    if (kind == kCollectionElementKindSectionFooter) return s.footer;
    return nullptr;
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const {
    double across = direction_ == CollectionViewScrollDirection::Vertical ? newBounds.width() : newBounds.height();
    // Scrolling moves the origin but not this extent, so it causes no new layout. An exact
    // comparison is enough because preparedAcross_ is a copy of an earlier bounds value. It starts
    // at -1, which no real extent equals.
    return across != preparedAcross_;
}

}  // namespace pf
