/*
 * Presents an alert or action sheet as a single drawn panel and turns a tap on a row into its
 * action. The view asks the controller for its contents at each layout, draw and touch, so the two
 * share one ordering: row i is action i. A tap is accepted once, dismisses the controller, and
 * runs the action's handler when the dismissal completes. The orientation answers come from a
 * process-wide policy kept apart from individual alerts.
 */
#include "platform/ui/AlertController.h"

#include <mutex>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/internal/KitDrawing.h"

namespace pf {

namespace {

// The alert's own view: its screen text is the whole alert. It is drawn as
// a panel over a dimmed backdrop, and a tap on an action's row taps the action.
class AlertControllerView : public View {
public:
    AlertControllerView(const Rect& frame, std::weak_ptr<AlertController> owner, std::shared_ptr<Label> title,
                        std::shared_ptr<Label> message)
        : View(frame), owner_(std::move(owner)), title_(std::move(title)), message_(std::move(message)) {}
    std::string screenText() const override {
        auto o = owner_.lock();
        return o ? o->screenText() : std::string();
    }
    // The controller's text already covers the title, message and fields; including the subviews
    // would repeat them.
    bool screenTextIncludesSubviews() const override { return false; }

    void layoutSubviews() override {
        auto o = owner_.lock();
        if (!o) return;
        const internal::AlertPanelLayout layout = panel(*o);
        title_->setFrame(layout.title);
        message_->setFrame(layout.message);
        // Bounded by both lists, so a layout that returns fewer field frames than there are fields
        // is not read past its end.
        for (std::size_t i = 0; i < o->textFields().size() && i < layout.fields.size(); ++i)
            o->textFields()[i]->setFrame(layout.fields[i]);
    }

    void drawRect(const Rect&) override {
        auto o = owner_.lock();
        GraphicsContext* context = GraphicsGetCurrentContext();
        if (!o || !context) return;
        // Keep this in the order of actions(): the row number found by a touch is passed on as an
        // action index.
        std::vector<internal::AlertPanelRow> rows;
        for (const auto& a : o->actions())
            rows.push_back({a->title(), a->isEnabled(), a->style() == AlertActionStyle::Destructive,
                            a->style() == AlertActionStyle::Cancel || a == o->preferredAction()});
        internal::drawAlertPanel(*context, bounds(), panel(*o), rows, *tintColor());
    }

    void touchesBegan(const TouchSet& touches, const Event*) override {
        auto o = owner_.lock();
        // Records the row under the first touch, or -1 when there is none.
        pressed_ =
            o && !touches.empty() ? internal::alertRowAtPoint(panel(*o), touches.front()->locationInView(this)) : -1;
    }
    void touchesEnded(const TouchSet& touches, const Event*) override {
        auto o = owner_.lock();
        const long pressed = pressed_;
        // Cleared before the action is tapped, so no press is left over for the next touch
        // sequence.
        pressed_ = -1;
        if (!o || touches.empty() || pressed < 0) return;
        // Lifting the finger on a different row, or outside the rows, abandons the tap.
        if (internal::alertRowAtPoint(panel(*o), touches.front()->locationInView(this)) != pressed) return;
        o->tapActionAtIndex(static_cast<std::size_t>(pressed));
    }
    void touchesCancelled(const TouchSet&, const Event*) override { pressed_ = -1; }

private:
    // Used for layout, drawing and hit testing alike, so that rows are touched where they are
    // drawn.
    internal::AlertPanelLayout panel(const AlertController& o) const {
        return internal::layoutAlertPanel(bounds(), o.preferredStyle() == AlertControllerStyle::ActionSheet,
                                          title_.get(), message_.get(), o.textFields().size(), o.actions().size());
    }

    // Weak because the controller owns this view.
    std::weak_ptr<AlertController> owner_;
    std::shared_ptr<Label> title_;
    std::shared_ptr<Label> message_;
    long pressed_ = -1;
};

constexpr double kAlertWidth = 270;

}  // namespace

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
    ViewController::setTitle(std::move(title));
    setModalPresentationStyle(style == AlertControllerStyle::ActionSheet ? ModalPresentationStyle::Popover
                                                                         : ModalPresentationStyle::Custom);
}

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(std::string title, std::string message,
                                                                           AlertControllerStyle style) {
    return std::make_shared<AlertController>(std::move(title), std::move(message), style);
}

void AlertController::setTitle(std::string title) {
    ViewController::setTitle(std::move(title));
    // Before loadView() there is no label to update; loadView() then picks up the stored title.
    if (titleLabel_) titleLabel_->setText(this->title());
    if (auto v = viewIfLoaded()) v->setNeedsLayout();
}

void AlertController::setMessage(std::string m) {
    message_ = std::move(m);
    if (messageLabel_) messageLabel_->setText(message_);
    if (auto v = viewIfLoaded()) v->setNeedsLayout();
}

void AlertController::addAction(const AlertActionPtr& action) {
    if (auto v = viewIfLoaded()) v->setNeedsLayout();
    if (!action) return;
    if (action->style() == AlertActionStyle::Cancel)
        for (auto& a : actions_)
            if (a->style() == AlertActionStyle::Cancel) {
                // The first cancel action stays and the newcomer is dropped.
                UIRuntime::warn("An alert controller can only have one action with a style of cancel");
                return;
            }
    actions_.push_back(action);
}

