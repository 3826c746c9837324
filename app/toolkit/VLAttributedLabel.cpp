/*
 * Lays out and draws a label made of text, link and inline image elements, and passes taps on to
 * the links. The elements are joined into one attributed string in which each stretch carries its
 * element's index; typesetting turns that into lines, and the index leads from a glyph run back to
 * its element. Changes only set a dirty flag, and the string is rebuilt at the next draw or
 * measurement. Drawing also fills the list of visible lines that hit-testing reads, so taps are
 * found only after a draw. Touch handling keeps the pressed element in touched_, which in turn
 * changes its colours.
 */
#include "app/toolkit/VLAttributedLabel.h"

#include <cmath>
#include <limits>

#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Touch.h"

namespace {

constexpr const char* kElementAttributeName = "VLAttributedElementAttributeName";
// Takes three bytes in UTF-8 but is a single character, which agrees with the length of 1 that an
// image element reports. String indices depend on that agreement.
constexpr const char* kObjectReplacement = "\xEF\xBF\xBC";

// Reserves room for an image in the line, since the typesetter sees only a placeholder character
// there. An image 50 points high claims an ascent of 50 and a descent of 12, so it stands on the
// baseline with some space kept below it.
class ImageRunDelegate : public pf::RunDelegate {
public:
    explicit ImageRunDelegate(pf::Size size) : size_(size) {}
    double ascent() const override { return size_.height; }
    double descent() const override { return 0.24 * size_.height; }
    double width() const override { return size_.width; }

private:
    pf::Size size_;
};

// Two null colours count as the same and a null never equals a real colour; otherwise the values
// are compared, so that setting an equal colour from another object causes no redraw.
bool sameColor(const pf::ColorPtr& a, const pf::ColorPtr& b) {
    return a == b || (a && b && a->isEqual(*b));
}

}  // namespace

// ---- element

std::shared_ptr<VLAttributedElement> VLAttributedElement::textElement() {
    return std::make_shared<VLAttributedElement>();
}

std::shared_ptr<VLAttributedElement> VLAttributedElement::textElementWithText(std::string text) {
    auto e = textElement();
    e->text_ = std::move(text);
    return e;
}

// The element holds its target weakly, so the caller has to keep the target alive; once it is gone
// the link still draws but no longer reacts. The action receives the target as an argument and so
// need not capture it. The colours and underline set here are defaults that can be changed on the
// returned element.
std::shared_ptr<VLAttributedElement> VLAttributedElement::linkElementWithText(std::string text,
                                                                              const std::shared_ptr<pf::Object>& target,
                                                                              Action action,
                                                                              std::shared_ptr<pf::Object> userInfo) {
    auto e = textElementWithText(std::move(text));
    e->target = target;
    e->action = std::move(action);
    e->userInfo = std::move(userInfo);
    e->textColor = halvornBlueColor();
    e->textAlternateColor = pf::Color::darkGrayColor();
    e->underlineStyle = 1;
    return e;
}

std::shared_ptr<VLAttributedElement> VLAttributedElement::imageElementWithImage(
    const std::shared_ptr<pf::Image>& image) {
    auto e = textElement();
    // A null image leaves an element without image or text, which has length 0 and takes no space.
    if (image) e->image = image->resizableImageWithCapInsets(pf::EdgeInsets{0, 0, 1, 1});
    return e;
}

// An image takes precedence over any stored text, so the label always gets exactly one placeholder
// character for it.
std::string VLAttributedElement::text() const {
    return image ? kObjectReplacement : text_;
}

void VLAttributedElement::setText(std::string text) {
    if (!image) text_ = std::move(text);
}

// Counts characters, not bytes, because elementForStringIndex adds these lengths up and compares
// them with indices into the laid-out string.
std::size_t VLAttributedElement::length() const {
    return image ? 1 : pf::characterCount(text_);
}

bool VLAttributedElement::canHandleTaps() const {
    return !target.expired() && static_cast<bool>(action);
}

// The locked pointer keeps the target alive until the action returns, even if the action drops the
// last other reference to it.
void VLAttributedElement::handleSingleTap() {
    auto t = target.lock();
    if (!t || !action) return;
    action(*t, *this);
}

