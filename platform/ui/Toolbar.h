#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/View.h"

namespace pf {

/// A bar of bar button items.
class Toolbar : public View {
public:
    static constexpr double kHeight = 44;

    Toolbar();
    explicit Toolbar(const Rect& frame);
    static std::shared_ptr<Toolbar> create() { return std::make_shared<Toolbar>(); }

    const std::vector<BarButtonItemPtr>& items() const { return items_; }
    void setItems(std::vector<BarButtonItemPtr> items, bool animated = false);
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle s) { barStyle_ = s; }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { translucent_ = t; }
    const ColorPtr& barTintColor() const { return barTint_; }
    void setBarTintColor(ColorPtr c) { barTint_ = std::move(c); }

    Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }
    void layoutSubviews() override;
    /// Its background and the plain items in the slots layoutSubviews gives them.
    void drawRect(const Rect& rect) override;
    /// A tap on a plain item's slot taps the item.
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    std::string screenText() const override { return "toolbar: " + describeBarItems(items_); }
    bool screenTextIncludesSubviews() const override { return false; }

private:
    std::vector<BarButtonItemPtr> items_;
    BarStyle barStyle_ = BarStyle::Default;
    bool translucent_ = true;
    ColorPtr barTint_;
    BarButtonItemPtr pressed_;

    /// The plain items with their slots, left to right.
    std::vector<std::pair<BarButtonItemPtr, Rect>> itemSlots() const;
};

}  // namespace pf
