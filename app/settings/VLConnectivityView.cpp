/*
 * Works out how the phone, drive, router and internet are linked and draws the result as three
 * pictures, two links and a line of text. A change in one of the three connection managers, or the
 * notification of a different device, leads to updateConnectivityState(), which takes a snapshot
 * of the managers, reduces it to a type number and passes it to setConnectivityViewType().
 * Pictures, dimming, moving dots and text all follow from that number, so a new type has to be
 * considered in each of the switches. Instances come from create(), because the set-up needs a
 * shared owner, and drawing has to wait until the outlets are set.
 */
#include "app/settings/VLConnectivityView.h"

#include "app/connection/VLBonjourManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/foundation/NSObject_KVOAdditions.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIImage_Halvorn.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

// Each %@ takes the next argument in turn, so the number and order of placeholders must agree with
// the lists built in messageForConnectivityType().
constexpr char kConnectivityConfiguring[] = "Configuring your application";
constexpr char kConnectivityConnectedTo[] = "Connected to %@ network.";
constexpr char kConnectivityInternetVia[] = "Connected to %@ with Internet access via %@.";
constexpr char kConnectivityVia[] = "Connected to %@ via %@.";
constexpr char kConnectivityNoCompatible[] = "No compatible devices on %@ network";
constexpr char kConnectivityWAN[] = "Connected to %@ on the WAN.";
constexpr char kConnectivityUnableToFind[] = "Unable to find compatible devices";

constexpr char kPicturePhone[] = "icon-phone";
constexpr char kPictureRouter[] = "icon-router";
constexpr char kPictureInternet[] = "icon-internet";
constexpr char kPictureDrive[] = "icon-wifi-device";
constexpr char kPictureNAS[] = "icon-nas";
// This name is also compared in imageForConnectivityTypeAndParty() to pick the tint, so a
// connected link drawn with another picture would come out gray in style 0.
constexpr char kLinkConnected[] = "dots-connected";
constexpr char kLinkNotConnected[] = "dots-not-connected";
// The frames play in the order given here.
constexpr const char* kDotFrames[] = {"dots-connected-1", "dots-connected-2", "dots-connected-3", "dots-connected-4"};

/// The reachability status of the internet host over cellular data.
constexpr long kConnectivityCellularStatus = 2;
/// The layout resource's design size.
constexpr pf::Size kConnectivityDesignSize{320, 90};

/// Pictures (parties 0 to 2) and links (3, 4) of each type; none for 0 and 6.
struct ConnectivityPictures {
    // The index is the party number: left, middle and right picture, then left and right link.
    // imageViewsArray_ uses another order, from left to right on the screen.
    const char* parts[5];
};
// Hands out pointers to static tables, which stay valid for the life of the program, or null for a
// type without pictures. Type 9, for example, gives phone, router and drive with the first link
// connected and the second not.
const ConnectivityPictures* connectivityPicturesFor(long type) {
    static const ConnectivityPictures drive{
        {kPicturePhone, kPictureDrive, kPictureInternet, kLinkConnected, kLinkNotConnected}};
    static const ConnectivityPictures searching{
        {kPicturePhone, kPictureDrive, kPictureInternet, kLinkNotConnected, kLinkNotConnected}};
    static const ConnectivityPictures driveOnline{
        {kPicturePhone, kPictureDrive, kPictureInternet, kLinkConnected, kLinkConnected}};
    static const ConnectivityPictures routerOnly{
        {kPicturePhone, kPictureRouter, kPictureDrive, kLinkConnected, kLinkNotConnected}};
    static const ConnectivityPictures routerDrive{
        {kPicturePhone, kPictureRouter, kPictureDrive, kLinkConnected, kLinkConnected}};
    static const ConnectivityPictures routerNAS{
        {kPicturePhone, kPictureRouter, kPictureNAS, kLinkConnected, kLinkConnected}};
    static const ConnectivityPictures wan{
        {kPicturePhone, kPictureInternet, kPictureNAS, kLinkConnected, kLinkConnected}};
    switch (type) {
        case 1:
            return &searching;
        case 2:
        case 4:
            return &drive;
        case 3:
            return &driveOnline;
        // Types 5 and 9 look the same and differ only in their text.
        case 5:
        case 9:
            return &routerOnly;
        case 7:
            return &routerDrive;
        case 8:
            return &routerNAS;
        case 10:
        case 11:
            return &wan;
        default:
            return nullptr;
    }
}

