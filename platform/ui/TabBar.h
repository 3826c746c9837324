#pragma once

#include <memory>
#include <vector>

#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace pf {

/// The bar of tabs at the bottom of a tab bar controller.
class TabBar : public View {
public:
    static constexpr double kHeight = 49;

    TabBar();
    static std::shared_ptr<TabBar> create() { return std::make_shared<TabBar>(); }

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
    std::shared_ptr<TabBarItem> selectedItem() const { return selected_.lock(); }
    void setSelectedItem(const std::shared_ptr<TabBarItem>& item) {
        selected_ = item;
        setNeedsDisplay();
    }
    const ColorPtr& barTintColor() const { return barTint_; }
    void setBarTintColor(ColorPtr c) { barTint_ = std::move(c); }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { translucent_ = t; }

    Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }
    /// Its background and its items, each in an equal share of the width.
    void drawRect(const Rect& rect) override;
    /// The item whose share of the bar holds the point, or -1.
    long itemIndexAtPoint(Point point) const;
    /// A tap on an item selects its tab (through the tab bar controller that owns the bar).
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    std::string screenText() const override;

private:
    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::weak_ptr<TabBarItem> selected_;
    long pressed_ = -1;
    ColorPtr barTint_;
    bool translucent_ = true;
};

}  // namespace pf
