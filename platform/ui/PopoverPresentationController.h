/*
 * Holds the anchor, arrow and colour settings of a pop-over, with a delegate that is asked about a
 * user's dismissal and told of it. The presented controller, source view, bar button item and
 * delegate are held weakly: their owners keep them alive, and the getters return null once they
 * are gone. dismissByUser hands this object to the delegate as a shared pointer, so it has to be
 * owned by one.
 */
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace pf {

class BarButtonItem;
class PopoverPresentationController;
class View;
class ViewController;
// The fixed underlying type makes the enum complete here, so it can sit in an optional without its
// header.
enum class ModalPresentationStyle : long;

enum PopoverArrowDirection : unsigned long {
    kPopoverArrowDirectionUp = 1 << 0,
    kPopoverArrowDirectionDown = 1 << 1,
    kPopoverArrowDirectionLeft = 1 << 2,
    kPopoverArrowDirectionRight = 1 << 3,
    // The four direction bits together: 1 + 2 + 4 + 8.
    kPopoverArrowDirectionAny = 15,
    // Every bit is set, so masking it with any direction gives a match; compare it for equality
    // instead.
    kPopoverArrowDirectionUnknown = std::numeric_limits<unsigned long>::max(),
};

// Each method has a default, so a delegate overrides just what concerns it.
class PopoverPresentationControllerDelegate {
public:
    virtual ~PopoverPresentationControllerDelegate() = default;
    /// The style on a phone; None keeps the pop-over. Empty: not answered (full screen).
    virtual std::optional<ModalPresentationStyle> adaptivePresentationStyleForPresentationController(
        const std::shared_ptr<PopoverPresentationController>& controller) {
        (void)controller;
        return std::nullopt;
    }
    virtual void prepareForPopoverPresentation(const std::shared_ptr<PopoverPresentationController>& controller) {
        (void)controller;
    }
    virtual bool popoverPresentationControllerShouldDismissPopover(
        const std::shared_ptr<PopoverPresentationController>& controller) {
        (void)controller;
        // Without an override, a tap outside may dismiss the pop-over.
        return true;
    }
    virtual void popoverPresentationControllerDidDismissPopover(
        const std::shared_ptr<PopoverPresentationController>& controller) {
        (void)controller;
    }
};

/// How a controller presented in the pop-over style is anchored: a source
/// view and rectangle, or a bar button item.
class PopoverPresentationController : public Object,
                                      public std::enable_shared_from_this<PopoverPresentationController> {
public:
    explicit PopoverPresentationController(const std::shared_ptr<ViewController>& presented);

    std::shared_ptr<ViewController> presentedViewController() const { return presented_.lock(); }
    // Null when the presented controller is gone as well as when nothing presents it.
    std::shared_ptr<ViewController> presentingViewController() const;
    std::shared_ptr<View> sourceView() const { return sourceView_.lock(); }
    void setSourceView(const std::shared_ptr<View>& v) { sourceView_ = v; }
    Rect sourceRect() const { return sourceRect_; }
    void setSourceRect(Rect r) { sourceRect_ = r; }
    std::shared_ptr<BarButtonItem> barButtonItem() const { return barButtonItem_.lock(); }
    void setBarButtonItem(const std::shared_ptr<BarButtonItem>& item) { barButtonItem_ = item; }
    unsigned long permittedArrowDirections() const { return permitted_; }
    // Takes PopoverArrowDirection bits joined with |; zero leaves arrowDirection() with Unknown.
    void setPermittedArrowDirections(unsigned long d) { permitted_ = d; }
    /// The first permitted of up, down, left, right.
    unsigned long arrowDirection() const;
    const std::vector<std::shared_ptr<View>>& passthroughViews() const { return passthrough_; }
    void setPassthroughViews(std::vector<std::shared_ptr<View>> v) { passthrough_ = std::move(v); }
    const ColorPtr& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(ColorPtr c) { backgroundColor_ = std::move(c); }
    std::shared_ptr<PopoverPresentationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PopoverPresentationControllerDelegate>& d) { delegate_ = d; }

    /// A tap outside the pop-over: asks the delegate, dismisses and tells it. False when refused or not shown.
    bool dismissByUser();

private:
    std::weak_ptr<ViewController> presented_;
    std::weak_ptr<View> sourceView_;
    Rect sourceRect_;
    std::weak_ptr<BarButtonItem> barButtonItem_;
    // Every direction is permitted until set, so arrowDirection() starts as up.
    unsigned long permitted_ = kPopoverArrowDirectionAny;
    // Held strongly, unlike the source view: a listed view lives at least until the list is
    // replaced.
    std::vector<std::shared_ptr<View>> passthrough_;
    ColorPtr backgroundColor_;
    std::weak_ptr<PopoverPresentationControllerDelegate> delegate_;
};

}  // namespace pf
