// The background downloader against nginx on loopback: session by size,
// lookup order, control by item, reports, background-events handlers and a
// relaunch.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/core/VLPelloranAppDelegate.h"
#include "app/netmanager/VLDownloaderProxy.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/URLErrors.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// Records the downloader's reports in order of arrival. Reports may come in on another thread
// while the test waits, so the list is touched only under the mutex, and each new entry wakes the
// waiting test.
class DownloadReports : public VLDownloadProgressDelegate {
public:
    // One switch answers all four questions about which reports are wanted.
    bool all = true;
    bool respondsToProgressUpdate() const override { return all; }
    bool respondsToDownloadComplete() const override { return all; }
    bool respondsToDownloadFailed() const override { return all; }
    bool respondsToCancelWithResumeData() const override { return all; }
    void progressUpdateReceivedForItem(const pf::Dictionary& item) override { add("progress", item); }
    void downloadCompleteForItem(const pf::Dictionary& item, const pf::URLPtr& location) override {
        // The file is read inside the callback, because a URL session keeps the temporary file
        // only until its delegate method returns. Keeping just the location would leave the test
        // with a path to nothing.
        add("complete", item, pftest::readFile(location->path()));
    }
    void downloadFailedForItem(const pf::Dictionary& item, const pf::ErrorPtr& error) override {
        // A failure without an error object is recorded with code 0.
        add("failed", item, {}, error ? error->code() : 0);
    }
    void cancelWithResumeDataCompletedForItem(const pf::Dictionary& item, const pf::Data& data) override {
        add("resumeData", item, std::string(data.begin(), data.end()));
    }

    struct Report {
        std::string kind;
        pf::Dictionary item;
        std::string bytes;
        long code;
    };
    void add(std::string kind, const pf::Dictionary& item, std::string bytes = {}, long code = 0) {
        std::lock_guard lock(mutex_);
        reports_.push_back({std::move(kind), item, std::move(bytes), code});
        changed_.notify_all();
    }
    // Returns as soon as at least count reports of the kind exist, including those that came
    // before the call, and false after 30 seconds. Tests assert on the result before they index
    // into of().
    bool waitFor(const std::string& kind, std::size_t count = 1) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 30s, [&] { return countLocked(kind) >= count; });
    }
    // Returns copies, so a test can examine them without the lock while further reports arrive.
    std::vector<Report> of(const std::string& kind) {
        std::lock_guard lock(mutex_);
        std::vector<Report> out;
        for (const auto& r : reports_)
            if (r.kind == kind) out.push_back(r);
        return out;
    }

private:
    // The caller must already hold mutex_. Taking it again here would lock a non-recursive mutex
    // twice on one thread.
    std::size_t countLocked(const std::string& kind) const {
        std::size_t n = 0;
        for (const auto& r : reports_) n += r.kind == kind;
        return n;
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Report> reports_;
};

/// Waits for a platform-queue callback's answer.
template <class T>
class Answer {
public:
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
        cv_.notify_all();
    }
    // Gives an empty optional after 30 seconds without an answer, so a missing callback fails the
    // comparison in the test and does not hang it.
    std::optional<T> wait() {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, 30s, [&] { return value_.has_value(); });
        return value_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::optional<T> value_;
};

