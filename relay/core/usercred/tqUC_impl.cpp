#include "relay/core/usercred/tqUC_impl.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include "relay/core/serialize/TlvTypes.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Event.h"
#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/Object.h"
#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"
#include "relay/core/usercred/tqTokenByteBuffer.h"
#include "relay/core/usercred/tqTokenMappedByteBuffer.h"
#include "relay/core/usercred/tqUCTokens.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace Kesp {

/// Lives on the link's thread: arms the reader there, so the reader's state
/// is only ever touched by that thread.
class UCArmer : public Object {
public:
    static constexpr uint32_t kArm = 0x4152;
    static constexpr uint32_t kEnd = 0x454E;
    explicit UCArmer(tqUC_impl* link) : link_(link) {}
    void event(Event* e) override {
        if (e->type() == kArm) {
            link_->arm();
            return;
        }
        if (e->type() == kEnd) {
            // The last event the link's thread runs: it ends its loop.
            link_->running_ = false;
            delete this;
            return;
        }
        Object::event(e);
    }

private:
    tqUC_impl* link_;
};

tqUC_impl::tqUC_impl(IStream* stream, uint32_t timeoutMs) : UC_readMessage(stream), timeoutMs_(timeoutMs) {
    armer_ = new UCArmer(this);
    armer_->moveToThread(this);
    stream_->moveToThread(this);
    setJoinable(true);
}

void tqUC_impl::begin() {
    if (!start()) {
        std::lock_guard<Cond> lock(cond_);
        ended_ = true;
    }
}

tqUC_impl::~tqUC_impl() {
    end();
}

void tqUC_impl::end() {
    if (armer_ == nullptr) return;
    const bool started = runState() != NOT_STARTED;
    if (started) {
        Application::PostEvent(armer_, new Event(UCArmer::kEnd));  // deletes it there, then the loop ends
    } else {
        delete armer_;
        running_ = false;
    }
    armer_ = nullptr;
    if (started && isJoinable()) join();
}

void tqUC_impl::run() {
    while (running_.load()) Application::ProcessEvents(true);
}

void tqUC_impl::armOnLinkThread() {
    {
        std::lock_guard<Cond> lock(cond_);
        completed_ = false;
    }
    Application::PostEvent(armer_, new Event(UCArmer::kArm));
}

void tqUC_impl::messageComplete() {
    std::lock_guard<Cond> lock(cond_);
    completed_ = true;
    cond_.signal();
}

void tqUC_impl::disconnect() {
    std::lock_guard<Cond> lock(cond_);
    ended_ = true;
    cond_.signal();
}

bool tqUC_impl::sendMessage(const tqByteBuffer& message) {
    const uint8_t* p = message.getPointer();
    int64_t left = message.size();
    while (left > 0) {
        const int64_t n = stream_->writeData(p, left);
        if (n < 1) return false;
        p += n;
        left -= n;
    }
    return true;
}

int tqUC_impl::readMessage(tqTokenMappedByteBuffer& message) {
    // The caller holds the lock. A wake-up without a reply is no answer: wait
    // again until the deadline.
    if (completed_) Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Already completed\n");
    const TimeSource& clock = TimeSource::current();
    const int64_t deadline = clock.nowMicroseconds() + static_cast<int64_t>(timeoutMs_) * 1000;
    while (!completed_ && !ended_) {
        if (timeoutMs_ == 0) {
            cond_.wait();
            continue;
        }
        const int64_t left = deadline - clock.nowMicroseconds();
        if (left <= 0) break;
        (void)cond_.timedWait(static_cast<int32_t>(std::min<int64_t>((left + 999) / 1000, INT32_MAX)));
    }
    if (!completed_) {
        stream_->close();
        return 1;
    }
    message = tqTokenMappedByteBuffer(messageStart(), static_cast<int>(messageLength()));
    return 0;
}

uint32_t tqUC_impl::exchange(const std::string& requestCode, std::initializer_list<tqUCTokenBase*> request,
                             const std::string& replyCode, std::initializer_list<tqUCTokenBase*> reply,
                             uint32_t& status) {
    armOnLinkThread();
    tqTokenByteBuffer out;
    if (!out.packTokens(requestCode, request)) return UC_BadParameter;
    tqTokenMappedByteBuffer in;
    {
        std::lock_guard<Cond> lock(cond_);
        if (!sendMessage(out)) return UC_Disconnected;
        if (readMessage(in) != 0) {
            Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Read message failed\n");
            return UC_Timeout;
        }
    }
    std::string code;
    if (!in.unpackTokens(code, reply)) {
        // A refusal may carry only its status: the status is what the caller needs.
        uint32_t refusal = 0;
        tqUCTokenStatusRead stat(refusal);
        std::string refusalCode;
        if (in.unpackTokens(refusalCode, {&stat}) && refusalCode == replyCode && refusal != 0) return refusal;
        return UC_BadParameter;
    }
    if (code != replyCode) return UC_BadReply;
    return statusToErrorCode(status);
}

}  // namespace Kesp
