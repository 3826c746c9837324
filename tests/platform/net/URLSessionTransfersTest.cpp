// Transfer tasks of delegate sessions against nginx on loopback: downloads,
// continuing with Range, challenges, task lists, invalidation, and a
// background identifier's transfers outliving its session objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/net/URLCredentialStorage.h"
#include "platform/net/URLSession.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// One record for every kind of callback, so the meaning of a and b depends on kind. For "write"
// they are the total and the expected size, for "resume" the offset and the expected size, for
// "sent" this call's bytes and the total. "complete" puts the HTTP status in a and the error code
// in code; "challenge" puts the earlier failures in a.
struct TransferEvent {
    std::string kind;
    unsigned long task = 0;
    std::int64_t a = 0, b = 0;
    std::string file;  // the finished file's bytes
    long code = 0;
};

// Sets the common fields only; file and code keep their defaults until the caller fills them.
TransferEvent event(std::string kind, unsigned long task = 0, std::int64_t a = 0, std::int64_t b = 0) {
    TransferEvent e;
    e.kind = std::move(kind);
    e.task = task;
    e.a = a;
    e.b = b;
    return e;
}

// Turns each delegate call into an event in one ordered list. Callbacks append under the mutex
// from the delegate queue, while the test's thread blocks in waitFor and then reads copies through
// of and kinds.
class TransferRecorder : public pf::URLSessionDelegate {
public:
    // How a challenge is answered: "default", "use", "drop" (completion never called).
    std::string challengeAnswer = "default";
    // Matches the single entry of the users file that the fixture writes, so answering with "use"
    // gets past /private/.
    pf::URLCredential credential{"alice", "s3cret", pf::URLCredentialPersistence::ForSession};
    // Optional hook that runs inside the write callback, on the delegate's thread. Whatever it
    // captures has to outlive the writes, and state shared with the test needs its own lock.
    std::function<void(pf::URLSessionDownloadTask&, std::int64_t)> onWrite;

    void didWriteData(pf::URLSession&, pf::URLSessionDownloadTask& task, std::int64_t, std::int64_t total,
                      std::int64_t expected) override {
        add(event("write", task.taskIdentifier(), total, expected));
        // Runs after add has released the mutex, so a hook may call back into the recorder without
        // deadlock.
        if (onWrite) onWrite(task, total);
    }
    void didFinishDownloadingToURL(pf::URLSession&, pf::URLSessionDownloadTask& task,
                                   const pf::URLPtr& location) override {
        TransferEvent e = event("finish", task.taskIdentifier());
        // Read during the call, since the file is removed once it returns; keeping only the path
        // would leave nothing to compare.
        e.file = pftest::readFile(location->path());
        add(e);
    }
    void didCompleteWithError(pf::URLSession&, pf::URLSessionTask& task, const pf::ErrorPtr& error) override {
        TransferEvent e = event("complete", task.taskIdentifier());
        // Code 0 stands for no error, and status 0 for a task that ended without a response.
        e.code = error ? error->code() : 0;
        e.a = task.response() ? task.response()->statusCode() : 0;
        add(e);
    }
    void didResumeAtOffset(pf::URLSession&, pf::URLSessionDownloadTask& task, std::int64_t offset,
                           std::int64_t expected) override {
        add(event("resume", task.taskIdentifier(), offset, expected));
    }
    void didReceiveChallenge(pf::URLSession&, const pf::URLAuthenticationChallenge& challenge,
                             pf::URLSessionChallengeCompletion completion) override {
        // The callback names no task, so the event carries task number 0.
        add(event("challenge", 0, challenge.previousFailureCount));
        if (challengeAnswer == "use")
            completion(pf::URLSessionAuthChallengeDisposition::UseCredential, credential);
        else if (challengeAnswer == "default")
            completion(pf::URLSessionAuthChallengeDisposition::PerformDefaultHandling, std::nullopt);
        // "drop": the completion goes away unanswered
    }
    void didSendBodyData(pf::URLSession&, pf::URLSessionTask& task, std::int64_t sent, std::int64_t total,
                         std::int64_t expected) override {
        TransferEvent e = event("sent", task.taskIdentifier(), sent, total);
        // The expected size goes into code because a and b already hold this call's bytes and the
        // running total.
        e.code = static_cast<long>(expected);
        add(e);
    }
    void didReceiveData(pf::URLSession&, pf::URLSessionTask& task, const pf::Data& data) override {
        TransferEvent e = event("data", task.taskIdentifier());
        e.file.assign(data.begin(), data.end());
        add(e);
    }
    // Records only that the response came and where it falls in the order; the status is read from
    // the task when it completes.
    void didReceiveResponse(pf::URLSession&, pf::URLSessionTask& task, const pf::HTTPURLResponsePtr&) override {
        add(event("response", task.taskIdentifier()));
    }
    void didBecomeInvalidWithError(pf::URLSession&, const pf::ErrorPtr&) override { add(event("invalid")); }
    void didFinishEventsForBackgroundURLSession(pf::URLSession&) override { add(event("events")); }

