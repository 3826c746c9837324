// Class-wide helpers: the User-Agent, MIME types, Base64, HTTP dates, expiry,
// Content-Type parsing, the network activity indicator and the defaults.

#include <sys/utsname.h>

#include <algorithm>
#include <atomic>

#include "app/foundation/NSString_Additions.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/http/detail/RQEEngine.h"
#include "app/http/detail/RQEThreads.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/TypeDatabase.h"

using rqe::detail::engine;

namespace {

// The indicator stays on this long after the last request, so that
// requests in quick succession do not make it flicker.
constexpr double kIndicatorHideDelay = 0.5;

std::string trimmedField(const std::string& s) {
    auto begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    auto end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

// UTF-8 bytes read as ISO Latin-1, one character per byte, re-encoded as UTF-8.
std::string bytesAsLatin1(const std::string& utf8) {
    std::string out;
    for (unsigned char c : utf8) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct DeviceInfo {
    std::string model;
    std::string systemName;
    std::string systemVersion;
};

// What the device reports about itself.
DeviceInfo currentDevice() {
    struct utsname u {};
    ::uname(&u);
    return {u.machine, u.sysname, u.release};
}

}  // namespace

std::optional<std::string> RQEHTTPRequest::defaultUserAgentString() {
    auto& e = engine();
    std::lock_guard lock(e.settingsLock);
    if (e.defaultUserAgentBuilt) return e.defaultUserAgent;
    e.defaultUserAgentBuilt = true;
    auto bundle = pf::Bundle::mainBundle();
    std::string name = bundle->objectForInfoDictionaryKey("CFBundleDisplayName").stringValue();
    if (name.empty()) name = bundle->objectForInfoDictionaryKey("CFBundleName").stringValue();
    if (name.empty()) return std::nullopt;
    name = bytesAsLatin1(name);
    std::string shortVersion = bundle->objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue();
    std::string build = bundle->objectForInfoDictionaryKey("CFBundleVersion").stringValue();
    std::string version;
    if (!shortVersion.empty() && !build.empty()) {
        version = shortVersion == build ? shortVersion : pf::format("%@ rv:%@", shortVersion, build);
    } else {
        version = shortVersion.empty() ? build : shortVersion;
    }
    DeviceInfo device = currentDevice();
    e.defaultUserAgent = pf::format("%@ %@ (%@; %@ %@; %@)", name, version, device.model, device.systemName,
                                    device.systemVersion, pf::Locale::current().identifier());
    return e.defaultUserAgent;
}

void RQEHTTPRequest::setDefaultUserAgentString(std::optional<std::string> agent) {
    auto& e = engine();
    std::lock_guard lock(e.settingsLock);
    e.defaultUserAgent = std::move(agent);
    e.defaultUserAgentBuilt = true;
}

std::optional<std::string> RQEHTTPRequest::mimeTypeForFileAtPath(const std::string& path) {
    if (!pf::FileManager::defaultManager()->fileExistsAtPath(path)) return std::nullopt;
    auto dot = path.find_last_of("./");
    std::string extension = dot != std::string::npos && path[dot] == '.' ? path.substr(dot + 1) : std::string();
    return pf::TypeDatabase::shared().MIMETypeForExtension(extension).value_or("application/octet-stream");
}

std::string RQEHTTPRequest::base64forData(const pf::Data& data) {
    return pf::Base64::encode(data);
}

std::optional<pf::Date> RQEHTTPRequest::dateFromRFC1123String(const std::string& string) {
    auto formatter = pf::DateFormatter::create();
    formatter->setLocale(pf::Locale::posix());
    bool weekday = string.find(',') != std::string::npos;
    bool seconds = std::count(string.begin(), string.end(), ':') == 2;
    formatter->setDateFormat(pf::format("%@dd MMM yyyy HH:mm%@ z", weekday ? "EEE, " : "", seconds ? ":ss" : ""));
    return formatter->dateFromString(string);
}

std::optional<pf::Date> RQEHTTPRequest::expiryDateForRequest(const RQEHTTPRequest& request, double maxAge) {
    if (maxAge == 0) {
        std::string control = asciiLowercase(request.responseHeader("Cache-Control").value_or(""));
        auto at = control.find("max-age");
        if (at != std::string::npos) {
            at += 7;
            while (at < control.size() && (control[at] == ' ' || control[at] == '=')) {
                if (control[at] == '=') {
                    ++at;
                    break;
                }
                ++at;
            }
            while (at < control.size() && control[at] == ' ') ++at;
            std::size_t end = at;
            while (end < control.size() &&
                   (std::isdigit(static_cast<unsigned char>(control[end])) || control[end] == '.'))
                ++end;
            if (end > at) maxAge = std::strtod(control.substr(at, end - at).c_str(), nullptr);
        }
    }
    if (maxAge != 0) return pf::Date::now().dateByAddingTimeInterval(maxAge);
    auto expires = request.responseHeader("Expires");
    if (!expires) return std::nullopt;
    return dateFromRFC1123String(*expires);
}

void RQEHTTPRequest::parseMimeTypeAndResponseEncodingFromContentType(std::string* mimeType,
                                                                     pf::StringEncoding* encoding,
                                                                     const std::optional<std::string>& contentType) {
    if (!contentType) return;
    const std::string& value = *contentType;
    auto semicolon = value.find(';');
    if (semicolon == std::string::npos || semicolon == 0) {
        if (mimeType) *mimeType = trimmedField(value);
        return;
    }
    if (mimeType) *mimeType = trimmedField(value.substr(0, semicolon));
    std::string rest = value.substr(semicolon);
    auto at = asciiLowercase(rest).find("charset=");
    if (at == std::string::npos || at + 8 >= rest.size()) return;
    std::string name = rest.substr(at + 8);
    name = trimmedField(name.substr(0, name.find(';')));
    if (auto known = pf::stringEncodingForIANACharSetName(name); known && encoding) *encoding = *known;
}

// ---- Network activity indicator ----

namespace {

void setIndicator(bool visible, bool queuedHide = false) {
    std::function<void(bool)> handler;
    {
        std::lock_guard lock(engine().connectionsLock);
        if (queuedHide) --engine().indicatorHidesQueued;
        engine().networkActivityIndicatorVisible = visible;
        handler = engine().networkActivityIndicatorHandler;
    }
    if (handler) handler(visible);
}

}  // namespace

bool RQEHTTPRequest::isNetworkInUse() {
    std::lock_guard lock(engine().connectionsLock);
    return engine().runningRequestCount > 0;
}

void RQEHTTPRequest::setShouldUpdateNetworkActivityIndicator(bool update) {
    std::lock_guard lock(engine().connectionsLock);
    engine().shouldUpdateNetworkActivityIndicator = update;
}

void RQEHTTPRequest::showNetworkActivityIndicator() {
    rqe::detail::performOnMain([] { setIndicator(true); });
}

void RQEHTTPRequest::hideNetworkActivityIndicator() {
    {
        std::lock_guard lock(engine().connectionsLock);
        ++engine().indicatorHidesQueued;
    }
    rqe::detail::performOnMain([] { setIndicator(false, true); });
}

namespace {

// Main thread. A request that stopped after this look was set moves it on to
// 0.5 s after its own stop, while requests are running. A look that is not
// the one awaited (set under a clock since replaced) does nothing.
void indicatorLook(double due) {
    double again = 0;
    {
        std::lock_guard lock(engine().connectionsLock);
        auto& awaited = engine().indicatorLookDue;
        if (awaited != due) return;
        const double now = pf::Clock::current().now();
        if (engine().runningRequestCount > 0) again = engine().lastRequestStopTime + kIndicatorHideDelay - now;
        if (again > 0) {
            due = now + again;
            awaited = due;
        } else {
            awaited.reset();
        }
    }
    if (again > 0) {
        rqe::detail::performOnMainAfter(again, [due] { indicatorLook(due); });
    } else {
        RQEHTTPRequest::hideNetworkActivityIndicatorIfNeeeded();
    }
}

}  // namespace

void RQEHTTPRequest::hideNetworkActivityIndicatorAfterDelay() {
    // One look waits at a time: requests in quick succession would otherwise
    // leave one timer each on the main loop.
    double due;
    {
        std::lock_guard lock(engine().connectionsLock);
        const double now = pf::Clock::current().now();
        engine().lastRequestStopTime = now;
        auto& awaited = engine().indicatorLookDue;
        // One due later than any could be was set under another clock.
        if (awaited && *awaited <= now + kIndicatorHideDelay) return;
        due = now + kIndicatorHideDelay;
        awaited = due;
    }
    rqe::detail::performOnMainAfter(kIndicatorHideDelay, [due] { indicatorLook(due); });
}

void RQEHTTPRequest::hideNetworkActivityIndicatorIfNeeeded() {
    std::lock_guard lock(engine().connectionsLock);
    if (engine().runningRequestCount == 0) hideNetworkActivityIndicator();
}

bool RQEHTTPRequest::networkActivityIndicatorVisible() {
    std::lock_guard lock(engine().connectionsLock);
    return engine().networkActivityIndicatorVisible;
}

void RQEHTTPRequest::setNetworkActivityIndicatorHandler(std::function<void(bool)> handler) {
    std::lock_guard lock(engine().connectionsLock);
    engine().networkActivityIndicatorHandler = std::move(handler);
}

// ---- Defaults ----

RQECacheDelegatePtr RQEHTTPRequest::defaultCache() {
    std::lock_guard lock(engine().settingsLock);
    return engine().defaultCache;
}

void RQEHTTPRequest::setDefaultCache(RQECacheDelegatePtr cache) {
    std::lock_guard lock(engine().settingsLock);
    engine().defaultCache = std::move(cache);
}

double RQEHTTPRequest::defaultTimeOutSeconds() {
    return rqe::detail::defaultTimeOut();
}
void RQEHTTPRequest::setDefaultTimeOutSeconds(double seconds) {
    rqe::detail::defaultTimeOut() = seconds;
}

namespace {
// Generous: the device's replies are small, and large bodies go to files.
std::atomic<unsigned long long> maximumInMemory{512ULL * 1024 * 1024};
}  // namespace

unsigned long long RQEHTTPRequest::maximumResponseSizeInMemory() {
    return maximumInMemory.load();
}
void RQEHTTPRequest::setMaximumResponseSizeInMemory(unsigned long long bytes) {
    maximumInMemory.store(bytes);
}

bool RQEHTTPRequest::isMultitaskingSupported() {
    return true;
}
