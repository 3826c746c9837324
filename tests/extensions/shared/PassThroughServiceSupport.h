#pragma once

// The hosted pass-through service's fake serving HTTPS itself
// (tests/fixtures/hosted/hosted_service.py with --tls, its certificate of its
// own), and the agents it lists.

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/foundation/VLConstants.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/UserDefaults.h"
#include "support/Fixtures.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace passthroughtest {

/// One hosted-service fake serving HTTPS itself, with a certificate of its own.
class PassThroughService {
public:
    explicit PassThroughService(const std::string& name) : certificate_(dir_, name) {
        pftest::writeFile(routes(), "{}");
        pftest::writeFile(log(), "");
        process_ = std::make_unique<pftest::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", pftest::fixturePath("hosted/hosted_service.py"),
                                     certificate_.certificatePath, certificate_.keyPath, routes(), log(), "--tls"},
            true);
        const std::string line = process_->readLine();
        port_ = line.empty() ? 0 : static_cast<long long>(std::stoi(line));
    }
    /// The service's host setting names this server.
    void useAsService() const {
        pf::UserDefaults::standardUserDefaults()->setObject(
            pf::Value("https://localhost:" + std::to_string(port_) + "/"), kUserDefaultsTalmetProductionBaseURL);
    }
    std::string agentsURL() const { return "https://localhost:" + std::to_string(port_) + kVLEVorrelAgentsPath; }
    /// With `basic` ("user:password"), other credentials get 401.
    void setAgents(const std::string& body, double hang = 0, const std::string& basic = {}) const {
        pf::Dictionary route{{"status", 200LL}, {"body", body}};
        if (hang > 0) route.set("hang", hang);
        if (!basic.empty()) route.set("basic", basic);
        pftest::writeFile(routes(), *pf::JSON::stringWithJSONObject(pf::Dictionary{{kVLEVorrelAgentsPath, route}}));
    }
    /// Replaces every route (a path, or one ending in "/*", to its answer or its "proxy").
    void replaceRoutes(const pf::Dictionary& routes) const {
        pftest::writeFile(this->routes(), *pf::JSON::stringWithJSONObject(routes));
    }
    /// The paths of the requests so far, in order.
    std::vector<std::string> requestPaths() const {
        std::vector<std::string> out;
        const std::string text = pftest::readFile(log());
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            out.push_back(pf::JSON::JSONObjectWithString(text.substr(start, end - start))["path"].stringValue());
            start = end + 1;
        }
        return out;
    }
    long long port() const { return port_; }
    /// The Authorization headers of the requests so far.
    std::vector<std::string> authorizations() const {
        std::vector<std::string> out;
        const std::string text = pftest::readFile(log());
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const pf::Value line = pf::JSON::JSONObjectWithString(text.substr(start, end - start));
            start = end + 1;
            if (line["path"].stringValue() == kVLEVorrelAgentsPath) out.push_back(line["authorization"].stringValue());
        }
        return out;
    }
    bool running() const { return port_ != 0; }
    void clearLog() const { pftest::writeFile(log(), ""); }
    const std::string& certificatePath() const { return certificate_.certificatePath; }

private:
    std::string routes() const { return dir_.file("routes.json"); }
    std::string log() const { return dir_.file("requests.log"); }

    pftest::TempDir dir_;
    pftest::SelfSignedCertificate certificate_;
    std::unique_ptr<pftest::ChildProcess> process_;
    long long port_ = 0;
};

inline std::string agentTime(long secondsAgo) {
    const std::time_t at = std::time(nullptr) - secondsAgo;
    std::tm parts{};
    ::gmtime_r(&at, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%SZ", &parts);
    return text;
}

inline std::string agent(const std::string& id, const std::string& serial, long secondsAgo) {
    return *pf::JSON::stringWithJSONObject(pf::Dictionary{{"AgentId", id},
                                                          {"DeviceName", "Drive " + id},
                                                          {"DeviceSerialNumber", serial},
                                                          {"Name", "Home"},
                                                          {"CloudServerBaseUrl", "https://relay1.vorrel.test/"},
                                                          {"LastMessageTime", agentTime(secondsAgo)},
                                                          {"Extra", "ignored"}});
}

}  // namespace passthroughtest