    void add(TransferEvent e) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(e));
        changed_.notify_all();
    }
    /// Waits until `count` events of the kind arrived.
    bool waitFor(const std::string& kind, std::size_t count = 1) {
        // Counts over the recorder's whole life, not from the moment of the call. Events that
        // already came satisfy it at once, and a second task on the same recorder needs a count of
        // 2. Gives false after 30 seconds.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 30s, [&] { return countLocked(kind) >= count; });
    }
    /// The kinds of every event so far, in order.
    std::vector<std::string> kinds() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        for (const auto& e : events_) out.push_back(e.kind);
        return out;
    }
    // Returns copies, so a test can index the result while further callbacks append to the list.
    std::vector<TransferEvent> of(const std::string& kind) {
        std::lock_guard lock(mutex_);
        std::vector<TransferEvent> out;
        for (const auto& e : events_)
            if (e.kind == kind) out.push_back(e);
        return out;
    }

private:
    // The caller must hold mutex_. It does not lock by itself because the wait in waitFor
    // evaluates it with the mutex already held, and a second lock on the same thread would
    // deadlock.
    std::size_t countLocked(const std::string& kind) const {
        std::size_t n = 0;
        for (const auto& e : events_) n += e.kind == kind;
        return n;
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<TransferEvent> events_;
};

// Gives each test its own nginx with an unlimited file, a throttled one whose requests are logged
// with their Range header, one behind basic authentication, and a fixed JSON reply.
class URLSessionTransfersTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        const std::string d = nginxLogs_.path();
        nginx_ =
            std::make_unique<pftest::Nginx>("location /slow/ { limit_rate 256k; access_log " + d +
                                                "/ranges.log ranges; }\n"
                                                "location /private/ { auth_basic \"files\"; auth_basic_user_file " +
                                                d +
                                                "/users; }\n"
                                                "location = /reply { return 200 '{\"stat\":\"ok\"}'; }\n",
                                            "log_format ranges '$status $http_range';");
        // nginx opens this file when a request needs it, so it has to be there before the first
        // request to /private/, not before the configuration is read. {PLAIN} marks a password
        // kept unhashed.
        pftest::writeFile(d + "/users", "alice:{PLAIN}s3cret\n");
        pf::FileManager::defaultManager()->createDirectoryAtPath(nginx_->root() + "/slow", true);
        pf::FileManager::defaultManager()->createDirectoryAtPath(nginx_->root() + "/private", true);
        // The sizes differ, so a reply from the wrong location cannot pass for the right file.
        pftest::writeFile(nginx_->root() + "/file.bin", pftest::patternBytes(300000));
        pftest::writeFile(nginx_->root() + "/slow/file.bin", pftest::patternBytes(600000));
        pftest::writeFile(nginx_->root() + "/private/file.bin", pftest::patternBytes(1000));
    }
    // Background transfers are not bound to the session objects a test drops, so they are dealt
    // with here after each test, including the tests that made none.
    void TearDown() override { pf::URLSession::restartBackgroundTransfersForTesting(); }

    // Makes a default session without an identifier and a background one with it. An empty string
    // still counts as an identifier and takes the background path. The result can be null for a
    // background session, so callers check it before use.
    std::shared_ptr<pf::URLSession> session(const std::shared_ptr<TransferRecorder>& recorder,
                                            std::optional<std::string> identifier = std::nullopt) {
        auto configuration =
            identifier ? pf::URLSessionConfiguration::backgroundSessionConfigurationWithIdentifier(*identifier)
                       : pf::URLSessionConfiguration::defaultSessionConfiguration();
        return pf::URLSession::sessionWithConfiguration(configuration, recorder, nullptr);
    }
    pf::URLRequestPtr request(const std::string& path) {
        return pf::URLRequest::requestWithURL(pf::URL::URLWithString(nginx_->url(path)));
    }
    std::string rangesLog() { return pftest::readFile(nginxLogs_.path() + "/ranges.log"); }

    // Declared before nginx_ so that it is destroyed after it: the folder with the logs and the
    // users file outlasts the server that uses them.
    pftest::TempDir nginxLogs_;
    std::unique_ptr<pftest::Nginx> nginx_;
};

