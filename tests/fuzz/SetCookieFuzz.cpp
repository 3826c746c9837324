// libFuzzer target for Set-Cookie: the first line is the response's URL, every
// further line one Set-Cookie value; the cookies go through a storage of
// their own and back out for the URL.
#include <cstddef>
#include <cstdint>

#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"
#include "platform/net/HTTPCookie.h"
#include "tests/fuzz/FuzzInput.h"

// The input is cut in two, the URL and the block of header lines. Each line is parsed alone first,
// then all lines go together as response headers, and the cookies that come out are compared and
// stored.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto in = fuzz::pieces(data, size, 2);
    auto url = pf::URL::URLWithString(in[0]);
    // A URL that parses but has no host is replaced too, since cookies are matched by host; every
    // *url below relies on this fallback.
    if (!url || !url->host()) url = pf::URL::URLWithString("http://www.example.test/dir/page");
    std::vector<std::pair<std::string, std::string>> fields;
    std::string_view rest = in[1];
    // The cap bounds the work, as the cookies are later compared each with each.
    while (!rest.empty() && fields.size() < 64) {
        std::size_t end = rest.find('\n');
        std::string line(rest.substr(0, end));
        // Without a newline the whole rest is used up, otherwise the newline goes too: "a=1\nb=2"
        // loses 4 characters, then 3, and the loop ends.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        (void)pf::HTTPCookie::parseCookieDate(line);
        if (auto one = pf::HTTPCookie::cookieWithSetCookieString(line, *url)) (void)one->description();
        // Even entries get "Set-Cookie" and odd ones "set-cookie", so both spellings are met. The
        // line is moved from, so this must stay last.
        fields.emplace_back(fields.size() % 2 ? "set-cookie" : "Set-Cookie", std::move(line));
    }
    // A header of another name, which must be passed over.
    fields.emplace_back("Content-Type", "text/plain");

    const pf::Date now = pf::Date::now();
    auto cookies = pf::HTTPCookie::cookiesWithResponseHeaderFields(fields, *url);
    for (const auto& c : cookies) {
        (void)c->matchesURL(*url, now);
        (void)c->mayBeSetFrom(*url);
        (void)c->isExpired(now);
        (void)c->description();
        for (const auto& other : cookies) (void)c->isSameSlotAs(*other);
    }
    pf::HTTPCookieStorage storage;
    storage.setCookies(cookies, *url);
    (void)storage.cookiesForURL(*url);
    if (auto parent = url->URLByDeletingLastPathComponent()) (void)storage.cookiesForURL(*parent);
    for (const auto& c : storage.cookies()) storage.deleteCookie(*c);
    return 0;
}
