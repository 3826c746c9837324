#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"

#include "relay/core/tqPlatformAbstractionLayer/NetworkSettings.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <resolv.h>

#include <cstring>

namespace Kesp {

namespace {

// Answers of a configured DNS server are read with the resolver library's
// bounded parser; one try of one second each keeps a silent server short.
constexpr int kDnsTimeoutSeconds = 1;
constexpr int kDnsAttempts = 1;

std::vector<HostAddress> queryServer(const std::string& name, int qtype, const HostAddress& server, uint16_t port) {
    std::vector<HostAddress> out;
    if (server.type() != HostAddress::IPv4) return out;  // the resolver library takes IPv4 servers here
    struct __res_state state;
    std::memset(&state, 0, sizeof state);
    if (res_ninit(&state) != 0) return out;
    sockaddr_storage ss;
    socklen_t len;
    server.toSockAddr(port, &ss, &len);
    std::memcpy(&state.nsaddr_list[0], &ss, sizeof(sockaddr_in));
    state.nscount = 1;
    state.retrans = kDnsTimeoutSeconds;
    state.retry = kDnsAttempts;
    state.options &= ~(RES_DNSRCH | RES_DEFNAMES);
    unsigned char answer[NS_PACKETSZ * 4];
    const int n = res_nquery(&state, name.c_str(), ns_c_in, qtype, answer, sizeof answer);
    if (n > 0) {
        ns_msg msg;
        if (ns_initparse(answer, n, &msg) == 0) {
            const int count = ns_msg_count(msg, ns_s_an);
            for (int i = 0; i < count; ++i) {
                ns_rr rr;
                if (ns_parserr(&msg, ns_s_an, i, &rr) != 0) break;
                if (ns_rr_type(rr) == ns_t_aaaa && qtype == ns_t_aaaa && ns_rr_rdlen(rr) == 16) {
                    out.emplace_back(HostAddress::IPv6, ns_rr_rdata(rr));
                } else if (ns_rr_type(rr) == ns_t_a && qtype == ns_t_a && ns_rr_rdlen(rr) == 4) {
                    out.emplace_back(HostAddress::IPv4, ns_rr_rdata(rr));
                }
            }
        }
    }
    res_nclose(&state);
    return out;
}

std::vector<HostAddress> resolveAll(const std::string& name, HostAddress::Type type) {
    std::vector<HostAddress> out;
    const HostAddress literal(name);
    if (literal.isValid()) {
        if (type == HostAddress::None || type == literal.type()) out.push_back(literal);
        return out;
    }
    const NetworkSettings::DnsServer dns = NetworkSettings::dnsServer();
    if (dns.address.isValid()) {
        if (type == HostAddress::None || type == HostAddress::IPv6) {
            for (const HostAddress& a : queryServer(name, ns_t_aaaa, dns.address, dns.port)) out.push_back(a);
        }
        if (type == HostAddress::None || type == HostAddress::IPv4) {
            for (const HostAddress& a : queryServer(name, ns_t_a, dns.address, dns.port)) out.push_back(a);
        }
        return out;
    }
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = type == HostAddress::None ? AF_UNSPEC : static_cast<int>(type);
    addrinfo* list = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0) return out;
    for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
        HostAddress a(ai->ai_addr);
        if (a.isValid()) out.push_back(a);
    }
    freeaddrinfo(list);
    return out;
}

}  // namespace

HostAddress::HostAddress(SpecialAddress special) {
    switch (special) {
        case LocalHost:
            *this = HostAddress(std::string("127.0.0.1"));
            break;
        case LocalHostIPv6:
            *this = HostAddress(std::string("::1"));
            break;
        case Broadcast:
            *this = HostAddress(std::string("255.255.255.255"));
            break;
        case AnyIPv4:
            *this = HostAddress(std::string("0.0.0.0"));
            break;
        case AnyIPv6:
            *this = HostAddress(std::string("::"));
            break;
        case NullAddress:
            break;
    }
}

