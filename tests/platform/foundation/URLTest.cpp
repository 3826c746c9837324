#include "platform/foundation/URL.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "support/TestSupport.h"

using pf::URL;

namespace {

struct Resolution {
    const char* reference;
    const char* target;
};

// RFC 3986 section 5.4: every reference against "http://a/b/c/d;p?q".
const Resolution kNormal[] = {
    {"g:h", "g:h"},
    {"g", "http://a/b/c/g"},
    {"./g", "http://a/b/c/g"},
    {"g/", "http://a/b/c/g/"},
    {"/g", "http://a/g"},
    {"//g", "http://g"},
    {"?y", "http://a/b/c/d;p?y"},
    {"g?y", "http://a/b/c/g?y"},
    {"#s", "http://a/b/c/d;p?q#s"},
    {"g#s", "http://a/b/c/g#s"},
    {"g?y#s", "http://a/b/c/g?y#s"},
    {";x", "http://a/b/c/;x"},
    {"g;x", "http://a/b/c/g;x"},
    {"g;x?y#s", "http://a/b/c/g;x?y#s"},
    {"", "http://a/b/c/d;p?q"},
    {".", "http://a/b/c/"},
    {"./", "http://a/b/c/"},
    {"..", "http://a/b/"},
    {"../", "http://a/b/"},
    {"../g", "http://a/b/g"},
    {"../..", "http://a/"},
    {"../../", "http://a/"},
    {"../../g", "http://a/g"},
};

const Resolution kAbnormal[] = {
    {"../../../g", "http://a/g"},
    {"../../../../g", "http://a/g"},
    {"/./g", "http://a/g"},
    {"/../g", "http://a/g"},
    {"g.", "http://a/b/c/g."},
    {".g", "http://a/b/c/.g"},
    {"g..", "http://a/b/c/g.."},
    {"..g", "http://a/b/c/..g"},
    {"./../g", "http://a/b/g"},
    {"./g/.", "http://a/b/c/g/"},
    {"g/./h", "http://a/b/c/g/h"},
    {"g/../h", "http://a/b/c/h"},
    {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
    {"g;x=1/../y", "http://a/b/c/y"},
    {"g?y/./x", "http://a/b/c/g?y/./x"},
    {"g?y/../x", "http://a/b/c/g?y/../x"},
    {"g#s/./x", "http://a/b/c/g#s/./x"},
    {"g#s/../x", "http://a/b/c/g#s/../x"},
    {"http:g", "http:g"},  // strict parser
};

void expectResolutions(const Resolution* begin, const Resolution* end) {
    auto base = URL::URLWithString("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    for (auto c = begin; c != end; ++c) {
        auto url = URL::URLWithString(c->reference, base);
        ASSERT_TRUE(url) << c->reference;
        EXPECT_EQ(url->absoluteString(), c->target) << c->reference;
        EXPECT_EQ(url->relativeString(), c->reference);
    }
}

}  // namespace

TEST(URL, ResolvesTheNormalExamplesOfRFC3986) {
    expectResolutions(std::begin(kNormal), std::end(kNormal));
}

TEST(URL, ResolvesTheAbnormalExamplesOfRFC3986) {
    expectResolutions(std::begin(kAbnormal), std::end(kAbnormal));
}

TEST(URL, RelativeURLKeepsItsTextAndBase) {
    auto base = URL::URLWithString("http://192.168.0.1");
    auto url = URL::URLWithString("/static/Data/1/x%20y.mp4", base);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->relativeString(), "/static/Data/1/x%20y.mp4");
    EXPECT_EQ(url->absoluteString(), "http://192.168.0.1/static/Data/1/x%20y.mp4");
    ASSERT_TRUE(url->baseURL());
    EXPECT_TRUE(url->baseURL()->isEqual(*base));
    EXPECT_EQ(url->host(), "192.168.0.1");
    EXPECT_EQ(url->path(), "/static/Data/1/x y.mp4");
    EXPECT_EQ(url->relativePath(), "/static/Data/1/x y.mp4");
    EXPECT_EQ(url->description(), "/static/Data/1/x%20y.mp4 -- http://192.168.0.1");

    // A string with a scheme does not keep the base.
    auto absolute = URL::URLWithString("https://other/x", base);
    ASSERT_TRUE(absolute);
    EXPECT_FALSE(absolute->baseURL());
    EXPECT_EQ(absolute->absoluteString(), "https://other/x");
}

