#pragma once

// The photos and videos of one photo-library album, or of the whole library,
// as a grid or list. Each asset becomes a stored photo or video item that the
// rest of the app plays, casts, shares and uploads; the items live in the
// main context until the screen goes. A tap plays the item (or, while
// casting, asks through the stream-only alert); in edit mode taps pick items
// for the action bar. Main thread; library changes are moved there.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/moments/VLMediaLibraryBase.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/Label.h"

class VLBaseItem;
class VLPhotoItem;
class VLVideoItem;

inline constexpr char kVLMediaLibraryLayoutAlbumContentKey[] = "com.halvorn.UserDefaultsLayoutAlbumContentKey";
inline constexpr char kVLMediaLibrarySortingAlbumContentKey[] = "com.halvorn.UserDefaultsSortingAlbumContentKey";
inline constexpr char kVLMediaLibrarySortingOrderAlbumContentKey[] =
    "com.halvorn.UserDefaultsSortingOrderAlbumContentKey";

/// How a tapped item is played: the play dispatcher's handlers, and casting's state.
class VLMediaLibraryPlayback {
public:
    virtual ~VLMediaLibraryPlayback() = default;
    /// A cast device is connected.
    virtual bool isConnected() const = 0;
    virtual void presentPictureItem(const std::shared_ptr<VLPhotoItem>& item, bool autoplay) = 0;
    virtual void presentVideoItem(const std::shared_ptr<VLVideoItem>& item, bool playLocally) = 0;
    /// The item's play handler, which answers the stream-only alert.
    virtual std::shared_ptr<pf::AlertViewDelegate> playHandlerForItem(const std::shared_ptr<VLBaseItem>& item) = 0;
};

/// Makes each contents screen its playback; the play handlers ask the screen
/// (held weakly) what they need.
class VLMediaLibraryPlaybackMaker {
public:
    virtual ~VLMediaLibraryPlaybackMaker() = default;
    virtual std::shared_ptr<VLMediaLibraryPlayback> makePlayback(const std::shared_ptr<VLMediaLibraryBase>& screen) = 0;
};

/// Where the screens get their playback (none: a tap plays nothing).
void VLMediaLibrarySetPlaybackMaker(std::shared_ptr<VLMediaLibraryPlaybackMaker> maker);
std::shared_ptr<VLMediaLibraryPlaybackMaker> VLMediaLibraryPlaybackMakerNow();
/// One playback for every screen.
void VLMediaLibrarySetPlayback(std::shared_ptr<VLMediaLibraryPlayback> playback);

class VLMediaLibraryAlbumDetails : public VLMediaLibraryBase,
                                   public pf::PhotoLibraryChangeObserver,
                                   public pf::DocumentInteractionControllerDelegate {
public:
    VLMediaLibraryAlbumDetails();
    ~VLMediaLibraryAlbumDetails() override;

    /// None for the whole library; set before the screen shows.
    pf::AssetCollectionPtr assetCollection;
    std::vector<std::shared_ptr<VLBaseItem>> itemsForProxyDelegates;
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicator;
    std::shared_ptr<pf::Label> labelNoContents;

    void awakeFromNib() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    /// Fetches the album's assets by modification date and, when their number
    /// changed, makes the items anew.
    void fetchDataForAlbum(const pf::AssetCollectionPtr& album, bool ascending);
    /// The album's title, or "All Media".
    std::string folderName() const;

    // ---- Library changes (any thread)
    void photoLibraryDidChange(const pf::PhotoLibraryChange& change) override;

    // ---- Collection view
    long numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>& collectionView, long section) override;
    std::shared_ptr<pf::CollectionViewCell> cellForItemAtIndexPath(
        const std::shared_ptr<pf::CollectionView>& collectionView, const pf::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& collectionView,
                                  const pf::IndexPath& indexPath) override;
    void didDeselectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& collectionView,
                                    const pf::IndexPath& indexPath) override;
    void longPressOnItemAtIndexPath(const pf::IndexPath& indexPath);

    // ---- Content-screen answers
    unsigned long contentType() const override { return kVLMediaLibraryAlbumContentContentType; }
    bool itemsAvailable() const override { return !itemsForProxyDelegates.empty(); }
    long validSelectedItemsCount() const override { return static_cast<long>(itemsForProxyDelegates.size()); }
    /// The items, and the data manager's selection list.
    pf::Array dataItems() const override;
    pf::Array selectedDataItems() const override;
    std::vector<std::shared_ptr<VLBaseItem>> retrieveDisplayedPictureItems() const override {
        return itemsForProxyDelegates;
    }
    std::shared_ptr<VLBaseItem> referenceItem() const override { return referenceItem_; }
    void markDataAsSelected(bool selected) override;
    void updateTitle() override;
    void refreshView() override;
    /// The open-in menu for the URL, in place of the one the app showed; none: only that one goes.
    void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) override;

    std::string className() const override { return "VLMediaLibraryAlbumDetails"; }

    /// The screen's playback, made on first use; none while no maker is installed.
    std::shared_ptr<VLMediaLibraryPlayback> playback();

private:
    void selectionChanged();
    void deleteItems();
    void deleteDroppedItems(const std::vector<std::shared_ptr<VLBaseItem>>& dropped);
    std::shared_ptr<VLBaseItem> itemAt(long index) const;

    std::shared_ptr<VLBaseItem> referenceItem_;
    std::shared_ptr<VLMediaLibraryPlayback> playback_;
    bool observing_ = false;
};
