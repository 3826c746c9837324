/*
 * Feeds hand-written proxy replies to the two parsers that read them and checks the verdict on
 * each. The parsers get the bytes gathered so far and answer in one of three ways: more bytes are
 * needed, the tunnel is open, or it failed. A SOCKS verdict also carries the reply's length, and a
 * refused CONNECT comes back as an HTTP response. No socket is opened, so a reply cut short is
 * simply a shorter argument.
 */
#include "platform/net/detail/ProxyReplies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/HTTPMessage.h"
#include "platform/net/NetworkErrors.h"

namespace {

using pf::detail::readConnectReply;
using pf::detail::readSOCKSReply;

TEST(ProxyReplies, SOCKSRepliesTellTheirLengthOrWhyTheyFail) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool connected;
        bool incomplete;
        // Counts from the first byte, the two-byte method answer included: 2 + 4 head + 4 address
        // + 2 port is 12 for IPv4, and 16 address bytes make it 24. It can be known before the
        // reply is whole: a host length of 255 gives 2 + 4 + 1 + 255 + 2 = 264 with one letter
        // there. Where the reply is too short to tell, or fails, it is 0.
        std::size_t length;
        const char* error;  // part of the description; null: none
    } cases[] = {
        {"IPv4", {5, 0, 5, 0, 0, 1, 127, 0, 0, 1, 0x1f, 0x90}, true, false, 12, nullptr},
        {"IPv6", std::vector<std::uint8_t>{5, 0, 5, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80},
         true, false, 24, nullptr},
        {"host name", {5, 0, 5, 0, 0, 3, 4, 'h', 'o', 's', 't', 0, 80}, true, false, 13, nullptr},
        {"empty host name", {5, 0, 5, 0, 0, 3, 0, 0, 80}, true, false, 9, nullptr},
        {"longest host name cut short", {5, 0, 5, 0, 0, 3, 255, 'h'}, false, true, 264, nullptr},
        {"head cut short", {5, 0, 5}, false, true, 0, nullptr},
        {"no acceptable method", {5, 0xff, 5, 0, 0, 1, 0}, false, false, 0, "refused every method"},
        {"not SOCKS5", {4, 0, 5, 0, 0, 1, 0}, false, false, 0, "refused every method"},
        {"connection refused", {5, 0, 5, 5, 0, 1, 0}, false, false, 0, "could not connect (reply 5)"},
        {"unknown address type", {5, 0, 5, 0, 0, 2, 0}, false, false, 0, "unknown address type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::detail::SOCKSReply r = readSOCKSReply(c.bytes);
        EXPECT_EQ(r.connected, c.connected);
        EXPECT_EQ(r.incomplete, c.incomplete);
        EXPECT_EQ(r.length, c.length);
        if (c.error) {
            // A null error ends the test here, because the next lines read through the pointer.
            ASSERT_NE(r.error, nullptr);
            EXPECT_EQ(r.error->code(), pf::kCFNetworkErrorSOCKSUnknown);
            EXPECT_NE(r.error->localizedDescription().find(c.error), std::string::npos)
                << r.error->localizedDescription();
        } else {
            EXPECT_EQ(r.error, nullptr);
        }
    }
}

TEST(ProxyReplies, ConnectRepliesOpenTheTunnelOrAreTheResponse) {
    pf::detail::ConnectReply open = readConnectReply("HTTP/1.1 200 Connection established\r\n\r\n");
    EXPECT_TRUE(open.open);
    EXPECT_EQ(open.error, nullptr);

    // A 200 with a body length is still an open tunnel: nothing of a body is read.
    EXPECT_TRUE(readConnectReply("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n").open);

    // Bytes behind the empty line make the reply an error even with status 200, so open stays
    // false.
    pf::detail::ConnectReply early = readConnectReply("HTTP/1.1 200 OK\r\n\r\n\x16\x03\x01");
    EXPECT_FALSE(early.open);
    ASSERT_NE(early.error, nullptr);
    EXPECT_EQ(early.error->code(), pf::kCFNetworkErrorHTTPParseFailure);

    pf::detail::ConnectReply refused = readConnectReply(
        "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
        "Content-Length: 3\r\n\r\nabc");
    EXPECT_FALSE(refused.open);
    ASSERT_NE(refused.refusal, nullptr);
    EXPECT_EQ(refused.refusal->responseStatusCode(), 407);
    EXPECT_EQ(refused.refusal->headerFieldValue("Proxy-Authenticate"), std::optional<std::string>("Basic realm=\"p\""));

    pf::detail::ConnectReply partial = readConnectReply("HTTP/1.1 200 Connection est");
    EXPECT_TRUE(partial.incomplete);
    EXPECT_EQ(partial.error, nullptr);
    EXPECT_TRUE(readConnectReply("").incomplete);

    // A line that is not HTTP, a status of four digits and a header of more than 70 KiB each fail
    // outright instead of asking for more bytes.
    for (std::string bad : {std::string("SSH-2.0-OpenSSH_9.2\r\n\r\n"), std::string("HTTP/1.1 2000 OK\r\n\r\n"),
                            "HTTP/1.1 200 OK\r\nX: " + std::string(70 * 1024, 'a') + "\r\n\r\n"}) {
        pf::detail::ConnectReply r = readConnectReply(bad);
        EXPECT_FALSE(r.open) << bad.substr(0, 40);
        ASSERT_NE(r.error, nullptr) << bad.substr(0, 40);
        EXPECT_EQ(r.error->code(), pf::kCFNetworkErrorHTTPParseFailure);
    }
}

}  // namespace
