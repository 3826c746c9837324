/*
 * Runs the proxy that lets a player read a file while it is still downloading. Callers add and
 * stop addresses on the main thread; each request becomes a job on one worker thread, which owns
 * the file list, the local HTTP server and the send buffer. Stopping goes from worker to main
 * thread and back, so that the player is closed before its file is stopped, and pending starts
 * wait until no stop is under way. A one-second timer on the main thread copies the player's state
 * and hands it to the files on the worker.
 */
#include "app/transfers/downloadandplay/ProxyManagerImpl.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>

#include "app/foundation/VLFileLog.h"
#include "app/transfers/downloadandplay/DownloadAndPlayServices.h"
#include "app/transfers/downloadandplay/PlayerManager.h"
#include "app/transfers/streamingproxy/VLTCPServer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PosixFile.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/UncaughtExceptionHandler.h"

namespace {

// The worker runs its loop in slices of this length.
constexpr double kProxyWorkerSlice = 2.0;
// The uncaught-exception handler waits no longer than this for the worker.
constexpr double kProxyExceptionWait = 2.0;
// Movie time left above which the device's own download-and-play mode is turned on.
constexpr double kProxyEnableDeviceModeAbove = 180.0;

// Guards the worker thread pointer, the current manager and the saved exception handler. It is
// held just for short copies and updates, never while waiting for another thread.
std::mutex s_proxyStaticsLock;
std::shared_ptr<pf::Thread> s_ProxyManagerWorkThread;
// The manager created last. It is weak so that the exception handler can find the manager without
// prolonging its life.
std::weak_ptr<ProxyManagerImpl> s_ProxyManager;
std::atomic<bool> s_continueProxyManagerWorkThread{false};
pf::UncaughtExceptionHandler s_origExHandler = nullptr;
// Keeps the handler from being installed twice: a second installation would save our own handler
// as the previous one, and it would then call itself.
bool s_exHandlerInstalled = false;
// Set once the process exits: the worker and the sockets' own thread may be gone by then.
std::atomic<bool> s_processExiting{false};

void proxyManagerLog(std::string_view method, pf::FormatString format, const auto&... args) {
    VLFileLogFrom("ProxyManagerImpl", method, VLLogLevelDebug, VLLogContextNet, format, args...);
}

// The body of the shared worker thread. The port source gives the loop something to wait on while
// no job is queued, and the flag is read again after each slice, so clearing it takes effect
// within about 2 seconds plus the job then running.
void proxyManagerWorkThread() {
    auto& loop = pf::RunLoop::current();
    auto source = pf::RunLoopSource::port();
    loop.addSource(source, pf::RunLoop::kDefaultMode);
    while (s_continueProxyManagerWorkThread.load()) {
        loop.runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(kProxyWorkerSlice));
    }
    loop.removeSource(source, pf::RunLoop::kDefaultMode);
}

// Starts the worker on first use and returns the same thread afterwards, so managers that were
// given no thread of their own share one. The lock keeps two first callers from starting two
// threads.
std::shared_ptr<pf::Thread> proxyWorkerThreadOrStart() {
    std::lock_guard lock(s_proxyStaticsLock);
    if (!s_ProxyManagerWorkThread) {
        // Registered after the singletons that keep a manager, so it runs before their destructors.
        std::atexit([] { s_processExiting = true; });
        // Must be set before the thread starts, or the loop could find the flag false and end at
        // once.
        s_continueProxyManagerWorkThread = true;
        s_ProxyManagerWorkThread = pf::Thread::create(proxyManagerWorkThread);
        s_ProxyManagerWorkThread->setName("Download and play");
        s_ProxyManagerWorkThread->start();
    }
    return s_ProxyManagerWorkThread;
}

// Runs when the process is about to die. The statics are copied under the lock, which is released
// before the clean-up, because the clean-up waits for the worker and the worker takes the same
// lock when it adds a file. The previous handler comes after our clean-up, and the process aborts
// even if that handler returns.
void uncaughtExceptionHandler() {
    std::shared_ptr<ProxyManagerImpl> manager;
    pf::UncaughtExceptionHandler previous = nullptr;
    {
        std::lock_guard lock(s_proxyStaticsLock);
        manager = s_ProxyManager.lock();
        previous = s_origExHandler;
    }
    if (manager) manager->deleteEverythingForUncaughtException();
    if (previous) previous();
    std::abort();
}

