#include "app/connection/VLVorrelConnectionManager.h"

#include <mutex>

#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/connection/VLRemoteAccessEnvironment.h"
#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/NSJSONSerialization+Additions.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLRedaction.h"
#include "app/http/RQEConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/http/RQEHTTPRequestDelegate.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"

namespace {

std::recursive_mutex vorrelInstanceMutex;
std::shared_ptr<VLVorrelConnectionManager> vorrelInstance;

// The one agent-list request, from its start until its outcome is handled.
std::shared_ptr<RQEHTTPRequest> agentsRequest;
std::shared_ptr<RQEHTTPRequestDelegate> agentsReceiver;

std::shared_ptr<VLRemoteAccessEnvironment> environment() {
    return VLRemoteAccessEnvironmentCurrent();
}

void forgetRequest() {
    agentsRequest.reset();
    agentsReceiver.reset();
}

std::string lowered(const std::string& s) {
    return pf::lowercaseString(s);
}

}  // namespace

std::shared_ptr<VLVorrelConnectionManager> VLVorrelConnectionManager::sharedInstance() {
    std::lock_guard lock(vorrelInstanceMutex);
    if (!vorrelInstance) {
        // Answered while it initialises, so that what it starts can ask for it.
        vorrelInstance = std::make_shared<VLVorrelConnectionManager>();
        vorrelInstance->init();
    }
    return vorrelInstance;
}

void VLVorrelConnectionManager::resetSharedInstance() {
    std::shared_ptr<VLVorrelConnectionManager> old;
    {
        std::lock_guard lock(vorrelInstanceMutex);
        old = std::move(vorrelInstance);
        vorrelInstance.reset();
    }
    if (agentsRequest) agentsRequest->clearDelegatesAndCancel();
    forgetRequest();
}

VLVorrelConnectionManager::~VLVorrelConnectionManager() {
    // A pending selection event would name a manager that is gone.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
}

std::shared_ptr<RQEHTTPRequest> VLVorrelConnectionManager::runningRequest() {
    return agentsRequest;
}

void VLVorrelConnectionManager::init() {
    readBaseURL();
    const std::optional<std::string> stored =
        pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsTalmetUserName);
    if (!isNilOrEmpty(stored)) {
        vorrelUsername_ = stored;
        vorrelPassword_ = KeychainItemWrapper::passwordForService(kVLKeychainServiceName, *stored);
    }
    std::weak_ptr<VLVorrelConnectionManager> weak = weak_from_this();
    // Changes of the relay list come from the bridge's queue: handled on the main thread, in order.
    auto changed = [weak](pf::Observable*, const pf::Dictionary&) {
        pf::DispatchQueue::main().async([weak] {
            if (auto self = weak.lock()) self->observedChange();
        });
    };
    observations_.push_back(observe(kVLAgents, 0, changed));
    if (const auto discovery = environment()->discoveryManager()) {
        observations_.push_back(discovery->observe(kVLPellorans, 0, changed));
    }
    const auto relay = VLRemoteAccessConnectionManager::sharedInstance();
    observations_.push_back(relay->observe(kVLLANDevices, 0, changed));
    observations_.push_back(relay->observe(kVLWANDevices, 0, changed));
}

void VLVorrelConnectionManager::readBaseURL() {
    const auto defaults = pf::UserDefaults::standardUserDefaults();
    vorrelDefaultURL_ = defaults->stringForKey(defaults->boolForKey(kUserDefaultsTalmetDevelopementEnabled)
                                                   ? kUserDefaultsTalmetDevelopmentBaseURL
                                                   : kUserDefaultsTalmetProductionBaseURL);
    const pf::URLPtr url = vorrelDefaultURL_ ? pf::URL::URLWithString(*vorrelDefaultURL_) : nullptr;
    vorrelDomainDefault_ = url ? url->host() : std::nullopt;
}

void VLVorrelConnectionManager::setVorrelDefaultURL(const std::optional<std::string>& url) {
    vorrelDefaultURL_ = url;
    const pf::URLPtr parsed = url ? pf::URL::URLWithString(*url) : nullptr;
    vorrelDomainDefault_ = parsed ? parsed->host() : std::nullopt;
}

// MARK: - The agent list

