#include "BridgeTestSupport.h"

#include "relay/core/ids/DeviceID.h"
#include "relay/core/usercred/tqDeviceItem.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

using namespace bridgetest;

namespace {

/// The tool as a child process: its input a pipe, its results read line by line.
class Cli {
public:
    Cli(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const std::string& errPath) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> argv = {PELLORAN_RA_CLI};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> a;
        for (auto& s : argv) a.push_back(s.data());
        a.push_back(nullptr);
        std::vector<std::string> env = extraEnv;
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);  // the first of a name wins
        std::vector<char*> e;
        for (auto& s : env) e.push_back(s.data());
        e.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, a.data(), e.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    ~Cli() {
        closeInput();
        if (out_ >= 0) ::close(out_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            exitStatus();
        }
    }
    bool started() const { return pid_ > 0; }
    void write(const std::string& text) { (void)!::write(in_, text.data(), text.size()); }
    void closeInput() {
        if (in_ >= 0) ::close(in_);
        in_ = -1;
    }
    /// Result lines up to and including the first that starts with `key` (or
    /// up to the end); bounded in real time against a hang only.
    std::vector<std::string> linesUntil(const std::string& key) {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            for (size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
                lines_.push_back(pending_.substr(0, nl));
                pending_.erase(0, nl + 1);
                if (lines_.back().rfind(key, 0) == 0) return lines_;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(bound - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return lines_;
            char buffer[512];
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) return lines_;
            pending_.append(buffer, static_cast<size_t>(n));
        }
    }
    int exitStatus() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
};

std::string valueOf(const std::vector<std::string>& lines, const std::string& key) {
    for (const auto& l : lines)
        if (l.rfind(key + ": ", 0) == 0) return l.substr(key.size() + 2);
    return "";
}

class RaCliTest : public BridgeFixture {
protected:
    RaCliTest() {
        if (!net_.ok()) return;
        // The tool's own settings: the servers above, and a reachability
        // probe in this network for its outgoing streams.
        auto settings = kesptest::testOemSettings();
        settings["#credentialsPort"] = std::to_string(credentials_->port());
        settings["#devicePort"] = std::to_string(devices_->port());
        settings["reachabilityHost"] = "127.0.0.1";
        settings["#reachabilityPort"] = std::to_string(probe_.port());
        settingsPath_ = toolDir_.put("tool-oem.json", kesptest::bytesOf(settingsJson(settings)));
    }
    static std::string settingsJson(const std::map<std::string, std::string>& settings) {
        std::string json = "{";
        for (const auto& [name, value] : settings) {
            if (json.size() > 1) json += ",";
            if (name[0] == '#') {
                json += "\"" + name.substr(1) + "\":" + value;
            } else {
                json += "\"" + name + "\":\"" + value + "\"";
            }
        }
        return json + "}";
    }
    /// With the settings named in the environment, or (`byOption`) on the
    /// command line while the environment names a file that is not there.
    std::unique_ptr<Cli> runTool(std::vector<std::string> args, bool byOption = false) {
        if (byOption) args.insert(args.begin(), {"--settings", settingsPath_});
        const std::string named = byOption ? toolDir_.file("missing.json") : settingsPath_;
        return std::make_unique<Cli>(
            args, std::vector<std::string>{"KESP_OEM_CONFIGURATION=" + named, "PELLORAN_HOME=" + toolDir_.file("home")},
            toolDir_.file("stderr"));
    }
    std::string toolErrors() { return kesptest::textOf(kesptest::readFile(toolDir_.file("stderr"))); }

    kesptest::FakePeer probe_{[](kesptest::Conn&, int) {}};
    kesptest::TempDir toolDir_;
    std::string settingsPath_;
};

std::vector<Kesp::tqDeviceItem> twoDevices() {
    Kesp::tqDeviceItem a, b;
    Kesp::DeviceID(0x11, 0x22, 0x33).toString(a.deviceIdAsString);
    a.deviceFriendlyName = "Living room";
    a.deviceCommercialName = "Drive One";
    Kesp::DeviceID(0x44, 0x55, 0x66).toString(b.deviceIdAsString);
    b.deviceFriendlyName = "Office";
    b.deviceCommercialName = "Store Two";
    return {a, b};
}

}  // namespace

