// The paging engine against a recording network manager: pages from the
// device and from the store, the two directions around a start letter,
// answers that no longer match, failures, and what each content type's
// handler asks and stores.
#include <gtest/gtest.h>

#include "app/content/ContentHandlerTestSupport.h"
#include "app/content/VLDocumentsContentHandler.h"
#include "app/content/VLFetchKeys.h"
#include "app/content/VLFolderContentHandler.h"
#include "app/content/VLMusicContentHandler.h"
#include "app/content/VLPartitionsContentHandler.h"
#include "app/content/VLPhotosContentHandler.h"
#include "app/content/VLRecentsContentHandler.h"
#include "app/content/VLSearchContentHandler.h"
#include "app/content/VLVideoContentHandler.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSError_Additions.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/VLNetManagerContentRequests.h"
#include "app/webservice/VLGetMyPelloranContentsAPI.h"
#include "platform/foundation/UserDefaults.h"

namespace {

using namespace contenttest;

// Adds to the shared fixture a maker for video handlers, a counter for stored items and a recorder
// of completions. GoogleTest builds a new fixture object for each test, so done starts empty every
// time; tests that loop over cases need a local recorder instead, or the counts of earlier cases
// would satisfy their waits.
class ContentHandlerPagingTest : public ContentHandlerTest {
protected:
    // Two handlers made with the same arguments describe the same listing and so share its stored
    // pages. Page size and order criterion keep their defaults; tests that depend on others set
    // them before the first fetch.
    std::shared_ptr<VLVideoContentHandler> videos(const std::optional<std::string>& letter = std::nullopt,
                                                  long mode = 1) {
        auto h = VLVideoContentHandler::create();
        h->setContentType(1);
        h->setFileringContentType(1);
        h->setOrderMode(mode);
        h->setFetchLetter(letter);
        return h;
    }
    // Counts the videos stored under one exact fetch key, as the main context sees them. A fetch
    // that gives no result returns -1, so a test that expects 0 fails instead of taking a failed
    // fetch for an empty listing.
    long storedCount(const std::string& key) {
        auto found = contentHandlerItemsForFetchInContext(key, "VLVideoItem", 0, 0, 1000000, main());
        return found ? static_cast<long>(found->size()) : -1;
    }
    Completions done;
};

TEST_F(ContentHandlerPagingTest, AFirstPageIsStoredAndThenServedFromTheStoreWithoutARequest) {
    auto h = videos();
    EXPECT_TRUE(h->fetchFirstPageWithCompletionBlock(done.block()));
    ASSERT_EQ(network->calls.size(), 1u);
    const ListingCall& call = network->last();
    EXPECT_EQ(call.name, "fetchVideosInRange");
    EXPECT_EQ(call.range, pf::Range(0, 210));
    EXPECT_EQ(call.userInfo[kVLFetchUserInfoRangeKey].stringValue(), "{0, 210}");
    EXPECT_EQ(call.userInfo[kVLFetchUserInfoDirectionKey].integerValue(), 0);
    // Nothing has been answered yet: the recorder only notes the call, and the handler stays in
    // the fetching state until the test supplies an answer.
    EXPECT_TRUE(h->fetchingContent());

    // The page holds 210 items while the listing is said to have 500, so the checks below can tell
    // the page count from the total. The block does not run inside this call; the wait that
    // follows lets the items be stored first.
    network->answer(pf::Value(deviceItems(0, 210)), 500);
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_FALSE(h->fetchingContent());
    EXPECT_EQ(done.last().page.count(), 210u);
    EXPECT_EQ(done.last().all.count(), 210u);
    EXPECT_EQ(done.last().total, 500u);
    EXPECT_EQ(done.last().titles().front(), "Video 0000");
    EXPECT_EQ(storedCount("CT1-FT1-OM1-OC11-FL-SK"), 210);
    // The items were stored under the OM1 key, yet the total is looked up under the OM2 key. The
    // length of a listing does not depend on its direction, so one answer has to make it known for
    // both orders.
    EXPECT_EQ(retrieveMaximimFetchNumberForFetchKey("CT1-FT1-OM2-OC11-FL-SK"), 500);
    EXPECT_TRUE(h->isNextPageAvailable());

    // Another screen on the same listing: served at once, nothing asked.
    Completions again;
    // The two handlers share nothing but the store and a fetch key built from equal settings. The
    // size check after the fetch has no wait before it: a page served from the store reaches the
    // block before the fetch returns.
    auto second = videos();
    EXPECT_TRUE(second->fetchFirstPageWithCompletionBlock(again.block()));
    ASSERT_EQ(again.got.size(), 1u);
    EXPECT_EQ(network->calls.size(), 1u);
    EXPECT_EQ(again.last().titles(), done.last().titles());
    EXPECT_EQ(again.last().total, 500u);
}

// Each case answers one first page and then checks whether the handler believes there is more.
// With 210 of 211 items one is still to come, while 7 items against a total of 300 end the
// listing, because a page shorter than asked outweighs the announced total.
TEST_F(ContentHandlerPagingTest, TheListingEndsAtAShortPageAnExactFitOrEmptiness) {
    struct Case {
        const char* name;
        long items, total;
        bool next;
    } cases[] = {
        {"empty", 0, 0, false},
        {"exactly one page", 210, 210, false},
        {"short page", 7, 300, false},
        {"full page of more", 210, 211, true},
        {"total below what is stored", 210, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)deleteAllContentHandlerItems();
        Completions got;
        auto h = videos();
        h->fetchFirstPageWithCompletionBlock(got.block());
        network->answer(pf::Value(deviceItems(0, c.items)), c.total);
        ASSERT_TRUE(got.waitFor(1));
        EXPECT_EQ(got.last().total, static_cast<unsigned long>(c.total));
        // An empty listing is told apart from a failure by its values: the page has no value at
        // all, but the full list is present with zero items. A failure leaves both without a
        // value.
        if (c.items == 0) {
            EXPECT_FALSE(got.last().page.hasValue());
            EXPECT_EQ(got.last().all.count(), 0u);
        }
        // What is stored but not handed out comes from the store: the listing ends without asking again.
        const std::size_t asked = network->calls.size();
        // Runs only for cases expected to end, so that the 211 case is judged directly after its
        // first page. The limit of three rounds makes a handler that keeps reporting another page
        // fail the check below instead of looping forever.
        for (int i = 0; i < 3 && !c.next && h->isNextPageAvailable(); ++i)
            h->getNextPageWithCompletionBlock(got.block());
        EXPECT_EQ(h->isNextPageAvailable(), c.next);
        if (!c.next) {
            EXPECT_EQ(network->calls.size(), asked);
        }
    }
}

TEST_F(ContentHandlerPagingTest, PagesAppendInOrderAndMatchARereadOfTheStore) {
    auto h = videos();
    h->setPageSize(50);
    h->fetchFirstPageWithCompletionBlock(done.block());
    network->answer(pf::Value(deviceItems(0, 50)), 170);
    ASSERT_TRUE(done.waitFor(1));
    // With 170 items and pages of 50, the starts 50 and 100 bring full pages, and 150 brings
    // min(50, 170 - 150) = 20 items, the short page that ends the listing.
    for (long start : {50L, 100L, 150L}) {
        ASSERT_TRUE(h->isNextPageAvailable());
        EXPECT_TRUE(h->getNextPageWithCompletionBlock(done.block()));
        EXPECT_EQ(network->last().range, pf::Range(start, 50));
        network->answer(pf::Value(deviceItems(start, std::min(50L, 170 - start))), 170);
        // The size is read after the answer was given but before its block has run, so adding one
        // waits for exactly this page. That holds only because completions arrive while the run
        // loop turns, not inside answer.
        ASSERT_TRUE(done.waitFor(done.got.size() + 1));
        EXPECT_EQ(done.last().page.count(), static_cast<std::size_t>(std::min(50L, 170 - start)));
    }
    EXPECT_FALSE(h->isNextPageAvailable());
    EXPECT_EQ(done.last().all.count(), 170u);
    // The titles are spelled out by number, so a page that is missing, repeated or appended out of
    // order shows up as a difference, which a count of 170 alone would not reveal.
    std::vector<std::string> expected;
    for (long i = 0; i < 170; ++i) {
        char t[32];
        std::snprintf(t, sizeof t, "Video %04ld", i);
        expected.push_back(t);
    }
    EXPECT_EQ(done.last().titles(), expected);

    // What was extended page by page is what a fresh read of the store gives.
    Completions fresh;
    auto again = videos();
    again->setPageSize(50);
    again->fetchFirstPageWithCompletionBlock(fresh.block());
    // One completion is enough although the page size is 50: a first fetch that finds the listing
    // stored hands out all 170 items at once.
    ASSERT_EQ(fresh.got.size(), 1u);
    EXPECT_EQ(fresh.last().titles(), expected);
    EXPECT_EQ(fresh.last().sectionTitles(), done.last().sectionTitles());
    EXPECT_EQ(fresh.last().sections.count(), done.last().sections.count());
}

TEST_F(ContentHandlerPagingTest, APageAskedWhileTheLastOneIsStoredIsAskedFromWhereThatOneEnds) {
    // The answer is in before its items are stored and the direction's position
    // moves; a page asked in between once went out from the old position, and
    // its answer, taken for a stale one, left the handler fetching for good.
    struct Case {
        const char* name;
        bool up;
        // The prefixes follow the order of the titles around M. Going down, more items starting
        // with Moon follow; going up, Lake comes first and then Kite, since the device is read
        // away from the letter.
        const char* secondPrefix;
        const char* thirdPrefix;
    } cases[] = {{"next pages", false, "Moon", "Moon"}, {"previous pages", true, "Lake", "Kite"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Completions got;
        auto h = videos(std::string("M"));
        h->setPageSize(50);
        // Both directions go through the same steps; only this call differs. It captures the
        // case's own recorder, so the numbers waited for below count the completions of this case
        // alone.
        auto ask = [&] {
            return c.up ? h->getPreviousPageWithCompletionBlock(got.block())
                        : h->getNextPageWithCompletionBlock(got.block());
        };
        h->fetchFirstPageWithCompletionBlock(got.block());
        network->answer(pf::Value(deviceItems(0, 50, "Moon")), 300);
        ASSERT_TRUE(got.waitFor(1));
        ASSERT_TRUE(ask());
        network->answer(pf::Value(deviceItems(c.up ? 0 : 50, 50, c.secondPrefix)), 300);
        // The run loop has not turned since the answer, so its items cannot have been handed out
        // yet. The request made next falls into exactly this gap.
        EXPECT_TRUE(h->fetchingContent()) << "an answer being stored is still being fetched";
        const std::size_t asked = network->calls.size();
        // The call reports success although no request goes out: the handler remembers the wish
        // and sends it once the position has moved.
        EXPECT_TRUE(ask());
        EXPECT_EQ(network->calls.size(), asked) << "not asked from the position before the page";
        ASSERT_TRUE(got.waitFor(2));
        ASSERT_EQ(network->calls.size(), asked + 1) << "asked once the page was stored";
        // Each direction counts its own positions from 0. Downwards, the first page and one more
        // cover 0 to 99, so the next starts at 100; upwards only one page has been read, so the
        // next starts at 50.
        EXPECT_EQ(network->last().range, pf::Range(c.up ? 50 : 100, 50));
        EXPECT_EQ(network->last().userInfo[kVLFetchUserInfoDirectionKey].integerValue(), c.up ? 1 : 0);
        network->answer(pf::Value(deviceItems(c.up ? 0 : 100, 50, c.thirdPrefix)), 300);
        ASSERT_TRUE(got.waitFor(3));
        settle(threaded());
        EXPECT_FALSE(h->fetchingContent());
        // Three pages of 50 in all. A page asked twice from the same position, or dropped as
        // stale, would give another count.
        EXPECT_EQ(got.last().all.count(), 150u);
        (void)deleteAllContentHandlerItems();
    }
}

/// What a handed-out list and its sections showed when they were handed out.
struct Shown {
    // Plain copies of strings and sizes, not references into the handed-out list. If the handler
    // later changed that list in place, this record would still hold the earlier state and the
    // comparison would show it.
    std::vector<std::string> titles, sectionTitles;
    std::vector<std::size_t> sectionSizes;
    // The braces fill the members in the order they are declared: titles, section titles, then the
    // sizes, which start empty. Sizes are found by section index, so the items of a section are
    // counted under the same number as its title.
    static Shown of(const Completion& c) {
        Shown s{c.titles(), c.sectionTitles(), {}};
        for (std::size_t i = 0; i < s.sectionTitles.size(); ++i)
            s.sectionSizes.push_back(c.sections[VLSectionKey(i)].count());
        return s;
    }
    // The defaulted comparison covers all three vectors, so a section that grew is noticed even if
    // its title stayed the same.
    bool operator==(const Shown&) const = default;
};

TEST_F(ContentHandlerPagingTest, AHandedOutListStaysAsItWasWhetherTheScreenKeepsItOrLetsItGo) {
    // Titles change their first letter every 10 items and pages are 25 long,
    // so sections come back and run on across pages. Criterion 1 sections
    // alphabetically, 2 in one section of all items.
    const char* words[] = {"Amber", "Birch", "Cedar"};
    // Items are made one by one because the word can change within a page. Items 20 to 29 are
    // Cedar, so the first page, 0 to 24, ends inside that run; the second page begins with Cedar
    // 25 to 29 and then returns to Amber at 30, a word already seen on the first page.
    auto pageOf = [&](long first, long count) {
        pf::Array out;
        for (long i = first; i < first + count; ++i) {
            pf::Array one = deviceItems(i, 1, words[(i / 10) % 3]);
            out.push_back(one.front());
        }
        return out;
    };
    for (long criterion : {1L, 2L}) {
        SCOPED_TRACE(criterion);
        (void)deleteAllContentHandlerItems();
        // The screen keeps the last list only, as a list screen does, and
        // besides it the lists of pages 1 and 3 (counting from 0).
        Completion latest;
        // Pairs a list that is kept alive with the record of what it showed on arrival. Lists not
        // put in here lose their last holder in the test when latest is overwritten, so both
        // situations occur in one run.
        std::vector<std::pair<Completion, Shown>> held;
        int pages = 0;
        // Turns the main run loop, where the blocks are delivered, in steps of at most half a
        // second until n pages have arrived or 20 seconds are over. The usual recorder is not used
        // because it keeps every completion, and then no list would ever be let go.
        auto waitPages = [&](int n) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (pages < n && std::chrono::steady_clock::now() < deadline)
                pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.5));
            return pages >= n;
        };
        auto block = [&](const pf::Value& page, const pf::Value& all, const pf::Value& sections, unsigned long total,
                         const pf::ErrorPtr& error) {
            latest = Completion{page, all, sections, total, error};
            // The counter is read before it is raised, so it is the index of the page just
            // delivered: index 1 is the list of 50 items and index 3 the list of 100, the sizes
            // checked below.
            if (pages == 1 || pages == 3) held.emplace_back(latest, Shown::of(latest));
            ++pages;
        };
        auto h = videos();
        h->setOrderCriteria(criterion);
        h->setPageSize(25);
        h->fetchFirstPageWithCompletionBlock(block);
        network->answer(pf::Value(pageOf(0, 25)), 150);
        for (long start = 25; start < 150; start += 25) {
            // The page before must be complete before the next is asked: at start 25 this waits
            // for 1 page, at start 125 for 5. Otherwise the request would be held back and there
            // would be no new call to answer.
            ASSERT_TRUE(waitPages(static_cast<int>(start / 25)));
            ASSERT_TRUE(h->getNextPageWithCompletionBlock(block));
            network->answer(pf::Value(pageOf(start, 25)), 150);
        }
        ASSERT_TRUE(waitPages(6));
        ASSERT_EQ(held.size(), 2u);
        // Compared only after all six pages have arrived, so any later page that wrote into a list
        // already handed out would be caught.
        for (const auto& [completion, shown] : held) EXPECT_TRUE(Shown::of(completion) == shown);
        EXPECT_EQ(held[0].second.titles.size(), 50u);
        EXPECT_EQ(held[1].second.titles.size(), 100u);

