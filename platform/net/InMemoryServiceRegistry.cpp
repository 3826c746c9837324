/*
 * Plays the part of a service discovery backend from a table of announced services instead of a
 * network. Announcing and removing change the table and pass events to deliver, which reports them
 * to matching browses; resolve looks a service up and lets answer report it later. Listeners are
 * called from tasks on the main run loop, with mutex_ released so that they may call back into the
 * registry. The mutex guards the tables and counters, and tasks look their handle up again when
 * they run, so a stopped browse or resolve hears nothing more.
 */
#include "platform/net/InMemoryServiceRegistry.h"

#include <utility>

#include "platform/foundation/Base64.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/NetService.h"

namespace pf {

// The type is defined only here, so only this code can make the constructor's argument. The
// constructor can thus be open to make_shared while instances come from create, and weak_from_this
// has the shared owner it needs.
struct InMemoryServiceRegistry::Private {};

InMemoryServiceRegistry::Announcement& InMemoryServiceRegistry::Announcement::withTXT(const Dictionary& txt) {
    // When the dictionary cannot be encoded, the record is a single zero byte, the DNS-SD form of
    // an empty TXT record.
    txtRecord = NetService::dataFromTXTRecordDictionary(txt).value_or(Data{0});
    return *this;
}

std::shared_ptr<InMemoryServiceRegistry> InMemoryServiceRegistry::create() {
    return std::make_shared<InMemoryServiceRegistry>(Private{});
}

std::shared_ptr<InMemoryServiceRegistry> InMemoryServiceRegistry::install() {
    auto registry = create();
    // The caller gets the same object that is now the backend, so what it announces reaches the
    // browses started through that backend.
    setServiceDiscoveryBackend(registry);
    return registry;
}

InMemoryServiceRegistry::InMemoryServiceRegistry(const Private&) {}

// Type and domain are made canonical and the name is kept as it is, so different spellings of one
// type or domain lead to the same entry.
InMemoryServiceRegistry::Key InMemoryServiceRegistry::keyOf(const std::string& name, const std::string& type,
                                                            const std::string& domain) {
    return Key{name, canonicalServiceType(type), canonicalServiceDomain(domain)};
}

void InMemoryServiceRegistry::announce(const Announcement& announcement) {
    announce(std::vector<Announcement>{announcement});
}

// Announcing a known key replaces its data without an event. The same new key twice in one batch
// therefore gives one event, and the later data stays.
void InMemoryServiceRegistry::announce(const std::vector<Announcement>& batch) {
    std::vector<Event> events;
    {
        std::lock_guard lock(mutex_);
        for (const auto& a : batch) {
            Key key = keyOf(a.name, a.type, a.domain);
            const bool known = services_.count(key) > 0;
            services_[key] = a;
            if (!known) events.push_back(Event{true, std::move(key)});
        }
    }
    // deliver locks mutex_ itself, so it is called after the lock's scope has ended; remove and
    // removeAll do the same.
    deliver(std::move(events), std::nullopt);
}

void InMemoryServiceRegistry::announce(const std::vector<Announcement>& batch, TimeInterval delay) {
    // The task owns a copy of the batch but only a weak reference to the registry: if that is gone
    // by then, nothing is announced.
    RunLoop::main().after(delay, this, [weak = weak_from_this(), batch] {
        if (auto self = weak.lock()) self->announce(batch);
    });
}

bool InMemoryServiceRegistry::remove(const std::string& name, const std::string& type, const std::string& domain) {
    Key key = keyOf(name, type, domain);
    {
        std::lock_guard lock(mutex_);
        // An unknown service gives false and no event. A resolve already waiting for a removed
        // service is not told; answer stays silent for it.
        if (services_.erase(key) == 0) return false;
    }
    deliver({Event{false, std::move(key)}}, std::nullopt);
    return true;
}

void InMemoryServiceRegistry::removeAll() {
    std::vector<Event> events;
    {
        std::lock_guard lock(mutex_);
        // The events copy the keys, so they must be built before the table is cleared.
        for (const auto& [key, a] : services_) events.push_back(Event{false, key});
        services_.clear();
    }
    deliver(std::move(events), std::nullopt);
}

// With a count of 2, the next two browse calls fail with the code and the third works. A later
// call replaces both the count and the code.
void InMemoryServiceRegistry::failNextBrowses(long code, int count) {
    std::lock_guard lock(mutex_);
    failingBrowses_ = count;
    browseFailure_ = code;
}

std::size_t InMemoryServiceRegistry::activeBrowses() const {
    std::lock_guard lock(mutex_);
    // A browse that is going to fail counts until its failure is reported.
    return browses_.size();
}

std::size_t InMemoryServiceRegistry::activeResolves() const {
    std::lock_guard lock(mutex_);
    // A resolve without an answer counts until stopResolve, even when no such service exists.
    return resolves_.size();
}

std::size_t InMemoryServiceRegistry::resolveCount() const {
    std::lock_guard lock(mutex_);
    // Counts the resolve calls made so far; stopping or answering one does not lower it.
    return resolveCount_;
}

// Events go, on the main loop, to the browses that ran when they happened
// (or to one new browse), each browse's share as one batch.
void InMemoryServiceRegistry::deliver(std::vector<Event> events, std::optional<Handle> onlyTo) {
    if (events.empty()) return;
    std::vector<Handle> targets;
    {
        // The targets are chosen now, not when the task runs. A browse started in between is left
        // out, as it reports the services already present from its own snapshot.
        std::lock_guard lock(mutex_);
        if (onlyTo) {
            targets.push_back(*onlyTo);
        } else {
            for (const auto& [h, b] : browses_) targets.push_back(h);
        }
    }
    if (targets.empty()) return;
    RunLoop::main().perform([weak = weak_from_this(), events = std::move(events), targets = std::move(targets)] {
        auto self = weak.lock();
        if (!self) return;
        for (Handle h : targets) {
            // These pointers lead into the events the task owns, which outlive the loop.
            std::vector<const Event*> mine;
            {
                std::lock_guard lock(self->mutex_);
                auto it = self->browses_.find(h);
                if (it == self->browses_.end()) continue;
                for (const auto& e : events)
                    if (e.key.type == it->second.type && e.key.domain == it->second.domain) mine.push_back(&e);
            }
            // The browse is looked up before each call because the previous one may have stopped
            // it. The copied pointer keeps the listener alive even if it stops its own browse
            // while being called.
            for (std::size_t i = 0; i < mine.size(); ++i) {
                std::shared_ptr<BrowseListener> listener;
                {
                    std::lock_guard lock(self->mutex_);
                    auto it = self->browses_.find(h);
                    if (it == self->browses_.end()) break;  // stopped by the listener
                    listener = it->second.listener;
                }
                const Key& k = mine[i]->key;
                // Tells the listener whether its batch goes on: for three matching events it is
                // true, true, false.
                const bool more = i + 1 < mine.size();
                if (mine[i]->found) {
                    listener->serviceFound(k.name, k.type, k.domain, more);
                } else {
                    listener->serviceRemoved(k.name, k.type, k.domain, more);
                }
            }
        }
    });
}

// Registers the browse and takes the snapshot of present services under one lock, so a service
// announced right after is seen by deliver and none falls in between. Type and domain are compared
// as given with canonical keys, so callers pass the canonical forms.
ServiceDiscoveryBackend::Handle InMemoryServiceRegistry::browse(const std::string& type, const std::string& domain,
                                                                std::shared_ptr<BrowseListener> listener) {
    Handle h;
    std::vector<Event> present;
    bool fail = false;
    long code = 0;
    {
        std::lock_guard lock(mutex_);
        h = nextHandle_++;
        // A browse due to fail is stored too, so that stopBrowse can still cancel the report of
        // its failure.
        browses_[h] = Browse{type, domain, std::move(listener)};
        if (failingBrowses_ > 0) {
            --failingBrowses_;
            fail = true;
            code = browseFailure_;
        } else {
            for (const auto& [key, a] : services_)
                if (key.type == type && key.domain == domain) present.push_back(Event{true, key});
        }
    }
    if (fail) {
        RunLoop::main().perform([weak = weak_from_this(), h, code] {
            auto self = weak.lock();
            if (!self) return;
            std::shared_ptr<BrowseListener> listener;
            {
                std::lock_guard lock(self->mutex_);
                auto it = self->browses_.find(h);
                if (it == self->browses_.end()) return;
                listener = std::move(it->second.listener);
                // The entry goes before the listener is told: the browse is over, and stopBrowse
                // with its handle then does nothing.
                self->browses_.erase(it);
            }
            listener->browseFailed(code);
        });
    } else {
        // Goes to the new browse alone. With no service present deliver returns at once, and the
        // listener hears nothing yet.
        deliver(std::move(present), h);
    }
    return h;
}

void InMemoryServiceRegistry::stopBrowse(Handle handle) {
    std::shared_ptr<BrowseListener> dropped;  // released outside the lock
    std::lock_guard lock(mutex_);
    auto it = browses_.find(handle);
    if (it == browses_.end()) return;
    dropped = std::move(it->second.listener);
    browses_.erase(it);
}

// An answer is scheduled only if the service exists now and its outcome is not Never. Otherwise
// the resolve stays open until stopResolve; announcing the service later does not wake it.
ServiceDiscoveryBackend::Handle InMemoryServiceRegistry::resolve(const std::string& name, const std::string& type,
                                                                 const std::string& domain,
                                                                 std::shared_ptr<ResolveListener> listener) {
    Handle h;
    std::optional<TimeInterval> delay;
    {
        std::lock_guard lock(mutex_);
        h = nextHandle_++;
        ++resolveCount_;
        Key key = keyOf(name, type, domain);
        resolves_[h] = std::move(listener);
        auto it = services_.find(key);
        // The delay is fixed here, while the rest of the announcement is read when the answer is
        // due. A service announced anew meanwhile answers with its new data after the old delay.
        if (it != services_.end() && it->second.outcome != ResolveOutcome::Never) delay = it->second.resolveDelay;
        // resolves_ and resolveKeys_ hold the same handles and must be changed together.
        resolveKeys_[h] = std::move(key);
    }
    if (delay) {
        auto call = [weak = weak_from_this(), h] {
            if (auto self = weak.lock()) self->answer(h);
        };
        if (*delay > 0) {
            RunLoop::main().after(*delay, this, call);
        } else {
            // Even without a delay the answer is a task of its own, not a call from within
            // resolve.
            RunLoop::main().perform(call);
        }
    }
    return h;
}

void InMemoryServiceRegistry::stopResolve(Handle handle) {
    // Locals are destroyed in reverse order, so this one, declared before the lock, lets the
    // listener go after the mutex is released.
    std::shared_ptr<ResolveListener> dropped;
    std::lock_guard lock(mutex_);
    auto it = resolves_.find(handle);
    if (it == resolves_.end()) return;
    dropped = std::move(it->second);
    resolves_.erase(it);
    resolveKeys_.erase(handle);
}

// Takes the resolve out of both tables before calling its listener, so a resolve gets at most one
// answer. The announcement is copied because the table may change once the lock is released.
void InMemoryServiceRegistry::answer(Handle handle) {
    std::shared_ptr<ResolveListener> listener;
    Announcement a;
    {
        std::lock_guard lock(mutex_);
        auto it = resolves_.find(handle);
        if (it == resolves_.end()) return;
        auto service = services_.find(resolveKeys_[handle]);
        // Removed meanwhile, or told to stay silent: no answer.
        if (service == services_.end() || service->second.outcome == ResolveOutcome::Never) return;
        a = service->second;
        listener = std::move(it->second);
        resolves_.erase(it);
        resolveKeys_.erase(handle);
    }
    if (a.outcome == ResolveOutcome::Fail) {
        listener->resolveFailed(kNetServicesNotFoundError);
        return;
    }
    ResolvedService r;
    r.hostName = a.hostName;
    // Without a host name one is made from the ASCII letters, digits and hyphens of the service
    // name: "Living Room 2" gives "LivingRoom2.local.". A name with none of these gives
    // "device.local.".
    if (r.hostName.empty()) {
        for (char c : a.name)
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-') r.hostName += c;
        if (r.hostName.empty()) r.hostName = "device";
        r.hostName += ".local.";
    }
    r.port = a.port;
    r.txtRecord = a.txtRecord;
    // Any other outcome that gets here still resolves with host name, port and TXT record, but
    // without addresses. Address texts that cannot be converted are skipped.
    if (a.outcome == ResolveOutcome::Answer) {
        for (const auto& text : a.addresses)
            if (auto bytes = socketAddressData(text, static_cast<std::uint16_t>(a.port))) r.addresses.push_back(*bytes);
    }
    listener->resolved(r);
}

std::vector<InMemoryServiceRegistry::Announcement> InMemoryServiceRegistry::announcements() const {
    std::lock_guard lock(mutex_);
    std::vector<Announcement> out;
    for (const auto& [key, announcement] : services_) out.push_back(announcement);
    return out;
}

// Writes announcements as a JSON array that announcementsOfText reads back. The TXT record is
// binary, so it travels as Base64. Outcome and resolve delay are not written, so they return as
// defaults.
std::string InMemoryServiceRegistry::textOfAnnouncements(const std::vector<Announcement>& announcements) {
    Array list;
    for (const Announcement& a : announcements) {
        Array addresses;
        for (const auto& address : a.addresses) addresses.push_back(address);
        list.push_back(Dictionary{{"name", a.name},
                                  {"type", a.type},
                                  {"domain", a.domain},
                                  {"hostName", a.hostName},
                                  {"port", static_cast<long long>(a.port)},
                                  {"addresses", addresses},
                                  {"txt", Base64::encode(a.txtRecord)}});
    }
    return JSON::stringWithJSONObject(Value(list)).value_or("[]");
}

// Text that is not a JSON array gives an empty list; an unusable entry is skipped and the others
// are kept.
std::vector<InMemoryServiceRegistry::Announcement> InMemoryServiceRegistry::announcementsOfText(
    const std::string& text) {
    std::vector<Announcement> out;
    const Value parsed = JSON::JSONObjectWithString(text);
    const Array* list = parsed.array();
    if (!list) return out;
    for (const Value& entry : *list) {
        const Dictionary* d = entry.dictionary();
        if (!d || !(*d)["name"].isString() || !(*d)["port"].isNumber()) continue;
        Announcement a;
        a.name = (*d)["name"].stringValue();
        // A missing type or domain leaves the value a new Announcement starts with.
        if ((*d)["type"].isString()) a.type = (*d)["type"].stringValue();
        if ((*d)["domain"].isString()) a.domain = (*d)["domain"].stringValue();
        a.hostName = (*d)["hostName"].stringValue();
        a.port = static_cast<long>((*d)["port"].integerValue());
        // Ports 1 to 65535 are kept; 0 or 65536 drops the whole entry.
        if (a.port <= 0 || a.port > 65535) continue;
        // Removes the addresses a new Announcement may start with, so an entry that lists none
        // ends up with none.
        a.addresses.clear();
        if (const Array* addresses = (*d)["addresses"].array())
            for (const Value& address : *addresses)
                if (address.isString()) a.addresses.push_back(address.stringValue());
        // A TXT text that does not decode, or decodes to nothing, leaves the default record in
        // place.
        if (auto txt = Base64::decode((*d)["txt"].stringValue()); txt && !txt->empty()) a.txtRecord = *txt;
        out.push_back(std::move(a));
    }
    return out;
}

}  // namespace pf
