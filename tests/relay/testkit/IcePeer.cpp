/*
 * Drives a Python helper process through two pipes, one command line out and one reply line back.
 * The constructor starts the child and reads its ports from the first line; later requests are
 * formatted as text and passed to call(), which turns the reply into key and value pairs. Replies
 * are matched to commands by order alone, so calls must not overlap. The destructor closes the
 * child's input, terminates the child and reaps it.
 */
#include "relay/testkit/IcePeer.h"

#include "support/Fixtures.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

extern char** environ;

namespace kesptest {

namespace {

std::string hexOf(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace

IcePeer::IcePeer(const std::string& ownUfrag, const std::string& ownPassword, const std::string& peerUfrag,
                 const std::string& peerPassword, int sockets, const std::string& address) {
    int toChild[2], fromChild[2];
    // Close-on-exec keeps these pipe ends out of the child; only the dup2 copies on its stdin and
    // stdout survive.
    if (pipe2(toChild, O_CLOEXEC) != 0) return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    const std::vector<std::string> argv = {"python3", pftest::fixturePath("relay/ice_peer.py"),
                                           ownUfrag,  ownPassword,
                                           peerUfrag, peerPassword,
                                           address,   std::to_string(sockets)};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    // If this write end stayed open here, read() would never report the end after the child exits.
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    if (pid_ <= 0) return;
    // The first line lists the ports (python's start can take long on a busy machine).
    Answer first = call("", 30000);
    std::istringstream words(first["line"]);
    int port = 0;
    while (words >> port) ports_.push_back(static_cast<uint16_t>(port));
}

IcePeer::~IcePeer() {
    if (in_ >= 0) close(in_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
}

// An empty line sends nothing and only reads, as the constructor does for the ports. An empty
// Answer means a failed write or read, a timeout or a reply that does not start with "ok".
IcePeer::Answer IcePeer::call(const std::string& line, int boundMs) {
    if (!line.empty()) {
        const std::string text = line + "\n";
        if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
    }
    std::string got;
    for (;;) {
        // One read may bring part of a line or more than one, so what follows the newline waits in
        // pending_ for the next call.
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            got = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            break;
        }
        pollfd p{out_, POLLIN, 0};
        // The bound starts anew with each poll: it limits the silence between pieces, not the
        // whole call.
        if (poll(&p, 1, boundMs) <= 0) return {};
        char buffer[4096];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) return {};
        pending_.append(buffer, static_cast<size_t>(n));
    }
    Answer answer;
    answer["line"] = got;
    std::istringstream words(got);
    std::string word;
    words >> word;
    if (word != "ok") return line.empty() ? answer : Answer{};
    while (words >> word) {
        const size_t eq = word.find('=');
        // The split is at the first '=', so k=a=b gives k the value a=b; words without '=' are
        // skipped.
        if (eq != std::string::npos) answer[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return answer;
}

IcePeer::Answer IcePeer::receive(int socket, int ms) {
    // The child is given ms to wait, so the pipe wait is ten seconds longer: 500 gives 10500.
    return call("recv " + std::to_string(socket) + " " + std::to_string(ms), ms + 10000);
}

IcePeer::Answer IcePeer::answer(int socket, const std::string& options) {
    return call("answer " + std::to_string(socket) + " " + options, 10000);
}

IcePeer::Answer IcePeer::request(int socket, const std::string& host, uint16_t port, const std::string& options) {
    return call("request " + std::to_string(socket) + " " + host + " " + std::to_string(port) + " " + options, 10000);
}

IcePeer::Answer IcePeer::raw(int socket, const std::string& host, uint16_t port, const std::vector<uint8_t>& bytes) {
    return call("raw " + std::to_string(socket) + " " + host + " " + std::to_string(port) + " " + hexOf(bytes), 10000);
}

}  // namespace kesptest
