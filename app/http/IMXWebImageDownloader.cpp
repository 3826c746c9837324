/*
 * Keeps a table from URL string to the callers waiting on that URL and the operation fetching it,
 * and passes each report of an operation to the entries found there at that moment.
 * downloadImageWithURL adds an entry, builds an operation only for a new key and queues it; the
 * operation's closures then come back through the lookup, take and remove methods. The table is
 * touched on barrierQueue_, with barrier blocks for changes, while mutex_ guards the header
 * fields, filter, kept side provider and execution order. Operations are queued and cancelled
 * outside the barrier blocks, because their closures enter that queue themselves.
 */
#include "app/http/IMXWebImageDownloader.h"

#include <algorithm>
#include <cctype>

namespace {

std::mutex& providerMutex() {
    static std::mutex m;
    return m;
}

std::function<bool()>& provider() {
    static std::function<bool()> p;
    return p;
}

// Compares header names without regard to case, so setting "accept" replaces the value stored
// under "Accept" instead of adding a second field. The cast to unsigned char is needed because
// tolower is undefined for negative char values.
bool sameField(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Hands the same provider to the operation class, so that the choice made in cancel() here and the
// one made inside the operation rest on one answer. The first use has to copy, since the last one
// moves the function away.
void IMXWebImageDownloader::setRelayDeviceSelectedProvider(std::function<bool()> p) {
    {
        std::lock_guard lock(providerMutex());
        provider() = p;
    }
    IMXWebImageDownloaderOperation::setKeepsConnectionOnCancel(std::move(p));
}

bool IMXWebImageDownloader::relayDeviceSelected() {
    // Copied out so that the provider runs without the mutex held; it may then take its time or
    // install another provider.
    std::function<bool()> p;
    {
        std::lock_guard lock(providerMutex());
        p = provider();
    }
    return p && p();
}

IMXWebImageDownloader::IMXWebImageDownloader()
    : HTTPHeaders_{{"Accept", kAcceptValue}},
      downloadQueue_(pf::OperationQueue::create()),
      barrierQueue_(pf::DispatchQueue::create("ImageLoaderDownloadBarrier", pf::DispatchQueue::Kind::Concurrent)) {
    // Read once, at creation: three transfers at a time with a relay device selected, two without.
    // A later change of selection leaves the limit alone until setMaxConcurrentDownloads is
    // called.
    downloadQueue_->setMaxConcurrentOperationCount(relayDeviceSelected() ? 3 : 2);
}

std::shared_ptr<IMXWebImageDownloader> IMXWebImageDownloader::create() {
    return std::shared_ptr<IMXWebImageDownloader>(new IMXWebImageDownloader());
}

std::shared_ptr<IMXWebImageDownloader> IMXWebImageDownloader::sharedDownloader() {
    // Never destroyed: background work may still reach it while the process exits.
    static auto* shared = new std::shared_ptr<IMXWebImageDownloader>(create());
    return *shared;
}

IMXWebImageDownloader::~IMXWebImageDownloader() {
    // The operations' closures hold this object weakly and can no longer lock it here, so these
    // cancellations reach neither the table nor the callers' callbacks.
    downloadQueue_->cancelAllOperations();
}

void IMXWebImageDownloader::setValueForHTTPHeaderField(const std::optional<std::string>& value,
                                                       const std::string& field) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(HTTPHeaders_.begin(), HTTPHeaders_.end(),
                           [&](const auto& h) { return sameField(h.first, field); });
    // No value means remove the field, and removing an absent one does nothing. An empty string is
    // a value and is stored as such.
    if (!value) {
        if (it != HTTPHeaders_.end()) HTTPHeaders_.erase(it);
        return;
    }
    if (it != HTTPHeaders_.end())
        it->second = *value;
    else
        HTTPHeaders_.emplace_back(field, *value);
}

std::optional<std::string> IMXWebImageDownloader::valueForHTTPHeaderField(const std::string& field) const {
    std::lock_guard lock(mutex_);
    for (const auto& [name, value] : HTTPHeaders_)
        if (sameField(name, field)) return value;
    return std::nullopt;
}

void IMXWebImageDownloader::setHeadersFilter(HeadersFilter filter) {
    std::lock_guard lock(mutex_);
    headersFilter_ = std::move(filter);
}

void IMXWebImageDownloader::setKeptSideProvider(IMXWebImageKeptSideProvider provider) {
    std::lock_guard lock(mutex_);
    keptSide_ = std::move(provider);
}

void IMXWebImageDownloader::setMaxConcurrentDownloads(long count) {
    downloadQueue_->setMaxConcurrentOperationCount(count);
}

long IMXWebImageDownloader::maxConcurrentDownloads() const {
    return downloadQueue_->maxConcurrentOperationCount();
}

std::size_t IMXWebImageDownloader::currentDownloadCount() const {
    return downloadQueue_->operationCount();
}

void IMXWebImageDownloader::setExecutionOrder(IMXDownloadOrder order) {
    std::lock_guard lock(mutex_);
    executionOrder_ = order;
}

IMXDownloadOrder IMXWebImageDownloader::executionOrder() const {
    std::lock_guard lock(mutex_);
    return executionOrder_;
}

std::size_t IMXWebImageDownloader::progressCount(const std::vector<Entry>& entries) {
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.progress != nullptr; }));
}

