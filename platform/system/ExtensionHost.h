#pragma once

// The host side of an app extension, as the phone OS runs one: the extension
// is a program of its own, started on first call with one end of a socket
// pair (its descriptor 3, named by PELLORAN_EXTENSION_FD) and the host's
// settings: PELLORAN_HOME (whose app-group containers it shares), the
// keychain file and its key, and PELLORAN_BUNDLE for the extension's own
// bundle folder. Calls go over the socket (ExtensionChannel.h); several may
// be in flight, each waiting for the reply that names it. The host may stop
// or kill the process at any time; the next call starts a fresh one.

#include <sys/types.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace pf {

class ExtensionChannel;

/// The Wi-Fi network (its SSID) the host's phone is on, which the extension shares.
inline constexpr char kExtensionWiFiVariable[] = "PELLORAN_WIFI_SSID";
/// The services the phone's network announces (InMemoryServiceRegistry's text), which the extension finds too.
inline constexpr char kExtensionNetworkServicesVariable[] = "PELLORAN_NETWORK_SERVICES";

class ExtensionHost {
public:
    struct Configuration {
        std::string executable;
        std::string bundlePath;
        /// The keychain the extension shares; empty: PELLORAN_KEYCHAIN_FILE/KEY of the host.
        std::string keychainFile;
        std::string keychainKey;
        /// More variables for the child, over the host's own.
        std::map<std::string, std::string> environment;
        std::vector<std::string> arguments;
    };
    /// A reply: the result dictionary, or the error (the extension's, or the channel's).
    struct Reply {
        std::optional<Dictionary> result;
        ErrorPtr error;
    };

    /// How long a call waits for its reply by default, in seconds (real time).
    static constexpr TimeInterval kDefaultReplyBound = 120;

    explicit ExtensionHost(Configuration configuration);
    /// Kills a process still running.
    ~ExtensionHost();
    ExtensionHost(const ExtensionHost&) = delete;
    ExtensionHost& operator=(const ExtensionHost&) = delete;

    /// Sends the call (starting the process when none runs) and waits for its reply.
    Reply call(const std::string& name, const Dictionary& arguments = {}, TimeInterval bound = kDefaultReplyBound);
    /// One UI channel command (ExtensionMain.h) to the running extension's
    /// screens: the reply's result holds "found", "screen" and "output".
    Reply ui(const std::string& command, TimeInterval bound = kDefaultReplyBound);
    /// Starts the process when none runs; false when it cannot be started.
    bool start();
    /// Writes bytes as they are to the running process (tests of bad input).
    bool sendRaw(const Data& bytes);
    /// Closes the channel and waits (bounded) for the process to exit by
    /// itself, then kills it. Its exit status (as waitpid gives it), or none.
    std::optional<int> stop(TimeInterval bound = 10);
    /// SIGKILL, as the phone ends an extension; waits until it is gone.
    void kill();
    /// Waits (bounded) for the process to end on its own; its status, or none.
    std::optional<int> waitForExit(TimeInterval bound);

    bool isRunning() const;
    /// The running process's id, or 0.
    pid_t pid() const;
    /// How many processes this host has started.
    int launches() const;
    /// Replies no caller waited for (the answers to raw input among them), oldest first.
    std::vector<Dictionary> unmatchedReplies() const;
    /// Waits (bounded) until at least `count` such replies came.
    bool waitForUnmatchedReplies(std::size_t count, TimeInterval bound);

private:
    struct Process;
    bool startLocked(std::unique_lock<std::mutex>& lock);
    void readReplies(std::shared_ptr<Process> process);
    std::vector<std::string> childEnvironment(int fd) const;
    void endProcess(const std::shared_ptr<Process>& process, bool killFirst, TimeInterval bound);

    const Configuration configuration_;
    mutable std::mutex mutex_;
    std::condition_variable replies_;
    std::shared_ptr<Process> process_;
    std::vector<Dictionary> unmatched_;
    long nextId_ = 1;
    int launches_ = 0;
};

}  // namespace pf