void VLVorrelConnectionManager::getVorrelAgentsForUsername(const std::optional<std::string>& username,
                                                           const std::optional<std::string>& password,
                                                           bool autoSelect) {
    const auto env = environment();
    if (!env->wifiUP() && env->dataPlanUP() && !env->allowsCommunicationOverDataPlan()) {
        postFinished(nullptr, false);
        return;
    }
    if (isNilOrEmpty(username) || isNilOrEmpty(password) || agentsRequest) {
        postFinished(nullptr, false);
        return;
    }
    autoSelectDefaultAgent_ = autoSelect;
    vorrelUsername_ = username;
    vorrelPassword_ = password;
    readBaseURL();
    const pf::URLPtr url = pf::URL::URLWithString(vorrelDefaultURL_.value_or("") + "agents");
    if (!url || isNilOrEmpty(url->host())) {
        // No usable base URL: fails as an unreachable service would.
        VLFileLog(VLLogLevelError, VLLogContextWebS, "Talmet - no base URL for the agents");
        setState(Requested);
        failed(nullptr);
        return;
    }
    agentsRequest = VLRequestBuilder(url).makeRQEHTTPRequest();
    agentsRequest->setQueuePriority(pf::OperationQueuePriorityVeryHigh);
    agentsRequest->setNumberOfTimesToRetryOnTimeout(0);
    agentsReceiver = std::make_shared<RQEHTTPRequestDelegate>();
    std::weak_ptr<VLVorrelConnectionManager> weak = weak_from_this();
    agentsReceiver->setHandler(kRQERequestFinishedSelector,
                               [weak](const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value&) {
                                   if (auto self = weak.lock()) self->requestFinished(request);
                               });
    agentsReceiver->setHandler(kRQERequestFailedSelector,
                               [weak](const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value&) {
                                   if (auto self = weak.lock()) self->requestFailed(request);
                               });
    agentsRequest->setDelegate(agentsReceiver);
    agentsRequest->startAsynchronous();
    VLFileLog(VLLogLevelInfo, VLLogContextWebS, "Talmet - get agents %@", VLRedactedURLString(url->absoluteString()));
    setState(Requested);
}

void VLVorrelConnectionManager::getAgents() {
    getVorrelAgentsForUsername(vorrelUsername_, vorrelPassword_, false);
}

void VLVorrelConnectionManager::requestFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (request != agentsRequest) return;
    const std::optional<pf::Data> body = request->responseData();
    const pf::Value reply = JSONObjectWithDataProtected(body ? &*body : nullptr, pf::kJSONReadingMutableContainers);
    VLFileLog(VLLogLevelInfo, VLLogContextWebS, "Talmet - agents reply with %lu entries",
              static_cast<unsigned long>(reply.isArray() ? reply.count() : 0));
    setState(Replied);
    if (!reply.isArray()) {
        // Whatever the engine says, a reply that is no list is the service not answering.
        failed(nullptr);
        return;
    }
    std::vector<VLRemoteAccessDevicePtr> list;
    for (const pf::Value& entry : *reply.array()) {
        if (const pf::Dictionary* d = entry.dictionary())
            list.push_back(VLRemoteAccessDevice::createWithDictionary(*d));
    }
    setAgents(std::move(list), true);
    readBaseURL();
    if (autoSelectDefaultAgent_) {
        selectPrefferedCommunication();
    } else if (selectedAgent_) {
        for (const auto& agent : agents_) {
            if (agent->isEqual(*selectedAgent_)) {
                selectedAgent_->setCloudServerBaseUrl(agent->storedCloudServerBaseUrl());
                applyAgentCredential();
                break;
            }
        }
    }
    if (vorrelUsername_) {
        KeychainItemWrapper::setUsernameAndPasswordForService(*vorrelUsername_, vorrelPassword_,
                                                              kVLKeychainServiceName);
        const auto standard = pf::UserDefaults::standardUserDefaults();
        standard->setObject(*vorrelUsername_, kUserDefaultsTalmetUserName);
        standard->synchronize();
        setVorrelUsername(*sharedUserDefaults(), vorrelUsername_);
    }
    forgetRequest();
    postFinished(nullptr, true);
}

void VLVorrelConnectionManager::requestFailed(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request || request != agentsRequest) return;
    failed(request->error());
}

void VLVorrelConnectionManager::failed(const pf::ErrorPtr& error) {
    setState(Failed);
    VLFileLog(VLLogLevelError, VLLogContextWebS, "Talmet - agents failed with code %ld",
              error ? static_cast<long>(error->code()) : 0L);
    if (error && (error->code() == RQEErrorCodeTimedOut || error->code() == RQEErrorCodeConnectionFailure)) {
        setState(Idle);
    } else {
        environment()->showVorrelLoginScreen();
        vorrelUsername_.reset();
        vorrelPassword_.reset();
    }
    autoSelectDefaultAgent_ = false;
    setAgents({}, false);
    setSelectedAgent(nullptr);
    credential_.reset();
    protectionSpace_.reset();
    vorrelDefaultURL_.reset();
    vorrelDomainDefault_.reset();
    forgetRequest();
    postFinished(error ? error : vorrelServiceNotAvailableError(), true);
}

