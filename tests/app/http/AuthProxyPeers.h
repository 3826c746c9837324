/*
 * Runs real servers for the tests, one per object, each with its files in a temporary directory of
 * its own. Three of the constructors pick a port, write a configuration, open the files to other
 * users, start the process and wait for its listener, in that order. The Python server differs: it
 * reports its port on its output. A constructor that returns means the peer answered, and one that
 * fails throws, with the server's own logs where it has them.
 */
#pragma once

// Peers of the authentication, proxy and cache tests, each started by the
// test on 127.0.0.1 with a free port and a generated configuration: Apache
// with Digest authentication, tinyproxy with Basic authentication, dante
// (SOCKS5), and the Python authentication and PAC server.

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/foundation/Digest.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace enginetest {

// Peers that drop privileges need to read their files as "nobody".
inline void openToEveryone(const std::string& path) {
    namespace fs = std::filesystem;
    // Mode 0755: others need the execute bit to enter a directory, not just to list it.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    // Covers only what exists now, so call it after the last file is written. Files get 0644,
    // readable but not writable by others.
    for (const auto& e : fs::recursive_directory_iterator(path)) {
        fs::permissions(e.path(), e.is_directory()
                                      ? (fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec)
                                      : (fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                         fs::perms::others_read));
    }
}

/// Apache (foreground, one process) with Digest authentication (MD5, qop auth)
/// on /digest/ for alice/secret in realm "pelloran"; every request logged with its status.
class ApacheDigest {
public:
    ApacheDigest() {
        port_ = pftest::freeLoopbackPort();
        const std::string d = dir_.path();
        // Creates the document root and the protected folder in one call.
        std::filesystem::create_directories(d + "/root/digest");
        pftest::writeFile(d + "/root/digest/a.txt", "digest a\n");
        pftest::writeFile(d + "/root/digest/b.txt", "digest b\n");
        // An htdigest line is user, realm and the MD5 of user:realm:password. The realm is part of
        // the hash, so it must equal AuthName below or no login succeeds.
        pftest::writeFile(
            d + "/htdigest",
            "alice:pelloran:" + pf::Digest::hex(pf::DigestAlgorithm::MD5, "alice:pelloran:secret") + "\n");
        // Absolute, because ServerRoot is the temporary directory and relative module paths would
        // be looked up there.
        const std::string m = "/usr/lib/apache2/modules/";
        // The runtime files, pid file and mutex stay in the temporary directory, so instances
        // neither collide nor touch the system's own Apache.
        std::string conf = "ServerRoot " + d + "\nDefaultRuntimeDir " + d + "\nPidFile " + d +
                           "/httpd.pid\nMutex file:" + d + " default\n";
        // For example, "auth_digest" becomes "LoadModule auth_digest_module
        // /usr/lib/apache2/modules/mod_auth_digest.so".
        for (const char* mod : {"mpm_prefork", "authn_core", "authn_file", "authz_core", "authz_user", "auth_digest"}) {
            conf += std::string("LoadModule ") + mod + "_module " + m + "mod_" + mod + ".so\n";
        }
        // The log format gives the request line and final status, as in "GET /digest/a.txt
        // HTTP/1.1 401". AuthDigestDomain tells clients that the credentials for a.txt also hold
        // for b.txt, so they may send them without a new challenge.
        conf += "User nobody\nGroup nogroup\nServerName 127.0.0.1\nListen 127.0.0.1:" + std::to_string(port_) +
                "\nErrorLog " + d + "/error.log\nLogFormat \"%r %>s\" plain\nCustomLog " + d +
                "/access.log plain\nDocumentRoot " + d +
                "/root\nKeepAlive On\n"
                "<Location /digest/>\n  AuthType Digest\n  AuthName \"pelloran\"\n  AuthDigestDomain /digest/\n"
                "  AuthUserFile " +
                d + "/htdigest\n  Require valid-user\n</Location>\n";
        pftest::writeFile(d + "/httpd.conf", conf);
        openToEveryone(d);
        // With -X Apache does not detach, so the child held here is the server itself. It also
        // serves one connection at a time, and one kept alive can hold up the next.
        process_ = std::make_unique<pftest::ChildProcess>(
            std::vector<std::string>{"apache2", "-X", "-f", d + "/httpd.conf"}, false, d + "/stderr.log");
        // Both logs go into the message, since configuration errors can appear on stderr before
        // the error log is opened.
        if (!pftest::waitForListener(port_)) {
            throw std::runtime_error("apache2 did not start: " + pftest::readFile(d + "/error.log") +
                                     pftest::readFile(d + "/stderr.log"));
        }
    }
    // The path follows the port directly, so it must begin with a slash.
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Reads the file anew on each call, so a later call also sees requests made since.
    std::string accessLog() const { return pftest::readFile(dir_.file("access.log")); }

private:
    // Declared before process_, so it is destroyed after it: the directory outlives the process
    // object that uses it.
    pftest::TempDir dir_;
    std::uint16_t port_ = 0;
    std::unique_ptr<pftest::ChildProcess> process_;
};

/// tinyproxy asking for Basic credentials alice/secret (407 otherwise).
class Tinyproxy {
public:
    Tinyproxy() {
        port_ = pftest::freeLoopbackPort();
        const std::string d = dir_.path();
        // Allow limits who may connect and BasicAuth asks for the login as well, so a loopback
        // client still needs credentials.
        pftest::writeFile(d + "/tinyproxy.conf", "User nobody\nGroup nogroup\nPort " + std::to_string(port_) +
                                                     "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
                                                     "BasicAuth alice secret\nAllow 127.0.0.1\n");
        openToEveryone(d);
        // The -d flag keeps tinyproxy in the foreground, so that the child is the proxy and not a
        // launcher that exits.
        process_ = std::make_unique<pftest::ChildProcess>(
            std::vector<std::string>{"tinyproxy", "-d", "-c", d + "/tinyproxy.conf"}, false, d + "/stderr.log");
        if (!pftest::waitForListener(port_)) {
            throw std::runtime_error("tinyproxy did not start: " + pftest::readFile(d + "/stderr.log"));
        }
    }
    std::uint16_t port() const { return port_; }

private:
    pftest::TempDir dir_;
    std::uint16_t port_ = 0;
    std::unique_ptr<pftest::ChildProcess> process_;
};

/// dante as a SOCKS5 proxy without authentication, for loopback clients and targets.
class Dante {
public:
    Dante() {
        port_ = pftest::freeLoopbackPort();
        const std::string d = dir_.path();
        pftest::writeFile(d + "/danted.conf", "logoutput: " + d +
                                                  "/danted.log\ninternal: 127.0.0.1 port = " + std::to_string(port_) +
                                                  "\nexternal: 127.0.0.1\nsocksmethod: none\nclientmethod: none\n"
                                                  "user.unprivileged: nobody\n"
                                                  "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                                  "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 log: connect }\n");
        openToEveryone(d);
        // Runs a single server process without detaching, and keeps the pid file in the temporary
        // directory instead of the system's place.
        process_ = std::make_unique<pftest::ChildProcess>(
            std::vector<std::string>{"danted", "-f", d + "/danted.conf", "-N", "1", "-p", d + "/danted.pid"}, false,
            d + "/stderr.log");
        if (!pftest::waitForListener(port_)) {
            throw std::runtime_error("danted did not start: " + pftest::readFile(d + "/stderr.log"));
        }
    }
    std::uint16_t port() const { return port_; }
    // Lets a test prove that a request went through the proxy and not straight to its target.
    std::string log() const { return pftest::readFile(dir_.file("danted.log")); }

private:
    pftest::TempDir dir_;
    std::uint16_t port_ = 0;
    std::unique_ptr<pftest::ChildProcess> process_;
};

/// tests/fixtures/http/auth_server.py, serving PAC scripts from its own folder.
class AuthServer {
public:
    // No port is passed in. The folder given as the last argument is the one writePAC() fills.
    AuthServer() {
        process_ = std::make_unique<pftest::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", pftest::fixturePath("http/auth_server.py"), dir_.path()},
            true);
        // Waits for the server's first line, which carries the port and stands in for the listener
        // check used above. An empty line is taken as a failed start.
        std::string line = process_->readLine();
        if (line.empty()) throw std::runtime_error("the authentication server did not start");
        // Text that is not a number makes stoi throw, so the constructor fails then too.
        port_ = static_cast<std::uint16_t>(std::stoi(line));
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    /// Writes a PAC script served at /pac/NAME.
    void writePAC(const std::string& name, const std::string& bytes) const {
        // The bytes are passed on as given, so a test can choose the script's encoding.
        pftest::writeFile(dir_.file(name), bytes);
    }
    std::uint16_t port() const { return port_; }

private:
    pftest::TempDir dir_;
    std::unique_ptr<pftest::ChildProcess> process_;
    std::uint16_t port_ = 0;
};

}  // namespace enginetest
