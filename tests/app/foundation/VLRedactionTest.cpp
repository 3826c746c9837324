/*
 * Checks that secrets are replaced by a placeholder while the text around them stays unchanged.
 * One rule decides whether a name is sensitive; the tests then apply such names in URLs, header
 * values and free text. The tables pair inputs with exact outputs, so both a leaked value and an
 * overly broad redaction fail. Many rows are near misses that have to remain untouched.
 */
#include "app/foundation/VLRedaction.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Case and separators do not matter, but a sensitive word inside a longer one does not count:
// "pin" matches while "spinner" and "pinned" do not, and "SID" matches while "SSID" does not.
// "key" counts alone or with certain companions, so "wpaKey" is sensitive and "sortKey" is not.
TEST(VLRedaction, SensitiveNames) {
    const struct {
        const char* name;
        bool sensitive;
    } cases[] = {
        {"password", true},
        {"oldPassword", true},
        {"Password", true},
        {"pwd", true},
        {"token", true},
        {"access_token", true},
        {"accesstoken", true},
        {"refreshToken", true},
        {"SIG", true},
        {"signature", true},
        {"Authorization", true},
        {"Proxy-Authorization", true},
        {"Authentication", true},
        {"Cookie", true},
        {"Set-Cookie", true},
        {"X-Api-Key", true},
        {"api_key", true},
        {"apikey", true},
        {"client_secret", true},
        {"sessionId", true},
        {"SID", true},
        {"key", true},
        {"psk", true},
        {"PSK", true},
        {"wpaKey", true},
        {"wpa_key", true},
        {"wifiKey", true},
        {"WiFi-Key", true},
        {"passcode", true},
        {"pin", true},
        {"PIN", true},
        {"networkKey", true},
        {"encryptionKey", true},
        {"spinner", false},
        {"pinned", false},
        {"pincode_hint", false},
        {"upsk", false},
        {"wpa", false},
        {"networkName", false},
        {"encryption", false},
        {"bypassLanConnection", false},
        {"UID", false},
        {"PUID", false},
        {"format", false},
        {"url", false},
        {"pinItemContentType", false},
        {"keyboard", false},
        {"sortKey", false},
        {"SSID", false},
        {"Range", false},
        {"User-Agent", false},
        {"author", false},
        {"Content-Length", false},
    };
    for (const auto& c : cases) EXPECT_EQ(VLIsSensitiveName(c.name), c.sensitive) << c.name;
}