        // The last list is what a fresh read of the store gives.
        Completions fresh;
        auto again = videos();
        again->setOrderCriteria(criterion);
        again->setPageSize(25);
        again->fetchFirstPageWithCompletionBlock(fresh.block());
        ASSERT_EQ(fresh.got.size(), 1u);
        EXPECT_EQ(latest.titles().size(), 150u);
        EXPECT_TRUE(Shown::of(fresh.last()) == Shown::of(latest));
    }
}

// Downward and upward pages are separate requests with separate keys, joined only in the list
// given to the block. The upward part is turned round on the way, so the whole reads in one
// ascending order across the start letter.
TEST_F(ContentHandlerPagingTest, AStartLetterJoinsTheUpPagesBeforeTheDownPages) {
    auto h = videos(std::string("M"));
    h->fetchFirstPageWithCompletionBlock(done.block());
    EXPECT_EQ(network->last().letter, "M");
    EXPECT_EQ(network->last().ordered, 1);
    network->answer(pf::Value(deviceItems(0, 3, "Moon")), 20);
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_TRUE(h->isPreviousPageAvailable());

    EXPECT_TRUE(h->getPreviousPageWithCompletionBlock(done.block()));
    const ListingCall& up = network->last();
    // The way up starts at position 0 of its own listing, whatever was already read downwards, and
    // asks in the reverse order, 2 instead of 1.
    EXPECT_EQ(up.range, pf::Range(0, 210));
    EXPECT_EQ(up.ordered, 2);
    EXPECT_EQ(up.userInfo[kVLFetchUserInfoDirectionKey].integerValue(), 1);
    EXPECT_EQ(up.userInfo[kVLFetchUserInfoOrderModeKey].integerValue(), 2);
    // The device gives the items before M in descending order: position 0 is the one just before M.
    pf::Array before;
    for (const char* t : {"Lake", "Kite", "Jade"}) {
        before.emplace_back(pf::Dictionary{{"title", t}, {"url", std::string("/v/") + t + ".mp4"}});
    }
    network->answer(pf::Value(before), 20);
    ASSERT_TRUE(done.waitFor(2));
    EXPECT_EQ(done.last().titles(),
              (std::vector<std::string>{"Jade", "Kite", "Lake", "Moon 0000", "Moon 0001", "Moon 0002"}));
    // Only the three Moon items are under the key of the downward direction. The items before M
    // are stored under the key of their own direction, so neither listing shifts the positions of
    // the other.
    EXPECT_EQ(storedCount("CT1-FT1-OM1-OC11-FLM-SK"), 3);
    EXPECT_FALSE(h->isPreviousPageAvailable());  // a short page ends the way up
}