TEST(URL, RefusesTextThatIsNotAURL) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"http://a/b c", false},               // space
        {"http://a/b\"c", false},              // quote
        {"http://a/<b>", false},               //
        {"http://a/b\\c", false},              // backslash
        {"http://a/{b}", false},               //
        {"http://a/b|c", false},               //
        {"http://a/b^c", false},               //
        {"http://a/b`c", false},               //
        {"http://a/\xC3\xA9", false},          // non-ASCII
        {"http://a/b\tc", false},              // control
        {"http://a/b%2", false},               // short escape
        {"http://a/b%zz", false},              // not hexadecimal
        {"http://a/%", false},                 //
        {"http://a/b?c[]=1", false},           // brackets outside a host
        {"http://a/b#c#d", false},             // second "#"
        {"http://a:port/", false},             // port not digits
        {"http://a:65536/", false},            // port too big
        {"http://a:1:2/", false},              //
        {"http://[::1/", false},               // unclosed literal
        {"http://[zz::1]/", false},            // not IPv6
        {"http://[::1]x/", false},             //
        {"http://a@b@c/", false},              // "@" in the user info
        {"1http://a/", false},                 // scheme starting with a digit
        {":a", false},                         // empty scheme
        {"", false},                           // empty without a base
        {"http://a/b%20c", true},              //
        {"http://a:/", true},                  // empty port
        {"http://a:65535/", true},             //
        {"http://[::1]:8080/x", true},         //
        {"http://[v1.fe]/", true},             // IPvFuture
        {"http://u:p@a/", true},               //
        {"http://a/?startwith=#", true},       // "#" starts the fragment
        {"http://a/b?c=d/e?f", true},          //
        {"http://a/!$&'()*+,;=:@-._~", true},  //
        {"mailto:x@y.z", true},                //
        {"relative/path", true},               //
        {"localhost:8080/x", true},            // a scheme "localhost"
        {"//host/x", true},                    //
        {"?q", true},                          //
        {"#f", true},                          //
    };
    for (const auto& c : cases) EXPECT_EQ(URL::URLWithString(c.text) != nullptr, c.valid) << c.text;
}

TEST(URL, Components) {
    const struct {
        const char* text;
        std::optional<std::string> scheme, host;
        std::optional<long> port;
        std::optional<std::string> user, password;
        std::string path;
        std::optional<std::string> query, fragment;
        std::string last, extension;
    } cases[] = {
        {"http://u%40x:p%3Aw@Host.example:8080/a/b%20c.mp4?x=1&y=%20#frag", "http", "Host.example", 8080, "u@x", "p:w",
         "/a/b c.mp4", "x=1&y=%20", "frag", "b c.mp4", "mp4"},
        {"https://[fe80::1]:443/dir/", "https", "fe80::1", 443, std::nullopt, std::nullopt, "/dir", std::nullopt,
         std::nullopt, "dir", ""},
        {"http://a", "http", "a", std::nullopt, std::nullopt, std::nullopt, "", std::nullopt, std::nullopt, "", ""},
        {"http://a/", "http", "a", std::nullopt, std::nullopt, std::nullopt, "/", std::nullopt, std::nullopt, "/", ""},
        {"http://a:/?", "http", "a", std::nullopt, std::nullopt, std::nullopt, "/", "", std::nullopt, "/", ""},
        {"http://a/x?startwith=#", "http", "a", std::nullopt, std::nullopt, std::nullopt, "/x", "startwith=", "", "x",
         ""},
        {"file:///tmp/.hidden", "file", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "/tmp/.hidden",
         std::nullopt, std::nullopt, ".hidden", ""},
        {"http://u@a/archive.tar.gz", "http", "a", std::nullopt, "u", std::nullopt, "/archive.tar.gz", std::nullopt,
         std::nullopt, "archive.tar.gz", "gz"},
        {"mailto:x@y.z", "mailto", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "x@y.z", std::nullopt,
         std::nullopt, "x@y.z", "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = URL::URLWithString(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->user(), c.user);
        EXPECT_EQ(url->password(), c.password);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->fragment(), c.fragment);
        EXPECT_EQ(url->lastPathComponent(), c.last);
        EXPECT_EQ(url->pathExtension(), c.extension);
        EXPECT_EQ(url->absoluteString(), c.text);
    }
}

TEST(URL, PathComponentsAndParameterString) {
    auto url = URL::URLWithString("http://a/b%2Fc/d;type=x/");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->pathComponents(), (std::vector<std::string>{"/", "b", "c", "d;type=x"}));
    EXPECT_EQ(url->parameterString(), "type=x");
    EXPECT_TRUE(url->hasDirectoryPath());
    EXPECT_EQ(URL::URLWithString("http://a/b")->parameterString(), std::nullopt);
    EXPECT_TRUE(URL::URLWithString("http://a")->pathComponents().empty());
}

TEST(URL, FileURLsEscapeThePath) {
    auto url = URL::fileURLWithPath("/tmp/a b/\xC3\xA9#?;%[x].txt", false);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), "file:///tmp/a%20b/%C3%A9%23%3F%3B%25%5Bx%5D.txt");
    EXPECT_EQ(url->path(), "/tmp/a b/\xC3\xA9#?;%[x].txt");
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(url->lastPathComponent(), "\xC3\xA9#?;%[x].txt");
    EXPECT_EQ(url->pathExtension(), "txt");
    EXPECT_EQ(url->host(), std::nullopt);

    auto dir = URL::fileURLWithPath("/tmp/d", true);
    EXPECT_EQ(dir->absoluteString(), "file:///tmp/d/");
    EXPECT_EQ(dir->path(), "/tmp/d");
    EXPECT_EQ(URL::fileURLWithPath("/", true)->absoluteString(), "file:///");
    EXPECT_EQ(URL::fileURLWithPath("", false), nullptr);
    EXPECT_TRUE(URL::URLWithString("FILE:///x")->isFileURL());
    EXPECT_FALSE(URL::URLWithString("http://a/x")->isFileURL());
}

