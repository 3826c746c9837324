#pragma once

// A bar button item around a custom button in the application's style, or
// a system item. The theme arguments are not looked at; the initialisers
// that wrap a button run the action on its touch-up-inside event.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Geometry.h"

namespace pf {
class Button;
}

class VLBarButtonItemiPhone : public pf::BarButtonItem {
public:
    using Action = std::function<void()>;
    using pf::BarButtonItem::BarButtonItem;

    /// The size of a title-only item's button.
    static constexpr double kTitleButtonWidth = 59;
    static constexpr double kTitleButtonHeight = 30;

    /// The platform's system item.
    static std::shared_ptr<VLBarButtonItemiPhone> createWithBarButtonSystemItem(pf::BarButtonSystemItem item,
                                                                                Action action);
    /// Wraps `customSearchAndControlButtonWithTitle` of the title and type, at the frame.
    static std::shared_ptr<VLBarButtonItemiPhone> createWithNavigationTheme(long theme, const std::string& title,
                                                                            long type, const pf::Rect& frame,
                                                                            Action action);
    static std::shared_ptr<VLBarButtonItemiPhone> barButtonItemWithNavigationTheme(long theme, const std::string& title,
                                                                                   long type, const pf::Rect& frame,
                                                                                   Action action);
    /// An image button on the normal bar-button background, at the frame.
    static std::shared_ptr<VLBarButtonItemiPhone> createWithNavigationTheme(long theme,
                                                                            const std::shared_ptr<pf::Image>& image,
                                                                            const pf::Rect& frame, Action action);
    /// The same without the background.
    static std::shared_ptr<VLBarButtonItemiPhone> createWithNoBackgroundWithNavigationTheme(
        long theme, const std::shared_ptr<pf::Image>& image, const pf::Rect& frame, Action action);
    /// A 59 x 30 title button: normal and selected looks, the tag, tail truncation.
    static std::shared_ptr<VLBarButtonItemiPhone> createWithTitle(const std::string& title, Action action, long tag);

    /// The system item made with, 0 for others.
    long systemButtonType() const { return systemButtonType_; }
    /// The wrapped button; none for system items.
    const std::shared_ptr<pf::Button>& customButton() const { return customButton_; }
    void setCustomButton(std::shared_ptr<pf::Button> button);

private:
    static std::shared_ptr<VLBarButtonItemiPhone> wrapping(std::shared_ptr<pf::Button> button, Action action);
    static std::shared_ptr<VLBarButtonItemiPhone> imageItem(const std::shared_ptr<pf::Image>& image,
                                                            const pf::Rect& frame, Action action, bool background);

    long systemButtonType_ = 0;
    std::shared_ptr<pf::Button> customButton_;
};
