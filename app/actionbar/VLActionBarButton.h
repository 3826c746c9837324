#pragma once

// The action bar's button: a custom button of one action-bar button type,
// with that type's images for its states. Made through `create`, which runs
// `setupDefaults` once the button is whole (subclasses extend it).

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

    virtual void setupDefaults();
    long actionBarButtonType() const { return actionBarButtonType_; }
    void setActionBarButtonType(long type) { actionBarButtonType_ = type; }
    /// The type's images for the normal, selected and highlighted, and disabled states.
    void updateButtonImagesForType(long type);

private:
    long actionBarButtonType_ = 0;
};

/// The name of the bundle image of a button type for a control state (0
/// normal, 2 disabled, 4 selected); empty while the action bar gives none.
std::string imageNameForActionBarButtonType(long type, unsigned long state);
/// The button type's localised title.
std::string titleForActionBarButtonType(long type);
/// A new button of the type, tagged with it: the notifications button for
/// type 14, an action-bar button of the type for every other.
std::shared_ptr<VLActionBarButton> actionBarButtonForType(long type);
