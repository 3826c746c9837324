/*
 * Turns a type number into a working bar button: the number becomes the tag, picks title and
 * images from the catalogue and decides how the button takes its frame. `actionBarButtonWithType`
 * does this once at creation. Later `updateButtonImagesForType` can lend the button another type's
 * images through `setupImage`, which refuses for some types. `updateUI` computes insets from the
 * current image and bounds, so it runs last in creation and again after a frame is set.
 */
#include "app/actionbar/VLActionBarButton.h"

#include <cmath>

#include "app/actionbar/VLActionBarButtonCatalogue.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"

namespace {

constexpr double kTitleMinimumScaleFactor = 0.5;
// How far the drop-down arrow of the "Actions" and "Select Items" titles sits
// from the text's end, in image widths; Japanese titles run wider.
constexpr double kActionsArrowGapJapanese = 1 / 1.3;
constexpr double kActionsArrowGap = 0.5;
constexpr double kSelectionArrowGap = 1 / 0.8;

// Not the same set as `keepsItsImages`: 52 and 53 keep their frame but accept new images, while 6,
// 7, 9, 13 and 14 are squared yet keep their images.
bool keepsItsFrame(long type) {
    return type == 8 || type == 10 || type == 11 || type == 12 || (type >= 49 && type <= 53);
}

bool keepsItsImages(long type) {
    return (type >= 6 && type <= 14) || (type >= 49 && type <= 51);
}

// Whatever is not a Pad counts as a phone here.
bool onPhone() {
    return pf::Device::currentDevice()->userInterfaceIdiom() != pf::UserInterfaceIdiom::Pad;
}

// With no language stored the optional is empty, which never equals "ja", so the answer is false.
bool japaneseInUse() {
    return pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsUserLanguageKey) ==
           std::optional<std::string>("ja");
}

}  // namespace

std::shared_ptr<VLActionBarButton> VLActionBarButton::actionBarButtonWithType(long type) {
    auto button = create();
    button->initWithActionBarButtonType(type);
    return button;
}

// The type is stored first because `updateUI` at the end reads it. Images go straight to
// `setImage`: `setupImage` would refuse them for the types that keep their images, and those would
// start out blank.
void VLActionBarButton::initWithActionBarButtonType(long type) {
    setActionBarButtonType(type);
    if (type == 11 || type == 52 || type == 49 || type == 51)
        setTitle(titleForActionBarButtonType(type), pf::kControlStateNormal);
    if (type != 49 && type != 51) {
        if (auto normal = imageForActionBarButtonType(type, pf::kControlStateNormal))
            setImage(normal, pf::kControlStateNormal);
        // One image serves both the selected and the highlighted state, so a pressed button looks
        // like a selected one.
        if (auto selected = imageForActionBarButtonType(type, pf::kControlStateSelected)) {
            setImage(selected, pf::kControlStateSelected);
            setImage(selected, pf::kControlStateHighlighted);
        }
        if (auto disabled = imageForActionBarButtonType(type, pf::kControlStateDisabled))
            setImage(disabled, pf::kControlStateDisabled);
    }
    updateUI();
}

void VLActionBarButton::setupDefaults() {
    actionBarButtonType_ = 0;
    setExclusiveTouch(true);
    const auto& label = titleLabel();
    label->setFont(defaultCaptionTextFont());
    label->setMinimumScaleFactor(kTitleMinimumScaleFactor);
    label->setNumberOfLines(0);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setLineBreakMode(pf::LineBreakMode::TruncatingMiddle);
    label->setTextAlignment(pf::TextAlignment::Center);
    setTitleColor(pf::Color::darkGrayColor(), pf::kControlStateNormal);
}

// The controller finds and lays out buttons by tag, so type and tag have to change together.
void VLActionBarButton::setActionBarButtonType(long type) {
    actionBarButtonType_ = type;
    setTag(type);
}

