#pragma once

#include "platform/ui/NavigationBar.h"

/// A navigation bar drawn as one flat colour, `navigationBarColor`, which
/// is also its tint.
class VLNoGradientNavigationBar : public pf::NavigationBar {
public:
    using pf::NavigationBar::NavigationBar;
    static std::shared_ptr<VLNoGradientNavigationBar> create() { return std::make_shared<VLNoGradientNavigationBar>(); }

    void drawRect(const pf::Rect& rect) override;
};
