// The background task of a request that continues in the background, over
// the UI kit's application.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/http/RQEHTTPRequest.h"
#include "platform/ui/Application.h"
#include "platform/ui/UIRuntime.h"
#include "tests/app/http/EngineTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;

class RQEBackgroundTask : public ::testing::Test {
protected:
    MisbehavingServer server_;
    std::shared_ptr<pf::Application> app_;
    std::size_t warningsBefore_ = 0;

    void SetUp() override {
        // A new application numbers its tasks from 1 again, which tasksBegunSoFar relies on.
        pf::Application::resetSharedApplication();
        app_ = pf::Application::sharedApplication();
        // The kit's warnings are not cleared with the application, so a test has to remember where
        // its own begin.
        warningsBefore_ = pf::UIRuntime::warnings().size();
    }
    std::shared_ptr<RQEHTTPRequest> request(const std::string& path, bool continues = true) {
        auto r = RQEHTTPRequest::requestWithURL(url(server_.url(path)));
        r->setShouldContinueWhenAppEntersBackground(continues);
        return r;
    }
    // What the kit logged since the test began: a task ended twice, or one left open.
    std::vector<std::string> newWarnings() const {
        const auto& all = pf::UIRuntime::warnings();
        // The minimum guards against a list that has become shorter: with 3 before and 2 now, the
        // range starts at the end and is empty instead of starting beyond it.
        return {all.begin() + static_cast<long>(std::min(warningsBefore_, all.size())), all.end()};
    }
    // The tasks begun so far: the application numbers them from 1.
    unsigned long tasksBegunSoFar() {
        // Begins a task of its own just to read its number: after one real task it gets 2, and 2 -
        // 1 = 1. That uses up a number, so a second call in the same test would return 2; the
        // tests call it once.
        auto next = app_->beginBackgroundTaskWithExpirationHandler(nullptr);
        app_->endBackgroundTask(next);
        return next - 1;
    }
};

TEST_F(RQEBackgroundTask, BegunWhenTheRequestStartsAndEndedOnceWhenItStops) {
    auto r = request("/stall-body/1000");
    auto delegate = std::make_shared<RecordingDelegate>();
    r->setDelegate(delegate);
    r->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return r->backgroundTask() != pf::kBackgroundTaskInvalid; }));
    EXPECT_EQ(app_->backgroundTaskNames().size(), 1u);
    r->cancel();
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    // A separate wait, because the delegate can hear of the end before the task itself is ended on
    // the main thread.
    ASSERT_TRUE(runMainUntil([&] { return r->backgroundTask() == pf::kBackgroundTaskInvalid; }));
    EXPECT_TRUE(app_->backgroundTaskNames().empty());
    EXPECT_EQ(tasksBegunSoFar(), 1u);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(newWarnings().empty()) << newWarnings().front();
}

TEST_F(RQEBackgroundTask, ARedirectedRequestKeepsItsOneTask) {
    auto r = request("/redirect/3");
    runToEnd(r);
    ASSERT_EQ(r->error(), nullptr) << r->error()->description();
    ASSERT_TRUE(runMainUntil([&] { return app_->backgroundTaskNames().empty(); }));
    EXPECT_EQ(r->backgroundTask(), pf::kBackgroundTaskInvalid);
    // Counts tasks begun, not open ones: a new task per redirect would pass the checks above but
    // not this one.
    EXPECT_EQ(tasksBegunSoFar(), 1u);
    EXPECT_TRUE(newWarnings().empty()) << newWarnings().front();
}

TEST_F(RQEBackgroundTask, ExpiryEndsTheTaskAndCancelsTheRequest) {
    auto r = request("/stall-body/1000");
    auto delegate = std::make_shared<RecordingDelegate>();
    r->setDelegate(delegate);
    r->startAsynchronous();
    ASSERT_TRUE(runMainUntil([&] { return r->backgroundTask() != pf::kBackgroundTaskInvalid; }));
    app_->enterBackground();
    app_->expireBackgroundTasks();
    // Checked without running the main thread: the expiry handler must end the task before it
    // returns, while the cancellation reaches the delegate later.
    EXPECT_EQ(r->backgroundTask(), pf::kBackgroundTaskInvalid);
    ASSERT_TRUE(runMainUntil([&] { return delegate->ended(); }));
    ASSERT_NE(r->error(), nullptr);
    EXPECT_EQ(r->error()->code(), RQEErrorCodeCancelled);
    // The cancellation and the request's own ending must not both report a failure.
    EXPECT_EQ(delegate->count(kRQERequestFailedSelector), 1u);
    // The end the finished request hands to the main thread finds nothing more to end.
    for (int i = 0; i < 20; ++i) rqe::detail::runMainLoopOnce(0.002);
    EXPECT_TRUE(newWarnings().empty()) << newWarnings().front();
    EXPECT_EQ(tasksBegunSoFar(), 1u);
}

TEST_F(RQEBackgroundTask, ARequestThatDoesNotContinueBeginsNone) {
    auto r = request("/bytes/100", false);
    runToEnd(r);
    // The helper's own task is then the first, number 1, and 1 - 1 gives 0.
    EXPECT_EQ(tasksBegunSoFar(), 0u);
}

}  // namespace
