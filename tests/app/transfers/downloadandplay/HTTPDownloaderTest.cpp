#include "app/transfers/downloadandplay/HTTPDownloader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/connection/VLConnectionNeighbours.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/Fixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"

namespace {

// Records what a download-and-play request hears, writing the body into a string at the offsets given.
class DownloadRecorder : public HTTPDownloadRequestProtocol {
public:
    std::int64_t ordinalValue = 7;
    std::vector<std::int64_t> ends;
    std::vector<pf::ErrorPtr> errors;
    std::vector<std::pair<pf::Dictionary, std::int64_t>> headers;
    std::vector<std::int64_t> blockLengths;
    std::string file;
    std::int64_t ordinal() const override { return ordinalValue; }
    void downloadEndedWithCode(std::int64_t code, const pf::ErrorPtr& error) override {
        ends.push_back(code);
        errors.push_back(error);
    }
    void didReceiveResponseHeaders(const pf::Dictionary& fields, std::int64_t code) override {
        headers.emplace_back(fields, code);
    }
    std::int64_t didReceiveData(const std::uint8_t* bytes, std::int64_t length, std::int64_t offset) override {
        blockLengths.push_back(length);
        if (length <= 0) return 0;
        if (file.size() < static_cast<std::size_t>(offset + length))
            file.resize(static_cast<std::size_t>(offset + length));
        file.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(length),
                     reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
        return length;
    }
    bool ended(double seconds = 20) {
        return pf::test::runUntil([&] { return !ends.empty(); }, seconds);
    }
};

std::string downloadPattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 13 + i / 509) & 0xff);
    return s;
}

class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(device.running()); }
    std::string addFile(const std::string& name, std::size_t size) {
        std::string bytes = downloadPattern(size);
        pftest::writeFile(library.file("Data/" + name), bytes);
        return bytes;
    }
    pf::URLPtr url(const std::string& name) {
        return pf::URL::URLWithString(device.baseURL() + "/static/Data/" + name);
    }

    pftest::TempDir library;
    pftest::SimDevice device{pftest::SimDevice::Options{library.path()}};
    DownloadRecorder recorder;
    HTTPDownloaderPtr downloader = HTTPDownloader::create();
};

TEST_F(DownloaderTest, TheThreeRangeFormsAndTheExtraHeaderGoOutAndTheBodyLandsAtTheOffset) {
    const std::string bytes = addFile("clip.mp4", 200000);
    struct Case {
        std::int64_t start, end;
        std::optional<std::string> range;
        long status;
        std::string body;
    } cases[] = {
        {-1, -1, std::nullopt, 200, bytes},
        {1000, -1, "bytes=1000-", 206, bytes.substr(1000)},
        {0, 65535, "bytes=0-65535", 206, bytes.substr(0, 65536)},
    };
    for (const Case& c : cases) {
        DownloadRecorder r;
        device.clearRequests();
        ASSERT_TRUE(
            downloader->startReceive(url("clip.mp4"), &r, 0, c.start, c.end, std::string("X-VLPelloranProxy"), "1"));
        EXPECT_EQ(downloader->ordinal(), 7);
        EXPECT_TRUE(downloader->inProgress());
        ASSERT_TRUE(r.ended());
        EXPECT_EQ(r.ends, std::vector<std::int64_t>{kHTTPDownloaderEnded});
        ASSERT_EQ(r.headers.size(), 1u);
        EXPECT_EQ(r.headers[0].second, c.status);
        EXPECT_TRUE(r.file == c.body) << r.file.size();
        for (std::int64_t n : r.blockLengths) EXPECT_LE(n, static_cast<std::int64_t>(kHTTPDownloaderReadBlock));
        auto seen = device.requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].header("Range"), c.range);
        EXPECT_EQ(seen[0].header("X-VLPelloranProxy"), "1");
        EXPECT_FALSE(downloader->inProgress());
    }
    // A block goes where the caller says, and on from there.
    ASSERT_TRUE(downloader->startReceive(url("clip.mp4"), &recorder, 5000, 0, 99, std::nullopt, ""));
    ASSERT_TRUE(recorder.ended());
    EXPECT_EQ(recorder.file.substr(5000), bytes.substr(0, 100));
    EXPECT_FALSE(device.requests().back().header("X-VLPelloranProxy"));
}

