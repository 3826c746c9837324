/*
 * Runs the simulated device as a Python child process and steers it over HTTP, with a new loopback
 * connection for each call. The scripting calls build a JSON rule that travels through script(),
 * control() and exchange() to a path under /__control, while get() and post() call exchange()
 * directly. Entries of the device's record come back as JSON and are turned into plain structs. A
 * port of 0 marks a device that did not start, and exchange() then answers with status 0 without
 * opening a socket.
 */
#include "support/SimDevice.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/foundation/JSON.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace pftest {

namespace {

// Bound for one exchange with the device; control requests that wait carry their own, shorter one.
constexpr int kExchangeBoundMs = 20000;

// A value that holds no string becomes an empty one, so the record structs do not tell an absent
// field from an empty field.
std::string stringOf(const pf::Value& v) {
    return v.string() ? *v.string() : std::string();
}

// Order and duplicates are kept, because rawParams() serves to compare whole lists. Anything but
// an array gives an empty list.
std::vector<SimDeviceParam> paramsOf(const pf::Value& list) {
    std::vector<SimDeviceParam> out;
    if (const pf::Array* a = list.array()) {
        for (const pf::Value& p : *a) out.push_back({stringOf(p["name"]), stringOf(p["raw"]), stringOf(p["value"])});
    }
    return out;
}

SimDeviceRequest requestOf(const pf::Value& r) {
    SimDeviceRequest out;
    out.seq = static_cast<long>(r["seq"].integerValue());
    out.method = stringOf(r["method"]);
    out.target = stringOf(r["target"]);
    out.path = stringOf(r["path"]);
    out.endpoint = stringOf(r["endpoint"]);
    out.query = stringOf(r["query"]);
    out.body = stringOf(r["body"]);
    out.params = paramsOf(r["params"]);
    out.queryParams = paramsOf(r["queryParams"]);
    out.formParams = paramsOf(r["formParams"]);
    // Each header is a pair, name at index 0 and value at index 1, so a name sent twice stays two
    // entries.
    if (const pf::Array* a = r["headers"].array()) {
        for (const pf::Value& h : *a) out.headers.emplace_back(stringOf(h[0]), stringOf(h[1]));
    }
    return out;
}

std::string lower(std::string s) {
    // The cast matters where char is signed: a byte above 127 would reach tolower as a negative
    // number, which is undefined behaviour.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// send() may take only part of the data, so the loop goes on from the first unsent byte: if 4 of
// 10 bytes went out, the next call offers 6 from offset 4. False can still mean that some bytes
// were sent.
bool sendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL makes writing to a closed connection an error return; by default SIGPIPE
        // would end the whole test program.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Splits the bytes at the first blank line. Without one the reply keeps status 0, which is how a
// connection closed or held without an answer looks to the caller. The body is all that follows,
// as received; no length or chunk framing is interpreted.
SimDeviceReply parseReply(const std::string& raw) {
    SimDeviceReply reply;
    const std::size_t end = raw.find("\r\n\r\n");
    if (end == std::string::npos) return reply;
    const std::string head = raw.substr(0, end);
    std::size_t lineEnd = head.find("\r\n");
    const std::string status = head.substr(0, lineEnd);
    const std::size_t space = status.find(' ');
    if (space == std::string::npos) return reply;
    // In "HTTP/1.1 200 OK" the first space is at index 8, so atoi starts at "200 OK" and stops
    // after the digits, giving 200.
    reply.status = std::atoi(status.c_str() + space + 1);
    while (lineEnd != std::string::npos) {
        const std::size_t next = head.find("\r\n", lineEnd + 2);
        // lineEnd is the line break before this line, so the text starts two characters later.
        // With breaks at 15 and 24 it is the 7 characters from 17; the last line has no break
        // after it and runs to the end.
        const std::string line =
            head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::size_t v = colon + 1;
            while (v < line.size() && line[v] == ' ') ++v;
            reply.headers.emplace_back(line.substr(0, colon), line.substr(v));
        }
        lineEnd = next;
    }
    reply.body = raw.substr(end + 4);
    return reply;
}

}  // namespace

std::vector<std::string> SimDeviceRequest::paramNames() const {
    std::vector<std::string> names;
    for (const SimDeviceParam& p : params) names.push_back(p.name);
    return names;
}

std::vector<std::string> SimDeviceRequest::rawParams() const {
    std::vector<std::string> out;
    for (const SimDeviceParam& p : params) out.push_back(p.name + "=" + p.raw);
    return out;
}

// The first match wins when a name was sent twice. The pointer leads into this request's own list,
// so it must not outlive the request; null means no such parameter.
const SimDeviceParam* SimDeviceRequest::param(std::string_view name) const {
    for (const SimDeviceParam& p : params) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// HTTP header names ignore case, so both sides are lowered before comparing. The first match is
// returned as a copy.
std::optional<std::string> SimDeviceRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (lower(key) == lower(std::string(name))) return value;
    }
    return std::nullopt;
}