std::vector<std::shared_ptr<const IMXWebImageDownloaderProgressBlock>> IMXWebImageDownloader::progressCallbacksForURL(
    const std::string& url) {
    std::vector<std::shared_ptr<const IMXWebImageDownloaderProgressBlock>> found;
    // Skips the queue when no entry wants progress, as data may arrive in many small pieces. Too
    // low a count would silence callers, so an entry is counted in the same barrier block that
    // adds it.
    if (progressEntries_.load(std::memory_order_acquire) == 0) return found;
    barrierQueue_->sync([&] {
        auto it = URLCallbacks_.find(url);
        if (it == URLCallbacks_.end()) return;
        for (const auto& entry : it->second.callbacks)
            if (entry.progress) found.push_back(entry.progress);
    });
    // The pointers outlive the lookup, so a progress block copied here may still run once after
    // cancel() has dropped its entry.
    return found;
}

std::vector<IMXWebImageDownloader::Entry> IMXWebImageDownloader::takeCallbacksForURL(
    const std::string& url, bool finished, const std::shared_ptr<IMXWebImageDownloaderOperation>& op) {
    std::vector<Entry> taken;
    auto read = [&] {
        auto it = URLCallbacks_.find(url);
        if (it == URLCallbacks_.end()) return;
        // The operation is looked at only for a final report; an interim one, such as a partial
        // image, copies the list and leaves it for later reports.
        auto running = finished ? it->second.operation.lock() : nullptr;
        if (finished && (!running || running == op)) {
            taken = std::move(it->second.callbacks);
            // Counted from the taken list, because the move has emptied the one in the table.
            progressEntries_ -= progressCount(taken);
            URLCallbacks_.erase(it);
        } else {
            taken = it->second.callbacks;
        }
    };
    // Removal changes the table and needs the barrier; a plain read may share the concurrent queue
    // with other reads.
    if (finished)
        barrierQueue_->barrierSync(read);
    else
        barrierQueue_->sync(read);
    return taken;
}

void IMXWebImageDownloader::removeCallbacksForURL(const std::string& url,
                                                  const std::shared_ptr<IMXWebImageDownloaderOperation>& op) {
    barrierQueue_->barrierSync([&] {
        auto it = URLCallbacks_.find(url);
        if (it == URLCallbacks_.end()) return;
        auto running = it->second.operation.lock();
        // Removes the list only if it is this operation's or its operation is gone. Example: the
        // last caller cancels A, which erases the entry, and a new request puts B under the same
        // URL; when A's cancel block arrives, it finds B running and leaves B's callers in place.
        if (!running || running == op) {
            progressEntries_ -= progressCount(it->second.callbacks);
            URLCallbacks_.erase(it);
        }
    });
}

