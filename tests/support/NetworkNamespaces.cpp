/*
 * Builds a throwaway pair of Linux network namespaces by running the ip command. make() adds the
 * phone namespace first to learn whether it may, starts a watchdog shell, clears leftovers of dead
 * processes and then runs the remaining setup steps, dropping the pair at the first that fails. A
 * test thread enters the phone side with setns, while commands for the device side get an ip netns
 * exec prefix, which is how the simulated device starts. The process id inside a namespace name
 * ties it to its owner.
 */
#include "support/NetworkNamespaces.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "support/Fixtures.h"
#include "support/Peers.h"

namespace pftest {

// Standard error is read to its end before waitpid, since a child blocked on a full pipe would not
// exit. Status 127 means execvp failed, which lets make() tell a missing ip command from a refused
// one; a child killed by a signal gives -1.
int runCommand(const std::vector<std::string>& argv, std::string* errors) {
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) return -1;
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err[1], 2);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(err[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(err[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(err[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (errors) *errors = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// Namespaces a crashed run of this test left: their process is gone.
void sweepStale() {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::execlp("ip", "ip", "netns", "list", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    ::waitpid(pid, nullptr, 0);
    std::istringstream lines(text);
    std::string name;
    // A listed line may carry an id after the name, so the first word is kept and the rest
    // dropped.
    while (lines >> name) {
        std::string rest;
        std::getline(lines, rest);
        for (const char* prefix : {"pfdisc-p-", "pfdisc-d-"}) {
            if (name.rfind(prefix, 0) != 0) continue;
            // strtol stops at the next dash: "pfdisc-p-4242-1" gives owner 4242. ESRCH proves the
            // owner gone, while EPERM would mean a live process of another user.
            const long owner = std::strtol(name.c_str() + std::strlen(prefix), nullptr, 10);
            if (owner > 0 && ::kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH)
                runCommand({"ip", "netns", "delete", name});
        }
    }
}

}  // namespace

NamespacePair::NamespacePair() {
    // Unique per pair: a watchdog that outlives its pair never removes another's.
    static int made = 0;
    const std::string id = std::to_string(::getpid()) + "-" + std::to_string(made);
    phone_ = "pfdisc-p-" + id;
    device_ = "pfdisc-d-" + id;
    // Interface names hold at most 15 characters: the pid's last digits do.
    const std::string shortId = std::to_string((::getpid() % 100000) * 10 + made % 10);
    ++made;
    phoneIf_ = "pfp" + shortId;
    deviceIf_ = "pfd" + shortId;
}

std::unique_ptr<NamespacePair> NamespacePair::make(std::string* whyNot) {
    auto pair = std::make_unique<NamespacePair>();
    std::string errors;
    const int status = runCommand({"ip", "netns", "add", pair->phone_}, &errors);
    if (status == 127) {
        // Not a matter of rights: the setup is broken, and that fails.
        *whyNot = "the ip command (iproute2, see scripts/install-deps) is not installed";
        ADD_FAILURE() << *whyNot;
        return nullptr;
    }
    if (status != 0) {
        *whyNot = "this process may not make network namespaces (it needs CAP_SYS_ADMIN, as root has): " + errors;
        return nullptr;
    }
    // Set before the later steps, so that pair.reset() below deletes whatever they had made.
    pair->made_ = true;
    // The watchdog removes both when the pipe's write end closes: at the
    // latest when this process ends, however it ends. In a session of its
    // own, so that a signal to the test's process group spares it.
    int pipe[2];
    // The shell blocks in read until end of file. The write end is close-on-exec, so programs
    // started from here do not hold it open and delay that moment.
    if (::pipe2(pipe, O_CLOEXEC) == 0) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::setsid();
            ::dup2(pipe[0], 0);
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string script = "read _; for ns in " + pair->phone_ + " " + pair->device_ +
                                       "; do ip netns pids $ns | xargs -r kill -9; ip netns delete $ns; done";
            ::execlp("sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipe[0]);
        pair->watchdog_ = pipe[1];
        pair->watchdogPid_ = pid;
    }
    sweepStale();
    const std::string p = pair->phone_, d = pair->device_, pi = pair->phoneIf_, di = pair->deviceIf_;
    // The order matters: both namespaces must exist before the veth pair, whose ends are created
    // inside them, and the multicast routes need their interfaces up.
    const std::vector<std::vector<std::string>> steps = {
        {"ip", "netns", "add", d},
        {"ip", "link", "add", pi, "netns", p, "type", "veth", "peer", "name", di, "netns", d},
        {"ip", "-n", p, "address", "add", std::string(kPhoneAddress) + "/24", "dev", pi},
        {"ip", "-n", d, "address", "add", std::string(kDeviceAddress) + "/24", "dev", di},
        {"ip", "-n", p, "link", "set", pi, "multicast", "on", "up"},
        {"ip", "-n", d, "link", "set", di, "multicast", "on", "up"},
        {"ip", "-n", p, "link", "set", "lo", "up"},
        {"ip", "-n", d, "link", "set", "lo", "up"},
        {"ip", "-n", p, "route", "add", "224.0.0.0/4", "dev", pi},
        {"ip", "-n", d, "route", "add", "224.0.0.0/4", "dev", di},
    };
    for (const auto& step : steps) {
        if (runCommand(step, &errors) != 0) {
            std::string line;
            for (const auto& a : step) line += a + " ";
            *whyNot = "could not set up the namespaces: " + line + ": " + errors;
            pair.reset();
            return nullptr;
        }
    }
    return pair;
}

// leave() acts on the destroying thread, so that should be the one that called enterPhone().
// Closing the pipe last wakes the watchdog after the deletions here.
NamespacePair::~NamespacePair() {
    leave();
    if (made_) {
        for (const auto& ns : {phone_, device_}) runCommand({"ip", "netns", "delete", ns});
    }
    if (watchdog_ >= 0) ::close(watchdog_);
}

bool NamespacePair::enterPhone() {
    // Opened once until leave(), so that entering twice does not replace the way back with the
    // phone namespace itself. setns moves just the calling thread, so leave() belongs on the same
    // one.
    if (originalNamespace_ < 0) originalNamespace_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int fd = ::open(("/run/netns/" + phone_).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::setns(fd, CLONE_NEWNET) == 0;
    ::close(fd);
    return ok;
}

void NamespacePair::leave() {
    if (originalNamespace_ < 0) return;
    (void)::setns(originalNamespace_, CLONE_NEWNET);
    ::close(originalNamespace_);
    originalNamespace_ = -1;
}

std::vector<std::string> NamespacePair::inDevice(const std::vector<std::string>& argv) const {
    std::vector<std::string> out = {"ip", "netns", "exec", device_};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

AnnouncingSimDevice::AnnouncingSimDevice(const NamespacePair& pair, const std::string& name,
                                         const std::vector<std::string>& extra, const std::string& host) {
    // Debian's interpreter: it has python3-zeroconf.
    std::vector<std::string> argv = {
        "/usr/bin/python3",   fixturePath("simdevice/simdevice.py"), "--quiet",         "--announce", name,
        "--announce-address", NamespacePair::kDeviceAddress,         "--announce-host", host};
    argv.insert(argv.end(), extra.begin(), extra.end());
    process_ = std::make_unique<ChildProcess>(pair.inDevice(argv), true);
    // The device prints its port as its first line. If it ends without one, the empty string
    // becomes 0 here, port_ stays 0 and running() is false.
    const std::string line = process_->readLine();
    const long port = std::strtol(line.c_str(), nullptr, 10);
    if (port > 0 && port < 65536) port_ = static_cast<std::uint16_t>(port);
}

AnnouncingSimDevice::~AnnouncingSimDevice() = default;

}  // namespace pftest