pf::Value SimDeviceReply::json() const {
    return pf::JSON::JSONObjectWithString(body);
}

SimDevice::SimDevice() : SimDevice(Options{}) {}

SimDevice::SimDevice(Options options) : SimDevice(std::move(options), {}) {}

// The folder is made first because the log, and the library when none is given, have their paths
// inside it. Asking for port 0 lets the system pick a free one, so tests running side by side do
// not collide.
SimDevice::SimDevice(Options options, std::vector<std::string> generate) : folder_(std::make_unique<TempDir>()) {
    const std::string library = options.library.empty() ? folder_->file("library") : options.library;
    const std::string output = folder_->file("simdevice.log");
    std::vector<std::string> command{
        "/usr/bin/python3", fixturePath("simdevice/simdevice.py"), "--port", "0", "--library", library, "--quiet"};
    if (options.playableVideos) command.push_back("--playable-videos");
    for (const auto& spec : generate) {
        command.push_back("--generate");
        command.push_back(spec);
    }
    process_ = std::make_unique<ChildProcess>(command, true, output);
    // The first line is the port, printed once the device listens; none comes when it fails to start.
    const std::string line = process_->readLine();
    // atoi gives 0 for an empty line or one without a number, which is also the mark that
    // running() and exchange() check.
    port_ = static_cast<uint16_t>(std::atoi(line.c_str()));
    if (port_ == 0) ADD_FAILURE() << "simulated device did not start:\n" << readFile(output);
}

// Defined here because the unique_ptr members need the complete types to delete them. Members are
// destroyed in reverse order, so the process goes before the folder that holds its files.
SimDevice::~SimDevice() = default;

std::string SimDevice::address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::string SimDevice::baseURL() const {
    return "http://" + address();
}

