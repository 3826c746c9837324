// Gzip bodies that do not inflate, or inflate without end, against the
// misbehaving server: memory stays bounded, a file that was there stays, and
// a failure is reported as one.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "app/http/RQEHTTPRequest.h"
#include "tests/app/http/EngineTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;

long peakRSSMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The disk, as far as this process sees it, holds so many bytes per file.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past it fails instead
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// Both ways of inflating: kept compressed until the end, or as it comes.
class RQEGzipLimits : public ::testing::TestWithParam<bool> {
protected:
    MisbehavingServer server_;
    TempDir dir_;
    const std::string destination_ = dir_.file("kept.bin");

    void TearDown() override { RQEHTTPRequest::setMaximumResponseSizeInMemory(512ULL * 1024 * 1024); }

    std::shared_ptr<RQEHTTPRequest> request(const std::string& path) {
        auto r = RQEHTTPRequest::requestWithURL(url(server_.url(path)));
        r->setShouldWaitToInflateCompressedResponses(GetParam());
        r->setTimeOutSeconds(60);
        return r;
    }
    std::shared_ptr<RQEHTTPRequest> download(const std::string& path) {
        writeFile(destination_, "the file that was there");
        auto r = request(path);
        r->setDownloadDestinationPath(destination_);
        return r;
    }
    // Nothing but the destination is left beside it.
    std::size_t filesInFolder() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) ++n;
        return n;
    }
};

TEST_P(RQEGzipLimits, ABombKeptInMemoryFailsAtTheLimitWithMemoryBounded) {
    RQEHTTPRequest::setMaximumResponseSizeInMemory(16 * 1024 * 1024);
    const long before = peakRSSMiB();
    auto r = request("/gzip-bomb/10");
    runToEnd(r);
    ASSERT_NE(r->error(), nullptr);
    EXPECT_EQ(r->error()->code(), RQEErrorCodeResponseTooLarge);
    EXPECT_EQ(r->error()->localizedDescription(),
              "The response is larger than 16777216 bytes, the most a response kept in memory may take");
    // 10 GiB inflated would be; the limit and a few buffers are.
    EXPECT_LT(peakRSSMiB() - before, 200);
}

TEST_P(RQEGzipLimits, ABombIntoAFileEndsAtTheDiskWithMemoryBoundedAndTheOldFileKept) {
    const long before = peakRSSMiB();
    auto r = download("/gzip-bomb/10");
    {
        FileSizeLimit disk(64 * 1024 * 1024);
        runToEnd(r);
    }
    ASSERT_NE(r->error(), nullptr);
    // Writing the inflated file failed: a file error (inflated as it came) or
    // the decompression's (inflated at the end).
    EXPECT_EQ(r->error()->code(), GetParam() ? RQEErrorCodeCompression : RQEErrorCodeFileManagement)
        << r->error()->description();
    EXPECT_LT(peakRSSMiB() - before, 200);
    EXPECT_EQ(readFile(destination_), "the file that was there");
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_P(RQEGzipLimits, ACorruptBodyIntoAFileFailsAndKeepsTheOldFile) {
    auto r = download("/gzip-corrupt");
    runToEnd(r);
    ASSERT_NE(r->error(), nullptr);
    EXPECT_EQ(r->error()->code(), RQEErrorCodeCompression);
    EXPECT_EQ(r->error()->localizedDescription(), "Decompression of data failed with code -3");
    EXPECT_EQ(readFile(destination_), "the file that was there");
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_P(RQEGzipLimits, AGoodBodyReplacesTheOldFile) {
    auto r = download("/gzip-text");
    runToEnd(r);
    ASSERT_EQ(r->error(), nullptr) << r->error()->description();
    EXPECT_EQ(readFile(destination_), "inflated text");
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_P(RQEGzipLimits, ACorruptBodyInMemoryIsAFailureWithTheDecompressionError) {
    auto r = request("/gzip-corrupt");
    auto delegate = runToEnd(r);
    EXPECT_EQ(delegate->count(kRQERequestFinishedSelector), 0u);
    ASSERT_NE(r->error(), nullptr);
    EXPECT_EQ(r->error()->code(), RQEErrorCodeCompression);
    EXPECT_EQ(r->error()->localizedDescription(), "Decompression of data failed with code -3");
}

TEST_P(RQEGzipLimits, AGoodBodyInMemoryInflates) {
    auto r = request("/gzip-text");
    runToEnd(r);
    ASSERT_EQ(r->error(), nullptr) << r->error()->description();
    EXPECT_EQ(r->responseString(), "inflated text");
}

INSTANTIATE_TEST_SUITE_P(Inflating, RQEGzipLimits, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "KeptCompressed" : "AsItComes"; });

TEST(RQEResponseInMemory, APlainBodyPastTheLimitFails) {
    MisbehavingServer server;
    RQEHTTPRequest::setMaximumResponseSizeInMemory(50000);
    auto r = RQEHTTPRequest::requestWithURL(url(server.url("/bytes/100000")));
    runToEnd(r);
    // Up to the limit is fine.
    auto small = RQEHTTPRequest::requestWithURL(url(server.url("/bytes/50000")));
    runToEnd(small);
    RQEHTTPRequest::setMaximumResponseSizeInMemory(512ULL * 1024 * 1024);
    ASSERT_NE(r->error(), nullptr);
    EXPECT_EQ(r->error()->code(), RQEErrorCodeResponseTooLarge);
    EXPECT_EQ(small->error(), nullptr);
    EXPECT_EQ(small->responseData()->size(), 50000u);
}

}  // namespace
