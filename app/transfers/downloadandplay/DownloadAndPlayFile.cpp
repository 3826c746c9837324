/*
 * Keeps one remote document as a partly filled local file, described by a linked list of byte
 * ranges ordered by start, whose ends are inclusive. Downloads write bytes through writeLocal and
 * report them to adjustDownloadedRangeOnDataReceivedByRequest, which grows the ranges, tests the
 * size callback and wakes uploads that wait for those bytes. Uploads answer the player from the
 * same file, limited by the bytesAvailable of their ReadContext. When a download connection ends,
 * touching ranges are merged and the file is tested for completeness. Ranges and file size must
 * change together, so cutting or deleting the file also cuts or clears the list.
 */
#include "app/transfers/downloadandplay/DownloadAndPlayFile.h"

#include <algorithm>

#include "app/foundation/VLFileLog.h"
#include "app/transfers/downloadandplay/PlayerManager.h"
#include "app/transfers/downloadandplay/ProxyManagerImpl.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PosixFile.h"

namespace {

constexpr char kDnpFileFinishNotification[] = "VLDownloadAndPlayMovieDownloadFinishNotification";

void dnpFileLog(std::string_view method, pf::FormatString format, const auto&... args) {
    VLFileLogFrom("DownloadAndPlayFile", method, VLLogLevelDebug, VLLogContextNet, format, args...);
}

}  // namespace

// Instances need a shared owner, because didReceiveGetRequest and the completion step call
// shared_from_this. Without a manager the ordinal, which goes into the local file name, keeps its
// default.
std::shared_ptr<DownloadAndPlayFile> DownloadAndPlayFile::create(const std::shared_ptr<ProxyManagerImpl>& manager) {
    std::shared_ptr<DownloadAndPlayFile> f(new DownloadAndPlayFile);
    f->proxyManager_ = manager;
    if (manager) f->ordinal = manager->takeFileOrdinal();
    f->downloadRequests.reserve(10);
    f->uploadRequests.reserve(10);
    return f;
}

// Requests are shut down first, with download delegates cleared before finalize so that HTTP
// callbacks can't reach a half-destroyed file. Only then are the callback, the handle and the
// ranges released.
DownloadAndPlayFile::~DownloadAndPlayFile() {
    if (internalDownloadRequest) {
        // Moved out so that the member is already empty while finalize runs.
        auto r = std::move(internalDownloadRequest);
        if (auto d = r->downloadHTTPRequest()) d->setDelegate(nullptr);
        r->finalize();
    }
    // Iterates over a copy, so the loop stays valid even if finalizing changes the member vector.
    for (const auto& u : std::vector<HTTPUploadRequestPtr>(uploadRequests)) {
        if (auto* c = u->pendingConnection()) c->invalidateWithCause(6);
        u->finalize();
    }
    for (const auto& d : std::vector<HTTPDownloadRequestPtr>(downloadRequests)) {
        if (auto h = d->downloadHTTPRequest()) h->setDelegate(nullptr);
        d->finalize();
    }
    downloadCallback.reset();
    if (fileHandle) {
        // What stays on disk is the unbroken part from byte 0: with data at 0..99 and 200..299 the
        // file is cut to 100 bytes.
        const std::int64_t p = contiguousPrefix();
        (void)fileHandle->truncateFileAtOffset(static_cast<std::uint64_t>(p));
        (void)fileHandle->closeFile();
        fileHandle.reset();
    }
    // Unlinked one by one: a long list must not go by recursion.
    while (downloadedRangesFirst) deleteRange(downloadedRangesFirst);
}

// The manager link is dropped last, so the steps before it can still reach the manager.
void DownloadAndPlayFile::detachFromManager() {
    examineAllConnectionsAndCloseAllIncoming(true, true, false);
    closeInternalConnection();
    for (const auto& u : std::vector<HTTPUploadRequestPtr>(uploadRequests)) u->finalize();
    for (const auto& d : std::vector<HTTPDownloadRequestPtr>(downloadRequests)) d->finalize();
    proxyManager_.reset();
}

std::vector<HTTPDownloadRequestPtr> DownloadAndPlayFile::activeDownloads() const {
    std::vector<HTTPDownloadRequestPtr> out;
    for (const auto& d : downloadRequests) {
        if (d->isActive()) out.push_back(d);
    }
    return out;
}

// ---- ranges ----

