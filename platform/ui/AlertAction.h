/*
 * Holds one alert button: a title and style fixed at construction, an enabled flag that can change
 * later, and the block to run. It does not run the block itself; the alert controller checks the
 * flag and calls the block after dismissal.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"

namespace pf {

enum class AlertActionStyle : long { Default = 0, Cancel = 1, Destructive = 2 };

/// A button of an alert controller, with the block its tap runs.
class AlertAction : public Object, public std::enable_shared_from_this<AlertAction> {
public:
    using Handler = std::function<void(const std::shared_ptr<AlertAction>&)>;

    AlertAction(std::string title, AlertActionStyle style, Handler handler)
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}
    static std::shared_ptr<AlertAction> actionWithTitle(std::string title, AlertActionStyle style,
                                                        Handler handler = {}) {
        return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
    }

    const std::string& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    // Empty when no block was given, so test it before calling; invoking an empty std::function
    // throws std::bad_function_call.
    const Handler& handler() const { return handler_; }

private:
    std::string title_;
    AlertActionStyle style_;
    bool enabled_ = true;
    Handler handler_;
};

using AlertActionPtr = std::shared_ptr<AlertAction>;

}  // namespace pf