TEST_F(URLSessionTransfersTest, ADownloadWritesTheWholeFileAndRemovesItAfterTheCall) {
    auto recorder = std::make_shared<TransferRecorder>();
    auto s = session(recorder);
    auto task = s->downloadTaskWithRequest(request("/file.bin"));
    ASSERT_TRUE(task);
    EXPECT_EQ(task->state(), pf::URLSessionTask::State::Suspended);
    task->resume();
    ASSERT_TRUE(recorder->waitFor("complete"));
    // The wait above is for "complete" only, so this also checks that the finished file was handed
    // over before the task's end was told.
    auto finished = recorder->of("finish");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].file, pftest::patternBytes(300000));
    auto writes = recorder->of("write");
    ASSERT_FALSE(writes.empty());
    // The number of writes depends on how the bytes arrive, so only the last is checked: total and
    // expected size must both be the full 300000.
    EXPECT_EQ(writes.back().a, 300000);
    EXPECT_EQ(writes.back().b, 300000);
    EXPECT_EQ(recorder->of("complete")[0].code, 0);
    EXPECT_EQ(task->state(), pf::URLSessionTask::State::Completed);
    EXPECT_EQ(task->countOfBytesReceived(), 300000);
}

TEST_F(URLSessionTransfersTest, ASessionOfDataTasksOnlyLeavesTheTemporaryFolderAloneAndADownloadMakesItsOwn) {
    auto sessionFolders = [] {
        std::vector<std::string> out;
        for (const auto& name : pf::FileManager::defaultManager()
                                    ->contentsOfDirectoryAtPath(pf::Home::temporaryDirectory())
                                    .value_or(std::vector<std::string>{}))
            if (name.rfind("URLSession-", 0) == 0) out.push_back(name);
        return out;
    };
    // Later checks compare with this list instead of expecting none, so folders that were there
    // already do no harm.
    const std::vector<std::string> before = sessionFolders();
    auto recorder = std::make_shared<TransferRecorder>();
    {
        auto s = session(recorder);
        std::promise<void> done;
        s->dataTaskWithRequest(request("/file.bin"), [&](const pf::Data&, const pf::HTTPURLResponsePtr&,
                                                         const pf::ErrorPtr&) {
             done.set_value();
         })->resume();
        ASSERT_EQ(done.get_future().wait_for(20s), std::future_status::ready);
        EXPECT_EQ(sessionFolders(), before) << "no transfer, no folder";
    }
    auto s = session(recorder);
    auto task = s->downloadTaskWithRequest(request("/file.bin"));
    ASSERT_TRUE(task);
    // Checked before resume: creating the download task is what makes the folder, not the first
    // byte.
    EXPECT_EQ(sessionFolders().size(), before.size() + 1);
    task->resume();
    ASSERT_TRUE(recorder->waitFor("complete"));
    EXPECT_EQ(recorder->of("finish").size(), 1u);
}

