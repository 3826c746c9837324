#pragma once

#include <memory>
#include <string>

#include "platform/ui/Control.h"

namespace pf {

/// The pull-to-refresh control of a scroll view, above its content. A drag
/// pulling the content down past the trigger distance starts refreshing and
/// sends value-changed (once, until endRefreshing); beginRefreshing from
/// code sends nothing.
class RefreshControl : public Control {
public:
    static constexpr double kHeight = 60;

    RefreshControl();
    static std::shared_ptr<RefreshControl> create() { return std::make_shared<RefreshControl>(); }

    bool isRefreshing() const { return refreshing_; }
    void beginRefreshing();
    void endRefreshing();
    /// The text shown under the spinner.
    const std::string& attributedTitle() const { return title_; }
    void setAttributedTitle(std::string title) { title_ = std::move(title); }

    std::string screenText() const override;

    // For the scroll view.
    /// The user pulled past the trigger distance.
    void userDidPull();
    /// Takes its place above the content of the scroll view it is in.
    void placeInScrollView();

private:
    bool refreshing_ = false;
    std::string title_;
};

using RefreshControlPtr = std::shared_ptr<RefreshControl>;

}  // namespace pf
