#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <string>

#include "relay/core/rpc/RpcErrors.h"
#include "relay/testkit/FakeNas.h"
#include "relay/testkit/RelayTestSupport.h"
#include "tests/relay/core/rpc/RpcTestSupport.h"

using kesptest::FakeNas;
using kesptest::fromHex;
using msgpack::myrpc::msgpack_object_holder;
using msgpack::myrpc::msgPackCallback;
using msgpack::myrpc::msgPackDefaultCallback;

namespace {

constexpr int kBoundMs = 30000;  // a reply that never comes fails the test, it does not hang it

// Counts how often it was told, and keeps the last outcome.
struct CountingRecord : msgPackCallback {
    CountingRecord() {
        function = &told;
        user1 = this;
    }
    static void told(bool success, std::exception_ptr error, void* self, void*, msgpack_object_holder*) {
        auto* r = static_cast<CountingRecord*>(self);
        r->success = success;
        r->error = error;
        r->calls.fetch_add(1);
        r->done.set_exception(error);
    }
    std::atomic<int> calls{0};
    bool success = false;
    std::exception_ptr error;
    msgpack::myrpc::ReplyPromise done;
};

std::string failureText(msgPackDefaultCallback& record) {
    try {
        record.future->get();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

std::string textResult(msgPackDefaultCallback& record) {
    const msgpack_object_holder h = record.future->get();
    return h.get().as<std::string>();
}

}  // namespace

TEST(RpcSession, IdsStartAtZeroAndStayUniqueAcrossThreads) {
    FakeNas nas;
    ASSERT_TRUE(nas.ok());
    rpctest::TcpSessionLink link(nas.port());
    ASSERT_TRUE(link.ok());
    msgPackDefaultCallback first, second;
    EXPECT_EQ(link.session().call("0:capabilities", &first), 0u);
    EXPECT_EQ(link.session().call("0:capabilities", &second), 1u);
    // A call without arguments carries an empty parameter array.
    EXPECT_EQ(nas.request(1), R"([0, "0:capabilities", []])");
    EXPECT_EQ(nas.request(2), R"([1, "0:capabilities", []])");
    ASSERT_TRUE(first.future->wait_for(kBoundMs));
    ASSERT_TRUE(second.future->wait_for(kBoundMs));

    constexpr int kThreads = 4, kEach = 50;
    std::vector<std::unique_ptr<msgPackDefaultCallback>> records(kThreads * kEach);
    for (auto& r : records) r = std::make_unique<msgPackDefaultCallback>();
    std::vector<uint32_t> ids(records.size());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const int k = t * kEach + i;
                ids[k] = link.session().call("9:echo", records[k].get(), k);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<uint32_t>(ids.begin(), ids.end()).size(), records.size());
    for (auto& r : records) ASSERT_TRUE(r->future->wait_for(kBoundMs));
    EXPECT_TRUE(nas.waitFor("REQ", 2 + records.size()).has_value());
    EXPECT_TRUE(nas.events("NONRAW").empty());
}

// Holds each write until the reply to it has been delivered: a reply can only
// reach a call that was registered before its bytes went out.
class WaitingForTheReplyStream : public msgpack::myrpc::io_stream_object {
public:
    explicit WaitingForTheReplyStream(std::shared_ptr<msgpack::myrpc::stream_tcp_socket> inner) : inner_(inner) {}
    std::size_t write(const void* data, std::size_t length) override {
        const std::size_t n = inner_->write(data, length);
        if (record != nullptr) delivered = record->future->wait_for(kBoundMs);
        return n;
    }
    void async_read_some(void* b, std::size_t c, std::shared_ptr<msgpack::myrpc::read_handler_type> h) override {
        inner_->async_read_some(b, c, std::move(h));
    }
    void close(boost::system::error_code& e) override { inner_->close(e); }
    msgPackDefaultCallback* record = nullptr;
    bool delivered = false;

private:
    std::shared_ptr<msgpack::myrpc::stream_tcp_socket> inner_;
};

TEST(RpcSession, AReplyArrivingDuringTheCallIsDelivered) {
    FakeNas nas;
    ASSERT_TRUE(nas.ok());
    auto io = std::make_shared<boost::asio::io_context>();
    auto work = boost::asio::make_work_guard(*io);
    auto socket = std::make_shared<msgpack::myrpc::stream_tcp_socket>(io);
    socket->socket().connect({boost::asio::ip::make_address_v4("127.0.0.1"), nas.port()});
    const uint8_t version[4] = {0, 0, 0, 1};
    uint8_t answer[4];
    boost::asio::write(socket->socket(), boost::asio::buffer(version));
    boost::asio::read(socket->socket(), boost::asio::buffer(answer));
    auto stream = std::make_shared<WaitingForTheReplyStream>(socket);
    auto session = std::make_shared<msgpack::myrpc::session>(stream, nullptr, nullptr);
    session->start();
    std::thread runner([io] { io->run(); });
    msgPackDefaultCallback record;
    stream->record = &record;
    session->call("0:capabilities", &record);
    EXPECT_TRUE(stream->delivered);
    boost::system::error_code ignored;
    socket->close(ignored);
    work.reset();
    runner.join();
}

TEST(RpcSession, AnAbortedCallDropsItsLateReply) {
    FakeNas nas(R"({"methods": {"7:slow": {"hold": true, "result": "late"}}})");
    ASSERT_TRUE(nas.ok());
    rpctest::TcpSessionLink link(nas.port());
    ASSERT_TRUE(link.ok());
    CountingRecord aborted;
    const uint32_t id = link.session().call("7:slow", &aborted);
    ASSERT_TRUE(nas.waitFor("REQ"));
    EXPECT_TRUE(link.session().abortCall(id));
    EXPECT_FALSE(link.session().abortCall(id));
    nas.command("release " + std::to_string(id));
    // Replies come in order: once the next call is answered the late one was read.
    msgPackDefaultCallback next;
    link.session().call("0:capabilities", &next);
    ASSERT_TRUE(next.future->wait_for(kBoundMs));
    EXPECT_EQ(aborted.calls.load(), 0);
    std::size_t records = 9, ids = 9;
    EXPECT_TRUE(link.session().pendingCall(records, ids));
    EXPECT_EQ(records, 0u);
    EXPECT_EQ(ids, 0u);
    EXPECT_FALSE(link.session().abortCall(999));
}

TEST(RpcSession, ErrorRepliesBecomeTheirErrors) {
    FakeNas nas(R"({"methods": {"a": {"error": 1}, "b": {"error": 2}, "c": {"error": 100}, "d": {"error": "busy"}}})");
    ASSERT_TRUE(nas.ok());
    rpctest::TcpSessionLink link(nas.port());
    ASSERT_TRUE(link.ok());
    struct Case {
        const char* method;
        const char* text;
    } cases[] = {{"a", "method not found"},
                 {"b", "argument mismatch"},
                 {"c", "remote error: 100"},
                 {"d", "remote error: \"busy\""}};
    for (const Case& c : cases) {
        msgPackDefaultCallback record;
        link.session().call(c.method, &record);
        ASSERT_TRUE(record.future->wait_for(kBoundMs)) << c.method;
        EXPECT_EQ(failureText(record), c.text) << c.method;
    }
    msgPackDefaultCallback a;
    link.session().call("a", &a);
    ASSERT_TRUE(a.future->wait_for(kBoundMs));
    EXPECT_THROW(a.future->get(), msgpack::myrpc::no_method_error);
    msgPackDefaultCallback c;
    link.session().call("c", &c);
    ASSERT_TRUE(c.future->wait_for(kBoundMs));
    EXPECT_THROW(c.future->get(), msgpack::myrpc::remote_error);
}

TEST(RpcSession, LargeRepliesSpanReadsAndHeldRepliesShareOne) {
    const std::string big(200000, 'z');
    FakeNas nas(R"({"sizes": {"big": 200000}, "methods": {"h": {"hold": true, "result": "held"}}})");
    ASSERT_TRUE(nas.ok());
    rpctest::TcpSessionLink link(nas.port());
    ASSERT_TRUE(link.ok());
    msgPackDefaultCallback large;
    link.session().call("big", &large);
    ASSERT_TRUE(large.future->wait_for(kBoundMs));
    EXPECT_EQ(textResult(large), big);
    // Two replies written at once, with a third message glued behind them.
    msgPackDefaultCallback one, two;
    const uint32_t a = link.session().call("h", &one);
    const uint32_t b = link.session().call("h", &two);
    ASSERT_TRUE(nas.waitFor("REQ", 3));
    nas.command("release " + std::to_string(a) + " " + std::to_string(b));
    ASSERT_TRUE(one.future->wait_for(kBoundMs));
    ASSERT_TRUE(two.future->wait_for(kBoundMs));
    EXPECT_EQ(textResult(one), "held");
    EXPECT_EQ(textResult(two), "held");
}

TEST(RpcSession, MessagesSplitAtEveryByteAndMergedAreDecoded) {
    auto stream = std::make_shared<rpctest::MemoryStream>();
    auto session = std::make_shared<msgpack::myrpc::session>(stream, nullptr, nullptr);
    session->start();
    msgPackDefaultCallback first, second;
    ASSERT_EQ(session->call("m", &first), 0u);
    ASSERT_EQ(session->call("m", &second), 1u);
    // [1, 0, nil, "one"] [1, 1, nil, "two"], one byte per read, then both at once.
    const auto bytes = fromHex("940100c0a36f6e65940101c0a374776f");
    for (uint8_t b : bytes) ASSERT_TRUE(stream->deliver({b}));
    EXPECT_EQ(textResult(first), "one");
    EXPECT_EQ(textResult(second), "two");
    msgPackDefaultCallback third, fourth;
    session->call("m", &third);
    session->call("m", &fourth);
    ASSERT_TRUE(stream->deliver(fromHex("940102c0a3746872940103c0a3666f75")));
    EXPECT_EQ(textResult(third), "thr");
    EXPECT_EQ(textResult(fourth), "fou");
    stream->fail(boost::asio::error::eof);  // the outstanding read holds the session
}

TEST(RpcSession, ThePeerClosingFailsEachPendingCallOnce) {
    FakeNas nas(R"({"methods": {"h": {"hold": true}}})");
    ASSERT_TRUE(nas.ok());
    CountingRecord records[3];
    rpctest::TcpSessionLink link(nas.port());
    ASSERT_TRUE(link.ok());
    for (auto& r : records) link.session().call("h", &r);
    ASSERT_TRUE(nas.waitFor("REQ", 3));
    nas.command("close");
    for (auto& r : records) ASSERT_TRUE(r.done.wait_for(kBoundMs));
    std::size_t recordsLeft = 1, ids = 1;
    link.session().pendingCall(recordsLeft, ids);
    EXPECT_EQ(recordsLeft, 0u);
    EXPECT_EQ(ids, 0u);
    for (auto& r : records) {
        EXPECT_EQ(r.calls.load(), 1);
        EXPECT_FALSE(r.success);
        EXPECT_THROW(std::rethrow_exception(r.error), boost::system::system_error);
    }
}

TEST(RpcSession, RequestsAreAnsweredWithNoSuchMethodAndNotificationsNotAtAll) {
    FakeNas nas(R"({"methods": {"h": {"hold": true, "result": 5}}})");
    ASSERT_TRUE(nas.ok());
    rpctest::TcpSessionLink link(nas.port());
    ASSERT_TRUE(link.ok());
    // [2, "note", []] then [0, 77, "ping", []]
    nas.command("send 9302a46e6f746590");
    nas.command("send 94004da470696e6790");
    const auto answer = nas.waitFor("RESP");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->json, R"([1, 77, 1, null])");
    // Only one answer came: the notification had none.
    msgPackDefaultCallback record;
    const uint32_t id = link.session().call("h", &record);
    ASSERT_TRUE(nas.waitFor("REQ"));
    nas.command("release " + std::to_string(id));
    ASSERT_TRUE(record.future->wait_for(kBoundMs));
    EXPECT_EQ(nas.events("RESP").size(), 1u);
}

