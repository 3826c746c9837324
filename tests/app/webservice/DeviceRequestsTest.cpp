// The request classes on the request engine against the simulated device:
// what reaches the wire, what the delegate learns from the device's answers,
// and retries, refusals and cancel over real exchanges.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "app/foundation/VLFileLog.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "support/Peers.h"
#include "support/RecordingDelegate.h"
#include "support/ResidentMemory.h"
#include "support/SimDevice.h"
#include "support/WebServiceTestSupport.h"

namespace {

using wstest::FakeItem;
using wstest::RecordingDelegate;
using wstest::runMainUntil;

/// Lets the main thread handle what is ready, to show that nothing more comes.
void drainMain() {
    // Twenty passes of at most 5 ms each bound the wait to about 0.1 s, even when nothing at all
    // is ready.
    for (int i = 0; i < 20; ++i) {
        pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.005));
    }
}

// gcc names the sanitizers with macros of its own, clang through __has_feature.
using pftest::allowedRiseMiB;
using pftest::PeakResidentSinceNow;

// The answer is read from a plain field, so a test can turn the connected device into a NAS after
// the set-up has installed this object.
struct RequestBuilderServices : VLRequestBuilderServices {
    bool nas = false;
    bool isConnectedToNASDevice() const override { return nas; }
};

class DeviceRequestsTest : public wstest::WithDelegate<wstest::WebServiceTest, RecordingDelegate> {
protected:
    // The inherited set-up comes first because connection is part of it. The builder installed at
    // the end is the fixture's own object, shared and not copied, so later changes to its nas
    // field take effect.
    void SetUp() override {
        wstest::WebServiceTest::SetUp();
        ASSERT_TRUE(device.running());
        connection->address = device.address();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        install<VLRequestBuilderServices>(builder);
    }
    // True as soon as one callback is in the list, including an old one. A test that makes several
    // calls has to clear the list before each.
    bool reported() {
        return runMainUntil([&] { return !delegate->calls.empty(); });
    }

    pftest::SimDevice device;
    // Created with the fixture, so it exists before SetUp installs it.
    std::shared_ptr<RequestBuilderServices> builder = std::make_shared<RequestBuilderServices>();
};

