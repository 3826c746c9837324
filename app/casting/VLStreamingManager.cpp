/*
 * Finds receivers, connects to the one picked and clears the casting state when it goes away. Two
 * routes run side by side: the Chromecast controller for Google Cast, and the discovery manager's
 * devices, which move from connectingDevice_ to lgDevice_ once they report ready. Delegate
 * callbacks drive these changes, and the rest of the app hears of device list and lgDevice_
 * changes through notifications. The system idle timer is disabled when a connection starts and
 * enabled again on each path that ends one. create() has to run setUp() before the manager is
 * used, as the controller and the queue limit are set there.
 */
#include "app/casting/VLStreamingManager.h"

#include "app/casting/ConnectableDevice+VLStreamingDeviceType.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/VLToastNotificationView.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationToken.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/media/cast/CastDevice.h"
#include "platform/media/cast/CastDeviceScanner.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

constexpr char kStreamingToastTitle[] = "Cast";
constexpr char kStreamingToastMessage[] = "You have been disconnected.";
constexpr char kNetworkInfoExternalInterface[] = "external_interface";
constexpr char kNetworkInfoIPAddress[] = "ip_address";
constexpr long kStreamingConnectionRemoteNAS = 1;
constexpr long kStreamingWiredNetworkType = 2;
constexpr long kStreamingPlainWirelessDevice = 1;
// Copied to maxQueueLength_ in setUp; startQueue and enqueueItems cut longer lists to it.
constexpr unsigned long long kStreamingMaxQueueLength = 100;

void postStreamingNotification(const char* name) {
    pf::NotificationCenter::defaultCenter()->postNotificationName(name);
}

}  // namespace

std::shared_ptr<VLStreamingManager> VLStreamingManager::sharedInstance() {
    // A function-local static is initialised once even when several threads arrive together, and
    // its shared pointer keeps the manager for the life of the process.
    static const std::shared_ptr<VLStreamingManager> manager =
        create(std::make_shared<VLStreamingManagerAppNeighbours>());
    return manager;
}

std::shared_ptr<VLStreamingManager> VLStreamingManager::create(
    std::shared_ptr<VLStreamingManagerNeighbours> neighbours) {
    // The constructor is private, so make_shared cannot reach it. setUp has to wait until the
    // shared pointer exists: shared_from_this throws std::bad_weak_ptr when called from the
    // constructor.
    std::shared_ptr<VLStreamingManager> manager(new VLStreamingManager(std::move(neighbours)));
    manager->setUp();
    return manager;
}

VLStreamingManager::VLStreamingManager(std::shared_ptr<VLStreamingManagerNeighbours> neighbours)
    : neighbours_(neighbours ? std::move(neighbours) : std::make_shared<VLStreamingManagerAppNeighbours>()) {}

// Devices are shared and can outlive the manager, so it withdraws as their delegate. The timer is
// held weakly and may already be gone, hence the lock.
VLStreamingManager::~VLStreamingManager() {
    if (auto timer = retryTimer_.lock()) timer->invalidate();
    if (lgDevice_) lgDevice_->setDelegate(nullptr);
    if (connectingDevice_) connectingDevice_->setDelegate(nullptr);
}

void VLStreamingManager::setUp() {
    discoveryManager_ = pf::DiscoveryManager::shared();
    discoveryManager_->setCapabilityFilters(
        {{pf::kMediaPlayerPlayVideo}, {pf::kMediaPlayerDisplayImage}, {pf::kMediaPlayerPlayAudio}});
    discoveryManager_->setDelegate(shared_from_this());
    chromecast_ = ChromecastDeviceController::create();
    chromecast_->setDelegate(shared_from_this());
    lastRealUpdateDate_.reset();
    lastEstimatedUpdateDate_.reset();
    maxQueueLength_ = kStreamingMaxQueueLength;
    // A strong capture would let the notification centre's observer keep the manager alive, and
    // its destructor would not run while the observer is registered.
    std::weak_ptr<VLStreamingManager> weak = weak_from_this();
    networkInfoToken_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLAdvancedStatusScreenGetNetworkInfoNotification, nullptr, [weak](const pf::Notification& n) {
            if (auto self = weak.lock())
                self->networkInformationArrived(n.userInfo().empty() ? nullptr : &n.userInfo());
        });
}

