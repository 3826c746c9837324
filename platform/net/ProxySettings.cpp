/*
 * Decides which proxies a URL should use, from injected settings, environment variables or the
 * answer of a PAC script. copySystemProxySettings yields a settings dictionary, and
 * copyProxiesForURL turns it into an ordered list of entries. When that list holds an
 * auto-configuration URL, the script's text goes to copyProxiesForAutoConfigurationScript, which
 * runs it in a forked child, reads the answer through a pipe and hands it to parsePACAnswer. The
 * injected settings are guarded by a mutex; the script limits are atomics that each run reads once
 * at its start.
 */
#include "platform/net/ProxySettings.h"

#include <duktape.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/foundation/detail/Ascii.h"

namespace pf {

namespace {

// Guards injectedSettings. The script limits below are atomics and do not need it.
std::mutex settingsMutex;
std::optional<Dictionary> injectedSettings;
std::atomic<double> scriptSeconds{2.0};
std::atomic<std::size_t> scriptMemory{32u * 1024 * 1024};

std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// A variable that is set but empty counts as unset, so an empty lower-case name still lets the
// upper-case one decide.
std::optional<std::string> environment(const char* lowerName, const char* upperName) {
    if (const char* v = std::getenv(lowerName); v && *v) return std::string(v);
    if (const char* v = std::getenv(upperName); v && *v) return std::string(v);
    return std::nullopt;
}

// "host:port" (or "[v6]:port") into its parts; the port defaults.
bool splitHostPort(const std::string& text, long defaultPort, std::string* host, long* port) {
    std::string t = trim(text);
    *port = defaultPort;
    if (t.empty()) return false;
    // Brackets keep the colons of an IPv6 address apart from the one before the port: "[::1]:8080"
    // closes at index 4, so the host is "::1" and the port is read from index 6.
    if (t[0] == '[') {
        auto close = t.find(']');
        if (close == std::string::npos) return false;
        *host = t.substr(1, close - 1);
        if (close + 1 < t.size() && t[close + 1] == ':') *port = std::atol(t.c_str() + close + 2);
    } else {
        auto colon = t.rfind(':');
        if (colon != std::string::npos) {
            *host = t.substr(0, colon);
            *port = std::atol(t.c_str() + colon + 1);
        } else {
            *host = t;
        }
    }
    // atol gives 0 for text that is not a number, so "host:" and "host:abc" are refused here. The
    // outputs may have been written even when the result is false.
    return !host->empty() && *port > 0 && *port <= 65535;
}

// A proxy variable's value: "http://user@host:port/", "socks5://host:port" or "host:port".
bool proxyFromVariable(const std::string& value, std::string* scheme, std::string* host, long* port) {
    std::string v = trim(value);
    auto sep = v.find("://");
    *scheme = sep == std::string::npos ? "http" : detail::asciiLowercase(v.substr(0, sep));
    std::string rest = sep == std::string::npos ? v : v.substr(sep + 3);
    rest = rest.substr(0, rest.find('/'));
    // The last '@' ends the user part, so a password that itself contains '@' does not spill into
    // the host. The credentials are dropped.
    if (auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    // The prefix test covers "socks" with any ending, such as "socks4" or "socks5". Other schemes
    // but https get port 80.
    long defaultPort = *scheme == "https" ? 443 : scheme->rfind("socks", 0) == 0 ? 1080 : 80;
    return splitHostPort(rest, defaultPort, host, port);
}

// Without a host the entry holds its type alone, which is the form used for direct connections and
// for script URLs.
Dictionary entry(const char* type, const std::string& host = {}, long port = 0) {
    Dictionary d{{kProxyTypeKey, std::string(type)}};
    if (!host.empty()) {
        d.set(kProxyHostNameKey, host);
        d.set(kProxyPortNumberKey, static_cast<long long>(port));
    }
    return d;
}

// Compares without regard to ASCII case. "*" matches every host, a pattern with a leading dot
// matches a suffix, and anything else must equal the whole host name.
bool isException(const std::string& host, const Dictionary& settings) {
    const Value& list = settings[kProxySettingsExceptionsList];
    if (!list.array()) return false;
    std::string h = detail::asciiLowercase(host);
    for (const auto& item : *list.array()) {
        std::string pattern = detail::asciiLowercase(trim(item.stringValue()));
        if (pattern.empty()) continue;
        if (pattern == "*") return true;
        // "*.example.com" becomes ".example.com". Keeping the dot lets "a.example.com" match but
        // not "myexample.com"; the bare "example.com" is matched by the separate test further
        // down.
        if (pattern.rfind("*.", 0) == 0) pattern = pattern.substr(1);
        if (pattern[0] == '.') {
            if (h.size() > pattern.size() && h.compare(h.size() - pattern.size(), pattern.size(), pattern) == 0) {
                return true;
            }
            if (h == pattern.substr(1)) return true;
        } else if (h == pattern) {
            return true;
        }
    }
    return false;
}

// ---- The script's world ----

// The standard PAC functions, written against no outside service.
const char* kPACPrelude = R"JS(
function dnsResolve(host) {
  if (typeof host !== 'string') return null;
  if (/^\d{1,3}(\.\d{1,3}){3}$/.test(host)) return host;
  if (host.toLowerCase() === 'localhost') return '127.0.0.1';
  return null;
}
function myIpAddress() { return '127.0.0.1'; }
function isResolvable(host) { return dnsResolve(host) !== null; }
function isPlainHostName(host) { return String(host).indexOf('.') < 0; }
function dnsDomainIs(host, domain) {
  host = String(host); domain = String(domain);
  return host.length >= domain.length && host.substring(host.length - domain.length) === domain;
}
function localHostOrDomainIs(host, hostdom) {
  host = String(host); hostdom = String(hostdom);
  return host === hostdom || hostdom.lastIndexOf(host + '.', 0) === 0;
}
function dnsDomainLevels(host) { return String(host).split('.').length - 1; }
function shExpMatch(str, shexp) {
  var re = String(shexp).replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.');
  return new RegExp('^' + re + '$').test(String(str));
}
function __ip(a) {
  var p = String(a).split('.');
  if (p.length !== 4) return null;
  var n = 0;
  for (var i = 0; i < 4; i++) { var v = parseInt(p[i], 10); if (isNaN(v) || v < 0 || v > 255) return null; n = n * 256 + v; }
  return n;
}
function isInNet(host, pattern, mask) {
  var h = __ip(dnsResolve(host)), p = __ip(pattern), m = __ip(mask);
  if (h === null || p === null || m === null) return false;
  for (var i = 0; i < 4; i++) {
    var d = Math.pow(256, 3 - i);
    var hb = Math.floor(h / d) % 256, pb = Math.floor(p / d) % 256, mb = Math.floor(m / d) % 256;
    if ((hb & mb) !== (pb & mb)) return false;
  }
  return true;
}
var __days = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'];
function weekdayRange(a, b, gmt) {
  var now = new Date();
  if (b === 'GMT') { gmt = b; b = undefined; }
  var d = gmt === 'GMT' ? now.getUTCDay() : now.getDay();
  var s = __days.indexOf(String(a).toUpperCase()), e = b === undefined ? s : __days.indexOf(String(b).toUpperCase());
  if (s < 0 || e < 0) return false;
  return s <= e ? (d >= s && d <= e) : (d >= s || d <= e);
}
function timeRange() {
  var args = Array.prototype.slice.call(arguments), gmt = args[args.length - 1] === 'GMT';
  if (gmt) args.pop();
  var now = new Date(), h = gmt ? now.getUTCHours() : now.getHours();
  if (args.length === 1) return h === args[0];
  if (args.length === 2) return args[0] <= h && h < args[1];
  return false;
}
function dateRange() { return false; }
)JS";

// Running total of the script engine's heap. It counts the sizes asked for, without the header in
// front of each block, and the three functions below must keep it in step with every block.
struct HeapBudget {
    std::size_t used = 0;
    std::size_t limit = 0;
};

// Every block carries its size in front, so that the budget can be kept.
void* budgetAlloc(void* udata, duk_size_t size) {
    auto* b = static_cast<HeapBudget*>(udata);
    if (size == 0) return nullptr;
    // A null return is how the engine learns that memory is short. It can collect garbage and try
    // again, and if that does not help the script ends with an error.
    if (b->used + size > b->limit) return nullptr;
    auto* p = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!p) return nullptr;
    *p = size;
    b->used += size;
    // The header takes a full max_align_t although it stores only a size, so that the pointer
    // handed out keeps malloc's alignment. Free and realloc step back by the same amount.
    return reinterpret_cast<char*>(p) + sizeof(std::max_align_t);
}

void budgetFree(void* udata, void* ptr) {
    if (!ptr) return;
    auto* b = static_cast<HeapBudget*>(udata);
    auto* p = reinterpret_cast<std::size_t*>(static_cast<char*>(ptr) - sizeof(std::max_align_t));
    b->used -= *p;
    std::free(p);
}

void* budgetRealloc(void* udata, void* ptr, duk_size_t size) {
    if (!ptr) return budgetAlloc(udata, size);
    if (size == 0) {
        budgetFree(udata, ptr);
        return nullptr;
    }
    auto* b = static_cast<HeapBudget*>(udata);
    auto* p = reinterpret_cast<std::size_t*>(static_cast<char*>(ptr) - sizeof(std::max_align_t));
    std::size_t old = *p;
    // Only growth is charged: going from 100 to 160 bytes needs 60 more within the limit, and
    // shrinking is never refused. On failure the old block and the total stay as they were, as
    // realloc's contract demands.
    if (size > old && b->used + (size - old) > b->limit) return nullptr;
    auto* q = static_cast<std::size_t*>(std::realloc(p, size + sizeof(std::max_align_t)));
    if (!q) return nullptr;
    *q = size;
    b->used = b->used - old + size;
    return reinterpret_cast<char*>(q) + sizeof(std::max_align_t);
}

// The engine calls this for errors that no protected call catches, and a fatal handler must not
// return. Leaving with a nonzero status makes the parent report a failed script.
void fatal(void*, const char*) {
    _exit(3);
}

// Runs in the child: the answer, or an exit code that tells the failure.
[[noreturn]] void runScriptInChild(int out, const std::string& script, const std::string& url, const std::string& host,
                                   std::size_t memory) {
    // The process ends through _exit on every path, so exit handlers and buffered output inherited
    // from the parent do not run a second time. The parent tells only zero from nonzero; the
    // separate codes mark the step that failed.
    HeapBudget budget{0, memory};
    duk_context* ctx = duk_create_heap(budgetAlloc, budgetRealloc, budgetFree, &budget, fatal);
    if (!ctx) _exit(4);
    // The helpers are defined before the script is evaluated, because its top-level code may
    // already call them. Each evaluation leaves one result on the engine's stack, which is popped.
    if (duk_peval_string(ctx, kPACPrelude) != 0) _exit(5);
    duk_pop(ctx);
    if (duk_peval_lstring(ctx, script.data(), script.size()) != 0) _exit(6);
    duk_pop(ctx);
    if (!duk_get_global_string(ctx, "FindProxyForURL") || !duk_is_function(ctx, -1)) _exit(7);
    duk_push_lstring(ctx, url.data(), url.size());
    duk_push_lstring(ctx, host.data(), host.size());
    // The function and its two arguments are consumed and replaced by one result. Only a string
    // counts as an answer; null or undefined is a failure.
    if (duk_pcall(ctx, 2) != DUK_EXEC_SUCCESS || !duk_is_string(ctx, -1)) _exit(8);
    duk_size_t length = 0;
    const char* answer = duk_get_lstring(ctx, -1, &length);
    std::size_t done = 0;
    // A pipe may take fewer bytes than offered, so the write goes on from where it stopped. The
    // answer's memory belongs to the engine and stays valid while the string is on its stack.
    while (done < length) {
        ssize_t n = ::write(out, answer + done, length - done);
        if (n <= 0) _exit(9);
        done += static_cast<std::size_t>(n);
    }
    _exit(0);
}

ErrorPtr pacError(const std::string& text) {
    return Error::withDescription("kCFErrorDomainCFNetwork", 2, text);
}

}  // namespace