// Each row starts one call and states both ends of it: the method, endpoint and raw parameters the
// device saw, then the selector, the entries and the total the delegate was given.
TEST_F(DeviceRequestsTest, RequestsReachTheWireAsBuiltAndRepliesReachTheDelegate) {
    const struct {
        const char* name;
        std::function<void()> run;
        const char* method;
        const char* endpoint;
        // Compared as sent, with escapes and in order, so a change of parameter order fails the
        // row as well.
        std::vector<std::string> wire;
        const char* selector;
        // The size of the page that came back, while count is the total the device reports. For
        // the genre Home Videos the request asks for 2, so 2 entries arrive with a total of 3.
        long long entries;
        long long count;
    } cases[] = {
        {"video list",
         [&] { made<VLGetVideosAPI>()->getVideosAPIRequest(); },
         "GET",
         "getVideo.psp",
         {"start=0", "count=60", "order=ASC", "orderby=ALPHA"},
         "getVideosAPIFinished:allMoviesCount:",
         7,
         7},
        {"video albums by letter and name",
         [&] {
             // The ampersand would end the parameter if it were sent as it is. Escaped, "fam &
             // ily" travels as fam%20%26%20ily and stays one value. No album matches, so the row
             // also covers an empty result that is not an error.
             made<VLGetVideosAPI>()->getVideoAlbumsInRange({0, 10}, "F", "fam & ily", 1);
         },
         "GET",
         "getVideoAlbums.psp",
         {"start=0", "count=10", "order=ASC", "startwith=F", "name=fam%20%26%20ily"},
         "getMediaCategoryItemsAPIFinished:",
         0,
         0},
        {"videos of the genre Home Videos",
         [&] {
             // This object comes from a special creation function and not from made(), so the
             // delegate and the reference that keeps it alive have to be set by hand.
             auto api = VLGetVideosAPI::initForHomeVideosWithRange({0, 2}, 1, 1);
             api->setDelegate(delegate);
             alive.push_back(api);
             api->requestForHomeVideoGenre(1, 1);
         },
         "GET",
         "getVideoGenreDetail.psp",
         {"genre=Home%20Videos", "start=0", "count=2", "orderby=ALPHA", "order=ASC"},
         "getVideosAPIFinished:allMoviesCount:",
         2,
         3},
        {"photos of a date",
         [&] {
             // The item's title is what becomes the date parameter.
             made<VLGetPhotosAPI>()->getDetailsForPhotoDate(std::make_shared<FakeItem>("2021-06-02"), {0, 60}, 1, 2);
         },
         "GET",
         "getPhotoDatesDetails.psp",
         {"start=0", "count=60", "date=2021-06-02", "order=ASC", "orderby=DATE"},
         "getPhotosAPIFinished:allPictureCount:",
         2,
         2},
        {"album songs",
         [&] {
             // No start or count is sent: the songs of an album are asked for in one go, without
             // paging.
             made<VLGetDetailedAlbumAPI>()->fetchAllDetailsOfAlbum(std::make_shared<FakeItem>("Night Ferry"), 1, 5);
         },
         "GET",
         "getAlbumDetail.psp",
         {"name=Night%20Ferry", "order=ASC", "orderby=TRACKNO"},
         "albumDetailListingAPIFinished:totalSongCount:",
         3,
         3},
        {"playlist songs",
         [&] {
             // The item's url already carries %20 and goes out unchanged. Encoding it again would
             // give %2520, which names a different file.
             made<VLGetDetailedPlaylistAPI>()->fetchPlaylistsDetailsOfItem(
                 std::make_shared<FakeItem>("Road Trip", "/static/Data/Music/Road%20Trip.m3u"), {0, 60});
         },
         "GET",
         "getPlaylistSongsDetails.psp",
         {"start=0", "count=60", "url=/static/Data/Music/Road%20Trip.m3u"},
         "detailedPlaylistListingAPIFinished:allCount:",
         3,
         3},
        {"documents of older firmware",
         [&] {
             // With the documents gate closed the listing falls back to getList.psp, where the
             // sort direction is called "ordered" and the kind is given as type=DOC. The page of 2
             // comes with a total of 5.
             gates->documents = false;
             made<VLGetDocumentsAPI>()->fetchDocumentsInRange({0, 2}, "", 2, 3);
         },
         "GET",
         "getList.psp",
         {"type=DOC", "start=0", "count=2", "ordered=DESC", "orderby=SIZE"},
         "getDocumentsAPIFinished:allDocumentCount:",
         2,
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.reset();
        // The gates go back to their defaults before the call starts, because a row may change
        // them inside its own lambda, as the one for older firmware does.
        delegate->calls.clear();
        *gates = wstest::FakeGates{};
        c.run();
        ASSERT_TRUE(reported());
        const auto record = device.requests();
        ASSERT_EQ(record.size(), 1u);
        EXPECT_EQ(record[0].method, c.method);
        EXPECT_EQ(record[0].endpoint, c.endpoint);
        EXPECT_EQ(record[0].rawParams(), c.wire);
        const wstest::Callback& result = delegate->only();
        EXPECT_EQ(result.selector, c.selector);
        // Some calls hand over the device's reply as a dictionary with the count inside, others a
        // bare array with the count as an argument of its own. Both forms are checked against the
        // same two numbers.
        if (result.entries.isDictionary()) {
            EXPECT_EQ(static_cast<long long>(result.entries["data"].count()), c.entries);
            EXPECT_EQ(result.entries["count"].integerValue(), c.count);
        } else {
            EXPECT_EQ(static_cast<long long>(result.entries.count()), c.entries);
            EXPECT_EQ(result.count.integerValue(), c.count);
        }
    }
}

TEST_F(DeviceRequestsTest, AFilteredListingIsAFormPostWithItsParametersInTheBody) {
    // The open gate, together with a selected filter, turns the song listing from a GET into a
    // POST to getFilteredItems.psp.
    gates->filtering = true;
    // The index is the filter type and comes back as filterType=2. The value is already escaped
    // and is placed in the body as it stands, so %3D does not become %253D.
    filters->selected[2] = "genre%3DRock";
    made<VLGetSongsAPI>()->fetchMusicInRange({0, 60}, "", "D", 1, 1);
    ASSERT_TRUE(reported());
    const auto record = device.requests();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].method, "POST");
    EXPECT_EQ(record[0].target, "/getFilteredItems.psp");
    // The whole body is compared because the order matters here too. The range start is called
    // "offset" in this request and "start" in the plain listings, and the letter comes last.
    EXPECT_EQ(
        record[0].body,
        "offset=0&count=60&order=ASC&orderby=ALPHA&filterType=2&languageID=de-DE&filters=genre%3DRock&startwith=D");
    EXPECT_EQ(record[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(record[0].header("Content-Length"), std::to_string(record[0].body.size()));
    EXPECT_EQ(delegate->only().selector, "musicListingWithSortAPIFinished:allMusicCount:");
}

TEST_F(DeviceRequestsTest, TheAlphabetIndexLetterNeverTravels) {
    // "#" starts the URL's fragment, which is not sent: the device sees an empty letter.
    made<VLGetSongsAPI>()->fecthMusicListing();
    ASSERT_TRUE(reported());
    const auto record = device.requests();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].target, "/getSong.psp?start=0&count=60&order=ASC&orderby=ALPHA&startwith=");
    EXPECT_EQ(delegate->only().count.integerValue(), 8);
}

