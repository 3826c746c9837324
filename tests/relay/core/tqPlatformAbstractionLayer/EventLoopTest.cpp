#include "relay/core/tqPlatformAbstractionLayer/EventLoop.h"

#include "relay/core/tqPlatformAbstractionLayer/EventSource.h"
#include "relay/core/tqPlatformAbstractionLayer/IOChannelSource.h"
#include "relay/support/KespTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

using Kesp::EventLoop;
using Kesp::EventSource;
using Kesp::EventSourceFuncs;
using Kesp::IOChannelSource;

namespace {

// A source scripted by the test: ready on demand, records its dispatches.
struct Probe {
    explicit Probe(std::string n, std::vector<std::string>* l = nullptr) : name(std::move(n)), log(l) {}
    std::string name;
    std::vector<std::string>* log = nullptr;
    bool ready = true;
    bool keep = true;
    std::function<void()> onDispatch;
    int dispatches = 0;
};

bool probePrepare(EventSource* s, int32_t* timeout) {
    *timeout = -1;
    auto* p = static_cast<Probe*>(s->userData());
    return p != nullptr && p->ready;
}
bool probeCheck(EventSource* s) {
    auto* p = static_cast<Probe*>(s->userData());
    return p != nullptr && p->ready;
}
bool probeDispatch(EventSource*, void* userData) {
    auto* p = static_cast<Probe*>(userData);
    ++p->dispatches;
    if (p->log != nullptr) p->log->push_back(p->name);
    if (p->onDispatch) p->onDispatch();
    return p->keep;
}
const EventSourceFuncs kProbeFuncs = {&probePrepare, &probeCheck, &probeDispatch};

EventSource* makeSource(Probe* probe) {
    auto* s = new EventSource(&kProbeFuncs, probe);
    s->ref();  // the test's own reference
    return s;
}

struct Pipe {
    int r = -1, w = -1;
    Pipe() {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        r = fds[0];
        w = fds[1];
    }
    ~Pipe() {
        if (r >= 0) close(r);
        if (w >= 0) close(w);
    }
};

}  // namespace

TEST(EventLoop, DispatchesReadySourcesInAttachOrder) {
    EventLoop loop;
    std::vector<std::string> log;
    Probe a("a", &log), b("b", &log), c("c", &log);
    c.ready = false;
    EventSource *sa = makeSource(&a), *sb = makeSource(&b), *sc = makeSource(&c);
    loop.attachEventSource(sb);
    loop.attachEventSource(sa);
    loop.attachEventSource(sc);
    loop.executeSingleIteration(false);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    for (EventSource* s : {sa, sb, sc}) {
        loop.detachEventSource(s);
        s->deref();
    }
}

TEST(EventLoop, DispatchFalseDetachesAndTheSourceCanBeAttachedAgain) {
    EventLoop loop;
    Probe p("p");
    p.keep = false;
    EventSource* s = makeSource(&p);
    loop.attachEventSource(s);
    EXPECT_EQ(s->refCount(), 2);
    loop.executeSingleIteration(false);
    EXPECT_EQ(p.dispatches, 1);
    EXPECT_EQ(s->registeredWithLoop(), nullptr);
    EXPECT_EQ(s->refCount(), 1);
    loop.executeSingleIteration(false);
    EXPECT_EQ(p.dispatches, 1);
    loop.attachEventSource(s);
    loop.executeSingleIteration(false);
    EXPECT_EQ(p.dispatches, 2);
    s->deref();
}

TEST(EventLoop, SourceDetachedByAnEarlierDispatchIsNotDispatched) {
    EventLoop loop;
    Probe first("first"), second("second");
    EventSource* s1 = makeSource(&first);
    EventSource* s2 = makeSource(&second);
    first.onDispatch = [&] { loop.detachEventSource(s2); };
    loop.attachEventSource(s1);
    loop.attachEventSource(s2);
    loop.executeSingleIteration(false);
    EXPECT_EQ(first.dispatches, 1);
    EXPECT_EQ(second.dispatches, 0);
    loop.detachEventSource(s1);
    s1->deref();
    s2->deref();
}