// Values are replaced and names kept, in the query as well as in the fragment. An encoded name is
// decoded for the check but printed as written: pass%77ord reads as password. An empty value is
// replaced too, while a name without an equals sign has nothing to hide. In user:pa:ss@host the
// password starts at the first colon, so the second one belongs to it.
TEST(VLRedaction, URLs) {
    const struct {
        const char* url;
        const char* redacted;
    } cases[] = {
        {"http://192.168.0.1/changepwd.psp?password=hunter2&format=json",
         "http://192.168.0.1/changepwd.psp?password=<redacted>&format=json"},
        {"disablePelloranEncryption.psp?oldPassword=a%26b", "disablePelloranEncryption.psp?oldPassword=<redacted>"},
        {"https://web.example/frontend/api/v1/pnx/goToNas?UID=me&PUID=abc&SIG=c2lnbmF0dXJl&bypassLanConnection=true",
         "https://web.example/frontend/api/v1/pnx/goToNas?UID=me&PUID=abc&SIG=<redacted>&bypassLanConnection=true"},
        {"ftp://user:pa:ss@host:21/file", "ftp://user:<redacted>@host:21/file"},
        {"http://user@host/", "http://user@host/"},
        {"https://host/cb#access_token=abc&state=1", "https://host/cb#access_token=<redacted>&state=1"},
        {"https://host/page#section", "https://host/page#section"},
        {"http://host/a?pass%77ord=x", "http://host/a?pass%77ord=<redacted>"},
        {"http://host/a?token", "http://host/a?token"},
        {"http://host/a?x=1&&token=&y", "http://host/a?x=1&&token=<redacted>&y"},
        {"http://host/plain/path", "http://host/plain/path"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(VLRedactedURLString(c.url), c.redacted) << c.url;
}

TEST(VLRedaction, Headers) {
    EXPECT_EQ(VLRedactedHeaderValue("Authorization", "Basic dXNlcjpwdw=="), kVLRedactedValue);
    // The header name decides, regardless of case, and the value is replaced as a whole without
    // being parsed.
    EXPECT_EQ(VLRedactedHeaderValue("cookie", "sid=1"), kVLRedactedValue);
    EXPECT_EQ(VLRedactedHeaderValue("Range", "bytes=0-99"), "bytes=0-99");

    pf::Dictionary headers{{"Authorization", "Digest abc"}, {"Range", "bytes=0-"}, {"Set-Cookie", "a=b"}};
    pf::Dictionary redacted = VLRedactedHeaders(headers);
    // Redacting keeps the header names themselves, so a log still shows which headers were sent.
    EXPECT_EQ(redacted.keys(), headers.keys());
    EXPECT_EQ(redacted["Authorization"], pf::Value(kVLRedactedValue));
    EXPECT_EQ(redacted["Set-Cookie"], pf::Value(kVLRedactedValue));
    EXPECT_EQ(redacted["Range"], pf::Value("bytes=0-"));
}

// Where a value ends depends on its form. After "Authorization:" the rest of the line goes,
// including the space in "Bearer abc.def", while an unquoted password=s3cret stops at the comma. A
// quote that is never closed hides everything to the end. Sensitive words in ordinary prose, with
// no colon or equals sign after them, stay as they are.
TEST(VLRedaction, FreeText) {
    const struct {
        const char* text;
        const char* redacted;
    } cases[] = {
        {"GET http://h/changepwd.psp?password=abc done", "GET http://h/changepwd.psp?password=<redacted> done"},
        {"(\"https://u:p@h/x\")", "(\"https://u:<redacted>@h/x\")"},
        {"{\n    Authorization = \"Basic abc\";\n    Range = \"bytes=0-\";\n}",
         "{\n    Authorization = \"<redacted>\";\n    Range = \"bytes=0-\";\n}"},
        {"Authorization: Bearer abc.def\nAccept: */*", "Authorization: <redacted>\nAccept: */*"},
        {"login user=bob password=s3cret, retry", "login user=bob password=<redacted>, retry"},
        {"token='abc", "token='<redacted>"},
        {"{\"password\":\"x\",\"user\":\"bob\"}", "{\"password\":\"<redacted>\",\"user\":\"bob\"}"},
        {"Changed Language: fr", "Changed Language: fr"},
        {"the password was changed", "the password was changed"},
        {"%s - Perform download for cache of item for url %@", "%s - Perform download for cache of item for url %@"},
        {"10:30 sig", "10:30 sig"},
    };
    for (const auto& c : cases) EXPECT_EQ(VLRedactedText(c.text), c.redacted) << c.text;
}

// A backslash escapes the character after it, so in "ab\"cd\"ef" the value ends at the last quote,
// whereas in "a\\" the backslash is itself escaped and the next quote does close the value.
// Delimiters inside quotes do not count, as with the semicolon in the encryptionKey row. Numbers
// are replaced without adding quotes, and a list entry such as "passcode" followed by a comma is
// no name with a value.
TEST(VLRedaction, QuotedValuesAreRedactedToTheirRealEnd) {
    const struct {
        const char* text;
        const char* redacted;
    } cases[] = {
        // JSON
        {R"({"password":"ab\"cd\"ef","user":"bob"})", R"({"password":"<redacted>","user":"bob"})"},
        {R"({"password" : "a\\", "user":"bob"})", R"({"password" : "<redacted>", "user":"bob"})"},
        {R"({"psk":"x\"y"})", R"({"psk":"<redacted>"})"},
        {R"({"pin":1234})", R"({"pin":<redacted>})"},
        {R"({"pin": 1234, "spinner":true})", R"({"pin": <redacted>, "spinner":true})"},
        {R"(["passcode", "x"])", R"(["passcode", "x"])"},
        {R"({"wpaKey":"unterminated \" tail)", R"({"wpaKey":"<redacted>)"},
        // form and plist-style
        {R"(token="ab\"cd" next=1)", R"(token="<redacted>" next=1)"},
        {R"(wifiKey='it\'s' ok)", R"(wifiKey='<redacted>' ok)"},
        {"networkKey=s3cret&ssid=home", "networkKey=<redacted>&ssid=home"},
        {"{\n    encryptionKey = \"a\\\"b;c\";\n    name = x;\n}",
         "{\n    encryptionKey = \"<redacted>\";\n    name = x;\n}"},
        // header
        {R"(Authorization: "Basic a\"b c"
Accept: */*)",
         R"(Authorization: "<redacted>"
Accept: */*)"},
        {"PIN: 0000\nspinner: on", "PIN: <redacted>\nspinner: on"},
    };
    for (const auto& c : cases) EXPECT_EQ(VLRedactedText(c.text), c.redacted) << c.text;
}

// Text may be redacted more than once on its way to a log. The second pass finds the same names
// again, now followed by the placeholder, and must neither nest nor extend it.
TEST(VLRedaction, RedactingTwiceChangesNothingMore) {
    std::string once = VLRedactedText("url http://u:p@h/?token=1 Cookie: a=b");
    EXPECT_EQ(VLRedactedText(once), once);
}

}  // namespace