// Compares the full address text. A null address equals nothing, not even another null.
bool proxySameURL(const pf::URLPtr& a, const pf::URLPtr& b) {
    return a && b && a->absoluteString() == b->absoluteString();
}

}  // namespace

std::shared_ptr<ProxyManagerImpl> createProxyManager() {
    return ProxyManagerImpl::create({});
}

ProxyManagerImpl::ProxyManagerImpl(Options options)
    : downloadedDir_(options.downloadedDir), options_(std::move(options)) {
    workerThread_ = options_.workerThread;
    if (downloadedDir_.empty()) downloadedDir_ = pf::FileManager::defaultManager()->temporaryDirectory()->path();
    downloadAndPlayFiles_.reserve(10);
}

// Managers must come from here, since the methods use shared_from_this, which needs an owning
// shared pointer. The newest manager replaces the earlier one as the one the exception handler
// cleans up.
std::shared_ptr<ProxyManagerImpl> ProxyManagerImpl::create(Options options) {
    std::shared_ptr<ProxyManagerImpl> m(new ProxyManagerImpl(std::move(options)));
    std::lock_guard lock(s_proxyStaticsLock);
    s_ProxyManager = m;
    return m;
}

// Moves the files and the server out of the members first, then tears them down on the worker. At
// process exit with the shared worker they are leaked on purpose, since destroying them here would
// run their destructors on the wrong thread.
ProxyManagerImpl::~ProxyManagerImpl() {
    // The files, their requests and the server live on the worker thread and go there.
    std::vector<DownloadAndPlayFilePtr> files;
    {
        std::lock_guard lock(filesLock_);
        files.swap(downloadAndPlayFiles_);
    }
    auto server = std::move(httpServer_);
    if (s_processExiting.load() && ownThread_) {
        // The process ends: nothing waits for a worker that may be gone; the system takes it all back.
        new std::vector<DownloadAndPlayFilePtr>(std::move(files));
        new std::shared_ptr<HTTPServer>(std::move(server));
        return;
    }
    // Captures locals by reference, so the call below has to wait for it. The server stops before
    // the files are detached, and both are released inside the job so that their destructors run
    // on the worker.
    auto work = [&files, &server] {
        if (server) server->stop();
        for (const auto& f : files) f->detachFromManager();
        files.clear();
        server.reset();
    };
    if (workerThread_) {
        workerThread_->perform(work, true);
    } else {
        work();
    }
    if (updateStatusTimer_) updateStatusTimer_->invalidate();
    updateStatusTimer_.reset();
    freeSendBuffer();
    downloadAndPlayFiles_.clear();
    playerManager_.reset();
    std::lock_guard lock(s_proxyStaticsLock);
    // This manager's own entry has expired by now. If a newer manager has been registered
    // meanwhile, the entry is still live and must stay.
    if (s_ProxyManager.expired()) s_ProxyManager.reset();
}

// ---- threads ----

void ProxyManagerImpl::performOnWorker(std::function<void()> block, bool wait) const {
    // Without a worker the block is dropped, even when the caller asked to wait. With wait set,
    // the call returns after the block has run, which is what lets callers capture locals by
    // reference.
    if (!workerThread_) return;
    workerThread_->perform(std::move(block), wait);
}

void ProxyManagerImpl::performOnWorkerAfter(double delay, std::function<void()> block) const {
    if (!workerThread_) return;
    workerThread_->runLoop().after(delay, this, std::move(block));
}

bool ProxyManagerImpl::isWorkerThread() const {
    return workerThread_ && workerThread_->runLoop().isCurrent();
}

// Can be called repeatedly; it creates just what is absent. The thread comes first because the
// player manager is built with it. ownThread_ marks the process-wide worker, as opposed to one
// passed in the options, and the destructor relies on that difference at exit.
void ProxyManagerImpl::initPlayerAndThread() {
    if (!workerThread_) {
        workerThread_ = proxyWorkerThreadOrStart();
        ownThread_ = true;
    }
    if (!playerManager_) {
        playerManager_ = options_.makePlayerManager ? options_.makePlayerManager(shared_from_this(), workerThread_)
                                                    : PlayerManager::create(shared_from_this(), workerThread_);
    }
}