TEST_F(RaCliTest, SignsInListsAsksTheStatusConnectsAndPrintsABaseAddressThatReachesTheDevice) {
    kesptest::TempDir root;
    root.put("index.txt", kesptest::bytesOf("the device's web server\n"));
    HttpServer http(root.path());
    ASSERT_NE(http.port(), 0);
    startRelay(http.port());
    const auto devices = twoDevices();
    addAccount("user@example.test", "a secret pass", false, devices);
    auto cli = runTool({"--device", devices[1].deviceIdAsString, "user@example.test"}, true);
    ASSERT_TRUE(cli->started());
    cli->write("a secret pass\n");
    const auto lines = cli->linesUntil("base address");
    EXPECT_EQ(valueOf(lines, "signed in"), "user@example.test") << toolErrors();
    ASSERT_GE(lines.size(), 3u) << toolErrors();
    EXPECT_EQ(lines[1], "device: " + devices[0].deviceIdAsString + " Living room (Drive One)");
    EXPECT_EQ(lines[2], "device: " + devices[1].deviceIdAsString + " Office (Store Two)");
    EXPECT_EQ(valueOf(lines, "status"), "0");
    EXPECT_EQ(valueOf(lines, "connection"), "tunnel");
    const std::string base = valueOf(lines, "base address");
    ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << toolErrors();
    const auto got = kesptest::run({"curl", "-s", "--max-time", "20", base + "/index.txt"});
    EXPECT_EQ(got.out, "the device's web server\n");
    // The second device was the one asked about and connected.
    EXPECT_EQ(requestTypes(), (std::vector<uint8_t>{14, 68, 10, 12}));
    Bytes second{1};
    for (uint64_t word : {0x44, 0x55, 0x66}) kesptest::putBE(second, word, 8);
    for (const auto& r : devices_->requests()) {
        const Bytes* asked = kesptest::findRecord(r.records, "DEVI");
        ASSERT_NE(asked, nullptr) << int(r.type);
        EXPECT_EQ(*asked, second) << int(r.type);
    }
    cli->closeInput();  // the end of input ends the tunnel and the tool
    EXPECT_EQ(cli->exitStatus(), 0) << toolErrors();
    EXPECT_NE(kesptest::run({"curl", "-s", "--max-time", "5", base + "/index.txt"}).status, 0);
    EXPECT_EQ(toolErrors().find("a secret pass"), std::string::npos);  // the password is never printed
}

TEST_F(RaCliTest, EachFailureIsOneErrorLineAndExitStatusOne) {
    addAccount("user@example.test", "a secret pass", false, twoDevices());
    addAccount("empty@example.test", "another pass", false);
    facts_->status = 1;  // offline
    // The tool is another process: the fake's thread reads the facts after
    // taking the lock this takes, which orders the write before that read.
    (void)devices_->requests();
    const struct {
        const char* why;
        std::vector<std::string> args;
        std::string input;
        std::string error;
    } cases[] = {
        {"wrong password", {"user@example.test"}, "wrong\n", "sign-in failed: Failed with error: (1085)"},
        {"no password", {"user@example.test"}, "", "no password on standard input"},
        {"no device", {"empty@example.test"}, "another pass\n", "no device listed for the account"},
        {"unknown device",
         {"--device", "KRP-1-2", "user@example.test"},
         "a secret pass\n",
         "no device KRP-1-2 in the account"},
        {"offline device",
         {"user@example.test"},
         "a secret pass\n",
         "cannot connect to " + twoDevices()[0].deviceIdAsString},
        {"no settings",
         {"--settings", "/nonexistent/oem.json", "user@example.test"},
         "a secret pass\n",
         "remote access unavailable: "},
    };
    for (const auto& c : cases) {
        auto cli = runTool(c.args);
        ASSERT_TRUE(cli->started()) << c.why;
        cli->write(c.input);
        cli->closeInput();
        const auto lines = cli->linesUntil("error");
        EXPECT_EQ(valueOf(lines, "error").substr(0, c.error.size()), c.error) << c.why << "\n" << toolErrors();
        EXPECT_FALSE(valueOf(lines, "error").empty()) << c.why;
        EXPECT_EQ(cli->exitStatus(), 1) << c.why;
        EXPECT_EQ(toolErrors().find("a secret pass"), std::string::npos) << c.why;
    }
    auto usage = kesptest::run({PELLORAN_RA_CLI});
    EXPECT_EQ(usage.status, 2);
}
