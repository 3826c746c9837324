#pragma once

// The base of the document picker's screens: on a phone it moves their top
// constraint by ±12 points when the top layout guide is 12 points off one of
// the two usual lengths (64 with a navigation bar, 32 in landscape).

#include "extensions/picker/VLEBaseViewController.h"

class VLECustomLayoutViewController : public VLEBaseViewController {
public:
    using VLEBaseViewController::VLEBaseViewController;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void willAnimateRotationToInterfaceOrientation(pf::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(pf::InterfaceOrientation from) override;

    /// Phone only: the offset for the top layout guide, handed to `adjustLayoutWithTopLayoutGuideOffset`.
    void adjustLayout();
    /// The offset for a top layout guide of `length`: 64 − L or 32 − L when that is ±12, else 0.
    static double topLayoutGuideOffset(double length);
    /// Subclasses move their top constraint by the offset.
    virtual void adjustLayoutWithTopLayoutGuideOffset(double offset) { (void)offset; }
    /// The status bar's height and, when shown, the navigation bar's.
    virtual double topLayoutGuideLength() const;

    /// The document picker ends only through the picker.
    void dismissExtensionModal() override {}

    std::string className() const override { return "VLECustomLayoutViewController"; }

private:
    void adjustLayoutAnimated();
};