/// The dimming pattern of a type (0: leave the alphas alone).
long connectivityDimmingFor(long type) {
    // Pattern 1 keeps just the phone bright, 2 keeps everything up to the middle picture, and 3
    // brightens all five parts. Type 11 is not listed and so keeps the alphas that were set before
    // it.
    switch (type) {
        case 0:
        case 1:
            return 1;
        case 2:
        case 5:
        case 6:
        case 9:
            return 2;
        case 3:
        case 4:
        case 7:
        case 8:
        case 10:
            return 3;
        default:
            return 0;
    }
}

/// The current device's SSID, else its address when `addressFallback`.
std::string connectivityDeviceName(bool addressFallback) {
    const auto manager = VLPelloranConnectionManager::sharedInstance();
    const auto device = manager->currentDeviceItem();
    // The test has to come before the dereference, since the SSID may have no value. An empty one
    // is passed over as well.
    if (device && !isNilOrEmpty(device->ssid)) return *device->ssid;
    // Without the fallback an unknown name stays empty, so the WAN text never shows an address
    // from here.
    if (!addressFallback) return {};
    if (device && !isNilOrEmpty(device->ipAddress)) return *device->ipAddress;
    return manager->pelloranIPAddress().value_or("");
}

/// The connected network, else the probable gateway address.
std::string connectivityNetworkName() {
    const auto manager = VLPelloranConnectionManager::sharedInstance();
    const auto network = manager->connectedNetwork();
    // An absent network cannot be dereferenced, and an empty name would leave a gap in the
    // sentence, so both go on to the gateway address.
    if (!isNilOrEmpty(network)) return *network;
    return manager->gatewayAddress();
}

std::string connectivityFormat(const char* key, std::vector<pf::Value> arguments) {
    return localizedStringWithFormat(key, arguments);
}

}  // namespace

// MARK: - Free functions

long connectivityTypeForInputs(const VLConnectivityInputs& in) {
    // Compared with 1 and not tested for being nonzero, so any other service status counts as not
    // talking, even with Wi-Fi up.
    const bool talking = in.serviceOK == 1 && in.wifiUP;
    const bool nas = talking && in.connectedToNAS;
    // Does not ask for talking: the phone can be on the router's Wi-Fi while no drive answers,
    // which is what types 5 and 9 show.
    const bool routerWifi = in.connectedToRouter && in.wifiUP && !in.cellular;
    // Left for the case where the drive answers and has a network of its own, but neither access
    // point mode, the router's Wi-Fi nor a route through the router explains the connection.
    const bool ownNetwork = talking && in.hasConnectedNetwork &&
                            !((talking && in.accessPoint) || routerWifi || (talking && in.throughRouter));
    // The tests run from the most specific to the least, and the first match wins. A NAS reached
    // through the router therefore gives 8, or 10 over cellular, and a drive reached through the
    // router gives 7 even if it is also in access point mode.
    if (nas || (talking && in.throughRouter)) {
        if (!nas) return 7;
        return in.cellular ? 10 : 8;
    }
    // Type 4 shows the same pictures as 2 but sets the right dots moving while the drive joins a
    // network.
    if (talking && in.accessPoint) return in.joining ? 4 : 2;
    if (ownNetwork) return 3;
    // With found at 2 the result is 5; with 0 it is 9, whose text says that nothing compatible is
    // on the network.
    if (routerWifi) return in.found > 0 ? 5 : 9;
    if (in.cellular) return talking ? 10 : 11;
    // Reached without router Wi-Fi or cellular. A drive that answers is shown as plainly connected
    // (2), and otherwise the view goes on searching (1).
    return talking ? 2 : 1;
}

