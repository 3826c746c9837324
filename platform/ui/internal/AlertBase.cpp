/*
 * Runs an alert from showing to dismissal and lays out, draws and hit tests its panel. Showing
 * puts the alert on a shared stack whose last entry takes the taps; dismissing removes it at once,
 * but visible_ stays true until the closing delay is over. dismissing_ marks that gap and blocks a
 * second dismissal. Layout, drawing and hit testing all go through panelLayout, so a tap lands on
 * the row that was drawn.
 */
#include "platform/ui/internal/AlertBase.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/internal/DisplayPass.h"

namespace pf::internal {

namespace {

// Holds strong references, so a showing alert stays alive even if its creator lets go of it.
std::vector<std::shared_ptr<AlertBase>>& stack() {
    static std::vector<std::shared_ptr<AlertBase>> alerts;
    return alerts;
}

}  // namespace

AlertBase::~AlertBase() {
    UIRuntime::cancel(this);
}

long AlertBase::addButtonWithTitle(std::string title) {
    titles_.push_back(std::move(title));
    return static_cast<long>(titles_.size()) - 1;
}

std::string AlertBase::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return titles_[static_cast<std::size_t>(index)];
}

bool AlertBase::isButtonEnabled(long index) const {
    return index >= 0 && index < numberOfButtons();
}

std::vector<std::shared_ptr<AlertBase>> AlertBase::visibleAlerts() {
    return stack();
}

void AlertBase::removeAllVisible() {
    // An alert halfway through its dismissal has left the stack already, so it is not touched here
    // and still finishes.
    for (auto& a : stack()) a->visible_ = false;
    stack().clear();
}

void AlertBase::showAlert() {
    // Also true while a dismissal is still running, so showing again has no effect until that has
    // finished.
    if (visible_) return;
    auto me = self<AlertBase>();
    if (!me) return;
    visible_ = true;
    dismissing_ = false;
    stack().push_back(me);
    placeOverScreen();
    internal::noteScreenChange();
    notifyWillPresent();
    // Weak, so the waiting callback doesn't keep the alert alive; visible_ is tested again because
    // the alert may have been removed meanwhile.
    std::weak_ptr<AlertBase> weak = me;
    UIRuntime::after(UIRuntime::animationTime(kAnimationDuration), this, [weak] {
        if (auto a = weak.lock(); a && a->visible_) a->notifyDidPresent();
    });
}

void AlertBase::dismissWithClickedButtonIndex(long index, bool animated) {
    if (!visible_ || dismissing_) return;
    // Taking it off the stack may drop the last other reference. This one, copied into finish,
    // keeps the alert alive until its last notification.
    auto me = self<AlertBase>();
    dismissing_ = true;
    // Drops a did-present callback still waiting, so an alert dismissed early never reports it. It
    // must precede the posting of finish, which uses the same key.
    UIRuntime::cancel(this);
    notifyWillDismiss(index);
    auto& s = stack();
    s.erase(std::remove(s.begin(), s.end(), me), s.end());
    internal::noteScreenChange();
    auto finish = [me, index] {
        // Both flags are cleared before the notification, so its handler can show the alert again.
        me->visible_ = false;
        me->dismissing_ = false;
        me->notifyDidDismiss(index);
    };
    if (animated)
        UIRuntime::after(UIRuntime::animationTime(kAnimationDuration), this, finish);
    else
        finish();
}

bool AlertBase::tapButtonAtIndex(long index) {
    auto& s = stack();
    if (!visible_ || dismissing_ || s.empty() || s.back().get() != this) return false;
    if (!isButtonEnabled(index)) return false;
    auto me = self<AlertBase>();
    notifyClicked(index);
    // If the click handler has dismissed the alert itself, this call returns at its first check.
    dismissWithClickedButtonIndex(index, true);
    return true;
}

bool AlertBase::tapButtonWithTitle(const std::string& title) {
    // The first matching title decides: if that button is disabled the result is false, even when
    // a later one has the same title.
    for (long i = 0; i < numberOfButtons(); ++i)
        if (titles_[static_cast<std::size_t>(i)] == title) return tapButtonAtIndex(i);
    return false;
}

// Unlike a tap, this works on an alert below the top one. Neither path animates, so the
// did-dismiss notification arrives before the call returns.
void AlertBase::cancelBySystem() {
    if (!visible_ || dismissing_) return;
    auto me = self<AlertBase>();
    if (notifyCancel()) {
        dismissWithClickedButtonIndex(cancelIndex_, false);
        return;
    }
    notifyClicked(cancelIndex_);
    dismissWithClickedButtonIndex(cancelIndex_, false);
}

// Each button adds a leading space, as in " [OK] [Delete (disabled)]".
std::string AlertBase::buttonsText() const {
    std::string s;
    for (long i = 0; i < numberOfButtons(); ++i) {
        s += " [" + titles_[static_cast<std::size_t>(i)];
        if (!isButtonEnabled(i)) s += " (disabled)";
        s += "]";
    }
    return s;
}

void AlertBase::ensurePanelLabels() {
    if (titleLabel_) return;
    titleLabel_ = Label::create();
    messageLabel_ = Label::create();
    styleAlertLabels(*titleLabel_, *messageLabel_, true);
    addSubview(titleLabel_);
    addSubview(messageLabel_);
}

AlertPanelLayout AlertBase::panelLayout() const {
    return layoutAlertPanel(bounds(), panelIsSheet(), titleLabel_.get(), messageLabel_.get(), panelFields().size(),
                            static_cast<std::size_t>(numberOfButtons()));
}

void AlertBase::placeOverScreen() {
    const Rect screen = Screen::mainScreen()->bounds();
    if (frame() != screen) setFrame(screen);
    // Its texts may have changed without telling it.
    setNeedsLayout();
    layoutIfNeeded();
}

void AlertBase::layoutSubviews() {
    ensurePanelLabels();
    // The labels are handed to the layout, so their texts must be set before it is computed.
    titleLabel_->setText(panelTitle());
    messageLabel_->setText(panelMessage());
    const AlertPanelLayout layout = panelLayout();
    titleLabel_->setFrame(layout.title);
    messageLabel_->setFrame(layout.message);
    const auto fields = panelFields();
    for (std::size_t i = 0; i < fields.size() && i < layout.fields.size(); ++i) fields[i]->setFrame(layout.fields[i]);
}

void AlertBase::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    if (!context) return;
    std::vector<AlertPanelRow> rows;
    // With a cancel index of -1 no row is marked as the cancel button.
    for (long i = 0; i < numberOfButtons(); ++i)
        rows.push_back(
            {titles_[static_cast<std::size_t>(i)], isButtonEnabled(i), isButtonDestructive(i), i == cancelIndex_});
    drawAlertPanel(*context, bounds(), panelLayout(), rows, *tintColor());
}

std::vector<Rect> AlertBase::buttonRowFrames() const {
    return panelLayout().rows;
}

long AlertBase::buttonIndexAtPoint(Point point) const {
    return alertRowAtPoint(panelLayout(), point);
}

}  // namespace pf::internal
