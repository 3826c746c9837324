#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace pf {

inline constexpr long kSegmentedControlNoSegment = -1;

/// A row of segments, each a title or an image, one of them selected. A tap
/// on an enabled segment selects it and sends value-changed (a momentary
/// control lets go of it again); selecting from code sends nothing.
/// Segments share the width equally unless given their own.
class SegmentedControl : public Control {
public:
    static constexpr double kHeight = 29;

    SegmentedControl();
    explicit SegmentedControl(std::vector<std::string> titles);
    static std::shared_ptr<SegmentedControl> create(std::vector<std::string> titles = {}) {
        return std::make_shared<SegmentedControl>(std::move(titles));
    }

    long numberOfSegments() const { return static_cast<long>(segments_.size()); }
    /// At `index` (clamped to the end).
    void insertSegmentWithTitle(std::string title, long index, bool animated = false);
    void insertSegmentWithImage(ImagePtr image, long index, bool animated = false);
    void removeSegmentAtIndex(long index, bool animated = false);
    void removeAllSegments();
    void setTitleForSegmentAtIndex(std::string title, long index);
    std::string titleForSegmentAtIndex(long index) const;
    void setImageForSegmentAtIndex(ImagePtr image, long index);
    ImagePtr imageForSegmentAtIndex(long index) const;
    /// 0: an equal share.
    void setWidthForSegmentAtIndex(double width, long index);
    double widthForSegmentAtIndex(long index) const;
    void setEnabledForSegmentAtIndex(bool enabled, long index);
    bool isEnabledForSegmentAtIndex(long index) const;

    long selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(long index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool m) { momentary_ = m; }
    bool apportionsSegmentWidthsByContent() const { return apportions_; }
    void setApportionsSegmentWidthsByContent(bool a) { apportions_ = a; }
    void setTitleTextAttributes(Dictionary attributes, unsigned long state);
    Dictionary titleTextAttributesForState(unsigned long state) const;

    /// Where a segment is, in the control's coordinates (for taps).
    Rect rectForSegmentAtIndex(long index) const;
    /// The segment under a point; kSegmentedControlNoSegment outside.
    long segmentAtPoint(Point point) const;

    void endTrackingWithTouch(const Touch& touch, const Event* event) override;
    Size sizeThatFits(Size size) const override;
    /// `segments "One" ["Two"] "Three"`: the selected one bracketed, a disabled one with (disabled).
    void drawRect(const Rect& rect) override;
    std::string screenText() const override;

private:
    struct Segment {
        std::string title;
        ImagePtr image;
        double width = 0;
        bool enabled = true;
    };
    std::vector<Segment> segments_;
    long selected_ = kSegmentedControlNoSegment;
    bool momentary_ = false;
    bool apportions_ = false;
    std::vector<std::pair<unsigned long, Dictionary>> attributes_;
};

using SegmentedControlPtr = std::shared_ptr<SegmentedControl>;

}  // namespace pf
