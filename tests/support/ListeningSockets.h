#pragma once

// The sockets a process listens on: its TCP listeners and its UDP sockets
// bound without a peer, read from /proc (the process's own network namespace).

#include <arpa/inet.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pftest {

struct ListeningSocket {
    std::string protocol;  // "tcp", "tcp6", "udp", "udp6"
    std::string address;   // as inet_ntop writes it
    int port = 0;
    std::string text() const { return protocol + " " + address + ":" + std::to_string(port); }
    bool onLoopback() const {
        if (protocol.back() == '6') return address == "::1" || address.rfind("::ffff:127.", 0) == 0;
        return address.rfind("127.", 0) == 0;
    }
};

inline std::vector<ListeningSocket> listeningSocketsOf(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid);
    std::set<std::string> inodes;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/fd", ec)) {
        std::error_code linkError;
        const std::string target = std::filesystem::read_symlink(entry.path(), linkError).string();
        if (!linkError && target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
    }
    std::vector<ListeningSocket> out;
    for (const char* protocol : {"tcp", "tcp6", "udp", "udp6"}) {
        std::ifstream table(dir + "/net/" + protocol);
        std::string line;
        std::getline(table, line);  // the heading
        const bool v6 = std::string(protocol).back() == '6';
        const bool tcp = std::string(protocol).rfind("tcp", 0) == 0;
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            if (!inodes.count(inode)) continue;
            // A TCP listener, or a UDP socket bound and not connected to a peer.
            if (tcp ? state != "0A" : remote.find_first_not_of("0:") != std::string::npos) continue;
            const auto colon = local.find(':');
            const std::string hex = local.substr(0, colon);
            unsigned char bytes[16] = {};
            for (std::size_t word = 0; word < hex.size() / 8; ++word) {
                const std::uint32_t value =
                    static_cast<std::uint32_t>(std::stoul(hex.substr(word * 8, 8), nullptr, 16));
                // The kernel writes each 32-bit word in the host's order.
                std::memcpy(bytes + word * 4, &value, 4);
            }
            char text[INET6_ADDRSTRLEN] = {};
            inet_ntop(v6 ? AF_INET6 : AF_INET, bytes, text, sizeof text);
            out.push_back({protocol, text, static_cast<int>(std::stoul(local.substr(colon + 1), nullptr, 16))});
        }
    }
    return out;
}

}  // namespace pftest
