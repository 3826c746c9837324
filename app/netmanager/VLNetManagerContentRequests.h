#pragma once

// The content handlers' listing calls answered by the network manager: each
// call goes to the manager's call of the same name, the application's items
// passed through the narrow views its request objects read.

#include <memory>

#include "app/content/VLContentRequests.h"

class VLNetManager;

class VLNetManagerContentRequests : public VLContentRequests {
public:
    explicit VLNetManagerContentRequests(const std::shared_ptr<VLNetManager>& manager);

    bool isRecentlyViewedItemsSupported() const override;
    /// Read from the casting service installed.
    bool isStreamingConnected() const override;

    void searchFor(const std::string& text, unsigned long type, const std::string& folder, pf::Range range,
                   long ordered, long criteria, const UserInfo& userInfo) override;
    void cancelSearchAPI() override;

    void fetchVideosInRange(pf::Range range, const std::string& letter, long ordered, long criteria,
                            const UserInfo& userInfo) override;
    void getVideoGenresInRange(pf::Range range, long ordered, const UserInfo& userInfo) override;
    void getVideoYearsInRange(pf::Range range, long ordered, const UserInfo& userInfo) override;
    void getVideoAlbumsInRange(pf::Range range, long ordered, const std::string& startWith,
                               const std::string& searchKey, const UserInfo& userInfo) override;
    void initializeDetailsForHomeVideoGenre(pf::Range range, long ordered, long criteria,
                                            const UserInfo& userInfo) override;
    void getDetailsForVideoYear(const Category& year, pf::Range range, long ordered, long criteria,
                                const UserInfo& userInfo) override;
    void getDetailsForVideoGenre(const Category& genre, pf::Range range, long ordered, long criteria,
                                 const UserInfo& userInfo) override;
    void getDetailsForVideoAlbum(const Category& album, pf::Range range, long ordered, long criteria,
                                 const UserInfo& userInfo) override;
    void cancelVideoRequestForContentType(unsigned long contentType) override;

    void fetchPicturesInRange(pf::Range range, long ordered, long criteria, const UserInfo& userInfo) override;
    void fetchPhotoPlaylistsInRange(pf::Range range, long ordered, const UserInfo& userInfo) override;
    void fetchPhotoAlbumsInRange(pf::Range range, long ordered, const UserInfo& userInfo) override;
    void getPhotoDatesInRange(pf::Range range, long ordered, const UserInfo& userInfo) override;
    void fetchPhotoPlaylistsPhotosDetailsForUrl(const std::string& url, pf::Range range, long ordered, long criteria,
                                                const UserInfo& userInfo) override;
    void fetchPhotoAlbumDetailsForAlbum(const Category& album, pf::Range range, long ordered, long criteria,
                                        const UserInfo& userInfo) override;
    void getDetailsForPhotoDate(const Category& date, pf::Range range, long ordered, long criteria,
                                const UserInfo& userInfo) override;
    void cancelPhotoRequestForContentType(unsigned long contentType) override;

    void fetchDocumentsInRange(pf::Range range, const std::string& letter, long ordered, long criteria,
                               const UserInfo& userInfo) override;
    void getDocumentAlbumsInRange(pf::Range range, const std::string& startWith, const std::string& searchKey,
                                  long ordered, const UserInfo& userInfo) override;
    void getDetailsForDocumentAlbum(const Category& album, pf::Range range, long ordered, long criteria,
                                    const UserInfo& userInfo) override;
    void cancelDocumentForContentType(unsigned long contentType) override;

    void fetchMusicWithSortInRange(pf::Range range, const std::string& searchKey, const std::string& letter,
                                   long ordered, long criteria, const UserInfo& userInfo) override;
    void fetchMusicInRange(pf::Range range, long ordered, long criteria, const UserInfo& userInfo) override;
    void fetchPlaylistsInRange(pf::Range range, const std::string& searchKey, long ordered,
                               const UserInfo& userInfo) override;
    void fetchPlaylistsDetailsOfItem(const std::shared_ptr<VLMusicPlaylistItem>& playlist, pf::Range range,
                                     long ordered, long criteria, const UserInfo& userInfo) override;
    void fetchArtistsInRange(pf::Range range, const std::string& searchKey, const std::string& letter, long ordered,
                             const UserInfo& userInfo) override;
    void fetchDetailsOfArtist(const std::shared_ptr<VLMusicArtistItem>& artist, pf::Range range, long ordered,
                              long criteria, const UserInfo& userInfo) override;
    void fetchAlbumsInRange(pf::Range range, const std::string& letter, const std::string& searchKey, long ordered,
                            const UserInfo& userInfo) override;
    void fetchDetailsOfAlbum(const std::shared_ptr<VLMusicAlbumItem>& album, pf::Range range, long ordered,
                             long criteria, const UserInfo& userInfo) override;
    void fetchGenreInRange(pf::Range range, const std::string& searchKey, long ordered,
                           const UserInfo& userInfo) override;
    void fetchDetailsOfGenre(const std::shared_ptr<VLMusicGenreItem>& genre, pf::Range range, long ordered,
                             long criteria, const UserInfo& userInfo) override;
    void fetchDetailsOfAlbumForPlayback(const std::shared_ptr<VLMusicAlbumItem>& album, long ordered, long criteria,
                                        const UserInfo& userInfo) override;
    void fetchDetailsOfArtistForPlayback(const std::shared_ptr<VLMusicArtistItem>& artist, pf::Range range,
                                         long ordered, long criteria, const UserInfo& userInfo) override;
    void fetchDetailsOfGenreForPlayback(const std::shared_ptr<VLMusicGenreItem>& genre, pf::Range range, long ordered,
                                        long criteria, const UserInfo& userInfo) override;
    void fetchPlaylistForPlayback(const std::shared_ptr<VLMusicPlaylistItem>& playlist, pf::Range range,
                                  const UserInfo& userInfo) override;
    void cancelGetSongs() override;
    void cancelGetPlaylists() override;
    void cancelGetDetailedPlaylists() override;
    void cancelGetArtist() override;
    void cancelGetDetailedArtist() override;
    void cancelGetAlbums() override;
    void cancelGetDetailedAlbum() override;
    void cancelGetGenre() override;
    void cancelGetDetailedGenre() override;

    void getRecentlyViewedItemsForContentType(unsigned long contentType, const UserInfo& userInfo) override;
    void fetchMainSummaryOrdered(long ordered, long criteria, const UserInfo& userInfo) override;
    void cancelGetPelloranContentsAPI() override;

    void fetchContentsOfFolderItem(const std::shared_ptr<VLFolderItem>& folder, const std::string& searchKeyword,
                                   pf::Range range, long ordered, long criteria, long type, bool withFolderOnly,
                                   const UserInfo& userInfo) override;
    void cancelFolderContentsForFolder(const std::optional<std::string>& folder) override;
    void fetchPartitionsForUserInfo(const UserInfo& userInfo) override;

private:
    // Weak: a manager dropped (tests make one per case) answers nothing rather than stale.
    std::weak_ptr<VLNetManager> manager_;
};