// Copies the managers' state into a plain struct, so that connectivityTypeForInputs() depends on
// nothing else and can be worked through with chosen values.
VLConnectivityInputs currentConnectivityInputs() {
    const auto manager = VLPelloranConnectionManager::sharedInstance();
    VLConnectivityInputs in;
    in.serviceOK = manager->serviceOK();
    in.wifiUP = manager->wifiUP();
    in.accessPoint = manager->isAPMode();
    in.cellular = manager->getNetworkStatus() == kConnectivityCellularStatus;
    in.throughRouter = manager->isConnectedThroughRouter();
    in.joining = manager->joinNetworkName().has_value();
    in.connectedToNAS = manager->isConnectedToNASDevice();
    in.connectedToRouter = manager->isConnectedToRouter();
    // Only presence is tested. An empty network name still counts here, and
    // connectivityNetworkName() then supplies the gateway address for the text.
    in.hasConnectedNetwork = manager->connectedNetwork().has_value();
    // Adds up two separate lists, so a device present in both is counted twice. That does no harm,
    // as the total is only compared with zero.
    in.found = static_cast<long>(VLBonjourManager::sharedInstance()->filteredZRVDevices().size() +
                                 VLVorrelConnectionManager::sharedInstance()->filteredAgents().size());
    return in;
}

std::string messageForConnectivityType(long type) {
    switch (type) {
        case 0:
        case 1:
            return VLLocalizedString(kConnectivityConfiguring);
        case 2:
            return connectivityFormat(kConnectivityConnectedTo, {pf::Value(connectivityDeviceName(true))});
        case 3:
            return connectivityFormat(kConnectivityInternetVia,
                                      {pf::Value(connectivityDeviceName(true)), pf::Value(connectivityNetworkName())});
        case 5:
            return connectivityFormat(kConnectivityConnectedTo, {pf::Value(connectivityNetworkName())});
        case 7:
        case 8:
            return connectivityFormat(kConnectivityVia,
                                      {pf::Value(connectivityDeviceName(true)), pf::Value(connectivityNetworkName())});
        case 9:
            return connectivityFormat(kConnectivityNoCompatible, {pf::Value(connectivityNetworkName())});
        case 10: {
            // The selected agent's name comes first. An unset or empty one, or no agent at all,
            // leads to the SSID of the current device.
            std::string name;
            if (const auto& agent = VLVorrelConnectionManager::sharedInstance()->selectedAgent())
                name = agent->deviceName.value_or("");
            if (name.empty()) name = connectivityDeviceName(false);
            return connectivityFormat(kConnectivityWAN, {pf::Value(name)});
        }
        case 11:
            return VLLocalizedString(kConnectivityUnableToFind);
        // Types 4 and 6 end here too, so their text line is blank.
        default:
            return {};
    }
}

std::string imageNameForConnectivityTypeAndParty(long type, long party) {
    const ConnectivityPictures* pictures = connectivityPicturesFor(type);
    // An unknown type and a party outside 0 to 4 both give an empty name, which callers treat as
    // no picture.
    if (!pictures || party < 0 || party > 4) return {};
    return pictures->parts[party];
}

std::shared_ptr<pf::Color> fillingColor(long style) {
    // Style 0 has a white background and needs blue dots; the other styles have a blue background
    // and need white ones.
    return style == 0 ? halvornBlueColor() : pf::Color::whiteColor();
}

std::shared_ptr<pf::Image> imageForConnectivityTypeAndParty(long type, long party, long style) {
    const std::string name = imageNameForConnectivityTypeAndParty(type, party);
    // Null is a regular result: updateImages() passes it on to the image view, so a type without
    // pictures does not keep those of the type before.
    if (name.empty()) return nullptr;
    const auto image = pf::Image::imageNamed(name);
    if (!image) return nullptr;
    std::shared_ptr<pf::Color> tint;
    // In style 0 only a connected link is blue. Type 2, for example, gets a blue first link, while
    // the second link and all three pictures are gray.
    if (style != 0)
        tint = pf::Color::whiteColor();
    else
        tint = name == kLinkConnected ? halvornBlueColor() : grayColorText();
    return fillWithColor(*image, *tint);
}