// Runs the downloader against a local server and plays the app's part for background events:
// handlers_ holds what the app would have stored for each session identifier, and the downloader
// fetches from it through the completion handler source.
class VLDownloaderProxyTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        // At 128k bytes a second the 400000-byte file takes about three seconds, which leaves a
        // test time to find, pause or cancel the running task.
        nginx_ = std::make_unique<pftest::Nginx>("location /slow/ { limit_rate 128k; }\n");
        auto files = pf::FileManager::defaultManager();
        files->createDirectoryAtPath(nginx_->root() + "/slow", true);
        pftest::writeFile(nginx_->root() + "/small.bin", pftest::patternBytes(5000));
        pftest::writeFile(nginx_->root() + "/slow/a.bin", pftest::patternBytes(400000));
        // The source captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        VLDownloaderProxy::setCompletionHandlerSource([this](const std::string& identifier) {
            std::lock_guard lock(handlersMutex_);
            std::function<void()> taken;
            // The swap takes the handler out of the map, so it is handed out once. A later request
            // for the same identifier, or one for an unknown identifier, gets an empty function.
            std::swap(taken, handlers_[identifier]);
            return taken;
        });
    }
    void TearDown() override {
        VLDownloaderProxy::setCompletionHandlerSource(nullptr);
        pf::URLSession::restartBackgroundTransfersForTesting();
    }
    std::string server() const { return "http://127.0.0.1:" + std::to_string(nginx_->port()); }
    std::shared_ptr<VLDownloaderProxy> downloader(const std::shared_ptr<DownloadReports>& reports) {
        return VLDownloaderProxy::initWithServer(server(), false, reports);
    }
    // Turns the asynchronous lookup into a blocking one. Null means either that no task matched or
    // that no answer came in time.
    pf::URLSessionDownloadTaskPtr find(const std::shared_ptr<VLDownloaderProxy>& d, const pf::Dictionary& item) {
        // The answer is shared with the callback, so a callback that comes after the wait has
        // ended still writes to a live object.
        auto answer = std::make_shared<Answer<pf::URLSessionDownloadTaskPtr>>();
        d->findTaskMatchingItem(item, [answer](const pf::URLSessionDownloadTaskPtr& t) { answer->set(t); });
        return answer->wait().value_or(nullptr);
    }
    // Needed for calls that are delivered on the main loop: blocking this thread would keep them
    // from ever running.
    void runMainUntil(const std::function<bool()>& done) { pf::test::runUntil(done, 30); }

    std::unique_ptr<pftest::Nginx> nginx_;
    std::mutex handlersMutex_;
    std::map<std::string, std::function<void()>> handlers_;
};

TEST_F(VLDownloaderProxyTest, TheSizeChoosesTheSessionAndTheLargeOneIsLookedUpFirst) {
    auto reports = std::make_shared<DownloadReports>();
    auto d = downloader(reports);
    ASSERT_TRUE(d->smallFilesSession()->configuration().identifier);
    EXPECT_EQ(*d->smallFilesSession()->configuration().identifier, kBackgroundSessionSmallFilesIdentifier);
    EXPECT_EQ(d->smallFilesSession()->configuration().HTTPMaximumConnectionsPerHost, 5);
    EXPECT_EQ(*d->largeFilesSession()->configuration().identifier, kBackgroundSessionLargeFilesIdentifier);
    struct Case {
        const char* url;
        std::optional<long long> size;
        bool large;
    };
    // The limit is 10 * 1024 * 1024 = 10485760 bytes and belongs to the large side. One byte less
    // goes to the small-files session, and so does an item without a size. The differing queries
    // give each row its own relative URL for the same slow file.
    for (const Case& c : {Case{"/slow/a.bin?1", 10485760, true}, Case{"/slow/a.bin?2", 10485759, false},
                          Case{"/slow/a.bin?3", std::nullopt, false}}) {
        pf::Dictionary item{{"url", c.url}};
        if (c.size) item.set("size", *c.size);
        d->downloadItem(item);
        auto task = find(d, item);
        ASSERT_TRUE(task) << c.url;
        auto inLarge = std::make_shared<Answer<bool>>();
        // The callback gets data, upload and download tasks in that order, so only the third list
        // matters here.
        d->largeFilesSession()->getTasksWithCompletionHandler([inLarge, task](const auto&, const auto&, const auto& l) {
            inLarge->set(std::find(l.begin(), l.end(), task) != l.end());
        });
        EXPECT_EQ(inLarge->wait(), c.large) << c.url;
        // The request timeout is in seconds.
        EXPECT_EQ(task->originalRequest()->timeoutInterval(), 10);
        EXPECT_EQ(task->originalRequest()->URL()->absoluteString(), server() + c.url);
    }
    // The same relative URL in both sessions: the large-files one wins.
    pf::Dictionary twin{{"url", "/slow/a.bin?twin"}};
    // The first download has no size and goes to the small-files session; the second has the limit
    // as its size and goes to the large one. The small one is older, so finding the large one
    // shows that the lookup order decides and not the age.
    d->downloadItem(twin);
    twin.set("size", 10485760LL);
    d->downloadItem(twin);
    auto found = find(d, twin);
    auto inLarge = std::make_shared<Answer<bool>>();
    d->largeFilesSession()->getTasksWithCompletionHandler([inLarge, found](const auto&, const auto&, const auto& l) {
        inLarge->set(std::find(l.begin(), l.end(), found) != l.end());
    });
    EXPECT_EQ(inLarge->wait(), true);
    // Ends the slow transfers, which would otherwise still be running when the test returns.
    d->cancelAllTasksAndCleanup();
}

