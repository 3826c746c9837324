#include "app/casting/VLStreamingManagerInstall.h"

#include "app/casting/VLStreamingManager.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLCastingServices.h"
#include "app/playback/VLStreamingServices.h"

namespace {

VLStreamingManager::QueueFailure withoutError(std::function<void()> failure) {
    return [failure = std::move(failure)](const pf::ErrorPtr&) {
        if (failure) failure();
    };
}

class VLStreamingManagerCastingServices final : public VLCastingServices {
public:
    explicit VLStreamingManagerCastingServices(std::shared_ptr<VLStreamingManager> m) : manager_(std::move(m)) {}
    bool isConnected() const override { return manager_->isConnected(); }
    bool hasQueueCapabilities() const override { return manager_->hasQueueCapabilities(); }
    bool hasQueueInfoCapabilities() const override { return manager_->hasQueueInfoCapabilities(); }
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
    bool isStreamingContent() const override { return manager_->isStreamingContent(); }
    void pauseCastMedia(bool pause) override { manager_->pauseCastMedia(pause); }

private:
    std::shared_ptr<VLStreamingManager> manager_;
};

class VLStreamingManagerMusicServices final : public VLStreamingServices {
public:
    explicit VLStreamingManagerMusicServices(std::shared_ptr<VLStreamingManager> m) : manager_(std::move(m)) {}
    bool isConnected() const override { return manager_->isConnected(); }
    void streamSong(const pf::Dictionary& song, double startTime) override { manager_->streamSong(song, startTime); }
    void enqueueItems(const std::vector<std::shared_ptr<VLBaseItem>>& items, std::function<void()> success,
                      std::function<void()> failure) override {
        manager_->enqueueItems(items, std::move(success), withoutError(std::move(failure)));
    }
    bool hasQueueCapabilities() const override { return manager_->hasQueueCapabilities(); }
    void playItems(const std::vector<std::shared_ptr<VLBaseItem>>& items, long index, std::function<void()> success,
                   std::function<void()> failure) override {
        manager_->playItems(items, index < 0 ? 0 : static_cast<unsigned long long>(index), std::move(success),
                            withoutError(std::move(failure)));
    }
    void streamVideo(const std::shared_ptr<VLBaseItem>& video) override {
        if (auto v = std::dynamic_pointer_cast<VLVideoItem>(video)) manager_->streamVideo(v);
    }
    void streamPhoto(const std::shared_ptr<VLBaseItem>& photo) override { manager_->streamPhoto(photo); }
    unsigned long long maxQueueLength() const override { return manager_->maxQueueLength(); }
    void disconnectFromDevice() override { manager_->disconnectFromDevice(); }
    void displayDisconnectedToastNotification() override { manager_->displayDisconnectedToastNotification(); }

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