TEST_F(DeviceRequestsTest, DeletedPhotosAreDroppedFromTheDevicesList) {
    made<VLGetPhotosAPI>()->fetchPicturesListing();
    ASSERT_TRUE(reported());
    const wstest::Callback& result = delegate->only();
    // The total stays as the device gave it, while the entries lose the deleted photo: 6 against
    // 5. Code that compares the two must not expect them to agree.
    EXPECT_EQ(result.count.integerValue(), 6);
    EXPECT_EQ(result.entries.count(), 5u);
    for (const pf::Value& e : *result.entries.array()) EXPECT_NE(e["isDeleted"].integerValue(), 1);
}

TEST_F(DeviceRequestsTest, ARefusingDeviceGetsFourAttemptsOfTheSameRequest) {
    // Four refusals cover the first attempt and its three retries. With three, the last retry
    // would get through and the call would succeed.
    device.refuse("getDoc.psp", 1037, std::string("Database busy"), 4);
    made<VLGetDocumentsAPI>()->fecthDocumentsListing();
    ASSERT_TRUE(reported());
    const auto record = device.requests();
    ASSERT_EQ(record.size(), 4u);
    for (const auto& r : record) EXPECT_EQ(r.target, record[0].target);
    const wstest::Callback& failed = delegate->only();
    EXPECT_EQ(failed.selector, "getDocumentsAPIFailedWithError:");
    EXPECT_EQ(failed.error->code(), 1037);
    EXPECT_EQ(failed.error->userInfo()["message"].stringValue(), "Database busy");
    // A final refusal by the device clears the filter of the listing concerned. A connection that
    // never came about leaves the filters alone, as the test of the missing device shows.
    EXPECT_EQ(filters->cleared, std::vector<long>{4});
}

TEST_F(DeviceRequestsTest, DroppedConnectionsAndRefusalsShareTheRetriesAndTheFourthAttemptCounts) {
    // The three faults are used up one per attempt, in this order, so the fourth attempt meets a
    // device that answers normally. A dropped connection and an unreadable reply draw on the same
    // three retries.
    device.closeConnection("getVideo.psp");
    device.answerNonJSON("getVideo.psp");
    device.closeConnection("getVideo.psp");
    made<VLGetVideosAPI>()->getVideosAPIRequest();
    ASSERT_TRUE(reported());
    EXPECT_EQ(device.requests().size(), 4u);
    const wstest::Callback& done = delegate->only();
    EXPECT_EQ(done.selector, "getVideosAPIFinished:allMoviesCount:");
    EXPECT_EQ(done.count.integerValue(), 7);
}