TEST(EventLoop, SourceThatDetachesAndReleasesItselfSurvivesItsDispatch) {
    EventLoop loop;
    Probe p("self");
    EventSource* s = makeSource(&p);
    p.onDispatch = [&] {
        loop.detachEventSource(s);
        s->deref();  // the last outside reference goes while dispatch runs
    };
    loop.attachEventSource(s);
    loop.executeSingleIteration(false);  // ASan reports a use after free here if the loop lets go too early
    EXPECT_EQ(p.dispatches, 1);
    loop.executeSingleIteration(false);
    EXPECT_EQ(p.dispatches, 1);
}

TEST(EventLoop, DetachingASourceThatIsNotAttachedOnlyWarns) {
    kesptest::CapturingHandler log;
    EventLoop loop;
    Probe p("p");
    EventSource* s = makeSource(&p);
    loop.detachEventSource(s);
    EXPECT_EQ(log.count("trying to detach something that is not attached at all..."), 1u);
    s->deref();
}

TEST(EventLoop, QuitFromAnotherThreadEndsABlockingPollAtOnce) {
    EventLoop loop;
    Pipe silent;  // never written: the poll has no time limit
    auto* channel = new IOChannelSource(
        silent.r, POLLIN, [](IOChannelSource*, uint16_t, void*) { return true; }, nullptr);
    channel->ref();
    loop.attachEventSource(channel);
    // A one-shot source tells when execute() is under way (a quit before it would be overwritten).
    Probe started("started");
    started.keep = false;
    kesptest::Latch running;
    started.onDispatch = [&] { running.open(); };
    EventSource* marker = makeSource(&started);
    loop.attachEventSource(marker);
    auto done = std::async(std::launch::async, [&] { loop.execute(); });
    ASSERT_TRUE(running.wait());
    loop.quit();
    ASSERT_EQ(done.wait_for(kesptest::kHangBound), std::future_status::ready);
    loop.detachEventSource(channel);
    channel->deref();
    marker->deref();
}

TEST(EventLoop, AttachFromAnotherThreadWakesABlockingPoll) {
    EventLoop loop;
    Pipe silent;
    auto* channel = new IOChannelSource(
        silent.r, POLLIN, [](IOChannelSource*, uint16_t, void*) { return true; }, nullptr);
    channel->ref();
    loop.attachEventSource(channel);
    Probe p("late");
    kesptest::Latch dispatched;
    p.keep = false;
    p.onDispatch = [&] {
        dispatched.open();
        loop.quit();
    };
    EventSource* late = makeSource(&p);
    auto done = std::async(std::launch::async, [&] { loop.execute(); });
    loop.attachEventSource(late);
    EXPECT_TRUE(dispatched.wait());
    ASSERT_EQ(done.wait_for(kesptest::kHangBound), std::future_status::ready);
    loop.detachEventSource(channel);
    channel->deref();
    late->deref();
}

TEST(EventLoop, QuitBeforeExecuteIsOverwrittenByExecute) {
    EventLoop loop;
    loop.quit();
    Probe p("p");
    p.onDispatch = [&] {
        if (p.dispatches == 3) loop.quit();
    };
    EventSource* s = makeSource(&p);
    loop.attachEventSource(s);
    loop.execute();
    EXPECT_EQ(p.dispatches, 3);
    loop.detachEventSource(s);
    s->deref();
}

