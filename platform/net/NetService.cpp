/*
 * Resolves a named DNS-SD service through the discovery back-end and converts TXT records between
 * bytes and dictionaries. Public commands go to the main thread, where startResolve makes one
 * Resolution, asks the back-end and may arm a timer. The answer, the time-out and a stop compete
 * for resolution_: the first empties it, and generation numbers keep a late one from touching a
 * newer resolution. Results are stored under mutex_, which the accessors share, and the delegate
 * is called with that lock released.
 */
#include "platform/net/NetService.h"

#include <cmath>
#include <utility>

#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/net/ServiceDiscovery.h"

namespace pf {

namespace {

// Runs a command on the main thread: at once there, else queued to it in order.
void onMain(std::function<void()> command) {
    if (RunLoop::isMainThread()) {
        command();
    } else {
        RunLoop::main().perform(std::move(command));
    }
}

// Both TXT functions use this test, so a key byte that one writes is one the other accepts.
bool isKeyByte(std::uint8_t b) {
    return b >= 0x20 && b <= 0x7e && b != '=';
}

char lower(std::uint8_t b) {
    return static_cast<char>((b >= 'A' && b <= 'Z') ? b - 'A' + 'a' : b);
}

}  // namespace

Dictionary netServicesErrorDictionary(long code) {
    return Dictionary{{kNetServicesErrorCode, Value(code)},
                      {kNetServicesErrorDomain, Value(kNetServicesStreamErrorDomain)}};
}

// One resolution under way: its back-end request and its time-out.
struct NetService::Resolution {
    std::uint64_t generation = 0;
    // Kept with the handle so that a stop goes to the same back-end object that issued it.
    std::shared_ptr<ServiceDiscoveryBackend> backend;
    ServiceDiscoveryBackend::Handle handle = 0;
    std::shared_ptr<Timer> timer;
};

namespace {

// Only kTimedOut leaves a back-end request still to be stopped, so it is kept apart from kFailed.
enum Outcome { kResolved, kFailed, kTimedOut };

}  // namespace

// Defined only here, so other code cannot make one and must go through create, although
// make_shared needs a public constructor. Instances are thus owned by a shared_ptr, which
// weak_from_this relies on.
struct NetService::Private {};

std::shared_ptr<NetService> NetService::create(std::string domain, std::string type, std::string name) {
    return std::make_shared<NetService>(Private{}, std::move(domain), std::move(type), std::move(name));
}

NetService::NetService(const Private&, std::string domain, std::string type, std::string name)
    : domain_(std::move(domain)), type_(std::move(type)), name_(std::move(name)) {}

NetService::~NetService() {
    if (!resolution_) return;
    if (resolution_->timer) resolution_->timer->invalidate();
    auto backend = resolution_->backend;
    auto handle = resolution_->handle;
    // The last reference may go on any thread. The command holds copies because this object is
    // gone by the time a queued command runs.
    onMain([backend, handle] { backend->stopResolve(handle); });
}

std::optional<std::string> NetService::hostName() const {
    std::lock_guard lock(mutex_);
    return hostName_;
}

long NetService::port() const {
    std::lock_guard lock(mutex_);
    return port_;
}

std::vector<Data> NetService::addresses() const {
    std::lock_guard lock(mutex_);
    return addresses_;
}

std::optional<Data> NetService::TXTRecordData() const {
    std::lock_guard lock(mutex_);
    return txtRecord_;
}

std::shared_ptr<NetServiceDelegate> NetService::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void NetService::setDelegate(const std::shared_ptr<NetServiceDelegate>& delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate;
}

bool NetService::isResolving() const {
    std::lock_guard lock(mutex_);
    return resolving_;
}

void NetService::resolveWithTimeout(TimeInterval timeout) {
    onMain([weak = weak_from_this(), timeout] {
        if (auto self = weak.lock()) self->startResolve(timeout);
    });
}

void NetService::stop() {
    onMain([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->stopOnMain();
    });
}

namespace {

// Hands a back-end's answer to the service it is for, if that still waits for it.
class ResolveRelay final : public ServiceDiscoveryBackend::ResolveListener {
public:
    ResolveRelay(std::weak_ptr<NetService> service, std::uint64_t generation,
                 std::function<void(NetService&, std::uint64_t, const ResolvedService*, long)> done)
        : service_(std::move(service)), generation_(generation), done_(std::move(done)) {}
    void resolved(const ResolvedService& result) override {
        if (auto s = service_.lock()) done_(*s, generation_, &result, 0);
    }
    void resolveFailed(long code) override {
        if (auto s = service_.lock()) done_(*s, generation_, nullptr, code);
    }

private:
    std::weak_ptr<NetService> service_;
    std::uint64_t generation_;
    // Made in startResolve, a member function, so it may call the private finishResolution, which
    // this class cannot.
    std::function<void(NetService&, std::uint64_t, const ResolvedService*, long)> done_;
};

}  // namespace

void NetService::startResolve(TimeInterval timeout) {
    auto weak = weak_from_this();
    // Queues the call even on the main thread, so these notices do not reach the delegate from
    // inside resolveWithTimeout. The delegate is looked up when the call runs, not when it is
    // queued.
    auto tell = [weak](std::function<void(NetServiceDelegate&, NetService&)> call) {
        RunLoop::main().perform([weak, call = std::move(call)] {
            auto self = weak.lock();
            if (!self) return;
            if (auto d = self->delegate()) call(*d, *self);
        });
    };
    if (resolution_) {
        tell([](NetServiceDelegate& d, NetService& s) {
            d.didNotResolve(s, netServicesErrorDictionary(kNetServicesActivityInProgress));
        });
        return;
    }
    const std::string type = canonicalServiceType(type_);
    const std::string domain = canonicalServiceDomain(domain_);
    if (name_.empty() || type.empty() || domain.empty()) {
        tell([](NetServiceDelegate& d, NetService& s) {
            d.didNotResolve(s, netServicesErrorDictionary(kNetServicesBadArgumentError));
        });
        return;
    }
    auto r = std::make_shared<Resolution>();
    r->generation = ++generation_;
    r->backend = serviceDiscoveryBackend();
    resolution_ = r;
    {
        // Other threads read resolving_, while resolution_ belongs to the main thread, so the
        // state is mirrored here under the lock.
        std::lock_guard lock(mutex_);
        resolving_ = true;
    }
    tell([](NetServiceDelegate& d, NetService& s) { d.willResolve(s); });
    auto relay = std::make_shared<ResolveRelay>(
        weak, r->generation, [](NetService& s, std::uint64_t generation, const ResolvedService* result, long code) {
            s.finishResolution(generation, result ? kResolved : kFailed, code, result);
        });
    r->handle = r->backend->resolve(name_, type, domain, relay);
    // A timeout of 5 arms a one-shot timer; 0, -1, infinity or NaN leaves the timer null, which is
    // why its users test it first.
    if (std::isfinite(timeout) && timeout > 0) {
        r->timer = Timer::create(timeout, false, [weak, generation = r->generation](Timer&) {
            if (auto self = weak.lock())
                self->finishResolution(generation, kTimedOut, kNetServicesTimeoutError, nullptr);
        });
        RunLoop::main().addTimer(r->timer, RunLoop::kCommonModes);
    }
}

void NetService::finishResolution(std::uint64_t generation, int outcome, long code, const ResolvedService* result) {
    // If resolution 1 is stopped and 2 begins, a late answer carrying 1 does not match and is
    // dropped.
    if (!resolution_ || resolution_->generation != generation) return;
    // Emptied before the delegate is called, so a callback can start a new resolution without
    // being refused as already in progress.
    auto r = std::move(resolution_);
    if (r->timer) r->timer->invalidate();
    // The back-end's request ended with its answer; a time-out ends it here.
    if (outcome == kTimedOut) r->backend->stopResolve(r->handle);
    {
        std::lock_guard lock(mutex_);
        resolving_ = false;
        // A failure or time-out leaves the values of an earlier successful resolution in place.
        if (result) {
            hostName_ = result->hostName;
            port_ = result->port;
            addresses_ = result->addresses;
            txtRecord_ = result->txtRecord;
        }
    }
    // delegate() locks mutex_, which is not recursive, so the block above must have released it
    // first.
    auto d = delegate();
    if (!d) return;
    if (outcome == kResolved) {
        d->didResolveAddress(*this);
    } else {
        d->didNotResolve(*this, netServicesErrorDictionary(code));
    }
}

void NetService::stopOnMain() {
    if (!resolution_) return;
    // From here a late answer or timer finds no resolution and does nothing. isResolving turns
    // false before the queued didStop runs.
    auto r = std::move(resolution_);
    if (r->timer) r->timer->invalidate();
    r->backend->stopResolve(r->handle);
    {
        std::lock_guard lock(mutex_);
        resolving_ = false;
    }
    RunLoop::main().perform([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate()) d->didStop(*self);
    });
}

