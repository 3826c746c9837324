#include "relay/connect/tunnel/RemoteAccessClientStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using Kesp::IStream;
using Kesp::IStreamReadHandler;
using Kesp::RemoteAccessClientStream;

namespace {

/// Completes the reads of its streams on a thread of its own, as the ICE
/// engine does: one pending read per stream, completed with no lock held, as
/// soon as the reader asks for it.
class CompletingThread {
public:
    struct Read {
        IStreamReadHandler* handler = nullptr;
        void* buffer = nullptr;
    };

    CompletingThread() : thread_([this] { run(); }) {}
    ~CompletingThread() {
        {
            std::lock_guard<std::mutex> l(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void ask(Read* slot, void* buffer, IStreamReadHandler* handler) {
        {
            std::lock_guard<std::mutex> l(mutex_);
            slot->handler = handler;
            slot->buffer = buffer;
            pending_.push_back(slot);
        }
        wake_.notify_all();
    }
    /// A cancel or close does not wait for a completion under way; a deleted
    /// stream does, as the engine's own stream outlives its last delivery.
    void forget(Read* slot, bool waitOut) {
        std::unique_lock<std::mutex> l(mutex_);
        slot->handler = nullptr;
        std::erase(pending_, slot);
        if (waitOut) wake_.wait(l, [&] { return running_ != slot; });
    }

private:
    void run() {
        std::unique_lock<std::mutex> l(mutex_);
        for (;;) {
            wake_.wait(l, [this] { return stop_ || !pending_.empty(); });
            if (stop_) return;
            Read* slot = pending_.front();
            pending_.erase(pending_.begin());
            IStreamReadHandler* handler = slot->handler;
            slot->handler = nullptr;
            running_ = slot;
            l.unlock();
            if (handler != nullptr) handler->readData(slot->buffer, 16);
            l.lock();
            running_ = nullptr;
            wake_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Read*> pending_;
    Read* running_ = nullptr;
    bool stop_ = false;
    std::thread thread_;
};

class ThreadedInner : public IStream {
public:
    explicit ThreadedInner(CompletingThread& engine) : engine_(engine) {}
    ~ThreadedInner() override { engine_.forget(&read_, true); }
    int64_t writeData(const void*, int64_t length) override { return length; }
    void asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) override {
        if (buffer == nullptr && size == 0) {
            engine_.forget(&read_, false);
            return;
        }
        engine_.ask(&read_, buffer, handler);
    }
    int32_t close() override {
        engine_.forget(&read_, false);
        return 0;
    }
    void detachFromCurrentThread() override {}
    void attachToThread(Kesp::Thread*) override {}

private:
    CompletingThread& engine_;
    CompletingThread::Read read_;
};

/// Reads on and on, like the multiplexer's receive part, and counts what
/// reaches it after its owner was told that it could let it go. At its
/// `holdAt`th completion it stays inside until its owner is closing the
/// stream, and a little longer, so the close meets a completion under way.
struct ClientStreamReader : IStreamReadHandler {
    IStream* stream = nullptr;
    uint8_t buffer[16] = {};
    std::atomic<bool> letGo{false};
    std::atomic<int> inside{0};
    std::atomic<int> late{0};
    std::atomic<bool> closing{false};
    std::mutex mutex;
    std::condition_variable cv;
    int completions = 0;  // guarded by mutex
    int holdAt = 0;       // guarded by mutex
    bool held = false;    // guarded by mutex

    void readData(void*, int64_t length) override {
        ++inside;
        if (letGo.load()) ++late;
        bool hold = false;
        {
            std::lock_guard<std::mutex> l(mutex);
            ++completions;
            hold = completions == holdAt;
            if (hold) held = true;
        }
        cv.notify_all();
        if (hold) {
            while (!closing.load()) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (length > 0) stream->asyncReadData(buffer, sizeof buffer, this);
        if (letGo.load()) ++late;
        --inside;
    }
    /// Waits until the held completion is inside.
    void waitHeld() {
        std::unique_lock<std::mutex> l(mutex);
        cv.wait(l, [&] { return held; });
    }
};

}  // namespace

// The inner stream of a connection over ICE completes reads on the engine's
// thread while the multiplexer's receive thread closes the stream or cancels
// its read, and then deletes itself: from then on the reader must be neither
// running nor called. Each round closes while a completion is inside the
// reader, so the two sides overlap every time.
TEST(RemoteAccessClientStreamTest, AReaderLetGoAfterACloseOrCancelIsNoLongerRunningNorCalled) {
    const struct {
        const char* why;
        bool cancel;
    } cases[] = {{"close", false}, {"read cancelled", true}};
    constexpr int kRounds = 200;
    for (const auto& c : cases) {
        CompletingThread engine;
        std::vector<std::unique_ptr<ClientStreamReader>> readers;  // kept, so that a late call is counted, not a crash
        int late = 0;
        int overlapped = 0;
        for (int round = 0; round < kRounds; ++round) {
            auto* stream = new RemoteAccessClientStream(nullptr, new ThreadedInner(engine));
            stream->markClosed();  // no owner to tell
            readers.push_back(std::make_unique<ClientStreamReader>());
            ClientStreamReader& reader = *readers.back();
            reader.stream = stream;
            {
                std::lock_guard<std::mutex> l(reader.mutex);
                reader.holdAt = 1 + round % 3;
            }
            stream->asyncReadData(reader.buffer, sizeof reader.buffer, &reader);
            reader.waitHeld();
            if (reader.inside.load() != 0) ++overlapped;
            reader.closing.store(true);
            if (c.cancel) {
                stream->asyncReadData(nullptr, 0, nullptr);
            } else {
                stream->close();
            }
            if (reader.inside.load() != 0) ++late;
            reader.letGo.store(true);
            stream->close();
            delete stream;
            late += reader.late.load();
        }
        EXPECT_EQ(kRounds, overlapped) << c.why << ": the close met a completion under way each round";
        EXPECT_EQ(0, late) << c.why;
    }
}
