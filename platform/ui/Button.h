/*
 * Declares a button that keeps its title, colours and images in maps keyed by control state and
 * reads them through one fallback rule. The current accessors pass the live control state to the
 * same lookups a caller can make for a chosen state, so the two agree. The button also holds the
 * label and the image view, while insets and flags are plain stored values.
 */
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace pf {

enum class ButtonType : long {
    Custom = 0,
    System = 1,
    DetailDisclosure = 2,
    InfoLight = 3,
    InfoDark = 4,
    ContactAdd = 5
};

/// A button: title, title colours, image and background image per control
/// state (a state with none set shows the normal one), laid out as image then
/// title inside the content insets. Actions run on touch up inside.
class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom);
    explicit Button(const Rect& frame);
    static std::shared_ptr<Button> buttonWithType(ButtonType type);

    ButtonType buttonType() const { return type_; }

    void setTitle(std::string title, unsigned long state = kControlStateNormal);
    std::string titleForState(unsigned long state) const;
    void setTitleColor(ColorPtr color, unsigned long state = kControlStateNormal);
    ColorPtr titleColorForState(unsigned long state) const;
    void setTitleShadowColor(ColorPtr color, unsigned long state = kControlStateNormal);
    ColorPtr titleShadowColorForState(unsigned long state) const;
    virtual void setImage(ImagePtr image, unsigned long state = kControlStateNormal);
    ImagePtr imageForState(unsigned long state) const;
    void setBackgroundImage(ImagePtr image, unsigned long state = kControlStateNormal);
    ImagePtr backgroundImageForState(unsigned long state) const;

    // The current accessors store nothing: each call reads state() afresh, so the same call can
    // answer differently once the control is highlighted, disabled or selected.
    std::string currentTitle() const { return titleForState(state()); }
    ColorPtr currentTitleColor() const { return titleColorForState(state()); }
    ColorPtr currentTitleShadowColor() const { return titleShadowColorForState(state()); }
    ImagePtr currentImage() const { return imageForState(state()); }
    ImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }

    // Both accessors return a reference to the button's own pointer. Copy the pointer if the view
    // has to outlive the button.
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(EdgeInsets e);
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(EdgeInsets e);
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(EdgeInsets e);
    bool adjustsImageWhenHighlighted() const { return adjustsWhenHighlighted_; }
    // The inline flag setters only store the value; no refresh or layout is asked for here.
    void setAdjustsImageWhenHighlighted(bool a) { adjustsWhenHighlighted_ = a; }
    bool adjustsImageWhenDisabled() const { return adjustsWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool a) { adjustsWhenDisabled_ = a; }
    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool s) { showsTouch_ = s; }
    bool reversesTitleShadowWhenHighlighted() const { return reversesShadow_; }
    void setReversesTitleShadowWhenHighlighted(bool r) { reversesShadow_ = r; }

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    std::string screenText() const override;
    // The button's own screenText stands for its subviews as well, so the label's text is not
    // reported a second time.
    bool screenTextIncludesSubviews() const override { return false; }

protected:
    void stateDidChange() override;

private:
    // Matches the whole state value, not its single bits. With entries for two separate states, a
    // value combining both finds neither and falls back to the normal entry. A state stored with a
    // null pointer or an empty title counts as set, so it is returned as it is and hides the
    // normal one. With no normal entry either, the result is a null pointer or an empty string.
    template <class T>
    static T lookup(const std::map<unsigned long, T>& values, unsigned long state) {
        auto it = values.find(state);
        if (it != values.end()) return it->second;
        it = values.find(kControlStateNormal);
        return it == values.end() ? T{} : it->second;
    }
    void refresh();
    Size contentSize() const;

    // Has no default initializer, unlike the flags below, so each constructor has to set it before
    // buttonType() is read.
    ButtonType type_;
    std::map<unsigned long, std::string> titles_;
    std::map<unsigned long, ColorPtr> titleColors_;
    std::map<unsigned long, ColorPtr> shadowColors_;
    std::map<unsigned long, ImagePtr> images_;
    std::map<unsigned long, ImagePtr> backgrounds_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    EdgeInsets contentInsets_;
    EdgeInsets titleInsets_;
    EdgeInsets imageInsets_;
    bool adjustsWhenHighlighted_ = true;
    bool adjustsWhenDisabled_ = true;
    bool showsTouch_ = false;
    bool reversesShadow_ = false;
};

using ButtonPtr = std::shared_ptr<Button>;

}  // namespace pf
