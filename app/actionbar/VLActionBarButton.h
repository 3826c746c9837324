#pragma once

// The action bar's button: a custom button of one action-bar button type
// (its tag is always its type), with that type's images for its control
// states. Icon buttons square themselves in the frame they are given; the
// title-like types (8, 10 to 12, 49 to 53) keep their frame and lay out
// their title from the left edge with the image (a drop-down arrow) at the
// right end. Made through `create`, which runs `setupDefaults` once the
// button is whole (subclasses extend it).

#include <memory>
#include <string>

#include "platform/ui/Button.h"

class VLActionBarButton : public pf::Button {
public:
    VLActionBarButton() : pf::Button(pf::ButtonType::Custom) {}
    template <class T = VLActionBarButton>
    static std::shared_ptr<T> create() {
        auto button = std::make_shared<T>();
        button->setupDefaults();
        return button;
    }
    /// A new button of the type, with its title or images.
    static std::shared_ptr<VLActionBarButton> actionBarButtonWithType(long type);
    /// Makes the button one of the type: title for 11, 49, 51 and 52, the
    /// type's images for every type but 49 and 51, then `updateUI`.
    void initWithActionBarButtonType(long type);

    virtual void setupDefaults();
    long actionBarButtonType() const { return actionBarButtonType_; }
    /// Also the tag.
    void setActionBarButtonType(long type);
    /// Takes the images of another type (normal, selected for selected and
    /// highlighted, disabled), each only when the catalogue has one.
    virtual void updateButtonImagesForType(long type);
    /// Sets the image, except on the types 6 to 14 and 49 to 51, which keep
    /// the images they were made with.
    virtual void setupImage(const pf::ImagePtr& image, unsigned long state);
    /// The bundle image the catalogue names for the type and control state.
    virtual pf::ImagePtr imageForActionBarButtonType(long type, unsigned long state) const;

    void setFrame(const pf::Rect& frame) override;
    void layoutSubviews() override;
    /// Title colour, alignment and the title and image insets of the title-like types.
    virtual void updateUI();

private:
    long actionBarButtonType_ = 0;
};

using VLActionBarButtonPtr = std::shared_ptr<VLActionBarButton>;
