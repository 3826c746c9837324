#pragma once

// The root view of the kit's container controllers: it lays out its content
// through the controller. Not part of the platform's interface.

#include <functional>

#include "platform/ui/View.h"

namespace pf::internal {

class ContainerView : public View {
public:
    using View::View;
    std::function<void()> onLayout;
    void layoutSubviews() override {
        if (onLayout) onLayout();
    }
};

}  // namespace pf::internal