void ProxyManagerImpl::setPlayer(const std::shared_ptr<pf::MoviePlayerViewController>& moviePlayer,
                                 const std::shared_ptr<pf::ViewController>& viewController,
                                 const std::shared_ptr<pf::Player>& avplayer,
                                 const std::shared_ptr<ProxyManagerCallback>& musicCallback,
                                 const std::shared_ptr<pf::View>& parentView, bool showTimeoutAlerts) {
    initPlayerAndThread();
    playerManager_->setPlayer(moviePlayer, viewController, avplayer, musicCallback, parentView, showTimeoutAlerts);
}

// ---- adding ----

void ProxyManagerImpl::addDownloadAndPlayURL(const pf::URLPtr& url, bool deleteAllOtherFiles, bool vorrel, bool playNow,
                                             bool music) {
    if (!url) return;
    initPlayerAndThread();
    // Waits until the old files are marked, so the new file, which joins the list later, cannot be
    // caught by this stop. The stop itself is still under way on return: stopPendingCount_ is 1,
    // and the new file stays pending until it drops to 0.
    if (deleteAllOtherFiles) deleteDownloadedFilesExceptForURL(url);
    auto file = DownloadAndPlayFile::create(shared_from_this());
    file->remoteURLOriginal = url;
    file->remoteURLCurrent = url;
    file->playNow = playNow;
    file->vorrel = vorrel;
    file->music = music;
    file->stopPending = false;
    file->startDownloadAndPlayPending = true;
    file->startPlayWithoutProxyPending = false;
    file->startPlayCalled = false;
    file->lastRestartTime = 0;
    finishAddDownloadAndPlayURL(file);
}

// Queues the file for the worker and makes sure the timer runs. Both closures hold the manager
// weakly, so neither a queued job nor the repeating timer keeps it alive.
void ProxyManagerImpl::finishAddDownloadAndPlayURL(const DownloadAndPlayFilePtr& file) {
    std::weak_ptr<ProxyManagerImpl> weak = shared_from_this();
    performOnWorker(
        [weak, file] {
            if (auto self = weak.lock()) self->addDownloadAndPlayOnThread(file);
        },
        false);
    if (!updateStatusTimer_) {
        updateStatusTimer_ = pf::Timer::scheduledTimer(1.0, true, [weak](pf::Timer&) {
            if (auto self = weak.lock()) self->onTimer();
        });
    }
}

// One buffer serves the whole manager and is kept until freeSendBuffer. Returns true at once if it
// already exists, false if the allocation fails.
bool ProxyManagerImpl::allocateSendBuffer() {
    if (httpServerBuffer_) return true;
    httpServerBuffer_ =
        static_cast<std::uint8_t*>(std::aligned_alloc(kProxyManagerSendBufferAlignment, kProxyManagerSendBufferSize));
    return httpServerBuffer_ != nullptr;
}

// Port 0 lets the system pick a free port. A running server and an existing buffer are reused, and
// whichever failed before is tried again with the next file.
bool ProxyManagerImpl::setUpServerAndBuffer() {
    allocateSendBuffer();
    if (!httpServer_) startHTTPServerOnPort(0);
    return httpServerBuffer_ && httpServer_;
}

// Also clears the fields that describe the buffer's contents, so that nothing refers to freed
// memory. Calling it twice is harmless, and the next added file allocates the buffer anew.
void ProxyManagerImpl::freeSendBuffer() {
    std::free(httpServerBuffer_);
    httpServerBuffer_ = nullptr;
    httpServerBufferBytesRemainForConnection = nullptr;
    httpServerBufferBytesStart = httpServerBufferNumBytes = 0;
}