std::vector<std::shared_ptr<pf::Image>> linkTransitionImages(long style) {
    std::vector<std::shared_ptr<pf::Image>> frames;
    const auto tint = fillingColor(style);
    // A frame that cannot be loaded or tinted is left out, so the result may hold fewer than four
    // images, or none.
    for (const char* name : kDotFrames)
        if (const auto image = pf::Image::imageNamed(name))
            if (auto tinted = fillWithColor(*image, *tint)) frames.push_back(std::move(tinted));
    return frames;
}

bool isNetworkListRetrievalEnabled() {
    return pf::UserDefaults::standardUserDefaults()->boolForKey(kVLNetworkListRetrievalEnabledKey);
}

void setNetworkListRetrievalEnabled(bool enabled) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setBool(enabled, kVLNetworkListRetrievalEnabledKey);
    // Asks for the setting to be written out now instead of at some later time.
    defaults->synchronize();
}

// MARK: - Layout resource

namespace {

// Three pictures of 40 points with a link between each pair, the dots over
// the links and the text line below.
std::vector<pf::ObjectPtr> buildConnectivityView(const pf::ObjectPtr&) {
    // Built through create(), so the tap recognizer and the observers are already in place before
    // the outlets are set.
    auto view = VLConnectivityView::create(pf::Rect{{0, 0}, kConnectivityDesignSize});
    VLConnectivityView::Outlets o;
    o.contentView = pf::View::create(pf::Rect{{0, 0}, kConnectivityDesignSize});
    o.contentView->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    // Center mode draws an image at its own size in the middle of the 40 point box instead of
    // stretching it.
    auto picture = [](double x) {
        auto v = std::make_shared<pf::ImageView>(pf::Rect{x, 10, 40, 40});
        v->setContentMode(pf::ContentMode::Center);
        return v;
    };
    o.firstParty = picture(50);
    o.secondParty = picture(140);
    o.thirdParty = picture(230);
    // The first picture ends at 50 + 40 = 90 and the second begins at 140, so a link 40 wide
    // starting at 95 has 5 points free on each side. Its middle, 25 + 5 = 30, is level with the
    // pictures' middle, 10 + 20.
    o.firstLink = std::make_shared<pf::ImageView>(pf::Rect{95, 25, 40, 10});
    o.secondLink = std::make_shared<pf::ImageView>(pf::Rect{185, 25, 40, 10});
    // The dots have the same frames as the links, so that the moving frames appear exactly over
    // the still picture.
    o.dotsLeft = std::make_shared<pf::ImageView>(pf::Rect{95, 25, 40, 10});
    o.dotsRight = std::make_shared<pf::ImageView>(pf::Rect{185, 25, 40, 10});
    o.dotsLeft->setHidden(true);
    o.dotsRight->setHidden(true);
    o.label = pf::Label::create(pf::Rect{10, 58, 300, 26});
    o.label->setTextAlignment(pf::TextAlignment::Center);
    o.label->setNumberOfLines(2);
    o.label->setAdjustsFontSizeToFitWidth(true);
    o.label->setBackgroundColor(pf::Color::clearColor());
    // Later subviews lie on top, so the dots have to follow the links. The casts give the list's
    // elements one common type.
    for (const auto& sub :
         {std::static_pointer_cast<pf::View>(o.firstParty), std::static_pointer_cast<pf::View>(o.firstLink),
          std::static_pointer_cast<pf::View>(o.secondParty), std::static_pointer_cast<pf::View>(o.secondLink),
          std::static_pointer_cast<pf::View>(o.thirdParty), std::static_pointer_cast<pf::View>(o.dotsLeft),
          std::static_pointer_cast<pf::View>(o.dotsRight), std::static_pointer_cast<pf::View>(o.label)})
        o.contentView->addSubview(sub);
    view->addSubview(o.contentView);
    view->setOutlets(o);
    return {view};
}

}  // namespace

// MARK: - View

VLConnectivityView::VLConnectivityView(const pf::Rect& frame) : pf::View(frame) {}

std::shared_ptr<VLConnectivityView> VLConnectivityView::create(const pf::Rect& frame) {
    auto view = std::make_shared<VLConnectivityView>(frame);
    // Kept out of the constructor because shared_from_this() works only once a shared_ptr owns the
    // object.
    view->setupDefaults();
    return view;
}

