#pragma once

// What the content handlers ask of the network manager: the listing calls of
// every request family, their cancels, and the download-queue and casting
// facts they read. Each answer comes back as a result notification on the
// main thread that echoes the caller's user info. Installed through
// VLServiceProvider<VLContentRequests>; until then nothing is sent.

#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Range.h"
#include "platform/foundation/Value.h"

class VLBaseItem;
class VLFolderItem;
class VLMediaCategoryItem;
class VLMusicAlbumItem;
class VLMusicArtistItem;
class VLMusicGenreItem;
class VLMusicPlaylistItem;

class VLContentRequests {
public:
    using UserInfo = pf::Dictionary;
    using Category = std::shared_ptr<VLMediaCategoryItem>;

    virtual ~VLContentRequests() = default;

    // Facts.
    /// The device answers recently viewed items per content type.
    virtual bool isRecentlyViewedItemsSupported() const { return false; }
    virtual bool isAnyItemInDownloadQueue() const { return false; }
    virtual bool isItemInDownloadQueue(const std::optional<std::string>& /*url*/) const { return false; }
    /// A cast receiver is connected.
    virtual bool isStreamingConnected() const { return false; }

    // Search.
    virtual void searchFor(const std::string& /*text*/, unsigned long /*type*/, const std::string& /*folder*/,
                           pf::Range /*range*/, long /*ordered*/, long /*criteria*/, const UserInfo& /*userInfo*/) {}
    virtual void cancelSearchAPI() {}

    // Videos.
    virtual void fetchVideosInRange(pf::Range, const std::string& /*letter*/, long /*ordered*/, long /*criteria*/,
                                    const UserInfo&) {}
    virtual void getVideoGenresInRange(pf::Range, long /*ordered*/, const UserInfo&) {}
    virtual void getVideoYearsInRange(pf::Range, long /*ordered*/, const UserInfo&) {}
    virtual void getVideoAlbumsInRange(pf::Range, long /*ordered*/, const std::string& /*startWith*/,
                                       const std::string& /*searchKey*/, const UserInfo&) {}
    virtual void initializeDetailsForHomeVideoGenre(pf::Range, long /*ordered*/, long /*criteria*/, const UserInfo&) {}
    virtual void getDetailsForVideoYear(const Category&, pf::Range, long, long, const UserInfo&) {}
    virtual void getDetailsForVideoGenre(const Category&, pf::Range, long, long, const UserInfo&) {}
    virtual void getDetailsForVideoAlbum(const Category&, pf::Range, long, long, const UserInfo&) {}
    virtual void cancelVideoRequestForContentType(unsigned long /*contentType*/) {}

    // Photos.
    virtual void fetchPicturesInRange(pf::Range, long /*ordered*/, long /*criteria*/, const UserInfo&) {}
    virtual void fetchPhotoPlaylistsInRange(pf::Range, long, const UserInfo&) {}
    virtual void fetchPhotoAlbumsInRange(pf::Range, long, const UserInfo&) {}
    virtual void getPhotoDatesInRange(pf::Range, long, const UserInfo&) {}
    virtual void fetchPhotoPlaylistsPhotosDetailsForUrl(const std::string& /*url*/, pf::Range, long, long,
                                                        const UserInfo&) {}
    virtual void fetchPhotoAlbumDetailsForAlbum(const Category&, pf::Range, long, long, const UserInfo&) {}
    virtual void getDetailsForPhotoDate(const Category&, pf::Range, long, long, const UserInfo&) {}
    virtual void cancelPhotoRequestForContentType(unsigned long /*contentType*/) {}

    // Documents.
    virtual void fetchDocumentsInRange(pf::Range, const std::string& /*letter*/, long, long, const UserInfo&) {}
    virtual void getDocumentAlbumsInRange(pf::Range, const std::string& /*startWith*/, const std::string& /*searchKey*/,
                                          long /*ordered*/, const UserInfo&) {}
    virtual void getDetailsForDocumentAlbum(const Category&, pf::Range, long, long, const UserInfo&) {}
    virtual void cancelDocumentForContentType(unsigned long /*contentType*/) {}