void ProxyManagerImpl::addDownloadAndPlayOnThread(const DownloadAndPlayFilePtr& file) {
    {
        std::lock_guard lock(s_proxyStaticsLock);
        if (!s_exHandlerInstalled) {
            s_exHandlerInstalled = true;
            s_origExHandler = pf::getUncaughtExceptionHandler();
            pf::setUncaughtExceptionHandler(uncaughtExceptionHandler);
        }
    }
    // In this fallback the file never enters the list, so later stops, timer ticks and music
    // events do not reach it.
    if (!setUpServerAndBuffer()) {
        proxyManagerLog("addDownloadAndPlayOnThread", "No proxy: playing the remote URL");
        file->startPlayWithProxy(false);
        return;
    }
    DownloadAndPlayFilePtr existing;
    for (const auto& f : downloadAndPlayFiles_) {
        if (!proxySameURL(f->remoteURLOriginal, file->remoteURLOriginal)) continue;
        // An entry about to be deleted cannot be reused, so the same address gets a fresh entry
        // beside the dying one.
        if ((f->stopPending && f->stopPendingWithDelete) || f->removePending) continue;
        existing = f;
    }
    // A known address keeps its entry, with its download state, and takes over just the new
    // request's wishes; the new object is dropped.
    if (existing) {
        existing->playNow = file->playNow;
        existing->vorrel = file->vorrel;
        existing->music = file->music;
        existing->startDownloadAndPlayPending = file->startDownloadAndPlayPending;
    } else {
        file->resetStats();
        // Outside the destructor the list changes on the worker alone, so the worker reads it
        // without the lock. Changes need the lock because filesForURL reads the list from other
        // threads.
        std::lock_guard lock(filesLock_);
        downloadAndPlayFiles_.push_back(file);
    }
    startPendingPlayIfStopFinished();
}

// Starts whatever is waiting, but does nothing while a stop is in progress; the last stop to
// finish calls it again. It works on a copy of the list, so a start that alters the list cannot
// disturb the loops.
void ProxyManagerImpl::startPendingPlayIfStopFinished() {
    if (stopPendingCount_ != 0) return;
    auto files = downloadAndPlayFiles_;
    int downloading = 0;
    for (const auto& f : files) {
        if (f->startPlayWithoutProxyPending) {
            f->startPlayWithoutProxyPending = false;
            f->startPlayWithProxy(false);
            f->removePending = true;
        }
    }
    for (const auto& f : files) {
        if (f->downloadStatus != kDownloadAndPlayStopped && f->downloadStatus != kDownloadAndPlayFinished &&
            !f->everythingDownloaded)
            ++downloading;
    }
    // A file starts if it is to play now or if nothing is downloading. With three waiting files,
    // none marked playNow, and no download running, the first starts and raises the count to 1,
    // and the other two stay pending. A playNow file starts whatever the count.
    for (const auto& f : files) {
        if (!f->startDownloadAndPlayPending || (downloading != 0 && !f->playNow)) continue;
        f->startDownloadAndPlayPending = false;
        f->startDownloadAndPlay();
        ++downloading;
    }
    removeUnusedFiles();
}

// A file marked for removal stays listed while it has download or upload requests. The mark
// remains, so a later call tries again.
void ProxyManagerImpl::removeUnusedFiles() {
    std::vector<DownloadAndPlayFilePtr> gone;
    {
        std::lock_guard lock(filesLock_);
        std::erase_if(downloadAndPlayFiles_, [&](const DownloadAndPlayFilePtr& f) {
            const bool unused = f->removePending && f->downloadRequests.empty() && f->uploadRequests.empty();
            if (unused) gone.push_back(f);
            return unused;
        });
    }
    // Destroyed outside the lock.
    gone.clear();
}

// ---- stopping ----

void ProxyManagerImpl::stopDownloadAndPlayURL(const pf::URLPtr& url, bool stopAll) {
    if (playerManager_) playerManager_->dismissTimeoutAlertOnMainThread();
    // No worker means that no file was ever added, so there is nothing to stop.
    if (!workerThread_) return;
    std::weak_ptr<ProxyManagerImpl> weak = shared_from_this();
    performOnWorker(
        [weak, url, stopAll] {
            if (auto self = weak.lock())
                self->stopDownloadAndPlayOnThread(stopAll ? nullptr : url, stopAll, nullptr, false);
        },
        false);
}

// Waits just until the files are marked. Closing the player and deleting the files happen
// afterwards, through the main queue and the worker.
void ProxyManagerImpl::deleteDownloadedFilesExceptForURL(const pf::URLPtr& url) {
    if (!workerThread_) return;
    std::weak_ptr<ProxyManagerImpl> weak = shared_from_this();
    performOnWorker(
        [weak, url] {
            if (auto self = weak.lock()) self->stopDownloadAndPlayOnThread(nullptr, true, url, true);
        },
        true);
}

