#pragma once

// The simulated storage device (tests/fixtures/simdevice) as a child process
// of the test: started on a free loopback port, steered and read through its
// control endpoint, stopped with the test.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

namespace pftest {

class ChildProcess;
class TempDir;

/// One parameter as it travelled: its name, the value as written on the wire
/// (still percent-encoded) and the value decoded.
struct SimDeviceParam {
    std::string name;
    std::string raw;
    std::string value;
};

/// One request the device received, in the order it arrived.
struct SimDeviceRequest {
    long seq = 0;
    std::string method;
    std::string target;  // the request line's target, exactly as sent
    std::string path;    // decoded, without the query
    std::string endpoint;
    std::string query;  // raw
    std::string body;
    /// The form body's parameters for a form POST, the query's otherwise.
    std::vector<SimDeviceParam> params;
    std::vector<SimDeviceParam> queryParams;
    std::vector<SimDeviceParam> formParams;
    std::vector<std::pair<std::string, std::string>> headers;

    std::vector<std::string> paramNames() const;
    /// "name=raw" for each parameter, in order: the wire form, for comparing whole lists.
    std::vector<std::string> rawParams() const;
    const SimDeviceParam* param(std::string_view name) const;
    std::optional<std::string> header(std::string_view name) const;
};

/// A plain HTTP exchange's outcome; status 0 when no reply came.
struct SimDeviceReply {
    int status = 0;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    pf::Value json() const;
};

class SimDevice {
public:
    struct Options {
        /// A library folder to serve (filled with the sample library when it
        /// has none); empty: a fresh sample library the device removes.
        std::string library;
        /// The sample library's videos as short real movies (ffmpeg), not placeholders.
        bool playableVideos = false;
    };

    SimDevice();
    explicit SimDevice(Options options);
    /// With `generate` ("KIND=N" texts), a generated library (metadata only) instead of the sample.
    SimDevice(Options options, std::vector<std::string> generate);
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    /// False when the device did not start (the reason was reported as a test failure).
    bool running() const { return port_ != 0; }
    uint16_t port() const { return port_; }
    /// "127.0.0.1:PORT": what the app keeps as the device's address.
    std::string address() const;
    /// "http://127.0.0.1:PORT".
    std::string baseURL() const;

    // The record of what the device received.
    std::vector<SimDeviceRequest> requests(long since = 0);
    /// The record once it holds at least `count` requests, or as it is after the bound.
    std::vector<SimDeviceRequest> waitForRequests(std::size_t count, int boundMs = 15000);
    void clearRequests();

    // Scripted replies. Each rule serves `times` requests of the endpoint
    // ("*" for any; -1 for always) before the device answers normally again.
    void script(const pf::Dictionary& rule);
    /// A refusal: "stat" "FAIL" with the given code and message, each left out when absent.
    void refuse(const std::string& endpoint, std::optional<long> code = std::nullopt,
                std::optional<std::string> message = std::nullopt, int times = 1);
    /// The normal reply with "stat" replaced, or removed when `stat` is absent.
    void replyWithStat(const std::string& endpoint, std::optional<std::string> stat, int times = 1);
    /// The normal reply without its "data".
    void omitData(const std::string& endpoint, int times = 1);
    /// The normal reply with "data" replaced.
    void replaceData(const std::string& endpoint, const pf::Value& data, int times = 1);
    /// A body that is not JSON.
    void answerNonJSON(const std::string& endpoint, int times = 1);
    /// A given body, as it stands.
    void answerRaw(const std::string& endpoint, const std::string& body, int status = 200, int times = 1);
    /// The normal answer after a delay.
    void delay(const std::string& endpoint, double seconds, int times = 1);
    /// The normal answer's header at once, then its body one byte every `interval` seconds.
    void drip(const std::string& endpoint, double interval, int times = 1);
    /// A 200 JSON header, then `bytes` bytes of filler as fast as the client
    /// reads; without `bytes`, a chunked body that never ends.
    void flood(const std::string& endpoint, std::optional<long long> bytes, int times = 1);
    /// The connection closed without an answer.
    void closeConnection(const std::string& endpoint, int times = 1);
    /// The request held without an answer until reset() or the end of the test.
    void holdUnanswered(const std::string& endpoint, int times = 1);
    /// File bodies (the endpoint is the file's name): `throttle` bytes per
    /// second, held after `stallAfter` bytes until releaseStalled(), cut
    /// after `dropAfter` bytes, or answered from byte 0 whatever the Range
    /// (`ignoreRange`); the fields left out do nothing.
    struct FileImpairment {
        std::optional<double> throttle;
        std::optional<long> stallAfter;
        std::optional<long> dropAfter;
        bool ignoreRange = false;
        static FileImpairment stalling(long after) {
            FileImpairment i;
            i.stallAfter = after;
            return i;
        }
        static FileImpairment dropping(long after) {
            FileImpairment i;
            i.dropAfter = after;
            return i;
        }
        static FileImpairment throttled(double bytesPerSecond) {
            FileImpairment i;
            i.throttle = bytesPerSecond;
            return i;
        }
        static FileImpairment ignoringRange() {
            FileImpairment i;
            i.ignoreRange = true;
            return i;
        }
    };
    void impairFile(const std::string& endpoint, const FileImpairment& impairment, int times = 1);
    /// How many bodies are held once at least `count` are, or after the bound.
    long waitStalled(long count, int boundMs = 15000);
    /// Lets every held body go on.
    void releaseStalled();
    /// Every request held unanswered while on; closed when it goes off.
    void setSilent(bool on);
    /// Every new connection reset before it is read (control requests excepted) while on.
    void setRefusing(bool on);
    /// Every device request needs Basic authorization of exactly these (401
    /// otherwise) until requireBasicAuth(nullopt) or a reset.
    void requireBasicAuth(const std::optional<std::pair<std::string, std::string>>& credentials);
    /// Record, rules, silent, refusing and auth modes back to the start.
    void reset();
    /// {"folder": ..., "metadata": ...} of the library the device serves.
    pf::Value library();
    /// A family's own settings (see its module under simdev/, e.g. "wireless"); its answer.
    pf::Value familyControl(const std::string& family, const pf::Dictionary& settings);

    // Plain exchanges with the device, for tests of the device itself.
    SimDeviceReply get(const std::string& target);
    SimDeviceReply post(const std::string& target, const std::string& body,
                        const std::string& contentType = "application/x-www-form-urlencoded");

private:
    SimDeviceReply exchange(const std::string& method, const std::string& target, const std::string& body,
                            const std::string& contentType);
    pf::Value control(const std::string& method, const std::string& target, const std::string& body = {});

    std::unique_ptr<TempDir> folder_;  // the library (unless one was given) and the device's output
    std::unique_ptr<ChildProcess> process_;
    uint16_t port_ = 0;
};

}  // namespace pftest