TEST_F(DeviceRequestsTest, AMissingDeviceIsTriedFourTimesAndEndsInTheEnginesError) {
    // Nothing listens on this port, so connecting is refused at once and the test does not have to
    // sit through a time-out.
    connection->address = "127.0.0.1:" + std::to_string(pftest::freeLoopbackPort());
    made<VLGetVideosAPI>()->getVideosAPIRequest();
    ASSERT_TRUE(reported());
    const wstest::Callback& failed = delegate->only();
    EXPECT_EQ(failed.selector, "getVideosAPIFailedWithError:");
    ASSERT_NE(failed.error, nullptr);
    EXPECT_EQ(failed.error->domain(), "RQEHTTPRequestErrorDomain");
    EXPECT_EQ(failed.error->code(), RQEErrorCodeConnectionFailure);
    // The number in the log line counts retries and not attempts, so the fourth and last attempt
    // is logged as retry 3.
    EXPECT_EQ(logsEndingWith("Video listing - retry 3"), 1);
    // The device refused nothing here, so the selected filters survive.
    EXPECT_TRUE(filters->cleared.empty());
}

// The defaults are shared by the whole process, so the key is removed at the start, to rule out a
// leftover value, and again at the end.
TEST(WebServiceAttemptTimeLimit, IsAGenerousMultipleOfTheTimeOutUnlessSet) {
    pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kVLWebServiceAttemptTimeLimitKey);
    // Without retries on time-out the limit is six times the time-out: 10 s gives 60 and 30 s
    // gives 180. Three such retries raise 60 to 105. A time-out of 0 stands for the engine's
    // default, and a negative retry count is taken as 0.
    const struct {
        double timeOut;
        long retriesOnTimeOut;
        double limit;
    } cases[] = {
        {10, 0, 60}, {30, 0, 180}, {10, 3, 105}, {0, 0, 6 * RQEHTTPRequest::defaultTimeOutSeconds()}, {10, -1, 60},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(VLWebServiceAttemptTimeLimit(c.timeOut, c.retriesOnTimeOut), c.limit)
            << c.timeOut << " " << c.retriesOnTimeOut;
    }
    pf::UserDefaults::standardUserDefaults()->setDouble(7.5, kVLWebServiceAttemptTimeLimitKey);
    // A stored limit replaces the calculation entirely: neither argument changes the 7.5.
    EXPECT_DOUBLE_EQ(VLWebServiceAttemptTimeLimit(30, 3), 7.5);
    // Zero counts as not set, so the calculated 180 is back. It does not mean a limit of no time
    // at all.
    pf::UserDefaults::standardUserDefaults()->setDouble(0, kVLWebServiceAttemptTimeLimitKey);
    EXPECT_DOUBLE_EQ(VLWebServiceAttemptTimeLimit(30, 0), 180);
    pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kVLWebServiceAttemptTimeLimitKey);
}

