/*
 * Builds an old-style alert's buttons and text fields, decides whether a button may be tapped, and
 * passes each step of showing and dismissing on to the delegate. The delegate is held weakly, so
 * each notification locks it first and is skipped once it has gone.
 */
#include "platform/ui/AlertView.h"

namespace pf {

AlertView::AlertView(std::string title, std::string message, const std::shared_ptr<AlertViewDelegate>& delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)) {
    setDelegate(delegate);
    // Added before the others so that cancel comes first; an empty title adds no cancel button and
    // leaves cancelIndex_ as it was.
    if (!cancelButtonTitle.empty()) cancelIndex_ = addButtonWithTitle(std::move(cancelButtonTitle));
    for (auto& t : otherButtonTitles) {
        long i = addButtonWithTitle(std::move(t));
        if (firstOther_ < 0) firstOther_ = i;
    }
}

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
                                             const std::shared_ptr<AlertViewDelegate>& delegate,
                                             std::string cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles) {
    return std::make_shared<AlertView>(std::move(title), std::move(message), delegate, std::move(cancelButtonTitle),
                                       std::move(otherButtonTitles));
}

long AlertView::firstOtherButtonIndex() const {
    // Only the constructor sets firstOther_. With cancel at 0 and one button added later at 1, the
    // loop skips 0 and returns 1.
    if (firstOther_ >= 0) return firstOther_;
    // Buttons added later count too: the first that is not the cancel button.
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) return i;
    return -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle style) {
    style_ = style;
    // Fields of the earlier style are dropped, with any text typed in them, even when the style is
    // unchanged.
    for (auto& f : fields_) f->removeFromSuperview();
    fields_.clear();
    auto add = [this](bool secure, const char* placeholder) {
        auto f = TextField::create();
        f->setSecureTextEntry(secure);
        f->setPlaceholder(placeholder);
        // The alert owns the field and the field keeps this handler, so a strong pointer here
        // would keep the alert alive.
        std::weak_ptr<AlertView> weak = self<AlertView>();
        // Typing asks the delegate again whether the first other button may be tapped.
        f->addTarget(
            [weak] {
                if (auto me = weak.lock()) me->setNeedsDisplay();
            },
            kControlEventEditingChanged);
        fields_.push_back(f);
        addSubview(f);
    };
    switch (style) {
        case AlertViewStyle::SecureTextInput:
            add(true, "");
            break;
        case AlertViewStyle::PlainTextInput:
            add(false, "");
            break;
        case AlertViewStyle::LoginAndPasswordInput:
            add(false, "Login");
            add(true, "Password");
            break;
        default:
            break;
    }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= fields_.size()) return nullptr;
    return fields_[static_cast<std::size_t>(index)];
}

// The stored address is that of the whole delegate object (dynamic_cast to void), so a caller must
// pass the same, not the address of a base part. Null never matches, even for an alert without a
// delegate.
bool AlertView::isAlertDelegatedTo(const void* identity) const {
    return identity && identity == delegateIdentity_;
}

// Tells the delegate of a click without tapping or dismissing anything.
void AlertView::reportAlertButtonClicked(long index) {
    if (auto d = delegate()) d->clickedButtonAtIndex(self<AlertView>(), index);
}

void AlertView::show() {
    showAlert();
}

bool AlertView::isButtonEnabled(long index) const {
    if (!AlertBase::isButtonEnabled(index)) return false;
    // Only the first other button is put to the delegate; no delegate or no answer leaves it
    // enabled.
    if (index != firstOtherButtonIndex()) return true;
    auto d = delegate();
    if (!d) return true;
    auto me = self<AlertView>();
    return d->alertViewShouldEnableFirstOtherButton(me).value_or(true);
}

void AlertView::notifyWillPresent() {
    auto me = self<AlertView>();
    if (!fields_.empty()) fields_.front()->becomeFirstResponder();
    if (auto d = delegate()) d->willPresentAlertView(me);
}

void AlertView::notifyDidPresent() {
    if (auto d = delegate()) d->didPresentAlertView(self<AlertView>());
}

void AlertView::notifyClicked(long index) {
    if (auto d = delegate()) d->clickedButtonAtIndex(self<AlertView>(), index);
}

void AlertView::notifyWillDismiss(long index) {
    for (auto& f : fields_) f->resignFirstResponder();
    if (auto d = delegate()) d->willDismissWithButtonIndex(self<AlertView>(), index);
}

void AlertView::notifyDidDismiss(long index) {
    if (auto d = delegate()) d->didDismissWithButtonIndex(self<AlertView>(), index);
}

bool AlertView::notifyCancel() {
    auto d = delegate();
    // False, from a missing delegate too, means the cancel request went unanswered.
    return d && d->alertViewCancel(self<AlertView>());
}

std::string AlertView::screenText() const {
    std::string s = "alert \"" + title_ + "\"";
    if (!message_.empty()) s += " \"" + message_ + "\"";
    for (auto& f : fields_) s += " " + f->screenText();
    return s + buttonsText();
}

}  // namespace pf