// Whether anything can precede the start depends on letter and order together. In mode 1 the order
// begins at #, so no letter, an empty one and # have nothing before them; in mode 2 it begins at
// Z, and # then has everything before it.
TEST_F(ContentHandlerPagingTest, NothingLiesBeforeTheFirstLetterOfTheOrder) {
    struct Case {
        std::optional<std::string> letter;
        long mode;
        bool previous;
    } cases[] = {{std::nullopt, 1, false},     {std::string(""), 1, false}, {std::string("#"), 1, false},
                 {std::string("Z"), 2, false}, {std::string("#"), 2, true}, {std::string("Z"), 1, true},
                 {std::string("M"), 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter.value_or("(none)") + " mode " + std::to_string(c.mode));
        auto h = videos(c.letter, c.mode);
        // Nothing is fetched in this test, so the total is set by hand; the letter and the order
        // are then the only things that differ between the cases.
        h->setTotalItemCount(100);
        EXPECT_EQ(h->isPreviousPageAvailable(), c.previous);
    }
}

// In three cases the handler changes between request and answer, and in the last the answer itself
// names another content type. In every case the block must stay silent and the fetching state must
// not move.
TEST_F(ContentHandlerPagingTest, StaleAnswersAreDroppedWithoutEffect) {
    struct Case {
        const char* name;
        std::function<void(VLContentHandler&)> change;
        unsigned long type;
    } cases[] = {
        {"search key changed", [](VLContentHandler& h) { h.setSearchKey(std::string("x")); }, 0},
        {"page size changed", [](VLContentHandler& h) { h.setPageSize(18); }, 0},
        {"order changed", [](VLContentHandler& h) { h.setOrderMode(2); }, 0},
        {"content type 22", [](VLContentHandler&) {}, 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Completions got;
        auto h = videos();
        h->fetchFirstPageWithCompletionBlock(got.block());
        c.change(*h);
        // Read after the change, not before the request, because changing a setting may itself end
        // the fetch. What is tested is that the answer makes no further difference.
        bool fetching = h->fetchingContent();
        network->answer(pf::Value(deviceItems(0, 5)), 5, c.type);
        settle(threaded());
        EXPECT_TRUE(got.got.empty());
        EXPECT_EQ(h->fetchingContent(), fetching);
    }
    // Another handler's answer leaves this one waiting.
    Completions mine;
    auto photos = VLPhotosContentHandler::create();
    photos->setContentType(3);
    photos->setFileringContentType(3);
    photos->fetchFirstPageWithCompletionBlock(mine.block());
    // The video request is made last, so it is the one the recorder answers. The photo handler
    // hears of the same answer but must neither take the videos for its own nor stop waiting.
    auto other = videos();
    Completions theirs;
    other->fetchFirstPageWithCompletionBlock(theirs.block());
    network->answer(pf::Value(deviceItems(0, 5)), 5);
    ASSERT_TRUE(theirs.waitFor(1));
    settle(threaded());
    EXPECT_TRUE(mine.got.empty());
    EXPECT_TRUE(photos->fetchingContent());
}

TEST_F(ContentHandlerPagingTest, ADeviceChangeDropsALateAnswerEvenWhenItMatches) {
    auto h = videos();
    h->fetchFirstPageWithCompletionBlock(done.block());
    // A copy taken before the change of device. Posting it back later gives an answer that matches
    // the original request in every detail, so only the handler's reset can be the reason for
    // dropping it.
    pf::Dictionary asked = network->last().userInfo;
    pf::NotificationCenter::defaultCenter()->postNotificationName(kConnectedToADifferentPelloranNotification);
    EXPECT_FALSE(h->fetchingContent());
    // The reset also clears the content type, so the handler has to be given its settings again
    // before it is used for the new device.
    EXPECT_EQ(h->contentType(), 0u);
    RecordingNetwork::post(kVLFetchPagesCompleteNotification, 1, true, pf::Value(deviceItems(0, 5)), 5, asked);
    settle(threaded());
    EXPECT_TRUE(done.got.empty());
    EXPECT_EQ(storedCount("CT1-FT1-OM1-OC11-FL-SK"), 0);
}

// A failed page reports no list, not even the one already shown, so a screen must keep what it has
// when it receives an error. The stored pages and the position stay, which makes asking again a
// plain repeat.
TEST_F(ContentHandlerPagingTest, AFailureGivesTheBlockOnlyTheErrorAndLeavesTheStoredPages) {
    auto h = videos();
    h->setPageSize(5);
    h->fetchFirstPageWithCompletionBlock(done.block());
    network->answer(pf::Value(deviceItems(0, 5)), 50);
    ASSERT_TRUE(done.waitFor(1));
    h->getNextPageWithCompletionBlock(done.block());
    auto error = pf::Error::create("RQEHTTPRequestErrorDomain", 2);
    network->fail(error, 1);
    ASSERT_TRUE(done.waitFor(2));
    const Completion& failed = done.last();
    EXPECT_FALSE(failed.page.hasValue());
    EXPECT_FALSE(failed.all.hasValue());
    EXPECT_FALSE(failed.sections.hasValue());
    EXPECT_EQ(failed.total, 0u);
    EXPECT_EQ(failed.error, error);
    EXPECT_FALSE(h->fetchingContent());
    EXPECT_EQ(h->fetchStateForDirection(0).totalNumberOfDataItems, 5);
    EXPECT_EQ(storedCount("CT1-FT1-OM1-OC11-FL-SK"), 5);
    // The same page is asked again.
    h->getNextPageWithCompletionBlock(done.block());
    // Five items were stored and the failed page added none, so the repeated request starts at 5
    // again. Had the position moved on failure, items 5 to 9 would be skipped.
    EXPECT_EQ(network->last().range, pf::Range(5, 5));
}

// The network manager itself, with no device: it fails the call before the
// call returns, handing back the caller's own user info, so the handler
// knows the failure for its own.
TEST_F(ContentHandlerPagingTest, WithoutADeviceTheBlockGetsTheErrorAndNothingKeepsRunning) {
    const std::shared_ptr<VLNetManager> manager = VLNetManager::sharedInstance();
    // The test is meaningful only without a running connection; with one, the manager would send
    // the request and no failure would come back at once.
    ASSERT_NE(VLPelloranConnectionManager::sharedInstance()->serviceOK(), 1);
    VLContentRequestsProvider::setCurrent(std::make_shared<VLNetManagerContentRequests>(manager));
    auto h = videos();
    h->fetchFirstPageWithCompletionBlock(done.block());
    // Checked without a wait: the block has already run when the fetch returns. The handler must
    // therefore be ready for an answer before it calls the manager, or it would remain in the
    // fetching state afterwards.
    ASSERT_EQ(done.got.size(), 1u);
    EXPECT_FALSE(done.last().all.hasValue());
    EXPECT_EQ(done.last().total, 0u);
    ASSERT_TRUE(done.last().error);
    EXPECT_EQ(done.last().error->code(), defaultFilesAPIError()->code());
    EXPECT_EQ(done.last().error->domain(), defaultFilesAPIError()->domain());
    EXPECT_FALSE(h->fetchingContent());
    EXPECT_FALSE(manager->api(VLNetManager::Family::getVideos));
    // The manager is shared by the whole process, so its pending ping is cancelled, the recorder
    // is put back as provider and the instance is reset, leaving later tests nothing of this one.
    manager->cancelWakeUpPing();
    VLContentRequestsProvider::setCurrent(network);
    VLNetManager::resetSharedInstance();
}

// Listings of details need an item that says whose details are wanted. Without it the fetch
// returns false, sends nothing and does not enter the fetching state, so the caller learns of it
// from the return value.
TEST_F(ContentHandlerPagingTest, ADetailListingWithoutItsReferenceItemSendsNothing) {
    struct Case {
        std::function<std::shared_ptr<VLContentHandler>()> make;
        unsigned long type;
    } cases[] = {
        {[] { return VLVideoContentHandler::create(); }, 39},     {[] { return VLPhotosContentHandler::create(); }, 43},
        {[] { return VLDocumentsContentHandler::create(); }, 38}, {[] { return VLMusicContentHandler::create(); }, 17},
        {[] { return VLMusicContentHandler::create(); }, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto h = c.make();
        h->setContentType(c.type);
        h->setFileringContentType(c.type);
        // For this type an item is set, but a video where another class is needed. It shows that
        // the handler checks the class and not just that some item is there.
        if (c.type == 17) h->setReferenceItem(VLVideoItem::videoItem(main()));  // of the wrong class
        EXPECT_FALSE(h->fetchFirstPageWithCompletionBlock(done.block()));
        EXPECT_FALSE(h->fetchingContent());
    }
    EXPECT_TRUE(network->calls.empty());
    // With one, the request goes out.
    auto h = videos();
    h->setContentType(39);
    auto year = VLMediaCategoryItem::mediaCategoryItem(main());
    year->setTitle(std::string("2020"));
    h->setReferenceItem(year);
    EXPECT_TRUE(h->fetchFirstPageWithCompletionBlock(done.block()));
    EXPECT_EQ(network->last().name, "getDetailsForVideoYear");
    EXPECT_EQ(network->last().reference, year);
}

// Unlike an ordinary listing, which its stored page would serve, the same search sent twice makes
// two requests, even though the first answer was received in full.
TEST_F(ContentHandlerPagingTest, SearchesAreAlwaysAskedOfTheDevice) {
    auto search = VLSearchContentHandler::create();
    search->setFileringContentType(1);
    search->setSearchKey(std::string("moon"));
    search->fetchFirstPageWithCompletionBlock(done.block());
    ASSERT_EQ(network->calls.size(), 1u);
    EXPECT_EQ(network->last().name, "searchFor");
    EXPECT_EQ(network->last().searchKey, "moon");
    network->answer(pf::Value(pf::Dictionary{{kVLFetchContentFileItemsKey, pf::Value(deviceItems(0, 4, "Moon"))}}), 4);
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_EQ(done.last().titles().size(), 4u);
    search->fetchFirstPageWithCompletionBlock(done.block());
    EXPECT_EQ(network->calls.size(), 2u);
    // A video listing with a search key goes to the search too.
    auto h = videos();
    h->setSearchKey(std::string("moon"));
    h->fetchFirstPageWithCompletionBlock(done.block());
    EXPECT_EQ(network->last().name, "searchFor");
    // The video handler passes the search on but does not count itself as fetching, so its state
    // cannot be used to tell whether a search is under way.
    EXPECT_FALSE(h->fetchingContent());
}

TEST_F(ContentHandlerPagingTest, ARecentsAnswerCountsEveryTypeAndTotalsTheFilteringOne) {
    // This flag of the recorder decides which request the recents handler makes: with it set, the
    // one for recently viewed items; cleared further below, the main summary.
    network->recentlyViewed = true;
    auto h = VLRecentsContentHandler::create();
    h->setFileringContentType(2);
    h->fetchFirstPageWithCompletionBlock(done.block());
    EXPECT_EQ(network->last().name, "getRecentlyViewedItemsForContentType");
    EXPECT_EQ(network->last().type, 2u);
    // One answer carries several types, keyed by their number as text: five videos under 1 and
    // seven songs under 2. All of them are stored, though only type 2 is being shown.
    pf::Dictionary answer{{"1", pf::Value(deviceItems(0, 5))}, {"2", pf::Value(deviceItems(0, 7, "Song", ".mp3"))}};
    // The announced total of 99 is deliberately wrong. The handler must count the items of its
    // filtering type and report 7.
    network->answer(pf::Value(answer), 99, 12, kVLMainSummaryResponseNotification);
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_EQ(done.last().total, 7u);
    EXPECT_EQ(h->totalItemCount(), 7u);
    EXPECT_EQ(retrieveMaximimFetchNumberForFetchKey(h->fetchKeyForReceivedContent(1, 0)), 5);
    EXPECT_EQ(retrieveMaximimFetchNumberForFetchKey(h->fetchKeyForReceivedContent(2, 0)), 7);
    // The videos lie under the handler's current key although it shows type 2. The entity name is
    // what separates the types within one key, so a fetch must always name the class it wants.
    auto videosStored =
        contentHandlerItemsForFetchInContext(h->currentFetchKeyForDirection(0), "VLVideoItem", 0, 0, 100, main());
    ASSERT_TRUE(videosStored);
    EXPECT_EQ(videosStored->size(), 5u);
    network->recentlyViewed = false;
    auto older = VLRecentsContentHandler::create();
    older->setFileringContentType(3);
    older->fetchFirstPageWithCompletionBlock(done.block());
    EXPECT_EQ(network->last().name, "fetchMainSummaryOrdered");
}

// Folders and files arrive in two separate arrays but share one run of positions. For the first
// page the three folders take 0 to 2 and the files go on at 3 and 4.
TEST_F(ContentHandlerPagingTest, FolderAndSearchAnswersPlaceFoldersBeforeFiles) {
    auto folder = VLFolderContentHandler::create();
    folder->setContentType(7);
    pf::Array folders, files;
    for (const char* t : {"A", "B", "C"}) folders.emplace_back(pf::Dictionary{{"title", t}, {"folderAbsUrl", t}});
    files.emplace_back(pf::Dictionary{{"title", "x.png"}, {"url", "/x.png"}, {"type", "PHOTO"}});
    // This file has no type entry and an extension of no known kind, so it becomes a VLOtherItem;
    // it is kept in the listing, not left out.
    files.emplace_back(pf::Dictionary{{"title", "y.bin"}, {"url", "/y.bin"}});
    pf::Value answer(pf::Dictionary{{kVLFetchContenFolderItemsKey, pf::Value(folders)},
                                    {kVLFetchContentFileItemsKey, pf::Value(files)}});
    VLContentConversion conversion = folder->conversionForDirection(0);
    inThreaded([&] {
        auto made = folder->convertFetchedItemsToPersistentModels(answer, 7, pf::Range(0, 210), conversion, threaded());
        ASSERT_EQ(made.size(), 5u);
        std::vector<long> idx;
        for (auto& m : made) idx.push_back(m->idx());
        EXPECT_EQ(idx, (std::vector<long>{0, 1, 2, 3, 4}));
        EXPECT_EQ(made[3]->className(), "VLPhotoItem");
        EXPECT_EQ(made[4]->className(), "VLOtherItem");
        EXPECT_EQ(made[0]->fetchIdentifier(), conversion.fetchKey);
    });
    // The device sends the folders along with every page of files: a later
    // page makes only its files, placed after what is listed.
    inThreaded([&] {
        // The start 213 stands for the 3 folders and 210 files already listed. The two files get
        // 213 and 214; were the folders made again, they would appear twice and push the files
        // three places on.
        auto made =
            folder->convertFetchedItemsToPersistentModels(answer, 7, pf::Range(213, 210), conversion, threaded());
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[0]->idx(), 213);
        EXPECT_EQ(made[0]->className(), "VLPhotoItem");
        EXPECT_EQ(made[1]->idx(), 214);
    });

    // Every-kind search: the file name decides before the device's type.
    auto search = VLSearchContentHandler::create();
    search->setFileringContentType(7);
    VLContentConversion searching = search->conversionForDirection(0);
    // The name p.jpg wins over the type VIDEO and gives a photo. The second entry has no extension
    // and the type NONE, so nothing identifies it and it is left out, which is why a single item
    // is made.
    pf::Array found{pf::Value(pf::Dictionary{{"title", "p.jpg"}, {"url", "/p.jpg"}, {"type", "VIDEO"}}),
                    pf::Value(pf::Dictionary{{"title", "n"}, {"url", "/n"}, {"type", "NONE"}})};
    inThreaded([&] {
        auto made = search->convertFetchedItemsToPersistentModels(
            pf::Value(pf::Dictionary{{kVLFetchContentFileItemsKey, pf::Value(found)}}), 13, pf::Range(0, 210),
            searching, threaded());
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->className(), "VLPhotoItem");
    });
}

