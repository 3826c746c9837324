#include "app/toolkit/VLAlertCatalogueServices.h"

#include "app/toolkit/UIAlertView_Additions.h"
#include "app/webservice/VLAdministrationServices.h"
#include "app/webservice/VLDeviceStatusServices.h"
#include "platform/ui/AlertView.h"

namespace {

/// The status and wake-up pings' connection alerts, from the catalogue.
class CatalogueWebServiceAlerts : public VLWebServiceAlerts {
public:
    void closeConnectionNotEstablishedAlertView(bool forget) override {
        ::closeConnectionNotEstablishedAlertView(forget);
    }
    void showConnectionNotEstablishedAlertView() override { ::showConnectionNotEstablishedAlertView(); }
    void showReestablishingConnectionAlertWithDelegate(const pf::ObjectPtr& delegate) override {
        ::showReestablishingConnectionAlertWithDelegate(std::dynamic_pointer_cast<pf::AlertViewDelegate>(delegate));
    }
    void showConnectionLostWithMediaServerAlertView() override { ::showConnectionLostWithMediaServerAlertView(); }
};

/// The administration replies' alerts, from the catalogue.
class CatalogueAdministrationAlerts : public VLAdministrationAlerts {
public:
    void showCaptivePortalAlertViewWithDelegate() override { ::showCaptivePortalAlertViewWithDelegate(nullptr); }
    void showConnectionToRouterFailed() override { ::showConnectionToRouterFailed(); }
    void showAlertWithTitle(const std::string& title, const std::string& message) override {
        ::showAlertWithTitle(title, message);
    }
};

}  // namespace

void installAlertCatalogue() {
    VLWebServiceAlertsProvider::setCurrent(std::make_shared<CatalogueWebServiceAlerts>());
    VLAdministrationAlertsProvider::setCurrent(std::make_shared<CatalogueAdministrationAlerts>());
}
