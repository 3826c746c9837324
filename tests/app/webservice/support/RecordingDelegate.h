#pragma once

// One delegate for every request family, as the network manager is: it
// records each callback with its arguments and can decline callbacks by
// selector name.

#include <set>
#include <string>
#include <vector>

#include "WebServiceTestSupport.h"
#include "app/webservice/VLGetAlbumsAPI.h"
#include "app/webservice/VLGetArtistsAPI.h"
#include "app/webservice/VLGetDetailedAlbumAPI.h"
#include "app/webservice/VLGetDetailedArtistAPI.h"
#include "app/webservice/VLGetDetailedGenreAPI.h"
#include "app/webservice/VLGetDetailedPlaylistAPI.h"
#include "app/webservice/VLGetDocumentsAPI.h"
#include "app/webservice/VLGetGenresAPI.h"
#include "app/webservice/VLGetMusicAPI.h"
#include "app/webservice/VLGetPhotosAPI.h"
#include "app/webservice/VLGetSongsAPI.h"
#include "app/webservice/VLGetVideosAPI.h"

namespace wstest {

struct Callback {
    std::string selector;
    pf::Value entries;  // the array handed on, or the category dictionary
    pf::Value count;
    pf::ErrorPtr error;
};

class RecordingDelegate : public CallbackRecorder<Callback>,
                          public VLGetVideosAPIDelegate,
                          public VLGetPhotosAPIDelegate,
                          public VLGetDocumentsAPIDelegate,
                          public VLGetSongsAPIDelegate,
                          public VLGetAlbumsAPIDelegate,
                          public VLGetArtistsAPIDelegate,
                          public VLGetGenresAPIDelegate,
                          public VLGetMusicAPIDelegate,
                          public VLGetDetailedAlbumAPIDelegate,
                          public VLGetDetailedArtistAPIDelegate,
                          public VLGetDetailedGenreAPIDelegate,
                          public VLGetDetailedPlaylistAPIDelegate {
public:
    void getMediaCategoryItemsAPIFinished(const pf::Dictionary& result) override {
        calls.push_back({"getMediaCategoryItemsAPIFinished:", pf::Value(result), {}, nullptr});
    }
    void getVideosAPIFinished(const pf::Array& e, const pf::Value& c) override { add(kVideosFinished, e, c); }
    void getVideosAPIFailedWithError(const pf::ErrorPtr& e) override { fail("getVideosAPIFailedWithError:", e); }
    void getPhotosAPIFinished(const pf::Array& e, const pf::Value& c) override {
        add("getPhotosAPIFinished:allPictureCount:", e, c);
    }
    void pictureListingAPIFailedWithError(const pf::ErrorPtr& e) override {
        fail("pictureListingAPIFailedWithError:", e);
    }
    void getDocumentsAPIFinished(const pf::Array& e, const pf::Value& c) override {
        add("getDocumentsAPIFinished:allDocumentCount:", e, c);
    }
    void getDocumentsAPIFailedWithError(const pf::ErrorPtr& e) override { fail("getDocumentsAPIFailedWithError:", e); }
    void musicListingWithSortAPIFinished(const pf::Array& e, const pf::Value& c) override {
        add("musicListingWithSortAPIFinished:allMusicCount:", e, c);
    }
    void musicListingWithSortAPIFailedWithError(const pf::ErrorPtr& e) override {
        fail("musicListingWithSortAPIFailedWithError:", e);
    }
    void albumListingAPIFinished(const pf::Array& e, const pf::Value& c) override {
        add("albumListingAPIFinished:allAlbumCount:", e, c);
    }
    void albumListingAPIFailed() override { fail("albumListingAPIFailed", nullptr); }
    void artistListingAPIFinished(const pf::Array& e, const pf::Value& c) override {
        add("artistListingAPIFinished:allCount:", e, c);
    }
    void artistListingAPIFailed() override { fail("artistListingAPIFailed", nullptr); }
    void genreListingAPIFinished(const pf::Array& e, const pf::Value& c) override {
        add("genreListingAPIFinished:allGenreCount:", e, c);
    }
    void genreListingAPIFailed() override { fail("genreListingAPIFailed", nullptr); }
    void getMusicAPIFinished(const pf::Array& e, const pf::Value& c) override {
        add("getMusicAPIFinished:allMusicCount:", e, c);
    }
    void getMusicAPIFailed() override { fail("getMusicAPIFailed", nullptr); }
    void albumDetailListingAPIFinished(const pf::Array& e, const pf::Value& c) override {
        add("albumDetailListingAPIFinished:totalSongCount:", e, c);
    }
    void albumDetailListingAPIFailed() override { fail("albumDetailListingAPIFailed", nullptr); }
    void artistDetailListingAPIFinished(const pf::Array& e, const pf::Value& c) override {
        add("artistDetailListingAPIFinished:allCount:", e, c);
    }
    void artistDetailListingAPIFailed() override { fail("artistDetailListingAPIFailed", nullptr); }
    void genreDetailListingAPIFinished(const pf::Array& e, const pf::Value& c) override {
        add("genreDetailListingAPIFinished:allCount:", e, c);
    }
    void genreDetailsListingAPIFailed() override { fail("genreDetailsListingAPIFailed", nullptr); }
    void detailedPlaylistListingAPIFinished(const pf::Array& e, const pf::Value& c) override {
        add("detailedPlaylistListingAPIFinished:allCount:", e, c);
    }
    void detailedPlaylistListingAPIFailed() override { fail("detailedPlaylistListingAPIFailed", nullptr); }

private:
    static constexpr char kVideosFinished[] = "getVideosAPIFinished:allMoviesCount:";
    void add(const char* selector, const pf::Array& entries, const pf::Value& count) {
        calls.push_back({selector, pf::Value(entries), count, nullptr});
    }
    void fail(const char* selector, const pf::ErrorPtr& error) { calls.push_back({selector, {}, {}, error}); }
};

}  // namespace wstest