TEST_F(URLSessionTransfersTest, ResumeDataContinuesWithARangeAndTheFileComesOutWhole) {
    auto recorder = std::make_shared<TransferRecorder>();
    auto s = session(recorder);
    auto task = s->downloadTaskWithRequest(request("/slow/file.bin"));
    std::mutex m;
    std::condition_variable cv;
    std::optional<pf::Data> resumeData;
    bool produced = false;
    recorder->onWrite = [&](pf::URLSessionDownloadTask& t, std::int64_t total) {
        // Writes below the mark are let pass, so there is a real part of the file to continue
        // from.
        if (total < 100000) return;
        std::lock_guard lock(m);
        // More writes may already be queued when the cancel goes out; the flag keeps them from
        // asking for resume data again.
        if (produced) return;
        produced = true;
        // The hook still holds m here and the completion takes it too, so the completion can only
        // proceed once the hook has returned.
        t.cancelByProducingResumeData([&](const std::optional<pf::Data>& data) {
            std::lock_guard l(m);
            // Missing data is stored as empty data. The waiting thread then wakes at once and
            // fails on the emptiness check instead of running into the 30 second limit.
            resumeData = data ? data : pf::Data{};
            cv.notify_all();
        });
    };
    task->resume();
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return resumeData.has_value(); }));
    }
    ASSERT_FALSE(resumeData->empty());
    ASSERT_TRUE(recorder->waitFor("complete"));
    // Cancelling for resume data still ends the task like any cancel: one "complete" with the
    // cancelled code and no "finish".
    EXPECT_EQ(recorder->of("complete")[0].code, pf::kURLErrorCancelled);
    EXPECT_TRUE(recorder->of("finish").empty());

    recorder->onWrite = nullptr;
    auto continued = s->downloadTaskWithResumeData(*resumeData);
    ASSERT_TRUE(continued);
    continued->resume();
    // The recorder still holds the cancelled task's "complete", so the continued task's is the
    // second.
    ASSERT_TRUE(recorder->waitFor("complete", 2));
    auto resumed = recorder->of("resume");
    ASSERT_EQ(resumed.size(), 1u);
    // The cancel was asked for at a total of 100000 or more, so the kept part cannot be shorter.
    // The expected size is that of the whole file, not of what is left.
    EXPECT_GE(resumed[0].a, 100000);
    EXPECT_EQ(resumed[0].b, 600000);
    auto finished = recorder->of("finish");
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].file, pftest::patternBytes(600000));
    // Ties the delegate's offset to what the server saw: an offset of 131072, say, needs the line
    // "206 bytes=131072-". The log is passed as a function so that it can be read afresh, since
    // nginx writes a request's line only when the request ends.
    EXPECT_EQ(pftest::loggedCount([&] { return rangesLog(); }, "206 bytes=" + std::to_string(resumed[0].a) + "-", 1),
              1u);
}

