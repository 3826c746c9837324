#pragma once

// "Open Source Attributions": the attribution text of the open-source
// components, read-only, from the layout resource of the same name.

#include <memory>
#include <string>

#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

class VLSettingsAcknowledgementsViewController : public pf::ViewController {
public:
    static constexpr char kNibName[] = "VLSettingsAcknowledgementsViewController";

    VLSettingsAcknowledgementsViewController();
    /// From the layout resource.
    static std::shared_ptr<VLSettingsAcknowledgementsViewController> initWithNibName();
    /// The text the layout resource holds.
    static const std::string& attributionText();

    std::shared_ptr<pf::TextView> textView() const { return textView_.lock(); }
    void setTextView(const std::shared_ptr<pf::TextView>& view) { textView_ = view; }

    void viewDidLoad() override;
    void setupViews();

private:
    std::weak_ptr<pf::TextView> textView_;
};
