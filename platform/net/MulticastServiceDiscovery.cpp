// The multicast DNS back-end: Avahi's embeddable core (no daemon, no D-Bus)
// in this process, driven from the main run loop. It browses, resolves and
// looks host names up; it publishes nothing.

#include <arpa/inet.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-core/core.h>
#include <avahi-core/log.h>
#include <avahi-core/lookup.h>
#include <avahi-core/rr.h>
#include <netinet/in.h>

#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/net/NetService.h"
#include "platform/net/ServiceDiscovery.h"
#include "platform/net/detail/AvahiRunLoopPoll.h"
#include "platform/system/SystemLog.h"

namespace pf {

namespace {

// Types, domains and host names go to Avahi without the root dot: "local." becomes "local". One
// dot at most is taken off.
std::string withoutFinalDot(const std::string& s) {
    return (!s.empty() && s.back() == '.') ? s.substr(0, s.size() - 1) : s;
}

// Avahi numbers its levels from the most severe upwards, so "at most WARN" means errors and
// warnings.
void logFromAvahi(AvahiLogLevel level, const char* text) {
    // Its notices (interfaces joined and left) are not news; trouble is.
    if (level <= AVAHI_LOG_WARN) SystemLog::log(std::string("mDNS: ") + (text ? text : ""));
}

// Each browse, resolution and host lookup is a heap record under a handle. Avahi gets the record's
// address as user data, so the record must stay in place until its Avahi object is freed. Avahi's
// callbacks only note what happened; listeners are called later from the main loop, where they may
// stop any operation without freeing an Avahi object inside its own callback. Deferred work
// carries the handle, not the record, and looks it up again. All of it runs on the main thread,
// without locks.
class MulticastBackend final : public ServiceDiscoveryBackend {
public:
    MulticastBackend() = default;
    ~MulticastBackend() override;

    bool start(const MulticastDiscoveryOptions& options, ErrorPtr* error);

    Handle browse(const std::string& type, const std::string& domain,
                  std::shared_ptr<BrowseListener> listener) override;
    void stopBrowse(Handle handle) override;
    Handle resolve(const std::string& name, const std::string& type, const std::string& domain,
                   std::shared_ptr<ResolveListener> listener) override;
    void stopResolve(Handle handle) override;
    Handle lookUpHostName(const std::string& name, std::shared_ptr<HostNameListener> listener) override;
    void stopHostNameLookup(Handle handle) override;

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    struct Event {
        enum Kind { Found, Removed, Failed } kind;
        Key key;
    };
    struct Browse {
        MulticastBackend* owner;
        Handle handle;
        std::shared_ptr<BrowseListener> listener;
        AvahiSServiceBrowser* browser = nullptr;
        // Where each service is seen: (interface, protocol) pairs. A service is
        // found when first seen anywhere and removed when seen nowhere.
        std::map<Key, std::set<std::pair<int, int>>> seen;
        std::vector<Event> queued;
        // True from posting a flush until it runs, so that events arriving in between join the
        // same batch.
        bool flushScheduled = false;
    };
    struct Resolve {
        MulticastBackend* owner;
        Handle handle;
        std::shared_ptr<ResolveListener> listener;
        std::string name, type, domain;  // as Avahi takes them
        AvahiSServiceResolver* resolver = nullptr;
        // Set once an outcome has been posted to the loop; further callbacks are ignored until
        // that work has run.
        bool answered = false;
    };

    struct HostLookup {
        MulticastBackend* owner;
        Handle handle;
        std::shared_ptr<HostNameListener> listener;
        AvahiSRecordBrowser* browser = nullptr;
        // Address text and time to live in seconds, in order of arrival.
        std::vector<std::pair<std::string, std::uint32_t>> queued;
        bool flushScheduled = false;
        bool failed = false;
    };