void ProxyManagerImpl::deleteDownloadedFileForURL(const pf::URLPtr& url) {
    if (!workerThread_ || !url) return;
    std::weak_ptr<ProxyManagerImpl> weak = shared_from_this();
    performOnWorker(
        [weak, url] {
            if (auto self = weak.lock()) self->stopDownloadAndPlayOnThread(url, false, nullptr, true);
        },
        false);
}

// First step of a stop, on the worker: it marks the files, then sends the closing of the player to
// the main thread, which queues continueStopAfterPlayerStopped here. Each call adds one to
// stopPendingCount_ and its continuation takes one off, so the two must stay paired.
void ProxyManagerImpl::stopDownloadAndPlayOnThread(const pf::URLPtr& url, bool stopAll, const pf::URLPtr& exceptForURL,
                                                   bool deleteFile) {
    ++stopPendingCount_;
    for (const auto& f : downloadAndPlayFiles_) {
        bool selected = stopAll || (url && proxySameURL(f->remoteURLOriginal, url));
        // The spared file is recognised by its path alone, whereas the file to stop is matched by
        // its full address.
        if (selected && exceptForURL && f->remoteURLOriginal &&
            f->remoteURLOriginal->relativePath() == exceptForURL->relativePath())
            selected = false;
        if (!selected) continue;
        f->stopPending = true;
        // Set but never cleared here, so a plain stop that follows a delete request does not
        // cancel the deletion.
        if (deleteFile) f->stopPendingWithDelete = true;
    }
    std::weak_ptr<ProxyManagerImpl> weak = shared_from_this();
    auto pm = playerManager_;
    // The player manager is held strongly, so the player is closed even if this manager is gone by
    // then. The continuation needs the manager and is skipped without it.
    pf::DispatchQueue::main().async([weak, pm] {
        if (pm) pm->closePlayerOnMainThread();
        if (auto self = weak.lock()) {
            self->performOnWorker(
                [weak] {
                    if (auto s = weak.lock()) s->continueStopAfterPlayerStopped();
                },
                false);
        }
    });
}

// Second step of a stop, on the worker, after the player has closed. It handles every marked file,
// whichever call marked it. With two overlapping stops the count is 2: the first continuation
// stops all the marked files and leaves 1, the second finds none marked, reaches 0 and starts the
// pending files.
void ProxyManagerImpl::continueStopAfterPlayerStopped() {
    auto files = downloadAndPlayFiles_;
    for (const auto& f : files) {
        if (!f->stopPending) continue;
        const bool withDelete = f->stopPendingWithDelete;
        // A file still waiting to play without the proxy is left in the list, because
        // startPendingPlayIfStopFinished has to start it first and then marks it for removal
        // itself.
        if (withDelete && !f->startPlayWithoutProxyPending) f->removePending = true;
        f->stopDownloadAndPlayWithDelete(withDelete);
        f->stopPending = f->stopPendingWithDelete = false;
    }
    bool working = false;
    for (const auto& f : downloadAndPlayFiles_) {
        if (f->downloadStatus != kDownloadAndPlayStopped || f->startDownloadAndPlayPending ||
            f->startPlayWithoutProxyPending)
            working = true;
    }
    // Files with a pending start count as working, so the buffer is not freed just before they
    // need it. The timer belongs to the main thread and is stopped there.
    if (!working) {
        freeSendBuffer();
        std::weak_ptr<ProxyManagerImpl> weak = shared_from_this();
        pf::DispatchQueue::main().async([weak] {
            if (auto self = weak.lock()) self->stopStatusTimerOnMain();
        });
    }
    if (--stopPendingCount_ == 0) startPendingPlayIfStopFinished();
}

void ProxyManagerImpl::stopStatusTimerOnMain() {
    if (!updateStatusTimer_) return;
    // A file added meanwhile keeps the timer.
    updateStatusTimer_->invalidate();
    updateStatusTimer_.reset();
    bool working = false;
    // Asks the worker again, because a file may have been added after it found nothing to do.
    // finishAddDownloadAndPlayURL would have seen the old timer and created none, leaving that
    // file without ticks. Waiting here also makes the reference to the local flag valid.
    performOnWorker(
        [&] {
            for (const auto& f : downloadAndPlayFiles_) {
                if (f->downloadStatus != kDownloadAndPlayStopped || f->startDownloadAndPlayPending) working = true;
            }
        },
        true);
    if (working) {
        std::weak_ptr<ProxyManagerImpl> weak = shared_from_this();
        updateStatusTimer_ = pf::Timer::scheduledTimer(1.0, true, [weak](pf::Timer&) {
            if (auto self = weak.lock()) self->onTimer();
        });
    }
}

