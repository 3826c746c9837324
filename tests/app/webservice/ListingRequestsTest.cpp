// What each listing request sends: endpoint, GET or POST form, action code,
// content type, engine settings, and the parameters in order, with the
// values that are percent-encoded marked enc(...) and device paths that are
// decoded then encoded marked url(...).

#include <gtest/gtest.h>

#include <functional>

#include "support/RecordingDelegate.h"
#include "support/WebServiceTestSupport.h"

namespace {

using wstest::FakeItem;

// Shows a parameter's form beside its raw value, so a request that picks the wrong encoding fails
// even when the value is right. Nothing is encoded here: an Encoded genre "Drama & Co" reads
// genre=enc(Drama & Co). The encoding itself is checked separately, through wireForm() in the last
// test.
std::string rendered(const VLWebServiceParameter& p) {
    switch (p.form) {
        case VLWebServiceParameter::Form::Encoded:
            return p.name + "=enc(" + p.value + ")";
        case VLWebServiceParameter::Form::DecodedThenEncoded:
            return p.name + "=url(" + p.value + ")";
        // Takes the parameters that carry neither of the two marks, such as one built from just a
        // name and a value. Its text is name=value, so a plain parameter that wrongly became
        // Encoded would show up as enc(...).
        default:
            return p.name + "=" + p.value;
    }
}

// One row of the table: setup changes the fakes, request creates an API and starts it, and the
// other fields are what the recorded call must hold. Rows are filled by position, so a field added
// or moved here shifts the meaning of the rows' values. A row that needs one of the last fields
// has to spell out those before it, which is why some rows pass std::nullopt for timeOut.
struct Case {
    const char* name;
    // Runs after the fakes have been put back to their defaults, so it states only how the device
    // of this row differs from them.
    std::function<void(wstest::FakeConnection&, wstest::FakeGates&, wstest::FakeFilters&)> setup;
    // Returns the API object as well as starting it, because the test still asks that object for
    // its content type afterwards.
    std::function<std::shared_ptr<VLBaseWebServiceAPI>()> request;
    const char* endpoint;
    bool post;
    // Without a value the call must carry no action code at all, which differs from a code of 0.
    std::optional<long> tag;
    // Compared with what the API object reports, not with a field of the recorded call.
    unsigned long long contentType;
    // Holds the texts made by rendered(). The whole vector is compared, so a missing, extra or
    // swapped parameter fails the row.
    std::vector<std::string> parameters;
    // In seconds. Left empty, it still checks something: the call must then leave its own time-out
    // unset. The retry count below works the same way.
    std::optional<double> timeOut = std::nullopt;
    bool noPersistentConnection = false;
    std::optional<int> retriesOnTimeout = std::nullopt;
};

// Makes the list entry that the detail requests take. Most requests send its title; the playlist
// rows also give a url, which is what they expect to be sent.
auto item(const char* title, const char* url = "") {
    return std::make_shared<FakeItem>(title, url);
}

// Leaves the fakes at their defaults, for rows that need no special device.
void plain(wstest::FakeConnection&, wstest::FakeGates&, wstest::FakeFilters&) {}
// Clears the firmware flag and the three listing gates together. The video and photo lists then
// expect getList.psp, and several rows expect the name "ordered" in place of "order". Not every
// request changes: the video albums still send "order" under this setup.
void oldFirmware(wstest::FakeConnection& c, wstest::FakeGates& g, wstest::FakeFilters&) {
    c.firmware2 = false;
    g.videos = g.photos = g.documents = false;
}
// Returns a setup that turns filtering on and selects a filter for one type; that number comes
// back as filterType in the request. With supported set to false the three gates are closed, and
// the rows expect getList.psp instead of getFilteredItems.psp, still as a form POST with the
// filters in it.
auto filtered(long type, bool supported = true) {
    // Both arguments are captured by value, since the table keeps this function long after
    // filtered() has returned.
    return [type, supported](wstest::FakeConnection&, wstest::FakeGates& g, wstest::FakeFilters& f) {
        g.filtering = true;
        g.videos = g.photos = g.documents = supported;
        // The text is already percent-encoded and is expected in the request unchanged. Encoding
        // it once more would turn genre%3DDrama into genre%253DDrama.
        f.selected[type] = "genre%3DDrama";
    };
}

// Wraps an action on an API of type T into the request function of a row. T is named by the row
// and F is deduced from the lambda. Each call of the result creates a new T, so no state passes
// from one run to the next.
template <class T, class F>
std::function<std::shared_ptr<VLBaseWebServiceAPI>()> make(F run) {
    // Copies the action into the closure; a reference would dangle, because the table outlives the
    // call to make().
    return [run] {
        auto api = T::create();
        run(*api);
        // Converts to the base class while sharing ownership, so the object stays alive for as
        // long as the caller holds the result.
        return std::shared_ptr<VLBaseWebServiceAPI>(api);
    };
}

// The table is built at the first call and then shared by reference. Its rows hold functions, so
// building it sends nothing; a request starts when a test calls the row's request.
const std::vector<Case>& cases() {
    static const std::vector<Case>
        all =
            {
                // Videos.
                {"video list",
                 plain,
                 make<VLGetVideosAPI>([](auto& a) { a.getVideosAPIRequest(); }),
                 "getVideo.psp",
                 false,
                 1011,
                 1,
                 {"start=0", "count=60", "order=ASC", "orderby=ALPHA"}},
                {"video list, old firmware",
                 oldFirmware,
                 make<VLGetVideosAPI>([](auto& a) {
                     // The range is a start and a count, not a start and an end: {20, 40} must
                     // give start=20 and count=40. The last two arguments choose the direction and
                     // the sort key, here 2 for DESC and 2 for DATE.
                     a.getVideosAPIRequestInRange({20, 40}, "B", 2, 2);
                 }),
                 "getList.psp",
                 false,
                 1012,
                 1,
                 {"type=VIDEO", "start=20", "count=40", "ordered=DESC", "orderby=DATE", "startwith=B"}},
                {"video list, filtered",
                 filtered(1),
                 make<VLGetVideosAPI>([](auto& a) {
                     // With a filter selected, the listing becomes a form POST that says offset
                     // where the plain one says start. The letter C goes out last, behind the
                     // filter parameters.
                     a.getVideosAPIRequestInRange({0, 60}, "C", 1, 1);
                 }),
                 "getFilteredItems.psp",
                 true,
                 1011,
                 1,
                 {"offset=0", "count=60", "order=ASC", "orderby=ALPHA", "filterType=1", "languageID=de-DE",
                  "filters=genre%3DDrama", "startwith=C"}},
                {"video list, filtered, without getVideo.psp",
                 filtered(1, false),
                 make<VLGetVideosAPI>([](auto& a) { a.getVideosAPIRequest(); }),
                 "getList.psp",
                 true,
                 1012,
                 1,
                 {"type=VIDEO", "offset=0", "count=60", "order=ASC", "orderby=ALPHA", "filterType=1",
                  "languageID=de-DE", "filters=genre%3DDrama"}},
                {"video genres",
                 plain,
                 make<VLGetVideosAPI>([](auto& a) {
                     // Genres take a direction but no sort key, so no orderby is expected.
                     a.getVideoGenresInRange({0, 30}, 2);
                 }),
                 "getVideoGenreList.psp",
                 false,
                 1015,
                 33,
                 {"start=0", "count=30", "order=DESC"}},
                {"video genres, old firmware",
                 oldFirmware,
                 make<VLGetVideosAPI>([](auto& a) {
                     // On old firmware the genre list keeps its endpoint, and only the parameter
                     // name changes from order to ordered.
                     a.getVideoGenresInRange({0, 30}, 1);
                 }),
                 "getVideoGenreList.psp",
                 false,
                 1015,
                 33,
                 {"start=0", "count=30", "ordered=ASC"}},
                {"videos of a genre",
                 plain,
                 make<VLGetVideosAPI>([](auto& a) {
                     // The title holds an ampersand and spaces on purpose. Sent as it stands, the
                     // & would end the genre value and leave " Co" as a parameter of its own.
                     a.getDetailsForVideoGenre(item("Drama & Co"), {5, 10}, 1, 2);
                 }),
                 "getVideoGenreDetail.psp",
                 false,
                 1016,
                 40,
                 {"genre=enc(Drama & Co)", "start=5", "count=10", "order=ASC", "orderby=DATE"}},
                {"home videos",
                 plain,
                 [] {
                     // This object gets its range when it is created, so make(), which uses
                     // create(), does not fit and the row builds its own function. The range given
                     // here has to reappear as start=0 and count=20.
                     auto a = VLGetVideosAPI::initForHomeVideosWithRange({0, 20}, 2, 3);
                     // Passes only direction and sort key. They are expected in the reverse of the
                     // usual sequence, orderby=SIZE before order=DESC, whereas the genre row above
                     // has order first.
                     a->requestForHomeVideoGenre(2, 3);
                     return std::shared_ptr<VLBaseWebServiceAPI>(a);
                 },
                 "getVideoGenreDetail.psp",
                 false,
                 1016,
                 40,
                 {"genre=enc(Home Videos)", "start=0", "count=20", "orderby=SIZE", "order=DESC"}},
                {"video years",
                 plain,
                 make<VLGetVideosAPI>([](auto& a) {
                     // The year list is the first row to fill the trailing fields: no time-out of
                     // its own, no persistent connection, and three retries on a time-out.
                     a.getVideoYearsInRange({0, 60}, 1);
                 }),
                 "getVideoYearList.psp",
                 false,
                 1015,
                 34,
                 {"start=0", "count=60", "order=ASC"},
                 std::nullopt,
                 true,
                 3},
                {"videos of a year",
                 oldFirmware,
                 make<VLGetVideosAPI>([](auto& a) {
                     // The title of the item is the year that is sent. Key 6 stands for DATETIME,
                     // and under this setup the direction is named ordered.
                     a.getDetailsForVideoYear(item("2019"), {0, 60}, 1, 6);
                 }),
                 "getVideoYearDetail.psp",
                 false,
                 1016,
                 39,
                 {"year=enc(2019)", "start=0", "count=60", "ordered=ASC", "orderby=DATETIME"}},
                {"video albums with letter and search key",
                 plain,
                 make<VLGetVideosAPI>([](auto& a) {
                     // The letter and the search key are both sent, the letter first and
                     // unencoded. The key has a space, & and = in it, each of which would break
                     // the query if it were not encoded.
                     a.getVideoAlbumsInRange({0, 60}, "F", "a b&c=d", 1);
                 }),
                 "getVideoAlbums.psp",
                 false,
                 1015,
                 35,
                 {"start=0", "count=60", "order=ASC", "startwith=F", "name=enc(a b&c=d)"},
                 std::nullopt,
                 true,
                 3},
                {"video albums, blank search key",
                 oldFirmware,
                 make<VLGetVideosAPI>([](auto& a) {
                     // An empty letter and a key of blanks are both left out: the request has
                     // neither startwith nor name, rather than sending them empty.
                     a.getVideoAlbumsInRange({0, 60}, "", "  ", 2);
                 }),
                 "getVideoAlbums.psp",
                 false,
                 1015,
                 35,
                 {"start=0", "count=60", "order=DESC"},
                 std::nullopt,
                 true,
                 3},
                {"videos of an album",
                 oldFirmware,
                 make<VLGetVideosAPI>([](auto& a) {
                     // Uses the old-firmware setup and still expects order, not ordered, unlike
                     // the videos of a year.
                     a.getDetailsForVideoAlbum(item("Travels"), {0, 60}, 1, 1);
                 }),
                 "getVideoAlbumDetails.psp",
                 false,
                 1016,
                 41,
                 {"albumName=enc(Travels)", "start=0", "count=60", "order=ASC", "orderby=ALPHA"}},
                // Photos.
                {"photo list",
                 plain,
                 make<VLGetPhotosAPI>([](auto& a) { a.fetchPicturesListing(); }),
                 "getPhoto.psp",
                 false,
                 1013,
                 3,
                 {"start=0", "count=60", "order=ASC", "orderby=ALPHA"}},
                {"photo list, old firmware",
                 oldFirmware,
                 make<VLGetPhotosAPI>([](auto& a) {
                     // The second page of 60 entries: start and count are equal, and both are
                     // sent. On old firmware the type comes ahead of them.
                     a.fetchPicturesInRange({60, 60}, 2, 2);
                 }),
                 "getList.psp",
                 false,
                 1014,
                 3,
                 {"type=PHOTO", "start=60", "count=60", "ordered=DESC", "orderby=DATE"}},
                {"photo list, filtered",
                 filtered(3),
                 make<VLGetPhotosAPI>([](auto& a) { a.fetchPicturesListing(); }),
                 "getFilteredItems.psp",
                 true,
                 1013,
                 3,
                 {"offset=0", "count=60", "order=ASC", "orderby=ALPHA", "filterType=3", "languageID=de-DE",
                  "filters=genre%3DDrama"}},
                {"photo albums",
                 oldFirmware,
                 make<VLGetPhotosAPI>([](auto& a) {
                     // Photo albums keep the name order on old firmware too, where the photo list
                     // switches to ordered.
                     a.fetchPhotoAlbumsInRange({0, 60}, 2);
                 }),
                 "getPhotoAlbums.psp",
                 false,
                 1015,
                 31,
                 {"start=0", "count=60", "order=DESC"}},
                {"photos of an album",
                 plain,
                 make<VLGetPhotosAPI>([](auto& a) {
                     // The title goes out as albumName, ahead of the range, and is encoded because
                     // of its space.
                     a.fetchDetailsForPhotoAlbum(item("Summer 21"), {0, 60}, 1, 2);
                 }),
                 "getPhotoAlbumDetails.psp",
                 false,
                 1016,
                 43,
                 {"albumName=enc(Summer 21)", "start=0", "count=60", "order=ASC", "orderby=DATE"}},
                {"photo dates",
                 plain,
                 make<VLGetPhotosAPI>([](auto& a) {
                     a.getPhotoDatesInRange({0, 60}, 1);
                 }),
                 "getPhotoDatesQuery.psp",
                 false,
                 1015,
                 32,
                 {"start=0", "count=60", "order=ASC"}},
                {"photos of a date",
                 plain,
                 make<VLGetPhotosAPI>([](auto& a) {
                     // The date follows start and count instead of leading the list, and it is
                     // sent without encoding, unlike the titles of albums, genres and years.
                     a.getDetailsForPhotoDate(item("2021-06-01"), {0, 60}, 1, 2);
                 }),
                 "getPhotoDatesDetails.psp",
                 false,
                 1016,
                 44,
                 {"start=0", "count=60", "date=2021-06-01", "order=ASC", "orderby=DATE"}},
                // Documents: the order key follows the device kind.
                {"documents on a NAS",
                 [](auto& c, auto&, auto&) { c.nas = true; },
                 make<VLGetDocumentsAPI>([](auto& a) { a.fecthDocumentsListing(); }),
                 "getDoc.psp",
                 false,
                 1037,
                 4,
                 {"start=0", "count=60", "ordered=ASC", "orderby=ALPHA"}},
                {"documents on the second NAS kind",
                 [](auto& c, auto&, auto&) {
                     // Both flags are set, since the second one is tested on top of nas. With nas
                     // alone, in the row before, the direction is named ordered; with both it is
                     // named order.
                     c.nas = true;
                     c.brisola = true;
                 },
                 make<VLGetDocumentsAPI>([](auto& a) {
                     // Also covers a letter, which goes last, and key 3, which must give SIZE.
                     a.fetchDocumentsInRange({0, 60}, "D", 2, 3);
                 }),
                 "getDoc.psp",
                 false,
                 1037,
                 4,
                 {"start=0", "count=60", "order=DESC", "orderby=SIZE", "startwith=D"}},
                {"documents on a firmware 2.0 drive",
                 [](auto& c, auto&, auto&) { c.quillon = true; },
                 make<VLGetDocumentsAPI>([](auto& a) { a.fecthDocumentsListing(); }),
                 "getDoc.psp",
                 false,
                 1037,
                 4,
                 {"start=0", "count=60", "order=ASC", "orderby=ALPHA"}},
                {"documents on an older drive",
                 plain,
                 make<VLGetDocumentsAPI>([](auto& a) { a.fecthDocumentsListing(); }),
                 "getDoc.psp",
                 false,
                 1037,
                 4,
                 {"start=0", "count=60", "ordered=ASC", "orderby=ALPHA"}},
                {"documents, filtered, without getDoc.psp",
                 filtered(4, false),
                 make<VLGetDocumentsAPI>([](auto& a) { a.fecthDocumentsListing(); }),
                 "getList.psp",
                 true,
                 1037,
                 4,
                 {"type=DOC", "offset=0", "count=60", "ordered=ASC", "orderby=ALPHA", "filterType=4",
                  "languageID=de-DE", "filters=genre%3DDrama"}},
                {"document albums",
                 plain,
                 make<VLGetDocumentsAPI>([](auto& a) {
                     // Letter first, then search key, as for the video albums; the key's ampersand
                     // makes the encoding necessary.
                     a.getDocumentAlbumsInRange({0, 60}, "F", "tax & co", 1);
                 }),
                 "getDocAlbums.psp",
                 false,
                 1038,
                 37,
                 {"start=0", "count=60", "order=ASC", "startwith=F", "name=enc(tax & co)"},
                 std::nullopt,
                 true,
                 3},
                {"document albums, key of spaces",
                 plain,
                 make<VLGetDocumentsAPI>([](auto& a) {
                     // Three blanks count as no search key, so name is left out, just like the
                     // empty letter.
                     a.getDocumentAlbumsInRange({0, 60}, "", "   ", 1);
                 }),
                 "getDocAlbums.psp",
                 false,
                 1038,
                 37,
                 {"start=0", "count=60", "order=ASC"},
                 std::nullopt,
                 true,
                 3},
                {"documents of an album",
                 plain,
                 make<VLGetDocumentsAPI>([](auto& a) {
                     // Key 4 must give orderby=EXT.
                     a.getDetailsForDocumentAlbum(item("Finance"), {0, 60}, 1, 4);
                 }),
                 "getDocAlbumDetails.psp",
                 false,
                 1039,
                 38,
                 {"albumName=enc(Finance)", "start=0", "count=60", "order=ASC", "orderby=EXT"}},
                // Music lists: no action code.
                {"songs",
                 [](auto& c, auto&, auto&) { c.nas = true; },
                 make<VLGetSongsAPI>([](auto& a) {
                     // Here the search key comes before the letter, the opposite of the album
                     // calls: "a&b" becomes name and "C" becomes startwith. Both arguments are
                     // strings, so swapping them would still compile. Key 5 gives TRACKNO.
                     a.fetchMusicInRange({0, 50}, "a&b", "C", 2, 5);
                 }),
                 "getSong.psp",
                 false,
                 std::nullopt,
                 2,
                 {"start=0", "count=50", "order=DESC", "orderby=TRACKNO", "name=enc(a&b)", "startwith=C"},
                 20.0},
                {"songs from the alphabet index",
                 plain,
                 make<VLGetSongsAPI>([](auto& a) { a.fecthMusicListing(); }),
                 "getSong.psp",
                 false,
                 std::nullopt,
                 2,
                 {"start=0", "count=60", "order=ASC", "orderby=ALPHA", "startwith=#"},
                 20.0},
                {"songs, filtered, old firmware",
                 [](auto& c, auto& g, auto& f) {
                     // Builds on the filtered setup, then turns off only the firmware flag. The
                     // gates stay open, unlike in oldFirmware, so the endpoint remains
                     // getFilteredItems.psp and the old firmware shows just in the name ordered.
                     filtered(2)(c, g, f);
                     c.firmware2 = false;
                 },
                 make<VLGetSongsAPI>([](auto& a) {
                     // The search key is sent after the filters; the empty letter is left out.
                     a.fetchMusicInRange({0, 60}, "x", "", 1, 1);
                 }),
                 "getFilteredItems.psp",
                 true,
                 std::nullopt,
                 2,
                 {"offset=0", "count=60", "ordered=ASC", "orderby=ALPHA", "filterType=2", "languageID=de-DE",
                  "filters=genre%3DDrama", "name=enc(x)"},
                 20.0},
                {"albums: the letter first",
                 oldFirmware,
                 make<VLGetAlbumsAPI>([](auto& a) {
                     // Letter first, then search key. The letter is sent ahead of the range here
                     // and the key after it, so the two end up at opposite ends of the request.
                     a.fetchAlbumsInRange({0, 10}, "M", "ferry", 1);
                 }),
                 "getAlbum.psp",
                 false,
                 std::nullopt,
                 19,
                 {"startwith=M", "start=0", "count=10", "order=ASC", "name=enc(ferry)"}},
                {"albums, plain",
                 plain,
                 make<VLGetAlbumsAPI>([](auto& a) { a.fetchAlbumListing(); }),
                 "getAlbum.psp",
                 false,
                 std::nullopt,
                 19,
                 {"start=0", "count=60", "order=ASC"}},
                {"artists: the letter last",
                 plain,
                 make<VLGetArtistsAPI>(
                     [](auto& a) {
                         // Search key first, then letter, and the letter goes out last. The
                         // direction is 2, hence DESC.
                         a.fetchArtistsInRange({0, 60}, "mira", "M", 2);
                     }),
                 "getArtist.psp",
                 false,
                 std::nullopt,
                 16,
                 {"start=0", "count=60", "order=DESC", "name=enc(mira)", "startwith=M"}},
                {"artists from the alphabet index",
                 plain,
                 make<VLGetArtistsAPI>([](auto& a) { a.fetchArtistListing(); }),
                 "getArtist.psp",
                 false,
                 std::nullopt,
                 16,
                 {"start=0", "count=60", "order=ASC", "startwith=#"}},
                {"genres",
                 oldFirmware,
                 make<VLGetGenresAPI>(
                     [](auto& a) {
                         // The genre list has a search key but no letter and no sort key, and
                         // keeps the name order on old firmware.
                         a.fetchGenreInRange({0, 60}, "jazz", 1);
                     }),
                 "getGenre.psp",
                 false,
                 std::nullopt,
                 20,
                 {"start=0", "count=60", "order=ASC", "name=enc(jazz)"}},
                {"music files of old firmware",
                 oldFirmware,
                 make<VLGetMusicAPI>([](auto& a) { a.fecthMusicListing(); }),
                 "getList.psp",
                 false,
                 std::nullopt,
                 2,
                 {"start=0", "count=60", "ordered=ASC", "orderby=ALPHA", "type=MUSIC"}},
                // Music details.
                {"album page",
                 plain,
                 make<VLGetDetailedAlbumAPI>([](auto& a) { a.fetchDetailsOfAlbum(item("Night Ferry"), 1, 5); }),
                 "getAlbumDetail.psp",
                 false,
                 std::nullopt,
                 19,
                 {"name=enc(Night Ferry)", "start=0", "count=60", "order=ASC", "orderby=TRACKNO"}},
                {"whole album",
                 plain,
                 make<VLGetDetailedAlbumAPI>([](auto& a) { a.fetchAllDetailsOfAlbum(item("Night Ferry"), 2, 5); }),
                 "getAlbumDetail.psp",
                 false,
                 std::nullopt,
                 0,
                 {"name=enc(Night Ferry)", "order=DESC", "orderby=TRACKNO"}},
                {"artist page",
                 plain,
                 make<VLGetDetailedArtistAPI>(
                     [](auto& a) {
                         // Asks for the second page, so that a start other than 0 is seen to reach
                         // the request. The whole-artist row below expects no start or count at
                         // all.
                         a.fetchDetailsOfArtist(item("Mira"), {60, 60}, 1, 1);
                     }),
                 "getArtistDetail.psp",
                 false,
                 std::nullopt,
                 17,
                 {"name=enc(Mira)", "start=60", "count=60", "order=ASC", "orderby=ALPHA"}},
                {"whole artist",
                 plain,
                 make<VLGetDetailedArtistAPI>([](auto& a) { a.fetchAllDetailsOfArtist(item("Mira"), 1, 1); }),
                 "getArtistDetail.psp",
                 false,
                 std::nullopt,
                 0,
                 {"name=enc(Mira)", "order=ASC", "orderby=ALPHA"}},
                {"genre albums: the name after count",
                 plain,
                 make<VLGetDetailedGenreAPI>([](auto& a) { a.fetchGenres(item("R&B=Soul"), 2, 2); }),
                 "getGenreDetail.psp",
                 false,
                 std::nullopt,
                 21,
                 {"start=0", "count=60", "name=enc(R&B=Soul)", "orderby=DATE", "order=DESC"}},
                {"playlist songs",
                 plain,
                 make<VLGetDetailedPlaylistAPI>(
                     [](auto& a) {
                         // The item's url is a device path that is already encoded. It is decoded
                         // first and then encoded, so %20 stays %20 instead of turning into %2520.
                         // This overload takes no direction or key, and none may be sent.
                         a.fetchPlaylistsDetailsOfItem(item("Road Trip", "/static/Data/Music/Road%20Trip.m3u"),
                                                       {0, 60});
                     }),
                 "getPlaylistSongsDetails.psp",
                 false,
                 std::nullopt,
                 15,
                 {"start=0", "count=60", "url=url(/static/Data/Music/Road%20Trip.m3u)"},
                 30.0},
                {"playlist songs, ordered",
                 plain,
                 make<VLGetDetailedPlaylistAPI>(
                     [](auto& a) {
                         // The overload with direction and key adds both behind the url;
                         // everything before them stays the same.
                         a.fetchPlaylistsDetailsOfItem(item("Road Trip", "/static/Data/Music/Road%20Trip.m3u"), {0, 60},
                                                       2, 5);
                     }),
                 "getPlaylistSongsDetails.psp",
                 false,
                 std::nullopt,
                 15,
                 {"start=0", "count=60", "url=url(/static/Data/Music/Road%20Trip.m3u)", "order=DESC",
                  "orderby=TRACKNO"},
                 30.0},
            };
    return all;
}

// Adds nothing of its own; it gives these tests their own suite name on top of the shared fakes.
class ListingRequestsTest : public wstest::WebServiceTest {};

// Runs the whole table in one test. The fakes are assigned in place, so whatever already points at
// them sees the new row's device.
TEST_F(ListingRequestsTest, EachRequestSendsItsEndpointAndParametersInOrder) {
    for (const Case& c : cases()) {
        // Puts the row's name into each failure message, as the line numbers alone are the same
        // for every row.
        SCOPED_TRACE(c.name);
        *connection = wstest::FakeConnection{};
        *gates = wstest::FakeGates{};
        *filters = wstest::FakeFilters{};
        // Has to follow the three resets, which would otherwise wipe out the row's settings.
        c.setup(*connection, *gates, *filters);
        // Drops the links of the row before, so the counts below concern this row alone.
        links().clear();

        // Held in a variable so that the object is still there when its content type is read.
        const std::shared_ptr<VLBaseWebServiceAPI> api = c.request();
        // Asserted, not just expected, because link() and call() below need an entry to read. A
        // row that fails here ends the test, and the rows after it do not run.
        ASSERT_EQ(links().size(), 1u);
        ASSERT_EQ(link().starts.size(), 1u);
        const VLWebServiceCall& call = link().call();
        EXPECT_EQ(call.endpoint, c.endpoint);
        EXPECT_EQ(call.postForm, c.post);
        // Both sides are optional: an empty one equals only another empty one, so a tag that
        // should be absent is checked too.
        EXPECT_EQ(call.tag, c.tag);
        EXPECT_EQ(api->contentType(), c.contentType);
        std::vector<std::string> sent;
        // Keeps the order in which the request added its parameters; sorting here would hide a
        // wrong sequence.
        for (const VLWebServiceParameter& p : call.parameters) sent.push_back(rendered(p));
        EXPECT_EQ(sent, c.parameters);
        EXPECT_EQ(call.timeOutSeconds, c.timeOut);
        EXPECT_EQ(call.noPersistentConnection, c.noPersistentConnection);
        EXPECT_EQ(call.numberOfTimesToRetryOnTimeout, c.retriesOnTimeout);
    }
}

// Each family runs twice with the same selected filter: once with filtering on, which must give
// exactly one event, and once with it off, which must give none.
TEST_F(ListingRequestsTest, FilteredListingsSendTheFamilysAnalyticsEvent) {
    const struct {
        long type;
        std::function<void()> run;
        const char* family;
    } runs[] = {
        {1, [] { VLGetVideosAPI::create()->getVideosAPIRequest(); }, "Videos"},
        {2, [] { VLGetSongsAPI::create()->fecthMusicListing(); }, "Songs"},
        {3, [] { VLGetPhotosAPI::create()->fetchPicturesListing(); }, "Photos"},
        {4, [] { VLGetDocumentsAPI::create()->fecthDocumentsListing(); }, "Documents"},
    };
    for (const auto& r : runs) {
        *gates = wstest::FakeGates{};
        *filters = wstest::FakeFilters{};
        analytics->events.clear();
        gates->filtering = true;
        // The key picks the family, and any non-empty text will do as the filter, since this test
        // does not look at the request.
        filters->selected[r.type] = "x";
        r.run();
        // Stops the test before events[0] is read from an empty list.
        ASSERT_EQ(analytics->events.size(), 1u) << r.family;
        EXPECT_EQ(analytics->events[0].category, "Activity");
        EXPECT_EQ(analytics->events[0].action, std::string("Operation Type: Reques filtered items for ") + r.family);
        EXPECT_EQ(analytics->events[0].label, "MetadataFilters");
        // The event has no number attached; its value must be absent, not 0.
        EXPECT_FALSE(analytics->events[0].value);

        // Filters chosen on a device that does not filter are not sent, and nothing is counted.
        analytics->events.clear();
        // Only the switch is turned off and the selection stays, so it is the switch that stops
        // the event and not a missing filter.
        gates->filtering = false;
        r.run();
        EXPECT_TRUE(analytics->events.empty()) << r.family;
    }
}

// Both families get a filter, with different texts, so both send a form POST. The songs run first,
// which makes logs()[0] theirs and logs()[1] the videos'.
TEST_F(ListingRequestsTest, TheSongsRequestLogsItsURLButNotItsFormBody) {
    gates->filtering = true;
    filters->selected[2] = "genre%3DRock";
    filters->selected[1] = "genre%3DDrama";
    VLGetSongsAPI::create()->fecthMusicListing();
    VLGetVideosAPI::create()->getVideosAPIRequest();
    ASSERT_EQ(logs().size(), 2u);
    // Finding nothing is the pass here: the filter text must not appear in the songs entry. The
    // entry is printed if the check fails.
    EXPECT_EQ(logs()[0].find("genre%3DRock"), std::string::npos) << logs()[0];
    // The videos entry does show its body, on a new line after the URL. The match ends at
    // count=60, so the parameters after it are left open.
    EXPECT_NE(logs()[1].find("Video listing - request: http://device/getFilteredItems.psp\noffset=0&count=60"),
              std::string::npos)
        << logs()[1];
}

}  // namespace

