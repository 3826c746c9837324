#pragma once

// Where the one song in the music player's play sequence stands, and the
// song waiting for the sequence to become idle. Main thread.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace pf {
class Timer;
class URLAsset;
}  // namespace pf
class ProxyManager;

class VLMusicPlayState final : public pf::Object {
public:
    ~VLMusicPlayState() override;

    std::shared_ptr<ProxyManager> proxyManager;
    /// The song in the sequence (none: idle); for proxied songs the remote URL.
    pf::URLPtr contentURL;
    std::optional<pf::Dictionary> currentItem;
    std::optional<std::string> itemPath;
    std::shared_ptr<pf::URLAsset> asset;
    pf::URLPtr contentURLPending;
    std::optional<pf::Dictionary> currentItemPending;
    std::optional<std::string> itemPathPending;
    std::shared_ptr<pf::Timer> timer;
    std::shared_ptr<pf::Timer> hideProgressAnimationTimer;
    long long retryOnErrorCount = 0;
    double lastActivityTime = 0;
    bool hasProtectedContent = false;
    bool shouldUseProxy = false;
    bool hasProtectedContentPending = false;
    bool getDurationPending = false;
    bool playing = false;
    bool cancelPending = false;
    bool itemIndexManuallyUpdated = false;

    bool isBusy() const { return hasProtectedContentPending || getDurationPending || playing; }
    std::string className() const override { return "VLMusicPlayState"; }
};
