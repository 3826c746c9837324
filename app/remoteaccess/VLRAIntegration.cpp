#include "app/remoteaccess/VLRAIntegration.h"

#include "app/foundation/VLConstants.h"
#include "app/remoteaccess/KespApplication.h"
#include "app/remoteaccess/VLRAAuthentication.h"
#include "app/remoteaccess/VLRADevice.h"
#include "app/remoteaccess/VLRAUser.h"
#include "platform/system/SystemLog.h"
#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/DataFile.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"

#include <cstdio>

namespace {
const pf::Dictionary kRAUserInfo{{"key", "RA"}};
}

std::shared_ptr<VLRAIntegration> VLRAIntegration::create() {
    std::shared_ptr<VLRAIntegration> bridge(new VLRAIntegration());
    return bridge;
}

VLRAIntegration::VLRAIntegration() : queue_(pf::OperationQueue::create()) {
    queue_->setMaxConcurrentOperationCount(1);
}

VLRAIntegration::~VLRAIntegration() {
    queue_->cancelAllOperations();
}

void VLRAIntegration::banner(const char* title) {
    // Debugging marks: on the console only at the debug level.
    if (!pf::SystemLog::logs(pf::LogLevel::debug)) return;
    const std::string stars(kBannerWidth, '*');
    std::printf("%s\n\n\n %s \n\n\n %s\n", stars.c_str(), title, stars.c_str());
}

void VLRAIntegration::postOnMain(const std::string& name, const pf::Dictionary& userInfo) {
    pf::DispatchQueue::main().async(
        [name, userInfo] { pf::NotificationCenter::defaultCenter()->postNotificationName(name, nullptr, userInfo); });
}

VLRAIntegration::Devices VLRAIntegration::currentRemoteDeviceList() const {
    std::lock_guard<std::mutex> l(mutex_);
    return list_;
}

std::shared_ptr<VLRAUser> VLRAIntegration::user() const {
    std::lock_guard<std::mutex> l(mutex_);
    return user_;
}

std::shared_ptr<VLRADeviceConnection> VLRAIntegration::remoteDeviceConnection() const {
    std::lock_guard<std::mutex> l(mutex_);
    return remoteDeviceConnection_;
}

std::shared_ptr<KespApplication> VLRAIntegration::remoteApp() const {
    std::lock_guard<std::mutex> l(mutex_);
    return remoteApp_;
}

std::shared_ptr<VLRAAuthentication> VLRAIntegration::getAuthentication() const {
    std::lock_guard<std::mutex> l(mutex_);
    return authentication_;
}

std::optional<std::string> VLRAIntegration::oemConfigurationName() const {
    std::lock_guard<std::mutex> l(mutex_);
    return oemConfigurationName_;
}

void VLRAIntegration::startRemoteAccessService() {
    banner("STARTED REMOTE ACCESS SERVICE");
    if (!pf::RunLoop::isMainThread()) pf::SystemLog::log(pf::LogLevel::debug, "Not main thread");
    if (remoteApp()) return;  // one library application per process: a second start does nothing
    auto app = KespApplication::create();
    app->start();
    if (app->application() == nullptr) return;
    if (!Kesp::Application::isExternalThreadAlreadyRegistered()) Kesp::Application::RegisterExternalThread();
    std::lock_guard<std::mutex> l(mutex_);
    remoteApp_ = app;
    oemConfigurationName_ = Kesp::OEMConfiguration::getConfigurationName();
    remoteDiscovery_ = VLRADiscovery::create();
}

void VLRAIntegration::emptyDeviceList() {
    willChangeValueForKey(kDeviceListKey);
    {
        std::lock_guard<std::mutex> l(mutex_);
        list_.clear();
    }
    didChangeValueForKey(kDeviceListKey);
}

void VLRAIntegration::stopRemoteAccessService() {
    banner("STOP RA");
    queue_->cancelAllOperations();
    emptyDeviceList();
}

void VLRAIntegration::loginWithUserName(const std::optional<std::string>& userName,
                                        const std::optional<std::string>& password, LoginCompletion completion) {
    banner("Login With User Password Completion");
    if (!completion) completion = [](bool, std::shared_ptr<pf::Error>) {};
    if (!remoteApp()) {
        completion(false, nullptr);
        return;
    }
    if (getAuthentication()) logout();
    if (auto current = user(); current && current->userIdentifier() == userName && current->password() == password) {
        completion(true, nullptr);
        return;
    }
    auto authentication = VLRAAuthentication::create();
    auto newUser = VLRAUser::create(userName, password);
    {
        std::lock_guard<std::mutex> l(mutex_);
        authentication_ = authentication;
        user_ = newUser;
    }
    if (auto op = authentication->createLoginOperationWithRAUser(newUser, std::move(completion)))
        queue_->addOperation(op);
}

