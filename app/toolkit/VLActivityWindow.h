#pragma once

#include <memory>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Window.h"

/// A translucent window over the whole screen with a turning spinner. Table
/// screens make it key and visible to block input; to end the block they
/// resign its key status and make the main window key and visible again.
class VLActivityWindow : public pf::Window {
public:
    explicit VLActivityWindow(const pf::Rect& frame);
    /// `initWithFrame:`.
    static std::shared_ptr<VLActivityWindow> create(const pf::Rect& frame);
    /// Over the main screen in the interface's orientation.
    static std::shared_ptr<VLActivityWindow> activityWindow();

    const std::shared_ptr<pf::ActivityIndicatorView>& activityIndicatorView() const { return spinner_; }

private:
    std::shared_ptr<pf::ActivityIndicatorView> spinner_;
};
