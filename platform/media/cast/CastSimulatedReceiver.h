#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/media/cast/CastDevice.h"
#include "platform/media/cast/CastMediaInformation.h"
#include "platform/media/cast/CastQueueItem.h"

namespace pf {

class CastDeviceManager;
class URLSession;

/// One message a receiver was sent, as it travelled.
struct CastReceivedMessage {
    std::string protocolNamespace;
    std::string text;
    /// The text read as JSON; none when it is not.
    Value json;

    /// Its "type", or the empty text.
    std::string type() const;
};

/// A receiver of the in-memory model (CastReceiverModel::addReceiver): it
/// runs one receiver application at a time and one media session, keeps a
/// play queue whose item ids it gives, and acts on what the kit sends as the
/// media protocol has it. On LOAD it fetches the first bytes of the media's
/// address, as a real receiver would, and fails the load when it cannot.
/// Every answer and report waits in the model until released. Tests script
/// failures and read the log of what it was sent. Main thread only.
class CastSimulatedReceiver : public std::enable_shared_from_this<CastSimulatedReceiver> {
public:
    /// Unanswered: the request gets no answer at all.
    enum class Outcome { Complete, Cancel, Replace, Fail, Unanswered };

    ~CastSimulatedReceiver();
    const CastDevicePtr& device() const { return device_; }

    // ---- Script
    /// The next connection attempt fails with the error.
    void failNextConnect(ErrorPtr error);
    /// The next LAUNCH is answered with LAUNCH_ERROR.
    void failNextLaunch(std::string reason = "NOT_FOUND");
    /// False: LAUNCH is never answered.
    void setAnswersLaunch(bool answers) { answersLaunch_ = answers; }
    /// The next `count` media requests are refused: the kit sends nothing and answers 0.
    void refuseRequests(long count) { refusals_ = count; }
    /// Media requests refused so far.
    long refusedCount() const { return refused_; }
    /// How the next `count` media requests that arrive are answered.
    void answerNextRequests(Outcome outcome, long count = 1);
    /// The next LOAD fails ("LOAD_FAILED") without a fetch.
    void failNextLoad() { failNextLoad_ = true; }
    /// False: LOAD succeeds without fetching (default: true).
    void setFetchesMedia(bool fetches) { fetchesMedia_ = fetches; }

    // ---- What the receiver does by itself
    /// Every connection to it is lost (with the error; none: closed cleanly).
    void dropConnection(const ErrorPtr& error);
    /// The receiver application ends.
    void stopApplication();
    /// A message on a namespace to every connected sender, as it stands.
    void sendMessage(const std::string& protocolNamespace, const std::string& text);
    void reportVolume(double level, bool muted);
    void setPlayerState(long playerState, long idleReason = 0);
    void setStreamPosition(double seconds) { position_ = seconds; }
    /// A MEDIA_STATUS to every connected sender.
    void reportStatus();

    // ---- What it was sent and holds
    const std::vector<CastReceivedMessage>& log() const { return log_; }
    void clearLog() { log_.clear(); }
    /// The JSON of the messages on the media namespace, of one type (empty: all).
    std::vector<Dictionary> mediaRequests(const std::string& type = {}) const;
    /// The types of every message, in order, over all namespaces.
    std::vector<std::string> messageTypes() const;
    bool isApplicationRunning() const { return !applicationID_.empty(); }
    const std::string& runningApplicationID() const { return applicationID_; }
    std::vector<long> queueItemIDs() const;
    std::vector<std::string> queueContentIDs() const;
    long currentItemID() const { return currentItemID_; }
    long repeatMode() const { return repeatMode_; }
    long playerState() const { return playerState_; }
    double volume() const { return volume_; }
    bool isMuted() const { return muted_; }
    /// Senders connected now.
    std::size_t connectedSenders() const;
    /// The media addresses it fetched, in order.
    const std::vector<std::string>& fetchedURLs() const { return fetched_; }

    // ---- From the kit
    void senderConnecting(const std::shared_ptr<CastDeviceManager>& sender);
    void senderDisconnecting(const CastDeviceManager* sender);
    void senderGone(const CastDeviceManager* sender);
    /// False when the message is refused (nothing was sent).
    bool receiveMessage(const std::shared_ptr<CastDeviceManager>& sender, const std::string& protocolNamespace,
                        const std::string& text);

private:
    friend class CastReceiverModel;
    using Sender = std::weak_ptr<CastDeviceManager>;
    explicit CastSimulatedReceiver(CastDevicePtr device);

    void reply(const Sender& sender, const std::string& protocolNamespace, const Dictionary& message);
    void toAllSenders(const std::string& protocolNamespace, const Dictionary& message);
    Dictionary receiverStatus(long requestID) const;
    Dictionary mediaStatus(long requestID) const;
    void receiverRequest(const Sender& sender, const Dictionary& message);
    void mediaRequest(const Sender& sender, const Dictionary& message);
    bool queueRequest(const Dictionary& message);
    void startLoad(const Sender& sender, long requestID, CastMediaInformationPtr media, bool autoplay, double position);
    void finishLoad(const Sender& sender, long requestID, const CastMediaInformationPtr& media, bool autoplay,
                    double position, bool fetched);
    void playItemAt(std::size_t index);
    CastQueueItemPtr withNewID(const CastQueueItemPtr& item);
    void invalidRequest(const Sender& sender, long requestID, const std::string& reason);

    CastDevicePtr device_;
    std::vector<Sender> senders_;
    std::vector<CastReceivedMessage> log_;
    std::vector<std::string> fetched_;
    std::shared_ptr<URLSession> session_;

    ErrorPtr connectFailure_;
    bool failLaunch_ = false;
    std::string launchFailure_;
    bool answersLaunch_ = true;
    long refusals_ = 0;
    long refused_ = 0;
    std::deque<Outcome> outcomes_;
    bool failNextLoad_ = false;
    bool fetchesMedia_ = true;

    std::string applicationID_;
    std::string applicationSession_;
    long applications_ = 0;
    double volume_ = 1;
    bool muted_ = false;

    long mediaSessionID_ = 0;
    long mediaSessions_ = 0;
    long playerState_ = 0;
    long idleReason_ = 0;
    double position_ = 0;
    long repeatMode_ = 1;  // REPEAT_OFF
    long currentItemID_ = 0;
    long nextItemID_ = 1;
    std::vector<CastQueueItemPtr> queue_;
    CastMediaInformationPtr media_;
};

}  // namespace pf