void VLRAIntegration::loginWithUser(const std::shared_ptr<VLRAUser>& restored, LoginCompletion completion) {
    banner("Login With User Completion");
    if (!completion) completion = [](bool, std::shared_ptr<pf::Error>) {};
    if (!restored || !remoteApp()) {
        completion(false, nullptr);
        return;
    }
    std::shared_ptr<VLRAAuthentication> authentication = getAuthentication();
    if (authentication) {
        authentication->logout();
    } else {
        authentication = VLRAAuthentication::create();
        std::lock_guard<std::mutex> l(mutex_);
        authentication_ = authentication;
    }
    if (auto op = authentication->createLoginOperationWithPersistedRAUser(restored, std::move(completion)))
        queue_->addOperation(op);
    std::lock_guard<std::mutex> l(mutex_);
    user_ = restored;
}

void VLRAIntegration::saveUserToFile(const std::string& path) {
    auto current = user();
    if (!current) return;
    if (auto data = pf::KeyedArchiver::archivedDataWithRootObject(pf::Value(current)))
        (void)pf::writeToFile(*data, path, true);
}

void VLRAIntegration::loginWithUserFromFile(const std::string& path, LoginCompletion completion) {
    banner("Login From File");
    VLRAUser::registerForArchiving();
    std::shared_ptr<VLRAUser> restored;
    if (auto data = pf::dataWithContentsOfFile(path))
        restored =
            pf::KeyedUnarchiver::unarchivedObjectOfClasses({VLRAUser::kArchiveClassName}, *data).objectAs<VLRAUser>();
    loginWithUser(restored, std::move(completion));
}

void VLRAIntegration::logout() {
    banner("Logout");
    if (!remoteApp()) return;
    {
        std::lock_guard<std::mutex> l(mutex_);
        remoteDiscovery_ = VLRADiscovery::create();
    }
    queue_->cancelAllOperations();
    std::shared_ptr<VLRADeviceConnection> dropped;
    if (auto authentication = getAuthentication()) authentication->logout();
    {
        std::lock_guard<std::mutex> l(mutex_);
        user_.reset();
        dropped.swap(remoteDeviceConnection_);
    }
    dropped.reset();  // closes its tunnel
    emptyDeviceList();
    {
        std::lock_guard<std::mutex> l(mutex_);
        oemConfigurationName_.reset();
    }
    stopRemoteAccessService();
}

void VLRAIntegration::getDeviceListWithCompletion(ListCompletion completion) {
    banner("Get Device List With Completion");
    std::shared_ptr<VLRADiscovery> discovery;
    std::shared_ptr<VLRAUser> current;
    {
        std::lock_guard<std::mutex> l(mutex_);
        discovery = remoteDiscovery_;
        current = user_;
    }
    if (!discovery || !current || !remoteApp()) return;
    discovery->setUser(current);
    std::weak_ptr<VLRAIntegration> weak = shared_from_this();
    auto op = discovery->getDeviceListFromRemoteAccess([weak, completion](VLRADiscovery::Devices devices, bool ok) {
        auto self = weak.lock();
        if (!ok) {
            if (completion) completion(std::nullopt);
            return;
        }
        if (completion) completion(devices ? std::optional<Devices>(*devices) : std::nullopt);
        if (self) {
            self->postOnMain(kVLUpdateRemoteAccessZRVListNotification);
            self->postOnMain(kFinishedGettingDevicesNotification, kRAUserInfo);
        }
    });
    if (op) queue_->addOperation(op);
}

std::vector<pf::ObjectPtr> VLRAIntegration::getDeviceListShouldFilterOut(bool filter,
                                                                         const std::vector<pf::ObjectPtr>& lan) {
    banner("Device List And Filter");
    std::weak_ptr<VLRAIntegration> weak = shared_from_this();
    getDeviceListWithCompletion([weak](std::optional<Devices> devices) {
        auto self = weak.lock();
        if (!self) return;
        self->refreshCurrentDeviceWithNewlyDiscovered(devices);
        pf::NotificationCenter::defaultCenter()->postNotificationName(kFinishedGettingDevicesNotification, nullptr,
                                                                      kRAUserInfo);
    });
    const Devices now = currentRemoteDeviceList();
    if (filter) return filterWANDevices(now, lan);
    return std::vector<pf::ObjectPtr>(now.begin(), now.end());
}