// ---- Discovery

void VLStreamingManager::startDiscovery() {
    struct Service {
        const char* service;
        const char* discovery;
    };
    static constexpr Service kServices[] = {
        {pf::kAirPlayService, pf::kZeroConfDiscovery}, {pf::kDIALService, pf::kSSDPDiscovery},
        {pf::kDLNAService, pf::kSSDPDiscovery},        {pf::kNetcastTVService, pf::kSSDPDiscovery},
        {pf::kRokuService, pf::kSSDPDiscovery},        {pf::kWebOSTVService, pf::kSSDPDiscovery},
        {pf::kCastService, pf::kCastDiscovery},        {pf::kFireTVService, pf::kFireTVDiscovery},
    };
    // Services are registered before discovery starts, so the search begins with the full table.
    // Cast receivers are searched for twice: the discovery manager supplies the entry the user
    // sees, and the controller's scanner supplies the object connectToDevice needs.
    for (const auto& s : kServices) discoveryManager_->registerDeviceService(s.service, s.discovery);
    chromecast_->performScan(true);
    discoveryManager_->startDiscovery();
}

void VLStreamingManager::stopDiscovery() {
    chromecast_->performScan(false);
    discoveryManager_->stopDiscovery();
}

// The notification carries no device, so listeners have to read availableDevices() again. Finding,
// losing, updating and failing all end here.
void VLStreamingManager::postDeviceListChanged() {
    postStreamingNotification(kVLAvailableStreamingDeviceListChangedNotification);
}

void VLStreamingManager::discoveryManagerDidFindDevice(const pf::ConnectableDevicePtr&) {
    postDeviceListChanged();
}

void VLStreamingManager::discoveryManagerDidLoseDevice(const pf::ConnectableDevicePtr&) {
    postDeviceListChanged();
}

void VLStreamingManager::discoveryManagerDidUpdateDevice(const pf::ConnectableDevicePtr&) {
    postDeviceListChanged();
}

void VLStreamingManager::discoveryManagerDidFailWithError(const pf::ErrorPtr&) {
    postDeviceListChanged();
}

std::vector<pf::ConnectableDevicePtr> VLStreamingManager::availableDevices() const {
    std::vector<pf::ConnectableDevicePtr> out;
    // The placeholder is recognised by its exact friendly name, so a real device with the same
    // name would be left out as well.
    for (const auto& [id, device] : discoveryManager_->compatibleDevices())
        if (device->friendlyName() != kVLStreamingHiddenDeviceName) out.push_back(device);
    return out;
}

bool VLStreamingManager::shoudDisplayStreamingButton() const {
    // One of the three conditions is enough for the device to count as able to cast. The button
    // also needs local communication and at least one visible receiver; that last test comes last
    // because it builds the whole device list.
    const bool deviceCanCast = neighbours_->isGetNetworkInformationSupported() ||
                               neighbours_->currentDeviceNetworkType() == kStreamingWiredNetworkType ||
                               neighbours_->connectedZRVType() == kStreamingPlainWirelessDevice;
    return deviceCanCast && !neighbours_->isCommunicatingWithRemoteNAS() && !availableDevices().empty();
}

// ---- Connection

bool VLStreamingManager::isConnected() const {
    return chromecast_->isConnected() || lgDevice_;
}

std::optional<std::string> VLStreamingManager::getConnectedDeviceName() const {
    if (chromecast_->isConnected()) return chromecast_->getDeviceName();
    if (lgDevice_) return lgDevice_->friendlyName();
    return std::nullopt;
}

