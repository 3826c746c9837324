/*
 * Edits, focuses and draws a one-line field whose text is UTF-8 while its positions count UTF-16
 * units; two helpers translate between them. Typing, deleting and clearing while editing meet in
 * replace, which asks the delegate, splices the bytes, moves the caret and then sends the change
 * action and notification. Gaining and losing focus follow a fixed order: delegate's consent, the
 * Control's responder change, the editing flag, the application, the actions, the delegate's
 * report, the notification. Drawing reads the same text and selection to place the border, the
 * text and the caret.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/UIConstants.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/internal/KitDrawing.h"

namespace pf {

namespace {

// UTF-16 units of one UTF-8 character starting with `lead`.
std::size_t unitsOf(unsigned char lead) {
    // Four-byte sequences hold code points above U+FFFF, which UTF-16 writes as a surrogate pair;
    // shorter sequences fit one unit.
    return lead >= 0xF0 ? 2 : 1;
}

// Counts at lead bytes and skips continuation bytes (10xxxxxx). "aé😀" has 1 + 2 + 4 bytes and
// gives 1 + 1 + 2 = 4 units.
std::size_t utf16Length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) n += unitsOf(c);
    return n;
}

// The byte offset of a UTF-16 position (clamped to the end; inside a pair, after it).
std::size_t byteOffset(const std::string& s, std::size_t units) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        // Skipping continuation bytes means the result is a character's first byte or the end, so
        // a splice there can't cut a character in two.
        if ((c & 0xC0) == 0x80) continue;
        // In "a😀b", position 2 lies inside the pair: n is 1 at the emoji and 3 at "b", so the
        // answer is byte 5, the start of "b".
        if (n >= units) return i;
        n += unitsOf(c);
    }
    return s.size();
}

}  // namespace

TextField::TextField() : TextField(Rect(0, 0, 200, 30)) {}

TextField::TextField(const Rect& frame) : Control(frame) {}

void TextField::setText(std::string text) {
    text_ = std::move(text);
    // Measured from the new text, since the old range could lie past its end.
    selection_ = Range(utf16Length(text_), 0);
    setNeedsDisplay();
}

void TextField::setSelectedRange(Range range) {
    std::size_t length = utf16Length(text_);
    // The location is clamped first so that length - location can't wrap below zero. With 5 units,
    // (3, 10) becomes (3, 2) and (9, 1) becomes (5, 0).
    std::size_t location = std::min(range.location, length);
    selection_ = Range(location, std::min(range.length, length - location));
    setNeedsDisplay();
}

void TextField::selectAll() {
    selection_ = Range(0, utf16Length(text_));
}

bool TextField::becomeFirstResponder() {
    // A field that already has the focus reports success without asking the delegate or sending
    // the begin events again.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto me = self<TextField>();
    // The delegate is held weakly; one that is gone or was not set counts as consent.
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(me)) return false;
    if (!Control::becomeFirstResponder()) return false;
    editing_ = true;
    setNeedsDisplay();
    // Clears the text directly and not through replace, so no change event goes out. The selection
    // must be reset after this, from the text that is left.
    if (clearsOnBegin_) text_.clear();
    selection_ = Range(utf16Length(text_), 0);
    Application::sharedApplication()->textInputDidBeginEditing();
    sendActionsForControlEvents(kControlEventEditingDidBegin);
    // The delegate is fetched again because the actions just sent may have replaced or released
    // it.
    if (auto d = delegate()) d->textFieldDidBeginEditing(me);
    UIRuntime::post(kTextFieldTextDidBeginEditingNotification, me);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto me = self<TextField>();
    // A refusal returns before anything has changed, so the field keeps the focus and goes on
    // editing.
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(me)) return false;
    Control::resignFirstResponder();
    // Lowered before the actions and reports run, so their handlers see isEditing() as false and
    // can't type into the field.
    editing_ = false;
    setNeedsDisplay();
    Application::sharedApplication()->textInputDidEndEditing();
    sendActionsForControlEvents(kControlEventEditingDidEnd);
    if (auto d = delegate()) d->textFieldDidEndEditing(me);
    UIRuntime::post(kTextFieldTextDidEndEditingNotification, me);
    return true;
}

// Expects a range in UTF-16 units and turns it into bytes for the splice. Replacing (1, 1) of
// "añb" with "n" removes bytes 1 to 3, gives "anb" and leaves the caret at 2.
bool TextField::replace(Range range, const std::string& text) {
    if (!editing_) return false;
    auto me = self<TextField>();
    // Asked while text_ still holds the old text, so the delegate can work out the result before
    // agreeing.
    if (auto d = delegate(); d && !d->shouldChangeCharactersInRange(me, range, text)) return false;
    std::size_t from = byteOffset(text_, range.location);
    std::size_t to = byteOffset(text_, range.location + range.length);
    text_.replace(from, to - from, text);
    selection_ = Range(range.location + utf16Length(text), 0);
    setNeedsDisplay();
    sendActionsForControlEvents(kControlEventEditingChanged);
    UIRuntime::post(kTextFieldTextDidChangeNotification, me);
    return true;
}

bool TextField::insertText(const std::string& text) {
    return replace(selection_, text);
}

bool TextField::deleteBackward() {
    if (!editing_) return false;
    Range r = selection_;
    if (r.length == 0) {
        // At the start of the text there is nothing to delete, and the delegate is not asked.
        if (r.location == 0) return false;
        // The character before the insertion point, a surrogate pair whole.
        std::size_t start = byteOffset(text_, r.location);
        std::size_t prev = start;
        do {
            --prev;
        } while (prev > 0 && (static_cast<unsigned char>(text_[prev]) & 0xC0) == 0x80);
        // The units must match the character found, or the caret would land inside a pair. In "a😀"
        // with the caret at 3, prev goes from 5 back to 1, units is 2 and the range becomes (1,
        // 2).
        std::size_t units = unitsOf(static_cast<unsigned char>(text_[prev]));
        r = Range(r.location - units, units);
    }
    return replace(r, "");
}

bool TextField::pressReturn() {
    if (!editing_) return false;
    auto me = self<TextField>();
    if (auto d = delegate(); d && !d->textFieldShouldReturn(me)) return false;
    // Read before the actions run, so a handler that adds or removes targets doesn't change
    // whether the field resigns.
    bool listened = (allControlEvents() & kControlEventEditingDidEndOnExit) != 0;
    sendActionsForControlEvents(kControlEventEditingDidEndOnExit);
    if (listened) resignFirstResponder();
    // True means the delegate let the key through; it may still have refused to end editing.
    return true;
}

bool TextField::clear() {
    auto me = self<TextField>();
    if (auto d = delegate(); d && !d->textFieldShouldClear(me)) return false;
    // While editing, the delegate is asked a second time, through shouldChangeCharactersInRange.
    // Otherwise replace would refuse, so the text is emptied directly and no change event is sent.
    if (editing_) return replace(Range(0, utf16Length(text_)), "");
    text_.clear();
    selection_ = Range(0, 0);
    return true;
}

void TextField::endTrackingWithTouch(const Touch&, const Event*) {
    if (isEnabled() && !isFirstResponder()) becomeFirstResponder();
}

std::string TextField::screenText() const {
    // Builds a one-line description, such as: field placeholder "Name" (editing). A secure field
    // shows bullets in place of its text.
    std::string s = "field ";
    if (text_.empty()) {
        s += placeholder_.empty() ? "\"\"" : "placeholder \"" + placeholder_ + "\"";
    } else if (secure_) {
        std::string dots;
        for (std::size_t i = 0, n = utf16Length(text_); i < n; ++i) dots += "\u2022";
        s += "\"" + dots + "\"";
    } else {
        s += "\"" + text_ + "\"";
    }
    if (editing_) s += " (editing)";
    if (!isEnabled()) s += " (disabled)";
    return s;
}

namespace {
/// Where text starts inside a bordered field.
constexpr double kTextFieldInset = 7;
/// Bullets stand for the characters of secure entry.
std::string bulletsFor(const std::string& text) {
    // Each bullet takes three bytes of UTF-8, so byte offsets into the text don't apply to the
    // result.
    std::string out;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) out += "\u2022";
    return out;
}
}  // namespace

void TextField::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    if (!context) return;
    const Rect b = bounds();
    // Paired with restoreGState at the end; without the pair the clip and colours set here would
    // reach whatever is drawn next.
    context->saveGState();
    switch (border_) {
        case TextBorderStyle::None:
            break;
        case TextBorderStyle::Line:
            context->setStrokeColor(0, 0, 0, 1);
            context->setLineWidth(1);
            // A stroke is centred on its path, so half a point of inset keeps a line of width 1
            // inside the bounds.
            context->strokeRect(b.insetBy(0.5, 0.5));
            break;
        case TextBorderStyle::Bezel:
            context->setStrokeColor(0.5, 0.5, 0.5, 1);
            context->setLineWidth(1);
            context->strokeRect(b.insetBy(0.5, 0.5));
            break;
        case TextBorderStyle::RoundedRect:
            context->setFillColor(1, 1, 1, 1);
            context->fillRoundedRect(b, 5);
            context->setStrokeColor(0.8, 0.8, 0.8, 1);
            context->setLineWidth(1);
            context->strokeRoundedRect(b.insetBy(0.5, 0.5), 5);
            break;
    }
    const double inset = border_ == TextBorderStyle::None ? 0 : kTextFieldInset;
    const Rect area = b.insetBy(inset, 0);
    // Set after the border is drawn, so it cuts only the text and the caret.
    context->clipToRect(area);
    const FontPtr f = font();
    const bool showsPlaceholder = text_.empty();
    const std::string shown = showsPlaceholder ? placeholder_ : secure_ ? bulletsFor(text_) : text_;
    TextAlignment alignment = alignment_ == TextAlignment::Natural ? TextAlignment::Left : alignment_;
    const double width = internal::drawnTextWidth(shown, *f);
    // Text wider than the field shows its end, where typing happens.
    Rect line = area;
    if (width > area.width() && !showsPlaceholder) {
        // In a 200-wide bordered field the area runs from 7 to 193. Text 250 wide then starts at
        // -57, and the clip hides its first 64 points.
        line = Rect(area.maxX() - width, area.minY(), width, area.height());
        alignment = TextAlignment::Left;
    }
    const ColorPtr colour =
        showsPlaceholder ? Color::colorWithWhite(0.7, 1) : (textColor_ ? textColor_ : Color::blackColor());
    if (!shown.empty()) {
        // Drawn whole: the field clips it.
        const Rect wide(line.minX(), line.minY(), std::max(line.width(), width + 1), line.height());
        // Only left-aligned text gets the widened box; centred or right-aligned text would shift
        // with the box's edges.
        internal::drawTextLine(*context, shown, *f, *colour, alignment == TextAlignment::Left ? wide : line, alignment);
    }
    if (isFirstResponder()) {
        // Masked the same way as the drawn text, so that the measured width puts the caret between
        // the right bullets.
        const std::string before = showsPlaceholder
                                       ? std::string()
                                       : (secure_ ? bulletsFor(text_.substr(0, byteOffset(text_, selection_.location)))
                                                  : text_.substr(0, byteOffset(text_, selection_.location)));
        // A placeholder counts as zero width, which puts the caret where the first typed character
        // will go: the middle of a centred field, the right edge of a right-aligned one.
        const double textStart = alignment == TextAlignment::Center  ? line.midX() - (showsPlaceholder ? 0 : width) / 2
                                 : alignment == TextAlignment::Right ? line.maxX() - (showsPlaceholder ? 0 : width)
                                                                     : line.minX();
        const double x = textStart + internal::drawnTextWidth(before, *f);
        const double h = std::min(area.height(), f->lineHeight());
        context->setFillColor(*tintColor());
        context->fillRect(Rect(x, area.midY() - h / 2, 2, h));
    }
    context->restoreGState();
}

}  // namespace pf