void AlertController::addTextFieldWithConfigurationHandler(
    const std::function<void(const std::shared_ptr<TextField>&)>& handler) {
    // On an action sheet the handler is not called either, as no field exists to configure.
    if (style_ != AlertControllerStyle::Alert) {
        UIRuntime::warn("Text fields can only be added to an alert controller of the alert style");
        return;
    }
    // A starting size of 250 by 24; layoutSubviews() sets the real frame.
    auto field = TextField::create(Rect(0, 0, kAlertWidth - 20, 24));
    field->setBorderStyle(TextBorderStyle::Line);
    textFields_.push_back(field);
    if (auto v = viewIfLoaded()) {
        v->addSubview(field);
        v->setNeedsLayout();
    }
    // Runs last, when the field is already in the list and, if the view is loaded, in the view.
    if (handler) handler(field);
}

void AlertController::loadView() {
    Rect screen = Screen::mainScreen()->bounds();
    titleLabel_ = Label::create();
    messageLabel_ = Label::create();
    internal::styleAlertLabels(*titleLabel_, *messageLabel_, false);
    titleLabel_->setText(title());
    messageLabel_->setText(message_);
    auto view = std::make_shared<AlertControllerView>(screen, self<AlertController>(), titleLabel_, messageLabel_);
    setView(view);
    view->addSubview(titleLabel_);
    view->addSubview(messageLabel_);
    // Adds the fields created before loading; later ones are attached by
    // addTextFieldWithConfigurationHandler().
    for (auto& f : textFields_) view->addSubview(f);
}

void AlertController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Puts the first field in focus, unless a tapped action is already closing the alert.
    if (!textFields_.empty() && !tapped_) textFields_.front()->becomeFirstResponder();
}

bool AlertController::presentationKeepsPresenterVisible(ModalPresentationStyle) const {
    return true;
}

bool AlertController::tapActionAtIndex(std::size_t index) {
    if (index >= actions_.size() || tapped_) return false;
    auto action = actions_[index];
    // A disabled action, or an alert that is not presented or is already going away, refuses the
    // tap and leaves tapped_ unset.
    if (!action->isEnabled() || !presentingViewController() || isBeingDismissed()) return false;
    tapped_ = true;
    auto me = self<AlertController>();
    for (auto& f : textFields_) f->resignFirstResponder();
    // The strong reference keeps the controller alive until the handler has run. tapped_ is
    // cleared first, so a handler that presents this same alert again gets one that accepts taps.
    dismissViewControllerAnimated(true, [me, action] {
        me->tapped_ = false;
        if (auto& h = action->handler()) h(action);
    });
    return true;
}

// The first action with this title decides: if it is disabled the result is false, even if a later
// one has the same title.
bool AlertController::tapActionWithTitle(const std::string& title) {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i]->title() == title) return tapActionAtIndex(i);
    return false;
}

// In the view's own coordinates and in action order; empty until the view is loaded.
std::vector<Rect> AlertController::actionRowFrames() const {
    auto v = viewIfLoaded();
    if (!v) return {};
    return internal::layoutAlertPanel(v->bounds(), style_ == AlertControllerStyle::ActionSheet, titleLabel_.get(),
                                      messageLabel_.get(), textFields_.size(), actions_.size())
        .rows;
}

// For example, an alert titled Delete? with a disabled OK and a Cancel gives: alert "Delete?" [OK
// (disabled)] [Cancel].
std::string AlertController::screenText() const {
    std::string s = style_ == AlertControllerStyle::Alert ? "alert" : "action sheet";
    if (!title().empty()) s += " \"" + title() + "\"";
    if (!message_.empty()) s += " \"" + message_ + "\"";
    for (auto& f : textFields_) s += " " + f->screenText();
    for (auto& a : actions_) {
        s += " [" + a->title();
        if (!a->isEnabled()) s += " (disabled)";
        s += "]";
    }
    return s;
}

}  // namespace pf

namespace pf {

namespace {

struct PolicySlot {
    std::mutex mutex;
    AlertController::OrientationPolicy policy;
};

PolicySlot& policySlot() {
    static PolicySlot slot;
    return slot;
}

// Returns a copy so that the policy's functions run without the lock held; one that calls
// setOrientationPolicy() would otherwise deadlock.
AlertController::OrientationPolicy currentPolicy() {
    std::lock_guard lock(policySlot().mutex);
    return policySlot().policy;
}

}  // namespace

void AlertController::setOrientationPolicy(OrientationPolicy policy) {
    std::lock_guard lock(policySlot().mutex);
    policySlot().policy = std::move(policy);
}

bool AlertController::shouldAutorotate() const {
    const auto policy = currentPolicy();
    // Each function of the policy is optional, and an unset one falls back to the ordinary view
    // controller answer.
    return policy.shouldAutorotate ? policy.shouldAutorotate() : ViewController::shouldAutorotate();
}

unsigned long AlertController::supportedInterfaceOrientations() const {
    const auto policy = currentPolicy();
    return policy.supportedInterfaceOrientations ? policy.supportedInterfaceOrientations()
                                                 : ViewController::supportedInterfaceOrientations();
}

}  // namespace pf