void VLVorrelConnectionManager::postFinished(const pf::ErrorPtr& error, bool signInToo) {
    const auto center = pf::NotificationCenter::defaultCenter();
    if (signInToo) {
        pf::Dictionary userInfo;
        if (error) userInfo.set(kVLErrorKey, pf::Value(pf::ObjectPtr(error)));
        center->postNotificationName(kVLRemoteAccessSignInNotificationFinished, nullptr, userInfo);
    }
    center->postNotificationName(kVLFinishedGettingDevicesForNotification, nullptr,
                                 pf::Dictionary{{kVLFinishedGettingDevicesForKey, "Vorrel"}});
}

void VLVorrelConnectionManager::setAgents(std::vector<VLRemoteAccessDevicePtr> agents, bool listed) {
    willChangeValueForKey(kVLAgents);
    agents_ = std::move(agents);
    hasAgentList_ = listed;
    didChangeValueForKey(kVLAgents);
}

// MARK: - Choosing the path

std::vector<VLRemoteAccessDevicePtr> VLVorrelConnectionManager::remoteDevices() const {
    return VLRemoteAccessConnectionManager::sharedInstance()->filteredWANDevices();
}

void VLVorrelConnectionManager::selectPrefferedCommunication() {
    const auto env = environment();
    const auto relay = VLRemoteAccessConnectionManager::sharedInstance();
    const auto standard = pf::UserDefaults::standardUserDefaults();
    const std::optional<std::string> preferred = standard->stringForKey(kUserDefaultsPrefferedZRVDevice);
    const std::vector<std::shared_ptr<VLPelloranNetworkItem>> local = env->filteredZRVDevices();
    const std::vector<VLRemoteAccessDevicePtr> remote = remoteDevices();

    if (preferred) {
        for (const auto& device : local) {
            if (!device || device->serial != preferred) continue;
            env->makeCurrentDevice(device);
            standard->setObject(*device->serial, kUserDefaultsPrefferedZRVDevice);
            standard->synchronize();
            const auto shared = sharedUserDefaults();
            shared->setObject(*device->serial, kUserDefaultsPrefferedZRVDevice);
            shared->synchronize();
            setSelectedAgent(nullptr);
            relay->disconnect();
            env->wakeUpPingAsync(true);
            return;
        }
        for (const auto& device : remote) {
            if (device->serialNumber != preferred) continue;
            if (device->remoteAccessType != 0) {
                relay->connectToDevice(device, nullptr);
            } else {
                setSelectedAgent(device);
            }
            return;
        }
    }
    if (remote.size() == 1) {
        connectToTheOnlyDeviceIfAvailable();
        return;
    }
    if (numberOfAvailableDevices_ < 2) {
        env->wakeUpPingAsync(true);
        env->openOnDeviceContent();
        return;
    }
    if (env->serviceOK() != 0) return;
    env->letUserPickDevice();
}

void VLVorrelConnectionManager::connectToTheOnlyDeviceIfAvailable() {
    const std::vector<VLRemoteAccessDevicePtr> remote = remoteDevices();
    if (remote.empty()) return;
    const VLRemoteAccessDevicePtr& device = remote.front();
    if (device->remoteAccessType != 0) {
        VLRemoteAccessConnectionManager::sharedInstance()->connectToDevice(device, nullptr);
        return;
    }
    // None when the agent's device is on the local network.
    setSelectedAgent(filteredAgents_.empty() ? nullptr : filteredAgents_.front());
}

// MARK: - The selected agent

void VLVorrelConnectionManager::setSelectedAgent(const VLRemoteAccessDevicePtr& agent) {
    if ((!agent && !selectedAgent_) || (agent && selectedAgent_ && agent->isEqual(*selectedAgent_))) return;
    const auto env = environment();
    setValue("selectedAgent", selectedAgent_, agent);
    env->clearAllForNewPelloranCommunication();
    env->selectedAgentChanged(true);
    if (agent) {
        applyAgentCredential();
        env->clearFailedToConnectNetwork();
        env->disconnectFromCastingDevice();
    } else {
        readBaseURL();
    }
    env->wakeUpPingAsync(true);
    const std::string label = agent ? "Vorrel_Connect" : "Vorrel_Disconnect";
    pf::RunLoop::main().after(kSelectionEventDelay, this, [label] {
        pf::DispatchQueue::global(pf::DispatchQueue::Priority::Low).async([label] {
            environment()->sendEvent("Activity", "Connect to remote ZRV device", label, 0);
        });
    });
}