TEST_F(VLDownloaderProxyTest, ItemsWithoutAURLOrOutsideTheServerStartNothing) {
    auto reports = std::make_shared<DownloadReports>();
    auto d = downloader(reports);
    // A relative URL must start with exactly one slash and hold no space or backslash. The rule
    // keeps the host fixed: appended to the server string, "@evil.example/x" would make
    // evil.example the host and turn the server into user information.
    for (const char* url :
         {"small.bin", "//evil.example/x", "@evil.example/x", "http://evil.example/x", "/a b", "/x\\y"}) {
        EXPECT_FALSE(d->URLForRelativeURL(url)) << url;
        d->downloadItem(pf::Dictionary{{"url", url}});
    }
    d->downloadItem(pf::Dictionary{{"size", 10}});
    EXPECT_EQ(d->URLForRelativeURL("/dir/f.mp4?x=1")->absoluteString(), server() + "/dir/f.mp4?x=1");
    // The base ends in a slash and the relative URL starts with one, yet the result has a single
    // slash between "base" and "f".
    auto base = VLDownloaderProxy::initWithServer(server() + "/base/", true);
    EXPECT_EQ(base->URLForRelativeURL("/f")->absoluteString(), server() + "/base/f");
    for (const auto& session : {d->smallFilesSession(), d->largeFilesSession()}) {
        auto count = std::make_shared<Answer<std::size_t>>();
        session->getTasksWithCompletionHandler(
            [count](const auto&, const auto&, const auto& downloads) { count->set(downloads.size()); });
        EXPECT_EQ(count->wait(), 0u);
    }
    // A refused item is dropped silently: it starts no task and gives no failure report.
    EXPECT_TRUE(reports->of("failed").empty());
}

TEST_F(VLDownloaderProxyTest, ADownloadReportsProgressThenItsFile) {
    auto reports = std::make_shared<DownloadReports>();
    auto d = downloader(reports);
    d->downloadItem(pf::Dictionary{{"url", "/small.bin"}, {"size", 5000}});
    ASSERT_TRUE(reports->waitFor("complete"));
    auto complete = reports->of("complete");
    EXPECT_EQ(complete[0].bytes, pftest::patternBytes(5000));
    EXPECT_EQ(complete[0].item["url"].stringValue(), "/small.bin");
    EXPECT_EQ(complete[0].item["size"].integerValue(), 5000);
    // A completed item is reported with state 3, while the progress reports before it still carry
    // state 0, even the last one at 100 percent.
    EXPECT_EQ(complete[0].item["downloadState"].integerValue(), 3);
    EXPECT_EQ(complete[0].item["progress"].integerValue(), 100);
    auto progress = reports->of("progress");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().item["progress"].integerValue(), 100);
    EXPECT_EQ(progress.back().item["size"].integerValue(), 5000);
    EXPECT_EQ(progress.back().item["downloadState"].integerValue(), 0);
    EXPECT_TRUE(reports->of("failed").empty());
}

// Calls the delegate method directly on a task that is never resumed, so the byte counts are
// chosen by the test and no transfer takes place.
TEST_F(VLDownloaderProxyTest, ProgressIsZeroWhenTheTotalIsUnknown) {
    auto reports = std::make_shared<DownloadReports>();
    auto d = downloader(reports);
    pf::URLSession& session = *d->smallFilesSession();
    auto task = session.downloadTaskWithRequest(pf::URLRequest::requestWithURL(pf::URL::URLWithString(server())));
    // This task is made without downloadItem, so the test has to give it its description itself.
    task->setTaskDescription("/x");
    struct Case {
        std::int64_t written, expected;
        long long progress;
    };
    // A total of -1 means an unknown length, and 0 must not be divided by; both give 0 percent.
    // The percentage is cut and not rounded: 999 of 1000 is 99.9 and gives 99, so 100 appears only
    // when every byte is written.
    for (const Case& c : {Case{500, -1, 0}, Case{500, 0, 0}, Case{500, 1000, 50}, Case{999, 1000, 99}}) {
        d->didWriteData(session, *task, 1, c.written, c.expected);
        // No wait is needed, as the report is made during the call above.
        auto last = reports->of("progress").back();
        EXPECT_EQ(last.item["progress"].integerValue(), c.progress) << c.written << "/" << c.expected;
        EXPECT_EQ(last.item["size"].integerValue(), c.expected);
    }
}