std::optional<Dictionary> ProxySettings::copySystemProxySettings() {
    {
        std::lock_guard lock(settingsMutex);
        // An injected dictionary wins even when it is empty, which is how the environment's
        // variables can be switched off altogether.
        if (injectedSettings) return injectedSettings;
    }
    return settingsFromEnvironment();
}

void ProxySettings::setSystemProxySettings(std::optional<Dictionary> settings) {
    std::lock_guard lock(settingsMutex);
    injectedSettings = std::move(settings);
}

Dictionary ProxySettings::settingsFromEnvironment() {
    Dictionary d;
    std::string scheme, host;
    long port = 0;
    if (auto v = environment("http_proxy", "HTTP_PROXY"); v && proxyFromVariable(*v, &scheme, &host, &port)) {
        d.set(kProxySettingsHTTPEnable, 1LL);
        d.set(kProxySettingsHTTPProxy, host);
        d.set(kProxySettingsHTTPPort, static_cast<long long>(port));
    }
    if (auto v = environment("https_proxy", "HTTPS_PROXY"); v && proxyFromVariable(*v, &scheme, &host, &port)) {
        d.set(kProxySettingsHTTPSEnable, 1LL);
        d.set(kProxySettingsHTTPSProxy, host);
        d.set(kProxySettingsHTTPSPort, static_cast<long long>(port));
    }
    // Used only when the value names a socks scheme. "proxy.lan:1080" without a scheme is read as
    // http and therefore ignored here.
    if (auto v = environment("all_proxy", "ALL_PROXY");
        v && proxyFromVariable(*v, &scheme, &host, &port) && scheme.rfind("socks", 0) == 0) {
        d.set(kProxySettingsSOCKSEnable, 1LL);
        d.set(kProxySettingsSOCKSProxy, host);
        d.set(kProxySettingsSOCKSPort, static_cast<long long>(port));
    }
    // Loopback never goes through a proxy named by the environment.
    Array exceptions{std::string("localhost"), std::string("127.0.0.1"), std::string("::1")};
    if (auto v = environment("no_proxy", "NO_PROXY")) {
        std::size_t start = 0;
        // Empty items are skipped: "a, ,b" adds "a" and "b". With a trailing comma, start equals
        // the size, for which substr still gives an empty string.
        while (start <= v->size()) {
            auto comma = v->find(',', start);
            std::string item = trim(v->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (!item.empty()) exceptions.push_back(item);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    d.set(kProxySettingsExceptionsList, exceptions);
    return d;
}

std::optional<std::vector<Dictionary>> ProxySettings::copyProxiesForURL(const URL& url, const Dictionary& settings) {
    auto host = url.host();
    if (!host || host->empty()) return std::nullopt;
    std::string scheme = detail::asciiLowercase(url.scheme().value_or(""));
    std::vector<Dictionary> out;
    // A script takes precedence over everything else, the exceptions list included, and its entry
    // is then the only one. If it is enabled but has no URL, the fixed settings below apply.
    if (settings[kProxySettingsProxyAutoConfigEnable].integerValue() != 0) {
        if (auto pac = settings[kProxySettingsProxyAutoConfigURLString].string(); pac && !pac->empty()) {
            Dictionary e = entry(kProxyTypeAutoConfigurationURL);
            e.set(kProxyAutoConfigurationURLKey, *pac);
            out.push_back(std::move(e));
            return out;
        }
    }
    if (isException(*host, settings)) {
        out.push_back(entry(kProxyTypeNone));
        return out;
    }
    // Adds a proxy only if it is enabled and has both a host and a positive port; half-filled
    // settings are passed over.
    auto add = [&](const char* enable, const char* proxyKey, const char* portKey, const char* type) {
        if (settings[enable].integerValue() == 0) return;
        auto h = settings[proxyKey].string();
        long p = static_cast<long>(settings[portKey].integerValue());
        if (h && !h->empty() && p > 0) out.push_back(entry(type, *h, p));
    };
    if (scheme == "https")
        add(kProxySettingsHTTPSEnable, kProxySettingsHTTPSProxy, kProxySettingsHTTPSPort, kProxyTypeHTTPS);
    if (scheme == "http")
        add(kProxySettingsHTTPEnable, kProxySettingsHTTPProxy, kProxySettingsHTTPPort, kProxyTypeHTTP);
    // SOCKS serves any scheme but comes after the proxy for the URL's own scheme. An https URL
    // with both enabled gives HTTPS, SOCKS, then a direct connection as the last resort.
    add(kProxySettingsSOCKSEnable, kProxySettingsSOCKSProxy, kProxySettingsSOCKSPort, kProxyTypeSOCKS);
    out.push_back(entry(kProxyTypeNone));
    return out;
}

// Takes effect for runs that start later; a run in progress keeps the values it has read.
void ProxySettings::setPACScriptLimits(double seconds, std::size_t memoryBytes) {
    scriptSeconds = seconds;
    scriptMemory = memoryBytes;
}

// Keeps the order of the answer and skips items it cannot use. "PROXY a:3128; DIRECT" gives an
// HTTP entry for host a, port 3128, then a direct one. An empty result means that nothing was
// usable.
std::vector<Dictionary> ProxySettings::parsePACAnswer(const std::string& answer) {
    std::vector<Dictionary> out;
    std::size_t start = 0;
    while (start <= answer.size()) {
        auto semi = answer.find(';', start);
        std::string item = trim(answer.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (!item.empty()) {
            auto space = item.find_first_of(" \t");
            std::string kind = detail::asciiLowercase(item.substr(0, space));
            std::string where = space == std::string::npos ? std::string() : trim(item.substr(space));
            std::string host;
            long port = 0;
            if (kind == "direct") {
                out.push_back(entry(kProxyTypeNone));
            } else if ((kind == "proxy" || kind == "http") && splitHostPort(where, 80, &host, &port)) {
                out.push_back(entry(kProxyTypeHTTP, host, port));
            } else if (kind == "https" && splitHostPort(where, 443, &host, &port)) {
                out.push_back(entry(kProxyTypeHTTPS, host, port));
            } else if ((kind == "socks" || kind == "socks5" || kind == "socks4") &&
                       splitHostPort(where, 1080, &host, &port)) {
                out.push_back(entry(kProxyTypeSOCKS, host, port));
            }
        }
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return out;
}

std::optional<std::vector<Dictionary>> ProxySettings::copyProxiesForAutoConfigurationScript(const std::string& script,
                                                                                            const URL& url,
                                                                                            ErrorPtr* error) {
    // Every failure in the parent leaves through here, so the error is filled in whenever the
    // caller passed a place for it.
    auto fail = [&](const std::string& text) -> std::optional<std::vector<Dictionary>> {
        if (error) *error = pacError(text);
        return std::nullopt;
    };
    auto host = url.host();
    if (!host) return fail("The URL has no host.");
    const std::string urlText = url.absoluteString();
    const double seconds = scriptSeconds;
    const std::size_t memory = scriptMemory;
    int fds[2];
    // Close-on-exec is set as the pipe is created, so a program started by another thread at that
    // moment cannot inherit the write end and hold back the end of file awaited below.
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail("The script could not be run.");
    pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return fail("The script could not be run.");
    }
    if (child == 0) {
        ::close(fds[0]);
        // The script gets CPU time only: no files, no new processes.
        rlimit cpu{static_cast<rlim_t>(seconds) + 1, static_cast<rlim_t>(seconds) + 2};
        ::setrlimit(RLIMIT_CPU, &cpu);
        // A file size limit of 0 stops regular files from growing but does not apply to pipes, so
        // the answer can still be written.
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_NPROC, &none);
        ::setrlimit(RLIMIT_FSIZE, &none);
        runScriptInChild(fds[1], script, urlText, *host, memory);
    }
    ::close(fds[1]);
    std::string answer;
    bool timedOut = false;
    // This is elapsed time on a clock that never jumps, whereas the child's own limit counts CPU
    // time. With 2 seconds the child is stopped after 3 CPU seconds at the soft limit, so this
    // deadline normally comes first.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        // A signal only interrupts the wait. The remaining time is computed afresh on the next
        // round, so repeated signals cannot stretch the deadline.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buffer[4096];
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Zero means end of file: the child is done and no write end is left open. That works only
        // because the parent has closed its own copy.
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
        // Bounds what a script can make the parent store. A child that still has more to write
        // then meets a closed pipe and ends as failed.
        if (answer.size() > 65536) break;
    }
    ::close(fds[0]);
    // Must come before the wait, which would otherwise last until the script stops by itself. The
    // child has not been reaped yet, so its process number cannot belong to another process.
    if (timedOut) ::kill(child, SIGKILL);
    int status = 0;
    // Reaps the child on every path, including read errors, so that no zombie stays behind.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested first, because a killed child would also fail the next test and be reported with the
    // less exact message.
    if (timedOut) return fail("The script ran too long.");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail("The script failed.");
    auto entries = parsePACAnswer(answer);
    if (entries.empty()) return fail("The script named no proxy and no direct connection.");
    return entries;
}

}  // namespace pf
