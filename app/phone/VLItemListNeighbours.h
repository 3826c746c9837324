#pragma once

// What the phone's item lists ask of parts that are not built yet: the browse
// screen (its shared bar proxy, search content type and menu), the play
// dispatcher, the download-and-play proxy's recent activity and the network
// manager's live folder-contents request. `current()` is the installed
// implementation (tests install recording fakes), else the defaults below.

#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"

class VLActionBarProxy;

/// The dispatcher a list screen routes its plays through.
class VLItemPlayDispatcher {
public:
    virtual ~VLItemPlayDispatcher() = default;
    /// Destruction clears it.
    virtual void clearPlayDispatcherDelegate() {}
};

class VLItemListNeighbours {
public:
    virtual ~VLItemListNeighbours() = default;
    static std::shared_ptr<VLItemListNeighbours> current();

    /// The browse screen's bar proxy; none without a browse screen.
    virtual std::shared_ptr<VLActionBarProxy> browseActionBarProxy() const { return nullptr; }
    virtual void setBrowseSearchContentType(unsigned long contentType) { (void)contentType; }
    virtual void presentBrowseMenu(bool animated) { (void)animated; }
    /// The browse screen's metadata filters for a filter type.
    virtual void displayMetadataFilters(long filterType) { (void)filterType; }
    /// A dispatcher whose delegate is the screen (held weakly by it).
    virtual std::shared_ptr<VLItemPlayDispatcher> makePlayDispatcher(const std::shared_ptr<void>& delegate);
    /// The transfers download the item at that URL.
    virtual bool isDownloadingItemWithURL(const std::optional<std::string>& url) const {
        (void)url;
        return false;
    }
    /// An existing download-and-play proxy that saw recent activity.
    virtual bool downloadAndPlayProxyRecentlyActive() const { return false; }
    /// The `currentFolder` of a live folder-contents request; none without one.
    virtual std::optional<std::string> liveFolderContentsCurrentFolder() const { return std::nullopt; }
};
using VLItemListNeighboursProvider = VLServiceProvider<VLItemListNeighbours>;