std::vector<pf::ObjectPtr> VLRAIntegration::filterWANDevices(const Devices& remote,
                                                             const std::vector<pf::ObjectPtr>& lan) {
    banner("Filtered WAN Devices");
    std::vector<pf::ObjectPtr> result(lan.begin(), lan.end());
    for (const auto& device : remote) {
        bool local = false;
        for (const auto& item : lan) {
            const auto* n = dynamic_cast<const VLRANetworkItem*>(item.get());
            if (n != nullptr && n->serial() == device->serialNumber()) local = true;
        }
        if (!local) result.push_back(device);
    }
    return result;
}

void VLRAIntegration::refreshCurrentDeviceWithNewlyDiscovered(const std::optional<Devices>& devices) {
    banner("Refresh Device List");
    willChangeValueForKey("deviceList");
    if (devices) {
        for (const auto& device : *devices) {
            willChangeValueForKey(kDeviceListKey);
            {
                std::lock_guard<std::mutex> l(mutex_);
                auto it = std::find_if(list_.begin(), list_.end(),
                                       [&](const std::shared_ptr<VLRADevice>& d) { return d->ID() == device->ID(); });
                if (it != list_.end()) {
                    *it = device;
                } else {
                    list_.push_back(device);
                }
            }
            didChangeValueForKey(kDeviceListKey);
            postOnMain(kVLUpdateRemoteAccessZRVListNotification);
        }
    }
    didChangeValueForKey("deviceList");
}

void VLRAIntegration::solveDeviceStatus(const std::shared_ptr<VLRADevice>& device,
                                        std::function<void(long)> completion) {
    banner("Solve Status");
    if (!device) return;
    queue_->addOperation(pf::BlockOperation::blockOperationWithBlock(
        [device, completion] { device->solveDeviceStatusCompletionBlock(completion); }));
}

void VLRAIntegration::queueDisconnectOfCurrentConnection() {
    if (auto connection = remoteDeviceConnection()) queue_->addOperation(connection->disconnectBlockOperation());
}

void VLRAIntegration::connectToDevice(const std::shared_ptr<VLRADevice>& device, std::function<void(bool)> completion) {
    banner("Connect To Device");
    if (!device) return;
    queueDisconnectOfCurrentConnection();
    auto connection = VLRADeviceConnection::create(device);
    std::shared_ptr<VLRADeviceConnection> previous;
    std::shared_ptr<VLRAUser> current;
    {
        std::lock_guard<std::mutex> l(mutex_);
        previous.swap(remoteDeviceConnection_);
        remoteDeviceConnection_ = connection;
        current = user_;
    }
    previous.reset();  // its tunnel closes once nothing holds it
    if (auto pending = connectionToDeviceOp_.lock()) pending->cancel();
    if (!current) return;
    auto op = connection->connectToDeviceWithUser(current, std::move(completion));
    if (!op) return;
    connectionToDeviceOp_ = op;
    queue_->addOperation(op);
}

void VLRAIntegration::disconnect() {
    banner("Disconnect");
    queueDisconnectOfCurrentConnection();
}

void VLRAIntegration::applicationLostForeground() {
    if (auto current = user()) current->breakLink();
}

void VLRAIntegration::newDeviceDiscovered(const std::shared_ptr<VLRADevice>& device) {
    willChangeValueForKey(kDeviceListKey);
    {
        std::lock_guard<std::mutex> l(mutex_);
        list_.push_back(device);
    }
    didChangeValueForKey(kDeviceListKey);
}

void VLRAIntegration::updateDeviceWithDevice(const std::string& name, const std::string& serial) {
    for (const auto& d : currentRemoteDeviceList()) {
        if (d->serialNumber() != serial) continue;
        d->setDeviceName(name);
        d->setRemoteAccessType(0);
    }
}

void VLRAIntegration::removeDeviceForDevice(const std::string& serial) {
    willChangeValueForKey(kDeviceListKey);
    {
        std::lock_guard<std::mutex> l(mutex_);
        auto it = std::find_if(list_.begin(), list_.end(),
                               [&](const std::shared_ptr<VLRADevice>& d) { return d->serialNumber() == serial; });
        if (it != list_.end()) list_.erase(it);
    }
    didChangeValueForKey(kDeviceListKey);
}

void VLRAIntegration::updateDeviceWithHost(const std::string& address, const std::string& serial) {
    for (const auto& d : currentRemoteDeviceList())
        if (d->serialNumber() == serial) d->setIpAddress(address);
}

void VLRAIntegration::deviceEncounteredConnectionError() {
    queue_->cancelAllOperations();
    queueDisconnectOfCurrentConnection();
}