void DownloadAndPlayFile::insertRangeAfter(const DownloadedRangePtr& range, const DownloadedRangePtr& afterRef) {
    const DownloadedRangePtr after = afterRef;  // may be the list's own end, which changes below
    // A null position means "append". This can't loop: insertLastRange calls back only with a
    // non-null tail.
    if (!after) return insertLastRange(range);
    range->prev = after;
    range->next = after->next;
    if (after->next) {
        after->next->prev = range;
    } else {
        downloadedRangesLast = range;
    }
    after->next = range;
    ++downloadedRangesCount;
}

void DownloadAndPlayFile::insertRangeBefore(const DownloadedRangePtr& range, const DownloadedRangePtr& beforeRef) {
    const DownloadedRangePtr before = beforeRef;
    if (!before) return insertLastRange(range);
    // Read before the links change, since before->prev is overwritten below. A null result means
    // the new range becomes the head.
    auto prev = before->prevRange();
    range->next = before;
    range->prev = prev;
    before->prev = range;
    if (prev) {
        prev->next = range;
    } else {
        downloadedRangesFirst = range;
    }
    ++downloadedRangesCount;
}

void DownloadAndPlayFile::insertLastRange(const DownloadedRangePtr& range) {
    if (downloadedRangesLast) return insertRangeAfter(range, downloadedRangesLast);
    range->prev.reset();
    range->next.reset();
    downloadedRangesFirst = downloadedRangesLast = range;
    ++downloadedRangesCount;
}

// The range must be in the list, as the count drops for any non-null argument. Its own links are
// cleared, so a caller walking the list has to fetch next beforehand.
void DownloadAndPlayFile::deleteRange(const DownloadedRangePtr& rangeRef) {
    // A copy: the reference may be one of the list's own links, which change below.
    const DownloadedRangePtr range = rangeRef;
    if (!range) return;
    auto prev = range->prevRange();
    auto next = range->next;
    if (prev) {
        prev->next = next;
    } else if (downloadedRangesFirst == range) {
        downloadedRangesFirst = next;
    }
    if (next) {
        next->prev = prev;
    } else if (downloadedRangesLast == range) {
        downloadedRangesLast = prev;
    }
    range->next.reset();
    range->prev.reset();
    // The request may have moved on to another range; its pointer is cleared only if it still
    // names this one.
    if (auto d = range->lastDownloadRequest.lock(); d && d->curDownloadedRange() == range)
        d->setCurDownloadedRange(nullptr);
    range->lastDownloadRequest.reset();
    --downloadedRangesCount;
}

void DownloadAndPlayFile::deleteAllRanges() {
    while (downloadedRangesFirst) deleteRange(downloadedRangesFirst);
    downloadedRangesLast.reset();
    downloadedRangesCount = 0;
}

// Joins neighbours once the received bytes of the first reach the start of the second. With p
// holding 0..99 and q starting at 100, received to 149 and planned to 199, p becomes 0..199 with
// data to 149. A planned end alone doesn't join anything.
void DownloadAndPlayFile::mergeDownloadedRanges() {
    auto p = downloadedRangesFirst;
    while (p && p->next) {
        auto q = p->next;
        if (p->hasData() && p->endDownloaded + 1 == q->start) {
            p->endDownloaded = q->endDownloaded;
            p->end = std::max(q->end, p->endDownloaded);
            // The request that filled p has reached q, so it lets go of the range; the request
            // working on q, if there is one, takes p over.
            if (auto pd = p->lastDownloadRequest.lock(); pd && pd->curDownloadedRange() == p)
                pd->setCurDownloadedRange(nullptr);
            p->lastDownloadRequest.reset();
            if (auto qd = q->lastDownloadRequest.lock()) {
                p->lastDownloadRequest = qd;
                qd->setCurDownloadedRange(p);
            }
            q->lastDownloadRequest.reset();
            deleteRange(q);
            // p stays in place, because its new end may touch the following range too.
            continue;
        }
        p = q;
    }
}

// Drops everything from byte `length` on. For length 100, a range starting at 50 with data to 149
// ends at 99, and one starting at 100 is removed.
void DownloadAndPlayFile::truncateRangesByLength(std::int64_t length) {
    auto r = downloadedRangesFirst;
    while (r) {
        auto next = r->next;
        if (r->start >= length) {
            deleteRange(r);
        } else {
            if (r->endDownloaded > length - 1) r->endDownloaded = length - 1;
            // The planned end goes with it, so that the completion test can hold.
            if (r->end > length - 1) r->end = std::max(length - 1, r->endDownloaded);
        }
        r = next;
    }
    // Uploads must not count on bytes that were cut: for length 100, offset 80 with 50 available
    // becomes 20, and offset 120 becomes 0.
    for (const auto& u : uploadRequests) {
        ReadContext& c = u->readContext;
        if (c.offset + c.bytesAvailable > length) c.bytesAvailable = std::max<std::int64_t>(0, length - c.offset);
    }
}