std::shared_ptr<IMXWebImageDownloaderOperation> IMXWebImageDownloader::downloadImageWithURL(
    const pf::URLPtr& url, IMXDownloaderOptions options, IMXWebImageDownloaderProgressBlock progress,
    IMXWebImageDownloaderCompletedBlock completed, std::shared_ptr<IMXWebImageDownloadToken>* token) {
    // Without a URL the completion block runs before this method returns, with no image and no
    // error, and the caller's token pointer is left as it was.
    if (!url) {
        if (completed) completed(nullptr, std::nullopt, nullptr, false);
        return nullptr;
    }
    std::string key = url->absoluteString();
    std::shared_ptr<IMXWebImageDownloaderOperation> created;
    auto registration = std::make_shared<IMXWebImageDownloadToken>();
    registration->url = url;
    barrierQueue_->barrierSync([&] {
        // Finding the key and adding the entry happen in one barrier block, so two simultaneous
        // requests for a URL can't both see it as new and start two transfers.
        auto [it, first] = URLCallbacks_.try_emplace(key);
        registration->identifier = ++nextIdentifier_;
        it->second.callbacks.push_back(
            {registration->identifier,
             progress ? std::make_shared<const IMXWebImageDownloaderProgressBlock>(std::move(progress)) : nullptr,
             completed ? std::make_shared<const IMXWebImageDownloaderCompletedBlock>(std::move(completed)) : nullptr});
        // Asks the stored entry, since the progress argument has been moved from by now.
        if (it->second.callbacks.back().progress) ++progressEntries_;
        // A caller that joins shares the running request as it is: its own options are not applied
        // to it.
        if (!first) {
            registration->operation = it->second.operation;
            return;
        }

        auto request = pf::URLRequest::requestWithURL(url,
                                                      (options & IMXDownloadUseURLCache)
                                                          ? pf::URLRequestCachePolicy::UseProtocolCachePolicy
                                                          : pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
                                                      kTimeoutInterval);
        request->setHTTPShouldHandleCookies(options & IMXDownloadHandleCookies);
        Headers headers;
        HeadersFilter filter;
        IMXWebImageKeptSideProvider keptSide;
        {
            // Settings are copied under the lock and the filter is called after it is released, so
            // a filter may read header fields from this downloader without blocking on mutex_.
            std::lock_guard lock(mutex_);
            headers = HTTPHeaders_;
            filter = headersFilter_;
            keptSide = keptSide_;
        }
        if (filter) headers = filter(url, headers);
        for (const auto& [name, value] : headers) request->setValueForHTTPHeaderField(value, name);

        std::weak_ptr<IMXWebImageDownloader> weak = weak_from_this();
        // The closures must know which operation they belong to before it exists, so they share a
        // slot that is filled right after creation. It is weak because the operation owns the
        // closures, and a strong pointer would keep it alive forever.
        auto operationSlot = std::make_shared<std::weak_ptr<IMXWebImageDownloaderOperation>>();
        created = IMXWebImageDownloaderOperation::create(
            request, options,
            [weak, key](long long received, long long expected) {
                auto self = weak.lock();
                if (!self) return;
                for (const auto& progress : self->progressCallbacksForURL(key)) (*progress)(received, expected);
            },
            [weak, key, operationSlot](const pf::ImagePtr& image, const std::optional<pf::Data>& data,
                                       const pf::ErrorPtr& error, bool finished) {
                auto self = weak.lock();
                if (!self) return;
                // Taken and, at the end, removed in one step: a caller that joins meanwhile is not lost.
                for (const auto& entry : self->takeCallbacksForURL(key, finished, operationSlot->lock()))
                    if (entry.completed) (*entry.completed)(image, data, error, finished);
            },
            [weak, key, operationSlot] {
                if (auto self = weak.lock()) self->removeCallbacksForURL(key, operationSlot->lock());
            });
        created->setKeptSideProvider(std::move(keptSide));
        *operationSlot = created;
        it->second.operation = created;
        registration->operation = created;
    });
    // Set before the operation is queued, so the caller that starts a transfer has its token
    // before any of its callbacks can run.
    if (token) *token = registration;
    if (!created) return nullptr;
    std::shared_ptr<IMXWebImageDownloaderOperation> previous;
    {
        std::lock_guard lock(mutex_);
        // For last in, first out, the operation added before is made to wait for the new one. With
        // A, B and C added in turn and none started, A waits for B and B for C, so they run as C,
        // B, A.
        if (executionOrder_ == IMXDownloadOrder::LIFO) {
            previous = lastAddedOperation_.lock();
            lastAddedOperation_ = created;
        }
    }
    if (previous) previous->addDependency(created);
    downloadQueue_->addOperation(created);
    return created;
}

void IMXWebImageDownloader::cancel(const std::shared_ptr<IMXWebImageDownloadToken>& token) {
    if (!token || !token->url) return;
    std::string key = token->url->absoluteString();
    std::shared_ptr<IMXWebImageDownloaderOperation> orphaned;
    barrierQueue_->barrierSync([&] {
        auto it = URLCallbacks_.find(key);
        // A token from an earlier download of the same URL points to another operation than the
        // one now in the table, and must not disturb the callers of the new one.
        if (it == URLCallbacks_.end() || it->second.operation.lock() != token->operation.lock()) return;
        auto& callbacks = it->second.callbacks;
        auto gone = std::remove_if(callbacks.begin(), callbacks.end(),
                                   [&](const Entry& e) { return e.identifier == token->identifier; });
        progressEntries_ -= static_cast<std::size_t>(
            std::count_if(gone, callbacks.end(), [](const Entry& e) { return e.progress != nullptr; }));
        callbacks.erase(gone, callbacks.end());
        if (callbacks.empty()) {
            // Locked before the entry goes, as the table's pointer to the operation goes with it.
            // From here on a new request for the URL starts its own transfer.
            orphaned = it->second.operation.lock();
            URLCallbacks_.erase(it);
        }
    });
    // Done after the barrier block: cancelling an operation that has not started runs its cancel
    // block at once, which enters the barrier queue through removeCallbacksForURL.
    if (!orphaned) return;
    if (relayDeviceSelected())
        orphaned->cancelIfRequestWasNotStarted();
    else
        orphaned->cancel();
}
