#include "app/casting/VLStreamingManagerInstall.h"

#include "app/casting/VLStreamingManager.h"
#include "app/foundation/VLCastingServices.h"
#include "app/playback/VLStreamingServices.h"

namespace {

class VLStreamingManagerCastingServices final : public VLCastingServices {
public:
    explicit VLStreamingManagerCastingServices(std::shared_ptr<VLStreamingManager> m) : manager_(std::move(m)) {}
    bool isConnected() const override { return manager_->isConnected(); }
    long playState() const override { return manager_->playState(); }
    bool isStreamingMediaMusicContent() const override {
        const auto& info = manager_->streamingMediaInfo();
        return info && info->isStreamingMediaMusicContent();
    }
    bool isStreamingMediaVideoContent() const override {
        const auto& info = manager_->streamingMediaInfo();
        return info && info->isStreamingMediaVideoContent();
    }
    std::string getConnectedDeviceName() const override { return manager_->getConnectedDeviceName().value_or(""); }
    bool shoudDisplayStreamingButton() const override { return manager_->shoudDisplayStreamingButton(); }
    void startDiscovery() override { manager_->startDiscovery(); }
    void stopDiscovery() override { manager_->stopDiscovery(); }

private:
    std::shared_ptr<VLStreamingManager> manager_;
};

class VLStreamingManagerMusicServices final : public VLStreamingServices {
public:
    explicit VLStreamingManagerMusicServices(std::shared_ptr<VLStreamingManager> m) : manager_(std::move(m)) {}
    bool isConnected() const override { return manager_->isConnected(); }
    void streamSong(const pf::Dictionary& song, double startTime) override { manager_->streamSong(song, startTime); }
    // The receiver queue comes with the queue facade; until then nothing is queued.
    void enqueueItems(const std::vector<std::shared_ptr<VLBaseItem>>&, std::function<void()>,
                      std::function<void()> failure) override {
        if (failure) failure();
    }

private:
    std::shared_ptr<VLStreamingManager> manager_;
};

}  // namespace

void VLInstallStreamingManager() {
    pf::DiscoveryManager::setNetworkDiscoveryEnabled(true);
    auto manager = VLStreamingManager::sharedInstance();
    VLCastingServicesProvider::setCurrent(std::make_shared<VLStreamingManagerCastingServices>(manager));
    VLStreamingServicesProvider::setCurrent(std::make_shared<VLStreamingManagerMusicServices>(manager));
}

void VLUninstallStreamingManager() {
    VLCastingServicesProvider::setCurrent(nullptr);
    VLStreamingServicesProvider::setCurrent(nullptr);
    pf::DiscoveryManager::setNetworkDiscoveryEnabled(false);
}