// Walks the record as length byte plus that many bytes. For 03 'a' '=' 'b', length is 3, keyLength
// is 1 and the value is "b". A skipped string costs only itself, since i has already moved past
// it.
Dictionary NetService::dictionaryFromTXTRecordData(const Data& txtData) {
    Dictionary out;
    if (txtData.size() > kMaxTXTRecordLength) return out;
    std::vector<std::string> seen;  // lower-case keys
    std::size_t i = 0;
    while (i < txtData.size()) {
        const std::size_t length = txtData[i++];
        // i is at most size() here, so the subtraction cannot wrap. Entries read before the break
        // are kept.
        if (length > txtData.size() - i) break;  // runs past the end
        const std::uint8_t* s = txtData.data() + i;
        i += length;
        std::size_t keyLength = 0;
        while (keyLength < length && s[keyLength] != '=') ++keyLength;
        if (keyLength == 0) continue;
        bool printable = true;
        std::string key, folded;
        for (std::size_t k = 0; k < keyLength; ++k) {
            if (!isKeyByte(s[k])) printable = false;
            key += static_cast<char>(s[k]);
            folded += lower(s[k]);
        }
        if (!printable) continue;
        bool duplicate = false;
        // The first one wins: "A=1" then "a=2" leaves the key "A" with value "1".
        for (const auto& f : seen) duplicate = duplicate || f == folded;
        if (duplicate) continue;
        seen.push_back(std::move(folded));
        // Without "=", value equals s + length and the range is empty. Later "=" bytes belong to
        // the value: "a=b=c" gives "b=c".
        const std::uint8_t* value = s + keyLength + (keyLength < length ? 1 : 0);
        out.set(std::move(key), Value(Data(value, s + length)));
    }
    return out;
}

