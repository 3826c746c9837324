#pragma once

// The phone's photo-library albums in three sections: the whole library
// ("All Media"), the smart albums and the user albums, each cell with the
// album's newest picture. A tap opens the album's contents; in edit mode taps
// and long presses pick whole albums for the action bar's upload.

#include <memory>
#include <string>
#include <vector>

#include "app/moments/VLMediaLibraryBase.h"
#include "platform/foundation/NotificationToken.h"
#include "platform/ui/Image.h"
#include "platform/ui/RefreshControl.h"

class VLBaseItem;

inline constexpr char kVLMediaLibraryStoryboardName[] = "MediaLibrary";
inline constexpr char kVLMediaLibraryAlbumsSceneIdentifier[] = "VLMediaLibraryAlbumsID";
inline constexpr char kVLMediaLibraryAlbumDetailsSceneIdentifier[] = "VLMediaLibraryAlbumDetailsID";
inline constexpr char kVLMediaLibraryAlbumDetailsSegue[] = "AlbumDetailsSegue";
inline constexpr char kVLMediaLibraryDefaultThumbnail[] = "default-photo-nothumb-thumbnail";
inline constexpr char kVLMediaLibraryLayoutAlbumsKey[] = "com.halvorn.UserDefaultsLayoutAlbumsKey";
inline constexpr char kVLMediaLibrarySortingAlbumsKey[] = "com.halvorn.UserDefaultsSortingAlbumsKey";
inline constexpr char kVLMediaLibrarySortingOrderAlbumsKey[] = "com.halvorn.UserDefaultsSortingOrderAlbumsKey";
/// The first-generation drive, on which albums are not picked by a long press.
inline constexpr char kVLMediaLibraryNoLongPressModel[] = "Durnix Pelloran";

/// Registers the "MediaLibrary" storyboard: the album list, the contents screen and the segue between them.
void VLRegisterMediaLibraryStoryboard();

class VLMediaLibraryAlbums : public VLMediaLibraryBase {
public:
    VLMediaLibraryAlbums();
    ~VLMediaLibraryAlbums() override;

    /// Section 0: the user library; 1: the smart albums, sorted in memory; 2: the user albums.
    std::vector<std::vector<pf::AssetCollectionPtr>> collectionsFetchResults;
    std::vector<std::string> collectionsLocalizedTitles;
    pf::ImagePtr defaultThumbnail;
    std::shared_ptr<pf::RefreshControl> refreshControl;

    void awakeFromNib() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void fetchAlbumsAscending(bool ascending);
    /// The album of an index path; none for section 0's whole library.
    pf::AssetCollectionPtr albumAtIndexPath(const pf::IndexPath& indexPath) const;

    // ---- Collection view
    long numberOfSectionsInCollectionView(const std::shared_ptr<pf::CollectionView>& collectionView) override;
    long numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>& collectionView, long section) override;
    std::shared_ptr<pf::CollectionViewCell> cellForItemAtIndexPath(
        const std::shared_ptr<pf::CollectionView>& collectionView, const pf::IndexPath& indexPath) override;
    std::shared_ptr<pf::CollectionReusableView> viewForSupplementaryElementOfKind(
        const std::shared_ptr<pf::CollectionView>& collectionView, const std::string& kind,
        const pf::IndexPath& indexPath) override;
    std::optional<pf::Size> referenceSizeForHeaderInSection(const std::shared_ptr<pf::CollectionView>& collectionView,
                                                            const std::shared_ptr<pf::CollectionViewLayout>& layout,
                                                            long section) override;
    void didSelectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& collectionView,
                                  const pf::IndexPath& indexPath) override;
    void didDeselectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& collectionView,
                                    const pf::IndexPath& indexPath) override;
    void longPressOnItemAtIndexPath(const pf::IndexPath& indexPath);
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override;

    // ---- Content-screen answers
    bool itemsAvailable() const override { return true; }
    /// The section-0 album, then every smart album, then every user album.
    std::vector<pf::AssetCollectionPtr> albums() const;
    /// The albums at the selected index paths.
    std::vector<pf::AssetCollectionPtr> selectedAlbums() const;
    pf::Array dataItems() const override;
    pf::Array selectedDataItems() const override;
    void refreshView() override;

    std::string className() const override { return "VLMediaLibraryAlbums"; }

private:
    void languageChanged();
    void selectionChanged();
    /// The selection list's entry for the album, when it holds one.
    std::shared_ptr<VLBaseItem> listedEntryFor(const pf::AssetCollectionPtr& album) const;
    void addToSelection(const pf::AssetCollectionPtr& album);

    std::shared_ptr<pf::NotificationToken> languageObserver_;
};
