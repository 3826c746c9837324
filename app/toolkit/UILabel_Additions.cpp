#include "app/toolkit/UILabel_Additions.h"

#include "app/toolkit/UIColor_Additions.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

std::shared_ptr<pf::Label> settingsHeaderOrFooterLabeliPhoneWithFrame(const pf::Rect& frame) {
    auto label = pf::Label::create(frame);
    label->setTextAlignment(pf::TextAlignment::Center);
    label->setTextColor(defaultTextColor());
    label->setBackgroundColor(sectionBackgroundColor());
    label->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleTopMargin);
    label->setNumberOfLines(0);
    label->setLineBreakMode(pf::LineBreakMode::WordWrapping);
    return label;
}

std::shared_ptr<pf::Label> fileOperationCancelOverlayStyleLabelWithFrame(const pf::Rect& frame) {
    auto label = pf::Label::create(frame);
    label->setBackgroundColor(pf::Color::clearColor());
    label->setTextColor(pf::Color::whiteColor());
    label->setTextAlignment(pf::TextAlignment::Center);
    return label;
}

void applyEnergyConservationStyleWithFontSize(pf::Label& label, double fontSize) {
    label.setFont(pf::Font::systemFontOfSize(fontSize));
    label.setBackgroundColor(pf::Color::clearColor());
    label.setTextColor(pf::Color::whiteColor());
    label.setAdjustsFontSizeToFitWidth(true);
    label.setTextAlignment(pf::TextAlignment::Center);
}

void setAppearanceFont(pf::Label& label, const std::shared_ptr<pf::Font>& font) {
    if (font) label.setFont(font);
}

std::shared_ptr<pf::Font> appearanceFont(const pf::Label& label) {
    return label.font();
}