// Ends the present connection before starting the next. The result is not known on return: a
// casting library device becomes lgDevice_ only in connectableDeviceReady.
void VLStreamingManager::connectToDevice(const pf::ConnectableDevicePtr& device) {
    if (!device) return;
    const bool remoteNAS = neighbours_->connectionType() == kStreamingConnectionRemoteNAS;
    const bool networkInfo = neighbours_->isGetNetworkInformationSupported();
    if (remoteNAS && !networkInfo) {
        neighbours_->streamingNotSupportedTo(device->friendlyName());
        deviceDisconnected(lgDevice_);
        return;
    }
    // Must come before the idle timer is disabled below, because disconnecting enables it again.
    disconnectFromDevice();
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Selecting streaming device:%@", device->friendlyName());
    bool started = false;
    if (streamingDeviceType(*device) != VLStreamingDeviceTypeChromecast) {
        connectingDevice_ = device;
        // The delegate is set before connect() so that even an immediate answer reaches the
        // manager.
        device->setDelegate(shared_from_this());
        device->connect();
        started = true;
    } else {
        for (const auto& cast : chromecast_->deviceScanner()->devices()) {
            // The two searches give different objects for the same receiver, so they are matched
            // by friendly name and the first match wins. Without a match nothing is started and
            // the idle timer stays enabled.
            if (cast->friendlyName() != device->friendlyName()) continue;
            chromecast_->connectToDevice(cast);
            started = true;
            break;
        }
    }
    // The reply is not awaited; externalZRVIP_ is filled when the observer installed in setUp
    // receives the network information.
    if (remoteNAS && networkInfo) neighbours_->getAdvancedStatusNetworkInformation();
    // Only a connection actually started keeps the screen on.
    if (started) neighbours_->disableSystemIdleTimer();
}

void VLStreamingManager::connectableDeviceReady(const pf::ConnectableDevicePtr& device) {
    if (!device) return;
    // The device moves from pending to connected. Leaving it in connectingDevice_ would make the
    // next disconnectFromDevice treat it as still connecting.
    if (connectingDevice_ == device) connectingDevice_.reset();
    lgDevice_ = device;
    // Drops the subscription to an earlier device first, so a new device without volume control
    // does not leave the old one in place.
    volumeSubscriber_.reset();
    if (auto volume = device->volumeControl()) {
        std::weak_ptr<VLStreamingManager> weak = weak_from_this();
        volumeSubscriber_ = volume->subscribeVolume(
            [weak](double value) {
                auto self = weak.lock();
                if (!self) return;
                self->setLGDeviceVolumeValue(value);
                // Muted is derived from the volume alone: 0 is reported as muted, 0.01 is not.
                pf::Dictionary info{{kVLStreamingDeviceVolume, value}, {kVLStreamingDeviceIsMuted, value == 0}};
                pf::NotificationCenter::defaultCenter()->postNotificationName(
                    kVLStreamingDeviceVolumeChangedNotification, nullptr, info);
            },
            nullptr);
    }
    postStreamingNotification(kVLStreamingDeviceConnectionChangedNotification);
}

void VLStreamingManager::connectableDeviceDisconnected(const pf::ConnectableDevicePtr& device, const pf::ErrorPtr&) {
    // A device let go of earlier has nothing more to say here.
    if (!device || (device != lgDevice_ && device != connectingDevice_)) return;
    deviceDisconnected(device);
}

// Resets the state of a casting library device, whether it was connected or still pending.
// Listeners are notified only after the reset, so they read the cleared values. A null device is
// accepted and still clears the playback state.
void VLStreamingManager::deviceDisconnected(const pf::ConnectableDevicePtr& device) {
    if (device) device->setDelegate(nullptr);
    if (connectingDevice_ == device) connectingDevice_.reset();
    // connectToDevice passes lgDevice_ itself by reference, so this reset can make device null as
    // well. Code below this point must not use device.
    if (lgDevice_ == device) lgDevice_.reset();
    launchSession_.reset();
    setMediaControl(nullptr);
    volumeSubscriber_.reset();
    setLGDeviceVolumeValue(0);
    setLGDeviceStreamPosition(0);
    setLGDeviceDuration(0);
    setLGDevicePlayState(VLStreamingPlayStateUnknown);
    streamingMediaInfo_.reset();
    postStreamingNotification(kVLStreamingDeviceConnectionChangedNotification);
    neighbours_->enableSystemIdleTimer();
}