    // Music.
    virtual void fetchMusicWithSortInRange(pf::Range, const std::string& /*searchKey*/, const std::string& /*letter*/,
                                           long /*ordered*/, long /*criteria*/, const UserInfo&) {}
    virtual void fetchMusicInRange(pf::Range, long, long, const UserInfo&) {}
    virtual void fetchPlaylistsInRange(pf::Range, const std::string& /*searchKey*/, long, const UserInfo&) {}
    virtual void fetchPlaylistsDetailsOfItem(const std::shared_ptr<VLMusicPlaylistItem>&, pf::Range, long, long,
                                             const UserInfo&) {}
    virtual void fetchArtistsInRange(pf::Range, const std::string& /*searchKey*/, const std::string& /*letter*/, long,
                                     const UserInfo&) {}
    virtual void fetchDetailsOfArtist(const std::shared_ptr<VLMusicArtistItem>&, pf::Range, long, long,
                                      const UserInfo&) {}
    virtual void fetchAlbumsInRange(pf::Range, const std::string& /*letter*/, const std::string& /*searchKey*/, long,
                                    const UserInfo&) {}
    virtual void fetchDetailsOfAlbum(const std::shared_ptr<VLMusicAlbumItem>&, pf::Range, long, long, const UserInfo&) {
    }
    virtual void fetchGenreInRange(pf::Range, const std::string& /*searchKey*/, long, const UserInfo&) {}
    virtual void fetchDetailsOfGenre(const std::shared_ptr<VLMusicGenreItem>&, pf::Range, long, long, const UserInfo&) {
    }
    // Every song of a group for the music player, answered on the playback notifications
    // (kVLAlbumsFetchFinishedNotification and its three siblings); an album comes in one answer.
    virtual void fetchDetailsOfAlbumForPlayback(const std::shared_ptr<VLMusicAlbumItem>&, long /*ordered*/,
                                                long /*criteria*/, const UserInfo&) {}
    virtual void fetchDetailsOfArtistForPlayback(const std::shared_ptr<VLMusicArtistItem>&, pf::Range, long, long,
                                                 const UserInfo&) {}
    virtual void fetchDetailsOfGenreForPlayback(const std::shared_ptr<VLMusicGenreItem>&, pf::Range, long, long,
                                                const UserInfo&) {}
    virtual void fetchPlaylistForPlayback(const std::shared_ptr<VLMusicPlaylistItem>&, pf::Range, const UserInfo&) {}
    virtual void cancelGetSongs() {}
    virtual void cancelGetPlaylists() {}
    virtual void cancelGetDetailedPlaylists() {}
    virtual void cancelGetArtist() {}
    virtual void cancelGetDetailedArtist() {}
    virtual void cancelGetAlbums() {}
    virtual void cancelGetDetailedAlbum() {}
    virtual void cancelGetGenre() {}
    virtual void cancelGetDetailedGenre() {}

    // Home contents.
    virtual void getRecentlyViewedItemsForContentType(unsigned long /*contentType*/, const UserInfo&) {}
    virtual void fetchMainSummaryOrdered(long /*ordered*/, long /*criteria*/, const UserInfo&) {}
    virtual void cancelGetPelloranContentsAPI() {}

    // Folders and partitions.
    virtual void fetchContentsOfFolderItem(const std::shared_ptr<VLFolderItem>& /*folder*/,
                                           const std::string& /*searchKeyword*/, pf::Range, long /*ordered*/,
                                           long /*criteria*/, long /*type*/, bool /*withFolderOnly*/, const UserInfo&) {
    }
    virtual void cancelFolderContentsForFolder(const std::optional<std::string>& /*folder*/) {}
    virtual void fetchPartitionsForUserInfo(const UserInfo&) {}
};

using VLContentRequestsProvider = VLServiceProvider<VLContentRequests>;

/// The installed requests, or ones that send nothing.
std::shared_ptr<VLContentRequests> contentRequests();