// A device that sends its reply a byte every 0.2 s never lets the engine's
// idle time-out (10 s) fire; each attempt ends at its own limit, and the call
// as a whole at twice that: the attempts left are never started.
TEST_F(DeviceRequestsTest, ASlowDripListingFailsTheWholeCallAtTwiceAnAttemptsLimit) {
    // Taken over before the request is made, so the limits run on this clock and fall only when
    // the test moves it.
    pf::test::ManualClockScope clock;
    constexpr double kLimit = 4;
    pf::UserDefaults::standardUserDefaults()->setDouble(kLimit, kVLWebServiceAttemptTimeLimitKey);
    // The -1 keeps the fault in place for every request, so the second attempt drips as well.
    device.drip("getVideo.psp", 0.2, -1);
    made<VLGetVideosAPI>()->getVideosAPIRequest();
    // The first attempt ends at its limit and the second starts.
    ASSERT_EQ(device.waitForRequests(1).size(), 1u);
    // Lets the main thread take up everything that is ready before the clock moves, so the advance
    // acts on timers that are already set.
    pf::test::runUntilIdle();
    // To 3.5 s, just short of the attempt's limit of 4 s.
    pf::test::advance(kLimit - 0.5);
    pf::test::runUntilIdle();
    EXPECT_EQ(device.requests().size(), 1u) << "no new attempt before the limit";
    // Now exactly 4 s: the first attempt is given up and the second one goes out.
    pf::test::advance(0.5);
    pf::test::runUntilIdle();
    ASSERT_EQ(device.waitForRequests(2).size(), 2u);
    pf::test::runUntilIdle();
    EXPECT_TRUE(delegate->calls.empty());
    // The call's limit falls while the second attempt drips.
    pf::test::advance(kLimit * kVLWebServiceCallTimeLimitFactor - kLimit - 0.5);
    // The clock stands at 4 + 3.5 = 7.5 s, half a second before the limit of the whole call at 2 x
    // 4 = 8 s.
    pf::test::runUntilIdle();
    EXPECT_TRUE(delegate->calls.empty());
    pf::test::advance(0.5);
    pf::test::runUntilIdle();
    ASSERT_TRUE(runMainUntil([&] { return !delegate->calls.empty(); }));
    const wstest::Callback& failed = delegate->only();
    EXPECT_EQ(failed.selector, "getVideosAPIFailedWithError:");
    ASSERT_NE(failed.error, nullptr);
    EXPECT_EQ(failed.error->domain(), "RQEHTTPRequestErrorDomain");
    EXPECT_EQ(failed.error->code(), RQEErrorCodeTimedOut);
    // One retry was logged and no second, so two of the four possible attempts were used when the
    // call's own limit ended it.
    EXPECT_EQ(logsEndingWith("Video listing - retry 1"), 1);
    EXPECT_EQ(logsEndingWith("Video listing - retry 2"), 0);
    // Nothing more is tried however long one waits.
    pf::test::advance(10 * kLimit);
    pf::test::runUntilIdle();
    EXPECT_EQ(device.requests().size(), 2u);
    EXPECT_EQ(delegate->calls.size(), 1u);
    // The stored limit outlives the test, and left in place it would shorten the attempts of later
    // ones.
    pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kVLWebServiceAttemptTimeLimitKey);
    device.reset();
}

