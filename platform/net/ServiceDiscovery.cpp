/*
 * Chooses the service discovery back-end for the process and holds the helpers that bring service
 * names and socket addresses into one form. A back-end can be installed explicitly; otherwise
 * serviceDiscoveryBackend creates one on first use and keeps it, falling back to one that reports
 * failure to its listeners. The installed pointer is shared state under backendMutex. The name
 * helpers return an empty string for invalid input, and the address helpers return no value.
 */
#include "platform/net/ServiceDiscovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <map>
#include <mutex>

#include "platform/foundation/RunLoop.h"
#include "platform/net/ConnectionGuard.h"
#include "platform/net/MulticastHostNames.h"
#include "platform/net/NetService.h"

namespace pf {

namespace {

// Every browse and resolve fails: the multicast back-end could not start.
class FailingBackend final : public ServiceDiscoveryBackend, public std::enable_shared_from_this<FailingBackend> {
public:
    Handle browse(const std::string&, const std::string&, std::shared_ptr<BrowseListener> listener) override {
        Handle h = next_++;
        browses_[h] = std::move(listener);
        // The failure goes through the main run loop so that the caller can have its handle first.
        // The weak pointer keeps a pending call from prolonging the back-end's life.
        RunLoop::main().perform([weak = weak_from_this(), h] {
            if (auto self = weak.lock()) {
                auto it = self->browses_.find(h);
                // stopBrowse has removed the entry in the meantime, so the listener must hear
                // nothing more.
                if (it == self->browses_.end()) return;
                // The listener is taken out of the map before it is called, so it may start or
                // stop browses from within the callback without disturbing this entry.
                auto l = std::move(it->second);
                self->browses_.erase(it);
                l->browseFailed(kNetServicesUnknownError);
            }
        });
        return h;
    }
    void stopBrowse(Handle h) override { browses_.erase(h); }
    Handle resolve(const std::string&, const std::string&, const std::string&,
                   std::shared_ptr<ResolveListener> listener) override {
        // Handles come from the same counter as those of browse, so a number is never shared
        // between the two maps.
        Handle h = next_++;
        resolves_[h] = std::move(listener);
        RunLoop::main().perform([weak = weak_from_this(), h] {
            if (auto self = weak.lock()) {
                auto it = self->resolves_.find(h);
                if (it == self->resolves_.end()) return;
                auto l = std::move(it->second);
                self->resolves_.erase(it);
                l->resolveFailed(kNetServicesUnknownError);
            }
        });
        return h;
    }
    void stopResolve(Handle h) override { resolves_.erase(h); }

private:
    // Main thread only, as every back-end method.
    Handle next_ = 1;
    std::map<Handle, std::shared_ptr<BrowseListener>> browses_;
    std::map<Handle, std::shared_ptr<ResolveListener>> resolves_;
};

std::mutex backendMutex;
// Callers must hold backendMutex while they use the reference. The pointer is allocated once and
// never destroyed, so it remains usable while other static objects are torn down at exit.
std::shared_ptr<ServiceDiscoveryBackend>& installedBackend() {
    static auto* backend = new std::shared_ptr<ServiceDiscoveryBackend>;
    return *backend;
}

char lowercased(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isLabelChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string nameWithoutFinalDot(const std::string& s) {
    return (!s.empty() && s.back() == '.') ? s.substr(0, s.size() - 1) : s;
}

}  // namespace

// Default for back-ends without host name lookup: the listener is dropped without a call, and the
// handle is 0.
ServiceDiscoveryBackend::Handle ServiceDiscoveryBackend::lookUpHostName(const std::string&,
                                                                        std::shared_ptr<HostNameListener>) {
    return 0;
}

void ServiceDiscoveryBackend::stopHostNameLookup(Handle) {}

// Passing null removes the installed back-end, and the next call to serviceDiscoveryBackend then
// creates a new one.
void setServiceDiscoveryBackend(std::shared_ptr<ServiceDiscoveryBackend> backend) {
    {
        std::lock_guard lock(backendMutex);
        installedBackend() = std::move(backend);
    }
    // What the old one answered is not this one's.
    forgetMulticastHostNames();
}

std::shared_ptr<ServiceDiscoveryBackend> serviceDiscoveryBackend() {
    // The lock is held during creation so that concurrent first callers get the same back-end.
    // Nothing called from here may ask for the back-end again, since the mutex is not recursive.
    std::lock_guard lock(backendMutex);
    auto& backend = installedBackend();
    if (!backend) {
        // A test that guards its connections keeps multicast DNS off the
        // machine's network unless it allows the group.
        if (connectionAllowed("", "224.0.0.251", 5353)) backend = makeMulticastServiceDiscovery();
        if (!backend) backend = std::make_shared<FailingBackend>();
    }
    return backend;
}

// Unlike serviceDiscoveryBackend this creates nothing, so the result may be null.
std::shared_ptr<ServiceDiscoveryBackend> installedServiceDiscoveryBackend() {
    std::lock_guard lock(backendMutex);
    return installedBackend();
}

// "_HTTP._TCP" and "_http._tcp." both give "_http._tcp.". The split is at the first dot, so a
// longer form such as "_a._sub._http._tcp" leaves "_sub._http._tcp" as the protocol and is
// refused.
std::string canonicalServiceType(const std::string& type) {
    const std::string t = nameWithoutFinalDot(type);
    const auto dot = t.find('.');
    if (dot == std::string::npos) return {};
    const std::string service = t.substr(0, dot);
    std::string protocol = t.substr(dot + 1);
    // "_" and 1 to 63 more characters: a DNS label.
    if (service.size() < 2 || service.size() > 64 || service[0] != '_') return {};
    for (char c : service)
        if (!isLabelChar(c)) return {};
    for (char& c : protocol) c = lowercased(c);
    if (protocol != "_tcp" && protocol != "_udp") return {};
    std::string out;
    for (char c : service) out += lowercased(c);
    return out + "." + protocol + ".";
}

std::string canonicalServiceDomain(const std::string& domain) {
    const std::string d = nameWithoutFinalDot(domain);
    // Only a truly empty domain means the default. A lone "." is also empty once its dot is gone,
    // but is refused.
    if (d.empty()) return domain.empty() ? "local." : std::string();
    if (d.size() > 253) return {};
    std::string out;
    std::size_t label = 0;
    for (char c : d) {
        if (c == '.') {
            // An empty label: a leading dot or two dots in a row. The check after the loop catches
            // the same at the end, as in "a..".
            if (label == 0) return {};
            label = 0;
        } else {
            if (!isLabelChar(c) || ++label > 63) return {};
        }
        out += lowercased(c);
    }
    if (label == 0) return {};
    return out + ".";
}

// Gives the raw bytes of a sockaddr_in or sockaddr_in6. The structures start zeroed, so the fields
// not set here are 0 and equal inputs give equal bytes. Host names are not looked up; they give no
// value.
std::optional<Data> socketAddressData(const std::string& address, std::uint16_t port) {
    sockaddr_in v4{};
    if (::inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v4);
        return Data(p, p + sizeof v4);
    }
    sockaddr_in6 v6{};
    if (::inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v6);
        return Data(p, p + sizeof v6);
    }
    return std::nullopt;
}

std::optional<std::pair<std::string, std::uint16_t>> socketAddressTextAndPort(const Data& bytes) {
    char text[INET6_ADDRSTRLEN] = {};
    // The length selects the structure and the family field must then agree with it. The bytes are
    // copied out because the buffer need not be aligned for a sockaddr.
    if (bytes.size() == sizeof(sockaddr_in)) {
        sockaddr_in v4;
        std::memcpy(&v4, bytes.data(), sizeof v4);
        if (v4.sin_family != AF_INET || !::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text)) return std::nullopt;
        return std::make_pair(std::string(text), ntohs(v4.sin_port));
    }
    if (bytes.size() == sizeof(sockaddr_in6)) {
        sockaddr_in6 v6;
        std::memcpy(&v6, bytes.data(), sizeof v6);
        if (v6.sin6_family != AF_INET6 || !::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text)) return std::nullopt;
        return std::make_pair(std::string(text), ntohs(v6.sin6_port));
    }
    return std::nullopt;
}

}  // namespace pf
