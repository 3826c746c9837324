/*
 * Checks the functions that read single fields out of a device's JSON dictionary: which keys they
 * try and in what order, which value kinds they accept, and what they return when nothing fits.
 * Text and number readers run from two tables, one test per row, while flags, dates, arrays,
 * objects and cloud thumbnails have tests of their own. Most inputs are written as JSON text and
 * parsed by one helper, but dates, images and URLs have no JSON form and are put into dictionaries
 * directly. The zone and cloud tests change global state and must put it back.
 */
#include "app/core/VLItemFieldReaders.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/foundation/FoundationTestSupport.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/TimeZone.h"

namespace {

// Text that is not a JSON object records a failure and gives an empty dictionary, so the calling
// test carries on without dereferencing a null pointer.
pf::Dictionary fieldJson(const std::string& text) {
    pf::Value v = pf::JSON::JSONObjectWithString(text);
    EXPECT_TRUE(v.isDictionary()) << text;
    return v.isDictionary() ? *v.dictionary() : pf::Dictionary{};
}

using StringReader = std::function<VLOptionalString(const pf::Dictionary&)>;

// The reader is a std::function, so plain functions and lambdas that bind an extra argument fit in
// the same table. The expected value separates an empty text, which is a result, from no value at
// all.
struct StringCase {
    const char* name;
    StringReader reader;
    const char* dictionary;
    std::optional<std::string> expected;
};

const std::optional<std::string> kNone;

class StringReaders : public ::testing::TestWithParam<StringCase> {};

TEST_P(StringReaders, FollowTheirFallBackChains) {
    const StringCase& c = GetParam();
    EXPECT_EQ(c.reader(fieldJson(c.dictionary)), c.expected) << c.dictionary;
}

// The title chain passes over empty texts but returns whatever the last key it found gave: empty
// title and director give "", while an empty title alone gives nothing. The name reader differs
// and keeps an empty name. A friendly name made from a path takes the last component and cuts at
// the last underscore, so Trip_2015_1.jpg gives Trip_2015. Extensions read from their own key come
// without a dot, those cut from a title or URL keep it. A library asset uses its title even when
// the flag's value is false.
const std::vector<StringCase> kStringCases = {
    {"TitleFirst", titleFromDictionary, R"({"title":"T","name":"N"})", "T"},
    {"EmptyTitleTakesName", titleFromDictionary, R"({"title":"","name":"Holiday"})", "Holiday"},
    {"EmptyTitleNoNameTakesArtist", titleFromDictionary, R"({"title":"","artist":"Band"})", "Band"},
    {"NameFallsBackToGenreBeforeArtist", titleFromDictionary, R"({"genre":"Jazz","artist":"Band"})", "Jazz"},
    {"AlbumAfterArtist", titleFromDictionary, R"({"artist":"","album":"Blue"})", "Blue"},
    {"NumericYear", titleFromDictionary, R"({"year":1999})", "1999"},
    {"DateTakenThenDirector", titleFromDictionary, R"({"director":"D","dateTaken":"2014"})", "2014"},
    {"Director", titleFromDictionary, R"({"title":"","director":"D"})", "D"},
    {"AllEmptyGivesLastTried", titleFromDictionary, R"({"title":"","director":""})", ""},
    {"EmptyTitleAloneGivesNone", titleFromDictionary, R"({"title":""})", kNone},
    {"NothingGivesNone", titleFromDictionary, R"({"title":null,"name":5})", kNone},
    {"OriginalIsTitleOnly", titleOriginalFromDictionary, R"({"name":"N"})", kNone},
    {"NewTitleFromAlbumTitle", newTitleFromDictionary, R"({"albumTitle":"A","title":"T"})", "A"},
    {"EmptyNewTitleTakesTitle", newTitleFromDictionary, R"({"albumTitle":"","title":"T"})", "T"},
    {"NameElseGenre", nameFromDictionary, R"({"genre":"Rock"})", "Rock"},
    {"EmptyNameKept", nameFromDictionary, R"({"name":"","genre":"Rock"})", ""},
    {"FileNameElseName", fileNameFromDictionary, R"({"name":"a.mp3"})", "a.mp3"},
    {"FileName", fileNameFromDictionary, R"({"fileName":"f.mp3","name":"a.mp3"})", "f.mp3"},
    {"NumericIdIsNone", idFromDictionary, R"({"id":42})", kNone},
    {"StringId", idFromDictionary, R"({"id":"42"})", "42"},
    {"NullStringIsNone", urlFromDictionary, R"({"url":null})", kNone},
    {"FriendlyName", friendlyNameFromDictionary, R"({"friendlyName":"F","dateTaken":"D"})", "F"},
    {"FriendlyNameElseDateTaken", friendlyNameFromDictionary, R"({"dateTaken":"2014-12-24"})", "2014-12-24"},
    {"FriendlyNameOfPlaylistFile", friendlyNameFromDictionary, R"({"title":"My%20Mix.m3u"})", "My%20Mix"},
    {"FriendlyNameOfPhotoPlaylist", friendlyNameFromDictionary, R"({"title":"Trip.ppls.ppls"})", "Trip"},
    {"FriendlyNameCutAtLastUnderscore", friendlyNameFromDictionary, R"({"title":"/a/b%20c/Trip_2015_1.jpg"})",
     "Trip_2015"},
    {"FriendlyNameLastComponent", friendlyNameFromDictionary, R"({"title":"/Music/Chill%20Out"})", "Chill Out"},
    {"FriendlyNameWithoutTitle", friendlyNameFromDictionary, R"({})", kNone},
    {"ExtensionName", extensionNameFromDictionary, R"({"extensionName":"mp4","url":"/a.mkv"})", "mp4"},
    {"ExtensionKey", extensionNameFromDictionary, R"({"extension":"avi","url":"/a.mkv"})", "avi"},
    {"ExtensionFromUrl", extensionNameFromDictionary, R"({"url":"/Videos/clip.final.mp4"})", ".mp4"},
    {"NoDotNoExtension", extensionNameFromDictionary, R"({"url":"/Videos/clip"})", kNone},
    {"LibraryAssetUsesTitle", extensionNameFromDictionary,
     R"({"isLibraryAsset":false,"title":"IMG_0001.JPG","url":"assets-library://x?id=1&ext=PNG"})", ".JPG"},
    {"NoTitleFallsBackToUrl", extensionNameFromDictionary, R"({"isLibraryAsset":null,"url":"/x/a.png"})", ".png"},
    {"ThumbUrl", thumbUrlFromDictionary, R"({"thumbUrl":"t0","thumbUrl1":"t1"})", "t0"},
    {"ThumbUrl1", thumbUrlFromDictionary, R"({"thumbUrl1":"t1","thumbUrl2":"t2"})", "t1"},
    {"ThumbUrl3", thumbUrlFromDictionary, R"({"thumbUrl":null,"thumbUrl3":"t3"})", "t3"},
    {"FolderName", folderNameFromDictionary, R"({"folderName":"F","url":"/Data/Movies"})", "F"},
    {"FolderNameFromUrl", folderNameFromDictionary, R"({"url":"/Data/My%20Movies"})", "My Movies"},
    {"FolderNameWithoutUrl", folderNameFromDictionary, R"({})", kNone},
    {"FolderAbsUrlElseUrl", folderAbsUrlFromDictionary, R"({"url":"/Data/Movies"})", "/Data/Movies"},
    {"FolderRelUrlEncoded", folderRelUrlFromDictionary, R"({"url":"/Data/My%20Movies"})", "%2FData%2FMy%20Movies"},
    {"FolderRelUrl", folderRelUrlFromDictionary, R"({"folderRelUrl":"r","url":"/x"})", "r"},
    {"DirID", dirIDFromDictionary, R"({"dirID":"7","dirId":"8"})", "7"},
    {"DirIdWrittenByPhotos", dirIDFromDictionary, R"({"dirId":"8"})", "8"},
    {"OwnerID", ownerIdFromDictionary, R"({"ownerID":"A","ownerId":"B"})", "A"},
    {"OwnerIdElse", ownerIdFromDictionary, R"({"ownerId":"B"})", "B"},
    {"YearText", yearFromDictionary, R"({"year":"1999"})", "1999"},
    {"AlbumWithoutFallback", [](const pf::Dictionary& d) { return albumFromDictionary(d, false); }, R"({"name":"N"})",
     kNone},
    {"AlbumWithFallback", [](const pf::Dictionary& d) { return albumFromDictionary(d, true); }, R"({"name":"N"})", "N"},
};

// Row names become test names, so googletest needs them unique within the table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Table, StringReaders, ::testing::ValuesIn(kStringCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Expected values are doubles so that integer and fractional readers can share one table; each
// number used here, even 3000000000, fits a double exactly.
struct NumberCase {
    const char* name;
    std::function<double(const pf::Dictionary&)> reader;
    const char* dictionary;
    double expected;
};

class NumberReaders : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberReaders, ReadTheirKeysAndDefaults) {
    const NumberCase& c = GetParam();
    // This comparison tolerates a few units in the last place, which only matters for the
    // fractional readers.
    EXPECT_DOUBLE_EQ(c.reader(fieldJson(c.dictionary)), c.expected) << c.dictionary;
}

// Wraps a reader with any numeric result. The function is captured by value, so the wrapper stays
// valid inside the static table after this call returns.
template <class F>
std::function<double(const pf::Dictionary&)> asDouble(F f) {
    return [f](const pf::Dictionary& d) { return static_cast<double>(f(d)); };
}

// Codes outside their range fall back to 0: content type 67 is kept, 68 and -1 are not, and 8.9 is
// cut to 8. Size is the reader here that parses text, choosing the base from the prefix as C does:
// "0x10" is 16, "010" is 8, and "  12 MB" stops after 12. Progress and index treat text as missing
// and give 0. A duration of "4:05" is also passed over, so totalDuration supplies 600. Where
// several counts are present the order of keys decides: views wins over noOfDocs, and count over
// noOfSongs.
const std::vector<NumberCase> kNumberCases = {
    {"ContentType0", asDouble(itemContentTypeFromDictionary), R"({"contentType":0})", 0},
    {"ContentType1", asDouble(itemContentTypeFromDictionary), R"({"contentType":1})", 1},
    {"ContentType67", asDouble(itemContentTypeFromDictionary), R"({"contentType":67})", 67},
    {"ContentType68", asDouble(itemContentTypeFromDictionary), R"({"contentType":68})", 0},
    {"ContentTypeNegative", asDouble(itemContentTypeFromDictionary), R"({"contentType":-1})", 0},
    {"ContentTypeText", asDouble(itemContentTypeFromDictionary), R"({"contentType":"5"})", 0},
    {"ContentTypeFraction", asDouble(itemContentTypeFromDictionary), R"({"contentType":8.9})", 8},
    {"OperationType16", asDouble(currentOperationTypeFromDictionary), R"({"currentOperationType":16})", 16},
    {"OperationType17", asDouble(currentOperationTypeFromDictionary), R"({"currentOperationType":17})", 0},
    {"FileOperation14", asDouble(currentExecutingFileOperationFromDictionary),
     R"({"currentExecutingFileOperation":14})", 14},
    {"FileOperation15", asDouble(currentExecutingFileOperationFromDictionary),
     R"({"currentExecutingFileOperation":15})", 0},
    {"SizeNumber", asDouble(sizeFromDictionary), R"({"size":1234})", 1234},
    {"SizeText", asDouble(sizeFromDictionary), R"({"size":"1234"})", 1234},
    {"SizeHex", asDouble(sizeFromDictionary), R"({"size":"0x10"})", 16},
    {"SizeOctal", asDouble(sizeFromDictionary), R"({"size":"010"})", 8},
    {"SizeLeadingBlanksTrailingText", asDouble(sizeFromDictionary), R"({"size":"  12 MB"})", 12},
    {"SizeNotANumber", asDouble(sizeFromDictionary), R"({"size":"big"})", 0},
    {"SizeOver32Bits", asDouble(sizeFromDictionary), R"({"size":3000000000})", 3000000000.0},
    {"SizeMissing", asDouble(sizeFromDictionary), R"({})", 0},
    {"Progress", asDouble(progressFromDictionary), R"({"progress":0.25})", 0.25},
    {"ProgressText", asDouble(progressFromDictionary), R"({"progress":"0.25"})", 0},
    {"ViewCount", asDouble(itemViewCountFromDictionary), R"({"itemViewCount":3,"views":9})", 3},
    {"ViewCountFromViews", asDouble(itemViewCountFromDictionary), R"({"views":9})", 9},
    {"DropboxSync", asDouble(dropboxSyncStatFromDictionary), R"({"dropboxSync":3})", 3},
    {"GoogleDriveSync", asDouble(googleDriveSyncStatFromDictionary), R"({"googleDriveSyncStat":1})", 1},
    {"Index", asDouble(indexFromDictionary), R"({"index":12})", 12},
    {"IndexText", asDouble(indexFromDictionary), R"({"index":"12"})", 0},
    {"Duration", asDouble(durationFromDictionary), R"({"duration":245,"totalDuration":1})", 245},
    {"TotalDuration", asDouble(durationFromDictionary), R"({"duration":"4:05","totalDuration":600})", 600},
    {"Length", asDouble(durationFromDictionary), R"({"length":7.5})", 7.5},
    {"NumberOfItems", asDouble(numberOfItemsFromDictionary), R"({"views":2,"noOfDocs":4})", 2},
    {"NumberOfVideos", asDouble(numberOfItemsFromDictionary), R"({"noOfVideos":12,"noOfDocs":4})", 12},
    {"VersionNo", asDouble(versionNumberFromDictionary), R"({"versionNo":3})", 3},
    {"AlbumCount", asDouble(albumCountFromDictionary), R"({"noOfAlbum":5})", 5},
    {"SongsCount", asDouble(songsCountFromDictionary), R"({"count":2,"noOfSongs":3})", 2},
    {"NoOfSongs", asDouble(songsCountFromDictionary), R"({"noOfSongs":3})", 3},
    {"PercentUsedCutsFraction", asDouble(percentUsedFromDictionary), R"({"percentUsed":45.7})", 45},
    {"FreeSpace", asDouble(freeSpaceFromDictionary), R"({"freeSpace":1000})", 1000},
    {"TypeKeyword", [](const pf::Dictionary& d) { return double(typeForKey(d, "type")); }, R"({"type":"PHOTO"})", 3},
    {"TypeKeywordLowerCase", [](const pf::Dictionary& d) { return double(typeForKey(d, "type")); },
     R"({"type":"photo"})", 0},
};

INSTANTIATE_TEST_SUITE_P(Table, NumberReaders, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The value is raw JSON pasted in after the key, so a text case has to bring its own escaped
// quotes.
struct FlagCase {
    const char* value;
    bool expected;
};

// A number is true unless it is zero, so 2.5 counts. In a text, leading blanks, a sign and zeros
// are passed over and the next character decides: " +007" reaches the 7 and is true, "0" reaches
// nothing and is false. An array is never true, even with a 1 inside.
TEST(FlagReaders, ReadThePlatformsTruth) {
    const std::vector<FlagCase> cases = {
        {"true", true},    {"false", false},  {"1", true},         {"0", false},     {"2.5", true},  {"null", false},
        {"\"YES\"", true}, {"\"no\"", false}, {"\" +007\"", true}, {"\"0\"", false}, {"[1]", false},
    };
    for (const auto& c : cases) {
        auto d = fieldJson(std::string(R"({"selected":)") + c.value + "}");
        EXPECT_EQ(selectedFromDictionary(d), c.expected) << c.value;
    }
    // A missing key reads as false.
    EXPECT_FALSE(selectedFromDictionary(fieldJson("{}")));
}

TEST(DateReaders, CreationDateFallsThroughZeroToCreationTimeThenEpoch) {
    // The creation date always has a value in these cases: with no usable key it is the epoch, not
    // an empty optional.
    EXPECT_EQ(fileCreationDateFromDictionary(fieldJson("{}")), pf::Date::dateWithTimeIntervalSince1970(0));
    // Zero counts as not set, so the reader moves on to creationTime.
    EXPECT_EQ(fileCreationDateFromDictionary(fieldJson(R"({"fileCreationDate":0,"creationTime":100})")),
              pf::Date::dateWithTimeIntervalSince1970(100));
    // A negative time is not used either, and with no second key the epoch remains.
    EXPECT_EQ(fileCreationDateFromDictionary(fieldJson(R"({"fileCreationDate":-5})")),
              pf::Date::dateWithTimeIntervalSince1970(0));
    // Texts are not dates.
    EXPECT_EQ(fileCreationDateFromDictionary(fieldJson(R"({"creationTime":"100"})")),
              pf::Date::dateWithTimeIntervalSince1970(0));
    // A date object already in the dictionary is returned as it is, without going through the
    // number path.
    pf::Dictionary withDate{{"fileCreationDate", pf::Date(500)}};
    EXPECT_EQ(fileCreationDateFromDictionary(withDate), pf::Date(500));
    EXPECT_EQ(lastModifiedDateFromDictionary(fieldJson(R"({"lastModifiedDate":1.5})")),
              pf::Date::dateWithTimeIntervalSince1970(1.5));
    // Unlike the creation date, a missing modification date stays empty, so callers can tell it
    // from a real one.
    EXPECT_EQ(lastModifiedDateFromDictionary(fieldJson("{}")), std::nullopt);
}

// Sets the process-wide default zone for the test and clears it afterwards, so later tests do not
// inherit it. Tokyo has no daylight saving, which keeps the offset at nine hours whatever zone the
// machine uses.
class ZoneTest : public ::testing::Test {
protected:
    void SetUp() override { pf::TimeZone::setDefaultTimeZone(pf::TimeZone::timeZoneWithName("Asia/Tokyo")); }
    void TearDown() override { pf::TimeZone::setDefaultTimeZone(std::nullopt); }
};

TEST_F(ZoneTest, HomeVideoDateIsReadInTheDevicesZone) {
    // 10:20:30 in Tokyo (UTC+9) is 01:20:30 UTC.
    EXPECT_EQ(homeVideoDateFromDictionary(fieldJson(R"({"dateTimeTaken":"2015-06-01T10:20:30"})")),
              pf::Date::dateWithTimeIntervalSince1970(1433121630));
    // A blank between date and time is read the same as the T.
    EXPECT_EQ(homeVideoDateFromDictionary(fieldJson(R"({"dateTimeTaken":"2015-06-01 10:20:30"})")),
              pf::Date::dateWithTimeIntervalSince1970(1433121630));
    // A date without a time of day is rejected, not taken as midnight.
    EXPECT_EQ(homeVideoDateFromDictionary(fieldJson(R"({"dateTimeTaken":"2015-06-01"})")), std::nullopt);
    // A number is refused even though it is the right instant in seconds, because this reader
    // takes only text.
    EXPECT_EQ(homeVideoDateFromDictionary(fieldJson(R"({"dateTimeTaken":1433121630})")), std::nullopt);
}

TEST(DurationString, PrefersTextThenWritesTheNumber) {
    EXPECT_EQ(durationStringFromDictionary(fieldJson(R"({"duration":"4:05","length":3})")), "4:05");
    // Text under either key wins over a number, so the numeric duration is passed over for the
    // length text.
    EXPECT_EQ(durationStringFromDictionary(fieldJson(R"({"duration":245,"length":"0:03"})")), "0:03");
    // With no text at all, the number is written with six decimals, in seconds and not as minutes;
    // a missing duration is written the same way as zero.
    EXPECT_EQ(durationStringFromDictionary(fieldJson(R"({"duration":245})")), "245.000000");
    EXPECT_EQ(durationStringFromDictionary(fieldJson("{}")), "0.000000");
}

TEST(ArrayReaders, SongsFallBackToSongListThenList) {
    // The value under songs is a text, not an array, so it is skipped. song_list comes next and
    // gives two entries, and list with its single entry is not reached.
    auto songs =
        songsFromDictionary(fieldJson(R"({"songs":"x","song_list":[{"title":"a"},{"title":"b"}],"list":[1]})"));
    ASSERT_TRUE(songs);
    EXPECT_EQ(songs->size(), 2u);
    EXPECT_EQ(songsFromDictionary(fieldJson(R"({"list":[1]})"))->size(), 1u);
    EXPECT_FALSE(songsFromDictionary(fieldJson("{}")));
    // An empty object is not an empty array: the reader gives nothing.
    EXPECT_FALSE(albumsFromDictionary(fieldJson(R"({"albums":{}})")));
}

// There is no fixture here, so the test installs the fakes itself. The reader looks up the
// connection and the cloud folders through the global providers, so both must be in place before
// the first read.
TEST(ThumbUrlReader, GivesNothingForTheCloudFolders) {
    auto connection = apptest::FakeConnection::install();
    connection->cloudRootFoldersSupported = true;
    auto folders = apptest::FakeCloudFolders::install();
    folders->partition = "/static/Data/1";
    EXPECT_EQ(thumbUrlFromDictionary(fieldJson(R"({"url":"/static/Data/1/Dropbox","thumbUrl":"t"})")), std::nullopt);
    // The escaped blank shows that the URL is decoded before it is compared with the cloud
    // folder's name.
    EXPECT_EQ(thumbUrlFromDictionary(fieldJson(R"({"url":"/static/Data/1/Google%20Drive","thumbUrl":"t"})")),
              std::nullopt);
    // Only the cloud folder itself loses its thumbnail; a file inside it keeps one.
    EXPECT_EQ(thumbUrlFromDictionary(fieldJson(R"({"url":"/static/Data/1/Dropbox/a.jpg","thumbUrl":"t"})")), "t");
    // The expectations above do not end the test when they fail, so these resets still run and
    // later tests start without the fakes.
    VLConnectionServicesProvider::setCurrent(nullptr);
    VLCloudFolderServicesProvider::setCurrent(nullptr);
}

TEST(ObjectReaders, TakeOnlyObjectsOfTheirKind) {
    auto image = pf::Image::create(pf::Size{8, 8});
    // Each key holds a different kind: a real image, an object that is not an image, and a text.
    // The readers check the kind of the stored value, so only the first gives an image.
    pf::Dictionary d{{"thumbImage", image},
                     {"thumbImage2", std::make_shared<pf::Object>()},
                     {"thumbImage3", "not an image"},
                     {"assetURL", pf::URL::URLWithString("assets-library://a")},
                     {"asset", image}};
    EXPECT_EQ(thumbImageFromDictionary(d), image);
    EXPECT_FALSE(thumbImage2FromDictionary(d));
    EXPECT_FALSE(thumbImage3FromDictionary(d));
    ASSERT_TRUE(assetURLFromDictionary(d));
    EXPECT_EQ(assetURLFromDictionary(d)->absoluteString(), "assets-library://a");
    // A text that looks like a URL is not converted; the dictionary has to hold a URL object.
    EXPECT_FALSE(assetURLFromDictionary(pf::Dictionary{{"assetURL", "assets-library://a"}}));
    // No photo library is installed, so nothing counts as an asset.
    EXPECT_FALSE(assetFromDictionary(d));
}

TEST(DictionaryWithString, ParsesPropertyListsAndDropsErrors) {
    // The input is the old brace style of property list, not JSON.
    pf::Value v = dictionaryWithString(R"({ a = 1; b = "two"; })");
    ASSERT_TRUE(v.isDictionary());
    EXPECT_EQ((*v.dictionary())["b"], pf::Value("two"));
    // The XML breaks off before its closing tags, and the parse error is reported only as a value
    // of no kind, so callers have to check what they got before using it.
    EXPECT_TRUE(dictionaryWithString("<plist><dict><key>k</key>").isNone());
}

}  // namespace