// ---- label

VLAttributedLabel::VLAttributedLabel(const pf::Rect& frame) : pf::View(frame) {
    setUserInteractionEnabled(true);
    // The text area depends on the bounds, so a change of size has to cause a redraw rather than a
    // stretching of the old pixels.
    setContentMode(pf::ContentMode::Redraw);
    setClipsToBounds(true);
    // Every change of the look goes through markAsDirtyAndNeedsDisplay, so a clean label's pixels can be kept.
    setKeepsBackingStore(true);
    font_ = defaultBodyTextFont();
    textColor_ = defaultTextColor();
    highlightedTextColor_ = highlightTextColor();
}

std::shared_ptr<VLAttributedLabel> VLAttributedLabel::create(const pf::Rect& frame) {
    return std::make_shared<VLAttributedLabel>(frame);
}

// Only marks the label; the costly rebuild waits for the next draw or measurement, so ten setters
// in a row lead to one rebuild.
void VLAttributedLabel::markAsDirtyAndNeedsDisplay() {
    dirty_ = true;
    setNeedsDisplay();
}

// Always marks the label, without comparing. The elements are shared with the caller, and changing
// a field of one later does not notify the label, so the label has to be marked again for the
// change to show.
void VLAttributedLabel::setElements(std::vector<VLAttributedElementPtr> elements) {
    elements_ = std::move(elements);
    markAsDirtyAndNeedsDisplay();
}

// Generates a setter that returns early on an equal value, so that repeated assignments during
// layout do not throw away the typeset text.
#define VL_SETTER(name, field, type)       \
    void VLAttributedLabel::name(type v) { \
        if (field == v) return;            \
        field = v;                         \
        markAsDirtyAndNeedsDisplay();      \
    }
VL_SETTER(setNumberOfLines, numberOfLines_, unsigned long)
VL_SETTER(setOverflowLineBreakMode, overflowMode_, int)
VL_SETTER(setNonOverflowLineBreakMode, nonOverflowMode_, int)
VL_SETTER(setLineSpacing, lineSpacing_, double)
VL_SETTER(setMinimumLineHeight, minimumLineHeight_, double)
VL_SETTER(setMaximumLineHeight, maximumLineHeight_, double)
VL_SETTER(setHorizontalTextAlignment, horizontalAlignment_, int)
VL_SETTER(setVerticalTextAlignment, verticalAlignment_, int)
VL_SETTER(setInLineImageAlignment, imageAlignment_, long)
#undef VL_SETTER

void VLAttributedLabel::setContentInsets(const pf::EdgeInsets& insets) {
    if (contentInsets_ == insets) return;
    contentInsets_ = insets;
    markAsDirtyAndNeedsDisplay();
}

void VLAttributedLabel::setFont(pf::FontPtr font) {
    if (font_ == font || (font_ && font && font_->isEqual(*font))) return;
    font_ = std::move(font);
    markAsDirtyAndNeedsDisplay();
}

void VLAttributedLabel::setTextColor(pf::ColorPtr color) {
    if (sameColor(textColor_, color)) return;
    textColor_ = std::move(color);
    markAsDirtyAndNeedsDisplay();
}

void VLAttributedLabel::setHighlightedTextColor(pf::ColorPtr color) {
    if (sameColor(highlightedTextColor_, color)) return;
    highlightedTextColor_ = std::move(color);
    markAsDirtyAndNeedsDisplay();
}

void VLAttributedLabel::setHighlighted(bool h) {
    highlighted_ = h;
    markAsDirtyAndNeedsDisplay();
}