// A device gone wrong answers with far more than any listing: the call keeps
// no more than its limit, fails with "response too large", and its log line
// quotes the start of what came with the length of it.
TEST_F(DeviceRequestsTest, AHugeOrEndlessReplyFailsTheCallAtItsLimitWithMemoryBounded) {
    // The first reply announces its length. The second is chunked and has none, so its size shows
    // only while it is being read.
    const struct {
        const char* name;
        std::optional<long long> bytes;
    } cases[] = {{"512 MiB", 512LL * 1024 * 1024}, {"endless chunked", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->calls.clear();
        device.reset();
        device.flood("getVideo.psp", c.bytes, -1);
        // Created before the request so that the rise is measured from the level at this point. It
        // looks at the peak, because memory that was taken and given back would not show
        // afterwards.
        const PeakResidentSinceNow peak;
        auto api = made<VLGetVideosAPI>();
        api->getVideosAPIRequest();
        // Allows far more time than usual, since four attempts each have to read up to the limit.
        ASSERT_TRUE(runMainUntil([&] { return !delegate->calls.empty(); }, 60));
        const wstest::Callback& failed = delegate->only();
        EXPECT_EQ(failed.selector, "getVideosAPIFailedWithError:");
        ASSERT_NE(failed.error, nullptr);
        EXPECT_EQ(failed.error->domain(), "RQEHTTPRequestErrorDomain");
        EXPECT_EQ(failed.error->code(), RQEErrorCodeResponseTooLarge);
        EXPECT_EQ(device.requests().size(), 4u) << "a failure like any other: retried";
        // The shift by 20 turns the limit from bytes into MiB, the unit of both the measured and
        // the allowed rise.
        EXPECT_LT(peak.riseMiB(), allowedRiseMiB(static_cast<long>(kVLWebServiceResponseSizeLimit >> 20)));
        std::string line;
        // Runs through all the lines without stopping, so the last match is the one that is kept.
        for (const std::string& l : logs()) {
            if (l.find("Video listing - failed with message") != std::string::npos) line = l;
        }
        ASSERT_FALSE(line.empty());
        // The quoted text may fill its limit; the 1024 leaves room for the words around it.
        EXPECT_LT(line.size(), kVLLogQuoteLimit + 1024);
        // Searches from the end, because the mark in front of the length is the last one even if
        // the quoted reply contains the same character.
        const std::size_t mark = line.rfind("\u2026 ");
        ASSERT_NE(mark, std::string::npos) << line.substr(0, 300);
        // The ellipsis takes three bytes in UTF-8 and the space one, so the digits start 4 bytes
        // after the mark. stoll stops at the first character that is not a digit and leaves "
        // bytes" alone.
        const long long quoted = std::stoll(line.substr(mark + 4));
        // Above the quote limit, so the text really was shortened, yet within the response limit:
        // the length given is that of what was kept and not of the 512 MiB on offer.
        EXPECT_GT(quoted, static_cast<long long>(kVLLogQuoteLimit));
        EXPECT_LE(quoted, static_cast<long long>(kVLWebServiceResponseSizeLimit));
        EXPECT_EQ(line.substr(line.size() - 6), " bytes");
    }
    device.reset();
}

TEST_F(DeviceRequestsTest, AReplyInTimeStopsTheLimit) {
    pf::test::ManualClockScope clock;
    pf::UserDefaults::standardUserDefaults()->setDouble(4, kVLWebServiceAttemptTimeLimitKey);
    made<VLGetVideosAPI>()->getVideosAPIRequest();
    ASSERT_TRUE(runMainUntil([&] { return !delegate->calls.empty(); }));
    // Far beyond the 4 s for an attempt and the 8 s for the call. A limit still running would show
    // up as a second callback or a second request.
    pf::test::advance(60);
    pf::test::runUntilIdle();
    EXPECT_EQ(delegate->only().selector, "getVideosAPIFinished:allMoviesCount:");
    EXPECT_EQ(device.requests().size(), 1u);
    pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kVLWebServiceAttemptTimeLimitKey);
}

TEST_F(DeviceRequestsTest, AfterCancelNothingMoreHappens) {
    device.holdUnanswered("getGenre.psp");
    auto api = made<VLGetGenresAPI>();
    api->fetchGenreListing();
    // Waits until the device has the request, so that the cancel meets an exchange under way and
    // not one that is still to be sent.
    ASSERT_EQ(device.waitForRequests(1).size(), 1u);
    api->cancel();
    device.reset();  // the held connection ends
    drainMain();
    EXPECT_TRUE(delegate->calls.empty());
    // The reset emptied the record, so anything found here would have been sent after the cancel,
    // for example a retry set off by the closed connection.
    EXPECT_TRUE(device.requests().empty());
    EXPECT_TRUE(api->cancelled());
}

TEST_F(DeviceRequestsTest, SongsAnswerWithinTwentySecondsEvenOnANAS) {
    // Has to be set before the calls below, because the time-out is fixed when a request is built.
    builder->nas = true;
    auto songs = made<VLGetSongsAPI>();
    songs->fecthMusicListing();
    auto videos = made<VLGetVideosAPI>();
    videos->getVideosAPIRequest();
    ASSERT_NE(songs->request(), nullptr);
    // Songs keep their own 20 s, while the video listing beside them takes the longer route: the
    // builder's NAS time-out and no persistent connection.
    EXPECT_EQ(songs->request()->timeOutSeconds(), 20);
    EXPECT_EQ(videos->request()->timeOutSeconds(), VLRequestBuilder::kNASTimeOutSeconds);
    EXPECT_FALSE(videos->request()->shouldAttemptPersistentConnection());
    // Both calls are seen through to their callbacks, in either order, so that no exchange is left
    // open when the fixture goes.
    ASSERT_TRUE(runMainUntil([&] { return delegate->calls.size() == 2; }));
}

}  // namespace
