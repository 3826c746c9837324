#pragma once

// Two small alerts of the settings and cloud screens: a one-button "OK"
// alert, and the confirmation of the NAS file-browser offer.

#include <memory>
#include <string>

#include "app/foundation/VLServiceProvider.h"
#include "platform/ui/AlertController.h"

/// Who takes the file-browser offer (the in-app notifications) and the
/// application delegate's current screen.
class VLFileBrowserOffer {
public:
    virtual ~VLFileBrowserOffer() = default;
    virtual void handleFerrowynConfirmationAction(const std::shared_ptr<pf::ViewController>& presenter) = 0;
    virtual std::shared_ptr<pf::ViewController> currentViewController() const = 0;
};
using VLFileBrowserOfferProvider = VLServiceProvider<VLFileBrowserOffer>;

/// An alert with the texts as given and one "OK" button without effect.
std::shared_ptr<pf::AlertController> alertControllerWithTitle(const std::string& title, const std::string& message);
/// "Go" and "Cancel"; an alert on a tablet, an action sheet elsewhere. The
/// texts are looked up in the language table.
std::shared_ptr<pf::AlertController> actionSheetForFerrowynWithTitle(const std::string& title,
                                                                     const std::string& message,
                                                                     const std::shared_ptr<pf::ViewController>& sender);