    static void hostRecordCallback(AvahiSRecordBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                                   AvahiRecord* record, AvahiLookupResultFlags, void* userdata);
    void flushHostLookup(Handle handle);
    static void browseCallback(AvahiSServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                               AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                               AvahiLookupResultFlags, void* userdata);
    static void resolveCallback(AvahiSServiceResolver*, AvahiIfIndex interface, AvahiProtocol protocol,
                                AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                                const char* hostName, const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                                AvahiLookupResultFlags, void* userdata);
    void scheduleFlush(Browse& b);
    void flush(Handle handle);
    bool startResolver(Resolve& r);
    void failResolveLater(Handle handle, long code);

    // Avahi's server keeps a pointer to this object's API, so it must outlive the server.
    std::unique_ptr<detail::AvahiRunLoopPoll> poll_;
    AvahiServer* server_ = nullptr;
    // Shared by the three kinds of operation, so a handle names one operation in the whole
    // back-end. It starts at 1 because 0 tells the caller of a host lookup that none was started.
    Handle next_ = 1;
    std::map<Handle, std::unique_ptr<Browse>> browses_;
    std::map<Handle, std::unique_ptr<Resolve>> resolves_;
    std::map<Handle, std::unique_ptr<HostLookup>> hostLookups_;
    // Deferred work holds this token weakly: none of it runs once the back-end is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The order matters: browsers and resolvers belong to the server and go first, then the records
// their callbacks point to, then the server, and last the poll object it runs on. It also copes
// with a start that failed halfway, when the server or the poll object is null.
MulticastBackend::~MulticastBackend() {
    for (auto& [h, b] : browses_)
        if (b->browser) avahi_s_service_browser_free(b->browser);
    for (auto& [h, r] : resolves_)
        if (r->resolver) avahi_s_service_resolver_free(r->resolver);
    for (auto& [h, l] : hostLookups_)
        if (l->browser) avahi_s_record_browser_free(l->browser);
    browses_.clear();
    resolves_.clear();
    hostLookups_.clear();
    if (server_) avahi_server_free(server_);
    poll_.reset();
}

// Must succeed before any browse, resolve or lookup, since they hand server_ to Avahi unchecked.
// On false the object may be partly set up, and the destructor clears up what there is.
bool MulticastBackend::start(const MulticastDiscoveryOptions& options, ErrorPtr* error) {
    auto fail = [error](int code, const std::string& what) {
        if (error)
            *error = Error::withDescription("NSNetServicesErrorDomain", kNetServicesUnknownError,
                                            what + ": " + avahi_strerror(code));
        return false;
    };
    // Avahi has one log function for the whole process, not one for each server.
    avahi_set_log_function(logFromAvahi);
    poll_ = detail::AvahiRunLoopPoll::create(error);
    if (!poll_) return false;
    AvahiServerConfig config;
    avahi_server_config_init(&config);
    // A browser that answers nobody: no records of its own, nothing announced.
    config.publish_hinfo = 0;
    config.publish_addresses = 0;
    config.publish_workstation = 0;
    config.publish_domain = 0;
    config.disable_publishing = 1;
    config.use_ipv6 = 1;
    config.use_ipv4 = 1;
    // With no interfaces named the list stays null, which Avahi takes as no restriction.
    for (const auto& name : options.interfaces)
        config.allow_interfaces = avahi_string_list_add(config.allow_interfaces, name.c_str());
    int code = 0;
    server_ = avahi_server_new(
        poll_->api(), &config, [](AvahiServer*, AvahiServerState, void*) {}, nullptr, &code);
    // The server has made its own copy of the configuration, so this one is freed whether or not
    // the server started.
    avahi_server_config_free(&config);
    if (!server_) return fail(code, "The multicast DNS responder did not start");
    return true;
}

// Returns a handle even when Avahi refuses the browser; the failure then reaches the listener from
// the loop, after the caller has the handle.
ServiceDiscoveryBackend::Handle MulticastBackend::browse(const std::string& type, const std::string& domain,
                                                         std::shared_ptr<BrowseListener> listener) {
    const Handle h = next_++;
    auto b = std::make_unique<Browse>();
    b->owner = this;
    b->handle = h;
    b->listener = std::move(listener);
    Browse& ref = *b;
    // Stored before Avahi sees the record, so that the handle can be found by whatever the browser
    // sets off.
    browses_[h] = std::move(b);
    ref.browser = avahi_s_service_browser_new(server_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                              withoutFinalDot(type).c_str(), withoutFinalDot(domain).c_str(),
                                              static_cast<AvahiLookupFlags>(0), browseCallback, &ref);
    if (!ref.browser) {
        ref.queued.push_back(Event{Event::Failed, {}});
        scheduleFlush(ref);
    }
    return h;
}

// Frees the Avahi browser before the record its callback points to. Events still queued go with
// the record, and a flush already posted finds no handle and does nothing. An unknown handle is
// ignored.
void MulticastBackend::stopBrowse(Handle handle) {
    auto it = browses_.find(handle);
    if (it == browses_.end()) return;
    if (it->second->browser) avahi_s_service_browser_free(it->second->browser);
    browses_.erase(it);
}

// Turns Avahi's reports, one for each interface and protocol, into one Found and one Removed for a
// service. Seen on interface 2 over IPv4 and then IPv6, it is queued as Found once; losing IPv4
// queues nothing, and losing IPv6 as well queues Removed.
void MulticastBackend::browseCallback(AvahiSServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                                      AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                                      AvahiLookupResultFlags, void* userdata) {
    auto& b = *static_cast<Browse*>(userdata);
    switch (event) {
        case AVAHI_BROWSER_NEW:
        case AVAHI_BROWSER_REMOVE: {
            if (!name || !type || !domain) return;
            // Type and domain are brought to canonical form, so that different spellings of them
            // share one entry in seen.
            Key key{name, canonicalServiceType(type), canonicalServiceDomain(domain)};
            if (std::get<1>(key).empty() || std::get<2>(key).empty()) return;
            const std::pair<int, int> where{interface, protocol};
            if (event == AVAHI_BROWSER_NEW) {
                auto& places = b.seen[key];
                // The size is 1 only after the first place went in. A repeated report of the same
                // place fails the insert and queues nothing.
                if (places.insert(where).second && places.size() == 1) b.queued.push_back(Event{Event::Found, key});
            } else {
                auto it = b.seen.find(key);
                // A removal for a service or place that was never recorded changes nothing.
                if (it == b.seen.end() || it->second.erase(where) == 0) return;
                if (!it->second.empty()) return;
                b.seen.erase(it);
                b.queued.push_back(Event{Event::Removed, key});
            }
            break;
        }
        case AVAHI_BROWSER_FAILURE:
            b.queued.push_back(Event{Event::Failed, {}});
            break;
        case AVAHI_BROWSER_ALL_FOR_NOW:
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
            break;
    }
    // Whatever one pass of the loop brought goes out as one batch.
    b.owner->scheduleFlush(b);
}

// Posts at most one flush at a time, and none when nothing is queued, as after an ALL_FOR_NOW
// event with no news before it.
void MulticastBackend::scheduleFlush(Browse& b) {
    if (b.flushScheduled || b.queued.empty()) return;
    b.flushScheduled = true;
    RunLoop::main().perform([this, alive = std::weak_ptr<int>(alive_), h = b.handle] {
        if (alive.lock()) flush(h);
    });
}

// Hands the queued events to the listener in order of arrival. The queue is moved out first, so
// events that arrive during the calls wait for a flush of their own.
void MulticastBackend::flush(Handle handle) {
    auto it = browses_.find(handle);
    if (it == browses_.end()) return;
    Browse& b = *it->second;
    b.flushScheduled = false;
    std::vector<Event> events = std::move(b.queued);
    b.queued.clear();
    // The listener may stop this browse from inside a call, which destroys b; this copy keeps the
    // listener alive until the loop is done.
    auto listener = b.listener;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!browses_.count(handle)) return;  // stopped by the listener
        const auto& [name, type, domain] = events[i].key;
        // With three events the listener is told true, true, false: the last one closes the batch.
        const bool more = i + 1 < events.size();
        switch (events[i].kind) {
            case Event::Found:
                listener->serviceFound(name, type, domain, more);
                break;
            case Event::Removed:
                listener->serviceRemoved(name, type, domain, more);
                break;
            case Event::Failed:
                // The browse is over before its listener hears of the failure, so the listener can
                // start a new one straight away. Events queued after the failure are dropped.
                stopBrowse(handle);
                listener->browseFailed(kNetServicesUnknownError);
                return;
        }
    }
}

// The names are kept in the record because the question may be asked several times:
// resolveCallback starts a new resolver from them after each Avahi time-out.
ServiceDiscoveryBackend::Handle MulticastBackend::resolve(const std::string& name, const std::string& type,
                                                          const std::string& domain,
                                                          std::shared_ptr<ResolveListener> listener) {
    const Handle h = next_++;
    auto r = std::make_unique<Resolve>();
    r->owner = this;
    r->handle = h;
    r->listener = std::move(listener);
    r->name = name;
    r->type = withoutFinalDot(type);
    r->domain = withoutFinalDot(domain);
    Resolve& ref = *r;
    resolves_[h] = std::move(r);
    // As with browse, the failure is reported later, once the caller holds the handle.
    if (!startResolver(ref)) failResolveLater(h, kNetServicesBadArgumentError);
    return h;
}

// Used for the first question and for each repeat. The caller must have freed any earlier
// resolver, since the pointer is overwritten here; on false it is left null.
bool MulticastBackend::startResolver(Resolve& r) {
    // IPv4 addresses: what the devices are reached at.
    r.resolver = avahi_s_service_resolver_new(server_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, r.name.c_str(),
                                              r.type.c_str(), r.domain.c_str(), AVAHI_PROTO_INET,
                                              static_cast<AvahiLookupFlags>(0), resolveCallback, &r);
    return r.resolver != nullptr;
}

// Frees the resolver before the record its callback points to. Deferred work for this handle then
// finds nothing, so the listener hears no more of it.
void MulticastBackend::stopResolve(Handle handle) {
    auto it = resolves_.find(handle);
    if (it == resolves_.end()) return;
    if (it->second->resolver) avahi_s_service_resolver_free(it->second->resolver);
    resolves_.erase(it);
}

// Nothing is reported if the resolution was stopped, or the back-end destroyed, before the loop
// came round.
void MulticastBackend::failResolveLater(Handle handle, long code) {
    RunLoop::main().perform([this, alive = std::weak_ptr<int>(alive_), handle, code] {
        if (!alive.lock()) return;
        auto it = resolves_.find(handle);
        if (it == resolves_.end()) return;
        // Copied out because stopResolve destroys the record that holds it.
        auto listener = it->second->listener;
        stopResolve(handle);
        listener->resolveFailed(code);
    });
}

// Takes the first answer and ends the resolution; a time-out asks again and any other error fails
// it. Both ways go through the loop, because the resolver must not be freed while Avahi is still
// inside its callback.
void MulticastBackend::resolveCallback(AvahiSServiceResolver*, AvahiIfIndex interface, AvahiProtocol,
                                       AvahiResolverEvent event, const char*, const char*, const char*,
                                       const char* hostName, const AvahiAddress* address, uint16_t port,
                                       AvahiStringList* txt, AvahiLookupResultFlags, void* userdata) {
    auto& r = *static_cast<Resolve*>(userdata);
    MulticastBackend* self = r.owner;
    const Handle h = r.handle;
    if (r.answered) return;
    if (event != AVAHI_RESOLVER_FOUND) {
        // Avahi gives up after a few seconds; the service's own time-out is
        // the caller's, so ask again until that ends the wait.
        const int code = avahi_server_errno(self->server_);
        // The error code is read before this work is posted: it belongs to the server, and a later
        // call could change it.
        RunLoop::main().perform([self, alive = std::weak_ptr<int>(self->alive_), h, code] {
            if (!alive.lock()) return;
            auto it = self->resolves_.find(h);
            if (it == self->resolves_.end()) return;
            Resolve& again = *it->second;
            if (again.resolver) avahi_s_service_resolver_free(again.resolver);
            again.resolver = nullptr;
            // Cleared before the new resolver starts, or its answer would be ignored.
            again.answered = false;
            // Only a time-out is worth another question. Any other error, or a resolver that
            // cannot be created, ends the resolution as not found.
            if (code != AVAHI_ERR_TIMEOUT || !self->startResolver(again)) {
                auto listener = again.listener;
                self->stopResolve(h);
                listener->resolveFailed(kNetServicesNotFoundError);
            }
        });
        // Keeps out further events of the old resolver, which stays allocated until the posted
        // work replaces it.
        r.answered = true;
        return;
    }
    ResolvedService result;
    // The final dot makes the name fully qualified: "printer.local" is reported as
    // "printer.local.".
    if (hostName) result.hostName = std::string(hostName) + ".";
    result.port = port;
    // An address is passed on as the raw bytes of a socket address. Avahi's address is already in
    // network byte order and is copied as it is, while the port comes in host order and needs
    // htons.
    if (address && address->proto == AVAHI_PROTO_INET) {
        sockaddr_in v4{};
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        std::memcpy(&v4.sin_addr, &address->data.ipv4, sizeof v4.sin_addr);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v4);
        result.addresses.emplace_back(p, p + sizeof v4);
    } else if (address && address->proto == AVAHI_PROTO_INET6) {
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        std::memcpy(&v6.sin6_addr, &address->data.ipv6, sizeof v6.sin6_addr);
        // A link-local address means something only together with its interface, so the one the
        // answer came in on goes into the scope.
        if (IN6_IS_ADDR_LINKLOCAL(&v6.sin6_addr)) v6.sin6_scope_id = static_cast<uint32_t>(interface);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v6);
        result.addresses.emplace_back(p, p + sizeof v6);
    }
    // The record is written into a buffer of the greatest length allowed, then cut to the number
    // of bytes used.
    result.txtRecord.resize(kMaxTXTRecordLength);
    result.txtRecord.resize(avahi_string_list_serialize(txt, result.txtRecord.data(), result.txtRecord.size()));
    // A TXT record holds at least one string, so an empty one is a single zero length byte.
    if (result.txtRecord.empty()) result.txtRecord.push_back(0);
    r.answered = true;
    // The listener hears of it from the loop, not from inside Avahi.
    RunLoop::main().perform([self, alive = std::weak_ptr<int>(self->alive_), h, result = std::move(result)] {
        if (!alive.lock()) return;
        auto it = self->resolves_.find(h);
        if (it == self->resolves_.end()) return;
        auto listener = it->second->listener;
        // Stopped first, so the listener may resolve again, or drop its handle, from inside the
        // call.
        self->stopResolve(h);
        listener->resolved(result);
    });
}