// This handler has one fixed listing. Its setters accept calls but change nothing, so code that
// configures any handler in the same way can do so here without altering the key or the request.
TEST_F(ContentHandlerPagingTest, ThePartitionsHandlerKeepsItsListing) {
    auto h = VLPartitionsContentHandler::create();
    h->setContentType(1);
    h->setFileringContentType(3);
    h->setOrderMode(2);
    h->setOrderCriteria(3);
    h->setFetchLetter(std::string("M"));
    h->setReferenceItem(VLVideoItem::videoItem(main()));
    EXPECT_EQ(h->contentType(), 7u);
    EXPECT_EQ(h->fileringContentType(), 7u);
    EXPECT_EQ(h->orderMode(), 1);
    EXPECT_EQ(h->orderCriteria(), 1);
    EXPECT_FALSE(h->fetchLetter());
    EXPECT_FALSE(h->referenceItem());
    EXPECT_TRUE(h->fetchFirstPageWithCompletionBlock(done.block()));
    EXPECT_EQ(network->last().name, "fetchPartitionsForUserInfo");
    pf::Array partitions{pf::Value(pf::Dictionary{{"title", "Data"}, {"folderAbsUrl", "/static/Data"}})};
    // Partitions are announced by a notification of their own, so the answer is posted directly
    // under that name, with the user info of the request so that the handler recognises it.
    RecordingNetwork::post(kVLNetManPartitionFetchedNotification, 7, true, pf::Value(partitions), 1,
                           network->last().userInfo);
    ASSERT_TRUE(done.waitFor(1));
    ASSERT_EQ(done.last().titles(), (std::vector<std::string>{"Data"}));
}