TEST_F(URLSessionTransfersTest, AnUploadTellsItsBodyAsItGoesOutThenTheResponse) {
    // Far more than the loopback's buffers, read by the peer over some half a second.
    pftest::MisbehavingServer server;
    const std::string source = home_.path() + "/upload.bin";
    // 33554432 bytes, or 32 MiB.
    const std::int64_t size = 32 << 20;
    pftest::writeFile(source, pftest::patternBytes(static_cast<std::size_t>(size)));
    auto recorder = std::make_shared<TransferRecorder>();
    auto s = session(recorder);
    auto req = pf::URLRequest::requestWithURL(pf::URL::URLWithString(server.url("/slow-read/64000000")));
    req->setHTTPMethod("POST");
    auto task = s->uploadTaskWithRequest(req, source);
    ASSERT_TRUE(task);
    task->resume();
    ASSERT_TRUE(recorder->waitFor("complete"));
    EXPECT_EQ(recorder->of("complete")[0].code, 0);
    const auto sent = recorder->of("sent");
    ASSERT_GE(sent.size(), 3u) << "told as it goes, not once at the end";
    // last is the total told by the event before. If one event tells a total of 65536 and the next
    // 75536, the second must report 10000 bytes of its own.
    std::int64_t sum = 0, last = 0;
    for (const auto& e : sent) {
        EXPECT_GT(e.b, last) << "the total only grows";
        EXPECT_EQ(e.a, e.b - last) << "each tells what went out since the one before";
        EXPECT_EQ(e.code, size) << "what is expected is the file's size";
        last = e.b;
        sum += e.a;
    }
    EXPECT_EQ(last, size);
    // Follows from the steps checked in the loop, but also catches a list that starts above zero
    // or stops short of the file's size.
    EXPECT_EQ(sum, size);
    EXPECT_EQ(task->countOfBytesSent(), size);
    const auto order = recorder->kinds();
    const auto response = std::find(order.begin(), order.end(), "response");
    ASSERT_NE(response, order.end());
    // Searches from the response onward; reaching the end means no "sent" event came after it.
    EXPECT_EQ(std::find(response, order.end(), "sent"), order.end()) << "all of the body is told before the response";
    s->finishTasksAndInvalidate();
}

TEST_F(URLSessionTransfersTest, ResumeDataThatIsNotOursMakesNoTask) {
    auto recorder = std::make_shared<TransferRecorder>();
    auto s = session(recorder);
    const std::string url = nginx_->url("/file.bin");
    // Each text has to be refused for its own reason: not JSON, not an object, a file name that
    // climbs out of its folder, a bare "..", no etag, and nothing received yet. The last four name
    // a URL that does exist, so the refusal cannot come from the address.
    for (const std::string& text :
         {std::string("not json"), std::string("[]"),
          "{\"url\":\"" + url + "\",\"headers\":[],\"received\":10,\"etag\":\"x\",\"file\":\"../../Documents/a\"}",
          "{\"url\":\"" + url + "\",\"headers\":[],\"received\":10,\"etag\":\"x\",\"file\":\"..\"}",
          "{\"url\":\"" + url + "\",\"headers\":[],\"received\":10,\"file\":\"a.part\"}",
          "{\"url\":\"" + url + "\",\"headers\":[],\"received\":0,\"etag\":\"x\",\"file\":\"a.part\"}"}) {
        EXPECT_FALSE(s->downloadTaskWithResumeData(pf::Data(text.begin(), text.end()))) << text;
    }
}

TEST_F(URLSessionTransfersTest, SuspendKeepsTheBytesAndResumeAsksOnlyForTheRest) {
    auto recorder = std::make_shared<TransferRecorder>();
    auto s = session(recorder);
    auto task = s->downloadTaskWithRequest(request("/slow/file.bin"));
    std::mutex m;
    std::condition_variable cv;
    bool suspended = false;
    recorder->onWrite = [&](pf::URLSessionDownloadTask& t, std::int64_t total) {
        std::lock_guard lock(m);
        if (suspended || total < 50000) return;
        // Suspends from inside the callback and sets the flag only afterwards, under m. When the
        // waiting thread sees the flag, suspend has already returned, so the state can be checked
        // at once.
        t.suspend();
        suspended = true;
        cv.notify_all();
    };
    task->resume();
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return suspended; }));
    }
    EXPECT_EQ(task->state(), pf::URLSessionTask::State::Suspended);
    // The hook stays: a write told before the suspend may still be on the
    // delegate queue, and the hook lets it pass once suspended.
    task->resume();
    ASSERT_TRUE(recorder->waitFor("complete"));
    EXPECT_EQ(recorder->of("finish").at(0).file, pftest::patternBytes(600000));
    // One partial reply proves that the second resume asked for the remainder. Starting over would
    // also give a whole file, but with no 206 in the log.
    EXPECT_EQ(pftest::loggedCount([&] { return rangesLog(); }, "206 bytes=", 1), 1u);
}