// Unlike a resolution, this goes on after an answer: later records are reported too, until the
// caller stops it or it fails. The handle is never 0 here; a lookup that cannot start reports its
// failure from the loop.
ServiceDiscoveryBackend::Handle MulticastBackend::lookUpHostName(const std::string& name,
                                                                 std::shared_ptr<HostNameListener> listener) {
    const Handle h = next_++;
    auto l = std::make_unique<HostLookup>();
    l->owner = this;
    l->handle = h;
    l->listener = std::move(listener);
    HostLookup& ref = *l;
    hostLookups_[h] = std::move(l);
    // The host's A records, the question a resolution asks after the service's.
    AvahiKey* key = avahi_key_new(withoutFinalDot(name).c_str(), AVAHI_DNS_CLASS_IN, AVAHI_DNS_TYPE_A);
    if (key) {
        ref.browser = avahi_s_record_browser_new(server_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, key,
                                                 AVAHI_LOOKUP_USE_MULTICAST, hostRecordCallback, &ref);
        // The browser holds a reference of its own to the key, so this one can go whether or not
        // the browser was created.
        avahi_key_unref(key);
    }
    // Covers both a name Avahi made no key of and a browser it refused.
    if (!ref.browser) {
        ref.failed = true;
        ref.flushScheduled = true;
        RunLoop::main().perform([this, alive = std::weak_ptr<int>(alive_), h] {
            if (alive.lock()) flushHostLookup(h);
        });
    }
    return h;
}