// ---- questions and events ----

bool ProxyManagerImpl::isWorking() const {
    // Blocks the caller until the worker has answered, so a long job on the worker delays it.
    // Without a worker the answer is false.
    if (!workerThread_) return false;
    bool answer = false;
    performOnWorker(
        [&] {
            for (const auto& f : downloadAndPlayFiles_) {
                if (f->isWorking()) {
                    answer = true;
                    break;
                }
            }
        },
        true);
    return answer;
}

bool ProxyManagerImpl::seenRecentActivity() const {
    if (!workerThread_) return false;
    bool answer = false;
    performOnWorker(
        [&] {
            for (const auto& f : downloadAndPlayFiles_) {
                if (f->seenRecentActivity) {
                    answer = true;
                    break;
                }
            }
        },
        true);
    return answer;
}

bool ProxyManagerImpl::isRestartPending() const {
    return playerManager_ && playerManager_->restartPending();
}

bool ProxyManagerImpl::isIgnorePlayerDismissed() const {
    return playerManager_ && playerManager_->ignorePlayerDismissed();
}

void ProxyManagerImpl::prepareForBackgroundAndWaitUntilDone(bool wait) {
    // Music goes on playing in the background, so nothing is paused or prepared for it. Otherwise
    // the player is paused before the files are told.
    if (!workerThread_ || (playerManager_ && playerManager_->currentlyPlayingMusic())) return;
    if (playerManager_) playerManager_->pausePlayerOnMainThread();
    std::weak_ptr<ProxyManagerImpl> weak = shared_from_this();
    performOnWorker(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            // Loops over a copy, so a file that changes the list during its call cannot invalidate
            // the iteration.
            for (const auto& f : std::vector<DownloadAndPlayFilePtr>(self->downloadAndPlayFiles_))
                f->prepareForBackgroundOnThread();
        },
        wait);
}

void ProxyManagerImpl::onApplicationWillResignActive() {
    std::weak_ptr<ProxyManagerImpl> weak = shared_from_this();
    performOnWorker(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            for (const auto& f : std::vector<DownloadAndPlayFilePtr>(self->downloadAndPlayFiles_))
                f->onApplicationWillResignActiveOnThread();
        },
        false);
}

void ProxyManagerImpl::onApplicationDidBecomeActive() {
    std::weak_ptr<ProxyManagerImpl> weak = shared_from_this();
    performOnWorker(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            for (const auto& f : std::vector<DownloadAndPlayFilePtr>(self->downloadAndPlayFiles_))
                f->onApplicationDidBecomeActiveOnThread();
        },
        false);
}

// Queued without waiting, so this returns possibly before the files have reacted.
void ProxyManagerImpl::onApplicationWillTerminate() {
    std::weak_ptr<ProxyManagerImpl> weak = shared_from_this();
    performOnWorker(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            for (const auto& f : std::vector<DownloadAndPlayFilePtr>(self->downloadAndPlayFiles_))
                f->onApplicationWillTerminate();
        },
        false);
}

// Can be called from any thread thanks to the lock. The strong references keep the files alive for
// the jobs the callers queue, even if a file leaves the list meanwhile. The result can hold
// several files for one address, such as one being removed and its successor.
std::vector<DownloadAndPlayFilePtr> ProxyManagerImpl::filesForURL(const pf::URLPtr& url) const {
    std::vector<DownloadAndPlayFilePtr> out;
    std::lock_guard lock(filesLock_);
    for (const auto& f : downloadAndPlayFiles_) {
        if (proxySameURL(f->remoteURLOriginal, url)) out.push_back(f);
    }
    return out;
}

void ProxyManagerImpl::onMusicStatusChanged(long status, const pf::URLPtr& url) {
    if (playerManager_) playerManager_->onMusicStatusChanged(status, url);
    for (const auto& f : filesForURL(url)) {
        performOnWorker([f, status] { f->onMusicStatusChangedOnThread(status); }, false);
    }
}