// Returns the number of bytes present without a gap from 0, relying on the list order. Data at
// 0..99, 100..149 and 200..299 gives 150, so unmerged neighbours count as well. An empty list
// gives 0.
std::int64_t DownloadAndPlayFile::contiguousPrefix() const {
    std::int64_t p = 0;
    for (auto r = downloadedRangesFirst; r && r->start <= p; r = r->next) {
        if (r->hasData()) p = std::max(p, r->endDownloaded + 1);
    }
    return p;
}

// Holds only after merging, since two touching ranges still count as two. A length of 1000 needs a
// single range 0..999 with data to 999; an unknown or zero length isn't complete.
bool DownloadAndPlayFile::isCompletelyDownloaded() const {
    return downloadedRangesCount == 1 && downloadedRangesFirst && receivedDocumentLength > 0 &&
           downloadedRangesFirst->start == 0 && downloadedRangesFirst->end == receivedDocumentLength - 1 &&
           downloadedRangesFirst->endDownloaded == downloadedRangesFirst->end;
}

std::vector<DownloadedRangePtr> DownloadAndPlayFile::ranges() const {
    std::vector<DownloadedRangePtr> out;
    for (auto r = downloadedRangesFirst; r; r = r->next) out.push_back(r);
    return out;
}

bool DownloadAndPlayFile::adjustDownloadedRangeOnDataReceivedByRequest(HTTPDownloadRequest& request, std::int64_t a,
                                                                       std::int64_t b) {
    // Records the received bytes a..b and returns true if data already on file continues beyond b.
    // Example: range 0..99 has data to 49, the next is 120..199 with data to 179, and 50..149
    // arrives. The first range grows to 119, the second keeps 179, and the result is true because
    // 179 > 149.
    DownloadedRangePtr g = request.curDownloadedRange();
    // The download's own range only when the bytes continue its data: an
    // answer from another start than asked is recorded where it fits.
    if (g && (a > g->endDownloaded + 1 || b < g->start - 1 || a < g->start)) g.reset();
    if (!g) {
        // Looks for the first range whose data overlaps a or ends right before it. If there is
        // none, nothing is recorded and neither the callback nor the uploads are notified.
        for (auto r = downloadedRangesFirst; r; r = r->next) {
            if (r->start > b) break;
            if (r->endDownloaded + 1 >= a) {
                g = r;
                break;
            }
        }
        if (!g) return false;
    }
    std::int64_t e = b;
    while (g && e + 1 >= g->start) {
        if (e <= g->end) {
            // The maximum keeps repeated bytes from shrinking what is already recorded.
            g->endDownloaded = std::max(g->endDownloaded, e);
        } else {
            std::int64_t newEnd = e;
            // Growth stops just before the next range, so ranges don't overlap; the loop then
            // credits the remainder to that neighbour.
            if (g->next) newEnd = std::min(e, g->next->start - 1);
            g->end = std::max(g->end, newEnd);
            g->endDownloaded = std::max(g->endDownloaded, newEnd);
        }
        // Carries on from the furthest byte known, so the loop runs through touching ranges and
        // stops at a gap.
        e = std::max(e, g->endDownloaded);
        g = g->next;
    }
    if (downloadCallbackSizeRequested != -1) checkAndCallDownloadCallback();
    wakeUploadsForData(a, e);
    return e > b;
}

// Both a and e are inclusive, while offsetEnd is exclusive. The vector is copied because answering
// a request may change the list of uploads.
void DownloadAndPlayFile::wakeUploadsForData(std::int64_t a, std::int64_t e) {
    for (const auto& u : std::vector<HTTPUploadRequestPtr>(uploadRequests)) {
        if (!u->hasPendingRequest()) continue;
        ReadContext& c = u->readContext;
        if (u->uploadRequestStatus == kUploadRequestWaiting) {
            if (c.offset >= a && c.offset <= e) {
                // With offset 100, offsetEnd 1000 and data up to 179, this gives 80 bytes.
                c.bytesAvailable = std::min(e + 1, c.offsetEnd) - c.offset;
                u->respondToPendingRequestWithHTTPCode(kUploadRespondPartialOrWhole);
            }
        } else if (u->uploadRequestStatus == kUploadRequestSendingBody) {
            // The first byte this upload doesn't have yet. Only if it lies in the new span does
            // the upload gain anything; the amount is then recomputed from offset rather than
            // added to.
            const std::int64_t readEnd = c.offset + c.bytesAvailable;
            if (readEnd >= a && readEnd <= e) {
                c.bytesAvailable = std::min(e + 1, c.offsetEnd) - c.offset;
                u->askConnectionToWrite();
            }
        }
    }
}