std::optional<Data> NetService::dataFromTXTRecordDictionary(const Dictionary& txtDictionary) {
    Data out;
    for (const auto& [key, value] : txtDictionary) {
        if (key.empty()) return std::nullopt;
        for (char c : key)
            if (!isKeyByte(static_cast<std::uint8_t>(c))) return std::nullopt;
        Data bytes;
        if (const Data* d = value.data()) {
            bytes = *d;
        } else if (const std::string* text = value.string()) {
            bytes.assign(text->begin(), text->end());
        } else {
            return std::nullopt;
        }
        // Key "a" with value "bc" gives 1 + 1 + 2 = 4, stored as five bytes with the prefix.
        const std::size_t length = key.size() + 1 + bytes.size();
        // The length must fit its one-byte prefix, so the cast below loses nothing. The added 1
        // counts that prefix towards the record limit.
        if (length > 255 || out.size() + 1 + length > kMaxTXTRecordLength) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), key.begin(), key.end());
        out.push_back('=');
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    // An entry takes at least three bytes, so only an empty dictionary gets here with no output.
    // The zero byte reads back as an empty dictionary.
    if (out.empty()) out.push_back(0);
    return out;
}

std::string NetService::description() const {
    // Type and domain are joined as given to create, so "_http._tcp." and "local." print as
    // "_http._tcp.local.".
    return format("<NSNetService %@ %@%@>", name_, type_, domain_);
}

}  // namespace pf
