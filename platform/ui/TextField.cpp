#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/UIConstants.h"
#include "platform/ui/UIRuntime.h"

namespace pf {

namespace {

// UTF-16 units of one UTF-8 character starting with `lead`.
std::size_t unitsOf(unsigned char lead) {
    return lead >= 0xF0 ? 2 : 1;
}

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
        if ((c & 0xC0) == 0x80) continue;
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
    selection_ = Range(utf16Length(text_), 0);
    setNeedsDisplay();
}

void TextField::setSelectedRange(Range range) {
    std::size_t length = utf16Length(text_);
    std::size_t location = std::min(range.location, length);
    selection_ = Range(location, std::min(range.length, length - location));
}

void TextField::selectAll() {
    selection_ = Range(0, utf16Length(text_));
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    auto me = self<TextField>();
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(me)) return false;
    if (!Control::becomeFirstResponder()) return false;
    editing_ = true;
    if (clearsOnBegin_) text_.clear();
    selection_ = Range(utf16Length(text_), 0);
    Application::sharedApplication()->textInputDidBeginEditing();
    sendActionsForControlEvents(kControlEventEditingDidBegin);
    if (auto d = delegate()) d->textFieldDidBeginEditing(me);
    UIRuntime::post(kTextFieldTextDidBeginEditingNotification, me);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto me = self<TextField>();
    if (auto d = delegate(); d && !d->textFieldShouldEndEditing(me)) return false;
    Control::resignFirstResponder();
    editing_ = false;
    Application::sharedApplication()->textInputDidEndEditing();
    sendActionsForControlEvents(kControlEventEditingDidEnd);
    if (auto d = delegate()) d->textFieldDidEndEditing(me);
    UIRuntime::post(kTextFieldTextDidEndEditingNotification, me);
    return true;
}

bool TextField::replace(Range range, const std::string& text) {
    if (!editing_) return false;
    auto me = self<TextField>();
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
        if (r.location == 0) return false;
        // The character before the insertion point, a surrogate pair whole.
        std::size_t start = byteOffset(text_, r.location);
        std::size_t prev = start;
        do {
            --prev;
        } while (prev > 0 && (static_cast<unsigned char>(text_[prev]) & 0xC0) == 0x80);
        std::size_t units = unitsOf(static_cast<unsigned char>(text_[prev]));
        r = Range(r.location - units, units);
    }
    return replace(r, "");
}

bool TextField::pressReturn() {
    if (!editing_) return false;
    auto me = self<TextField>();
    if (auto d = delegate(); d && !d->textFieldShouldReturn(me)) return false;
    bool listened = (allControlEvents() & kControlEventEditingDidEndOnExit) != 0;
    sendActionsForControlEvents(kControlEventEditingDidEndOnExit);
    if (listened) resignFirstResponder();
    return true;
}

bool TextField::clear() {
    auto me = self<TextField>();
    if (auto d = delegate(); d && !d->textFieldShouldClear(me)) return false;
    if (editing_) return replace(Range(0, utf16Length(text_)), "");
    text_.clear();
    selection_ = Range(0, 0);
    return true;
}

void TextField::endTrackingWithTouch(const Touch&, const Event*) {
    if (isEnabled() && !isFirstResponder()) becomeFirstResponder();
}

std::string TextField::screenText() const {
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

}  // namespace pf