TEST_F(DownloaderTest, ARedirectIsTakenAsItIsAndErrorStatusesFailBeforeAnyBody) {
    pftest::Nginx nginx(
        "location = /moved { return 302 /elsewhere; }\n"
        "location = /broken { return 500; }\n");
    struct Case {
        std::string path;
        std::vector<std::int64_t> ends;
        std::size_t headers;
    } cases[] = {
        {"/moved", {kHTTPDownloaderEnded}, 1},
        {"/missing", {kHTTPDownloaderFailed}, 0},
        {"/broken", {kHTTPDownloaderFailed}, 0},
    };
    for (const Case& c : cases) {
        DownloadRecorder r;
        ASSERT_TRUE(
            downloader->startReceive(pf::URL::URLWithString(nginx.url(c.path)), &r, 0, -1, -1, std::nullopt, ""));
        ASSERT_TRUE(r.ended()) << c.path;
        EXPECT_EQ(r.ends, c.ends) << c.path;
        ASSERT_EQ(r.headers.size(), c.headers) << c.path;
        if (c.headers) {
            EXPECT_EQ(r.headers[0].second, 302);
            EXPECT_EQ(r.headers[0].first["Location"].stringValue().find("/elsewhere") != std::string::npos, true);
            EXPECT_FALSE(r.file.empty()) << "the redirect's own body is passed on";
        } else {
            EXPECT_TRUE(r.file.empty()) << c.path;
            EXPECT_FALSE(r.errors[0]) << "a refused header has no error object";
        }
    }
}

TEST_F(DownloaderTest, PausedItReadsNothingAndUnpausedItReadsAtOnceToTheEnd) {
    const std::string bytes = addFile("big.mp4", 3 * 1024 * 1024);
    downloader->setPaused(true);
    ASSERT_TRUE(downloader->startReceive(url("big.mp4"), &recorder, 0, -1, -1, std::nullopt, ""));
    ASSERT_TRUE(pf::test::runUntil([&] { return !recorder.headers.empty(); }, 20));
    EXPECT_FALSE(pf::test::runUntil([&] { return !recorder.blockLengths.empty(); }, 0.3));
    downloader->setPaused(false);
    EXPECT_EQ(recorder.blockLengths.size(), 1u) << "one block at once";
    ASSERT_TRUE(recorder.ended(30));
    EXPECT_EQ(recorder.ends, std::vector<std::int64_t>{kHTTPDownloaderEnded});
    EXPECT_TRUE(recorder.file == bytes);
}

TEST_F(DownloaderTest, AnotherStartEndsTheRunningLoadWithMinusSevenAndCancelAndDestructionEndTheirs) {
    addFile("big.mp4", 3 * 1024 * 1024);
    const std::string small = addFile("small.mp4", 10);
    // The download requests restart their own downloader for every range: the end of the running load is told to it.
    downloader->setPaused(true);
    ASSERT_TRUE(downloader->startReceive(url("big.mp4"), &recorder, 0, -1, -1, std::nullopt, ""));
    ASSERT_TRUE(pf::test::runUntil([&] { return !recorder.headers.empty(); }, 20));
    downloader->setPaused(false);
    recorder.file.clear();
    recorder.blockLengths.clear();
    ASSERT_TRUE(downloader->startReceive(url("small.mp4"), &recorder, 0, -1, -1, std::nullopt, ""));
    EXPECT_EQ(recorder.ends, std::vector<std::int64_t>{kHTTPDownloaderReplaced}) << "before the new request goes out";
    ASSERT_TRUE(pf::test::runUntil([&] { return recorder.ends.size() == 2; }, 20));
    EXPECT_EQ(recorder.ends[1], kHTTPDownloaderEnded);
    EXPECT_EQ(recorder.file, small) << "nothing of the replaced load";

    DownloadRecorder cancelled;
    downloader->setPaused(true);
    ASSERT_TRUE(downloader->startReceive(url("big.mp4"), &cancelled, 0, -1, -1, std::nullopt, ""));
    downloader->cancel();
    EXPECT_EQ(cancelled.ends, std::vector<std::int64_t>{kHTTPDownloaderCancelled});
    downloader->cancel();  // nothing is running: nothing more is told
    EXPECT_EQ(cancelled.ends.size(), 1u);

    DownloadRecorder orphaned;
    ASSERT_TRUE(downloader->startReceive(url("big.mp4"), &orphaned, 0, -1, -1, std::nullopt, ""));
    downloader.reset();
    EXPECT_EQ(orphaned.ends, std::vector<std::int64_t>{kHTTPDownloaderDestroyed});
    pf::test::runUntil([] { return false; }, 0.2);  // nothing arrives for it afterwards
    EXPECT_EQ(orphaned.ends.size(), 1u);
}

// ---- the hosted service's challenge ----

