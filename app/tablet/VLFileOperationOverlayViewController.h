#pragma once

// The overlay a tablet category screen lays over itself when the user taps a
// queued item: cancel the batch that holds it, or cancel all activity (every
// queued file operation and every download and upload). It never removes
// itself on a tablet: it asks the screen that shows it to, by notification.

#include <memory>

#include "app/toolkit/VLBackgroundPlaybackViewController.h"

namespace pf {
class Button;
class Label;
}  // namespace pf
class VLBatchOperation;

class VLFileOperationOverlayViewController : public VLBackgroundPlaybackViewController {
public:
    static constexpr double kButtonSize = 60;
    static constexpr double kButtonY = 135;
    static constexpr double kCancelButtonX = 150;
    static constexpr double kCancelAllButtonX = 300;

    static std::shared_ptr<VLFileOperationOverlayViewController> create() {
        return std::make_shared<VLFileOperationOverlayViewController>();
    }

    const std::shared_ptr<VLBatchOperation>& currentBatchOperation() const { return currentBatchOperation_; }
    void setCurrentBatchOperation(std::shared_ptr<VLBatchOperation> batch) {
        currentBatchOperation_ = std::move(batch);
    }

    void viewDidLoad() override;
    /// The cancel button: the batch (when there is one), then closes.
    void cancelFileOperation(const pf::ObjectPtr& sender);
    /// The cancel-all button: every operation not yet running, downloads and uploads, then closes.
    void onCancelAllFileOperation(const pf::ObjectPtr& sender);
    void dismissViewAnimated(bool animated);

    const std::shared_ptr<pf::Button>& cancelCurrentOperationButton() const { return cancelCurrentOperationButton_; }
    const std::shared_ptr<pf::Label>& cancelCurrentOperationLabel() const { return cancelCurrentOperationLabel_; }
    const std::shared_ptr<pf::Button>& cancelAllOperationButton() const { return cancelAllOperationButton_; }
    const std::shared_ptr<pf::Label>& cancelAllOperationLabel() const { return cancelAllOperationLabel_; }

private:
    std::shared_ptr<pf::Button> makeCancelButton(double x);

    std::shared_ptr<VLBatchOperation> currentBatchOperation_;
    std::shared_ptr<pf::Button> cancelCurrentOperationButton_;
    std::shared_ptr<pf::Label> cancelCurrentOperationLabel_;
    std::shared_ptr<pf::Button> cancelAllOperationButton_;
    std::shared_ptr<pf::Label> cancelAllOperationLabel_;
};
