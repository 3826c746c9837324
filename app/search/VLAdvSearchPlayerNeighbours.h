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
                                    const std::shared_ptr<VLBaseItem>& item, bool autoplay);
    virtual void updateCurrentItemIndex(long index);
    virtual void playMusicSongItems(const std::shared_ptr<VLPlayDispatcher>& dispatcher, const Items& songs);
    /// Plays the data manager's selection list.
    virtual void playSelectedItems(const std::shared_ptr<VLPlayDispatcher>& dispatcher, unsigned long contentType,
                                   unsigned long filterContentType);

    // The operation performer, on the data manager's selection list.
    virtual void downloadSelectedItems(const std::shared_ptr<VLOperationPerformer>& performer,
                                       const std::shared_ptr<pf::View>& view);
    virtual void deleteSelectedItems(const std::shared_ptr<VLOperationPerformer>& performer);

    // Documents: the answer comes as a data-manager notification.
    virtual void fetchAndCacheDocumentDictionary(const pf::Dictionary& hit);
    virtual void incViewCountOfItem(const pf::Dictionary& hit);
    virtual void cancelCacheOperations();

    // Downloads.
    virtual bool hasDownloads();
    /// The downloads as activity items (VLDummyActivityItem) that also get progress.
    virtual pf::Array downloadsAsActivityItems();

    /// A cast receiver is connected.
    virtual bool isCasting();
};

using VLAdvSearchPlayerNeighboursProvider = VLServiceProvider<VLAdvSearchPlayerNeighbours>;
