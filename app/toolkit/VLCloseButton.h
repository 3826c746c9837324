#pragma once

#include <memory>

#include "platform/ui/Button.h"

/// A round close button drawn in code: a filled disc, for most styles a white
/// ring, and a cross. Styles 0 to 4; any other draws as 0.
class VLCloseButton : public pf::Button {
public:
    explicit VLCloseButton(const pf::Rect& frame = {});
    static std::shared_ptr<VLCloseButton> create(const pf::Rect& frame = {});

    int style() const { return style_; }
    /// Redraws.
    void setStyle(int style);
    double insetX() const { return insetX_; }
    void setInsetX(double inset);
    double insetY() const { return insetY_; }
    void setInsetY(double inset);

    void drawRect(const pf::Rect& rect) override;

private:
    int style_ = 0;
    double insetX_ = 0;
    double insetY_ = 0;
};