std::shared_ptr<VLConnectivityView> VLConnectivityView::loadFromNib() {
    // The existence check keeps repeated loads from registering the layout again.
    if (!pf::Nib::exists(kNibName)) pf::Nib::registerNib(kNibName, kConnectivityDesignSize, buildConnectivityView);
    for (const auto& object : pf::Nib::loadNibNamed(kNibName, nullptr))
        if (auto view = std::dynamic_pointer_cast<VLConnectivityView>(object)) return view;
    return nullptr;
}

VLConnectivityView::~VLConnectivityView() {
    // Goes by the raw pointer, since shared_from_this() can no longer be used during destruction.
    removeInitialObservers();
    // Drops a recheck still waiting under this pointer, which scheduleRecheckAndStart() filed
    // there.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    if (const auto dots = dotsRight_.lock()) dots->stopAnimating();
}

void VLConnectivityView::setOutlets(const Outlets& o) {
    firstParty_ = o.firstParty;
    secondParty_ = o.secondParty;
    thirdParty_ = o.thirdParty;
    firstLink_ = o.firstLink;
    secondLink_ = o.secondLink;
    dotsLeft_ = o.dotsLeft;
    dotsRight_ = o.dotsRight;
    label_ = o.label;
    contentView_ = o.contentView;
}

void VLConnectivityView::setupDefaults() {
    // A second pass would add another tap recognizer and register the observers twice.
    if (setUp_) return;
    setUp_ = true;
    themeStyle_ = 0;
    connectivityType_ = 0;
    setupGestureRecognizers();
    addInitialObservers();
    // Does nothing when no label is set yet, as after create(); awakeFromNib() calls it again with
    // the label in place.
    localizeTexts();
}

void VLConnectivityView::setupGestureRecognizers() {
    // The view owns the recognizer, so a strong capture in its handler would form a cycle and the
    // view would never be destroyed.
    std::weak_ptr<VLConnectivityView> weak = std::static_pointer_cast<VLConnectivityView>(shared_from_this());
    tap_ = pf::TapGestureRecognizer::create([weak](pf::GestureRecognizer& recognizer) {
        if (auto self = weak.lock()) self->didPerformGestureRecognizer(recognizer);
    });
    // A recognized tap does not cancel the touches, so the view still receives them as well.
    tap_->setCancelsTouchesInView(false);
    addGestureRecognizer(tap_);
}

void VLConnectivityView::addInitialObservers() {
    auto self = std::static_pointer_cast<VLConnectivityView>(shared_from_this());
    auto observer = std::static_pointer_cast<pf::KeyValueObserver>(self);
    // The old and new values are not used: observeValueForKeyPath() ignores its arguments and has
    // the managers read again.
    const unsigned newOld = pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld;
    const auto manager = VLPelloranConnectionManager::sharedInstance();
    // Remembered weakly, so that removal goes to the very object that was observed without keeping
    // it alive.
    connection_ = manager;
    kvoProxyAddObserver(manager, observer, kVLServiceOK, newOld, nullptr);
    kvoProxyAddObserver(manager, observer, kVLPelloranClients, 0, nullptr);
    kvoProxyAddObserver(manager, observer, kVLPelloranSSID, newOld, nullptr);
    kvoProxyAddObserver(manager, observer, kVLPelloranWifiStatus, 0, nullptr);
    kvoProxyAddObserver(manager, observer, kVLPelloranIPAddress, newOld, nullptr);
    kvoProxyAddObserver(manager, observer, kVLConnectedNetwork, 0, nullptr);
    const auto hosted = VLVorrelConnectionManager::sharedInstance();
    hosted_ = hosted;
    kvoProxyAddObserver(hosted, observer, kVLSelectedAgent, 0, nullptr);
    kvoProxyAddObserver(hosted, observer, kVLNumberOfAvailableDevices, 0, nullptr);
    const auto bonjour = VLBonjourManager::sharedInstance();
    bonjour_ = bonjour;
    kvoProxyAddObserver(bonjour, observer, kVLPellorans, 0, nullptr);
    pf::NotificationCenter::defaultCenter()->addObserver(self, &VLConnectivityView::connectedToADifferentPelloran,
                                                         kConnectedToADifferentPelloranNotification);
}

