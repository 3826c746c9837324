#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/media/cast/CastChannel.h"
#include "platform/media/cast/CastMediaInformation.h"
#include "platform/media/cast/CastMediaStatus.h"
#include "platform/media/cast/CastQueueItem.h"

namespace pf {

class CastMediaControlChannel;
struct CastMediaMessage;

class CastMediaControlChannelDelegate {
public:
    using Channel = std::shared_ptr<CastMediaControlChannel>;
    virtual ~CastMediaControlChannelDelegate() = default;
    virtual void didUpdateStatus(const Channel& channel) { (void)channel; }
    virtual void didUpdateMetadata(const Channel& channel) { (void)channel; }
    virtual void didCompleteLoadWithSessionID(const Channel& channel, long sessionID) {
        (void)channel;
        (void)sessionID;
    }
    virtual void didFailToLoadMediaWithError(const Channel& channel, const ErrorPtr& error) {
        (void)channel;
        (void)error;
    }
    virtual void requestDidCompleteWithID(const Channel& channel, long requestID) {
        (void)channel;
        (void)requestID;
    }
    virtual void didCancelRequestWithID(const Channel& channel, long requestID) {
        (void)channel;
        (void)requestID;
    }
    virtual void didReplaceRequestWithID(const Channel& channel, long requestID) {
        (void)channel;
        (void)requestID;
    }
    virtual void requestDidFailWithID(const Channel& channel, long requestID, const ErrorPtr& error) {
        (void)channel;
        (void)requestID;
        (void)error;
    }
};

/// The media namespace: loads media and queues, controls playback and keeps
/// the receiver's last media status ("mediaStatus", observable). Every
/// request returns its id, or 0 when nothing was sent (not connected, no
/// media session where one is needed, arguments the protocol cannot carry,
/// or the connection refused it). The answer to a sent request arrives later
/// through the delegate.
class CastMediaControlChannel : public CastChannel {
public:
    CastMediaControlChannel();
    static std::shared_ptr<CastMediaControlChannel> create() { return std::make_shared<CastMediaControlChannel>(); }
    ~CastMediaControlChannel() override;

    std::shared_ptr<CastMediaControlChannelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<CastMediaControlChannelDelegate>& delegate) { delegate_ = delegate; }

    long requestStatus();
    long loadMedia(const CastMediaInformationPtr& mediaInfo, bool autoplay, double playPosition);
    long play();
    long pause();
    long stop();
    long seekToTimeInterval(double position);
    long seekToTimeInterval(double position, long resumeState);

    /// QUEUE_LOAD from `startIndex`; repeat mode 0 leaves the receiver's own.
    long queueLoadItems(const std::vector<CastQueueItemPtr>& items, long startIndex, long repeatMode);
    /// QUEUE_INSERT before the item, or at the end for the invalid item id.
    long queueInsertItems(const std::vector<CastQueueItemPtr>& items, long beforeItemID);
    long queueJumpToItemWithID(long itemID);
    /// Nothing is sent for mode 0.
    long queueSetRepeatMode(long repeatMode);
    /// QUEUE_REORDER of one item, before another or (invalid id) to the end.
    long queueMoveItemWithID(long itemID, long beforeItemID);
    long queueRemoveItemsWithIDs(const std::vector<long>& itemIDs);

    /// The last status; null before the first and when the receiver has no media session.
    const CastMediaStatusPtr& mediaStatus() const { return status_; }
    /// The position now: the reported one, moved on at the playback rate
    /// while playing, within the media's duration when that is known.
    double approximateStreamPosition() const;

    Value valueForKey(const std::string& key) const override;

    void didReceiveTextMessage(const std::string& message) override;
    void didDisconnect() override;
    void requestWasAbandoned(long requestID, bool replaced) override;

private:
    enum class RequestKind { Load, Other };
    long send(Dictionary message, RequestKind kind);
    long sendInSession(Dictionary message);
    void answerMediaMessage(const CastMediaMessage& message);
    void setStatus(CastMediaStatusPtr status);

    std::weak_ptr<CastMediaControlChannelDelegate> delegate_;
    CastMediaStatusPtr status_;
    double statusTime_ = 0;
    std::map<long, RequestKind> pending_;
};
using CastMediaControlChannelPtr = std::shared_ptr<CastMediaControlChannel>;

}  // namespace pf
