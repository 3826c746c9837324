#include "platform/system/ExtensionHost.h"
#include "platform/system/SystemLog.h"
#include "platform/system/ExtensionMain.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/foundation/Home.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/system/CaptiveNetwork.h"
#include "platform/system/ExtensionChannel.h"

extern char** environ;

namespace pf {

namespace {

/// The descriptor the extension finds its end of the socket at.
constexpr int kExtensionChildFd = 3;

int openProcessDescriptor(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

/// Waits for the child to end, at most `bound` seconds (negative: no bound);
/// its status once reaped, none while it runs.
std::optional<int> reapWithin(pid_t pid, int pidfd, TimeInterval bound) {
    int status = 0;
    if (bound >= 0 && pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        const int ms = static_cast<int>(bound * 1000);
        int ready;
        do {
            ready = ::poll(&p, 1, ms);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) return std::nullopt;
    }
    pid_t reaped;
    do {
        reaped = ::waitpid(pid, &status, bound >= 0 && pidfd < 0 ? WNOHANG : 0);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == pid) return status;
    return std::nullopt;
}

}  // namespace

struct ExtensionHost::Process {
    pid_t pid = 0;
    int pidfd = -1;
    std::shared_ptr<ExtensionChannel> channel;
    std::thread reader;
    bool ended = false;  // the channel has closed
    std::optional<int> status;
    std::map<long, std::optional<Reply>> pending;