TEST_F(URLSessionTransfersTest, EveryChallengeIsAnswered) {
    // One way to answer, whether a default credential is stored beforehand, and the status the
    // task must end with.
    struct Case {
        std::string answer;
        bool stored;
        long status;
    };
    // "use" supplies the credential itself and gets 200. "drop" never answers, yet the task must
    // still end, with the 401. "default" depends on the storage: 401 with nothing stored, 200 with
    // the stored credential.
    for (const Case& c :
         {Case{"use", false, 200}, Case{"drop", false, 401}, Case{"default", false, 401}, Case{"default", true, 200}}) {
        SCOPED_TRACE(c.answer + (c.stored ? " stored" : ""));
        auto space = pf::URLProtectionSpace::server("127.0.0.1", 0, "http", "");
        auto& storage = pf::URLCredentialStorage::sharedCredentialStorage();
        pf::URLCredential credential{"alice", "s3cret", pf::URLCredentialPersistence::Permanent};
        // The storage is shared and the credential permanent, so each case sets or clears it
        // explicitly instead of relying on what the case before left.
        if (c.stored)
            storage.setDefaultCredential(credential, space);
        else
            storage.removeCredential(credential, space);
        auto recorder = std::make_shared<TransferRecorder>();
        recorder->challengeAnswer = c.answer;
        auto s = session(recorder);
        auto task = s->downloadTaskWithRequest(request("/private/file.bin"));
        task->resume();
        ASSERT_TRUE(recorder->waitFor("complete"));
        EXPECT_EQ(recorder->of("complete")[0].a, c.status);
        // Whatever follows, the first challenge of a task must report no earlier failures.
        EXPECT_EQ(recorder->of("challenge").at(0).a, 0);
        if (c.status == 200) {
            EXPECT_EQ(recorder->of("finish").at(0).file, pftest::patternBytes(1000));
        }
        // Leaves the shared storage without the credential for the next case and for later tests.
        storage.removeCredential(credential, space);
    }
}

TEST_F(URLSessionTransfersTest, TaskListsHoldTheUnfinishedAndInvalidationEndsTheSession) {
    auto recorder = std::make_shared<TransferRecorder>();
    auto s = session(recorder);
    auto slow = s->downloadTaskWithRequest(request("/slow/file.bin"));
    slow->setTaskDescription("/slow/file.bin");
    // Never resumed: a task that has not started must still be listed, and cancelled along with
    // the running one.
    auto waiting = s->downloadTaskWithRequest(request("/file.bin"));
    slow->resume();
    std::mutex m;
    std::condition_variable cv;
    std::optional<std::vector<std::string>> listed;
    s->getTasksWithCompletionHandler([&](const auto&, const auto&, const auto& downloads) {
        std::vector<std::string> names;
        // Copies the descriptions inside the handler, so the waiting thread works on plain strings
        // and not on the handler's list.
        for (const auto& t : downloads) names.push_back(t->taskDescription());
        std::lock_guard lock(m);
        listed = names;
        cv.notify_all();
    });
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return listed.has_value(); }));
    }
    EXPECT_EQ(listed->size(), 2u);
    s->invalidateAndCancel();
    ASSERT_TRUE(recorder->waitFor("invalid"));
    // Only "invalid" was waited for, so this also checks that both tasks were told of their end
    // before the session was.
    EXPECT_EQ(recorder->of("complete").size(), 2u);
    for (const auto& e : recorder->of("complete")) EXPECT_EQ(e.code, pf::kURLErrorCancelled);
    // After invalidation the session makes no more tasks; the caller gets null, not a task that
    // fails later.
    EXPECT_FALSE(s->downloadTaskWithRequest(request("/file.bin")));
    EXPECT_FALSE(s->isAttached());
}