void ProxyManagerImpl::onMusicPausedForURL(const pf::URLPtr& url) {
    for (const auto& f : filesForURL(url)) performOnWorker([f] { f->onMusicPausedOnThread(); }, false);
}

void ProxyManagerImpl::onMusicResumedForURL(const pf::URLPtr& url) {
    for (const auto& f : filesForURL(url)) performOnWorker([f] { f->onMusicResumedOnThread(); }, false);
}

void ProxyManagerImpl::onMusicSeekForURL(const pf::URLPtr& url) {
    for (const auto& f : filesForURL(url)) performOnWorker([f] { f->onMusicSeekOnThread(); }, false);
}

// Ending the music is an ordinary stop of this address, without asking for the file's deletion.
void ProxyManagerImpl::onMusicPlayEndedForURL(const pf::URLPtr& url) {
    stopDownloadAndPlayURL(url, false);
}

void ProxyManagerImpl::setDownloadCallback(const std::shared_ptr<ProxyManagerDownloadCallback>& callback,
                                           const pf::URLPtr& url, long long size) {
    // A null callback is ignored, so it cannot be used to clear one set earlier.
    if (!callback) return;
    for (const auto& f : filesForURL(url)) {
        performOnWorker([f, callback, size] { f->setDownloadCallbackOnThread(callback, size); }, false);
    }
}

// Removes just the entries whose names begin with the proxy's prefix, since the folder can be the
// general temporary directory. It goes by name alone and does not check whether a file is in the
// list.
void ProxyManagerImpl::deleteAllDownloadAndPlayFilesFromTempFolder() {
    auto fm = pf::FileManager::defaultManager();
    auto entries = fm->contentsOfDirectoryAtPath(downloadedDir_);
    if (!entries) return;
    for (const auto& name : *entries) {
        if (name.empty() || name.rfind(kProxyFilePrefix, 0) != 0) continue;
        fm->removeItemAtPath(pf::PosixFile::childPath(downloadedDir_, name));
    }
}

// Reads the player's state here on the main thread and passes it by value, so the worker never
// touches the player.
void ProxyManagerImpl::onTimer() {
    OnTimerInfo info;
    if (playerManager_) playerManager_->fillOnTimerInfo(info);
    std::weak_ptr<ProxyManagerImpl> weak = shared_from_this();
    performOnWorker(
        [weak, info] {
            if (auto self = weak.lock()) self->onTimerOnWorkerThread(info);
        },
        false);
}

void ProxyManagerImpl::onTimerOnWorkerThread(const OnTimerInfo& info) {
    for (const auto& f : std::vector<DownloadAndPlayFilePtr>(downloadAndPlayFiles_)) f->onTimerWithInfo(info);
}

// Goes round the list once, beginning after the given file. For files A, B, C and file B, first is
// 2 and the order is C, A, B, with B itself skipped. If the file is not listed, the search begins
// at the front.
void ProxyManagerImpl::startNextDownloadAfter(const DownloadAndPlayFilePtr& file) {
    const auto files = downloadAndPlayFiles_;
    const std::size_t n = files.size();
    std::size_t first = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (files[i] == file) first = i + 1;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const auto& f = files[(first + k) % n];
        if (f == file || f->removePending || f->isCompletelyDownloaded()) continue;
        // One already downloading goes on as it is.
        if (f->downloadStatus == kDownloadAndPlayStopped || f->downloadStatus == kDownloadAndPlayFinished) {
            f->startDownloadAndPlayPending = false;
            f->startDownloadAndPlay();
        }
        // Ends at the first unfinished file, started now or already running, so one call starts at
        // most one download. The code below is reached when no other file is left to download.
        return;
    }
    const double duration = playerManager_ ? playerManager_->publishedMovieDuration() : NAN;
    const double position = playerManager_ ? playerManager_->publishedPlaybackTime() : NAN;
    // The values are NaN until the player manager has published them, and no decision is made
    // without both.
    if (std::isnan(duration) || std::isnan(position)) {
        VLFileLog(VLLogLevelDebug, 8,
                  "ERROR: Values for time remaining and total video duration are not numbers! \nERROR: We can't enable "
                  "Download & Play functionality!");
        return;
    }
    const double remaining = duration - position;
    VLFileLog(VLLogLevelDebug, 8, "Check Remaining time in currently played video for enabling Donwload & Play: %f",
              remaining);
    // With a duration of 600 seconds, position 400 leaves 200 and turns the mode on; position 420
    // leaves exactly 180 and does not.
    if (remaining > kProxyEnableDeviceModeAbove) {
        pf::DispatchQueue::main().async([] {
            if (auto services = DownloadAndPlayServicesProvider::required()) {
                services->enableDownloadAndPlay();
                services->enableSystemIdleTimer();
            }
        });
    }
}

