/*
 * Runs one browse at a time and turns back-end events into NetService objects for the delegate.
 * Commands go to the main thread, where startOnMain registers a Listener that carries the search's
 * generation number. Its events come back through found, removed and failed, which drop those of a
 * search that has ended. A non-null backend_ marks a running search, and both ways of ending one,
 * stop and failure, go through endSearch. Only delegate_ and searching_ are shared between threads
 * under mutex_.
 */
#include "platform/net/NetServiceBrowser.h"

#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/net/NetService.h"
#include "platform/net/ServiceDiscovery.h"

namespace pf {

namespace {

void browserOnMain(std::function<void()> command) {
    if (RunLoop::isMainThread()) {
        command();
    } else {
        RunLoop::main().perform(std::move(command));
    }
}

}  // namespace

// Hands a back-end's events to the search they belong to, if it still runs.
class NetServiceBrowser::Listener final : public ServiceDiscoveryBackend::BrowseListener {
public:
    Listener(std::weak_ptr<NetServiceBrowser> browser, std::uint64_t generation)
        : browser_(std::move(browser)), generation_(generation) {}
    void serviceFound(const std::string& name, const std::string& type, const std::string& domain,
                      bool moreComing) override {
        if (auto b = browser_.lock()) b->found(generation_, name, type, domain, moreComing);
    }
    void serviceRemoved(const std::string& name, const std::string& type, const std::string& domain,
                        bool moreComing) override {
        if (auto b = browser_.lock()) b->removed(generation_, name, type, domain, moreComing);
    }
    void browseFailed(long code) override {
        if (auto b = browser_.lock()) b->failed(generation_, code);
    }

private:
    // Weak, so a back-end that holds on to the listener does not keep the browser alive.
    std::weak_ptr<NetServiceBrowser> browser_;
    std::uint64_t generation_;
};

struct NetServiceBrowser::Private {};

std::shared_ptr<NetServiceBrowser> NetServiceBrowser::create() {
    return std::make_shared<NetServiceBrowser>(Private{});
}

NetServiceBrowser::NetServiceBrowser(const Private&) {}

NetServiceBrowser::~NetServiceBrowser() {
    if (!backend_) return;
    // The command captures the back-end and handle, not this, since it may run after the browser
    // is gone.
    browserOnMain([backend = backend_, handle = handle_] { backend->stopBrowse(handle); });
}

std::shared_ptr<NetServiceBrowserDelegate> NetServiceBrowser::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void NetServiceBrowser::setDelegate(const std::shared_ptr<NetServiceBrowserDelegate>& delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
}

bool NetServiceBrowser::isSearching() const {
    std::lock_guard lock(mutex_);
    return searching_;
}

void NetServiceBrowser::searchForServicesOfType(const std::string& type, const std::string& domain) {
    browserOnMain([weak = weak_from_this(), type, domain] {
        if (auto self = weak.lock()) self->startOnMain(type, domain);
    });
}

void NetServiceBrowser::stop() {
    browserOnMain([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->stopOnMain();
    });
}

void NetServiceBrowser::startOnMain(const std::string& type, const std::string& domain) {
    auto weak = weak_from_this();
    // The call is queued even on the main thread, so the delegate does not hear willSearch or a
    // refusal from inside searchForServicesOfType.
    auto tell = [weak](std::function<void(NetServiceBrowserDelegate&, NetServiceBrowser&)> call) {
        RunLoop::main().perform([weak, call = std::move(call)] {
            auto self = weak.lock();
            if (!self) return;
            if (auto d = self->delegate()) call(*d, *self);
        });
    };
    const std::string t = canonicalServiceType(type);
    const std::string d = canonicalServiceDomain(domain);
    // A running search is tested first: a bad type given during one yields
    // kNetServicesActivityInProgress, not kNetServicesBadArgumentError. The running search is left
    // untouched.
    const long refusal = backend_                   ? kNetServicesActivityInProgress
                         : (t.empty() || d.empty()) ? kNetServicesBadArgumentError
                                                    : 0;
    if (refusal != 0) {
        tell([refusal](NetServiceBrowserDelegate& del, NetServiceBrowser& b) {
            del.didNotSearch(b, netServicesErrorDictionary(refusal));
        });
        return;
    }
    backend_ = serviceDiscoveryBackend();
    const std::uint64_t generation = ++generation_;
    {
        std::lock_guard lock(mutex_);
        searching_ = true;
    }
    tell([](NetServiceBrowserDelegate& del, NetServiceBrowser& b) { del.willSearch(b); });
    handle_ = backend_->browse(t, d, std::make_shared<Listener>(weak, generation));
}

void NetServiceBrowser::stopOnMain() {
    if (!backend_) return;
    // Must come before endSearch, which drops backend_ and zeroes handle_.
    backend_->stopBrowse(handle_);
    endSearch();
    RunLoop::main().perform([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate()) d->didStopSearch(*self);
    });
}

void NetServiceBrowser::endSearch() {
    backend_.reset();
    handle_ = 0;
    // Makes events of the ended search stale at once: a first search runs as 1, ending it gives 2,
    // and the next starts as 3.
    ++generation_;
    // Forgets the found services without any didRemoveService; a new search reports them afresh.
    services_.clear();
    std::lock_guard lock(mutex_);
    searching_ = false;
}

void NetServiceBrowser::found(std::uint64_t generation, const std::string& name, const std::string& type,
                              const std::string& domain, bool moreComing) {
    if (generation != generation_ || !backend_) return;
    Key key{name, type, domain};
    if (services_.count(key)) return;  // a back-end reports each service once; nothing new
    // create takes the domain first, while Key starts with the name.
    auto service = NetService::create(domain, type, name);
    // The map keeps the object so that removed can hand the delegate the same one. It is stored
    // before the callback, which may itself stop the search and clear the map.
    services_.emplace(std::move(key), service);
    if (auto d = delegate()) d->didFindService(*this, service, moreComing);
}

void NetServiceBrowser::removed(std::uint64_t generation, const std::string& name, const std::string& type,
                                const std::string& domain, bool moreComing) {
    if (generation != generation_ || !backend_) return;
    auto it = services_.find(Key{name, type, domain});
    if (it == services_.end()) return;
    // Moved out before the erase, so the object outlives its entry and the iterator is no longer
    // needed when the delegate runs.
    auto service = std::move(it->second);
    services_.erase(it);
    if (auto d = delegate()) d->didRemoveService(*this, service, moreComing);
}

void NetServiceBrowser::failed(std::uint64_t generation, long code) {
    if (generation != generation_ || !backend_) return;
    // Ends the search before the delegate hears of it, so didNotSearch can start another one
    // without being refused.
    endSearch();
    if (auto d = delegate()) d->didNotSearch(*this, netServicesErrorDictionary(code));
}

}  // namespace pf
