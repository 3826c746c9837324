/*
 * Turns media commands into messages with request ids and turns the receiver's replies into
 * delegate calls. Commands pass through send, which notes each id in pending_ with its kind; those
 * that act on a running session go through sendInSession first and need a status to have arrived.
 * Incoming text is parsed in didReceiveTextMessage and settled in answerMediaMessage, which
 * removes the pending entry and reports a completion, failure or cancellation. A status also
 * replaces status_ and its arrival time, from which the playback position is estimated between
 * reports.
 */
#include "platform/media/cast/CastMediaControlChannel.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/media/cast/CastConstants.h"
#include "platform/media/cast/CastLogger.h"
#include "platform/media/cast/CastMessages.h"

namespace pf {

namespace {

ErrorPtr castMediaChannelError(long code, const std::string& reason) {
    return Error::withDescription(kCastErrorDomain, code, reason);
}

bool castStatusesShareMetadata(const CastMediaStatusPtr& a, const CastMediaStatusPtr& b) {
    const CastMediaInformationPtr infoA = a ? a->mediaInformation : nullptr;
    const CastMediaInformationPtr infoB = b ? b->mediaInformation : nullptr;
    const CastMediaMetadataPtr metaA = infoA ? infoA->metadata() : nullptr;
    const CastMediaMetadataPtr metaB = infoB ? infoB->metadata() : nullptr;
    // Two missing metadata objects count as the same and one missing as a change, so the delegate
    // hears when metadata appears or disappears.
    if (!metaA || !metaB) return !metaA && !metaB;
    return metaA->isEqual(*metaB);
}

}  // namespace

CastMediaControlChannel::CastMediaControlChannel() : CastChannel(kCastMediaNamespace) {}

CastMediaControlChannel::~CastMediaControlChannel() = default;

long CastMediaControlChannel::send(Dictionary message, RequestKind kind) {
    if (!isConnected()) return kCastInvalidRequestID;
    const long requestID = nextRequestID();
    Dictionary framed{{"type", message["type"]}, {"requestId", requestID}};
    // The type was already placed ahead of the other fields, so it is skipped here.
    for (const auto& [key, value] : message)
        if (key != "type") framed.set(key, value);
    // Noted before sending, so that an answer or an abandonment arriving during the send would
    // find its entry. A refused send takes it out again, and the caller gets 0 with no callback to
    // follow.
    pending_[requestID] = kind;
    if (!sendTextMessage(castMessageText(framed))) {
        pending_.erase(requestID);
        return kCastInvalidRequestID;
    }
    return requestID;
}

long CastMediaControlChannel::sendInSession(Dictionary message) {
    // Without a status there is no media session id to address, so play, pause, seek and the queue
    // edits return 0 until the first one arrives, and again after an empty one.
    if (!status_) return kCastInvalidRequestID;
    message.set("mediaSessionId", status_->mediaSessionID);
    return send(std::move(message), RequestKind::Other);
}

long CastMediaControlChannel::requestStatus() {
    return send(Dictionary{{"type", "GET_STATUS"}}, RequestKind::Other);
}

long CastMediaControlChannel::loadMedia(const CastMediaInformationPtr& mediaInfo, bool autoplay, double playPosition) {
    if (!mediaInfo) return kCastInvalidRequestID;
    Dictionary message{{"type", "LOAD"},
                       {"media", castMediaInformationJSON(*mediaInfo)},
                       {"autoplay", autoplay},
                       {"currentTime", playPosition}};
    // Sent without a session id, as no session need exist yet. The Load kind makes the answer
    // arrive as a load callback instead of the general request one.
    return send(std::move(message), RequestKind::Load);
}

long CastMediaControlChannel::play() {
    return sendInSession(Dictionary{{"type", "PLAY"}});
}

long CastMediaControlChannel::pause() {
    return sendInSession(Dictionary{{"type", "PAUSE"}});
}

long CastMediaControlChannel::stop() {
    return sendInSession(Dictionary{{"type", "STOP"}});
}

long CastMediaControlChannel::seekToTimeInterval(double position) {
    return seekToTimeInterval(position, kCastMediaResumeStateUnchanged);
}

long CastMediaControlChannel::seekToTimeInterval(double position, long resumeState) {
    Dictionary message{{"type", "SEEK"}, {"currentTime", position}};
    const std::string resume = castResumeStateName(resumeState);
    // A resume state without a protocol name is left out of the message, not refused.
    if (!resume.empty()) message.set("resumeState", resume);
    return sendInSession(std::move(message));
}

long CastMediaControlChannel::queueLoadItems(const std::vector<CastQueueItemPtr>& items, long startIndex,
                                             long repeatMode) {
    // The start index must name an item of the list: with three items 0 to 2 pass, and 3 returns 0
    // with nothing sent.
    if (items.empty() || startIndex < 0 || startIndex >= static_cast<long>(items.size())) return kCastInvalidRequestID;
    Array entries;
    for (const auto& item : items) {
        // One null item or one without media refuses the whole list, so a queue is never sent in
        // part.
        if (!item || !item->mediaInformation()) return kCastInvalidRequestID;
        entries.emplace_back(castQueueItemJSON(*item));
    }
    Dictionary message{{"type", "QUEUE_LOAD"}, {"items", std::move(entries)}, {"startIndex", startIndex}};
    const std::string mode = castRepeatModeName(repeatMode);
    if (!mode.empty()) message.set("repeatMode", mode);
    return send(std::move(message), RequestKind::Other);
}

long CastMediaControlChannel::queueInsertItems(const std::vector<CastQueueItemPtr>& items, long beforeItemID) {
    if (items.empty()) return kCastInvalidRequestID;
    Array entries;
    for (const auto& item : items) {
        if (!item || !item->mediaInformation()) return kCastInvalidRequestID;
        entries.emplace_back(castQueueItemJSON(*item));
    }
    Dictionary message{{"type", "QUEUE_INSERT"}, {"items", std::move(entries)}};
    // The invalid id 0 means that no position was given, so the field is omitted.
    if (beforeItemID != kCastMediaQueueInvalidItemID) message.set("insertBefore", beforeItemID);
    return sendInSession(std::move(message));
}

long CastMediaControlChannel::queueJumpToItemWithID(long itemID) {
    if (itemID == kCastMediaQueueInvalidItemID) return kCastInvalidRequestID;
    return sendInSession(Dictionary{{"type", "QUEUE_UPDATE"}, {"currentItemId", itemID}});
}

long CastMediaControlChannel::queueSetRepeatMode(long repeatMode) {
    const std::string mode = castRepeatModeName(repeatMode);
    // Here the mode is the whole request, so one without a name is refused, whereas queueLoadItems
    // just omits it.
    if (mode.empty()) return kCastInvalidRequestID;
    return sendInSession(Dictionary{{"type", "QUEUE_UPDATE"}, {"repeatMode", mode}});
}

long CastMediaControlChannel::queueMoveItemWithID(long itemID, long beforeItemID) {
    if (itemID == kCastMediaQueueInvalidItemID) return kCastInvalidRequestID;
    Dictionary message{{"type", "QUEUE_REORDER"}, {"itemIds", Array{Value(itemID)}}};
    if (beforeItemID != kCastMediaQueueInvalidItemID) message.set("insertBefore", beforeItemID);
    return sendInSession(std::move(message));
}

long CastMediaControlChannel::queueRemoveItemsWithIDs(const std::vector<long>& itemIDs) {
    if (itemIDs.empty()) return kCastInvalidRequestID;
    Array ids;
    for (long id : itemIDs) {
        // A single invalid id cancels the whole removal before anything is sent.
        if (id == kCastMediaQueueInvalidItemID) return kCastInvalidRequestID;
        ids.emplace_back(id);
    }
    return sendInSession(Dictionary{{"type", "QUEUE_REMOVE"}, {"itemIds", std::move(ids)}});
}

double CastMediaControlChannel::approximateStreamPosition() const {
    if (!status_) return 0;
    double position = status_->streamPosition;
    // Time is added only while playing. A reported position of 10 with 5 elapsed at rate 2 gives
    // 20; a duration of 18 cuts that to 18. A clock that went backwards adds nothing, and a
    // duration of 0 sets no upper limit.
    if (status_->playerState == kCastMediaPlayerStatePlaying)
        position += std::max(0.0, Clock::current().now() - statusTime_) * status_->playbackRate;
    const double duration = status_->mediaInformation ? status_->mediaInformation->streamDuration() : 0;
    if (duration > 0) position = std::min(position, duration);
    return std::max(0.0, position);
}

Value CastMediaControlChannel::valueForKey(const std::string& key) const {
    // Uses the same key that setStatus announces, so observers of it can read the current status,
    // or an empty value when there is none.
    if (key == "mediaStatus") return status_ ? Value(ObjectPtr(status_)) : Value();
    return CastChannel::valueForKey(key);
}

void CastMediaControlChannel::setStatus(CastMediaStatusPtr status) {
    willChangeValueForKey("mediaStatus");
    status_ = std::move(status);
    // Stored together with the status and before observers are told, so a position they ask for is
    // counted from this report and not the previous one.
    statusTime_ = Clock::current().now();
    didChangeValueForKey("mediaStatus");
}

void CastMediaControlChannel::didReceiveTextMessage(const std::string& message) {
    auto read = readCastMediaMessage(message);
    if (!read || !read->isKnownType()) {
        CastLogger::log("CastMediaControlChannel", "dropped a message it cannot read");
        return;
    }
    answerMediaMessage(*read);
}

void CastMediaControlChannel::answerMediaMessage(const CastMediaMessage& message) {
    auto self = std::static_pointer_cast<CastMediaControlChannel>(shared_from_this());
    auto pending = pending_.find(message.requestID);
    // An id of 0, or one not in pending_, marks a report that answers no request of this channel.
    // It can still update the status, but completes nothing.
    const bool answersRequest = message.requestID != 0 && pending != pending_.end();
    const RequestKind kind = answersRequest ? pending->second : RequestKind::Other;
    // Removed before any callback and even without a delegate, so each request is settled once and
    // a later didDisconnect does not cancel it again.
    if (answersRequest) pending_.erase(pending);
    auto d = delegate();

    // A report that cannot be read answers its request as failed; one that
    // answers none is dropped.
    if (!message.wellFormed) {
        CastLogger::log("CastMediaControlChannel", "dropped a malformed message");
        if (!answersRequest || !d) return;
        auto error = castMediaChannelError(kCastErrorCodeInvalidResponse, "malformed " + message.type);
        if (kind == RequestKind::Load)
            d->didFailToLoadMediaWithError(self, error);
        else
            d->requestDidFailWithID(self, message.requestID, error);
        return;
    }

    if (message.type == "MEDIA_STATUS") {
        // Kept because setStatus overwrites status_, and the metadata comparison below needs both.
        CastMediaStatusPtr previous = status_;
        // Only the first status of the report is used; an empty report clears the status, and a
        // load it answers then completes with session id 0.
        setStatus(message.status.empty() ? nullptr : message.status.front());
        if (d) d->didUpdateStatus(self);
        if (d && !castStatusesShareMetadata(previous, status_)) d->didUpdateMetadata(self);
        // The delegate has heard of the new status and metadata by now, so a completion callback
        // finds them up to date.
        if (!answersRequest || !d) return;
        if (kind == RequestKind::Load)
            d->didCompleteLoadWithSessionID(self, status_ ? status_->mediaSessionID : 0);
        else
            d->requestDidCompleteWithID(self, message.requestID);
        return;
    }

    // LOAD_FAILED, LOAD_CANCELLED, INVALID_REQUEST, INVALID_PLAYER_STATE.
    if (!answersRequest || !d) return;
    long code = kCastErrorCodeInvalidRequest;
    if (message.type == "LOAD_FAILED") code = kCastErrorCodeMediaLoadFailed;
    if (message.type == "INVALID_PLAYER_STATE") code = kCastErrorCodeInvalidMediaPlayerState;
    // The receiver's reason is the error text; when it gives none, the message type stands in,
    // such as "LOAD_FAILED".
    auto error = castMediaChannelError(code, message.reason.empty() ? message.type : message.reason);
    // A cancelled load is reported as a cancelled request, not as a failed load, so this test
    // comes before the one on the kind.
    if (message.type == "LOAD_CANCELLED") {
        d->didCancelRequestWithID(self, message.requestID);
    } else if (kind == RequestKind::Load) {
        d->didFailToLoadMediaWithError(self, error);
    } else {
        d->requestDidFailWithID(self, message.requestID, error);
    }
}

void CastMediaControlChannel::requestWasAbandoned(long requestID, bool replaced) {
    auto pending = pending_.find(requestID);
    // The device manager tells every channel on the namespace, so an id that this channel did not
    // send, or has already settled, is ignored.
    if (pending == pending_.end()) return;
    pending_.erase(pending);
    auto d = delegate();
    if (!d) return;
    auto self = std::static_pointer_cast<CastMediaControlChannel>(shared_from_this());
    if (replaced)
        d->didReplaceRequestWithID(self, requestID);
    else
        d->didCancelRequestWithID(self, requestID);
}

void CastMediaControlChannel::didDisconnect() {
    // No answer can come any more: every request still out is given up.
    std::vector<long> out;
    // The ids are copied first because requestWasAbandoned erases from pending_, which would
    // invalidate the loop over it.
    for (const auto& [id, kind] : pending_) out.push_back(id);
    for (long id : out) requestWasAbandoned(id, false);
}

}  // namespace pf
