/*
 * Implements a row of title or image segments: editing the row, laying it out, hit testing,
 * selection and drawing. The segment vector and the selected index are the shared state, and
 * inserting or removing keeps the index on the same segment. One method computes a segment's
 * rectangle, and both drawing and touch handling go through it, so what is drawn and what responds
 * to a tap agree. Selection from code just updates state, while a finished touch also sends the
 * value-changed event.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Touch.h"
#include "platform/ui/internal/KitDrawing.h"

namespace pf {

namespace {
// Added to a segment's natural content width in sizeThatFits, for titles and images alike.
constexpr double kSegmentPadding = 16;
}

SegmentedControl::SegmentedControl() : SegmentedControl(std::vector<std::string>{}) {}

// The segments have to be in place before the size is asked for, since the width is computed from
// them. With no titles the width comes out as 0.
SegmentedControl::SegmentedControl(std::vector<std::string> titles) : Control(Rect(0, 0, 0, kHeight)) {
    for (auto& t : titles) segments_.push_back(Segment{std::move(t), nullptr, 0, true});
    setBounds(Rect(0, 0, sizeThatFits({}).width, kHeight));
}

// The clamp accepts one past the last segment, which appends: with three segments, index 9 becomes
// 3 and index -2 becomes 0.
void SegmentedControl::insertSegmentWithTitle(std::string title, long index, bool) {
    index = std::clamp(index, 0L, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{std::move(title), nullptr, 0, true});
    // Keeps the same segment selected when the new one lands at or before it: with segment 1
    // selected, inserting at 0 moves the selection to 2. "No segment" is -1 and the clamped index
    // is at least 0, so an empty selection stays empty.
    if (selected_ >= index) ++selected_;
    setNeedsLayout();
}

void SegmentedControl::insertSegmentWithImage(ImagePtr image, long index, bool) {
    index = std::clamp(index, 0L, numberOfSegments());
    segments_.insert(segments_.begin() + index, Segment{{}, std::move(image), 0, true});
    if (selected_ >= index) ++selected_;
    setNeedsLayout();
}

// An index outside the row is ignored. Removing the selected segment clears the selection instead
// of passing it to a neighbour, and no event is sent.
void SegmentedControl::removeSegmentAtIndex(long index, bool) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_.erase(segments_.begin() + index);
    // With segment 2 selected, removing 0 leaves the selection at 1, which is the same segment
    // under its new index; removing 3 changes nothing.
    if (selected_ == index)
        selected_ = kSegmentedControlNoSegment;
    else if (selected_ > index)
        --selected_;
    setNeedsLayout();
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = kSegmentedControlNoSegment;
    setNeedsLayout();
}

// A segment shows either a title or an image, so setting one drops the other. The image has to go
// because sizing, drawing and screenText all prefer it when both are present.
void SegmentedControl::setTitleForSegmentAtIndex(std::string title, long index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[static_cast<std::size_t>(index)].title = std::move(title);
    segments_[static_cast<std::size_t>(index)].image.reset();
}

std::string SegmentedControl::titleForSegmentAtIndex(long index) const {
    if (index < 0 || index >= numberOfSegments()) return {};
    return segments_[static_cast<std::size_t>(index)].title;
}

// Clearing the title keeps titleForSegmentAtIndex from returning text that is no longer shown.
// Passing null leaves the segment with neither.
void SegmentedControl::setImageForSegmentAtIndex(ImagePtr image, long index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[static_cast<std::size_t>(index)].image = std::move(image);
    segments_[static_cast<std::size_t>(index)].title.clear();
}

ImagePtr SegmentedControl::imageForSegmentAtIndex(long index) const {
    if (index < 0 || index >= numberOfSegments()) return nullptr;
    return segments_[static_cast<std::size_t>(index)].image;
}

void SegmentedControl::setWidthForSegmentAtIndex(double width, long index) {
    if (index < 0 || index >= numberOfSegments()) return;
    // A negative width becomes 0, the value that means an equal share of the remaining space.
    segments_[static_cast<std::size_t>(index)].width = std::max(0.0, width);
    setNeedsLayout();
}

double SegmentedControl::widthForSegmentAtIndex(long index) const {
    if (index < 0 || index >= numberOfSegments()) return 0;
    return segments_[static_cast<std::size_t>(index)].width;
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool enabled, long index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[static_cast<std::size_t>(index)].enabled = enabled;
}

bool SegmentedControl::isEnabledForSegmentAtIndex(long index) const {
    if (index < 0 || index >= numberOfSegments()) return false;
    return segments_[static_cast<std::size_t>(index)].enabled;
}

// An index outside the row clears the selection rather than being clamped. Disabled segments can
// be selected this way, since the enabled flag is checked just for touches.
void SegmentedControl::setSelectedSegmentIndex(long index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : kSegmentedControlNoSegment;
    setNeedsDisplay();
}

// Keeps at most one entry per state value: an existing entry is overwritten in place, otherwise a
// new one is appended.
void SegmentedControl::setTitleTextAttributes(Dictionary attributes, unsigned long state) {
    for (auto& [s, a] : attributes_)
        if (s == state) {
            a = std::move(attributes);
            return;
        }
    attributes_.emplace_back(state, std::move(attributes));
}

// Matches the state value exactly. A state that was never set yields an empty dictionary, with no
// fallback to another state's attributes.
Dictionary SegmentedControl::titleTextAttributesForState(unsigned long state) const {
    for (auto& [s, a] : attributes_)
        if (s == state) return a;
    return {};
}

// Segments with their own width keep it, and the rest split what is left. In a control 320 wide
// with widths 120, 0 and 0, the share is (320 - 120) / 2 = 100, so segment 2 starts at 120 + 100 =
// 220. An invalid index gives a default Rect.
Rect SegmentedControl::rectForSegmentAtIndex(long index) const {
    if (index < 0 || index >= numberOfSegments()) return Rect();
    Rect b = bounds();
    double fixed = 0;
    long flexible = 0;
    for (auto& s : segments_) {
        fixed += s.width;
        if (s.width <= 0) ++flexible;
    }
    // The floor of 0 covers fixed widths that already exceed the bounds, which would otherwise
    // give negative shares. The test on flexible avoids dividing by zero when each segment has its
    // own width.
    double share = flexible > 0 ? std::max(0.0, b.width() - fixed) / static_cast<double>(flexible) : 0;
    double x = 0;
    for (long i = 0; i < index; ++i) {
        auto& s = segments_[static_cast<std::size_t>(i)];
        x += s.width > 0 ? s.width : share;
    }
    auto& s = segments_[static_cast<std::size_t>(index)];
    return Rect(x, 0, s.width > 0 ? s.width : share, b.height());
}

// Scans from the left, so if two rectangles both claim a point the lower index wins.
long SegmentedControl::segmentAtPoint(Point p) const {
    for (long i = 0; i < numberOfSegments(); ++i)
        if (rectForSegmentAtIndex(i).containsPoint(p)) return i;
    return kSegmentedControlNoSegment;
}

// Selection is decided by where the touch ends, not where it began. Lifting outside the row or
// over a disabled segment leaves the selection alone.
void SegmentedControl::endTrackingWithTouch(const Touch& touch, const Event*) {
    long index = segmentAtPoint(touch.locationInView(this));
    if (index == kSegmentedControlNoSegment || !isEnabledForSegmentAtIndex(index)) return;
    // Tapping the segment that is already selected sends nothing, except in a momentary control,
    // where each tap counts.
    if (index == selected_ && !momentary_) return;
    selected_ = index;
    // The index is set before the event and cleared after it, so a handler of a momentary control
    // can still read which segment was tapped.
    sendActionsForControlEvents(kControlEventValueChanged);
    if (momentary_) selected_ = kSegmentedControlNoSegment;
}

// Sizes the row as if each segment were as wide as the widest one. With three titles whose longest
// measures 40, that is (40 + 16) * 3 = 168. A segment's own width is taken without padding, and
// the size passed in is ignored.
Size SegmentedControl::sizeThatFits(Size) const {
    auto font = Font::systemFontOfSize(13);
    double widest = 0;
    for (auto& s : segments_) {
        double w = s.image ? s.image->size().width : textWidth(s.title, *font);
        widest = std::max(widest, s.width > 0 ? s.width : w + kSegmentPadding);
    }
    return {widest * static_cast<double>(segments_.size()), kHeight};
}

std::string SegmentedControl::screenText() const {
    std::string s = "segments";
    for (long i = 0; i < numberOfSegments(); ++i) {
        auto& seg = segments_[static_cast<std::size_t>(i)];
        std::string name = seg.image ? "image:" + seg.image->name() : "\"" + seg.title + "\"";
        // The brackets enclose the name alone, so a selected but disabled image segment reads
        // [image:name] (disabled). The same suffix at the very end of the string refers to the
        // whole control.
        s += " " + (i == selected_ ? "[" + name + "]" : name);
        if (!seg.enabled) s += " (disabled)";
    }
    if (!isEnabled()) s += " (disabled)";
    return s;
}

void SegmentedControl::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    if (!context) return;
    const Rect b = bounds();
    const ColorPtr tint = tintColor();
    const FontPtr font = Font::systemFontOfSize(13);
    context->saveGState();
    context->setLineWidth(1);
    for (long i = 0; i < numberOfSegments(); ++i) {
        const Rect r = rectForSegmentAtIndex(i);
        const Segment& s = segments_[static_cast<std::size_t>(i)];
        const bool selected = i == selected_;
        if (selected) {
            context->setFillColor(*tint);
            context->fillRect(r);
        }
        // Draws the divider on the left edge of each segment but the first, so a row of n segments
        // gets n - 1 dividers.
        if (i > 0) {
            context->setFillColor(*tint);
            context->fillRect(Rect(r.minX(), b.minY(), 1, b.height()));
        }
        ColorPtr colour = selected ? Color::whiteColor() : tint;
        // Comes after the selected colour is chosen so that grey wins: a disabled title is grey
        // even on a selected segment.
        if (!s.enabled || !isEnabled()) colour = Color::colorWithWhite(0.6, 1);
        if (s.image) {
            // Images are centred at their natural size and not scaled to the segment: an image 20
            // wide in a segment spanning 100 to 200 is drawn from x = 140.
            const Size size = s.image->size();
            context->drawImage(*s.image,
                               Rect(r.midX() - size.width / 2, r.midY() - size.height / 2, size.width, size.height));
        } else {
            internal::drawTextLine(*context, s.title, *font, *colour, r.insetBy(4, 0), TextAlignment::Center);
        }
    }
    context->setStrokeColor(*tint);
    // A stroke is centred on its path, so insetting by half the line width keeps the whole 1-wide
    // outline inside the bounds.
    context->strokeRoundedRect(b.insetBy(0.5, 0.5), 4);
    context->restoreGState();
}

}  // namespace pf