pf::AttributedString VLAttributedLabel::attributedStringFromElements() const {
    pf::AttributedString all;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        const auto& e = *elements_[i];
        pf::StringAttributes a;
        // The key to the way back: layoutVisibleLines reads this number from each glyph run and
        // uses it as an index into elements_. It stays valid because setElements marks the label
        // dirty, which drops the old lines at the rebuild.
        a.custom[kElementAttributeName] = std::to_string(i);
        if (e.image) {
            a.runDelegate = std::make_shared<ImageRunDelegate>(e.image->size());
            a.font = pf::Font::systemFontOfSize(1.11 * e.image->size().height);
        } else {
            a.font = e.font ? e.font : font_;
            if (e.kerning) a.kern = *e.kerning;
            // Colours are chosen in a fixed order: the label's highlight wins over the pressed
            // element's alternate colour, then comes the element's own colour and last the
            // label's.
            if (highlighted_ && highlightedTextColor_) {
                a.color = highlightedTextColor_;
            } else if (touched_.get() == &e && e.textAlternateColor) {
                a.color = e.textAlternateColor;
            } else {
                a.color = e.textColor ? e.textColor : textColor_;
            }
            if (e.superscript) a.superscript = *e.superscript;
        }
        all.append(pf::AttributedString(e.text(), a));
    }
    pf::ParagraphStyle style;
    static const pf::TextAlignment alignments[] = {pf::TextAlignment::Left, pf::TextAlignment::Right,
                                                   pf::TextAlignment::Center, pf::TextAlignment::Justified,
                                                   pf::TextAlignment::Natural};
    // The stored number is an index into the table above, so 1 is right and 2 is centre;
    // layoutVisibleLines relies on the same numbers. Values outside 0 to 4 fall back to natural
    // alignment instead of reading past the table.
    style.alignment = horizontalAlignment_ >= 0 && horizontalAlignment_ <= 4 ? alignments[horizontalAlignment_]
                                                                             : pf::TextAlignment::Natural;
    style.lineBreakMode = nonOverflowMode_ >= 0 && nonOverflowMode_ <= 5
                              ? static_cast<pf::LineBreakMode>(nonOverflowMode_)
                              : pf::LineBreakMode::WordWrapping;
    style.lineSpacing = lineSpacing_;
    all.setParagraphStyle({0, all.length()}, style);
    return all;
}

// Const because measuring needs it too; what it changes are caches. The frame and the visible
// lines come from the old typesetter, so they are dropped along with it, and drawRect then builds
// them anew.
void VLAttributedLabel::rebuildFrameSetterIfNeeded() const {
    if (!dirty_ && framesetter_) return;
    framesetter_ =
        std::make_unique<pf::Framesetter>(std::make_shared<pf::AttributedString>(attributedStringFromElements()));
    frame_.reset();
    // Hit-testing finds nothing until the next draw, not the old elements.
    visibleLines_.clear();
    linesFrame_.reset();
    dirty_ = false;
    ++rebuilds_;
}

pf::Rect VLAttributedLabel::contentRect() const {
    const pf::Rect b = bounds();
    return pf::Rect(b.minX() + contentInsets_.left, b.minY() + contentInsets_.top,
                    b.width() - contentInsets_.left - contentInsets_.right,
                    b.height() - contentInsets_.top - contentInsets_.bottom);
}

// With a line limit, adds up the characters that fit on each line at width W: breaks of 20, 18 and
// 12 under a limit of 3 give the range 0 to 50, and only that part is measured. A break of 0 means
// that the text has run out. Without a limit the count stays 0.
pf::Size VLAttributedLabel::sizeThatFits(pf::Size size) const {
    rebuildFrameSetterIfNeeded();
    const double W = size.width - contentInsets_.left - contentInsets_.right;
    std::size_t count = 0;
    if (numberOfLines_ != 0) {
        const auto& ts = framesetter_->typesetter();
        for (unsigned long lines = 0; lines < numberOfLines_; ++lines) {
            const std::size_t n = ts.suggestLineBreak(count, W);
            if (n == 0) break;
            count += n;
        }
    }
    const pf::Size s = framesetter_->suggestFrameSize({0, count}, {W, 0});
    // Rounding up, and one extra point of height, keep the last line from being lost to fractions.
    // Text of 80.2 by 33.4 with insets of 5 all round gives 91 by 45.
    return {std::ceil(s.width) + contentInsets_.left + contentInsets_.right,
            std::ceil(s.height) + 1 + contentInsets_.top + contentInsets_.bottom};
}

void VLAttributedLabel::sizeToFit() {
    const double big = std::numeric_limits<double>::max();
    const pf::Size s = sizeThatFits({big, big});
    setFrame(pf::Rect(frame().origin, s));
}

