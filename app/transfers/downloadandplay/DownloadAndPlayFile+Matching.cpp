// The matching pass of a download-and-play file: what the player requests
// need against what is on disk or being downloaded; starts, resumes and
// cancels downloads, and fills holes when nothing else is needed.

#include <algorithm>
#include <cfloat>

#include "app/transfers/downloadandplay/DownloadAndPlayFile.h"
#include "app/transfers/downloadandplay/ProxyManagerImpl.h"

namespace {

enum class MatchKind { Download = 0, Upload = 1, Range = 2 };

struct MatchEntry {
    MatchKind kind;
    std::int64_t offset;
    std::int64_t end;
    std::int64_t unused = -1;
    HTTPUploadRequest* upload = nullptr;
    HTTPDownloadRequest* download = nullptr;
    DownloadedRange* range = nullptr;
};

struct MatchPendingUpload {
    std::int64_t neededOffset;
    std::int64_t firstMissing;
    double bestDelay;
    HTTPUploadRequest* upload;
    HTTPDownloadRequest* bestDownload;
};

// Ranges first, then uploads, then downloads at the same offset.
int matchKindOrder(MatchKind k) {
    return k == MatchKind::Range ? 0 : (k == MatchKind::Upload ? 1 : 2);
}

bool CompareOffsets(const MatchEntry& a, const MatchEntry& b) {
    if (a.offset != b.offset) return a.offset < b.offset;
    return matchKindOrder(a.kind) < matchKindOrder(b.kind);
}

bool ComparePendingUploads(const MatchPendingUpload& a, const MatchPendingUpload& b) {
    return a.firstMissing < b.firstMissing;
}

// How long the idle download waits for the last non-idle activity.
constexpr double kMatchIdleAfter = 5.0;
// An estimate that much worse than what a new download gives makes a new one.
constexpr double kMatchBetterBy = 0.5;

}  // namespace

double DownloadAndPlayFile::estimateDelayBeforeDownloadedOffsetByDownloadRequest(std::int64_t o,
                                                                                 HTTPDownloadRequest& d) {
    if (o < d.requestedRangeStart || o > d.effectiveRequestedEnd()) return DBL_MAX;
    if (o < d.writeToOffset) return 0;
    const double rate = d.downloadBenchmarkRate > 0
                            ? d.downloadBenchmarkRate
                            : (downloadBenchmarkRate > 0 ? downloadBenchmarkRate : kDownloadAndPlayDefaultRate);
    double t = static_cast<double>(o - d.writeToOffset) / rate;
    if (d.receivedLastByteOffset < 0) {
        const double delay = downloadResponseTotalTimeCount > 0
                                 ? lastDownloadResponseTime
                                 : (vorrel ? kDownloadAndPlayRemoteAnswerDelay : kDownloadAndPlayLocalAnswerDelay);
        lastEstiatedResponseDelay = delay;
        t += delay;
    }
    return t;
}

double DownloadAndPlayFile::estimateDelayBeforeDownloadedOffsetAfterNewDownloadStart(std::int64_t o, std::int64_t s) {
    const double rate = downloadBenchmarkRate > 0 ? downloadBenchmarkRate : kDownloadAndPlayDefaultRate;
    const double delay = downloadResponseTotalTimeCount > 0
                             ? lastDownloadResponseTime
                             : (vorrel ? kDownloadAndPlayRemoteAnswerDelay : kDownloadAndPlayLocalAnswerDelay);
    lastEstiatedResponseDelay = delay;
    return static_cast<double>(o - s) / rate + delay;
}

bool DownloadAndPlayFile::isDownloadStalledForRequest(HTTPDownloadRequest& d) {
    const double now = DownloadAndPlayNow();
    switch (d.downloadRequestStatus) {
        case kDownloadRequestStarting:
            return false;
        case kDownloadRequestReceiving:
            if (d.paused || now - d.timeOfDownloadResume <= 1.0) return false;
            if (now - d.lastDownloadedTime > downloadRequestTimeout) {
                d.timeoutHappened = true;
                return true;
            }
            return now - d.lastDownloadedTime > 0.5;
        case kDownloadRequestSent:
            if (now - d.timeOfDownloadStart > downloadRequestTimeout) {
                d.timeoutHappened = true;
                return true;
            }
            return downloadResponseTotalTimeCount > 0 &&
                   now - d.timeOfDownloadStart >
                       2 * (downloadResponseTotalTime / static_cast<double>(downloadResponseTotalTimeCount));
        default:
            return true;
    }
}