class DownloadHostedAccess : public VLConnectionRemoteAccess {
public:
    std::optional<std::string> user = "ann", password = "s3cret";
    std::string hostedPrefix;
    bool isVorrelURL(const std::string& url) const override { return url.rfind(hostedPrefix, 0) == 0; }
    std::optional<std::string> vorrelUsername() const override { return user; }
    std::optional<std::string> vorrelPassword() const override { return password; }
};

// An https server that challenges (Basic) every request without an
// Authorization header and logs each one's header, its certificate trusted.
constexpr const char* kDownloadChallengeServer = R"PY(
import http.server, json, ssl, sys
cert, key, log = sys.argv[1:4]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        auth = self.headers.get("Authorization")
        with open(log, "a") as f:
            f.write(json.dumps({"path": self.path, "authorization": auth}) + "\n")
        if not auth:
            body, status, extra = b"sign in", 401, [("WWW-Authenticate", 'Basic realm="files"')]
        else:
            body, status, extra = b"payload", 200, []
        self.send_response(status)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

class DownloadChallengeServer {
public:
    DownloadChallengeServer() : certificate_(dir_) {
        pftest::writeFile(dir_.file("server.py"), kDownloadChallengeServer);
        pftest::writeFile(dir_.file("requests.log"), "");
        process_ = std::make_unique<pftest::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", dir_.file("server.py"), certificate_.certificatePath,
                                     certificate_.keyPath, dir_.file("requests.log")},
            true);
        const std::string line = process_->readLine();
        port = line.empty() ? 0 : std::stoi(line);
        ::setenv("SSL_CERT_FILE", certificate_.certificatePath.c_str(), 1);
    }
    ~DownloadChallengeServer() { ::unsetenv("SSL_CERT_FILE"); }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }
    std::vector<pf::Value> requests() const {
        std::vector<pf::Value> out;
        const std::string log = pftest::readFile(dir_.file("requests.log"));
        std::size_t start = 0;
        while (start < log.size()) {
            std::size_t end = log.find('\n', start);
            if (end == std::string::npos) end = log.size();
            if (end > start) out.push_back(pf::JSON::JSONObjectWithString(log.substr(start, end - start)));
            start = end + 1;
        }
        return out;
    }
    int port = 0;

private:
    pftest::TempDir dir_;
    pftest::SelfSignedCertificate certificate_;
    std::unique_ptr<pftest::ChildProcess> process_;
};

TEST_F(DownloaderTest, A401FromTheHostedServiceIsAnsweredOnceWithItsCredentials) {
    DownloadChallengeServer hosted;
    ASSERT_NE(hosted.port, 0);
    auto access = std::make_shared<DownloadHostedAccess>();
    access->hostedPrefix = "https://127.0.0.1:" + std::to_string(hosted.port) + "/hosted/";
    VLConnectionRemoteAccessProvider::setCurrent(access);
    ASSERT_TRUE(downloader->startReceive(pf::URL::URLWithString(hosted.url("/hosted/file")), &recorder, 0, -1, -1,
                                         std::nullopt, ""));
    ASSERT_TRUE(recorder.ended());
    EXPECT_EQ(recorder.ends, std::vector<std::int64_t>{kHTTPDownloaderEnded});
    ASSERT_EQ(recorder.headers.size(), 1u) << "only the second answer's header";
    EXPECT_EQ(recorder.headers[0].second, 200);
    EXPECT_EQ(recorder.file, "payload");
    auto seen = hosted.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0]["authorization"].isString()) << "never up front";
    EXPECT_EQ(seen[1]["authorization"].stringValue(), "Basic YW5uOnMzY3JldA==");

    // Without a stored password nothing is sent.
    access->password.reset();
    DownloadRecorder refused;
    EXPECT_FALSE(downloader->startReceive(pf::URL::URLWithString(hosted.url("/hosted/file")), &refused, 0, -1, -1,
                                          std::nullopt, ""));
    EXPECT_TRUE(refused.ends.empty());
    EXPECT_EQ(hosted.requests().size(), 2u);

    // Another host's challenge gets no credentials.
    access->password = "s3cret";
    DownloadRecorder other;
    ASSERT_TRUE(downloader->startReceive(pf::URL::URLWithString(hosted.url("/other/file")), &other, 0, -1, -1,
                                         std::nullopt, ""));
    ASSERT_TRUE(other.ended());
    EXPECT_EQ(other.ends, std::vector<std::int64_t>{kHTTPDownloaderFailed});
    EXPECT_EQ(hosted.requests().size(), 3u);
    VLConnectionRemoteAccessProvider::setCurrent(nullptr);
}

}  // namespace
