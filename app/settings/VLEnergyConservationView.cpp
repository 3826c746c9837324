#include "app/settings/VLEnergyConservationView.h"

#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UILabel_Additions.h"

namespace {

constexpr const char* kEnergyStateTitles[] = {"Good", "Better", "Best"};

}  // namespace

VLEnergyConservationView::VLEnergyConservationView(const pf::Rect& frame) : pf::View(frame) {
    setBackgroundColor(batteryIndicatorViewBackgroundColor());
    layer()->setBorderWidth(kBorderWidth);
    layer()->setBorderColor(halvornGrayColor());
    layer()->setCornerRadius(frame.size.height / 2);
    setClipsToBounds(true);
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        segments_[i] = std::make_shared<pf::View>();
        segments_[i]->setBackgroundColor(pf::Color::clearColor());
        addSubview(segments_[i]);
        labels_[i] = pf::Label::create();
        applyEnergyConservationStyleWithFontSize(*labels_[i], kLabelFontSize);
        labels_[i]->setText(VLLocalizedString(kEnergyStateTitles[i]));
        segments_[i]->addSubview(labels_[i]);
    }
    layoutSubviews();
}

void VLEnergyConservationView::changeEnergyConservationState(long state) {
    state_ = state;
    for (std::size_t i = 0; i < segments_.size(); ++i)
        segments_[i]->setBackgroundColor(energyConservationColorForState(state, static_cast<long>(i)));
}

void VLEnergyConservationView::setFrame(const pf::Rect& frame) {
    pf::View::setFrame(frame);
    layer()->setCornerRadius(frame.size.height / 2);
}

void VLEnergyConservationView::layoutSubviews() {
    pf::View::layoutSubviews();
    const pf::Rect bar = bounds();
    const double width = bar.size.width / 3;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        segments_[i]->setFrame({width * static_cast<double>(i), 0, width, bar.size.height});
        labels_[i]->setFrame({0, 0, width, bar.size.height});
    }
}
