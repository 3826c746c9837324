#include "platform/media/cast/CastSimulatedReceiver.h"

#include <algorithm>

#include "platform/foundation/Format.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/media/cast/CastConstants.h"
#include "platform/media/cast/CastDeviceManager.h"
#include "platform/media/cast/CastMediaStatus.h"
#include "platform/media/cast/CastMessages.h"
#include "platform/media/cast/CastReceiverModel.h"
#include "platform/net/URLResponse.h"
#include "platform/net/URLSession.h"

namespace pf {

namespace {

// A receiver reads only the start of the media before it reports it loaded.
constexpr char kSimulatedReceiverFirstBytes[] = "bytes=0-1023";
constexpr double kSimulatedReceiverFetchTimeout = 10;
constexpr char kSimulatedReceiverAppName[] = "Receiver application";

long simulatedReceiverLong(const Value& value, long fallback) {
    return value.isNumber() && !value.isBool() ? static_cast<long>(value.integerValue()) : fallback;
}

}  // namespace

std::string CastReceivedMessage::type() const {
    const Value& t = json["type"];
    return t.isString() ? *t.string() : std::string();
}

CastSimulatedReceiver::CastSimulatedReceiver(CastDevicePtr device) : device_(std::move(device)) {}

CastSimulatedReceiver::~CastSimulatedReceiver() = default;

void CastSimulatedReceiver::failNextConnect(ErrorPtr error) {
    connectFailure_ =
        error ? std::move(error) : Error::withDescription(kCastErrorDomain, kCastErrorCodeNetworkError, "refused");
}

void CastSimulatedReceiver::failNextLaunch(std::string reason) {
    failLaunch_ = true;
    launchFailure_ = std::move(reason);
}

void CastSimulatedReceiver::answerNextRequests(Outcome outcome, long count) {
    for (long i = 0; i < count; ++i) outcomes_.push_back(outcome);
}

// ---- Senders

void CastSimulatedReceiver::senderConnecting(const std::shared_ptr<CastDeviceManager>& sender) {
    Sender weak = sender;
    if (connectFailure_) {
        ErrorPtr error = std::move(connectFailure_);
        connectFailure_.reset();
        CastReceiverModel::shared().enqueue([weak, error] {
            if (auto m = weak.lock()) m->connectionDidFail(error);
        });
        return;
    }
    senders_.push_back(weak);
    CastReceiverModel::shared().enqueue([weak] {
        if (auto m = weak.lock()) m->connectionDidOpen();
    });
}

void CastSimulatedReceiver::senderDisconnecting(const CastDeviceManager* sender) {
    log_.push_back({kCastConnectionNamespace, "{\"type\":\"CLOSE\"}", Dictionary{{"type", "CLOSE"}}});
    senderGone(sender);
}

void CastSimulatedReceiver::senderGone(const CastDeviceManager* sender) {
    std::erase_if(senders_, [sender](const Sender& weak) {
        auto held = weak.lock();
        return !held || held.get() == sender;
    });
}

std::size_t CastSimulatedReceiver::connectedSenders() const {
    return static_cast<std::size_t>(
        std::count_if(senders_.begin(), senders_.end(), [](const Sender& weak) { return !weak.expired(); }));
}

void CastSimulatedReceiver::dropConnection(const ErrorPtr& error) {
    auto senders = std::move(senders_);
    senders_.clear();
    for (const auto& weak : senders) {
        CastReceiverModel::shared().enqueue([weak, error] {
            if (auto m = weak.lock()) m->connectionDidClose(error);
        });
    }
}

void CastSimulatedReceiver::reply(const Sender& sender, const std::string& protocolNamespace,
                                  const Dictionary& message) {
    std::string text = castMessageText(message);
    CastReceiverModel::shared().enqueue([sender, protocolNamespace, text = std::move(text)] {
        if (auto m = sender.lock()) m->didReceiveMessage(protocolNamespace, text);
    });
}

void CastSimulatedReceiver::toAllSenders(const std::string& protocolNamespace, const Dictionary& message) {
    for (const auto& sender : senders_) reply(sender, protocolNamespace, message);
}

void CastSimulatedReceiver::sendMessage(const std::string& protocolNamespace, const std::string& text) {
    for (const auto& sender : senders_) {
        CastReceiverModel::shared().enqueue([sender, protocolNamespace, text] {
            if (auto m = sender.lock()) m->didReceiveMessage(protocolNamespace, text);
        });
    }
}

// ---- Reports

Dictionary CastSimulatedReceiver::receiverStatus(long requestID) const {
    Array applications;
    if (!applicationID_.empty()) {
        applications.emplace_back(Dictionary{
            {"appId", applicationID_},
            {"displayName", kSimulatedReceiverAppName},
            {"sessionId", applicationSession_},
            {"namespaces", Array{Value(Dictionary{{"name", kCastMediaNamespace}})}},
        });
    }
    Dictionary message{{"type", "RECEIVER_STATUS"}};
    if (requestID != 0) message.set("requestId", requestID);
    message.set("status", Dictionary{{"applications", std::move(applications)},
                                     {"volume", Dictionary{{"level", volume_}, {"muted", muted_}}}});
    return message;
}

Dictionary CastSimulatedReceiver::mediaStatus(long requestID) const {
    Array entries;
    if (mediaSessionID_ != 0) {
        CastMediaStatus status;
        status.mediaSessionID = mediaSessionID_;
        status.playerState = playerState_ == 0 ? kCastMediaPlayerStateIdle : playerState_;
        status.idleReason = idleReason_;
        status.streamPosition = position_;
        status.mediaInformation = media_;
        status.volume = volume_;
        status.isMuted = muted_;
        status.currentItemID = currentItemID_;
        status.repeatMode = repeatMode_;
        status.queueItems = queue_;
        entries.emplace_back(castMediaStatusJSON(status));
    }
    Dictionary message{{"type", "MEDIA_STATUS"}};
    if (requestID != 0) message.set("requestId", requestID);
    message.set("status", std::move(entries));
    return message;
}

void CastSimulatedReceiver::reportVolume(double level, bool muted) {
    volume_ = level;
    muted_ = muted;
    toAllSenders(kCastReceiverNamespace, receiverStatus(0));
}

void CastSimulatedReceiver::stopApplication() {
    applicationID_.clear();
    applicationSession_.clear();
    mediaSessionID_ = 0;
    toAllSenders(kCastReceiverNamespace, receiverStatus(0));
}

void CastSimulatedReceiver::setPlayerState(long playerState, long idleReason) {
    playerState_ = playerState;
    idleReason_ = idleReason;
}

void CastSimulatedReceiver::reportStatus() {
    toAllSenders(kCastMediaNamespace, mediaStatus(0));
}

// ---- The log

std::vector<Dictionary> CastSimulatedReceiver::mediaRequests(const std::string& type) const {
    std::vector<Dictionary> out;
    for (const auto& entry : log_) {
        if (entry.protocolNamespace != kCastMediaNamespace || !entry.json.dictionary()) continue;
        if (type.empty() || entry.type() == type) out.push_back(*entry.json.dictionary());
    }
    return out;
}

std::vector<std::string> CastSimulatedReceiver::messageTypes() const {
    std::vector<std::string> out;
    for (const auto& entry : log_) out.push_back(entry.type());
    return out;
}

std::vector<long> CastSimulatedReceiver::queueItemIDs() const {
    std::vector<long> out;
    for (const auto& item : queue_) out.push_back(item->itemID());
    return out;
}

std::vector<std::string> CastSimulatedReceiver::queueContentIDs() const {
    std::vector<std::string> out;
    for (const auto& item : queue_)
        out.push_back(item->mediaInformation() ? item->mediaInformation()->contentID() : "");
    return out;
}

// ---- Requests

bool CastSimulatedReceiver::receiveMessage(const std::shared_ptr<CastDeviceManager>& sender,
                                           const std::string& protocolNamespace, const std::string& text) {
    const bool connected =
        std::any_of(senders_.begin(), senders_.end(), [&](const Sender& weak) { return weak.lock() == sender; });
    if (!connected) return false;
    if (protocolNamespace == kCastMediaNamespace && refusals_ > 0) {
        --refusals_;
        ++refused_;
        return false;
    }
    Value json = JSON::JSONObjectWithString(text);
    log_.push_back({protocolNamespace, text, json});
    const Dictionary* message = json.dictionary();
    if (!message) return true;
    Sender weak = sender;
    if (protocolNamespace == kCastReceiverNamespace) receiverRequest(weak, *message);
    if (protocolNamespace == kCastMediaNamespace) mediaRequest(weak, *message);
    return true;
}

void CastSimulatedReceiver::receiverRequest(const Sender& sender, const Dictionary& message) {
    const std::string type = message["type"].stringValue();
    const long requestID = simulatedReceiverLong(message["requestId"], 0);
    if (type == "LAUNCH") {
        if (!answersLaunch_) return;
        if (failLaunch_) {
            failLaunch_ = false;
            reply(sender, kCastReceiverNamespace,
                  Dictionary{{"type", "LAUNCH_ERROR"}, {"requestId", requestID}, {"reason", launchFailure_}});
            return;
        }
        const std::string appID = message["appId"].stringValue();
        if (appID != applicationID_) {
            applicationID_ = appID;
            applicationSession_ = pf::format("session-%ld", ++applications_);
            mediaSessionID_ = 0;
        }
        reply(sender, kCastReceiverNamespace, receiverStatus(requestID));
    } else if (type == "SET_VOLUME") {
        const Value& level = message["volume"]["level"];
        const Value& muted = message["volume"]["muted"];
        if (level.isNumber()) volume_ = level.doubleValue();
        if (muted.isBool()) muted_ = muted.boolValue();
        reply(sender, kCastReceiverNamespace, receiverStatus(requestID));
    } else if (type == "STOP") {
        applicationID_.clear();
        applicationSession_.clear();
        mediaSessionID_ = 0;
        reply(sender, kCastReceiverNamespace, receiverStatus(requestID));
    } else if (type == "GET_STATUS") {
        reply(sender, kCastReceiverNamespace, receiverStatus(requestID));
    }
}

void CastSimulatedReceiver::invalidRequest(const Sender& sender, long requestID, const std::string& reason) {
    reply(sender, kCastMediaNamespace,
          Dictionary{{"type", "INVALID_REQUEST"}, {"requestId", requestID}, {"reason", reason}});
}

void CastSimulatedReceiver::mediaRequest(const Sender& sender, const Dictionary& message) {
    const std::string type = message["type"].stringValue();
    const long requestID = simulatedReceiverLong(message["requestId"], 0);
    Outcome outcome = Outcome::Complete;
    if (!outcomes_.empty()) {
        outcome = outcomes_.front();
        outcomes_.pop_front();
    }
    if (outcome == Outcome::Unanswered) return;
    if (outcome == Outcome::Cancel || outcome == Outcome::Replace) {
        const bool replaced = outcome == Outcome::Replace;
        CastReceiverModel::shared().enqueue([sender, requestID, replaced] {
            if (auto m = sender.lock()) m->requestWasAbandoned(kCastMediaNamespace, requestID, replaced);
        });
        return;
    }
    if (type == "LOAD" && (outcome == Outcome::Fail || failNextLoad_)) {
        failNextLoad_ = false;
        reply(sender, kCastMediaNamespace,
              Dictionary{{"type", "LOAD_FAILED"}, {"requestId", requestID}, {"reason", "LOAD_FAILED"}});
        return;
    }
    if (outcome == Outcome::Fail) {
        invalidRequest(sender, requestID, "INVALID_COMMAND");
        return;
    }
    if (applicationID_.empty()) {
        invalidRequest(sender, requestID, "NO_APPLICATION");
        return;
    }

    if (type == "GET_STATUS") {
        reply(sender, kCastMediaNamespace, mediaStatus(requestID));
        return;
    }
    if (type == "LOAD") {
        auto media = readCastMediaInformation(message["media"]);
        if (!media) {
            invalidRequest(sender, requestID, "INVALID_MEDIA");
            return;
        }
        const Value& autoplay = message["autoplay"];
        const Value& position = message["currentTime"];
        startLoad(sender, requestID, std::move(media), !autoplay.isBool() || autoplay.boolValue(),
                  position.isNumber() ? position.doubleValue() : 0);
        return;
    }
    if (type == "QUEUE_LOAD") {
        if (!queueRequest(message)) {
            invalidRequest(sender, requestID, "INVALID_PARAMS");
            return;
        }
        reply(sender, kCastMediaNamespace, mediaStatus(requestID));
        return;
    }
    // The rest act on the media session the request names.
    if (mediaSessionID_ == 0 || simulatedReceiverLong(message["mediaSessionId"], -1) != mediaSessionID_) {
        invalidRequest(sender, requestID, "INVALID_MEDIA_SESSION_ID");
        return;
    }
    bool done = true;
    if (type == "PLAY") {
        playerState_ = kCastMediaPlayerStatePlaying;
    } else if (type == "PAUSE") {
        playerState_ = kCastMediaPlayerStatePaused;
    } else if (type == "STOP") {
        playerState_ = kCastMediaPlayerStateIdle;
        idleReason_ = kCastMediaPlayerIdleReasonCancelled;
        media_.reset();
        queue_.clear();
        currentItemID_ = 0;
    } else if (type == "SEEK") {
        const Value& to = message["currentTime"];
        if (to.isNumber()) position_ = std::max(0.0, to.doubleValue());
        const long resume = castResumeStateFromName(message["resumeState"].stringValue());
        if (resume == kCastMediaResumeStatePlay) playerState_ = kCastMediaPlayerStatePlaying;
        if (resume == kCastMediaResumeStatePause) playerState_ = kCastMediaPlayerStatePaused;
    } else {
        done = queueRequest(message);
    }
    if (!done) {
        invalidRequest(sender, requestID, "INVALID_PARAMS");
        return;
    }
    reply(sender, kCastMediaNamespace, mediaStatus(requestID));
}

CastQueueItemPtr CastSimulatedReceiver::withNewID(const CastQueueItemPtr& item) {
    return CastQueueItem::create(item->mediaInformation(), item->autoplay(), item->startTime(), item->preloadTime(),
                                 item->activeTrackIDs(), item->customData(), nextItemID_++);
}

void CastSimulatedReceiver::playItemAt(std::size_t index) {
    if (index >= queue_.size()) {
        playerState_ = kCastMediaPlayerStateIdle;
        idleReason_ = kCastMediaPlayerIdleReasonFinished;
        currentItemID_ = 0;
        media_.reset();
        return;
    }
    const auto& item = queue_[index];
    currentItemID_ = item->itemID();
    media_ = item->mediaInformation();
    position_ = item->startTime();
    playerState_ = item->autoplay() ? kCastMediaPlayerStatePlaying : kCastMediaPlayerStatePaused;
    idleReason_ = kCastMediaPlayerIdleReasonNone;
}

bool CastSimulatedReceiver::queueRequest(const Dictionary& message) {
    const std::string type = message["type"].stringValue();
    auto readItems = [](const Value& list, std::vector<CastQueueItemPtr>& out) {
        if (!list.array() || list.array()->empty()) return false;
        for (const Value& entry : *list.array()) {
            auto item = readCastQueueItem(entry);
            if (!item || !item->mediaInformation()) return false;
            out.push_back(std::move(item));
        }
        return true;
    };
    auto indexOf = [this](long itemID) -> long {
        for (std::size_t i = 0; i < queue_.size(); ++i)
            if (queue_[i]->itemID() == itemID) return static_cast<long>(i);
        return -1;
    };

    if (type == "QUEUE_LOAD") {
        std::vector<CastQueueItemPtr> items;
        if (!readItems(message["items"], items)) return false;
        const long start = simulatedReceiverLong(message["startIndex"], 0);
        if (start < 0 || start >= static_cast<long>(items.size())) return false;
        queue_.clear();
        for (const auto& item : items) queue_.push_back(withNewID(item));
        if (const Value* mode = message.find("repeatMode")) repeatMode_ = castRepeatModeFromName(mode->stringValue());
        mediaSessionID_ = ++mediaSessions_;
        playItemAt(static_cast<std::size_t>(start));
        return true;
    }
    if (type == "QUEUE_INSERT") {
        std::vector<CastQueueItemPtr> items;
        if (!readItems(message["items"], items)) return false;
        long at = static_cast<long>(queue_.size());
        if (const Value* before = message.find("insertBefore")) {
            at = indexOf(simulatedReceiverLong(*before, 0));
            if (at < 0) return false;
        }
        for (const auto& item : items) queue_.insert(queue_.begin() + at++, withNewID(item));
        return true;
    }
    if (type == "QUEUE_UPDATE") {
        if (const Value* current = message.find("currentItemId")) {
            const long index = indexOf(simulatedReceiverLong(*current, 0));
            if (index < 0) return false;
            playItemAt(static_cast<std::size_t>(index));
        }
        if (const Value* mode = message.find("repeatMode")) {
            const long repeat = castRepeatModeFromName(mode->stringValue());
            if (repeat == 0) return false;
            repeatMode_ = repeat;
        }
        return true;
    }
    if (type == "QUEUE_REORDER" || type == "QUEUE_REMOVE") {
        const Value& ids = message["itemIds"];
        if (!ids.array() || ids.array()->empty()) return false;
        std::vector<CastQueueItemPtr> taken;
        for (const Value& id : *ids.array()) {
            const long index = indexOf(simulatedReceiverLong(id, 0));
            if (index < 0) continue;
            taken.push_back(queue_[static_cast<std::size_t>(index)]);
            queue_.erase(queue_.begin() + index);
        }
        if (type == "QUEUE_REMOVE") {
            const bool currentGone = std::any_of(taken.begin(), taken.end(), [this](const CastQueueItemPtr& i) {
                return i->itemID() == currentItemID_;
            });
            if (currentGone) playItemAt(queue_.empty() ? queue_.size() : 0);
            return true;
        }
        long at = static_cast<long>(queue_.size());
        if (const Value* before = message.find("insertBefore")) {
            at = indexOf(simulatedReceiverLong(*before, 0));
            if (at < 0) return false;
        }
        for (const auto& item : taken) queue_.insert(queue_.begin() + at++, item);
        return true;
    }
    return false;
}

// ---- Loading

void CastSimulatedReceiver::startLoad(const Sender& sender, long requestID, CastMediaInformationPtr media,
                                      bool autoplay, double position) {
    if (!fetchesMedia_) {
        finishLoad(sender, requestID, media, autoplay, position, true);
        return;
    }
    fetched_.push_back(media->contentID());
    URLPtr url = URL::URLWithString(media->contentID());
    const std::string scheme = url ? url->scheme().value_or("") : std::string();
    if (scheme != "http" && scheme != "https") {
        finishLoad(sender, requestID, media, autoplay, position, false);
        return;
    }
    if (!session_) {
        auto configuration = URLSessionConfiguration::ephemeralSessionConfiguration();
        configuration.timeoutIntervalForRequest = kSimulatedReceiverFetchTimeout;
        session_ = URLSession::sessionWithConfiguration(configuration);
    }
    auto request = URLRequest::requestWithURL(url);
    request->setValueForHTTPHeaderField(kSimulatedReceiverFirstBytes, "Range");
    CastReceiverModel::shared().fetchStarted();
    // The answer comes back to the receiver on the main thread, if it is still there.
    std::weak_ptr<CastSimulatedReceiver> weakSelf = weak_from_this();
    auto task = session_->dataTaskWithRequest(
        request, [weakSelf, sender, requestID, media, autoplay, position](
                     const Data&, const HTTPURLResponsePtr& response, const ErrorPtr& error) {
            const bool fetched = !error && response && (response->statusCode() == 200 || response->statusCode() == 206);
            RunLoop::main().perform([weakSelf, sender, requestID, media, autoplay, position, fetched] {
                auto self = weakSelf.lock();
                if (!self) return;
                CastReceiverModel::shared().fetchEnded();
                self->finishLoad(sender, requestID, media, autoplay, position, fetched);
            });
        });
    task->resume();
}

void CastSimulatedReceiver::finishLoad(const Sender& sender, long requestID, const CastMediaInformationPtr& media,
                                       bool autoplay, double position, bool fetched) {
    if (!fetched) {
        reply(sender, kCastMediaNamespace,
              Dictionary{{"type", "LOAD_FAILED"}, {"requestId", requestID}, {"reason", "LOAD_FAILED"}});
        return;
    }
    mediaSessionID_ = ++mediaSessions_;
    queue_.clear();
    queue_.push_back(CastQueueItem::create(media, autoplay, position, 0, {}, {}, nextItemID_++));
    playItemAt(0);
    position_ = position;
    reply(sender, kCastMediaNamespace, mediaStatus(requestID));
}

}  // namespace pf