TEST_F(VLDownloaderProxyTest, ControlWithoutATaskDoesNothingAndCancelReportsStateTwo) {
    auto reports = std::make_shared<DownloadReports>();
    auto d = downloader(reports);
    pf::Dictionary none{{"url", "/nothing.bin"}};
    // With no matching task these four calls must neither crash nor start anything.
    d->pauseItem(none);
    d->resumeItem(none);
    d->cancelItem(none);
    d->cancelItemWithResumeData(none);
    EXPECT_FALSE(find(d, none));

    pf::Dictionary item{{"url", "/slow/a.bin"}, {"size", 400000}};
    d->downloadItem(item);
    // Progress proves that the transfer is under way before its task is looked up and controlled.
    ASSERT_TRUE(reports->waitFor("progress"));
    auto task = find(d, item);
    ASSERT_TRUE(task);
    struct Step {
        long state;
        pf::URLSessionTask::State after;
    };
    // State 1 suspends and state 0 resumes. The unknown state 7 comes while the task is suspended,
    // so it would show if other values were taken for a resume.
    for (const Step& step :
         {Step{1, pf::URLSessionTask::State::Suspended}, Step{7, pf::URLSessionTask::State::Suspended},
          Step{0, pf::URLSessionTask::State::Running}}) {
        VLDownloaderProxy::updateTask(task, step.state);
        EXPECT_EQ(task->state(), step.after) << step.state;
    }
    // A cancelled download ends as a failure with the cancelled code. Its item carries state 2 and
    // progress 0, even though some progress had been reported.
    d->cancelItem(item);
    ASSERT_TRUE(reports->waitFor("failed"));
    auto failed = reports->of("failed")[0];
    EXPECT_EQ(failed.item["downloadState"].integerValue(), 2);
    EXPECT_EQ(failed.item["progress"].integerValue(), 0);
    EXPECT_EQ(failed.item["url"].stringValue(), "/slow/a.bin");
    EXPECT_EQ(failed.code, pf::kURLErrorCancelled);
    EXPECT_TRUE(reports->of("complete").empty());
}

TEST_F(VLDownloaderProxyTest, CancelWithResumeDataHandsTheDataWithTheCallersItem) {
    auto reports = std::make_shared<DownloadReports>();
    auto d = downloader(reports);
    // The "extra" entry plays no part in the download. Getting it back shows that the report
    // carries the caller's own item and not one rebuilt from the task.
    pf::Dictionary item{{"url", "/slow/a.bin"}, {"size", 400000}, {"extra", "kept"}};
    d->downloadItem(item);
    ASSERT_TRUE(reports->waitFor("progress"));
    d->cancelItemWithResumeData(item);
    ASSERT_TRUE(reports->waitFor("resumeData"));
    auto r = reports->of("resumeData")[0];
    EXPECT_EQ(r.item, item);
    EXPECT_FALSE(r.bytes.empty());
    // The resume data is used in the small-files session, where the 400000-byte item began, being
    // below the size limit.
    auto continued = d->smallFilesSession()->downloadTaskWithResumeData(pf::Data(r.bytes.begin(), r.bytes.end()));
    ASSERT_TRUE(continued);
    continued->setTaskDescription("/slow/a.bin");
    // Session tasks are created suspended, so the continued one needs this call to start.
    continued->resume();
    ASSERT_TRUE(reports->waitFor("complete"));
    // The whole pattern must be there, so the part loaded before the cancel and the part loaded
    // after it fit together without a gap or overlap.
    EXPECT_EQ(reports->of("complete")[0].bytes, pftest::patternBytes(400000));
}

