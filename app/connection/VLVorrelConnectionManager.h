#pragma once

// The client of the hosted remote-access service: signs the user in by
// fetching the agent list over HTTPS, keeps the agents, the credentials and
// the selected agent, chooses how the app reaches the preferred device
// (local network, relay device or hosted agent), and answers which URLs are
// the service's own, the only ones that get the user's credentials. Main
// thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLRemoteAccessDevice.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLCredentialStorage.h"

class RQEHTTPRequest;
namespace pf {
class KeyValueObservation;
}

class VLVorrelConnectionManager : public pf::Observable,
                                  public std::enable_shared_from_this<VLVorrelConnectionManager> {
public:
    enum State : long { Idle = 0, Requested = 1, Replied = 2, Failed = 3 };
    /// The analytics event follows a selection by this much.
    static constexpr double kSelectionEventDelay = 30;
    struct Credentials {
        std::string username;
        std::string password;
    };

    static std::shared_ptr<VLVorrelConnectionManager> sharedInstance();
    /// Tests: forget the instance (and any running request).
    static void resetSharedInstance();
    ~VLVorrelConnectionManager() override;

    void getVorrelAgentsForUsername(const std::optional<std::string>& username,
                                    const std::optional<std::string>& password, bool autoSelectDefaultAgent);
    void getAgents();
    void requestFinished(const std::shared_ptr<RQEHTTPRequest>& request);
    void requestFailed(const std::shared_ptr<RQEHTTPRequest>& request);
    void selectPrefferedCommunication();
    void connectToTheOnlyDeviceIfAvailable();
    void setSelectedAgent(const VLRemoteAccessDevicePtr& agent);
    const VLRemoteAccessDevicePtr& selectedAgent() const { return selectedAgent_; }
    /// The service's default host exactly, or the selected agent's domain on a label boundary (any case).
    bool isVorrelURL(const pf::URL& url) const;
    /// The credential rule: the user's name and password for an https URL of the service, none otherwise.
    std::optional<Credentials> credentialsForURL(const pf::URL& url) const;
    static std::optional<std::string> vorrelAgentDomainFromURL(const pf::URL& url);
    void prepareAgentDomain(const std::string& url);
    void refreshFilteredAgentsList();
    void logout();
    /// No agent selected, no agents, state 3 (the connection manager gave up on the hosted path).
    void resetSession();

    const std::optional<std::string>& vorrelUsername() const { return vorrelUsername_; }
    const std::optional<std::string>& vorrelPassword() const { return vorrelPassword_; }
    const std::optional<std::string>& vorrelDomainAgent() const { return vorrelDomainAgent_; }
    const std::optional<std::string>& vorrelDomainDefault() const { return vorrelDomainDefault_; }
    const std::optional<pf::URLCredential>& credential() const { return credential_; }
    const std::optional<pf::URLProtectionSpace>& protectionSpace() const { return protectionSpace_; }
    /// None after a failure (no list), else the last list in reply order.
    const std::vector<VLRemoteAccessDevicePtr>& agents() const { return agents_; }
    bool hasAgentList() const { return hasAgentList_; }
    const std::optional<std::string>& vorrelDefaultURL() const { return vorrelDefaultURL_; }
    /// The base URL of the hosted service, and the domain taken from it.
    void setVorrelDefaultURL(const std::optional<std::string>& url);
    bool autoSelectDefaultAgent() const { return autoSelectDefaultAgent_; }
    long state() const { return state_; }
    const std::vector<VLRemoteAccessDevicePtr>& filteredAgents() const { return filteredAgents_; }
    long numberOfAvailableDevices() const { return numberOfAvailableDevices_; }
    /// The agent-list request while one runs.
    static std::shared_ptr<RQEHTTPRequest> runningRequest();

    pf::Value valueForKey(const std::string& key) const override;

    VLVorrelConnectionManager() = default;

private:
    void init();
    void readBaseURL();
    void setState(long state) { setValue("state", state_, state); }
    void setAgents(std::vector<VLRemoteAccessDevicePtr> agents, bool listed);
    void applyAgentCredential();
    void observedChange();
    void failed(const pf::ErrorPtr& error);
    void postFinished(const pf::ErrorPtr& error, bool signInToo);
    std::vector<VLRemoteAccessDevicePtr> remoteDevices() const;

    std::optional<std::string> vorrelUsername_;
    std::optional<std::string> vorrelPassword_;
    std::optional<std::string> vorrelDomainAgent_;
    std::optional<std::string> vorrelDomainDefault_;
    std::optional<pf::URLCredential> credential_;
    std::optional<pf::URLProtectionSpace> protectionSpace_;
    std::vector<VLRemoteAccessDevicePtr> agents_;
    bool hasAgentList_ = false;
    VLRemoteAccessDevicePtr selectedAgent_;
    std::optional<std::string> vorrelDefaultURL_;
    bool autoSelectDefaultAgent_ = false;
    long state_ = Idle;
    std::vector<VLRemoteAccessDevicePtr> filteredAgents_;
    long numberOfAvailableDevices_ = 0;
    std::vector<std::shared_ptr<pf::KeyValueObservation>> observations_;
};
