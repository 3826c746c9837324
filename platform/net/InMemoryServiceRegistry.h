#pragma once

// A service-discovery back-end for tests: services announced and removed by
// the test, reported to the browsers of their type and domain, and resolved
// as each announcement says (answered, failed, answered without addresses,
// or never), after a delay on the current Clock (the manual clock in tests).
// A service that was never announced, or was removed, is never answered, as
// on the network: the resolving service's time-out ends the wait.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/net/ServiceDiscovery.h"

namespace pf {

class InMemoryServiceRegistry final : public ServiceDiscoveryBackend,
                                      public std::enable_shared_from_this<InMemoryServiceRegistry> {
public:
    enum class ResolveOutcome {
        Answer,       ///< host name, port, addresses and TXT record
        NoAddresses,  ///< host name, port and TXT record, but no address
        Fail,         ///< kNetServicesNotFoundError
        Never,        ///< no answer: the service's time-out decides
    };

    struct Announcement {
        std::string name;
        std::string type = "_pelloran_info._tcp.";
        std::string domain = "local.";
        std::string hostName;  ///< empty: the name's letters and digits, then ".local."
        long port = 80;
        /// IPv4 or IPv6 texts; each becomes a socket address with the port.
        std::vector<std::string> addresses = {"127.0.0.1"};
        Data txtRecord = {0};
        ResolveOutcome outcome = ResolveOutcome::Answer;
        /// Seconds from a resolve to its answer (or failure).
        TimeInterval resolveDelay = 0;

        /// `txtRecord` from keys and string values (see NetService::dataFromTXTRecordDictionary).
        Announcement& withTXT(const Dictionary& txt);
    };

    static std::shared_ptr<InMemoryServiceRegistry> create();
    /// A new registry, installed as the process's back-end.
    static std::shared_ptr<InMemoryServiceRegistry> install();

    /// Adds (or replaces: same name, type and domain) services; the browsers of
    /// their type and domain hear of them in one batch (moreComing on all but
    /// the last) when the main loop next runs. A replaced service is not found
    /// again; its next resolution answers with the new values.
    void announce(const Announcement& announcement);
    void announce(const std::vector<Announcement>& batch);
    /// The same, `delay` seconds from now on the current Clock.
    void announce(const std::vector<Announcement>& batch, TimeInterval delay);
    /// Removes a service; its browsers hear of it. False when it was not announced.
    bool remove(const std::string& name, const std::string& type = "_pelloran_info._tcp.",
                const std::string& domain = "local.");
    /// Removes every service.
    void removeAll();
    /// The services announced now.
    std::vector<Announcement> announcements() const;
    /// Announcements as a text another process reads back (JSON); what cannot be read gives none.
    static std::string textOfAnnouncements(const std::vector<Announcement>& announcements);
    static std::vector<Announcement> announcementsOfText(const std::string& text);
    /// The next `count` browses fail at once with `code`.
    void failNextBrowses(long code = kDefaultBrowseFailure, int count = 1);
    static constexpr long kDefaultBrowseFailure = -72000;

    /// Browses and resolutions running now, for tests that check nothing is left behind.
    std::size_t activeBrowses() const;
    std::size_t activeResolves() const;
    /// Resolutions started so far.
    std::size_t resolveCount() const;

    Handle browse(const std::string& type, const std::string& domain,
                  std::shared_ptr<BrowseListener> listener) override;
    void stopBrowse(Handle handle) override;
    Handle resolve(const std::string& name, const std::string& type, const std::string& domain,
                   std::shared_ptr<ResolveListener> listener) override;
    void stopResolve(Handle handle) override;

    struct Private;
    explicit InMemoryServiceRegistry(const Private&);

private:
    struct Key {
        std::string name, type, domain;
        auto operator<=>(const Key&) const = default;
    };
    struct Browse {
        std::string type, domain;
        std::shared_ptr<BrowseListener> listener;
    };
    struct Event {
        bool found;
        Key key;
    };

    static Key keyOf(const std::string& name, const std::string& type, const std::string& domain);
    void deliver(std::vector<Event> events, std::optional<Handle> onlyTo);
    void answer(Handle handle);

    mutable std::mutex mutex_;
    std::map<Key, Announcement> services_;
    std::map<Handle, Browse> browses_;
    std::map<Handle, std::shared_ptr<ResolveListener>> resolves_;
    std::map<Handle, Key> resolveKeys_;
    Handle nextHandle_ = 1;
    std::size_t resolveCount_ = 0;
    int failingBrowses_ = 0;
    long browseFailure_ = kDefaultBrowseFailure;
};

}  // namespace pf
