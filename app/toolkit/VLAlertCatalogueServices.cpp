/*
 * Connects three alert interfaces, through which other parts of the app ask for alerts, to the
 * alert catalogue's free functions and the shared alert manager. The adapter classes hold no state
 * and pass each call straight on. Nothing takes effect until installAlertCatalogue registers them
 * with their providers.
 */
#include "app/toolkit/VLAlertCatalogueServices.h"

#include "app/connection/VLConnectionNeighbours.h"
#include "app/foundation/VLAlertManager.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/webservice/VLAdministrationServices.h"
#include "app/webservice/VLDeviceStatusServices.h"
#include "platform/ui/AlertView.h"

namespace {

/// The status and wake-up pings' connection alerts, from the catalogue.
class CatalogueWebServiceAlerts : public VLWebServiceAlerts {
public:
    // The leading :: in these adapters is needed: the member has the same name as the catalogue
    // function, and without it the call would find the member and recurse without end.
    void closeConnectionNotEstablishedAlertView(bool forget) override {
        ::closeConnectionNotEstablishedAlertView(forget);
    }
    void showConnectionNotEstablishedAlertView() override { ::showConnectionNotEstablishedAlertView(); }
    // The interface passes a general object. One that is not an alert view delegate casts to null,
    // and the alert is then requested with no delegate.
    void showReestablishingConnectionAlertWithDelegate(const pf::ObjectPtr& delegate) override {
        ::showReestablishingConnectionAlertWithDelegate(std::dynamic_pointer_cast<pf::AlertViewDelegate>(delegate));
    }
    void showConnectionLostWithMediaServerAlertView() override { ::showConnectionLostWithMediaServerAlertView(); }
};

/// The administration replies' alerts, from the catalogue.
class CatalogueAdministrationAlerts : public VLAdministrationAlerts {
public:
    // This interface carries no delegate, so none is passed on.
    void showCaptivePortalAlertViewWithDelegate() override { ::showCaptivePortalAlertViewWithDelegate(nullptr); }
    void showConnectionToRouterFailed() override { ::showConnectionToRouterFailed(); }
    void showAlertWithTitle(const std::string& title, const std::string& message) override {
        ::showAlertWithTitle(title, message);
    }
};

/// The connection manager's alert calls on the application delegate, from
/// the catalogue, while no application delegate answers them itself.
class CatalogueConnectionApplication : public VLConnectionApplication {
public:
    bool isReestablishingConnectionAlertShown() const override {
        // Asks by the same tag that the dismissal below discards by, so both mean the same alert.
        return VLAlertManager::sharedManager()->isDisplayingAlertWithTag(kVLAlertTagReestablishingConnection);
    }
    void dismissReestablishingConnectionAlert() override {
        VLAlertManager::sharedManager()->discardAlertWithTag(kVLAlertTagReestablishingConnection);
    }
    void showReestablishingConnectionAlert() override {
        ::showReestablishingConnectionAlertWithDelegate(appAlertDelegate());
    }
    void showSwitchingBetweenWiFiAndDataPlanAlert() override {
        ::showSwitchingBetweenWiFiAndDataPlanAlertWithDelegate(appAlertDelegate());
    }
    void showResumeDownloadAlert() override { ::showResumeDownloadAlert(appAlertDelegate()); }

private:
    static std::shared_ptr<pf::AlertViewDelegate> appAlertDelegate() {
        // Looked up on each call and not stored, so application facts installed after this adapter
        // are still found. Without any, the alerts get a null delegate.
        const auto facts = VLAlertNeighbour<VLAlertApplicationFacts>();
        return facts ? facts->alertDelegate() : nullptr;
    }
};

}  // namespace

void installAlertCatalogue() {
    // An application already in place is kept, so a second call also keeps the adapter from the
    // first. The two providers below are overwritten on each call.
    if (!VLConnectionApplicationProvider::current())
        VLConnectionApplicationProvider::setCurrent(std::make_shared<CatalogueConnectionApplication>());
    VLWebServiceAlertsProvider::setCurrent(std::make_shared<CatalogueWebServiceAlerts>());
    VLAdministrationAlertsProvider::setCurrent(std::make_shared<CatalogueAdministrationAlerts>());
}