TEST(RpcSession, AMessageOfAnUnknownTypeIsLoggedAndTheNextOneRead) {
    kesptest::LogCapture log;
    FakeNas nas(R"({"methods": {"h": {"hold": true, "result": "after"}}})");
    ASSERT_TRUE(nas.ok());
    rpctest::TcpSessionLink link(nas.port());
    ASSERT_TRUE(link.ok());
    msgPackDefaultCallback record;
    const uint32_t id = link.session().call("h", &record);
    ASSERT_TRUE(nas.waitFor("REQ"));
    nas.command("send 9407010203");  // [7, 1, 2, 3]
    char reply[64];
    std::snprintf(reply, sizeof reply, "send 9401%02xc0a3616263", id);  // [1, id, nil, "abc"]
    nas.command(reply);
    ASSERT_TRUE(record.future->wait_for(kBoundMs));
    EXPECT_EQ(textResult(record), "abc");
    EXPECT_TRUE(log.contains("msgpack convert() error: "));
    EXPECT_TRUE(nas.events("CLOSED").empty());
}

TEST(RpcSession, InputThatIsNotMsgpackOrTooLargeClosesTheConnection) {
    struct Case {
        const char* name;
        std::string command;
    } cases[] = {
        {"never-used byte", "send c1"},
        {"array over the limit", "send dd00010000"},
        {"more buffered than kept", "sendbig 1048576"},
    };
    for (const Case& c : cases) {
        FakeNas nas(R"({"methods": {"h": {"hold": true}}})");
        ASSERT_TRUE(nas.ok());
        CountingRecord pending;  // outlives the link, which tells it when it goes
        rpctest::TcpSessionLink link(nas.port());
        ASSERT_TRUE(link.ok());
        link.session().call("h", &pending);
        ASSERT_TRUE(nas.waitFor("REQ"));
        nas.command(c.command);
        ASSERT_TRUE(pending.done.wait_for(kBoundMs)) << c.name;
        ASSERT_TRUE(nas.waitFor("CLOSED")) << c.name;
        msgPackDefaultCallback after;
        EXPECT_THROW(link.session().call("h", &after), boost::system::system_error) << c.name;
        std::size_t records = 1, ids = 1;
        link.session().pendingCall(records, ids);
        EXPECT_EQ(records, 0u) << c.name;
        EXPECT_EQ(pending.calls.load(), 1) << c.name;
    }
}