namespace {

// Checks the parameter type by itself, without the fixture or a request, and so covers the real
// encoding that rendered() only marks.
TEST(VLWebServiceParameter, WireFormsEncodeOnlyWhatTheFamilyMarks) {
    using Form = VLWebServiceParameter::Form;
    // Plain values pass unchanged, even "#" and an existing %3D. Encoded works on UTF-8 bytes: é
    // is the two bytes C3 A9 and gives %C3%A9, and a literal % gives %25. In the decoded form
    // slashes survive, and a + is kept as a plus by the decoding and then sent as %2B.
    const struct {
        VLWebServiceParameter parameter;
        const char* wire;
    } cases[] = {
        {{"startwith", "#"}, "startwith=#"},
        {{"date", "2021-06-01"}, "date=2021-06-01"},
        {{"filters", "genre%3DRock"}, "filters=genre%3DRock"},
        {{"name", "a b&c=d", Form::Encoded}, "name=a%20b%26c%3Dd"},
        {{"albumName", "Café 100%", Form::Encoded}, "albumName=Caf%C3%A9%20100%25"},
        {{"url", "/static/Data/Music/Road%20Trip.m3u", Form::DecodedThenEncoded},
         "url=/static/Data/Music/Road%20Trip.m3u"},
        {{"url", "/static/Data/Music/Rock & Roll+.m3u", Form::DecodedThenEncoded},
         "url=/static/Data/Music/Rock%20%26%20Roll%2B.m3u"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.parameter.wireForm(), c.wire);
}

}  // namespace