pf::ColorPtr VLAttributedLabel::underlineColorForElement(const VLAttributedElement& e) const {
    // Follows the same priorities as the text colour, with the underline's own colours tried first
    // at each stage. The result can be null, and drawRect then draws no underline.
    if (highlighted_ && highlightedTextColor_) return highlightedTextColor_;
    if (touched_.get() == &e) {
        if (e.underlineAlternateColor) return e.underlineAlternateColor;
        if (e.textAlternateColor) return e.textAlternateColor;
    }
    if (e.underlineColor) return e.underlineColor;
    if (e.textColor) return e.textColor;
    return textColor_;
}

// Turns the current frame into visibleLines_ in two passes: the first picks, shortens and places
// the lines, the second shifts them vertically and links each run to its element.
void VLAttributedLabel::layoutVisibleLines(const pf::Rect& R) {
    visibleLines_.clear();
    const auto& lines = frame_->lines();
    const auto& origins = frame_->lineOrigins();
    double shift = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size() || (numberOfLines_ != 0 && i + 1 == numberOfLines_);
        pf::TextLinePtr line = lines[i];
        bool truncated = false;
        // Text is left over if another line follows or if the frame could not show the whole
        // string; only then is an ellipsis called for.
        const bool more = i + 1 < lines.size() || frame_->visibleStringRange().length < frame_->stringRange().length;
        if (last && overflowMode_ != 0 && more) {
            pf::StringAttributes tokenAttributes;
            tokenAttributes.font = font_;
            tokenAttributes.color = textColor_;
            auto token = pf::TextLine::create(pf::AttributedString(pf::kEllipsis, tokenAttributes));
            const std::size_t start = line->stringRange().location;
            // The frame's line already ends at its break, so it holds nothing to cut. This one
            // runs from the same start to the end of the whole text, which gives the truncation
            // something to shorten.
            auto rest =
                framesetter_->typesetter().createLine({start, framesetter_->typesetter().string().length() - start});
            // Lets the line grow by the width of the ellipsis but not beyond the area: in 200
            // points, a line of 180 with a 12-point token gets 192, and one of 195 gets 200.
            const double width =
                std::min(R.width(), line->typographicBounds().width + token->typographicBounds().width);
            const auto how = overflowMode_ == 1   ? pf::LineTruncation::Start
                             : overflowMode_ == 3 ? pf::LineTruncation::Middle
                                                  : pf::LineTruncation::End;
            if (auto cut = rest->truncatedLine(width, how, token)) {
                line = cut;
                truncated = true;
            }
        }
        double x = R.minX() + origins[i].x;
        if (truncated) {
            // The frame placed the line by its untruncated width, so centred and right-aligned
            // lines need a new x. A cut line of 180 in 200 points starts at 10 when centred and at
            // 20 when right-aligned.
            const double w = line->typographicBounds().width;
            if (horizontalAlignment_ == 2) x = R.minX() + (R.width() - w) * 0.5;
            if (horizontalAlignment_ == 1) x = R.minX() + R.width() - w;
        }
        if (last) {
            // Space left under the last line's descent.
            const double gap = R.height() - (origins[i].y + line->typographicBounds().descent);
            // With 35 points left over, bottom alignment moves the text down by 35 and centring by
            // 17.5. The gap is known only at the last line, so the shift is applied to all lines
            // after the loop.
            if (verticalAlignment_ == 2) shift += gap;
            if (verticalAlignment_ == 1) shift += gap * 0.5;
        }
        visibleLines_.push_back({line, {x, R.minY() + origins[i].y}, {}, {}});
        if (last) break;
    }

    const auto& string = framesetter_->typesetter().string();
    for (VLCoreTextLine& stored : visibleLines_) {
        stored.origin.y += shift;
        for (const pf::GlyphRun& run : stored.line->glyphRuns()) {
            VLAttributedElementPtr e;
            if (auto it = run.attributes.custom.find(kElementAttributeName); it != run.attributes.custom.end()) {
                const std::size_t index = std::stoul(it->second);
                // Runs without a usable index, such as the ellipsis, get a null element. It is
                // stored all the same, because drawRect looks up elements and texts by the run's
                // position in the line.
                if (index < elements_.size()) e = elements_[index];
            }
            stored.runElements.push_back(std::move(e));
            // The truncation token's run lies past the text.
            stored.runTexts.push_back(run.range.location >= string.length() ? pf::kEllipsis
                                                                            : string.substring(run.range));
        }
    }
}

