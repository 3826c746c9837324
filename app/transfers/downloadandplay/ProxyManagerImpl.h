#pragma once

// The download-and-play proxy: the files it handles (one per remote URL),
// its one worker thread, the loopback server the players read from, the
// send buffer all player requests share and the player manager. The public
// operations are called on the main thread and hand their work to the
// worker thread, which never waits for the main thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/netmanager/ProxyManager.h"
#include "app/transfers/downloadandplay/DownloadAndPlayFile.h"
#include "app/transfers/downloadandplay/HTTPServer.h"
#include "app/transfers/downloadandplay/OnTimerInfo.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"

class HTTPUploadRequest;
class PlayerManager;

/// The shared send buffer's size (and alignment).
inline constexpr std::size_t kProxyManagerSendBufferSize = 65536;
inline constexpr std::size_t kProxyManagerSendBufferAlignment = 4096;
/// The name every local file (and the leftover clean-up) goes by.
inline constexpr char kProxyFilePrefix[] = "ProxyFile_";

class ProxyManagerImpl : public ProxyManager,
                         public pf::Object,
                         public TCPServerDelegate,
                         public HTTPConnectionDelegate,
                         public std::enable_shared_from_this<ProxyManagerImpl> {
public:
    struct Options {
        /// The thread the proxy works on; none: the process's proxy worker thread.
        std::shared_ptr<pf::Thread> workerThread;
        /// Where the local files go; empty: the temporary folder.
        std::string downloadedDir;
        /// Makes the player manager; none: the proxy's own.
        std::function<std::shared_ptr<PlayerManager>(const std::shared_ptr<ProxyManagerImpl>&,
                                                     const std::shared_ptr<pf::Thread>&)>
            makePlayerManager;
        /// The path token the server asks for; none: the launch's (the one the local URLs carry).
        std::optional<std::string> serverPathToken;
        /// Bodies go from the local file to the player's socket in the kernel;
        /// off (or where the file cannot be sent so): through the shared send buffer.
        bool sendBodiesFromFile = true;
    };
    static std::shared_ptr<ProxyManagerImpl> create(Options options);
    ~ProxyManagerImpl() override;

    // ---- ProxyManager ----
    bool isWorking() const override;
    void prepareForBackgroundAndWaitUntilDone(bool wait) override;
    void initPlayerAndThread() override;
    void setPlayer(const std::shared_ptr<pf::MoviePlayerViewController>& moviePlayer,
                   const std::shared_ptr<pf::ViewController>& viewController,
                   const std::shared_ptr<pf::Player>& avplayer,
                   const std::shared_ptr<ProxyManagerCallback>& musicCallback,
                   const std::shared_ptr<pf::View>& parentView, bool showTimeoutAlerts) override;
    void addDownloadAndPlayURL(const pf::URLPtr& url, bool deleteAllOtherFiles, bool vorrel, bool playNow,
                               bool music) override;
    void stopDownloadAndPlayURL(const pf::URLPtr& url, bool stopAll) override;
    void deleteDownloadedFilesExceptForURL(const pf::URLPtr& url) override;
    void deleteDownloadedFileForURL(const pf::URLPtr& url) override;
    bool seenRecentActivity() const override;
    bool isRestartPending() const override;
    bool isIgnorePlayerDismissed() const override;
    void onApplicationWillResignActive() override;
    void onApplicationDidBecomeActive() override;
    void onApplicationWillTerminate() override;
    void onMemoryWarning() override {}
    void onMusicStatusChanged(long status, const pf::URLPtr& url) override;
    void onMusicPausedForURL(const pf::URLPtr& url) override;
    void onMusicResumedForURL(const pf::URLPtr& url) override;
    void onMusicSeekForURL(const pf::URLPtr& url) override;
    void onMusicPlayEndedForURL(const pf::URLPtr& url) override;
    void setDownloadCallback(const std::shared_ptr<ProxyManagerDownloadCallback>& callback, const pf::URLPtr& url,
                             long long size) override;
    void deleteAllDownloadAndPlayFilesFromTempFolder() override;
    void onTimer() override;

    // ---- the worker thread's side ----
    void addDownloadAndPlayOnThread(const DownloadAndPlayFilePtr& file);
    void stopDownloadAndPlayOnThread(const pf::URLPtr& url, bool stopAll, const pf::URLPtr& exceptForURL,
                                     bool deleteFile);
    void continueStopAfterPlayerStopped();
    void startPendingPlayIfStopFinished();
    void removeUnusedFiles();
    void startNextDownloadAfter(const DownloadAndPlayFilePtr& file);
    void onTimerOnWorkerThread(const OnTimerInfo& info);
    bool startHTTPServerOnPort(std::uint16_t port);
    void stopHTTPServer();

    void didMakeNewConnection(HTTPServer& server, const HTTPConnectionPtr& connection) override;
    bool implementsDidReceiveGetRequest() const override { return true; }
    bool didReceiveGetRequest(HTTPConnection& connection, const HTTPServerRequestPtr& request,
                              const pf::HTTPMessagePtr& message) override;

    /// Queues `block` on the worker thread (waiting when asked; at once from the thread itself).
    void performOnWorker(std::function<void()> block, bool wait) const;
    void performOnWorkerAfter(double delay, std::function<void()> block) const;
    bool isWorkerThread() const;
    const std::shared_ptr<pf::Thread>& workerThread() const { return workerThread_; }

    std::int64_t takeRequestOrdinal() { return nextDownloadRequestOrdinal_++; }
    std::int64_t takeFileOrdinal() { return nextDownloadAndPlayFileOrdinal_++; }
    bool notActive() const { return notActive_; }
    bool sendsBodiesFromFile() const { return options_.sendBodiesFromFile; }
    void setNotActive(bool notActive) { notActive_ = notActive; }
    int stopPendingCount() const { return stopPendingCount_; }
    const std::string& downloadedDir() const { return downloadedDir_; }
    const std::shared_ptr<HTTPServer>& httpServer() const { return httpServer_; }
    const std::shared_ptr<PlayerManager>& playerManager() const { return playerManager_; }
    /// The files, on the worker thread.
    const std::vector<DownloadAndPlayFilePtr>& downloadAndPlayFiles() const { return downloadAndPlayFiles_; }
    /// Whether the status timer runs (main thread).
    bool hasStatusTimer() const { return updateStatusTimer_ != nullptr; }

    // The shared send buffer.
    std::uint8_t* httpServerBuffer() const { return httpServerBuffer_; }
    HTTPUploadRequest* httpServerBufferBytesRemainForConnection = nullptr;
    std::int64_t httpServerBufferBytesStart = 0;
    std::int64_t httpServerBufferNumBytes = 0;

    /// Times a request took the buffer from another that still had bytes in it.
    std::int64_t httpServerBufferSteals = 0;
    /// The send buffer and the server, made when missing; false when either cannot be.
    bool setUpServerAndBuffer();

    /// The uncaught-exception handler's work: every file deleted, waiting (bounded) for the worker.
    void deleteEverythingForUncaughtException();

private:
    explicit ProxyManagerImpl(Options options);
    void finishAddDownloadAndPlayURL(const DownloadAndPlayFilePtr& file);
    bool allocateSendBuffer();
    void freeSendBuffer();
    std::vector<DownloadAndPlayFilePtr> filesForURL(const pf::URLPtr& url) const;
    void stopStatusTimerOnMain();

    std::int64_t nextDownloadAndPlayFileOrdinal_ = 0;
    std::int64_t nextDownloadRequestOrdinal_ = 0;
    bool notActive_ = false;
    int stopPendingCount_ = 0;
    std::uint8_t* httpServerBuffer_ = nullptr;
    std::vector<DownloadAndPlayFilePtr> downloadAndPlayFiles_;
    mutable std::mutex filesLock_;  // the list, changed on the worker thread, looked up from the main thread
    std::shared_ptr<PlayerManager> playerManager_;
    std::string downloadedDir_;
    std::shared_ptr<HTTPServer> httpServer_;
    std::shared_ptr<pf::Timer> updateStatusTimer_;
    std::shared_ptr<pf::Thread> workerThread_;
    bool ownThread_ = false;
    Options options_;
};

/// The application's proxy (installed through VLNetManager::setProxyManagerFactory).
std::shared_ptr<ProxyManagerImpl> createProxyManager();
