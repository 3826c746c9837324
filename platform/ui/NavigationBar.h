#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Appearance.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace pf {

enum class BarStyle : long { Default = 0, Black = 1, BlackTranslucent = 2 };
enum class BarMetrics : long { Default = 0, Compact = 1 };

/// The navigation bar proxy's values.
struct NavigationBarAppearanceProps {
    ColorPtr barTintColor;
    ColorPtr tintColor;
    TextAttributes titleTextAttributes;
    ImagePtr backgroundImage;
    ImagePtr shadowImage;
    /// Given to each bar when it is made.
    ColorPtr backgroundColor;
};

/// The bar at the top of a navigation controller: a stack of navigation
/// items, of which it shows the top one with a back button for the one below.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;

    NavigationBar();
    explicit NavigationBar(const Rect& frame);
    static std::shared_ptr<NavigationBar> create() { return std::make_shared<NavigationBar>(); }

    static Appearance<NavigationBarAppearanceProps>& appearance();

    const std::vector<NavigationItemPtr>& items() const { return items_; }
    void setItems(std::vector<NavigationItemPtr> items, bool animated = false);
    void pushNavigationItem(NavigationItemPtr item, bool animated = false);
    NavigationItemPtr popNavigationItemAnimated(bool animated = false);
    NavigationItemPtr topItem() const { return items_.empty() ? nullptr : items_.back(); }
    NavigationItemPtr backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2]; }

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle s) { barStyle_ = s; }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { translucent_ = t; }
    ColorPtr barTintColor() const;
    void setBarTintColor(ColorPtr c) { barTint_ = std::move(c); }
    ColorPtr tintColor() const override;
    void setTintColor(ColorPtr c) override;
    ImagePtr backgroundImageForBarMetrics(BarMetrics metrics) const;
    void setBackgroundImage(ImagePtr image, BarMetrics metrics);
    ImagePtr shadowImage() const;
    void setShadowImage(ImagePtr i) { shadowImage_ = std::move(i); }
    TextAttributes titleTextAttributes() const;
    void setTitleTextAttributes(TextAttributes a) { titleAttributes_ = std::move(a); }

    // What it shows.
    bool showsBackButton() const;
    /// The back item's back-button title, else its title, else "Back".
    std::string backButtonTitle() const;
    std::string displayedTitle() const;
    std::vector<BarButtonItemPtr> displayedLeftItems() const;
    std::vector<BarButtonItemPtr> displayedRightItems() const;
    /// A tap on the back button; false when it shows none.
    bool tapBackButton();
    /// Where the back button is drawn, in the bar's coordinates; none when it shows none.
    std::optional<Rect> backButtonRect() const;
    /// Where the first plain item (one without a custom view) whose title holds `text` is drawn.
    std::optional<Rect> plainItemRect(std::string_view text) const;
    /// What a tap on the back button does (a navigation controller pops); by default the bar pops its own item.
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }

    Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }
    void layoutSubviews() override;
    /// Its background: the background image, else the bar tint, else the kit's grey.
    void drawRect(const Rect& rect) override;
    /// The title, the back button and the plain items, drawn over whatever
    /// drawRect painted: the renderer calls it after drawRect, so a bar that
    /// paints its own background keeps them.
    void drawItems();
    /// A tap on the back button goes back; one on a plain item taps it.
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    std::string screenText() const override;
    bool screenTextIncludesSubviews() const override { return false; }

private:
    std::vector<NavigationItemPtr> items_;
    BarStyle barStyle_ = BarStyle::Default;
    bool translucent_ = true;
    ColorPtr barTint_;
    ColorPtr tint_;
    std::map<BarMetrics, ImagePtr> backgrounds_;
    ImagePtr shadowImage_;
    TextAttributes titleAttributes_;
    std::function<void()> backAction_;

    /// Where the back button (a null item) and the plain items are drawn.
    struct ItemSlot {
        BarButtonItemPtr item;
        Rect rect;
    };
    std::vector<ItemSlot> itemSlots() const;
    std::optional<ItemSlot> pressed_;
};

using NavigationBarPtr = std::shared_ptr<NavigationBar>;

/// How a bar lists its items in screen text.
std::string describeBarItems(const std::vector<BarButtonItemPtr>& items);

}  // namespace pf
