#pragma once

// Downloads one song into the music cache unless the cache or the phone's
// local content holds it already, and keeps the list of the song URLs whose
// download runs (oldest first) so that the player can trim or cancel them.
// The list is only touched on the handler's own serial queue.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {
class DispatchQueue;
}

inline constexpr char kVLCacheContentHandlerDomain[] = "kVLCacheContentHandlerDomainError";
inline constexpr long kVLCacheContentHandlerErrorCodeInvalidObjectCode = 305;
inline constexpr char kVLCacheContentHandlerErrorCodeInvalidObject[] = "ErrorCodeInvalidObject";
inline constexpr long kVLCacheContentHandlerErrorCodeInvalidObjectURLCode = 302;
inline constexpr char kVLCacheContentHandlerErrorCodeInvalidObjectURL[] = "ErrorCodeInvalidObject";
/// The label of the handler's queue.
inline constexpr char kVLHandlerQueueId[] = "kVLHandlerQueueId";

class VLSongCacheContentHandler final : public pf::Object,
                                        public std::enable_shared_from_this<VLSongCacheContentHandler> {
public:
    /// Nil on success (or nothing to do), else the error.
    using Completion = std::function<void(const pf::ErrorPtr& error)>;

    static std::shared_ptr<VLSongCacheContentHandler> create();
    ~VLSongCacheContentHandler() override;

    /// The completion runs on the handler's queue for the immediate answers,
    /// and where the download's completion runs (the main thread) after one.
    void retrieveAndCacheMusicSongItemIfNotExisting(const std::optional<pf::Dictionary>& song, Completion completion);
    void cancelMusicSongItemRetrievals();
    /// Cancels the oldest downloads until at most `count` run.
    void cancelMusicSongItemRetrievalsIfMoreThanCount(long long count);
    void removeFromOngoingRequestItemWithID(const std::string& url);
    void removeFromOngoingRequestsWithIds(const std::vector<std::string>& urls);
    void addOngoingRequestItemWithID(const std::string& url);

    /// The running downloads' URLs, read on the queue (tests).
    std::vector<std::string> ongoingRequestIDs() const;
    const std::shared_ptr<pf::DispatchQueue>& queue() const { return queue_; }
    std::string className() const override { return "VLSongCacheContentHandler"; }

private:
    VLSongCacheContentHandler();
    void cancelOldest(std::size_t count);

    std::shared_ptr<pf::DispatchQueue> queue_;
    std::vector<std::string> ongoingRequestIDs_;
};