// The Google Cast counterpart of deviceDisconnected. It leaves lgDevice_ and its volume
// subscription alone, posts no connection notification itself and also forgets the external
// address.
void VLStreamingManager::didDisconnect() {
    launchSession_.reset();
    setMediaControl(nullptr);
    setLGDeviceVolumeValue(0);
    setLGDeviceStreamPosition(0);
    setLGDeviceDuration(0);
    setLGDevicePlayState(VLStreamingPlayStateUnknown);
    streamingMediaInfo_.reset();
    externalZRVIP_.reset();
    neighbours_->enableSystemIdleTimer();
}

void VLStreamingManager::clearMediaStreamDescription() {
    setMediaStreamTitle(std::nullopt);
    setMediaStreamSubtitle(std::nullopt);
    setMediaStreamThumbnailURL(nullptr);
    streamingMediaInfo_.reset();
}

// Only asks for the disconnection of lgDevice_ and does not clear it. That happens when the device
// reports back through connectableDeviceDisconnected, and until then isConnected() remains true.
void VLStreamingManager::disconnectFromDevice() {
    // A device still connecting is dropped too, so that it cannot turn up later.
    if (auto pending = std::exchange(connectingDevice_, nullptr)) {
        // With the delegate removed first, this disconnect is not reported back, so
        // deviceDisconnected does not run for a device that never became ready.
        pending->setDelegate(nullptr);
        pending->disconnect();
    }
    if (chromecast_->isConnected()) {
        chromecast_->disconnectFromDevice();
    } else if (launchSession_ && lgDevice_) {
        // The local copy is captured by close and keeps the device alive until closeMedia answers,
        // even if lgDevice_ has been reset or replaced by then.
        auto device = lgDevice_;
        auto player = device->mediaPlayer();
        auto close = [device] { device->disconnect(); };
        if (player)
            player->closeMedia(launchSession_, close, [close](const pf::ErrorPtr&) { close(); });
        else
            close();
    } else if (lgDevice_) {
        lgDevice_->disconnect();
    }
    clearMediaStreamDescription();
    neighbours_->enableSystemIdleTimer();
}

// ---- The storage device's external address

void VLStreamingManager::networkInformationArrived(const pf::Dictionary* info) {
    if (!info) {
        externalZRVIP_.reset();
        return;
    }
    // The address sits one level down, under external_interface and then ip_address. A value that
    // is not a string clears the old address instead of keeping one that may no longer apply.
    const auto& address = (*info)[kNetworkInfoExternalInterface][kNetworkInfoIPAddress];
    if (address.isString())
        externalZRVIP_ = address.stringValue();
    else
        externalZRVIP_.reset();
}

// ---- The disconnection toast

void VLStreamingManager::displayDisconnectedToastNotification() {
    displayCastToastWithMessage(VLLocalizedString(kStreamingToastMessage));
}

// The message is shown as given, so callers localise it first, as
// displayDisconnectedToastNotification does; only the title is localised here. Without a key
// window the toast is dropped silently.
void VLStreamingManager::displayCastToastWithMessage(const std::string& message) {
    auto window = pf::Application::sharedApplication()->keyWindow();
    if (!window) return;
    auto toast = VLToastNotificationView::loadFromNib();
    if (!toast) return;
    toast->setToastTitle(VLLocalizedString(kStreamingToastTitle));
    toast->setToastMessage(message);
    pf::Rect frame;
    if (auto controller = neighbours_->currentViewController())
        if (auto superview = controller->view()->superview()) frame = superview->bounds();
    toast->setFrame(frame);
    window->addSubview(toast);
}
