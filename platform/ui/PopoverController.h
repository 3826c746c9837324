#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/View.h"

namespace pf {

class BarButtonItem;
class PopoverController;
class ViewController;

namespace internal {
class Transition;
}

class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(const std::shared_ptr<PopoverController>& popover) {
        (void)popover;
        return true;
    }
    /// Only after a dismissal by the user, not after dismissPopoverAnimated.
    virtual void popoverControllerDidDismissPopover(const std::shared_ptr<PopoverController>& popover) {
        (void)popover;
    }
};

/// The frame that holds a pop-over's content on the screen.
class PopoverView : public View {
public:
    using View::View;
    std::string screenText() const override { return "popover"; }
    /// The controller showing it.
    std::shared_ptr<PopoverController> popoverController() const { return controller_.lock(); }

private:
    friend class PopoverController;
    std::weak_ptr<PopoverController> controller_;
};

/// The older pop-over: a content controller shown over the screen next to a
/// rectangle or a bar button item.
class PopoverController : public Object, public std::enable_shared_from_this<PopoverController> {
public:
    explicit PopoverController(std::shared_ptr<ViewController> content);
    ~PopoverController() override;

    const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
    void setContentViewController(std::shared_ptr<ViewController> content, bool animated = false);
    /// Zero: the content's preferred size, else 320 × 480.
    Size popoverContentSize() const;
    void setPopoverContentSize(Size size, bool animated = false);
    const std::vector<std::shared_ptr<View>>& passthroughViews() const { return passthrough_; }
    void setPassthroughViews(std::vector<std::shared_ptr<View>> v) { passthrough_ = std::move(v); }
    std::shared_ptr<PopoverControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PopoverControllerDelegate>& d) { delegate_ = d; }

    void presentPopoverFromRect(const Rect& rect, const std::shared_ptr<View>& view, unsigned long arrowDirections,
                                bool animated);
    void presentPopoverFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, unsigned long arrowDirections,
                                         bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return container_ != nullptr; }
    unsigned long popoverArrowDirection() const { return arrow_; }
    const std::shared_ptr<PopoverView>& popoverView() const { return container_; }

    /// A tap outside the pop-over: asks the delegate, dismisses and tells it. False when refused or not shown.
    bool dismissByUser();

private:
    void show(const Rect& anchorInWindow, const std::shared_ptr<Window>& window, unsigned long arrows, bool animated);

    std::shared_ptr<ViewController> content_;
    Size contentSize_;
    std::vector<std::shared_ptr<View>> passthrough_;
    std::weak_ptr<PopoverControllerDelegate> delegate_;
    std::shared_ptr<PopoverView> container_;
    unsigned long arrow_ = kPopoverArrowDirectionUnknown;
    std::shared_ptr<internal::Transition> transition_;
};

}  // namespace pf