void VLVorrelConnectionManager::applyAgentCredential() {
    if (!selectedAgent_) return;
    const std::optional<std::string> base = selectedAgent_->cloudServerBaseUrl();
    prepareAgentDomain(base.value_or(""));
    const pf::URLPtr url = base ? pf::URL::URLWithString(*base) : nullptr;
    pf::URLProtectionSpace space = pf::URLProtectionSpace::server(vorrelDomainAgent_.value_or(""), 0,
                                                                  lowered(url ? url->scheme().value_or("") : ""), "");
    space.authenticationMethod.clear();
    protectionSpace_ = space;
    credential_ = pf::URLCredential{vorrelUsername_.value_or(""), vorrelPassword_.value_or(""),
                                    pf::URLCredentialPersistence::ForSession};
    pf::URLCredentialStorage::sharedCredentialStorage().setDefaultCredential(*credential_, space);
}

// MARK: - The service's URLs

std::optional<std::string> VLVorrelConnectionManager::vorrelAgentDomainFromURL(const pf::URL& url) {
    const std::optional<std::string> host = url.host();
    if (!host || host->empty()) return std::nullopt;
    const auto dots = std::count(host->begin(), host->end(), '.');
    if (dots < 2) return host;
    return host->substr(host->find('.'));
}

void VLVorrelConnectionManager::prepareAgentDomain(const std::string& url) {
    const pf::URLPtr parsed = pf::URL::URLWithString(url);
    vorrelDomainAgent_ = parsed ? vorrelAgentDomainFromURL(*parsed) : std::nullopt;
}

bool VLVorrelConnectionManager::isVorrelURL(const pf::URL& url) const {
    const std::optional<std::string> host = url.host();
    if (!host || host->empty()) return false;
    if (vorrelDomainDefault_ && *host == *vorrelDomainDefault_) return true;
    if (!vorrelDomainAgent_) return false;
    // On a label boundary: "evilvendor.com" is not under "vendor.com".
    std::string domain = lowered(*vorrelDomainAgent_);
    if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
    if (domain.empty()) return false;
    const std::string h = lowered(*host);
    return h == domain || pf::hasSuffix(h, "." + domain);
}

std::optional<VLVorrelConnectionManager::Credentials> VLVorrelConnectionManager::credentialsForURL(
    const pf::URL& url) const {
    if (lowered(url.scheme().value_or("")) != "https" || !isVorrelURL(url)) return std::nullopt;
    if (!vorrelUsername_ || !vorrelPassword_) return std::nullopt;
    return Credentials{*vorrelUsername_, *vorrelPassword_};
}

// MARK: - Sign-out and counting

void VLVorrelConnectionManager::logout() {
    const auto env = environment();
    const bool hadAgent = selectedAgent_ != nullptr;
    if (hadAgent) {
        env->handleDeviceChangeEvent();
        env->setServiceOK(0);
    }
    if (const std::optional<std::string> user =
            pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsTalmetUserName)) {
        KeychainItemWrapper::setUsernameAndPasswordForService(*user, std::string(), kVLKeychainServiceName);
    }
    vorrelPassword_ = std::string();
    setSelectedAgent(nullptr);
    setAgents({}, true);
    setState(Idle);
    if (hadAgent) env->validateAvailabilityOfIPAddress();
}

void VLVorrelConnectionManager::resetSession() {
    setSelectedAgent(nullptr);
    setAgents({}, true);
    setState(Failed);
}

void VLVorrelConnectionManager::refreshFilteredAgentsList() {
    const std::vector<std::shared_ptr<VLPelloranNetworkItem>> local = environment()->filteredZRVDevices();
    std::vector<VLRemoteAccessDevicePtr> filtered;
    for (const auto& agent : agents_) {
        const bool onLocalNetwork = std::any_of(local.begin(), local.end(), [&](const auto& device) {
            return device && device->serial && agent->serialNumber == device->serial;
        });
        if (!onLocalNetwork) filtered.push_back(agent);
    }
    setValue("filteredAgents", filteredAgents_, std::move(filtered));
}

void VLVorrelConnectionManager::observedChange() {
    refreshFilteredAgentsList();
    const long count = static_cast<long>(environment()->filteredZRVDevices().size() + remoteDevices().size());
    setValue("numberOfAvailableDevices", numberOfAvailableDevices_, count, Notify::whenChanged);
}

pf::Value VLVorrelConnectionManager::valueForKey(const std::string& key) const {
    if (key == "state") return state_;
    if (key == "numberOfAvailableDevices") return numberOfAvailableDevices_;
    if (key == kVLAgents) return static_cast<long>(agents_.size());
    return pf::Observable::valueForKey(key);
}
