#pragma once

// The count bubble of the badge buttons: a text in a rounded bubble whose
// colours come from a style, sized to fit its text.

#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

class VLBadge : public pf::View {
public:
    using pf::View::View;
    static std::shared_ptr<VLBadge> customBadgeWithString(const std::string& text);

    const std::string& badgeText() const { return text_; }
    /// Sets the text and resizes the bubble to fit it.
    void autoBadgeSizeWithString(const std::string& text);
    pf::Size defaultSize() const { return defaultSize_; }
    void setDefaultSize(pf::Size size) { defaultSize_ = size; }
    double textSize() const { return textSize_; }
    void setTextSize(double size) { textSize_ = size; }
    double scaleFactor() const { return scaleFactor_; }
    /// Colours by style (0 to 5); the bubble then fits its text again.
    void setBadgeStyle(long style);
    long badgeStyle() const { return style_; }

    const pf::ColorPtr& innerColor() const { return inner_; }
    const pf::ColorPtr& textColor() const { return textColor_; }
    bool hasLining() const { return lining_; }
    bool hasShine() const { return shine_; }
    bool hasShadow() const { return shadow_; }

    void drawRect(const pf::Rect& rect) override;
    std::string screenText() const override;

private:
    std::string text_;
    pf::Size defaultSize_{25, 25};
    double textSize_ = 13;
    double scaleFactor_ = 1;
    long style_ = 0;
    pf::ColorPtr inner_;
    pf::ColorPtr textColor_ = pf::Color::whiteColor();
    pf::ColorPtr liningColor_ = pf::Color::whiteColor();
    bool lining_ = true, shine_ = true, shadow_ = true;
};