HostAddress::HostAddress(const std::string& text) {
    if (inet_pton(AF_INET, text.c_str(), &addr_.v4.sin_addr) == 1) {
        type_ = IPv4;
        addr_.v4.sin_family = AF_INET;
    } else if (inet_pton(AF_INET6, text.c_str(), &addr_.v6.sin6_addr) == 1) {
        type_ = IPv6;
        addr_.v6.sin6_family = AF_INET6;
    } else {
        std::memset(&addr_, 0, sizeof addr_);
        type_ = Invalid;
    }
}

HostAddress::HostAddress(const sockaddr* address) {
    if (address != nullptr && address->sa_family == AF_INET) {
        std::memcpy(&addr_.v4, address, sizeof addr_.v4);
        type_ = IPv4;
    } else if (address != nullptr && address->sa_family == AF_INET6) {
        std::memcpy(&addr_.v6, address, sizeof addr_.v6);
        type_ = IPv6;
    } else {
        type_ = Invalid;
    }
}

HostAddress::HostAddress(Type type, const uint8_t* bytes) {
    if (type == IPv4 && bytes != nullptr) {
        addr_.v4.sin_family = AF_INET;
        std::memcpy(&addr_.v4.sin_addr, bytes, 4);
        type_ = IPv4;
    } else if (type == IPv6 && bytes != nullptr) {
        addr_.v6.sin6_family = AF_INET6;
        std::memcpy(&addr_.v6.sin6_addr, bytes, 16);
        type_ = IPv6;
    } else {
        type_ = Invalid;
    }
}

std::string HostAddress::toString() const {
    char text[INET6_ADDRSTRLEN] = {0};
    if (type_ == IPv4) {
        inet_ntop(AF_INET, &addr_.v4.sin_addr, text, sizeof text);
    } else if (type_ == IPv6) {
        inet_ntop(AF_INET6, &addr_.v6.sin6_addr, text, sizeof text);
    }
    return text;
}

bool HostAddress::operator!=(const HostAddress& other) const {
    if (type_ != other.type_) return true;
    if (type_ == IPv6) return std::memcmp(&addr_.v6.sin6_addr, &other.addr_.v6.sin6_addr, 16) != 0;
    if (type_ == IPv4) return std::memcmp(&addr_.v4.sin_addr, &other.addr_.v4.sin_addr, 4) != 0;
    return true;
}

bool HostAddress::toBytes(uint8_t* out, size_t* length) const {
    const size_t need = type_ == IPv6 ? 16 : type_ == IPv4 ? 4 : 0;
    if (need == 0 || out == nullptr || length == nullptr || *length < need) return false;
    std::memcpy(out, type_ == IPv6 ? static_cast<const void*>(&addr_.v6.sin6_addr) : &addr_.v4.sin_addr, need);
    *length = need;
    return true;
}

bool HostAddress::toSockAddr(uint16_t port, sockaddr_storage* out, socklen_t* length) const {
    std::memset(out, 0, sizeof *out);
    if (type_ == IPv4) {
        sockaddr_in a = addr_.v4;
        a.sin_port = htons(port);
        std::memcpy(out, &a, sizeof a);
        *length = sizeof a;
        return true;
    }
    if (type_ == IPv6) {
        sockaddr_in6 a = addr_.v6;
        a.sin6_port = htons(port);
        std::memcpy(out, &a, sizeof a);
        *length = sizeof a;
        return true;
    }
    return false;
}

HostAddress HostAddress::FromHostName(const std::string& name, Type type) {
    std::vector<HostAddress> all = resolveAll(name, type);
    return all.empty() ? HostAddress() : all.front();
}

std::vector<HostAddress> HostAddress::ResolveHostName(const std::string& name, Type type) {
    std::vector<HostAddress> all = resolveAll(name, type);
    bool anyIPv6 = false;
    for (const HostAddress& a : all) anyIPv6 = anyIPv6 || a.type() == IPv6;
    if (!anyIPv6) return all;
    std::vector<HostAddress> v6;
    for (const HostAddress& a : all) {
        if (a.type() == IPv6) v6.push_back(a);
    }
    return v6;
}

}  // namespace Kesp
