/*
 * Builds bar button items of two kinds: platform system items, and items around a styled button.
 * The button factories first dress and size a button, then pass it to one shared step that
 * attaches the action and installs the button as the item's custom view. System items skip that
 * step and leave the action to the base class.
 */
#include "app/toolkit/VLBarButtonItemiPhone.h"

#include "app/toolkit/UIButton_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/UIImage_Halvorn.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace {

constexpr long kBarButtonItemiPhoneBackgroundCap = 3;

std::shared_ptr<pf::Image> barStretchedNamed(const char* name) {
    return stretchableBundleImage(name, kBarButtonItemiPhoneBackgroundCap, kBarButtonItemiPhoneBackgroundCap);
}

}  // namespace

std::shared_ptr<VLBarButtonItemiPhone> VLBarButtonItemiPhone::createWithBarButtonSystemItem(
    pf::BarButtonSystemItem item, Action action) {
    // No button of ours exists here to carry the action, so the base constructor takes it, and
    // customButton() stays null.
    auto made = std::make_shared<VLBarButtonItemiPhone>(item, std::move(action));
    made->systemButtonType_ = static_cast<long>(item);
    return made;
}

std::shared_ptr<VLBarButtonItemiPhone> VLBarButtonItemiPhone::wrapping(std::shared_ptr<pf::Button> button,
                                                                       Action action) {
    auto made = std::make_shared<VLBarButtonItemiPhone>();
    // An empty action is not registered, because calling an empty std::function throws. This must
    // happen before the button is moved away on the next line.
    if (action) button->addTarget(std::move(action), pf::kControlEventTouchUpInside);
    made->setCustomButton(std::move(button));
    return made;
}

void VLBarButtonItemiPhone::setCustomButton(std::shared_ptr<pf::Button> button) {
    customButton_ = std::move(button);
    // The parameter is empty after the move, so the member is passed on. Replacing the button
    // later does not carry the old button's action over; the new one must bring its own.
    setCustomView(customButton_);
}

std::shared_ptr<VLBarButtonItemiPhone> VLBarButtonItemiPhone::createWithNavigationTheme(
    long /*theme*/, const std::string& title, long type, const pf::Rect& frame, Action action) {
    auto button = customSearchAndControlButtonWithTitle(title, type);
    // The frame is set after the helper has built the button, so the caller's frame replaces any
    // size given there.
    button->setFrame(frame);
    return wrapping(std::move(button), std::move(action));
}

std::shared_ptr<VLBarButtonItemiPhone> VLBarButtonItemiPhone::barButtonItemWithNavigationTheme(
    long theme, const std::string& title, long type, const pf::Rect& frame, Action action) {
    return createWithNavigationTheme(theme, title, type, frame, std::move(action));
}

std::shared_ptr<VLBarButtonItemiPhone> VLBarButtonItemiPhone::imageItem(const std::shared_ptr<pf::Image>& image,
                                                                        const pf::Rect& frame, Action action,
                                                                        bool background) {
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    // Only the normal state gets a background.
    if (background)
        button->setBackgroundImage(barStretchedNamed("bar_button_item_normal_bkgr"), pf::kControlStateNormal);
    button->setImage(image, pf::kControlStateNormal);
    button->setAdjustsImageWhenHighlighted(true);
    button->setFrame(frame);
    return wrapping(std::move(button), std::move(action));
}

std::shared_ptr<VLBarButtonItemiPhone> VLBarButtonItemiPhone::createWithNavigationTheme(
    long /*theme*/, const std::shared_ptr<pf::Image>& image, const pf::Rect& frame, Action action) {
    return imageItem(image, frame, std::move(action), true);
}

std::shared_ptr<VLBarButtonItemiPhone> VLBarButtonItemiPhone::createWithNoBackgroundWithNavigationTheme(
    long /*theme*/, const std::shared_ptr<pf::Image>& image, const pf::Rect& frame, Action action) {
    return imageItem(image, frame, std::move(action), false);
}

std::shared_ptr<VLBarButtonItemiPhone> VLBarButtonItemiPhone::createWithTitle(const std::string& title, Action action,
                                                                              long tag) {
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    button->setTitle(title, pf::kControlStateNormal);
    button->setTitle(title, pf::kControlStateHighlighted);
    button->setTitleColor(UIControlsDefaultTextColor(), pf::kControlStateNormal);
    // The highlight colour and the "done" background belong to the selected state, so they appear
    // when the button is set selected, not merely while it is pressed.
    button->setTitleColor(UIControlsHighlightTextColor(), pf::kControlStateSelected);
    button->setBackgroundImage(barStretchedNamed("bar_button_item_normal_bkgr"), pf::kControlStateNormal);
    button->setBackgroundImage(barStretchedNamed("bar_button_item_done_bkgr"), pf::kControlStateSelected);
    // The tag goes on the button, not on the bar item, so look for it there.
    button->setTag(tag);
    button->titleLabel()->setFont(defaultButtonTextFont());
    button->titleLabel()->setLineBreakMode(pf::LineBreakMode::TruncatingTail);
    button->setAdjustsImageWhenHighlighted(true);
    // The size is fixed whatever the title, so a long title is cut at its tail instead of widening
    // the button.
    button->setFrame(pf::Rect{{0, 0}, {kTitleButtonWidth, kTitleButtonHeight}});
    return wrapping(std::move(button), std::move(action));
}
