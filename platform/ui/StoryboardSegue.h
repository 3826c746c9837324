#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"

namespace pf {

class ViewController;

/// How a segue shows its destination.
enum class SegueKind {
    /// Pushed on the source's navigation controller, else presented.
    Show,
    /// Presented modally from the source.
    Present,
    /// Presented as a pop-over anchored at the sender (a view) or the source's view.
    Popover,
    /// Whatever the segue's perform step does.
    Custom,
    /// The destination becomes a child of the source as the source's view
    /// loads, its view in the source's (or where the perform step puts it).
    Embed,
    /// Back to a controller already on screen that answers the unwind action
    /// (the definition's destination names the action): the navigation pops
    /// to it, or what it presented is dismissed; with a perform step, that
    /// step makes the way back instead.
    Unwind,
};

/// A transition from one scene of a storyboard to another.
class StoryboardSegue : public Object {
public:
    StoryboardSegue(std::string identifier, std::shared_ptr<ViewController> source,
                    std::shared_ptr<ViewController> destination, SegueKind kind = SegueKind::Show,
                    std::function<void(StoryboardSegue&)> perform = {});

    const std::string& identifier() const { return identifier_; }
    const std::shared_ptr<ViewController>& sourceViewController() const { return source_; }
    const std::shared_ptr<ViewController>& destinationViewController() const { return destination_; }
    SegueKind kind() const { return kind_; }
    /// Shows the destination.
    virtual void perform();

    /// The sender, for the pop-over's anchor.
    ObjectPtr sender;

private:
    std::string identifier_;
    std::shared_ptr<ViewController> source_;
    std::shared_ptr<ViewController> destination_;
    SegueKind kind_;
    std::function<void(StoryboardSegue&)> perform_;
};

}  // namespace pf