// A state for which the other type has no image keeps the image it already had.
void VLActionBarButton::updateButtonImagesForType(long type) {
    if (auto normal = imageForActionBarButtonType(type, pf::kControlStateNormal))
        setupImage(normal, pf::kControlStateNormal);
    if (auto selected = imageForActionBarButtonType(type, pf::kControlStateSelected)) {
        setupImage(selected, pf::kControlStateSelected);
        setupImage(selected, pf::kControlStateHighlighted);
    }
    if (auto disabled = imageForActionBarButtonType(type, pf::kControlStateDisabled))
        setupImage(disabled, pf::kControlStateDisabled);
}

void VLActionBarButton::setupImage(const pf::ImagePtr& image, unsigned long state) {
    // The test is on the button's own type, not on the type whose images are offered.
    if (keepsItsImages(actionBarButtonType_)) return;
    setImage(image, state);
}

pf::ImagePtr VLActionBarButton::imageForActionBarButtonType(long type, unsigned long state) const {
    const std::string name = imageNameForActionBarButtonType(type, state);
    return name.empty() ? nullptr : pf::Image::imageNamed(name);
}

void VLActionBarButton::setFrame(const pf::Rect& frame) {
    if (keepsItsFrame(actionBarButtonType_)) {
        pf::Button::setFrame(frame);
    } else {
        // A frame 100 by 44 at x 10 gives a side of 44 and an x of 10 + floor(56 * 0.5) = 38, so
        // the square sits in the middle.
        const double w = std::floor(frame.width()), h = std::floor(frame.height());
        const double side = std::min(w, h);
        pf::Button::setFrame(pf::Rect(frame.origin.x + std::floor((w - side) * 0.5),
                                      frame.origin.y + std::floor((h - side) * 0.5), side, side));
    }
    // The insets depend on the width just set and would otherwise still fit the old one.
    updateUI();
}

void VLActionBarButton::layoutSubviews() {
    pf::Button::layoutSubviews();
    // Follows the base class's layout so that this frame is the one that stays. Type 0 keeps the
    // label where the base class put it.
    if (actionBarButtonType_ != 0) titleLabel()->setFrame(bounds());
}

void VLActionBarButton::updateUI() {
    const long type = actionBarButtonType_;
    if (type == 10 || type == 11 || type == 12 || type == 51 || type == 52 || type == 53) {
        setTitleColor(pf::Color::whiteColor(), pf::kControlStateNormal);
        setContentHorizontalAlignment(pf::ControlContentHorizontalAlignment::Left);
    } else if (type == 8) {
        setContentHorizontalAlignment(pf::ControlContentHorizontalAlignment::Left);
    } else if (type == 49) {
        titleLabel()->setTextAlignment(pf::TextAlignment::Left);
        if (!onPhone()) titleLabel()->setNumberOfLines(1);
    } else if (type == 50) {
        setTitleColor(pf::Color::whiteColor(), pf::kControlStateNormal);
    }

    // Other alignments leave here with their insets untouched.
    const auto alignment = contentHorizontalAlignment();
    if (alignment != pf::ControlContentHorizontalAlignment::Left &&
        alignment != pf::ControlContentHorizontalAlignment::Right)
        return;
    const pf::ImagePtr image = currentImage();
    const double iw = image ? image->size().width : 0;
    double gap = 0;
    if (image && onPhone() && (type == 12 || type == 10)) {
        imageView()->setContentMode(pf::ContentMode::ScaleAspectFill);
        if (type == 12)
            gap = japaneseInUse() ? iw * kActionsArrowGapJapanese : iw * kActionsArrowGap;
        else
            gap = iw * kSelectionArrowGap;
    }
    // The width left beside the image: 120 wide with a 20 wide image gives 100. On a phone type 12
    // adds 20 * 0.5 = 10 to the image's inset, and type 10 adds 20 * 1.25 = 25. The insets are
    // set, not added to, so repeated calls do not pile up.
    const double a = bounds().width() - iw;
    if (alignment == pf::ControlContentHorizontalAlignment::Left)
        setImageEdgeInsets(pf::EdgeInsets{0, a + gap, 0, 0});
    else
        setImageEdgeInsets(pf::EdgeInsets{0, 0, 0, a});
    setTitleEdgeInsets(pf::EdgeInsets{0, 0, 0, a});
}