TEST(EventLoop, AnIdleBlockingIterationSleepsUntilWoken) {
    EventLoop loop;
    ASSERT_TRUE(loop.hasWakeupPipe());
    // With nothing to watch, a blocking iteration waits on the wake-up pipe
    // alone: no periodic wake-ups while idle.
    auto idle = std::async(std::launch::async, [&] { loop.executeSingleIteration(true); });
    EXPECT_EQ(idle.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    loop.wakeup();
    ASSERT_EQ(idle.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // A non-blocking one returns at once, and the loop dispatches what comes later.
    loop.executeSingleIteration(false);
    Probe late("late");
    EventSource* s = makeSource(&late);
    loop.attachEventSource(s);
    loop.executeSingleIteration(true);
    EXPECT_EQ(late.dispatches, 1);
    loop.detachEventSource(s);
    s->deref();
}

TEST(EventLoop, ALastDrainDispatchesWhatIsReadyNow) {
    EventLoop loop;
    std::vector<std::string> log;
    Probe ready("ready", &log);
    ready.keep = false;
    Probe later("later", &log);
    later.ready = false;
    EventSource* a = makeSource(&ready);
    EventSource* b = makeSource(&later);
    loop.attachEventSource(a);
    loop.attachEventSource(b);
    Pipe data;
    ASSERT_EQ(write(data.w, "x", 1), 1);
    int reads = 0;
    auto* channel = new IOChannelSource(
        data.r, POLLIN,
        [](IOChannelSource*, uint16_t condition, void* count) {
            if ((condition & POLLIN) != 0) ++*static_cast<int*>(count);
            return true;
        },
        &reads);
    channel->ref();
    loop.attachEventSource(channel);
    loop.dispatchReady();
    EXPECT_EQ(log, (std::vector<std::string>{"ready"}));
    EXPECT_EQ(reads, 1);
    // Nothing ready any more: the drain returns, and dispatches what becomes ready later.
    char byte;
    ASSERT_EQ(read(data.r, &byte, 1), 1);
    loop.dispatchReady();
    EXPECT_EQ(reads, 1);
    later.ready = true;
    loop.dispatchReady();
    EXPECT_EQ(log, (std::vector<std::string>{"ready", "later"}));
    loop.detachEventSource(channel);
    loop.detachEventSource(b);
    channel->deref();
    a->deref();
    b->deref();
}

TEST(EventLoop, HangUpIsReportedOnceThenNoLongerPolled) {
    EventLoop loop;
    Pipe pipe;
    struct Seen {
        int calls = 0;
        uint16_t condition = 0;
    } seen;
    auto* channel = new IOChannelSource(
        pipe.r, POLLIN | POLLHUP,
        [](IOChannelSource*, uint16_t condition, void* ud) {
            auto* s = static_cast<Seen*>(ud);
            ++s->calls;
            s->condition = condition;
            return true;
        },
        &seen);
    channel->ref();
    loop.attachEventSource(channel);
    close(pipe.w);
    pipe.w = -1;
    for (int i = 0; i < 4; ++i) loop.executeSingleIteration(false);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.condition & POLLHUP);
    EXPECT_EQ(channel->pollRecord().events, 0);
    loop.detachEventSource(channel);
    channel->deref();
}

TEST(EventLoop, DataBufferedBehindAHangUpIsStillRead) {
    EventLoop loop;
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    const std::string sent(300, 'x');
    ASSERT_EQ(write(sv[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    close(sv[1]);
    struct Reader {
        std::string got;
        bool eof = false;
    } reader;
    auto* channel = new IOChannelSource(
        sv[0], POLLIN | POLLHUP,
        [](IOChannelSource* src, uint16_t, void* ud) {
            auto* r = static_cast<Reader*>(ud);
            char buf[100];
            size_t n = 0;
            if (src->readChannelData(buf, sizeof buf, &n) != 0) return false;
            if (n == 0) {
                r->eof = true;
                return false;
            }
            r->got.append(buf, n);
            return true;
        },
        &reader);
    channel->ref();
    loop.attachEventSource(channel);
    for (int i = 0; i < 10 && !reader.eof; ++i) loop.executeSingleIteration(false);
    EXPECT_EQ(reader.got, sent);
    EXPECT_TRUE(reader.eof);
    channel->deref();
    close(sv[0]);
}
