/*
 * Shows a document's last path component on a sheet with a Done button, and runs a handler when
 * the preview has gone.
 */
#include "platform/ui/PreviewController.h"

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/internal/SheetView.h"

namespace pf {

PreviewController::PreviewController(URLPtr url, std::string name) : url_(std::move(url)) {
    setTitle(std::move(name));
}

PreviewController::~PreviewController() = default;

void PreviewController::loadView() {
    // A strong capture would let the sheet's button keep its own controller alive.
    std::weak_ptr<PreviewController> weak = self<PreviewController>();
    setView(internal::makeSheetView(Screen::mainScreen()->bounds(), {url_ ? url_->lastPathComponent() : std::string()},
                                    {{kDoneTitle, [weak] {
                                          if (auto me = weak.lock()) me->userTapDone();
                                      }}}));
}

bool PreviewController::userTapDone() {
    if (!presentingViewController() || isBeingDismissed()) return false;
    dismissViewControllerAnimated(true);
    return true;
}

void PreviewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // Still presented and not being dismissed: the view is merely covered, so the handler waits.
    if (presentingViewController() && !isBeingDismissed()) return;
    // Moved to a local, so it outlives a handler that releases this controller.
    if (auto handler = std::move(onDismiss_)) handler();
}

}  // namespace pf