TEST_F(ContentHandlerPagingTest, TheNavigationFolderIsMadeOnceAndReused) {
    auto first = VLFolderContentHandler::reusableNavigationFolderItem();
    ASSERT_TRUE(first);
    auto second = VLFolderContentHandler::reusableNavigationFolderItem();
    EXPECT_EQ(first, second);
    // Counted in the store as well, because two calls returning the same object would not rule out
    // a second folder with the title "..." left behind.
    auto stored = contentHandlerItemsForEntity("VLFolderItem", "title", "...", 0);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 1u);
    EXPECT_FALSE(VLFolderContentHandler::reusableNavigationFolderItem(nullptr));
}

TEST_F(ContentHandlerPagingTest, ARemovedListingIsAskedAgain) {
    auto h = videos();
    h->fetchFirstPageWithCompletionBlock(done.block());
    network->answer(pf::Value(deviceItems(0, 5)), 5);
    ASSERT_TRUE(done.waitFor(1));
    // Removing the items takes effect at once, as the count below shows without a wait. With
    // nothing stored under the key, the same first page has to be requested again.
    h->removePersistentItemsSpecificForContentHandler();
    EXPECT_EQ(storedCount("CT1-FT1-OM1-OC11-FL-SK"), 0);
    h->fetchFirstPageWithCompletionBlock(done.block());
    EXPECT_EQ(network->calls.size(), 2u);
}

}  // namespace

