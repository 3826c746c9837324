#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/ui/ViewController.h"

namespace pf {

/// The full-screen preview of a document, with a Done button that dismisses it.
class PreviewController : public ViewController {
public:
    static constexpr const char* kDoneTitle = "Done";

    PreviewController(URLPtr url, std::string name);
    ~PreviewController() override;

    const URLPtr& currentPreviewItemURL() const { return url_; }
    /// Runs once the preview has gone (Done or a dismissal from code).
    void setDismissHandler(std::function<void()> handler) { onDismiss_ = std::move(handler); }

    /// The user's Done.
    bool userTapDone();

    void loadView() override;
    void viewDidDisappear(bool animated) override;

private:
    URLPtr url_;
    std::function<void()> onDismiss_;
};

}  // namespace pf