void VLConnectivityView::removeInitialObservers() {
    // A manager that no longer exists is skipped. After the resets below, a second call finds no
    // manager and has only the notification center left to deal with.
    if (const auto manager = connection_.lock()) kvoProxyRemoveObserverForAllKeyPaths(manager, this);
    if (const auto hosted = hosted_.lock()) kvoProxyRemoveObserverForAllKeyPaths(hosted, this);
    if (const auto bonjour = bonjour_.lock()) kvoProxyRemoveObserverForAllKeyPaths(bonjour, this);
    connection_.reset();
    hosted_.reset();
    bonjour_.reset();
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void VLConnectivityView::awakeFromNib() {
    pf::View::awakeFromNib();
    // The outlets are wired only now: the array first, so that the first
    // drawing dims as its type says, and the text of the type.
    imageViewsArray_ = {firstParty_, firstLink_, secondParty_, secondLink_, thirdParty_};
    applyCurrentThemeStyle();
    updateImages();
    localizeTexts();
}

std::shared_ptr<pf::View> VLConnectivityView::awakeAfterUsingCoder() {
    // A view with subviews is already complete, so no other is loaded in its place. Only an empty
    // placeholder is exchanged, and null also comes back if loading fails.
    if (!subviews().empty()) return nullptr;
    auto loaded = loadFromNib();
    if (!loaded) return nullptr;
    // The loaded view knows only its design size of 320 by 90, so the placeholder's frame and
    // flags are carried over one by one. What is not listed, such as the theme style or the
    // delegate, stays behind.
    loaded->setFrame(frame());
    loaded->setAutoresizingMask(autoresizingMask());
    loaded->setAlpha(alpha());
    loaded->setHidden(isHidden());
    loaded->setExclusiveTouch(isExclusiveTouch());
    loaded->setClipsToBounds(clipsToBounds());
    loaded->setClearsContextBeforeDrawing(clearsContextBeforeDrawing());
    loaded->setUserInteractionEnabled(isUserInteractionEnabled());
    loaded->setTag(tag());
    return loaded;
}

void VLConnectivityView::observeValueForKeyPath(const std::string&, pf::Observable*, const pf::Dictionary&, void*) {
    // Which key changed does not matter, because the type depends on several values together and
    // is worked out afresh.
    updateConnectivityState();
}

void VLConnectivityView::connectedToADifferentPelloran(const pf::Notification&) {
    updateConnectivityState();
}

void VLConnectivityView::updateConnectivityState() {
    // Views may be touched only on the main thread, so a call from another thread is queued there.
    // The weak pointer lets the view go away in the meantime.
    if (!pf::RunLoop::isMainThread()) {
        std::weak_ptr<VLConnectivityView> weak = std::static_pointer_cast<VLConnectivityView>(shared_from_this());
        pf::RunLoop::main().perform([weak] {
            if (auto self = weak.lock()) self->updateConnectivityState();
        });
        return;
    }
    const VLConnectivityInputs inputs = currentConnectivityInputs();
    // Cleared before the type is set, because updateImages() reads the flag to decide whether the
    // right dots stop.
    if (inputs.serviceOK == 1 && inputs.wifiUP && inputs.throughRouter) routerToDeviceConnectionInProgress_ = false;
    setConnectivityViewType(connectivityTypeForInputs(inputs));
}

void VLConnectivityView::setConnectivityViewType(long type) {
    // An unchanged type keeps its pictures, so running dots are not interrupted. The text is
    // renewed regardless, since a name can change within a type, such as the SSID in type 2.
    if (type != connectivityType_) {
        connectivityType_ = type;
        updateImages();
    }
    localizeTexts();
}

void VLConnectivityView::applyCurrentThemeStyle() {
    const bool light = themeStyle_ == 0;
    setBackgroundColor(light ? pf::Color::whiteColor() : halvornBlueColor());
    if (label_) label_->setTextColor(light ? grayColorText() : pf::Color::whiteColor());
}

void VLConnectivityView::localizeTexts() {
    if (!label_) return;
    label_->setText(messageForConnectivityType(connectivityType_));
    label_->setNeedsDisplay();
}

void VLConnectivityView::updateImages() {
    // Listed in party order, pictures before links, so that the loop index fits the picture
    // tables.
    const std::shared_ptr<pf::ImageView> views[] = {firstParty_, secondParty_, thirdParty_, firstLink_, secondLink_};
    for (long party = 0; party < 5; ++party)
        if (views[party])
            views[party]->setImage(imageForConnectivityTypeAndParty(connectivityType_, party, themeStyle_));
    // Stopped before the checks further down, because scheduleRecheckAndStart() returns at once
    // for dots that are still moving.
    stopAnimatingConnectivityDots(connectionAnimationDotsLeft());
    // While the router is still being connected to the device, the right dots keep moving through
    // a change of type.
    if (!routerToDeviceConnectionInProgress_) stopAnimatingConnectivityDots(connectionAnimationDotsRight());
    if (const long pattern = connectivityDimmingFor(connectivityType_))
        applyAlphaForConnectivityViewItemDisplay(pattern);
    if (connectivityType_ == 4 || connectivityType_ == 6) scheduleRecheckAndStart(connectionAnimationDotsRight());
    if (connectivityType_ == 1) scheduleRecheckAndStart(connectionAnimationDotsLeft());
    setNeedsDisplay();
}

void VLConnectivityView::scheduleRecheckAndStart(const std::shared_ptr<pf::ImageView>& dots) {
    // Dots already in motion are left alone, which also avoids queuing another recheck for them.
    if (!dots || dots->isAnimating()) return;
    std::weak_ptr<VLConnectivityView> weak = std::static_pointer_cast<VLConnectivityView>(shared_from_this());
    // Filed under this pointer so that the destructor can cancel it; the block itself holds the
    // view only weakly.
    pf::RunLoop::main().after(kRecheckDelay, this, "updateConnectivityState", pf::Value(), [weak] {
        if (auto self = weak.lock()) self->updateConnectivityState();
    });
    startAnimatingConnectivityDots(dots);
}

void VLConnectivityView::applyAlphaForConnectivityViewItemDisplay(long pattern) {
    // The array runs from left to right: phone, first link, middle picture, second link, last
    // picture. Pattern 2 thus leaves 0 to 2 bright and dims 3 and 4. Before awakeFromNib() the
    // array is empty and nothing happens.
    for (std::size_t i = 0; i < imageViewsArray_.size(); ++i) {
        if (!imageViewsArray_[i]) continue;
        double alpha = 1.0;
        if (pattern == 1) alpha = i == 0 ? 1.0 : kDimmedAlpha;
        if (pattern == 2) alpha = i < 3 ? 1.0 : kDimmedAlpha;
        imageViewsArray_[i]->setAlpha(alpha);
    }
}

void VLConnectivityView::startAnimatingConnectivityDots(const std::shared_ptr<pf::ImageView>& dots) {
    if (!dots || dots->isAnimating()) return;
    dots->setHidden(false);
    dots->setAnimationImages(linkTransitionImages(themeStyle_));
    // Zero means repeating without end, so the dots move until stopAnimatingConnectivityDots() is
    // called.
    dots->setAnimationRepeatCount(0);
    dots->setAnimationDuration(kDotsCycleDuration);
    dots->startAnimating();
}

void VLConnectivityView::stopAnimatingConnectivityDots(const std::shared_ptr<pf::ImageView>& dots) {
    if (!dots) return;
    // Hiding the dots uncovers the still link picture that lies beneath them.
    dots->setHidden(true);
    dots->stopAnimating();
}

void VLConnectivityView::didPerformGestureRecognizer(pf::GestureRecognizer& recognizer) {
    // The delegate is held weakly, so a tap with no delegate left is dropped.
    if (const auto delegate = delegate_.lock()) delegate->didPerformConnectivityViewGesture(recognizer);
}
