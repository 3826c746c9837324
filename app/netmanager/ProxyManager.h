#pragma once

// The download-and-play proxy as the players see it: the manager the network
// manager makes (getProxyManagerOrCreate) and the two call-back protocols of
// the music engine. The proxy itself belongs to the download-and-play
// transfers, which install the factory at launch.

#include <cstdint>
#include <memory>

#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/URL.h"

namespace pf {
class MoviePlayerViewController;
class Player;
class View;
class ViewController;
}  // namespace pf

/// What the proxy's player manager tells the music engine (main queue).
class ProxyManagerCallback {
public:
    virtual ~ProxyManagerCallback() = default;
    /// Play the song at the proxy's local URL; `contentLength` -1: unknown.
    virtual void playMediaAtURL(const pf::URLPtr& url, long long contentLength) = 0;
    /// The song's download stalled for too long (once per play).
    virtual void onDownloadTimeout() = 0;
};

/// Told once enough of a document's start is on the phone (main queue).
class ProxyManagerDownloadCallback {
public:
    virtual ~ProxyManagerDownloadCallback() = default;
    virtual void downloadedSize(long long size, const pf::URLPtr& url) = 0;
};

class ProxyManager : public VLMovieProxy {
public:
    virtual void initPlayerAndThread() = 0;
    virtual void setPlayer(const std::shared_ptr<pf::MoviePlayerViewController>& moviePlayer,
                           const std::shared_ptr<pf::ViewController>& viewController,
                           const std::shared_ptr<pf::Player>& avplayer,
                           const std::shared_ptr<ProxyManagerCallback>& musicCallback,
                           const std::shared_ptr<pf::View>& parentView, bool showTimeoutAlerts) = 0;
    virtual void addDownloadAndPlayURL(const pf::URLPtr& url, bool deleteAllOtherFiles, bool vorrel, bool playNow,
                                       bool music) = 0;
    virtual void stopDownloadAndPlayURL(const pf::URLPtr& url, bool stopAll) = 0;
    /// Waits for the proxy's thread.
    virtual void deleteDownloadedFilesExceptForURL(const pf::URLPtr& url) = 0;
    virtual void deleteDownloadedFileForURL(const pf::URLPtr& url) = 0;
    virtual bool seenRecentActivity() const = 0;
    virtual bool isRestartPending() const = 0;
    virtual bool isIgnorePlayerDismissed() const = 0;
    virtual void onApplicationWillResignActive() = 0;
    virtual void onApplicationDidBecomeActive() = 0;
    virtual void onApplicationWillTerminate() = 0;
    virtual void onMemoryWarning() = 0;
    /// `status`: the audio item's status (0 unknown, 1 ready, 2 failed).
    virtual void onMusicStatusChanged(long status, const pf::URLPtr& url) = 0;
    virtual void onMusicPausedForURL(const pf::URLPtr& url) = 0;
    virtual void onMusicResumedForURL(const pf::URLPtr& url) = 0;
    virtual void onMusicSeekForURL(const pf::URLPtr& url) = 0;
    virtual void onMusicPlayEndedForURL(const pf::URLPtr& url) = 0;
    /// `callback` must not be null.
    virtual void setDownloadCallback(const std::shared_ptr<ProxyManagerDownloadCallback>& callback,
                                     const pf::URLPtr& url, long long size) = 0;
    virtual void deleteAllDownloadAndPlayFilesFromTempFolder() = 0;
    virtual void onTimer() = 0;
};