// Frees the browser before the record its callback points to; a flush already posted then finds
// nothing to do.
void MulticastBackend::stopHostNameLookup(Handle handle) {
    auto it = hostLookups_.find(handle);
    if (it == hostLookups_.end()) return;
    if (it->second->browser) avahi_s_record_browser_free(it->second->browser);
    hostLookups_.erase(it);
}

// Collects IPv4 addresses and failures for one flush. Records going away and the end-of-batch
// events are ignored, since a lookup wants only an address to use. The same address seen on two
// interfaces is queued twice; the listener sorts that out.
void MulticastBackend::hostRecordCallback(AvahiSRecordBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event,
                                          AvahiRecord* record, AvahiLookupResultFlags, void* userdata) {
    auto& l = *static_cast<HostLookup*>(userdata);
    if (event == AVAHI_BROWSER_FAILURE) {
        l.failed = true;
    } else if (event == AVAHI_BROWSER_NEW && record && record->key && record->key->type == AVAHI_DNS_TYPE_A &&
               record->key->clazz == AVAHI_DNS_CLASS_IN) {
        char text[INET_ADDRSTRLEN] = {};
        if (!::inet_ntop(AF_INET, &record->data.a.address.address, text, sizeof text)) return;
        l.queued.emplace_back(text, record->ttl);
    } else {
        return;
    }
    // A flush already posted will pick up what was just added.
    if (l.flushScheduled) return;
    l.flushScheduled = true;
    MulticastBackend* self = l.owner;
    RunLoop::main().perform([self, alive = std::weak_ptr<int>(self->alive_), h = l.handle] {
        if (alive.lock()) self->flushHostLookup(h);
    });
}