namespace {

using namespace contenttest;

// Accepted pages wait in the main context, unsaved, until they reach the
// bound; the page that passes it saves the main context to the file.
TEST_F(ContentHandlerTest, PagesWaitUnsavedInTheMainContextUntilTheirBound) {
    Completions done;
    auto h = VLVideoContentHandler::create();
    h->setContentType(1);
    h->setFileringContentType(1);
    // The whole division gives the pages that stay below the bound, and one more passes it. With a
    // bound of 1000, for example, 1000 / 210 + 1 = 5 pages: four make 840 items and wait, the
    // fifth makes 1050 and causes the save.
    const long pages = static_cast<long>(kVLContentHandlerUnsavedObjectsBound / 210 + 1);
    for (long page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        if (page == 0) {
            h->fetchFirstPageWithCompletionBlock(done.block());
        } else {
            h->getNextPageWithCompletionBlock(done.block());
        }
        // The total is far larger than what is ever delivered, so a next page remains available in
        // every round.
        network->answer(pf::Value(deviceItems(page * 210, 210)), 100000);
        ASSERT_TRUE(done.waitFor(static_cast<std::size_t>(page + 1)));
        // The block can run before the background context has finished its work, so that is
        // awaited before the main context is asked for unsaved changes.
        settle(threaded());
        const bool passed = static_cast<std::size_t>((page + 1) * 210) >= kVLContentHandlerUnsavedObjectsBound;
        EXPECT_EQ(main()->hasChanges(), !passed);
    }
}

TEST_F(ContentHandlerTest, AReopenedStoreServesItsPagesWithoutARequest) {
    Completions done;
    auto h = VLVideoContentHandler::create();
    h->setContentType(1);
    h->setFileringContentType(1);
    h->fetchFirstPageWithCompletionBlock(done.block());
    network->answer(pf::Value(deviceItems(0, 210)), 400);
    ASSERT_TRUE(done.waitFor(1));
    // The handler is released before its store stack is taken down below, so nothing from the
    // first launch keeps using the old contexts.
    h.reset();
    settle(threaded());
    // An accepted page costs the main thread no write of the store file: it
    // waits in the main context until more have come or the application saves.
    EXPECT_TRUE(main()->hasChanges());
    delegate_->saveContext();  // as the application does when it goes to the background

    // The next launch: a new store stack on the same file.
    VLAppDelegateProvider::setCurrent(nullptr);
    // The provider was cleared first, so this drops the test's remaining hold on the old stack
    // before a new one opens the same file. The handlers' cached context must be reset as well, or
    // they would go on reading from the old stack.
    delegate_.reset();
    delegate_ = std::make_shared<VLPelloranAppDelegate>(modelFactory());
    VLAppDelegateProvider::setCurrent(delegate_);
    VLContentHandler::resetContentHandlerManagedObjectContext();
    network->calls.clear();

    Completions again;
    auto reopened = VLVideoContentHandler::create();
    reopened->setContentType(1);
    reopened->setFileringContentType(1);
    EXPECT_TRUE(reopened->fetchFirstPageWithCompletionBlock(again.block()));
    ASSERT_EQ(again.got.size(), 1u);
    EXPECT_TRUE(network->calls.empty());
    EXPECT_EQ(again.last().all.count(), 210u);
    // The total was saved along with the items. Without it, the reopened handler could not tell
    // that 190 more items exist and would offer no next page.
    EXPECT_EQ(again.last().total, 400u);
    EXPECT_EQ(again.last().titles().front(), "Video 0000");
    // The next page is stored nowhere: that one is asked.
    reopened->getNextPageWithCompletionBlock(again.block());
    ASSERT_EQ(network->calls.size(), 1u);
    // The position comes from the 210 items found in the store, so paging continues where the
    // previous launch stopped instead of starting at 0.
    EXPECT_EQ(network->last().range, pf::Range(210, 210));
}

}  // namespace
