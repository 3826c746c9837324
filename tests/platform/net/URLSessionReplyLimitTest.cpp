// A session that bounds what a load keeps in memory: a data task's body and
// an upload's reply for its completion stop at the limit, told or not, and
// the load ends with the data-length error; a reply within it is whole.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLErrors.h"
#include "platform/net/URLSession.h"
#include "support/ResidentMemory.h"
#include "support/SimDevice.h"
#include "support/Peers.h"

namespace {

using namespace std::chrono_literals;

// 8 MiB, or 8388608 bytes; the error text is searched for this decimal number.
constexpr unsigned long long kReplyLimit = 8ull << 20;

// Holds copies of what the completion handler received, since its arguments are references and the
// test reads them later on another thread.
struct LimitedLoad {
    pf::Data body;
    pf::HTTPURLResponsePtr response;
    pf::ErrorPtr error;
};

class URLSessionReplyLimitTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // device to talk to.
    void SetUp() override { ASSERT_TRUE(device_.running()); }

    static std::shared_ptr<pf::URLSession> limitedSession() {
        pf::URLSessionConfiguration configuration = pf::URLSessionConfiguration::defaultSessionConfiguration();
        // The limit belongs to the configuration, so it must be set before the session is created
        // from it.
        configuration.responseBodyLimitInMemory = kReplyLimit;
        return pf::URLSession::sessionWithConfiguration(configuration);
    }
    pf::URLRequestPtr request(const std::string& path) const {
        return pf::URLRequest::requestWithURL(pf::URL::URLWithString(device_.baseURL() + path));
    }
    // Takes the promise's future, which is possible once per promise. If nothing arrives in 60
    // seconds, the expectation fails and an empty LimitedLoad comes back, so the caller goes on to
    // its own checks and does not hang in get().
    static LimitedLoad await(std::promise<LimitedLoad>& done) {
        auto future = done.get_future();
        EXPECT_EQ(future.wait_for(60s), std::future_status::ready);
        return future.wait_for(0s) == std::future_status::ready ? future.get() : LimitedLoad{};
    }
    LimitedLoad fetch(const std::string& path) {
        auto session = limitedSession();
        std::promise<LimitedLoad> done;
        session
            ->dataTaskWithRequest(
                request(path),
                [&done](const pf::Data& body, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error) {
                    done.set_value({body, response, error});
                })
            ->resume();
        LimitedLoad got = await(done);
        // Called after the result is in, so there is no unfinished task left for the session to
        // wait for.
        session->finishTasksAndInvalidate();
        return got;
    }
    LimitedLoad upload(const std::string& path) {
        // The directory lives until upload() returns, which is after await(), so the source file
        // stays in place while the task reads it.
        pftest::TempDir dir;
        const std::string source = dir.file("body.bin");
        // The temporary stream is closed at the end of this statement, so the whole body is on
        // disk before the task is created.
        std::ofstream(source, std::ios::binary) << "folders=%5B%22%2FA%22%5D";
        auto req = request(path);
        req->setHTTPMethod("POST");
        req->setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
        auto session = limitedSession();
        std::promise<LimitedLoad> done;
        auto task = session->uploadTaskWithRequest(
            req, source,
            [&done](const pf::Data& body, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error) {
                done.set_value({body, response, error});
            });
        EXPECT_TRUE(task);
        // ASSERT macros cannot be used in a function that returns a value, so a missing task is
        // reported by the expectation and left here before it is dereferenced.
        if (!task) return {};
        task->resume();
        return await(done);
    }

    pftest::SimDevice device_;
};

TEST_F(URLSessionReplyLimitTest, AHugeOrEndlessReplyEndsAtTheLimitWithMemoryBounded) {
    // Crosses two kinds of task with two kinds of reply. With a told length, the excess can be
    // known from the headers; without one, it shows only by counting bytes as they arrive.
    const struct {
        const char* name;
        std::optional<long long> bytes;
        bool upload;
    } cases[] = {{"data task, 512 MiB told", 512LL << 20, false},
                 {"data task, endless chunked", std::nullopt, false},
                 {"upload reply, 512 MiB told", 512LL << 20, true},
                 {"upload reply, endless chunked", std::nullopt, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device_.reset();
        device_.flood(c.upload ? "createFolder.psp" : "getVideo.psp", c.bytes, -1);
        // Created after the device is set up and right before the load, so the peak covers this
        // case and not the ones before it.
        const pftest::PeakResidentSinceNow peak;
        const auto started = std::chrono::steady_clock::now();
        const LimitedLoad got = c.upload ? upload("/createFolder.psp") : fetch("/getVideo.psp");
        ASSERT_NE(got.error, nullptr);
        EXPECT_EQ(got.error->domain(), pf::kURLErrorDomain);
        EXPECT_EQ(got.error->code(), pf::kURLErrorDataLengthExceedsMaximum);
        // The text must contain 8388608, so whoever reads the error learns which limit was hit.
        EXPECT_NE(got.error->localizedDescription().find(std::to_string(kReplyLimit)), std::string::npos);
        // What had been read before the limit is not handed over, so a cut-off body cannot be
        // taken for a whole one.
        EXPECT_TRUE(got.body.empty());
        // The shift turns the limit into 8, the number of MiB. Keeping the 512 MiB reply in memory
        // would go far beyond any allowance based on that.
        EXPECT_LT(peak.riseMiB(), pftest::allowedRiseMiB(static_cast<long>(kReplyLimit >> 20)));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    }
    device_.reset();
}

TEST_F(URLSessionReplyLimitTest, AReplyWithinTheLimitIsWholeAndAHeadOfALargeFileIsNoReplyTooLarge) {
    const std::string folder = device_.library()["folder"].stringValue() + "/Data/Limit";
    std::filesystem::create_directories(folder);
    { std::ofstream(folder + "/large.bin"); }
    // Gives the file a size of 1 GiB without writing the data. The file has to exist first, which
    // is why the line above creates it and closes it at once.
    std::filesystem::resize_file(folder + "/large.bin", 1ull << 30);
    auto session = limitedSession();
    auto head = request("/static/Data/Limit/large.bin");
    head->setHTTPMethod("HEAD");
    std::promise<LimitedLoad> probed;
    session
        ->dataTaskWithRequest(
            head,
            [&probed](const pf::Data& body, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error) {
                probed.set_value({body, response, error});
            })
        ->resume();
    const LimitedLoad headers = await(probed);
    session->finishTasksAndInvalidate();
    EXPECT_EQ(headers.error, nullptr);
    ASSERT_TRUE(headers.response);
    // 1073741824 is 128 times the limit, yet no error is due: a HEAD reply has no body to keep, so
    // its announced length must not count against the limit.
    EXPECT_EQ(headers.response->expectedContentLength(), 1ll << 30);

    const LimitedLoad listed = fetch("/getVideo.psp");
    EXPECT_EQ(listed.error, nullptr);
    // Finding this key in the body shows that a small reply came through with its content, and not
    // just without an error.
    EXPECT_NE(std::string(listed.body.begin(), listed.body.end()).find("\"stat\""), std::string::npos);
    const LimitedLoad made = upload("/createFolder.psp");
    EXPECT_EQ(made.error, nullptr);
    EXPECT_NE(std::string(made.body.begin(), made.body.end()).find("\"stat\""), std::string::npos);
}

}  // namespace
