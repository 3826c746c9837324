#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace kesptest {

/// How the relay mistreats datagrams, per datagram and per direction.
struct Impairment {
    double loss = 0;       // probability of dropping
    double duplicate = 0;  // probability of sending twice
    double reorder = 0;    // probability of holding back so that later ones overtake
    uint32_t delayMs = 0;  // added to every datagram
    uint32_t reorderHoldMs = 5;
    uint32_t seed = 1;
};

/// A user-space stand-in for a lossy network between two UDP endpoints on
/// 127.0.0.1 (tc netem is not available here): end A sends to portA(), end B
/// to portB(); each datagram is dropped, duplicated, delayed or held back by a
/// seeded generator, then forwarded to the other end. It has no thread and no
/// clock of its own: the caller pumps it with its own time, so tests can run
/// it on a manual clock. Written with plain socket calls, independent of the
/// library under test.
class UdpImpairmentRelay {
public:
    explicit UdpImpairmentRelay(const Impairment& impairment);
    ~UdpImpairmentRelay();
    UdpImpairmentRelay(const UdpImpairmentRelay&) = delete;
    UdpImpairmentRelay& operator=(const UdpImpairmentRelay&) = delete;

    bool ok() const { return fd_[0] >= 0 && fd_[1] >= 0; }
    uint16_t portA() const { return port_[0]; }
    uint16_t portB() const { return port_[1]; }
    int fdA() const { return fd_[0]; }
    int fdB() const { return fd_[1]; }
    /// The loopback ports of the two ends.
    void setEnds(uint16_t endA, uint16_t endB);
    void setImpairment(const Impairment& impairment);

    /// Reads every datagram waiting (without blocking), then forwards those
    /// due at `nowMs`. The number of datagrams read or forwarded.
    size_t pump(uint32_t nowMs);
    /// Milliseconds until the next held datagram is due; -1 when none is held.
    long nextDue(uint32_t nowMs) const;

    struct Stats {
        uint64_t received[2] = {0, 0};   // from A, from B
        uint64_t forwarded[2] = {0, 0};  // to A, to B
        uint64_t dropped = 0, duplicated = 0, reordered = 0;
    };
    const Stats& stats() const { return stats_; }

private:
    struct Held {
        int toSide;
        std::vector<uint8_t> bytes;
    };
    void receive(int side, uint32_t nowMs);

    Impairment impairment_;
    std::mt19937 random_;
    std::uniform_real_distribution<double> unit_{0.0, 1.0};
    int fd_[2] = {-1, -1};
    uint16_t port_[2] = {0, 0};
    uint16_t end_[2] = {0, 0};
    std::multimap<uint32_t, Held> held_;  // by due time (32-bit ms, compared by difference)
    Stats stats_;
    std::vector<uint8_t> scratch_;
};

}  // namespace kesptest
