// libFuzzer target for URLs and their components: a URL, a reference resolved
// against it, a path component and a query, through every reader and editor.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/URIReference.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLCharacterSet.h"
#include "platform/foundation/URLComponents.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// Calls the readers and drops their results, since only a crash or a sanitizer report counts here.
// It is used on the parsed URL and on those derived from it.
void readAll(const pf::URL& url) {
    (void)url.absoluteString();
    (void)url.host();
    (void)url.port();
    (void)url.user();
    (void)url.password();
    (void)url.path();
    (void)url.relativePath();
    (void)url.parameterString();
    (void)url.lastPathComponent();
    (void)url.pathExtension();
    (void)url.pathComponents();
    (void)url.hasDirectoryPath();
    (void)url.isFileURL();
    (void)url.description();
    (void)url.hash();
    // These URLs may be missing, so each is tested first. They get a single call rather than
    // readAll, which would otherwise call itself again and again.
    if (auto absolute = url.absoluteURL()) (void)absolute->isEqual(url);
    if (auto standard = url.standardizedURL()) (void)standard->absoluteString();
    if (auto up = url.URLByDeletingLastPathComponent()) (void)up->path();
    if (auto bare = url.URLByDeletingPathExtension()) (void)bare->path();
}

}  // namespace

// One text often plays several parts: the component is also used as path, user and extension, and
// the reference as host, so each setter meets text not written for it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto in = fuzz::pieces(data, size, 4);
    const std::string& text = in[0];
    const std::string& reference = in[1];
    const std::string& component = in[2];
    const std::string& query = in[3];

    if (auto parsed = pf::URIReference::parse(text)) {
        // What a reference writes out reads back as the same reference.
        auto again = pf::URIReference::parse(parsed->toString());
        // The parsed references are compared, not the texts, so toString may spell the input
        // differently as long as the meaning holds.
        if (!again || !(*again == *parsed)) std::abort();
        if (auto relative = pf::URIReference::parse(reference)) (void)relative->resolvedAgainst(*parsed).toString();
        (void)pf::URIReference::removeDotSegments(parsed->path);
    }
    (void)pf::URIReference::splitAuthority(reference);

    // Declared outside the test because it is used again as the base for the components further
    // down, where it may be null.
    auto url = pf::URL::URLWithString(text);
    if (url) {
        readAll(*url);
        if (auto relative = pf::URL::URLWithString(reference, url)) readAll(*relative);
        // The component is appended twice, with the last argument left at its default and then set
        // to true, so both forms are read.
        if (auto appended = url->URLByAppendingPathComponent(component)) readAll(*appended);
        if (auto appended = url->URLByAppendingPathComponent(component, true)) readAll(*appended);
        if (auto extended = url->URLByAppendingPathExtension(component)) readAll(*extended);
        if (auto components = pf::URLComponents::componentsWithURL(*url, true)) (void)components->string();
    }
    (void)pf::URL::fileURLWithPath(text);

    if (auto components = pf::URLComponents::componentsWithString(text)) {
        (void)components->user();
        (void)components->password();
        (void)components->host();
        (void)components->path();
        (void)components->query();
        (void)components->fragment();
        (void)components->queryItems();
        (void)components->percentEncodedQueryItems();
        (void)components->string();
        (void)components->URL();
        (void)components->URLRelativeToURL(url);
        // The edits go to a copy, which leaves the parsed components as they were.
        pf::URLComponents edited = *components;
        (void)edited.setPercentEncodedQuery(query);
        (void)edited.setPercentEncodedPath(component);
        (void)edited.setPercentEncodedHost(reference);
        // The setters above take text that is already escaped, these take plain text. Query, path
        // and host are set both ways, the plain value last, so string and URL are built after the
        // plain ones.
        edited.setQuery(query);
        edited.setPath(component);
        edited.setHost(reference);
        edited.setUser(component);
        edited.setFragment(query);
        // The items are read from the query just set and put back, which takes them through
        // splitting and joining.
        if (auto items = edited.queryItems()) edited.setQueryItems(items);
        (void)edited.string();
        (void)edited.URL();
    }

    (void)pf::stringByRemovingPercentEncoding(text);
    (void)pf::hasValidPercentEscapes(text);
    (void)pf::stringByAddingLegacyPercentEscapes(text, component);
    // For example, "a b%" becomes "a%20b%25", with the percent sign escaped too, or decoding could
    // not tell it from an escape. A decoding that gives nothing is let through; only a different
    // text aborts.
    auto encoded = pf::stringByAddingPercentEncoding(text, pf::URLCharacterSet::URLQueryAllowed());
    // Adding escapes and taking them away again gives the text back.
    if (auto decoded = pf::stringByRemovingPercentEncoding(encoded); decoded && *decoded != text) std::abort();
    return 0;
}