TEST(RpcSession, OnlyTheRawFamilyGoesOnTheWire) {
    auto stream = std::make_shared<rpctest::MemoryStream>();
    auto session = std::make_shared<msgpack::myrpc::session>(stream, nullptr, nullptr);
    session->start();
    msgPackDefaultCallback record;
    const std::string forty(40, 'x');
    const uint8_t bytes[3] = {1, 2, 3};
    session->call("m", &record, forty, Kesp::blob(bytes, 3), true, static_cast<int32_t>(-1));
    // [0, 0, "m", [raw 16 of 40, fix raw of 3, true, -1]]: no str 8 (d9) nor bin (c4).
    const std::string expected = "940000a16d94da0028" + kesptest::hexOf(kesptest::bytesOf(forty)) + "a3010203c3ff";
    EXPECT_EQ(kesptest::hexOf(stream->written()), expected);
    stream->fail(boost::asio::error::eof);  // tells the call, and lets the session go

    FakeNas nas;
    ASSERT_TRUE(nas.ok());
    rpctest::TcpSessionLink link(nas.port());
    ASSERT_TRUE(link.ok());
    msgPackDefaultCallback a, b;
    link.session().call("m", &a, std::string(200, 'y'), Kesp::blob(bytes, 3));
    link.session().call("m", &b, std::string(70000, 'w'));
    ASSERT_TRUE(a.future->wait_for(kBoundMs));
    ASSERT_TRUE(b.future->wait_for(kBoundMs));
    ASSERT_TRUE(nas.waitFor("REQ", 2));
    EXPECT_TRUE(nas.events("NONRAW").empty());
    // The device's check does see a str 8: [0, 5, "m", [str8 "ab"]].
    const auto str8 = fromHex("940005a16d91d9026162");
    link.session().stream()->write(str8.data(), str8.size());
    const auto nonRaw = nas.waitFor("NONRAW");
    ASSERT_TRUE(nonRaw);
    EXPECT_EQ(nonRaw->json, R"(["940005a16d91d9026162", 217])");
}

namespace {
class FailingStart : public msgpack::myrpc::dispatcher_type {
public:
    void on_start(std::weak_ptr<msgpack::myrpc::session>) override { throw std::runtime_error("not ready"); }
    void dispatch(msgpack::myrpc::request) override {}
};
}  // namespace

TEST(RpcSession, AFailedStartTellsThePeerAndReadsNothing) {
    kesptest::LogCapture log;
    auto stream = std::make_shared<rpctest::MemoryStream>();
    auto session = std::make_shared<msgpack::myrpc::session>(stream, std::make_shared<FailingStart>(), nullptr);
    session->start();
    EXPECT_FALSE(stream->reading());
    // [2, "error", ["not ready"]]
    EXPECT_EQ(kesptest::hexOf(stream->written()), "9302a56572726f7291a96e6f74207265616479");
    EXPECT_TRUE(log.contains("Unhandled exception in on_start(): not ready"));
    stream->clearWritten();
    session->notify("note", "x");
    EXPECT_EQ(kesptest::hexOf(stream->written()), "9302a46e6f746591a178");
}