// Reports the addresses before any failure, so an answer that came in the same pass is not lost.
void MulticastBackend::flushHostLookup(Handle handle) {
    auto it = hostLookups_.find(handle);
    if (it == hostLookups_.end()) return;
    HostLookup& l = *it->second;
    l.flushScheduled = false;
    auto listener = l.listener;
    auto found = std::move(l.queued);
    l.queued.clear();
    // Copied before the listener is called, because it may stop the lookup in hostNameFound and so
    // destroy l.
    const bool failed = l.failed;
    if (!found.empty()) listener->hostNameFound(found);
    // A lookup the listener has just stopped gets no failure call.
    if (!failed || !hostLookups_.count(handle)) return;
    stopHostNameLookup(handle);
    listener->hostNameLookupFailed();
}

}  // namespace

// Creates and starts the back-end, to be called on the main thread. The last reference may be
// dropped on any thread, as the deleter then leaves the deletion to the main loop.
std::shared_ptr<ServiceDiscoveryBackend> makeMulticastServiceDiscovery(const MulticastDiscoveryOptions& options,
                                                                       ErrorPtr* error) {
    auto* backend = new MulticastBackend;
    // Avahi's objects belong to the main thread: so does their end.
    std::shared_ptr<MulticastBackend> shared(backend, [](MulticastBackend* b) {
        if (RunLoop::isMainThread()) {
            delete b;
        } else {
            RunLoop::main().perform([b] { delete b; });
        }
    });
    // Returning null drops the only reference, so the deleter clears up the half-started back-end.
    if (!backend->start(options, error)) return nullptr;
    return shared;
}

}  // namespace pf