TEST_F(VLDownloaderProxyTest, ARelaunchDeliversEachDownloadOnceAndCallsOnlyItsSessionsHandler) {
    // The download waits at its gate halfway, so it cannot end before the app goes.
    pftest::MisbehavingServer gates;
    const std::string gated = "http://127.0.0.1:" + std::to_string(gates.port());
    auto first = std::make_shared<DownloadReports>();
    auto d1 = VLDownloaderProxy::initWithServer(gated, false, first);
    d1->downloadItem(pf::Dictionary{{"url", "/gated/400000/a"}, {"size", 400000}});
    ASSERT_TRUE(first->waitFor("progress"));
    // The order of these steps acts out the app going away. The sessions are detached before the
    // gate opens, so the end of the download cannot reach the first downloader. The transfer then
    // finishes with no downloader attached, and the first one is destroyed before the second is
    // made for the same session identifiers.
    pf::URLSession::detachBackgroundSessionsForTesting();
    ASSERT_TRUE(gates.openGate("a"));
    ASSERT_TRUE(pf::URLSession::waitForBackgroundTransfersForTesting(kBackgroundSessionSmallFilesIdentifier, 30));
    pf::URLSession::restartBackgroundTransfersForTesting();
    d1.reset();

    int small = 0, large = 0;
    {
        // Both handlers are in place before the second downloader exists, because its sessions may
        // report their events as soon as they are made. Having one for each session makes a call
        // to the wrong one visible.
        std::lock_guard lock(handlersMutex_);
        handlers_[kBackgroundSessionSmallFilesIdentifier] = [&small] { ++small; };
        handlers_[kBackgroundSessionLargeFilesIdentifier] = [&large] { ++large; };
    }
    auto second = std::make_shared<DownloadReports>();
    auto d2 = VLDownloaderProxy::initWithServer(gated, false, second);
    ASSERT_TRUE(second->waitFor("complete")) << (second->of("failed").empty() ? 0 : second->of("failed")[0].code);
    // The handler arrives through the main loop, which has to be run for the counter to move.
    runMainUntil([&] { return small > 0; });
    EXPECT_EQ(small, 1);
    EXPECT_EQ(large, 0);
    EXPECT_EQ(second->of("complete").size(), 1u);
    EXPECT_EQ(second->of("complete")[0].bytes, pftest::patternBytes(400000));
    EXPECT_EQ(second->of("complete")[0].item["url"].stringValue(), "/gated/400000/a");
    EXPECT_TRUE(first->of("complete").empty());

    // The handler was taken: a second end of events calls nothing.
    d2->didFinishEventsForBackgroundURLSession(*d2->smallFilesSession());
    // Lets anything queued on the main loop run, so a wrong second call would be counted before
    // the check.
    pf::test::runUntilIdle();
    EXPECT_EQ(small, 1);
}

TEST_F(VLDownloaderProxyTest, WithoutBackgroundSessionsItFallsBackToOrdinaryOnes) {
    // The failure is switched on only while the downloader is created, since that is when it makes
    // its sessions.
    pf::URLSession::setBackgroundSessionsFailForTesting(true);
    auto reports = std::make_shared<DownloadReports>();
    auto d = downloader(reports);
    pf::URLSession::setBackgroundSessionsFailForTesting(false);
    ASSERT_TRUE(d->smallFilesSession());
    ASSERT_TRUE(d->largeFilesSession());
    EXPECT_FALSE(d->smallFilesSession()->configuration().identifier);
    EXPECT_EQ(d->smallFilesSession()->configuration().HTTPMaximumConnectionsPerHost, 5);
    // The large-files fallback is ephemeral with one connection per host, while the small-files
    // one keeps its five.
    EXPECT_TRUE(d->largeFilesSession()->configuration().ephemeral);
    EXPECT_EQ(d->largeFilesSession()->configuration().HTTPMaximumConnectionsPerHost, 1);
    // The stated size and not the real 5000 bytes picks the session, so this download runs through
    // the large-files fallback.
    d->downloadItem(pf::Dictionary{{"url", "/small.bin"}, {"size", 10485760}});
    ASSERT_TRUE(reports->waitFor("complete"));
    // Passing true asks for ordinary sessions even when background ones can be made.
    auto fg = VLDownloaderProxy::initWithServer(server(), true);
    EXPECT_FALSE(fg->largeFilesSession()->configuration().identifier);
}

}  // namespace