TEST_F(URLSessionTransfersTest, ARelaunchDeliversEachKeptEventOnceToTheNextSessionOfTheIdentifier) {
    // Each transfer waits at its gate halfway, so neither can end before the app goes.
    pftest::MisbehavingServer gates;
    auto gated = [&](const std::string& path) {
        return pf::URLRequest::requestWithURL(pf::URL::URLWithString(gates.url(path)));
    };
    const std::string id = "com.example.transfers";
    auto first = std::make_shared<TransferRecorder>();
    auto s1 = session(first, id);
    ASSERT_TRUE(s1);
    auto a = s1->downloadTaskWithRequest(gated("/gated/600000/a"));
    a->setTaskDescription("a");
    auto b = s1->downloadTaskWithRequest(gated("/gated/300000/b"));
    b->setTaskDescription("b");
    a->resume();
    b->resume();
    // A write from either transfer is enough to show that the session was delivering events before
    // it is detached.
    ASSERT_TRUE(first->waitFor("write"));
    // The app goes; the transfers run on and finish meanwhile.
    pf::URLSession::detachBackgroundSessionsForTesting();
    EXPECT_FALSE(s1->isAttached());
    // The gates open only after the detach, so neither transfer can finish while the first
    // recorder still listens.
    ASSERT_TRUE(gates.openGate("a"));
    ASSERT_TRUE(gates.openGate("b"));
    ASSERT_TRUE(pf::URLSession::waitForBackgroundTransfersForTesting(id, 30));
    // The process itself ends: only what is under Library/ remains.
    pf::URLSession::restartBackgroundTransfersForTesting();
    s1.reset();

    auto second = std::make_shared<TransferRecorder>();
    auto s2 = session(second, id);
    // "events" marks the end of the kept deliveries; the checks below rely on every "finish" and
    // "complete" having come before it.
    ASSERT_TRUE(second->waitFor("events"));
    auto finished = second->of("finish");
    ASSERT_EQ(finished.size(), 2u);
    // The two transfers may end in either order, so the files are compared as a set.
    std::set<std::string> files{finished[0].file, finished[1].file};
    EXPECT_TRUE(files.count(pftest::patternBytes(600000)));
    EXPECT_TRUE(files.count(pftest::patternBytes(300000)));
    EXPECT_EQ(second->of("complete").size(), 2u);
    EXPECT_EQ(second->of("events").size(), 1u);
    // The first recorder must not have received the ends as well, or they would have been
    // delivered twice.
    EXPECT_TRUE(first->of("finish").empty());

    // Delivered once: a later session of the identifier hears nothing of them.
    s2.reset();
    pf::URLSession::restartBackgroundTransfersForTesting();
    auto third = std::make_shared<TransferRecorder>();
    auto s3 = session(third, id);
    std::vector<std::string> left;
    std::mutex m;
    std::condition_variable cv;
    bool listed = false;
    s3->getTasksWithCompletionHandler([&](const auto&, const auto&, const auto& downloads) {
        std::lock_guard lock(m);
        for (const auto& t : downloads) left.push_back(t->taskDescription());
        listed = true;
        cv.notify_all();
    });
    // Held to the end of the test, so left is read under the same lock the handler used to fill
    // it.
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return listed; }));
    EXPECT_TRUE(left.empty());
    EXPECT_TRUE(third->of("finish").empty());
    EXPECT_TRUE(third->of("events").empty());
}

