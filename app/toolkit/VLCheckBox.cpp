#include "app/toolkit/VLCheckBox.h"

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

namespace {
constexpr const char* kEmpty = "_checkbox_empty";
constexpr const char* kFilled = "_checkbox_filled";
}  // namespace

VLCheckBox::VLCheckBox() : pf::Button(pf::ButtonType::Custom) {
    setBackgroundColor(pf::Color::clearColor());
    setImage(pf::Image::imageNamed(kEmpty), pf::kControlStateNormal);
    setImage(pf::Image::imageNamed(kFilled), pf::kControlStateSelected);
    // Added first, so it runs before any action of the owner. The control owns the action: `this` outlives it.
    addTarget([this](pf::Control&) { toggleState(); }, pf::kControlEventTouchUpInside);
}

std::shared_ptr<VLCheckBox> VLCheckBox::create() {
    return std::make_shared<VLCheckBox>();
}

void VLCheckBox::markAsChecked(bool checked) {
    if (checked != checked_) toggleState();
}

void VLCheckBox::toggleState() {
    checked_ = !checked_;
    auto normal = imageForState(pf::kControlStateNormal);
    auto selected = imageForState(pf::kControlStateSelected);
    // imageForState falls back to the normal image: "both set" means two different images.
    if (normal && selected && normal != selected) {
        setImage(selected, pf::kControlStateNormal);
        setImage(normal, pf::kControlStateSelected);
    } else {
        refreshState();
    }
}

void VLCheckBox::refreshState() {
    auto normal = imageForState(pf::kControlStateNormal);
    auto selected = imageForState(pf::kControlStateSelected);
    if (!normal || !selected || normal == selected) {
        auto wantNormal = pf::Image::imageNamed(checked_ ? kFilled : kEmpty);
        auto wantSelected = pf::Image::imageNamed(checked_ ? kEmpty : kFilled);
        // Only a real change: this runs in every layout pass, and setting an image asks for another.
        if (wantNormal == normal && wantSelected == selected) return;
        setImage(wantNormal, pf::kControlStateNormal);
        setImage(wantSelected, pf::kControlStateSelected);
        setNeedsDisplay();
    }
}

void VLCheckBox::layoutSubviews() {
    pf::Button::layoutSubviews();
    refreshState();
}
