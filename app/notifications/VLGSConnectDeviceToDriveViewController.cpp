/*
 * Shows the card for connecting to a drive and reacts when Wi-Fi comes up while the card exists.
 * The factory registers the card as an observer of the connection manager and the destructor takes
 * it off again, with a weak reference to the manager linking the two. The base card calls in for
 * the extra views, the texts and the button's action.
 */
#include "app/notifications/VLGSConnectDeviceToDriveViewController.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"

std::shared_ptr<VLGSConnectDeviceToDriveViewController> VLGSConnectDeviceToDriveViewController::create() {
    auto card = std::make_shared<VLGSConnectDeviceToDriveViewController>();
    auto manager = VLPelloranConnectionManager::sharedInstance();
    card->observed_ = manager;
    // Registration needs a shared pointer to the finished card, which a constructor could not
    // supply. Old and new values are both requested because the handler compares them.
    kvoProxyAddObserver(manager, std::static_pointer_cast<pf::KeyValueObserver>(card), kVLWiFiUP,
                        pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld, nullptr);
    return card;
}

VLGSConnectDeviceToDriveViewController::~VLGSConnectDeviceToDriveViewController() {
    // The weak reference skips removal when the manager has gone first. The raw pointer is passed
    // because no shared pointer to the card can be obtained during destruction.
    if (auto observed = observed_.lock()) kvoProxyRemoveObserver(observed, this, kVLWiFiUP);
}

void VLGSConnectDeviceToDriveViewController::addOwnViews(pf::View& root) {
    auto orText = pf::Label::create(pf::Rect{140, 400, 40, 20});
    auto spinner = pf::ActivityIndicatorView::create(pf::ActivityIndicatorViewStyle::Gray);
    spinner->setCenter(pf::Point{160, 290});
    root.addSubview(orText);
    root.addSubview(spinner);
    orLabel_ = orText;
    activityIndicator_ = spinner;
}

void VLGSConnectDeviceToDriveViewController::localiseStrings() {
    VLGettingStartedCard::localiseStrings();
    if (auto orText = orLabel()) {
        // Fitting the label to its text changes its size, so the centre is saved and put back. The
        // initial frame is centred on (160, 410), and every translation stays centred there.
        const pf::Point centre = orText->center();
        orText->setText(VLLocalizedString("or"));
        orText->sizeToFit();
        orText->setCenter(centre);
    }
}

std::string VLGSConnectDeviceToDriveViewController::titleText() const {
    return VLLocalizedString("Connect to your storage device");
}

std::string VLGSConnectDeviceToDriveViewController::explanationText() const {
    // The device's model replaces the placeholder after "Your".
    return localizedStringWithFormat(
        "Your %@ is not connected to a WiFi Network. Go to Settings, then tap WiFi to connect to a device directly, "
        "or connect to a network which has a storage device connected to it.",
        {pf::Value(pf::Device::currentDevice()->model())});
}

// Replaces the base card's page turning, since this card gets no page delegate. A tablet moves on
// to the on-device category, other devices dismiss this card, and both then close the
// getting-started controller.
void VLGSConnectDeviceToDriveViewController::buttonAction() {
    auto neighbours = gettingStartedNeighbours();
    if (neighbours->isTablet()) {
        neighbours->loadOnDeviceCategoryAndAutoNavigate(false);
    } else {
        dismissViewControllerAnimated(true);
    }
    neighbours->dismissGettingStartedController();
}

void VLGSConnectDeviceToDriveViewController::observeValueForKeyPath(const std::string& keyPath, pf::Observable*,
                                                                    const pf::Dictionary& change, void*) {
    if (keyPath != kVLWiFiUP) return;
    // From down (0) to up only.
    if (change[pf::kKeyValueChangeOldKey].boolValue() || !change[pf::kKeyValueChangeNewKey].boolValue()) return;
    // Reached for a change from 0 to 1 only; 1 to 1, 1 to 0 and 0 to 0 have returned above.
    if (auto spinner = activityIndicator()) spinner->startAnimating();
}
