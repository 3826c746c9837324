#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Cond.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/core/usercred/UC_readMessage.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace Kesp {

class Object;
class tqByteBuffer;
class tqTokenMappedByteBuffer;
class tqUCTokenBase;

/// A link to the credentials server: its own thread reads the replies; the
/// caller's thread sends a request and waits for the reply (one at a time).
class tqUC_impl : public UC_readMessage, public Thread {
public:
    /// Link result codes, in place of a server status.
    enum Result : uint32_t {
        UC_Timeout = 1,
        UC_VersionMismatch = 2,
        UC_Rejected = 3,
        UC_Disconnected = 4,
        UC_BadParameter = 5,
        UC_BadReply = 6,
    };

    /// `timeoutMs` 0: wait for each reply without limit.
    tqUC_impl(IStream* stream, uint32_t timeoutMs);
    ~tqUC_impl() override;
    /// Starts the link's thread; once the object is fully made, since the
    /// thread calls into it.
    void begin();
    /// Stops and joins the link's thread; before the object starts going.
    void end();

    void run() override;
    void messageComplete() override;
    void disconnect() override;

    /// One request and its reply: the server's status, or a link result.
    uint32_t exchange(const std::string& requestCode, std::initializer_list<tqUCTokenBase*> request,
                      const std::string& replyCode, std::initializer_list<tqUCTokenBase*> reply, uint32_t& status);
    static uint32_t statusToErrorCode(uint32_t status) { return status; }

protected:
    bool sendMessage(const tqByteBuffer& message);
    /// 0 with the message mapped; 1 when none came in time (the stream is then closed).
    int readMessage(tqTokenMappedByteBuffer& message);
    /// Asks the link's thread to prepare for the next reply.
    void armOnLinkThread();

private:
    friend class UCArmer;
    Cond cond_;
    uint32_t timeoutMs_;
    std::atomic<bool> running_{true};
    bool ended_ = false;      // under the condition's lock
    bool completed_ = false;  // under the condition's lock
    Object* armer_ = nullptr;
};

}  // namespace Kesp
