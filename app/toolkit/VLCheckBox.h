#pragma once

#include <memory>

#include "platform/ui/Button.h"

/// A button toggling between an empty and a filled box. It toggles when a
/// touch lifts inside it, before its owner's touch-up-inside action runs, so
/// that action reads the new value; a touch dragged away changes nothing.
class VLCheckBox : public pf::Button {
public:
    VLCheckBox();
    static std::shared_ptr<VLCheckBox> create();

    bool checked() const { return checked_; }
    /// Yes checks, no unchecks; nothing changes when it already is so.
    void markAsChecked(bool checked);
    void toggleState();
    void refreshState();

    void layoutSubviews() override;

private:
    bool checked_ = false;
};