void DownloadAndPlayFile::matchDownloadsAndUploadsAsync() {
    if (matchDownloadsAndUploadsPending) return;
    auto m = manager();
    if (!m) return;
    matchDownloadsAndUploadsPending = true;
    std::weak_ptr<DownloadAndPlayFile> weak = weak_from_this();
    m->performOnWorker(
        [weak] {
            if (auto self = weak.lock()) self->matchDownloadsAndUploads();
        },
        false);
}

void DownloadAndPlayFile::matchDownloadsAndUploads() {
    matchDownloadsAndUploadsPending = false;
    if (downloadStatus == kDownloadAndPlayStopped || downloadStatus == kDownloadAndPlayFinished) return;
    if (downloadStatus == kDownloadAndPlayStarting && uploadRequests.empty() && !downloadedRangesFirst) return;
    auto m = manager();
    if (!m) return;
    auto keep = shared_from_this();
    const double now = DownloadAndPlayNow();

    // A range the known length cannot serve is answered at once.
    if (receivedDocumentLength >= 0) {
        for (const auto& u : std::vector<HTTPUploadRequestPtr>(uploadRequests)) {
            if (u->uploadRequestStatus == kUploadRequestWaiting &&
                (u->pendingRequestRangeStart >= receivedDocumentLength ||
                 u->pendingRequestRangeStart > u->pendingRequestRangeEnd))
                u->respondRangeNotSatisfiable();
        }
    }

    // 1-2: the entries, sorted.
    std::vector<MatchEntry> entries;
    entries.reserve(downloadRequests.size() + uploadRequests.size() + static_cast<std::size_t>(downloadedRangesCount) +
                    1);
    std::int64_t downloadCount = 0;
    for (const auto& d : downloadRequests) {
        if (!d->isActive()) continue;
        entries.push_back(
            {MatchKind::Download, d->writeToOffset, d->effectiveRequestedEnd(), -1, nullptr, d.get(), nullptr});
        ++downloadCount;
    }
    for (const auto& u : uploadRequests) {
        const ReadContext& c = u->readContext;
        if (u->uploadRequestStatus == kUploadRequestCreated) continue;
        if (c.offset + c.bytesAvailable >= c.offsetEnd) continue;
        if (u->nextNeededByte() > u->pendingRequestRangeEnd) continue;
        entries.push_back(
            {MatchKind::Upload, u->nextNeededByte(), u->pendingRequestRangeEnd, -1, u.get(), nullptr, nullptr});
    }
    for (auto r = downloadedRangesFirst; r; r = r->next) {
        entries.push_back({MatchKind::Range, r->start, r->end, -1, nullptr, nullptr, r.get()});
    }
    std::stable_sort(entries.begin(), entries.end(), CompareOffsets);

    // 3.
    for (const auto& d : downloadRequests) d->minDistanceFromUpload = kDownloadAndPlayNoLimit;
    timeOfLastMatch = now;
    numActiveUploadRequestsWithUndownloadedData = 0;
    minAvailableDataSizeForActiveUploadRequest = 0;

    // 4: each waiting player request against the data and the downloads.
    std::vector<MatchPendingUpload> pending;
    DownloadedRange* s = nullptr;
    for (auto& entry : entries) {
        if (entry.kind == MatchKind::Range) {
            s = entry.range;
            continue;
        }
        if (entry.kind != MatchKind::Upload) continue;
        HTTPUploadRequest& u = *entry.upload;
        if (u.uploadRequestStatus == kUploadRequestCreated || u.uploadRequestStatus == kUploadRequestFinished) continue;
        std::int64_t x = u.nextNeededByte();
        const std::int64_t last = u.pendingRequestRangeEnd;
        std::int64_t c = x;
        bool complete = false;
        if (s && s->start <= x && x <= s->endDownloaded) {
            c = s->endDownloaded + 1;
            for (auto r = s->next; c <= last && r && r->start <= c; r = r->next) c = std::max(c, r->endDownloaded + 1);
            complete = c > last;
            if (complete) c = last + 1;
        }
        if (x < c) {
            const std::int64_t available =
                std::max<std::int64_t>(0, std::min(c, u.readContext.offsetEnd) - u.readContext.offset);
            if (available != u.readContext.bytesAvailable) {
                u.readContext.bytesAvailable = available;
                if (u.uploadRequestStatus == kUploadRequestSendingBody) u.askConnectionToWrite();
            }
            if (u.uploadRequestStatus == kUploadRequestWaiting)
                u.respondToPendingRequestWithHTTPCode(kUploadRespondPartialOrWhole);
            x = u.nextNeededByte();
        }
        if ((x < c && u.ostreamWriteError) || complete) continue;
        entry.offset = c;
        if (numActiveUploadRequestsWithUndownloadedData == 0 || c - x < minAvailableDataSizeForActiveUploadRequest)
            minAvailableDataSizeForActiveUploadRequest = c - x;
        ++numActiveUploadRequestsWithUndownloadedData;
        HTTPDownloadRequest* best = nullptr;
        double bestDelay = DBL_MAX;
        for (const auto& e : entries) {
            if (e.kind != MatchKind::Download) continue;
            if (e.offset > last) break;
            if (e.end < c) continue;
            HTTPDownloadRequest& d = *e.download;
            if (e.offset > c) {
                if (d.paused) d.setPauseDownload(false);
                d.minDistanceFromUpload = std::min(d.minDistanceFromUpload, e.offset - x);
                continue;
            }
            const double t = estimateDelayBeforeDownloadedOffsetByDownloadRequest(c, d);
            if (!best || t < bestDelay) {
                best = &d;
                bestDelay = t;
            }
        }
        if (best) {
            const double a = static_cast<double>(c - x) * 1000000.0;
            const bool replace =
                bestDelay > a && bestDelay - a > kMatchBetterBy && lastEstiatedResponseDelay < bestDelay;
            if (!replace) {
                if (best->paused) best->setPauseDownload(false);
                best->minDistanceFromUpload = 0;
                continue;
            }
        }
        pending.push_back({x, c, best ? bestDelay : DBL_MAX, &u, best});
    }

    // 5: after a failed device connection new downloads wait a moment.
    if (hadDownloadConnectionFailure_ && now - lastDownloadConnectionFailureTime < retryConnectionDelay) {
        if (!delayedMatchQueued_) {
            delayedMatchQueued_ = true;
            std::weak_ptr<DownloadAndPlayFile> weak = weak_from_this();
            m->performOnWorkerAfter(retryConnectionDelay - (now - lastDownloadConnectionFailureTime), [weak] {
                if (auto self = weak.lock()) {
                    self->delayedMatchQueued_ = false;
                    self->matchDownloadsAndUploads();
                }
            });
        }
        return;
    }

    // 6: one new download for the first request no download serves well.
    std::sort(pending.begin(), pending.end(), ComparePendingUploads);
    bool started = false;
    for (std::size_t i = 0; i < pending.size() && !started; ++i) {
        const std::int64_t c = pending[i].firstMissing;
        std::int64_t n = kDownloadAndPlayNoLimit;
        DownloadedRangePtr insertBefore;
        DownloadedRangePtr r = downloadedRangesFirst;
        while (r && r->endDownloaded < c) r = r->next;
        for (; r; r = r->next) {
            auto d = r->lastDownloadRequest.lock();
            if (!r->hasData() && (!d || isDownloadStalledForRequest(*d))) continue;
            n = r->start - 1;
            insertBefore = r;
            break;
        }
        for (std::size_t k = i + 1; k < pending.size() && pending[k].firstMissing <= n; ++k) {
            if (estimateDelayBeforeDownloadedOffsetAfterNewDownloadStart(pending[k].firstMissing, c) > kMatchBetterBy) {
                n = pending[k].firstMissing - 1;
                break;
            }
        }
        if (n == kDownloadAndPlayNoLimit && receivedDocumentLength > 0) n = receivedDocumentLength - 1;
        if (n < c) continue;
        auto download = HTTPDownloadRequest::create(m, keep, 10, retryConnectionDelay, kInternalDownloadNone);
        auto range = DownloadedRange::create(c, n, c - 1);
        // Ranges the new one covers go; one that reaches into it ends before it.
        DownloadedRangePtr back = insertBefore ? insertBefore->prevRange() : downloadedRangesLast;
        while (back) {
            auto prev = back->prevRange();
            if (back->end < c) break;
            if (back->start < c) {
                back->end = c - 1;
                back->endDownloaded = std::min(back->endDownloaded, c - 1);
                break;
            }
            deleteRange(back);
            back = prev;
        }
        if (insertBefore) {
            insertRangeBefore(range, insertBefore);
        } else {
            insertLastRange(range);
        }
        range->lastDownloadRequest = download;
        download->setCurDownloadedRange(range);
        std::int64_t sentEnd = n;
        if (downloadStatus == kDownloadAndPlayStarting && !playNow) {
            sentEnd = -1;
        } else if (n == kDownloadAndPlayNoLimit) {
            sentEnd = receivedDocumentLength > 0 ? receivedDocumentLength - 1 : -1;
        }
        if (!download->startDownloadRequestURL(remoteURLCurrent, c, c, sentEnd)) {
            adjustDownloadedRangeOnConnectionEndForRequest(*download);
            download->removeThisRequest();
            return;
        }
        download->minDistanceFromUpload = 0;
        ++downloadCount;
        started = true;
        if (i + 1 < pending.size()) {
            matchDownloadsAndUploadsAsync();
            return;
        }
    }

    // 7: more than one download: the one farthest from any waiting request goes.
    if (downloadCount > 1) {
        for (;;) {
            std::vector<HTTPDownloadRequest*> live;
            HTTPDownloadRequest* farthest = nullptr;
            for (const auto& d : downloadRequests) {
                if (!d->isActive() || d->paused) continue;
                live.push_back(d.get());
                if (!farthest || d->minDistanceFromUpload > farthest->minDistanceFromUpload) farthest = d.get();
            }
            downloadCount = static_cast<std::int64_t>(live.size());
            if (!farthest) break;
            if (farthest->minDistanceFromUpload != kDownloadAndPlayNoLimit &&
                static_cast<double>(farthest->minDistanceFromUpload) * 1000000.0 < 1)
                break;
            if (live.size() < 2) break;
            farthest->cancelDownloadAsync(true, false);
            --downloadCount;
            if (live.size() - 1 < 2) break;
        }
    }

    // 8.
    everythingDownloaded = isCompletelyDownloaded();
    if (everythingDownloaded || downloadCount > 0) return;

    // 9: nothing needed and nothing moving: fill the hole nearest the player.
    if ((downloadStatus != kDownloadAndPlayStarted && downloadStatus != kDownloadAndPlayPlaying) || m->notActive())
        return;
    if (now - lastDownloadActivityTimeNonIdle < kMatchIdleAfter || receivedDocumentLength <= 0) return;
    entries.push_back(
        {MatchKind::Range, receivedDocumentLength, receivedDocumentLength, -1, nullptr, nullptr, nullptr});
    const MatchEntry* reference = nullptr;
    // The document's start counts as a range ending before byte 0.
    std::int64_t previousEnd = -1;
    bool havePrevious = true;
    std::optional<std::pair<std::int64_t, std::int64_t>> firstHole, nearestHole;
    std::int64_t nearestDistance = kDownloadAndPlayNoLimit;
    for (const auto& e : entries) {
        if (e.kind == MatchKind::Upload) {
            if (now - e.upload->lastUploadActivityTime <= kMatchIdleAfter) reference = &e;
            continue;
        }
        if (e.kind != MatchKind::Range) continue;
        if (havePrevious && previousEnd + 1 < e.offset) {
            const std::pair<std::int64_t, std::int64_t> hole{previousEnd + 1, e.offset - 1};
            if (!firstHole) firstHole = hole;
            if (reference) {
                const std::int64_t distance = previousEnd < reference->offset ? 0 : hole.first - reference->offset;
                if (!nearestHole || distance < nearestDistance) {
                    nearestHole = hole;
                    nearestDistance = distance;
                }
            }
        }
        previousEnd = e.range ? std::max(previousEnd, e.range->endDownloaded) : previousEnd;
        havePrevious = true;
    }
    const auto hole = nearestHole ? nearestHole : firstHole;
    if (!hole) return;
    auto download = HTTPDownloadRequest::create(m, keep, 10, retryConnectionDelay, kInternalDownloadNone);
    download->idleRequest = true;
    if (!downloadedRangesFirst || downloadedRangesFirst->start > hole->first) {
        // Nothing in front of the hole to grow: it gets a range of its own.
        auto range = DownloadedRange::create(hole->first, hole->second, hole->first - 1);
        if (downloadedRangesFirst) {
            insertRangeBefore(range, downloadedRangesFirst);
        } else {
            insertLastRange(range);
        }
        range->lastDownloadRequest = download;
        download->setCurDownloadedRange(range);
    }
    if (!download->startDownloadRequestURL(remoteURLCurrent, hole->first, hole->first, hole->second)) {
        adjustDownloadedRangeOnConnectionEndForRequest(*download);
        download->removeThisRequest();
    }
}
