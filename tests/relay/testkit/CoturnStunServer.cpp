/*
 * Runs turnserver as a child process with its files in a temporary directory. The constructor
 * picks a port, spawns the server and sets port_ last, so a nonzero port means the process was
 * launched, not that it answers yet. Callers therefore use waitAnswering() before they rely on it.
 * The destructor ends the process first and then deletes the directory.
 */
#include "relay/testkit/CoturnStunServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

extern char** environ;

namespace kesptest {

uint16_t freeLoopbackUdpPort() {
    constexpr unsigned kFirst = 20000, kCount = 12000;
    // Mixing in the process ID helps test processes running side by side to try different ports.
    // The range is 20000 to 31999; Linux's default ephemeral range starts at 32768.
    static thread_local std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = static_cast<uint16_t>(kFirst + random() % kCount);
        bool free = true;
        // coturn binds the port for UDP and TCP alike.
        for (int type : {SOCK_DGRAM, SOCK_STREAM}) {
            const int fd = ::socket(AF_INET, type, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(port);
            // Both binds must succeed; after a failed UDP bind the TCP one is skipped.
            free = free && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            ::close(fd);
        }
        if (free) return port;
    }
    return 0;
}

CoturnStunServer::CoturnStunServer(const std::vector<std::string>& extraArguments) {
    char pattern[] = "/tmp/kesp-coturn-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    // mkdtemp has replaced the X's in pattern with the real name. dir_ stays empty if it failed,
    // and the destructor then removes nothing.
    dir_ = pattern;
    const uint16_t port = freeLoopbackUdpPort();
    if (port == 0) return;
    // -n stops turnserver from reading a configuration file. --simple-log keeps the log file name
    // exactly as given, which is the name log() opens.
    const std::vector<std::string> argv = {"turnserver",
                                           "-n",
                                           "--stun-only",
                                           "--listening-ip=127.0.0.1",
                                           "--relay-ip=127.0.0.1",
                                           "--listening-port=" + std::to_string(port),
                                           "--relay-threads=1",
                                           "--no-cli",
                                           "--no-tls",
                                           "--no-dtls",
                                           "--no-tcp",
                                           "--simple-log",
                                           "--log-file=" + dir_ + "/turn.log",
                                           "--pidfile=" + dir_ + "/turn.pid",
                                           "--db=" + dir_ + "/turndb"};
    std::vector<std::string> all = argv;
    all.insert(all.end(), extraArguments.begin(), extraArguments.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = dir_ + "/stdout.log";
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order they were added: standard output must already point to the
    // file when standard error is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> args;
    // These pointers refer to the strings in all, which must stay unchanged until the spawn has
    // returned.
    for (const std::string& a : all) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ > 0) port_ = port;
}

CoturnStunServer::~CoturnStunServer() {
    // The check matters: kill with a pid of -1 would signal every process this user may signal.
    // Waiting reaps the child, so it no longer writes to the directory removed next.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

bool CoturnStunServer::waitAnswering() const {
    if (port_ == 0) return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port_);
    // A bare Binding Request: type 1, length 0, the magic cookie, a transaction ID.
    const uint8_t request[20] = {0,   1,   0,   0,   0x21, 0x12, 0xA4, 0x42, 'w', 'a',
                                 'i', 't', 'i', 'n', 'g',  '.',  '.',  '.',  '.', '.'};
    bool answered = false;
    // A datagram sent before the server has bound its port is lost, so each try sends again. A
    // hundred tries of 100 ms give up after about ten seconds.
    for (int attempt = 0; attempt < 100 && !answered; ++attempt) {
        ::sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) == 1) {
            uint8_t answer[2048];
            // 20 bytes is the length of a STUN header; the content of the answer is not checked.
            answered = ::recv(fd, answer, sizeof answer, 0) >= 20;
        }
    }
    ::close(fd);
    return answered;
}

std::string CoturnStunServer::log() const {
    std::ostringstream all;
    for (const char* name : {"/stdout.log", "/turn.log"}) {
        std::ifstream in(dir_ + name);
        all << in.rdbuf();
    }
    return all.str();
}

}  // namespace kesptest
