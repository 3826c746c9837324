#pragma once

// The in-memory network of Cast receivers behind the kit. Tests add
// receivers, script them (CastSimulatedReceiver) and read what each was
// sent. Nothing a receiver does reaches the kit by itself: every callback
// (devices coming online, connections, answers, reports) waits in the
// model's queue until the test releases it onto the main run loop, so a
// test decides when answers arrive, also after later calls. Main thread only.

#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace pf {

class CastDevice;
class CastDeviceScanner;
class CastSimulatedReceiver;

class CastReceiverModel {
public:
    static CastReceiverModel& shared();

    /// A receiver on the network, online to every scan.
    std::shared_ptr<CastSimulatedReceiver> addReceiver(std::string friendlyName, std::string modelName);
    /// It goes offline; its connections are lost.
    void removeReceiver(const std::shared_ptr<CastSimulatedReceiver>& receiver);
    const std::vector<std::shared_ptr<CastSimulatedReceiver>>& receivers() const { return receivers_; }
    std::shared_ptr<CastSimulatedReceiver> receiverForDevice(const CastDevice& device) const;

    /// Callbacks waiting to be released.
    std::size_t pendingCount() const { return pending_.size(); }
    /// Posts the first `count` waiting callbacks to the main run loop, in
    /// order; they run when it next runs. Returns how many were posted.
    std::size_t release(std::size_t count = std::numeric_limits<std::size_t>::max());
    /// Receivers are fetching media (their answers are not waiting yet).
    bool hasFetchesInFlight() const { return fetches_ > 0; }

    /// Back to an empty network: receivers, scans and waiting callbacks
    /// dropped; callbacks already posted do nothing when they run.
    void reset();

    // ---- For the kit and the receivers
    void enqueue(std::function<void()> callback);
    void scannerStarted(const std::shared_ptr<CastDeviceScanner>& scanner);
    void scannerStopped(const CastDeviceScanner* scanner);
    void fetchStarted() { ++fetches_; }
    void fetchEnded() {
        if (fetches_ > 0) --fetches_;
    }

private:
    CastReceiverModel() = default;
    void announce(const std::shared_ptr<CastDevice>& device, bool online);

    std::vector<std::shared_ptr<CastSimulatedReceiver>> receivers_;
    std::vector<std::weak_ptr<CastDeviceScanner>> scanners_;
    std::deque<std::function<void()>> pending_;
    long generation_ = 0;
    long nextReceiver_ = 0;
    long fetches_ = 0;
};

}  // namespace pf
