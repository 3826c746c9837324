#pragma once

// The dimming layer of the getting-started lessons, with a transparent hole
// (a circle or a white-framed rectangle) over the control a lesson points at.

#include "platform/ui/View.h"

class VLGrayOverlayWithCutOutZone : public pf::View {
public:
    enum CutOutStyle : long { kVLCutOutStyleNone = 0, kVLCutOutStyleCircle = 1, kVLCutOutStyleRectangle = 2 };

    explicit VLGrayOverlayWithCutOutZone(const pf::Rect& frame = {});
    VLGrayOverlayWithCutOutZone(const pf::Rect& frame, const pf::Rect& cutOut, long style);
    static std::shared_ptr<VLGrayOverlayWithCutOutZone> initWithFrame(const pf::Rect& frame, const pf::Rect& cutOut,
                                                                      long style) {
        return std::make_shared<VLGrayOverlayWithCutOutZone>(frame, cutOut, style);
    }
    const pf::Rect& cutOutFrame() const { return cutOut_; }
    long cutOutStyle() const { return style_; }
    void drawRect(const pf::Rect& rect) override;

private:
    pf::Rect cutOut_;
    long style_ = kVLCutOutStyleNone;
};
