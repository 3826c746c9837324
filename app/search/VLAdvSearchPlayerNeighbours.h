#pragma once

// What the search's result screens ask of their neighbours to play, open,
// download and delete hits: the play dispatcher's handlers, the operation
// performer, the document fetch, the network manager's downloads and the
// casting state. `current()` is the installed implementation (tests install
// recording fakes), else the defaults, which go to the application's own.

#include <memory>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Value.h"

class VLBaseItem;
class VLOperationPerformer;
class VLPlayDispatcher;
namespace pf {
class View;
}

class VLAdvSearchPlayerNeighbours {
public:
    using Items = std::vector<std::shared_ptr<VLBaseItem>>;

    virtual ~VLAdvSearchPlayerNeighbours() = default;
    static std::shared_ptr<VLAdvSearchPlayerNeighbours> current();

    // The play dispatcher and its handlers.
    virtual void presentPictureItem(const std::shared_ptr<VLPlayDispatcher>& dispatcher,
                                    const std::shared_ptr<VLBaseItem>& item, bool autoplay) = 0;
    virtual void updateCurrentItemIndex(long index) = 0;
    virtual void playMusicSongItems(const std::shared_ptr<VLPlayDispatcher>& dispatcher, const Items& songs) = 0;
    /// Plays the data manager's selection list.
    virtual void playSelectedItems(const std::shared_ptr<VLPlayDispatcher>& dispatcher, unsigned long contentType,
                                   unsigned long filterContentType) = 0;

    // The operation performer, on the data manager's selection list.
    virtual void downloadSelectedItems(const std::shared_ptr<VLOperationPerformer>& performer,
                                       const std::shared_ptr<pf::View>& view) = 0;
    virtual void deleteSelectedItems(const std::shared_ptr<VLOperationPerformer>& performer) = 0;

    // Documents: the answer comes as a data-manager notification.
    virtual void fetchAndCacheDocumentDictionary(const pf::Dictionary& hit) = 0;
    virtual void incViewCountOfItem(const pf::Dictionary& hit) = 0;
    virtual void cancelCacheOperations() = 0;

    // Downloads.
    virtual bool hasDownloads() = 0;
    /// The downloads as activity items (VLDummyActivityItem) that also get progress.
    virtual pf::Array downloadsAsActivityItems() = 0;

    /// A cast receiver is connected.
    virtual bool isCasting() = 0;
};

/// The application's own AdvSearchPlayerNeighbours, installed by the composition.
class VLAdvSearchPlayerAppNeighbours : public VLAdvSearchPlayerNeighbours {
public:
    void presentPictureItem(const std::shared_ptr<VLPlayDispatcher>& dispatcher,
                            const std::shared_ptr<VLBaseItem>& item, bool autoplay) override;
    void updateCurrentItemIndex(long index) override;
    void playMusicSongItems(const std::shared_ptr<VLPlayDispatcher>& dispatcher, const Items& songs) override;
    void playSelectedItems(const std::shared_ptr<VLPlayDispatcher>& dispatcher, unsigned long contentType,
                           unsigned long filterContentType) override;
    void downloadSelectedItems(const std::shared_ptr<VLOperationPerformer>& performer,
                               const std::shared_ptr<pf::View>& view) override;
    void deleteSelectedItems(const std::shared_ptr<VLOperationPerformer>& performer) override;
    void fetchAndCacheDocumentDictionary(const pf::Dictionary& hit) override;
    void incViewCountOfItem(const pf::Dictionary& hit) override;
    void cancelCacheOperations() override;
    bool hasDownloads() override;
    pf::Array downloadsAsActivityItems() override;
    bool isCasting() override;
};

using VLAdvSearchPlayerNeighboursProvider = VLServiceProvider<VLAdvSearchPlayerNeighbours>;
