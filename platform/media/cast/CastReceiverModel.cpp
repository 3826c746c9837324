#include "platform/media/cast/CastReceiverModel.h"

#include <algorithm>

#include "platform/foundation/Error.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/cast/CastConstants.h"
#include "platform/media/cast/CastDevice.h"
#include "platform/media/cast/CastDeviceScanner.h"
#include "platform/media/cast/CastSimulatedReceiver.h"

namespace pf {

CastReceiverModel& CastReceiverModel::shared() {
    static CastReceiverModel model;
    return model;
}

std::shared_ptr<CastSimulatedReceiver> CastReceiverModel::addReceiver(std::string friendlyName, std::string modelName) {
    ++nextReceiver_;
    auto device = std::make_shared<CastDevice>(pf::format("receiver-%ld", nextReceiver_), std::move(friendlyName),
                                               std::move(modelName), "127.0.0.1");
    auto receiver = std::shared_ptr<CastSimulatedReceiver>(new CastSimulatedReceiver(device));
    receivers_.push_back(receiver);
    announce(device, true);
    return receiver;
}

void CastReceiverModel::removeReceiver(const std::shared_ptr<CastSimulatedReceiver>& receiver) {
    auto it = std::find(receivers_.begin(), receivers_.end(), receiver);
    if (it == receivers_.end()) return;
    receivers_.erase(it);
    receiver->dropConnection(
        Error::withDescription(kCastErrorDomain, kCastErrorCodeNetworkError, "receiver went away"));
    announce(receiver->device(), false);
}

std::shared_ptr<CastSimulatedReceiver> CastReceiverModel::receiverForDevice(const CastDevice& device) const {
    for (const auto& receiver : receivers_)
        if (receiver->device()->isEqual(device)) return receiver;
    return nullptr;
}

void CastReceiverModel::announce(const std::shared_ptr<CastDevice>& device, bool online) {
    for (const auto& weak : scanners_) {
        enqueue([weak, device, online] {
            auto scanner = weak.lock();
            if (!scanner) return;
            if (online)
                scanner->deviceCameOnline(device);
            else
                scanner->deviceWentOffline(device);
        });
    }
}

void CastReceiverModel::scannerStarted(const std::shared_ptr<CastDeviceScanner>& scanner) {
    std::erase_if(scanners_, [](const std::weak_ptr<CastDeviceScanner>& w) { return w.expired(); });
    scanners_.push_back(scanner);
    std::weak_ptr<CastDeviceScanner> weak = scanner;
    for (const auto& receiver : receivers_) {
        auto device = receiver->device();
        enqueue([weak, device] {
            if (auto s = weak.lock()) s->deviceCameOnline(device);
        });
    }
}

void CastReceiverModel::scannerStopped(const CastDeviceScanner* scanner) {
    std::erase_if(scanners_, [scanner](const std::weak_ptr<CastDeviceScanner>& w) {
        auto s = w.lock();
        return !s || s.get() == scanner;
    });
}

void CastReceiverModel::enqueue(std::function<void()> callback) {
    pending_.push_back(std::move(callback));
}

std::size_t CastReceiverModel::release(std::size_t count) {
    std::size_t posted = 0;
    const long generation = generation_;
    while (posted < count && !pending_.empty()) {
        auto callback = std::move(pending_.front());
        pending_.pop_front();
        RunLoop::main().perform([this, generation, callback = std::move(callback)] {
            if (generation == generation_) callback();
        });
        ++posted;
    }
    return posted;
}

void CastReceiverModel::reset() {
    ++generation_;
    pending_.clear();
    scanners_.clear();
    auto receivers = std::move(receivers_);
    receivers_.clear();
    fetches_ = 0;
}

}  // namespace pf