void VLAttributedLabel::drawRect(const pf::Rect&) {
    rebuildFrameSetterIfNeeded();
    const pf::Rect R = contentRect();
    // The frame is kept until the text is rebuilt or the area changes; a new frame object is also
    // what tells the next check to lay out the lines again.
    if (!frame_ || !(frame_->rect() == R)) frame_ = framesetter_->createFrame({}, R);
    if (linesFrame_ != frame_) {
        linesFrame_ = frame_;
        layoutVisibleLines(R);
    }
    pf::GraphicsContext* context = pf::GraphicsGetCurrentContext();
    // Image layers are reused from the back of the last draw's list. With three layers and two
    // images, the layers at 2 and 1 are taken, pool ends at 1, and the one at 0 is removed at the
    // end.
    std::size_t pool = layers_.size();
    std::vector<std::shared_ptr<pf::Layer>> used;
    for (VLCoreTextLine& stored : visibleLines_) {
        const double x = stored.origin.x, y = stored.origin.y;
        const pf::TypographicBounds tb = stored.line->typographicBounds();
        const auto& runs = stored.line->glyphRuns();
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const pf::GlyphRun& run = runs[r];
            const VLAttributedElementPtr& e = stored.runElements[r];
            const double runX = run.positions.empty() ? 0 : run.positions.front();
            // Images go into sublayers and not into the context, so they are placed even when
            // there is no current context.
            if (e && e->image) {
                std::shared_ptr<pf::Layer> layer;
                if (pool > 0) {
                    layer = layers_[--pool];
                } else {
                    layer = std::make_shared<pf::Layer>();
                    layer->setContentsGravity("center");
                    if (auto screen = pf::Screen::mainScreen()) layer->setContentsScale(screen->scale());
                    this->layer()->addSublayer(layer);
                }
                used.push_back(layer);
                const pf::Size is = e->image->size();
                // y down: the image's top from the baseline.
                double top = y - is.height + e->imageOffset.y;
                // The element's alignment overrides the label's. For a baseline at 40, ascent 20,
                // descent 5 and an image 10 high, top starts at 30; case 3 gives 27.5 (centred),
                // case 2 gives 20 (top of the line) and case 1 gives 35 (bottom of the descent).
                switch (e->imageAlignment.value_or(imageAlignment_)) {
                    case 3:
                        top -= (tb.ascent - tb.descent - is.height) * 0.5;
                        break;
                    case 2:
                        top -= tb.ascent - is.height;
                        break;
                    case 1:
                        top += tb.descent;
                        break;
                    default:
                        break;
                }
                layer->setFrame(
                    pf::Rect(std::round(x + runX + e->imageOffset.x), std::round(top), is.width, is.height));
                layer->setContents(e->image);
                continue;
            }
            if (!context) continue;
            if (run.attributes.color) context->setFillColor(*run.attributes.color);
            context->showText(stored.runTexts[r], {x + runX, y - run.baselineOffset}, run.attributes.resolvedFont());
            if (e && e->underlineStyle != 0 && run.range.length > 0) {
                if (auto color = underlineColorForElement(*e)) {
                    const pf::Font& f = run.attributes.resolvedFont();
                    context->setStrokeColor(*color);
                    context->setLineWidth(f.underlineThickness());
                    // y grows downwards, so a negative underline position puts the stroke below
                    // the baseline: -2 gives y + 2.
                    const double uy = y - f.underlinePosition();
                    context->strokeLine({x + runX, uy}, {x + runX + run.width, uy});
                }
            }
        }
    }
    for (std::size_t k = 0; k < pool; ++k) layers_[k]->removeFromSuperlayer();
    layers_ = std::move(used);
}

VLAttributedElementPtr VLAttributedLabel::elementForStringIndex(std::size_t index) const {
    // With lengths 5, 1 and 4, index 5 belongs to the second element, as the running total first
    // exceeds it at 6. Elements of length 0 are passed over, and an index past the end gives null.
    std::size_t total = 0;
    for (const auto& e : elements_) {
        total += e->length();
        if (total > index) return e;
    }
    return nullptr;
}

