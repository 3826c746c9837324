// A data task that decides at the response's headers whether its body is read.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLErrors.h"
#include "platform/net/URLSession.h"
#include "support/SimDevice.h"

namespace {

using namespace std::chrono_literals;

// Copies of the handler's arguments, kept because those are references valid during the call.
struct DispositionOutcome {
    pf::Data data;
    pf::HTTPURLResponsePtr response;
    pf::ErrorPtr error;
};

class URLSessionResponseDispositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.running());
        const std::string folder = device_.library()["folder"].stringValue() + "/Data/Disposition";
        std::filesystem::create_directories(folder);
        { std::ofstream(folder + "/huge.bin"); }
        // Sets the size to 1 GiB without writing that much data; the file must already exist, so
        // it is created and closed just before.
        std::filesystem::resize_file(folder + "/huge.bin", 1ull << 30);
        std::ofstream(folder + "/small.txt") << "twelve bytes";
    }

    /// Loads the file on a session whose idle wait is short, so a load that
    /// reads into a held body ends in a time-out instead of the cancel.
    DispositionOutcome load(const std::string& name, pf::URLSessionResponseDisposition disposition, int& asked) {
        pf::URLSessionConfiguration configuration = pf::URLSessionConfiguration::defaultSessionConfiguration();
        // Five seconds is well below the 30 the test waits, so a load stuck on a held body ends
        // with its own time-out code, which the test can tell from a cancel.
        configuration.timeoutIntervalForRequest = 5;
        auto session = pf::URLSession::sessionWithConfiguration(configuration);
        auto request = pf::URLRequest::requestWithURL(
            pf::URL::URLWithString(device_.baseURL() + "/static/Data/Disposition/" + name));
        std::promise<DispositionOutcome> done;
        auto task = session->dataTaskWithRequest(
            request, [&done](const pf::Data& data, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error) {
                done.set_value({data, response, error});
            });
        // Installed before resume(), so the headers cannot arrive while no handler is there. The
        // counter is the caller's variable, which outlives the load and shows how often the
        // question was put.
        task->setResponseHandler([&asked, disposition](const pf::HTTPURLResponsePtr& response) {
            ++asked;
            EXPECT_TRUE(response);
            return disposition;
        });
        task->resume();
        auto future = done.get_future();
        EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
        DispositionOutcome outcome = future.get();
        // The state must already be Completed once the result has been handed over, not at some
        // later moment.
        EXPECT_EQ(task->state(), pf::URLSessionDataTask::State::Completed);
        // Prefers the response given to the completion and falls back on the one the task holds,
        // so a cancelled load can be checked whichever of the two carries it.
        if (task->response()) outcome.response = outcome.response ? outcome.response : task->response();
        session->finishTasksAndInvalidate();
        return outcome;
    }

    pftest::SimDevice device_;
};

TEST_F(URLSessionResponseDispositionTest, CancelAtTheHeadersReadsNoneOfAHeldBody) {
    // The device sends 32 KiB of the GiB and then holds the rest.
    device_.impairFile("huge.bin", pftest::SimDevice::FileImpairment::stalling(32 * 1024));
    int asked = 0;
    const DispositionOutcome outcome = load("huge.bin", pf::URLSessionResponseDisposition::Cancel, asked);
    // The handler is asked once per load; its answer is final.
    EXPECT_EQ(asked, 1);
    ASSERT_NE(outcome.error, nullptr);
    // The code separates the two endings: a task that went on reading would sit on the held body
    // and end in a time-out instead.
    EXPECT_EQ(outcome.error->code(), pf::kURLErrorCancelled);
    EXPECT_TRUE(outcome.data.empty());
    ASSERT_TRUE(outcome.response);
    // The headers are kept after the cancel, so a caller can learn the size, here 1073741824,
    // without taking the body.
    EXPECT_EQ(outcome.response->valueForHTTPHeaderField("content-length"), std::to_string(1ull << 30));
    // Shows that the headers came from an ordinary GET that was cut short, and not from a HEAD
    // sent in its place.
    EXPECT_EQ(device_.requests().at(0).method, "GET");
}

TEST_F(URLSessionResponseDispositionTest, AllowReadsTheBodyAsWithoutAHandler) {
    int asked = 0;
    const DispositionOutcome outcome = load("small.txt", pf::URLSessionResponseDisposition::Allow, asked);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(outcome.error, nullptr);
    // With Allow, the handler changes nothing in the result: the full body arrives and there is no
    // error.
    EXPECT_EQ(std::string(outcome.data.begin(), outcome.data.end()), "twelve bytes");
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode(), 200);
}

}  // namespace