// Sends one request and reads until the peer closes, which "Connection: close" asks for, so no
// length has to be parsed. A failed connect or send gives status 0; when time runs out, whatever
// arrived is still parsed.
SimDeviceReply SimDevice::exchange(const std::string& method, const std::string& target, const std::string& body,
                                   const std::string& contentType) {
    SimDeviceReply failed;
    if (port_ == 0) return failed;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return failed;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port_);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return failed;
    }
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: " + address() + "\r\nConnection: close\r\n";
    // A POST states its length even when the body is empty. A GET without a body gets neither
    // header, which is why get() can pass an empty content type.
    if (!body.empty() || method == "POST") {
        request += "Content-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    }
    request += "\r\n" + body;
    std::string raw;
    if (sendAll(fd, request)) {
        // One deadline covers the whole reply, not each wait, so a body that drips in cannot
        // extend it: once 12000 ms are used, the next poll() gets 8000.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kExchangeBoundMs);
        char buffer[8192];
        while (true) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                    .count();
            pollfd p{fd, POLLIN, 0};
            // The check of the time left comes first, since poll() takes a negative timeout as no
            // limit at all.
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            raw.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return parseReply(raw);
}

// Anything but status 200, including the 0 of a device that is not running, is reported as a
// non-fatal failure and gives a default value, so the test goes on.
pf::Value SimDevice::control(const std::string& method, const std::string& target, const std::string& body) {
    const SimDeviceReply reply = exchange(method, "/__control" + target, body, "application/json");
    if (reply.status != 200) {
        ADD_FAILURE() << "simulated device: control request " << target << " failed (" << reply.status
                      << "): " << reply.body;
        return {};
    }
    return reply.json();
}

std::vector<SimDeviceRequest> SimDevice::requests(long since) {
    std::vector<SimDeviceRequest> out;
    const pf::Value reply = control("GET", "/requests?since=" + std::to_string(since));
    if (const pf::Array* a = reply["requests"].array()) {
        for (const pf::Value& r : *a) out.push_back(requestOf(r));
    }
    return out;
}

// The device does the waiting, within one control request. The bound goes out in seconds, 15000 as
// 15.000000, and has to stay below kExchangeBoundMs, or exchange() gives up before the answer
// comes.
std::vector<SimDeviceRequest> SimDevice::waitForRequests(std::size_t count, int boundMs) {
    std::vector<SimDeviceRequest> out;
    const pf::Value reply =
        control("GET", "/requests?wait=" + std::to_string(count) + "&timeout=" + std::to_string(boundMs / 1000.0));
    if (const pf::Array* a = reply["requests"].array()) {
        for (const pf::Value& r : *a) out.push_back(requestOf(r));
    }
    return out;
}

void SimDevice::clearRequests() {
    control("POST", "/requests/clear");
}

// A rule that cannot be serialised is reported and not sent, so the device's rules stay as they
// were.
void SimDevice::script(const pf::Dictionary& rule) {
    const std::optional<std::string> body = pf::JSON::stringWithJSONObject(pf::Value(rule));
    if (!body) {
        ADD_FAILURE() << "simulated device: a rule that is not JSON";
        return;
    }
    control("POST", "/script", *body);
}

void SimDevice::refuse(const std::string& endpoint, std::optional<long> code, std::optional<std::string> message,
                       int times) {
    pf::Dictionary rule{{"endpoint", endpoint}, {"action", "refuse"}, {"times", times}};
    if (code) rule.set("code", *code);
    if (message) rule.set("message", *message);
    script(rule);
}

// An absent stat goes out as an explicit null, unlike refuse(), which leaves absent keys out of
// its rule.
void SimDevice::replyWithStat(const std::string& endpoint, std::optional<std::string> stat, int times) {
    script({{"endpoint", endpoint},
            {"action", "reply"},
            {"times", times},
            {"stat", stat ? pf::Value(*stat) : pf::Value::null()}});
}

void SimDevice::omitData(const std::string& endpoint, int times) {
    script({{"endpoint", endpoint}, {"action", "reply"}, {"times", times}, {"omitData", true}});
}

void SimDevice::replaceData(const std::string& endpoint, const pf::Value& data, int times) {
    script({{"endpoint", endpoint}, {"action", "reply"}, {"times", times}, {"data", data}});
}

void SimDevice::answerNonJSON(const std::string& endpoint, int times) {
    script({{"endpoint", endpoint}, {"action", "nonjson"}, {"times", times}});
}

void SimDevice::answerRaw(const std::string& endpoint, const std::string& body, int status, int times) {
    script({{"endpoint", endpoint}, {"action", "raw"}, {"times", times}, {"body", body}, {"status", status}});
}

void SimDevice::delay(const std::string& endpoint, double seconds, int times) {
    script({{"endpoint", endpoint}, {"action", "normal"}, {"times", times}, {"delay", seconds}});
}

void SimDevice::drip(const std::string& endpoint, double interval, int times) {
    script({{"endpoint", endpoint}, {"action", "drip"}, {"times", times}, {"interval", interval}});
}

// Only the limits that are set enter the rule, so they can be combined: a throttle with a
// stallAfter sends both keys.
void SimDevice::impairFile(const std::string& endpoint, const FileImpairment& impairment, int times) {
    pf::Dictionary rule{{"endpoint", endpoint}, {"times", times}};
    if (impairment.throttle) rule.set("throttle", *impairment.throttle);
    if (impairment.stallAfter) rule.set("stallAfter", *impairment.stallAfter);
    if (impairment.dropAfter) rule.set("dropAfter", *impairment.dropAfter);
    if (impairment.ignoreRange) rule.set("ignoreRange", true);
    script(rule);
}

// A reply without a number, as after a failed control request, counts as 0 held bodies.
long SimDevice::waitStalled(long count, int boundMs) {
    const pf::Value reply =
        control("GET", "/stalled?wait=" + std::to_string(count) + "&timeout=" + std::to_string(boundMs / 1000.0));
    return reply["stalled"].isNumber() ? static_cast<long>(reply["stalled"].integerValue()) : 0;
}

void SimDevice::releaseStalled() {
    control("POST", "/release");
}

void SimDevice::flood(const std::string& endpoint, std::optional<long long> bytes, int times) {
    pf::Dictionary rule{{"endpoint", endpoint}, {"action", "flood"}, {"times", times}};
    if (bytes) rule.set("bytes", pf::Value(*bytes));
    script(rule);
}

void SimDevice::closeConnection(const std::string& endpoint, int times) {
    script({{"endpoint", endpoint}, {"action", "close"}, {"times", times}});
}

void SimDevice::holdUnanswered(const std::string& endpoint, int times) {
    script({{"endpoint", endpoint}, {"action", "silent"}, {"times", times}});
}

void SimDevice::setSilent(bool on) {
    control("POST", "/silent", on ? "{\"on\": true}" : "{\"on\": false}");
}

void SimDevice::setRefusing(bool on) {
    control("POST", "/refusing", on ? "{\"on\": true}" : "{\"on\": false}");
}

void SimDevice::requireBasicAuth(const std::optional<std::pair<std::string, std::string>>& credentials) {
    pf::Dictionary settings;
    if (credentials) settings = {{"user", credentials->first}, {"password", credentials->second}};
    control("POST", "/auth", pf::JSON::stringWithJSONObject(pf::Value(settings)).value_or("{}"));
}

void SimDevice::reset() {
    control("POST", "/reset");
}

pf::Value SimDevice::library() {
    return control("GET", "/library");
}

pf::Value SimDevice::familyControl(const std::string& family, const pf::Dictionary& settings) {
    const std::optional<std::string> body = pf::JSON::stringWithJSONObject(pf::Value(settings));
    if (!body) {
        ADD_FAILURE() << "simulated device: settings that are not JSON";
        return {};
    }
    return control("POST", "/family/" + family, *body);
}

// Bypasses control(), so a status other than 200 raises no test failure and is the caller's to
// judge.
SimDeviceReply SimDevice::get(const std::string& target) {
    return exchange("GET", target, {}, {});
}

SimDeviceReply SimDevice::post(const std::string& target, const std::string& body, const std::string& contentType) {
    return exchange("POST", target, body, contentType);
}

}  // namespace pftest
