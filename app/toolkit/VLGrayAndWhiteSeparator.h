#pragma once

// A two-tone separator line: gray in its upper half, white below.

#include "platform/ui/View.h"

class VLGrayAndWhiteSeparator : public pf::View {
public:
    using pf::View::View;
    static std::shared_ptr<VLGrayAndWhiteSeparator> create(const pf::Rect& frame = {}) {
        return std::make_shared<VLGrayAndWhiteSeparator>(frame);
    }
    void drawRect(const pf::Rect& rect) override;
};
