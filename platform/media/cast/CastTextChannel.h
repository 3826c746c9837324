/*
 * Declares a channel for plain texts and the delegate it reports to; both delegate methods have
 * empty defaults, so a subclass overrides just what it needs.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/media/cast/CastChannel.h"

namespace pf {

class CastTextChannel;

class CastTextChannelDelegate {
public:
    virtual ~CastTextChannelDelegate() = default;
    virtual void didConnect(const std::shared_ptr<CastTextChannel>& channel) { (void)channel; }
    virtual void didReceiveTextMessage(const std::shared_ptr<CastTextChannel>& channel, const std::string& message,
                                       const std::string& withNamespace) {
        (void)channel;
        (void)message;
        (void)withNamespace;
    }
};

/// A channel of plain texts on an application's own namespace.
class CastTextChannel : public CastChannel {
public:
    explicit CastTextChannel(std::string protocolNamespace) : CastChannel(std::move(protocolNamespace)) {}
    // The channel passes itself to its delegate through shared_from_this(), which throws unless a
    // shared_ptr owns the object, as one does when it is made here.
    static std::shared_ptr<CastTextChannel> create(std::string protocolNamespace) {
        return std::make_shared<CastTextChannel>(std::move(protocolNamespace));
    }

    std::shared_ptr<CastTextChannelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<CastTextChannelDelegate>& delegate) { delegate_ = delegate; }

    void didReceiveTextMessage(const std::string& message) override;
    void didConnect() override;

private:
    // Weak, so setting a delegate does not keep it alive: its owner must hold it, or delegate()
    // returns null.
    std::weak_ptr<CastTextChannelDelegate> delegate_;
};
using CastTextChannelPtr = std::shared_ptr<CastTextChannel>;

}  // namespace pf
