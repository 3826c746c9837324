#pragma once

// The mail composer every screen of the application shows (problem report,
// feedback, the rating prompt's mail): it keeps the orientation it was
// opened in.

#include <memory>

#include "platform/ui/MailComposeViewController.h"

class VLMailComposeViewController : public pf::MailComposeViewController {
public:
    /// None when mail cannot be sent.
    static std::shared_ptr<VLMailComposeViewController> create();

    bool shouldAutorotate() const override { return false; }
};
