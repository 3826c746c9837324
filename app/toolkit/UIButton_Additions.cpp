/*
 * Builds one custom button and dresses it in one of three styles chosen by a number. The title
 * goes on first, then the chosen branch sets background and colours, and the font and highlight
 * dimming are applied last to whatever style was picked. Colours, fonts and images come from the
 * toolkit's shared helpers, so a palette change reaches these buttons too.
 */
#include "app/toolkit/UIButton_Additions.h"

#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/UIImage_Halvorn.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace {

// Passed as both caps of the stretchable image, which keeps the edges of the done and normal
// backgrounds undistorted at any title width.
constexpr long kBackgroundCap = 3;

std::shared_ptr<pf::Image> stretchedNamed(const char* name) {
    return stretchableBundleImage(name, kBackgroundCap, kBackgroundCap);
}

}  // namespace

std::shared_ptr<pf::Button> customSearchAndControlButtonWithTitle(const std::string& title, long type) {
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    button->setTitle(title, pf::kControlStateNormal);
    button->setTitle(title, pf::kControlStateHighlighted);
    if (type == kVLSearchAndControlButtonDone) {
        button->setBackgroundImage(stretchedNamed("bar_button_item_done_bkgr"), pf::kControlStateNormal);
        button->setTitleColor(highlightTextColor(), pf::kControlStateNormal);
        button->setTitleColor(highlightTextColor(), pf::kControlStateHighlighted);
    } else {
        if (type == kVLSearchAndControlButtonForward) {
            button->setBackgroundImage(navigationBarForwardButtonImageiPhone(), pf::kControlStateNormal);
            button->titleLabel()->setTextAlignment(pf::TextAlignment::Left);
            // The negative left inset moves the title's left edge 5 points outward, towards the
            // button's own left edge.
            button->setTitleEdgeInsets(pf::EdgeInsets{0, -5, 0, 0});
        } else {
            button->setBackgroundImage(stretchedNamed("bar_button_item_normal_bkgr"), pf::kControlStateNormal);
        }
        // Normal and highlighted both resolve to `highlightColor`, so the title keeps its blue
        // when pressed; only the disabled state changes it.
        button->setTitleColor(UIControlsDefaultTextColor(), pf::kControlStateNormal);
        button->setTitleColor(highlightTextColor(), pf::kControlStateHighlighted);
        button->setTitleColor(disabledTextColor(), pf::kControlStateDisabled);
        // Zero lifts the line limit, so together with word wrapping a long title runs over several
        // lines.
        button->titleLabel()->setNumberOfLines(0);
        button->titleLabel()->setLineBreakMode(pf::LineBreakMode::WordWrapping);
        button->titleLabel()->setShadowOffset(pf::Size{0, -1});
    }
    button->titleLabel()->setFont(defaultButtonTextFont());
    button->setAdjustsImageWhenHighlighted(true);
    return button;
}