void DownloadAndPlayFile::adjustDownloadedRangeOnConnectionEndForRequest(HTTPDownloadRequest& request) {
    if (auto r = request.curDownloadedRange()) {
        // Another download may have taken the range over, and its link must survive.
        if (r->lastDownloadRequest.lock().get() == &request) r->lastDownloadRequest.reset();
        request.setCurDownloadedRange(nullptr);
    }
    // Has to precede the completeness test, which accepts only a single range.
    mergeDownloadedRanges();
    if (isCompletelyDownloaded()) {
        everythingDownloaded = true;
        // Keeps later connection ends from posting again; deleteLocalFile resets the flag, so a
        // fresh download can announce itself.
        if (!downloadFinishPosted_) {
            downloadFinishPosted_ = true;
            pf::NotificationCenter::defaultCenter()->postNotificationName(kDnpFileFinishNotification, nullptr);
            if (auto m = manager()) m->startNextDownloadAfter(shared_from_this());
        }
    } else {
        everythingDownloaded = false;
    }
}

void DownloadAndPlayFile::eraseHTTPRequestFromDownloadedRanges(HTTPDownloadRequest& request) {
    // Walks the whole list, because ranges other than the current one may still name this request.
    for (auto r = downloadedRangesFirst; r; r = r->next) {
        if (r->lastDownloadRequest.lock().get() == &request) r->lastDownloadRequest.reset();
    }
    request.setCurDownloadedRange(nullptr);
}

// ---- local file ----

void DownloadAndPlayFile::initLocalFileName() {
    // The path is worked out again on each call: ordinal 3 gives ProxyFile_3.mov in the manager's
    // directory, or in the temporary directory when there is no manager.
    auto m = manager();
    const std::string dir = m ? m->downloadedDir() : pf::FileManager::defaultManager()->temporaryDirectory()->path();
    downloadedPath = pf::PosixFile::childPath(dir, pf::format("ProxyFile_%ld.mov", static_cast<long>(ordinal)));
}

// Gives the file its full size up front, so that downloads can write at any offset. An open handle
// is reused, which makes a further call a resize. A negative length fails without touching the
// file; a failure to open or resize deletes it along with its ranges.
bool DownloadAndPlayFile::createLocalFileWithSize(std::int64_t length) {
    initLocalFileName();
    if (length < 0) return false;
    if (!fileHandle) {
        fileHandle = pf::FileHandle::fileHandleForUpdatingAtPath(downloadedPath);
        if (!fileHandle) {
            // Opening for update needs an existing file, so directory and empty file are made
            // first and the open is tried again.
            auto fm = pf::FileManager::defaultManager();
            fm->createDirectoryAtPath(pf::PosixFile::parentDirectory(downloadedPath), true);
            fm->createFileAtPath(downloadedPath, pf::Data{});
            fileHandle = pf::FileHandle::fileHandleForUpdatingAtPath(downloadedPath);
        }
        if (!fileHandle) {
            deleteLocalFile();
            return false;
        }
    }
    fileHandle->setNoCache(true);
    if (!fileHandle->truncateFileAtOffset(static_cast<std::uint64_t>(length)) ||
        fileHandle->offsetInFile().value_or(0) != static_cast<std::uint64_t>(length)) {
        deleteLocalFile();
        return false;
    }
    // After shrinking, no range may describe bytes beyond the new end.
    truncateRangesByLength(length);
    return true;
}

void DownloadAndPlayFile::closeFile() {
    if (!fileHandle) return;
    (void)fileHandle->closeFile();
    fileHandle.reset();
}

void DownloadAndPlayFile::deleteLocalFile() {
    auto m = manager();
    // Ranges and handle are changed on the worker thread, so a call from elsewhere is passed on.
    // The weak pointer keeps the queued task from prolonging the life of this object.
    if (m && !m->isWorkerThread()) {
        std::weak_ptr<DownloadAndPlayFile> weak = weak_from_this();
        m->performOnWorker(
            [weak] {
                if (auto self = weak.lock()) self->deleteLocalFile();
            },
            false);
        return;
    }
    initLocalFileName();
    deleteAllRanges();
    if (fileHandle) {
        (void)fileHandle->truncateFileAtOffset(0);
        closeFile();
    }
    auto fm = pf::FileManager::defaultManager();
    if (fm->fileExistsAtPath(downloadedPath)) fm->removeItemAtPath(downloadedPath);
    downloadFinishPosted_ = false;
    everythingDownloaded = false;
}