TEST(URL, FileURLOfARelativePathIsRelativeToTheCurrentDirectory) {
    char cwd[PATH_MAX];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    auto url = URL::fileURLWithPath("a:b/c d", false);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->relativeString(), "a%3Ab/c%20d");
    ASSERT_TRUE(url->baseURL());
    EXPECT_EQ(url->path(), std::string(cwd) + "/a:b/c d");
    EXPECT_EQ(url->relativePath(), "a:b/c d");
}

TEST(URL, FileURLLooksAtTheFileSystemForDirectories) {
    pftest::TempHome home;
    auto url = URL::fileURLWithPath(home.path());
    EXPECT_TRUE(url->hasDirectoryPath());
    auto child = URL::fileURLWithPath(home.path(), true)->URLByAppendingPathComponent("Documents");
    EXPECT_FALSE(child->hasDirectoryPath());  // not made yet
}

TEST(URL, AppendingAndDeleting) {
    const struct {
        const char* url;
        const char* appendedComponent;
        const char* deletedLast;
        const char* appendedExtension;
        const char* deletedExtension;
    } cases[] = {
        {"http://a/b/c.txt?q#f", "http://a/b/c.txt/x%20y%3F%23?q#f", "http://a/b/?q#f", "http://a/b/c.txt.mp4?q#f",
         "http://a/b/c?q#f"},
        {"http://a/b/", "http://a/b/x%20y%3F%23", "http://a/", "http://a/b.mp4/", "http://a/b/"},
        {"http://a", "http://a/x%20y%3F%23", "http://a", "http://a", "http://a"},
        {"http://a/", "http://a/x%20y%3F%23", "http://a/", "http://a/", "http://a/"},
        {"file:///tmp/v.1/f", "file:///tmp/v.1/f/x%20y%3F%23", "file:///tmp/v.1/", "file:///tmp/v.1/f.mp4",
         "file:///tmp/v.1/f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = URL::URLWithString(c.url);
        EXPECT_EQ(url->URLByAppendingPathComponent("x y?#", false)->absoluteString(), c.appendedComponent);
        EXPECT_EQ(url->URLByDeletingLastPathComponent()->absoluteString(), c.deletedLast);
        EXPECT_EQ(url->URLByAppendingPathExtension("mp4")->absoluteString(), c.appendedExtension);
        EXPECT_EQ(url->URLByDeletingPathExtension()->absoluteString(), c.deletedExtension);
    }
    auto dir = URL::URLWithString("http://a/b")->URLByAppendingPathComponent("/c/d", true);
    EXPECT_EQ(dir->absoluteString(), "http://a/b/c/d/");
    // Nothing appended as a directory to a URL without a path still ends in "/".
    EXPECT_EQ(URL::URLWithString("tt:")->URLByAppendingPathComponent("", true)->absoluteString(), "tt:/");

    // A relative URL keeps its base.
    auto base = URL::URLWithString("http://h/root/");
    auto relative = URL::URLWithString("dir/file", base)->URLByAppendingPathComponent("x", false);
    EXPECT_EQ(relative->relativeString(), "dir/file/x");
    EXPECT_EQ(relative->absoluteString(), "http://h/root/dir/file/x");
}

TEST(URL, Standardized) {
    auto url = URL::URLWithString("http://a/b/./c/../d/.?q");
    EXPECT_EQ(url->standardizedURL()->absoluteString(), "http://a/b/d/?q");
    EXPECT_EQ(URL::URLWithString("../x")->standardizedURL()->absoluteString(), "../x");
}

TEST(URL, EqualityComparesTextAndBase) {
    auto base1 = URL::URLWithString("http://a/");
    auto base2 = URL::URLWithString("http://b/");
    EXPECT_TRUE(URL::URLWithString("http://a/x")->isEqual(*URL::URLWithString("http://a/x")));
    EXPECT_FALSE(URL::URLWithString("http://a/x")->isEqual(*URL::URLWithString("http://a/x/")));
    EXPECT_TRUE(URL::URLWithString("x", base1)->isEqual(*URL::URLWithString("x", base1)));
    EXPECT_FALSE(URL::URLWithString("x", base1)->isEqual(*URL::URLWithString("x", base2)));
    // Same target, different text: not equal, as on the platform.
    EXPECT_FALSE(URL::URLWithString("x", base1)->isEqual(*URL::URLWithString("http://a/x")));
    EXPECT_EQ(URL::URLWithString("http://a/x")->hash(), URL::URLWithString("http://a/x")->hash());
    pf::Value v(URL::URLWithString("http://a/x"));
    EXPECT_TRUE(v.objectAs<URL>());
}