    ~Process() {
        if (pidfd >= 0) ::close(pidfd);
    }
};

ExtensionHost::ExtensionHost(Configuration configuration) : configuration_(std::move(configuration)) {}

ExtensionHost::~ExtensionHost() {
    kill();
}

std::vector<std::string> ExtensionHost::childEnvironment(int fd) const {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (!equals) continue;
        variables[std::string(static_cast<const char*>(*entry), equals)] = equals + 1;
    }
    variables["PELLORAN_HOME"] = Home::root();
    // The extension is on the phone's network as the host is.
    if (const std::optional<std::string> ssid = CaptiveNetwork::currentSSID())
        variables[kExtensionWiFiVariable] = *ssid;
    // A modelled network's services (none when the host browses the real one).
    if (auto registry = std::dynamic_pointer_cast<InMemoryServiceRegistry>(installedServiceDiscoveryBackend()))
        if (const auto services = registry->announcements(); !services.empty())
            variables[kExtensionNetworkServicesVariable] = InMemoryServiceRegistry::textOfAnnouncements(services);
    variables["PELLORAN_EXTENSION_FD"] = std::to_string(fd);
    // The extension tells on its console what its host tells (-v and -q included).
    variables["PELLORAN_LOG"] = SystemLog::nameOf(SystemLog::level());
    if (!configuration_.bundlePath.empty()) variables["PELLORAN_BUNDLE"] = configuration_.bundlePath;
    if (!configuration_.keychainFile.empty()) variables["PELLORAN_KEYCHAIN_FILE"] = configuration_.keychainFile;
    if (!configuration_.keychainKey.empty()) variables["PELLORAN_KEYCHAIN_KEY"] = configuration_.keychainKey;
    for (const auto& [name, value] : configuration_.environment) variables[name] = value;
    std::vector<std::string> out;
    out.reserve(variables.size());
    for (const auto& [name, value] : variables) out.push_back(name + "=" + value);
    return out;
}

bool ExtensionHost::start() {
    std::unique_lock lock(mutex_);
    return startLocked(lock);
}

bool ExtensionHost::startLocked(std::unique_lock<std::mutex>& lock) {
    if (process_ && !process_->ended) return true;
    if (process_) {
        // The last one closed its channel: reap it before starting the next.
        auto old = std::move(process_);
        lock.unlock();
        endProcess(old, true, 5);
        lock.lock();
        if (process_ && !process_->ended) return true;
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    int childEnd = fds[1];
    if (childEnd == kExtensionChildFd) {
        // dup2 onto itself would keep close-on-exec set.
        childEnd = ::fcntl(fds[1], F_DUPFD_CLOEXEC, kExtensionChildFd + 1);
        ::close(fds[1]);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childEnd, kExtensionChildFd);
    std::vector<std::string> argv{configuration_.executable};
    argv.insert(argv.end(), configuration_.arguments.begin(), configuration_.arguments.end());
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> environment = childEnvironment(kExtensionChildFd);
    std::vector<char*> env;
    for (auto& e : environment) env.push_back(e.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, configuration_.executable.c_str(), &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(childEnd);
    if (spawned != 0) {
        ::close(fds[0]);
        return false;
    }
    auto process = std::make_shared<Process>();
    process->pid = pid;
    process->pidfd = openProcessDescriptor(pid);
    process->channel = std::make_shared<ExtensionChannel>(fds[0]);
    process->reader = std::thread([this, process] { readReplies(process); });
    process_ = process;
    ++launches_;
    return true;
}

void ExtensionHost::readReplies(std::shared_ptr<Process> process) {
    for (;;) {
        ExtensionChannel::ReadResult read = process->channel->read();
        std::lock_guard lock(mutex_);
        if (read.status != ExtensionChannel::ReadStatus::Message) {
            process->ended = true;
            for (auto& [id, reply] : process->pending) {
                if (!reply) reply = Reply{std::nullopt, Error::create(kExtensionErrorDomain, kExtensionErrorEnded)};
            }
            replies_.notify_all();
            return;
        }
        const long id = static_cast<long>(read.message[kExtensionMessageIdKey].integerValue());
        auto found = process->pending.find(id);
        if (found == process->pending.end() || found->second) {
            unmatched_.push_back(std::move(read.message));
            replies_.notify_all();
            continue;
        }
        Reply reply;
        if (const Dictionary* error = read.message[kExtensionMessageErrorKey].dictionary()) {
            reply.error = ExtensionChannel::errorFromDictionary(*error);
        } else if (const Dictionary* result = read.message[kExtensionMessageResultKey].dictionary()) {
            reply.result = *result;
        } else {
            reply.result = Dictionary();
        }
        found->second = std::move(reply);
        replies_.notify_all();
    }
}

ExtensionHost::Reply ExtensionHost::call(const std::string& name, const Dictionary& arguments, TimeInterval bound) {
    std::unique_lock lock(mutex_);
    if (!startLocked(lock)) return {std::nullopt, Error::create(kExtensionErrorDomain, kExtensionErrorNotStarted)};
    const auto process = process_;
    const long id = nextId_++;
    process->pending[id];
    const Dictionary message{
        {kExtensionMessageIdKey, id}, {kExtensionMessageCallKey, name}, {kExtensionMessageArgumentsKey, arguments}};
    lock.unlock();
    const bool written = process->channel->write(message);
    lock.lock();
    auto& slot = process->pending[id];
    if (!written && !slot) slot = Reply{std::nullopt, Error::create(kExtensionErrorDomain, kExtensionErrorEnded)};
    const bool answered =
        replies_.wait_for(lock, std::chrono::duration<double>(bound), [&] { return process->pending[id].has_value(); });
    Reply reply = answered ? std::move(*process->pending[id])
                           : Reply{std::nullopt, Error::create(kExtensionErrorDomain, kExtensionErrorTimedOut)};
    process->pending.erase(id);
    return reply;
}

bool ExtensionHost::sendRaw(const Data& bytes) {
    std::unique_lock lock(mutex_);
    if (!startLocked(lock)) return false;
    const auto channel = process_->channel;
    lock.unlock();
    return channel->writeRaw(bytes);
}

void ExtensionHost::endProcess(const std::shared_ptr<Process>& process, bool killFirst, TimeInterval bound) {
    if (!process) return;
    if (killFirst && !process->status) ::kill(process->pid, SIGKILL);
    process->channel->shutdown();
    if (process->reader.joinable()) process->reader.join();
    if (!process->status) process->status = reapWithin(process->pid, process->pidfd, bound);
    if (!process->status) {
        ::kill(process->pid, SIGKILL);
        process->status = reapWithin(process->pid, process->pidfd, -1);
    }
}

std::optional<int> ExtensionHost::stop(TimeInterval bound) {
    std::shared_ptr<Process> process;
    {
        std::lock_guard lock(mutex_);
        process = std::move(process_);
    }
    if (!process) return std::nullopt;
    // The end of its input is the extension's sign to end.
    ::shutdown(process->channel->fd(), SHUT_WR);
    if (!process->status) process->status = reapWithin(process->pid, process->pidfd, bound);
    endProcess(process, false, 0);
    return process->status;
}

void ExtensionHost::kill() {
    std::shared_ptr<Process> process;
    {
        std::lock_guard lock(mutex_);
        process = std::move(process_);
    }
    endProcess(process, true, -1);
}

std::optional<int> ExtensionHost::waitForExit(TimeInterval bound) {
    std::shared_ptr<Process> process;
    {
        std::lock_guard lock(mutex_);
        process = process_;
    }
    if (!process) return std::nullopt;
    const std::optional<int> status = reapWithin(process->pid, process->pidfd, bound);
    if (!status) return std::nullopt;
    {
        std::lock_guard lock(mutex_);
        process->status = status;
        if (process_ == process) process_.reset();
    }
    endProcess(process, false, 0);
    return status;
}

bool ExtensionHost::isRunning() const {
    std::lock_guard lock(mutex_);
    return process_ && !process_->ended && !process_->status;
}

pid_t ExtensionHost::pid() const {
    std::lock_guard lock(mutex_);
    return process_ ? process_->pid : 0;
}

std::vector<Dictionary> ExtensionHost::unmatchedReplies() const {
    std::lock_guard lock(mutex_);
    return unmatched_;
}

bool ExtensionHost::waitForUnmatchedReplies(std::size_t count, TimeInterval bound) {
    std::unique_lock lock(mutex_);
    return replies_.wait_for(lock, std::chrono::duration<double>(bound), [&] { return unmatched_.size() >= count; });
}

int ExtensionHost::launches() const {
    std::lock_guard lock(mutex_);
    return launches_;
}

ExtensionHost::Reply ExtensionHost::ui(const std::string& command, TimeInterval bound) {
    return call(kExtensionUICall, {{kExtensionUICommandKey, command}}, bound);
}

}  // namespace pf
