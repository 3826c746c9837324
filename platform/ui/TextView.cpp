/*
 * Keeps a scroll view's content height in step with its text and draws the lines in view. Text,
 * font and frame changes end in updateContentSize, which wraps the text at the bounds' width.
 * drawRect wraps it again with the same font and width, so the drawn lines agree with the measured
 * height. Both edits work at the end of the text and go through setText.
 */
#include "platform/ui/TextView.h"

#include <cmath>

#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"

namespace pf {

TextView::TextView(const Rect& frame) : ScrollView(frame), font_(Font::systemFontOfSize(12)) {}

std::shared_ptr<TextView> TextView::create(const Rect& frame) {
    return std::make_shared<TextView>(frame);
}

void TextView::setText(std::string text) {
    text_ = std::move(text);
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setFont(FontPtr font) {
    // drawRect dereferences font_, so null is replaced by the constructor's default.
    font_ = font ? std::move(font) : Font::systemFontOfSize(12);
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setEditable(bool editable) {
    editable_ = editable;
    // canBecomeFirstResponder now answers false, so a role already held is given up too.
    if (!editable && isFirstResponder()) resignFirstResponder();
}

bool TextView::insertText(const std::string& text) {
    if (!editable_) return false;
    setText(text_ + text);
    return true;
}

bool TextView::deleteBackward() {
    if (!editable_ || text_.empty()) return false;
    // Back over one whole UTF-8 character.
    std::size_t cut = text_.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
    // For bytes 61 C3 A9, cut starts at A9, a continuation byte, steps back to C3 and stops,
    // leaving 61.
    text_.erase(cut);
    setText(text_);
    return true;
}

void TextView::setFrame(const Rect& frame) {
    ScrollView::setFrame(frame);
    updateContentSize();
}

void TextView::updateContentSize() {
    StringAttributes a;
    a.font = font_;
    Framesetter setter(std::make_shared<AttributedString>(text_, a));
    const double width = bounds().width();
    const Size s = setter.suggestFrameSize({}, {width, 0});
    // Rounded up so that a fractional height does not cut into the last line.
    setContentSize({width, std::ceil(s.height)});
}

std::string TextView::screenText() const {
    return "text view \"" + text_ + "\"";
}

void TextView::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    if (!context || text_.empty()) return;
    StringAttributes a;
    a.font = font_;
    Framesetter setter(std::make_shared<AttributedString>(text_, a));
    const Rect visible = bounds();
    auto frame = setter.createFrame({}, Rect(0, 0, visible.width(), 0));
    context->setFillColor(textColor_ ? *textColor_ : *Color::blackColor());
    for (std::size_t i = 0; i < frame->lines().size(); ++i) {
        const TextLinePtr& line = frame->lines()[i];
        const Point origin = frame->lineOrigins()[i];
        // The origin lies on the baseline: at y 100 with ascent 10 and descent 3, the line covers
        // 90 to 103.
        const TypographicBounds tb = line->typographicBounds();
        // Only the lines scrolled into view.
        if (origin.y + tb.descent < visible.minY() || origin.y - tb.ascent > visible.maxY()) continue;
        double x = origin.x;
        if (alignment_ == TextAlignment::Center) x += (visible.width() - tb.width) / 2;
        if (alignment_ == TextAlignment::Right) x += visible.width() - tb.width;
        context->showText(line->text(), {x, origin.y}, *font_);
    }
}

}  // namespace pf