// ---- the server ----

bool ProxyManagerImpl::startHTTPServerOnPort(std::uint16_t port) {
    auto server = HTTPServer::create();
    server->setName(std::string("Pelloran HTTP Server"));
    server->setDocumentRoot(pf::URL::fileURLWithPath("/"));
    server->setPort(port);
    // The weak delegate avoids a cycle, as the manager owns the server.
    server->setDelegate(std::weak_ptr<TCPServerDelegate>(shared_from_this()));
    server->setPathToken(options_.serverPathToken.value_or(VLTCPServer::pathToken()));
    if (!server->start()) {
        proxyManagerLog("startHTTPServerOnPort", "The proxy's server could not listen on port %d",
                        static_cast<int>(port));
        return false;
    }
    // Stored after a successful start alone, so a non-null httpServer_ means that the server did
    // start listening, and a failure is retried with the next file.
    httpServer_ = server;
    return true;
}

void ProxyManagerImpl::stopHTTPServer() {
    if (httpServer_) httpServer_->stop();
    httpServer_.reset();
}

void ProxyManagerImpl::didMakeNewConnection(HTTPServer& server, const HTTPConnectionPtr& connection) {
    (void)server;
    connection->setDelegate(std::static_pointer_cast<HTTPConnectionDelegate>(shared_from_this()));
}

// Finds the file by the end of the request path, ignoring query and fragment. With localURLPath
// "a.mp4", the request "/x/a.mp4?n=1" is cut to "/x/a.mp4" and matches "/a.mp4", while "/x/ba.mp4"
// does not because of the leading slash. The first match answers; no match gives a 404.
bool ProxyManagerImpl::didReceiveGetRequest(HTTPConnection& connection, const HTTPServerRequestPtr& request,
                                            const pf::HTTPMessagePtr& message) {
    std::string path = message->requestURL();
    if (auto q = path.find_first_of("?#"); q != std::string::npos) path.resize(q);
    for (const auto& f : std::vector<DownloadAndPlayFilePtr>(downloadAndPlayFiles_)) {
        if (!f->localURLPath || !f->localURL) continue;
        const std::string tail = "/" + *f->localURLPath;
        if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0) {
            return f->didReceiveGetRequest(connection, request, message);
        }
    }
    request->setResponse(HTTPServerDefaultResponse(404));
    return true;
}

// Deletes the local files directly when already on the worker, since waiting there for its own
// queue could not succeed. From another thread it queues the deletion and waits for a limited
// time.
void ProxyManagerImpl::deleteEverythingForUncaughtException() {
    auto work = [this] {
        for (const auto& f : downloadAndPlayFiles_) f->deleteLocalFile();
    };
    if (isWorkerThread()) {
        work();
    } else if (workerThread_) {
        // Shared with the job, because the worker may fulfil the promise after the wait has timed
        // out and this function has moved on.
        auto done = std::make_shared<std::promise<void>>();
        auto future = done->get_future();
        std::weak_ptr<ProxyManagerImpl> weak = weak_from_this();
        workerThread_->perform(
            [weak, done] {
                if (auto self = weak.lock()) {
                    for (const auto& f : self->downloadAndPlayFiles_) f->deleteLocalFile();
                }
                done->set_value();
            },
            false);
        // A worker that is stuck must not keep the process from ending.
        future.wait_for(std::chrono::duration<double>(kProxyExceptionWait));
    }
    (void)work;
    // Sweeps the folder in every case, which also catches files the worker did not get to in time
    // and leftovers that no listed file owns.
    deleteAllDownloadAndPlayFilesFromTempFolder();
}
