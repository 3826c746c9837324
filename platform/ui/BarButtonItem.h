#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Appearance.h"
#include "platform/ui/BarItem.h"

namespace pf {

class View;

enum class BarButtonItemStyle : long { Plain = 0, Bordered = 1, Done = 2 };

enum class BarButtonSystemItem : long {
    Done = 0,
    Cancel = 1,
    Edit = 2,
    Save = 3,
    Add = 4,
    FlexibleSpace = 5,
    FixedSpace = 6,
    Compose = 7,
    Reply = 8,
    Action = 9,
    Organize = 10,
    Bookmarks = 11,
    Search = 12,
    Refresh = 13,
    Stop = 14,
    Camera = 15,
    Trash = 16,
    Play = 17,
    Pause = 18,
    Rewind = 19,
    FastForward = 20,
    Undo = 21,
    Redo = 22,
};

/// The bar button item proxy's values.
struct BarButtonItemAppearanceProps {
    ColorPtr tintColor;
    std::map<unsigned long, TextAttributes> titleTextAttributes;
};

/// A button of a navigation bar or toolbar: a title, an image, a system item
/// or a custom view, and an action.
class BarButtonItem : public BarItem {
public:
    using Action = std::function<void()>;

    BarButtonItem() = default;
    BarButtonItem(std::string title, BarButtonItemStyle style, Action action);
    BarButtonItem(ImagePtr image, BarButtonItemStyle style, Action action);
    BarButtonItem(BarButtonSystemItem systemItem, Action action);
    explicit BarButtonItem(std::shared_ptr<View> customView);

    static std::shared_ptr<BarButtonItem> withTitle(std::string title, BarButtonItemStyle style, Action action);
    static std::shared_ptr<BarButtonItem> withImage(ImagePtr image, BarButtonItemStyle style, Action action);
    static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, Action action);
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);

    static Appearance<BarButtonItemAppearanceProps>& appearance();

    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle s) { style_ = s; }
    std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
    const Action& action() const { return action_; }
    void setAction(Action a) { action_ = std::move(a); }
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> v) { customView_ = std::move(v); }
    double width() const { return width_; }
    void setWidth(double w) { width_ = w; }
    /// Its own tint, else the proxy's; empty means the bar's.
    ColorPtr tintColor() const;
    void setTintColor(ColorPtr c) { tintColor_ = std::move(c); }
    /// Its own attributes for the state, else the proxy's.
    TextAttributes effectiveTitleTextAttributes(unsigned long state) const;
    /// The text a bar shows for it: the title, a system item's word, the image's name.
    std::string displayTitle() const;
    /// A space item takes no taps.
    bool isSpace() const;

    /// What a tap does: runs the action when enabled (a custom view takes its own taps). False when nothing ran.
    bool tap();

private:
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem_;
    Action action_;
    std::shared_ptr<View> customView_;
    double width_ = 0;
    ColorPtr tintColor_;
};

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

}  // namespace pf