VLAttributedElementPtr VLAttributedLabel::elementAtPoint(pf::Point p) const {
    for (const VLCoreTextLine& stored : visibleLines_) {
        const pf::TypographicBounds b = stored.line->typographicBounds();
        const pf::Rect box(stored.origin.x, stored.origin.y - b.ascent, b.width, b.ascent + b.descent);
        if (!box.containsPoint(p)) continue;
        // The character under the point, not the caret position nearest it.
        const std::size_t caret = stored.line->stringIndexForPosition(p.x - stored.origin.x);
        std::size_t index = caret;
        if (index > stored.line->stringRange().location &&
            stored.line->offsetForStringIndex(index) > p.x - stored.origin.x)
            --index;
        // A caret at the very end of the line has no character under it, so the search goes on.
        if (index >= stored.line->stringRange().end()) continue;
        if (auto e = elementForStringIndex(index)) return e;
    }
    return nullptr;
}

VLAttributedElementPtr VLAttributedLabel::elementWhichHandlesTapsAroundPoint(pf::Point p) const {
    // The touched point first, then its eight neighbours 10 points away.
    const pf::Point points[] = {p,
                                {p.x + 10, p.y},
                                {p.x + 10, p.y - 10},
                                {p.x + 10, p.y + 10},
                                {p.x, p.y - 10},
                                {p.x, p.y + 10},
                                {p.x - 10, p.y},
                                {p.x - 10, p.y - 10},
                                {p.x - 10, p.y + 10}};
    for (const pf::Point& q : points) {
        if (auto e = elementAtPoint(q); e && e->canHandleTaps()) return e;
    }
    return nullptr;
}

VLAttributedElementPtr VLAttributedLabel::elementFromTouch(const pf::TouchSet& touches) const {
    // Only the first touch counts; further fingers are ignored.
    if (touches.empty()) return nullptr;
    return elementWhichHandlesTapsAroundPoint(touches.front()->locationInView(this));
}

bool VLAttributedLabel::pointInside(pf::Point point, const pf::Event* event) const {
    // Claims a point only if a tappable element is near it, so touches on plain text go to
    // whatever lies behind the label.
    return pf::View::pointInside(point, event) && elementWhichHandlesTapsAroundPoint(point) != nullptr;
}

void VLAttributedLabel::touchesBegan(const pf::TouchSet& touches, const pf::Event* event) {
    auto e = elementFromTouch(touches);
    if (e && e->canHandleTaps()) {
        // Pressing changes the element's colour, hence the redraw. The flag set beside it decides
        // for the rest of this touch whether its events go to the base class or stay here.
        touched_ = e;
        canForwardTouches_ = false;
        markAsDirtyAndNeedsDisplay();
    } else {
        canForwardTouches_ = true;
        pf::View::touchesBegan(touches, event);
    }
}

void VLAttributedLabel::touchesMoved(const pf::TouchSet& touches, const pf::Event* event) {
    if (canForwardTouches_) pf::View::touchesMoved(touches, event);
}

void VLAttributedLabel::touchesEnded(const pf::TouchSet& touches, const pf::Event* event) {
    if (canForwardTouches_) {
        pf::View::touchesEnded(touches, event);
        return;
    }
    auto e = elementFromTouch(touches);
    auto touched = touched_;
    touched_.reset();
    // The tap counts only if the finger lifts on the element it pressed, so sliding away cancels
    // it. touched_ is cleared first, so the action already finds the label released, and the local
    // pointer keeps the element alive even if the action replaces the elements.
    if (e && e == touched) e->handleSingleTap();
    markAsDirtyAndNeedsDisplay();
}

void VLAttributedLabel::touchesCancelled(const pf::TouchSet& touches, const pf::Event* event) {
    if (canForwardTouches_) pf::View::touchesCancelled(touches, event);
    // A cancelled touch restores the normal colours without running the action.
    if (touched_) {
        touched_.reset();
        markAsDirtyAndNeedsDisplay();
    }
}
