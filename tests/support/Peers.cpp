#include "support/Peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/TestSupport.h"

namespace pftest {

namespace fs = std::filesystem;

// Standard input is a pipe whose write end the parent keeps until destruction, so the child sees
// no early end of file. Standard error goes to logPath, or to /dev/null when that is empty, and so
// does standard output unless it is piped. Linux ties the death signal set below to the forking
// thread, so create the object on a thread that outlives it.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, bool pipeStdout, const std::string& logPath) {
    int out[2] = {-1, -1};
    int in[2] = {-1, -1};
    if (pipeStdout && ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        // The child goes when the test process goes, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died between fork and prctl, no death signal would come; the changed
        // parent id reveals that.
        if (::getppid() != parent) ::_exit(127);
        ::dup2(in[0], 0);
        if (pipeStdout) ::dup2(out[1], 1);
        int log = ::open(logPath.empty() ? "/dev/null" : logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0) {
            if (!pipeStdout) ::dup2(log, 1);
            ::dup2(log, 2);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    pid_ = pid;
    ::close(in[0]);
    stdinFd_ = in[1];
    if (pipeStdout) {
        ::close(out[1]);
        stdoutFd_ = out[0];
    }
}

ChildProcess::~ChildProcess() {
    if (stdinFd_ >= 0) ::close(stdinFd_);
    if (stdoutFd_ >= 0) ::close(stdoutFd_);
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // SIGTERM gets 200 polls of 5 ms, about a second, before SIGKILL. The last waitpid blocks, so
    // that no zombie stays behind.
    for (int i = 0; i < 200; ++i) {
        int status;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(pid_, SIGKILL);
    int status;
    ::waitpid(pid_, &status, 0);
}

// Reads byte by byte so that nothing after the newline is taken from the pipe. An empty result can
// be an empty line or the end of output.
std::string ChildProcess::readLine() {
    std::string line;
    char c;
    while (stdoutFd_ >= 0 && ::read(stdoutFd_, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

bool ChildProcess::running() const {
    int status;
    return pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0;
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "pelloran-peer-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp");
    path_ = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::uint16_t freeLoopbackPort() {
    // Below the kernel's ephemeral range (32768 and up by default), so that
    // no client connection of a test running beside this one takes the port
    // between this check and the peer's own bind.
    constexpr unsigned kFirst = 20000, kCount = 12000;
    // Mixing in the process id helps test processes running side by side to draw different ports.
    static thread_local std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Ports run from 20000 to 31999: a remainder of 11999 gives 31999. Binding shows that the
        // port is free but does not reserve it once the socket is closed.
        const auto port = static_cast<std::uint16_t>(kFirst + random() % kCount);
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (free) return port;
    }
    throw std::runtime_error("no free loopback port");
}

bool waitForListener(std::uint16_t port) {
    // A peer starting on a loaded machine may take seconds: the bound only ends a hang.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit) {
        // Each try takes a fresh socket, since one whose connect failed cannot be relied on for
        // another. The peer sees the successful probe as a connection without a request.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream is flushed and closed when this statement ends, so a process started
    // next reads the whole file.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search resumes one character after a hit, so overlaps count: "aa" occurs twice in "aaa".
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// log is called afresh on each round. The result is a last recount, so it can exceed expected, or
// fall short after the time limit.
std::size_t loggedCount(const std::function<std::string()>& log, const std::string& what, std::size_t expected) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (countOf(log(), what) < expected && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return countOf(log(), what);
}

std::string patternBytes(std::size_t n, std::size_t start) {
    std::string s(n, '\0');
    // With start 254 the bytes run 254, 255, 0, 1, so part of a longer pattern can be checked
    // without building all of it.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((start + i) % 256);
    return s;
}

Nginx::Nginx(const std::string& extraLocations, const std::string& httpDirectives) {
    port_ = freeLoopbackPort();
    const std::string d = dir_.path();
    fs::create_directories(d + "/root");
    fs::create_directories(d + "/tmp");
    std::ostringstream conf;
    // With no daemon and no master process, the pid ChildProcess holds is the server itself, and
    // its SIGTERM stops nginx directly. The temp paths keep nginx's scratch files inside dir_.
    conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
         << "error_log " << d << "/error.log warn;\npid " << d << "/nginx.pid;\n"
         << "events { worker_connections 512; }\n"
         << "http {\n  access_log off;\n  default_type application/octet-stream;\n"
         << "  client_body_temp_path " << d << "/tmp/body;\n  proxy_temp_path " << d << "/tmp/proxy;\n"
         << "  fastcgi_temp_path " << d << "/tmp/fastcgi;\n  uwsgi_temp_path " << d << "/tmp/uwsgi;\n"
         << "  scgi_temp_path " << d << "/tmp/scgi;\n"
         << httpDirectives << "\n"
         << "  keepalive_timeout 60;\n  keepalive_requests 100000;\n  sendfile on;\n  tcp_nopush on;\n"
         << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << d << "/root;\n"
         << "    location = /nginx-status { stub_status; }\n"
         << "    location /gzip/ { gzip on; gzip_types *; gzip_min_length 0; }\n"
         << "    location = /r301 { return 301 /target.txt; }\n"
         << "    location = /r302 { return 302 /target.txt; }\n"
         << "    location = /r303 { return 303 /target.txt; }\n"
         << "    location = /r307 { return 307 /target.txt; }\n"
         << extraLocations << "\n  }\n}\n";
    writeFile(d + "/nginx.conf", conf.str());
    writeFile(d + "/root/target.txt", "the target\n");
    // The -e option names the error log before the configuration is read, so a mistake in a test's
    // directives reaches the exception text below.
    process_ =
        new ChildProcess({"nginx", "-p", d, "-c", d + "/nginx.conf", "-e", d + "/error.log"}, false, d + "/stderr.log");
    if (!waitForListener(port_)) {
        throw std::runtime_error("nginx did not start: " + readFile(d + "/error.log") + readFile(d + "/stderr.log"));
    }
}

Nginx::~Nginx() {
    // Runs before the members are destroyed, so nginx has ended when dir_ removes its folder.
    delete process_;
}

std::string Nginx::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

MisbehavingServer::MisbehavingServer() {
    process_ = new ChildProcess({"/usr/bin/python3", fixturePath("http/misbehaving_server.py")}, true);
    // Blocks until the server prints its port, which replaces polling; an empty line means that it
    // ended first.
    std::string line = process_->readLine();
    if (line.empty()) throw std::runtime_error("the misbehaving server did not start");
    port_ = static_cast<std::uint16_t>(std::stoi(line));
}

MisbehavingServer::~MisbehavingServer() {
    delete process_;
}

std::string MisbehavingServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool MisbehavingServer::openGate(const std::string& name) const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // HTTP/1.0 without keep-alive has the server close after replying, which ends the read loop. A
    // failed connect leaves reply empty, and the result is false.
    const std::string request = "GET /open/" + name + " HTTP/1.0\r\n\r\n";
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
        char buffer[256];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply.rfind("HTTP/1.0 200", 0) == 0 || reply.rfind("HTTP/1.1 200", 0) == 0;
}

SelfSignedCertificate::SelfSignedCertificate(const TempDir& dir, const std::string& name,
                                             const std::string& subjectAltName) {
    certificatePath = dir.file(name + ".crt");
    keyPath = dir.file(name + ".key");
    // The -nodes option leaves the key without a passphrase, so a server can load it unprompted.
    // Output is discarded, leaving the exit status as the sign of failure.
    std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
        " -addext subjectAltName=" +
        subjectAltName + " -keyout '" + keyPath + "' -out '" + certificatePath + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl req failed");
}

std::string SelfSignedCertificate::certificatePEM() const {
    return readFile(certificatePath);
}
std::string SelfSignedCertificate::keyPEM() const {
    return readFile(keyPath);
}

TLSServer::TLSServer(const SelfSignedCertificate& certificate, const std::string& clientCA) {
    port_ = freeLoopbackPort();
    std::vector<std::string> argv = {"openssl", "s_server",
                                     "-quiet",  "-www",
                                     "-accept", "127.0.0.1:" + std::to_string(port_),
                                     "-cert",   certificate.certificatePath,
                                     "-key",    certificate.keyPath};
    if (!clientCA.empty()) {
        // Capital -Verify refuses a client that shows no certificate, where -verify would just ask
        // for one; 1 is the chain depth.
        argv.insert(argv.end(), {"-Verify", "1", "-CAfile", clientCA});
    }
    process_ = new ChildProcess(argv, false);
    if (!waitForListener(port_)) throw std::runtime_error("openssl s_server did not start");
}

TLSServer::~TLSServer() {
    delete process_;
}

std::string TLSServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace pftest