void DownloadAndPlayFile::truncateLocalFile() {
    if (!fileHandle) return;
    // Measured before the ranges are cut, then used for both list and file so that they agree. Any
    // data behind the first gap is given up.
    const std::int64_t p = contiguousPrefix();
    truncateRangesByLength(p);
    (void)fileHandle->truncateFileAtOffset(static_cast<std::uint64_t>(p));
}

void DownloadAndPlayFile::truncateToContiguousAndClose() {
    if (!fileHandle) return;
    truncateLocalFile();
    closeFile();
}

// Stores bytes without recording them; they count as present only once reported as a range. A
// write crossing the known length is refused whole: 20 bytes at offset 990 of a 1000-byte document
// fail. A negative length means it isn't known yet, so no upper limit applies.
bool DownloadAndPlayFile::writeLocal(const std::uint8_t* bytes, std::size_t size, std::int64_t offset) {
    if (!fileHandle || offset < 0) return false;
    if (receivedDocumentLength >= 0 && offset + static_cast<std::int64_t>(size) > receivedDocumentLength) return false;
    return fileHandle->writeBytesAtOffset(bytes, size, static_cast<std::uint64_t>(offset));
}

long DownloadAndPlayFile::readLocal(std::uint8_t* bytes, std::size_t size, std::int64_t offset) const {
    // The ranges aren't consulted here, so the caller has to stay within bytes recorded as
    // downloaded. The result is -1 without an open file or with a negative offset.
    if (!fileHandle || offset < 0) return -1;
    return fileHandle->readBytesAtOffset(bytes, size, static_cast<std::uint64_t>(offset));
}

long DownloadAndPlayFile::sendLocal(pf::SocketOutputStream& stream, std::size_t size, std::int64_t offset) const {
    if (!fileHandle || offset < 0) return -1;
    return stream.writeFromFile(fileHandle->fileDescriptor(), static_cast<std::uint64_t>(offset), size);
}

// ---- download callback ----

void DownloadAndPlayFile::setDownloadCallbackOnThread(const std::shared_ptr<ProxyManagerDownloadCallback>& callback,
                                                      std::int64_t size) {
    downloadCallback = callback;
    downloadCallbackSizeRequested = size;
    // Tested at once, because enough data may already be there and no further bytes might arrive
    // to trigger it. A size of -1 switches the request off.
    if (size != -1) checkAndCallDownloadCallback();
}

void DownloadAndPlayFile::checkAndCallDownloadCallback() {
    if (downloadCallbackSizeRequested < 0 || !downloadCallback) return;
    // A document shorter than the size asked for is enough once it is whole.
    std::int64_t wanted = downloadCallbackSizeRequested;
    // Asking for 5000 bytes of a 3000-byte document is met at 3000.
    if (receivedDocumentLength >= 0) wanted = std::min(wanted, receivedDocumentLength);
    const std::int64_t p = contiguousPrefix();
    // A request for 0 bytes waits until the document length is known.
    if (p < wanted || (wanted == 0 && receivedDocumentLength < 0)) return;
    // Moving the callback out makes it fire once; later checks find it empty and return.
    auto callback = std::move(downloadCallback);
    downloadCallback.reset();
    auto url = remoteURLOriginal;
    // Runs on the main queue with its own copies, so it doesn't depend on this object still
    // existing.
    pf::DispatchQueue::main().async([callback, p, url] { callback->downloadedSize(p, url); });
}

// ---- the player protocol ----

bool DownloadAndPlayFile::didReceiveGetRequest(HTTPConnection& connection, const HTTPServerRequestPtr& request,
                                               const pf::HTTPMessagePtr& message) {
    const auto mark = message->headerFieldValue("X-VLPelloranProxy");
    // A ping is answered here with an empty 200 and creates no upload, yet it counts as an
    // internal request just like the "Internal" mark below.
    if (mark == "Ping") {
        gotInternalRequest = true;
        request->setResponse(
            pf::HTTPMessage::createResponse(200, "HTTP/1.1 200 OK", pf::kHTTPVersion1_1, {{"Content-Length", "0"}}));
        return true;
    }
    const bool internal = mark == "Internal";
    if (internal) gotInternalRequest = true;
    // Any request other than a ping gets its own upload, which receives a shared pointer to this
    // file and decides the return value.
    auto upload = HTTPUploadRequest::create(manager(), shared_from_this(), internal);
    return upload->didReceiveGetRequest(connection, request, message);
}
