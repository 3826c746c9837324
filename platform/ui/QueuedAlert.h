#pragma once

#include <functional>
#include <memory>

namespace pf {

class TextField;

enum class AlertViewStyle : long { Default = 0, SecureTextInput = 1, PlainTextInput = 2, LoginAndPasswordInput = 3 };

/// What an alert queue needs of an alert, whatever shows it: the system's
/// alert view or an application's alert in a window of its own.
class QueuedAlert {
public:
    virtual ~QueuedAlert() = default;

    /// The kind of alert, as the queue looks it up.
    virtual long alertTag() const = 0;
    /// On screen now (or appearing).
    virtual bool isAlertVisible() const = 0;
    virtual void presentAlert() = 0;
    /// Goes away as if button `index` had been chosen, without a click.
    virtual void dismissAlertWithButtonIndex(long index, bool animated) = 0;
    /// -1 when there is none.
    virtual long alertCancelButtonIndex() const = 0;
    /// The object (its most derived address) is the delegate the alert reports to.
    virtual bool isAlertDelegatedTo(const void* identity) const = 0;
    virtual AlertViewStyle alertTextInputStyle() const = 0;
    /// The field that gets the keyboard when shown, or none.
    virtual std::shared_ptr<TextField> alertFirstTextField() const = 0;
    /// Tells the delegate button `index` was chosen, without dismissing.
    virtual void reportAlertButtonClicked(long index) = 0;
    /// Called once when the alert starts to go away, however it was
    /// dismissed; the queue lets go of it then. Alerts that announce this
    /// otherwise (or never leave the queue by themselves) ignore it.
    virtual void setAlertDismissalHandler(std::function<void()> handler) { (void)handler; }
};

using QueuedAlertPtr = std::shared_ptr<QueuedAlert>;

}  // namespace pf