TEST_F(URLSessionTransfersTest, AnUploadsReplyThatCameWhileNoAppListenedReachesTheNextSessionBeforeItsEnd) {
    const std::string source = pf::Home::temporaryDirectory() + "reply-body.bin";
    pftest::writeFile(source, pftest::patternBytes(2000));
    // Runs the same steps twice: once with the transfer's state still in the process, once with
    // only what was kept on disk.
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "a new process" : "the same process");
        // Each run has its own identifier, so the second cannot pick up anything the first left
        // behind.
        const std::string id = restart ? "com.example.replies.restart" : "com.example.replies";
        auto first = std::make_shared<TransferRecorder>();
        auto s1 = session(first, id);
        ASSERT_TRUE(s1);
        auto post = request("/reply");
        post->setHTTPMethod("POST");
        auto task = s1->uploadTaskWithRequest(post, source);
        ASSERT_TRUE(task);
        // The app goes before the upload starts: its whole reply comes with nobody listening.
        pf::URLSession::detachBackgroundSessionsForTesting();
        task->resume();
        ASSERT_TRUE(pf::URLSession::waitForBackgroundTransfersForTesting(id, 30));
        if (restart) pf::URLSession::restartBackgroundTransfersForTesting();
        s1.reset();

        auto second = std::make_shared<TransferRecorder>();
        auto s2 = session(second, id);
        ASSERT_TRUE(second->waitFor("events"));
        const auto data = second->of("data");
        // The reply must come as a single piece, with no part lost and none told twice.
        ASSERT_EQ(data.size(), 1u);
        EXPECT_EQ(data[0].file, "{\"stat\":\"ok\"}");
        const auto kinds = second->kinds();
        // Position of the first event of a kind, or the list's length if there is none. With
        // "data" first and "complete" second this compares 0 with 1. A missing "complete" would
        // pass that comparison too, so its count is checked separately below.
        const auto at = [&](const std::string& k) { return std::find(kinds.begin(), kinds.end(), k) - kinds.begin(); };
        EXPECT_LT(at("data"), at("complete")) << "the reply before the task's end";
        ASSERT_EQ(second->of("complete").size(), 1u);
        EXPECT_EQ(second->of("complete")[0].code, 0);
        EXPECT_TRUE(first->of("data").empty());
        s2.reset();
    }
}

TEST_F(URLSessionTransfersTest, ARunningTransferGoesOnAfterARestartFromItsKeptBytes) {
    const std::string id = "com.example.restart";
    auto first = std::make_shared<TransferRecorder>();
    auto s1 = session(first, id);
    auto task = s1->downloadTaskWithRequest(request("/slow/file.bin"));
    task->setTaskDescription("big");
    std::mutex m;
    std::condition_variable cv;
    bool far = false;
    first->onWrite = [&](pf::URLSessionDownloadTask&, std::int64_t total) {
        std::lock_guard lock(m);
        // Only marks progress and leaves the transfer running, unlike the hooks that cancel or
        // suspend.
        if (total >= 100000) far = true;
        cv.notify_all();
    };
    task->resume();
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return far; }));
    }
    // Called with the transfer still under way: about 500000 bytes are left at most, close to two
    // seconds at the throttled rate.
    pf::URLSession::restartBackgroundTransfersForTesting();
    auto second = std::make_shared<TransferRecorder>();
    auto s2 = session(second, id);
    ASSERT_TRUE(second->waitFor("complete"));
    EXPECT_EQ(second->of("finish").at(0).file, pftest::patternBytes(600000));
    // The whole file alone would not tell a continued transfer from one begun again; the single
    // 206 does.
    EXPECT_EQ(pftest::loggedCount([&] { return rangesLog(); }, "206 bytes=", 1), 1u);
}

TEST_F(URLSessionTransfersTest, BackgroundSessionsCanFailToBeMade) {
    auto recorder = std::make_shared<TransferRecorder>();
    // An empty identifier gives no session, even before failure is switched on.
    EXPECT_FALSE(session(recorder, ""));
    pf::URLSession::setBackgroundSessionsFailForTesting(true);
    EXPECT_FALSE(session(recorder, "com.example.fails"));
    // The switch affects background sessions only; a default one is still made while it is on.
    EXPECT_TRUE(session(recorder));
    // The switch is static, so leaving it on would make background sessions fail in later tests
    // too.
    pf::URLSession::setBackgroundSessionsFailForTesting(false);
    // The identifier that was refused a moment ago works again, so a failed attempt does not use
    // it up.
    EXPECT_TRUE(session(recorder, "com.example.fails"));
}

}  // namespace
