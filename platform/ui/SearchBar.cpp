/*
 * Combines a text field, an optional cancel button and an optional row of scope buttons in one
 * bar, and reports what the user does in them to the bar's delegate. Editing questions and events
 * pass from the field through the relay, while text changes and button taps arrive through action
 * closures that hold the bar weakly. Text and keyboard settings live in the field, so their
 * accessors just forward. The field is added and its action wired late, on moving to a superview
 * or at layout, because weak_from_this() yields nothing while the constructor runs.
 */
#include "platform/ui/SearchBar.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/SegmentedControl.h"

namespace pf {

namespace internal {

/// The field's delegate: hands what the user does in it on to the search bar's delegate.
class SearchFieldRelay final : public TextFieldDelegate {
public:
    // A raw pointer, since the relay is made inside the bar's constructor, before any shared
    // pointer to the bar can be locked.
    explicit SearchFieldRelay(SearchBar* bar) : bar_(bar) {}
    void detach() { bar_ = nullptr; }

    bool textFieldShouldBeginEditing(const std::shared_ptr<TextField>&) override {
        auto [bar, d] = parts();
        // With no delegate to ask, the answer is yes; the other two questions below follow the
        // same rule.
        return !d || d->searchBarShouldBeginEditing(bar);
    }
    void textFieldDidBeginEditing(const std::shared_ptr<TextField>&) override {
        if (auto [bar, d] = parts(); d) d->searchBarTextDidBeginEditing(bar);
    }
    bool textFieldShouldEndEditing(const std::shared_ptr<TextField>&) override {
        auto [bar, d] = parts();
        return !d || d->searchBarShouldEndEditing(bar);
    }
    void textFieldDidEndEditing(const std::shared_ptr<TextField>&) override {
        if (auto [bar, d] = parts(); d) d->searchBarTextDidEndEditing(bar);
    }
    bool shouldChangeCharactersInRange(const std::shared_ptr<TextField>&, Range range,
                                       const std::string& replacement) override {
        auto [bar, d] = parts();
        return !d || d->shouldChangeTextInRange(bar, range, replacement);
    }
    bool textFieldShouldReturn(const std::shared_ptr<TextField>&) override {
        if (auto [bar, d] = parts(); d) d->searchBarSearchButtonClicked(bar);
        return true;
    }

private:
    // Locks the bar and its delegate for one callback, so both stay alive while it runs. The
    // delegate is null when the relay is detached, when no shared pointer owns the bar, or when
    // none is set; a non-null delegate implies a non-null bar.
    std::pair<std::shared_ptr<SearchBar>, std::shared_ptr<SearchBarDelegate>> parts() const {
        if (!bar_) return {};
        auto bar = std::dynamic_pointer_cast<SearchBar>(bar_->weak_from_this().lock());
        return {bar, bar ? bar->delegate() : nullptr};
    }
    SearchBar* bar_;
};

}  // namespace internal

SearchBar::SearchBar() : SearchBar(Rect(0, 0, 320, kHeight)) {}

// The field keeps 8 points free on each side: a 320 wide bar gives it 304, and a 10 wide one gives
// 0 rather than -6.
SearchBar::SearchBar(const Rect& frame)
    : View(frame),
      field_(TextField::create(Rect(8, 8, std::max(0.0, frame.width() - 16), kHeight - 16))),
      relay_(std::make_shared<internal::SearchFieldRelay>(this)) {
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setDelegate(relay_);
}

SearchBar::~SearchBar() {
    // The relay is shared, so another holder could outlive the bar; once detached it drops events
    // and answers questions with yes.
    relay_->detach();
}

// The parts go in once the bar is a shared object that can be their superview and their actions' target.
void SearchBar::ensureParts() {
    if (field_->superview().get() != this) addSubview(field_);
    // Layout calls this repeatedly; without the flag each pass would add another action and one
    // edit would reach the delegate several times. It is set only once the bar can be locked, so a
    // call that comes too early is retried later.
    if (wired_) return;
    std::weak_ptr<SearchBar> weak = std::dynamic_pointer_cast<SearchBar>(weak_from_this().lock());
    if (weak.expired()) return;
    wired_ = true;
    field_->addTarget(
        [weak] {
            auto bar = weak.lock();
            if (!bar) return;
            if (auto d = bar->delegate()) d->textDidChange(bar, bar->text());
        },
        kControlEventEditingChanged);
}

void SearchBar::didMoveToSuperview() {
    View::didMoveToSuperview();
    ensureParts();
    setNeedsLayout();
}

const std::string& SearchBar::text() const {
    return field_->text();
}

void SearchBar::setText(std::string text) {
    field_->setText(std::move(text));
}

const std::string& SearchBar::placeholder() const {
    return field_->placeholder();
}

void SearchBar::setPlaceholder(std::string p) {
    field_->setPlaceholder(std::move(p));
}

KeyboardType SearchBar::keyboardType() const {
    return field_->keyboardType();
}

void SearchBar::setKeyboardType(KeyboardType k) {
    field_->setKeyboardType(k);
}

TextAutocapitalizationType SearchBar::autocapitalizationType() const {
    return field_->autocapitalizationType();
}

void SearchBar::setAutocapitalizationType(TextAutocapitalizationType a) {
    field_->setAutocapitalizationType(a);
}

TextAutocorrectionType SearchBar::autocorrectionType() const {
    return field_->autocorrectionType();
}

void SearchBar::setAutocorrectionType(TextAutocorrectionType a) {
    field_->setAutocorrectionType(a);
}

// The unnamed second argument has no effect. The button is made on first show and kept when
// hidden, so showing it again reuses it with its action.
void SearchBar::setShowsCancelButton(bool show, bool) {
    showsCancel_ = show;
    if (show && !cancel_) {
        cancel_ = Button::buttonWithType(ButtonType::System);
        cancel_->setTitle(kCancelTitle);
        std::weak_ptr<SearchBar> weak = std::dynamic_pointer_cast<SearchBar>(weak_from_this().lock());
        cancel_->addTarget(
            [weak] {
                auto bar = weak.lock();
                if (!bar) return;
                if (auto d = bar->delegate()) d->searchBarCancelButtonClicked(bar);
            },
            kControlEventTouchUpInside);
    }
    if (cancel_) {
        if (show && cancel_->superview().get() != this) addSubview(cancel_);
        if (!show) cancel_->removeFromSuperview();
    }
    setNeedsLayout();
}

void SearchBar::setShowsScopeBar(bool s) {
    showsScope_ = s;
    // Passed by value, so the stored titles are copied before being moved back; the call builds or
    // removes the control to match the new flag.
    setScopeButtonTitles(scopeTitles_);
}

void SearchBar::setScopeButtonTitles(std::vector<std::string> titles) {
    scopeTitles_ = std::move(titles);
    if (scope_) scope_->removeFromSuperview();
    scope_.reset();
    if (showsScope_ && !scopeTitles_.empty()) {
        scope_ = SegmentedControl::create(scopeTitles_);
        // Keeps the selection across a rebuild where it still fits: index 3 with two titles
        // becomes 1. The list is not empty here, so the upper bound is at least 0.
        selectedScope_ = std::clamp(selectedScope_, 0L, static_cast<long>(scopeTitles_.size()) - 1);
        scope_->setSelectedSegmentIndex(selectedScope_);
        std::weak_ptr<SearchBar> weak = std::dynamic_pointer_cast<SearchBar>(weak_from_this().lock());
        scope_->addTarget(
            [weak] {
                auto bar = weak.lock();
                if (!bar || !bar->scope_) return;
                // Stored before the delegate is told, so the next rebuild starts from the user's
                // choice.
                bar->selectedScope_ = bar->scope_->selectedSegmentIndex();
                if (auto d = bar->delegate()) d->selectedScopeButtonIndexDidChange(bar, bar->selectedScope_);
            },
            kControlEventValueChanged);
        addSubview(scope_);
    }
    setNeedsLayout();
}

void SearchBar::setSelectedScopeButtonIndex(long index) {
    // Remembered even while no control exists; the next one built picks it up, clamped to its
    // titles.
    selectedScope_ = index;
    if (scope_) scope_->setSelectedSegmentIndex(index);
}

bool SearchBar::becomeFirstResponder() {
    return field_->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder() {
    return field_->resignFirstResponder();
}

Size SearchBar::sizeThatFits(Size size) const {
    // The proposed height is ignored; a proposed width of zero or less falls back to the current
    // one.
    double h = kHeight + (scope_ ? kScopeBarHeight : 0);
    return {size.width > 0 ? size.width : bounds().width(), h};
}

void SearchBar::layoutSubviews() {
    ensureParts();
    Rect b = bounds();
    // A hidden cancel button still exists, so the flag is tested as well; only a shown one takes
    // width from the field.
    double right = cancel_ && showsCancel_ ? kCancelButtonWidth : 0;
    field_->setFrame(Rect(8, 8, std::max(0.0, b.width() - 16 - right), kHeight - 16));
    if (cancel_ && showsCancel_)
        cancel_->setFrame(Rect(b.width() - kCancelButtonWidth, 0, kCancelButtonWidth, kHeight));
    if (scope_) scope_->setFrame(Rect(8, kHeight + 8, std::max(0.0, b.width() - 16), SegmentedControl::kHeight));
}

}  // namespace pf
