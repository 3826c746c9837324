// Downloads and uploads whose result goes to a completion instead of the delegate.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLSession.h"
#include "support/SimDevice.h"

namespace {

using namespace std::chrono_literals;

// Snapshot taken inside a completion and checked later on the test's thread. The file's bytes are
// copied because the file is gone once the completion has returned. Downloads fill path, bytes and
// fileThere, uploads fill body; response and error are filled by both.
struct CompletedTransfer {
    bool fileThere = false;
    std::string bytes;
    std::string path;
    pf::Data body;
    pf::HTTPURLResponsePtr response;
    pf::ErrorPtr error;
};

// Reads the whole file unchanged. A file that cannot be opened gives an empty string, the same as
// an empty file, which is why fileThere is recorded separately.
std::string completionFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Counts what reaches the delegate of a session whose tasks have completions.
class CompletionSideDelegate : public pf::URLSessionDelegate {
public:
    void didCompleteWithError(pf::URLSession&, pf::URLSessionTask&, const pf::ErrorPtr&) override { ++completed; }
    void didFinishDownloadingToURL(pf::URLSession&, pf::URLSessionDownloadTask&, const pf::URLPtr&) override {
        ++finished;
    }
    void didWriteData(pf::URLSession&, pf::URLSessionDownloadTask&, std::int64_t, std::int64_t totalWritten,
                      std::int64_t) override {
        // Keeps the latest running total instead of adding up the calls, so after the last call it
        // equals the file's size.
        written = totalWritten;
    }
    // Atomic because the delegate queue writes the counters while the test's thread reads them.
    std::atomic<int> completed{0};
    std::atomic<int> finished{0};
    std::atomic<std::int64_t> written{0};
};

class URLSessionTransferCompletionTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so no test talks to a device that
    // is not up.
    void SetUp() override {
        ASSERT_TRUE(device_.running());
        folder_ = device_.library()["folder"].stringValue() + "/Data/Completion";
        std::filesystem::create_directories(folder_);
        // The stream is a temporary, closed at the end of this statement, so the 20 bytes are
        // written out before a request asks for them.
        std::ofstream(folder_ + "/note.txt") << "a note of some bytes";
    }
    pf::URLRequestPtr request(const std::string& target) {
        return pf::URLRequest::requestWithURL(pf::URL::URLWithString(device_.baseURL() + target));
    }
    // Turns the asynchronous download into a blocking call. The completion captures locals by
    // reference, which holds because the function waits for the result before it returns.
    CompletedTransfer download(const std::shared_ptr<pf::URLSession>& session, const std::string& target) {
        std::promise<CompletedTransfer> done;
        std::atomic<int> calls{0};
        auto task = session->downloadTaskWithRequest(
            request(target),
            [&](const pf::URLPtr& location, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error) {
                CompletedTransfer out;
                out.response = response;
                out.error = error;
                // Without a location the file fields keep their defaults: an empty path, no bytes
                // and fileThere false.
                if (location) {
                    out.path = location->path();
                    out.fileThere = std::filesystem::exists(out.path);
                    out.bytes = completionFileText(out.path);
                }
                // A promise takes only one value and throws on a second. Counting first lets a
                // repeated call show up in the check of calls below instead.
                if (++calls == 1) done.set_value(out);
            });
        EXPECT_TRUE(task);
        if (!task) return {};
        task->resume();
        // The result may already be set by now; the promise keeps it until the future asks.
        auto future = done.get_future();
        EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
        CompletedTransfer out = future.get();
        EXPECT_EQ(calls.load(), 1);
        return out;
    }

    pftest::SimDevice device_;
    std::string folder_;
};

TEST_F(URLSessionTransferCompletionTest, ADownloadsFileLivesOnlyDuringItsCompletion) {
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
    const CompletedTransfer got = download(session, "/static/Data/Completion/note.txt");
    EXPECT_EQ(got.error, nullptr);
    ASSERT_TRUE(got.response);
    EXPECT_EQ(got.response->statusCode(), 200);
    EXPECT_TRUE(got.fileThere);
    EXPECT_EQ(got.bytes, "a note of some bytes");

    // A refusal is a response like any other here: judging it is the caller's.
    const CompletedTransfer missing = download(session, "/static/Data/Completion/none.txt");
    EXPECT_EQ(missing.error, nullptr);
    ASSERT_TRUE(missing.response);
    EXPECT_EQ(missing.response->statusCode(), 404);
    // The session's events run one at a time, so by now the first file's removal has run too.
    EXPECT_FALSE(std::filesystem::exists(got.path));
    session->finishTasksAndInvalidate();
}

TEST_F(URLSessionTransferCompletionTest, TheDelegateGetsProgressButNotTheEnd) {
    auto delegate = std::make_shared<CompletionSideDelegate>();
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration(),
                                                            delegate, nullptr);
    // The helper's tasks carry a completion, so the end of this download goes there, and the
    // delegate's finished and completed counters have to stay at 0.
    const CompletedTransfer got = download(session, "/static/Data/Completion/note.txt");
    EXPECT_EQ(got.bytes, "a note of some bytes");
    // The delegate queue is serial: an operation after the completion runs after its progress too.
    std::promise<void> drained;
    session->delegateOperationQueue()->addOperationWithBlock([&drained] { drained.set_value(); });
    ASSERT_EQ(drained.get_future().wait_for(10s), std::future_status::ready);
    // 20 is the length of the note written in SetUp.
    EXPECT_EQ(delegate->written.load(), 20);
    EXPECT_EQ(delegate->finished.load(), 0);
    EXPECT_EQ(delegate->completed.load(), 0);
    session->finishTasksAndInvalidate();
}

TEST_F(URLSessionTransferCompletionTest, AnUploadSendsTheFileAndHandsBackTheReplyEvenWhenItsSessionIsDropped) {
    const std::string source = folder_ + "/body.bin";
    std::ofstream(source, std::ios::binary) << "folders=%5B%22%2FA%22%5D";
    auto req = request("/createFolder.psp");
    req->setHTTPMethod("POST");
    req->setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    // Declared outside the block below because the completion fills it after the session and task
    // handles in that block are gone.
    std::promise<CompletedTransfer> done;
    {
        auto session =
            pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
        auto task = session->uploadTaskWithRequest(
            req, source,
            [&done](const pf::Data& body, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error) {
                CompletedTransfer out;
                out.body = body;
                out.response = response;
                out.error = error;
                done.set_value(out);
            });
        ASSERT_TRUE(task);
        // The block ends right after the start, dropping the test's only handles. The transfer has
        // to keep itself alive until its completion has run.
        task->resume();
    }
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(30s), std::future_status::ready);
    const CompletedTransfer got = future.get();
    EXPECT_EQ(got.error, nullptr);
    ASSERT_TRUE(got.response);
    EXPECT_EQ(got.response->statusCode(), 200);
    const std::string reply(got.body.begin(), got.body.end());
    // Only the presence of the quoted key is checked; the whole reply is printed if it is missing.
    EXPECT_NE(reply.find("\"stat\""), std::string::npos) << reply;
    const auto requests = device_.requests();
    // One logged request means the upload was sent once, neither repeated nor split. The body must
    // match the source file byte for byte, with its percent signs not escaped again.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "folders=%5B%22%2FA%22%5D");
}

}  // namespace
