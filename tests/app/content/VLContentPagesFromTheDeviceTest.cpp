// The paging engine over the real network manager and the simulated device
// on loopback: each content type's listing paged to its end over HTTP and
// then served again from the store, the two halves around an index letter,
// and what bad answers of the device leave behind (an error, the stored
// pages, no further requests).
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/content/BrowseScreen.h"
#include "app/content/ContentHandlerTestSupport.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDocumentsContentHandler.h"
#include "app/content/VLFolderContentHandler.h"
#include "app/content/VLMusicContentHandler.h"
#include "app/content/VLPartitionsContentHandler.h"
#include "app/content/VLPhotosContentHandler.h"
#include "app/content/VLRecentsContentHandler.h"
#include "app/content/VLSearchContentHandler.h"
#include "app/content/VLVideoContentHandler.h"
#include "app/core/VLFolderItem.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/SimDevice.h"

namespace {

using namespace contenttest;

/// The connection and network managers of the connection tests, driven from this fixture.
struct Managers : conntest::ConnectionTest {
    using ConnectionTest::manager;
    using ConnectionTest::net;
    using ConnectionTest::SetUp;
    using ConnectionTest::TearDown;
    // Test declares TestBody as pure virtual, so this empty override makes the struct concrete.
    // The fixture below holds it as a plain member and calls SetUp and TearDown by hand; gtest
    // never runs it as a test.
    void TestBody() override {}
};

/// Runs the main loop until `done` holds, waiting for what other threads post; the manual clock stays put.
bool waitUntil(const std::function<bool()>& done, double boundSeconds = 30) {
    // The bound is counted in real seconds on the steady clock, so it runs out even though the
    // manual clock stands still.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
    // The condition is tested before the deadline: one that already holds returns true without
    // running the loop, and one that comes true in the last round still counts as success.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The limit is set anew half a second ahead in each round, so that a quiet loop still
        // comes back to test the condition and the deadline.
        pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.5));
    }
    return true;
}

/// The titles of the rows a screen shows.
std::vector<std::string> rowTitles(const BrowseScreen& s) {
    std::vector<std::string> out;
    // A data source without an array gives an empty list instead of a failure. Each row adds
    // exactly one entry, "?" for a row that is no VLBaseItem and an empty string for an item
    // without a title, so positions match the rows on screen.
    if (const pf::Array* rows = s.data.dataSource().array()) {
        for (const auto& v : *rows) {
            auto item = v.objectAs<VLBaseItem>();
            out.push_back(item ? item->title().value_or("") : "?");
        }
    }
    return out;
}

// Reads the titles out of a device answer. A value that is no list gives an empty result, which is
// why the tests assert that the expected titles are not empty before they compare; otherwise two
// empty lists would pass as equal.
std::vector<std::string> titlesOf(const pf::Value& entries) {
    std::vector<std::string> out;
    if (const pf::Array* list = entries.array()) {
        for (const auto& e : *list) out.push_back(e["title"].stringValue());
    }
    return out;
}

// Joins the content handler fixture with a simulated device and the real managers. There is no
// SetUp override because each test picks its own library: a test has to call start() first, before
// it makes a handler or touches the device.
class ContentPagesFromTheDeviceTest : public ContentHandlerTest {
protected:
    /// A device with a generated library ("videos=N" texts), or the sample library without.
    void start(std::vector<std::string> generate = {}) {
        device = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{}, std::move(generate));
        ASSERT_TRUE(device->running());
        managers.SetUp();
        // The link factory is set process-wide, so it has to be in place before the first fetch,
        // and TearDown sets it back to null for the tests that follow.
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        managers.manager->installServices();
        managers.net->installServices();
        managers.manager->updateIP(device->address());
        // The result of a good ping is handed in directly, so the service counts as reachable
        // without waiting for a real ping. The pings still pending are then cancelled, as they
        // would mix with the requests the tests count.
        managers.manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        managers.net->cancelPing();
        managers.net->cancelWakeUpPing();
        ASSERT_EQ(managers.manager->serviceOK(), 1);
        // Whatever connecting has sent is dropped from the log, so the counts in the tests begin
        // at zero.
        device->clearRequests();
    }
    void TearDown() override {
        // The device exists only after start(), so a test that never called it has no managers to
        // shut down.
        if (device) {
            // The order matters here: requests are cancelled first, then the loop runs until what
            // they posted is handled, and only then do the link factory and the managers go away.
            // The base fixture comes last because its own SetUp ran first.
            managers.net->cancelAllButPing();
            managers.net->cancelWakeUpPing();
            pf::test::runUntilIdle();
            VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
            managers.TearDown();
        }
        ContentHandlerTest::TearDown();
    }

    // All handlers made here with the same letter have the same settings and so name the same
    // listing. The tests rely on this when a second handler is expected to find the pages the
    // first one stored.
    static std::shared_ptr<VLVideoContentHandler> videos(const std::optional<std::string>& letter = std::nullopt) {
        auto h = VLVideoContentHandler::create();
        h->setContentType(1);
        h->setFileringContentType(1);
        h->setOrderMode(1);
        h->setFetchLetter(letter);
        return h;
    }

    /// Opens the screen and waits for its first page.
    bool opened(const std::shared_ptr<BrowseScreen>& s) {
        // A false result from open() is a failure only while no completion has arrived, since the
        // first page may already have been delivered during the call.
        if (!s->open() && s->completions == 0) return false;
        bool got = waitUntil([&] { return s->completions >= 1; });
        settle(threaded());
        return got;
    }
    /// Asks for one more page in `direction` (0 down, 1 up) and waits for it.
    bool paged(const std::shared_ptr<BrowseScreen>& s, long direction = 0) {
        // The count is taken before the request goes out, because a completion that came during
        // the call would otherwise be missed and the wait would run to its bound.
        const int before = s->completions;
        if (!(direction == 0 ? s->getNextPage() : s->getPreviousPage())) return false;
        bool got = waitUntil([&] { return s->completions > before; });
        settle(threaded());
        return got;
    }
    /// Pages down (and up, with a letter) until the handler has nothing more; false if it never ends.
    bool pagedToTheEnd(const std::shared_ptr<BrowseScreen>& s) {
        // Twenty rounds are far more than the libraries here need. With 450 entries and pages of
        // 210, the first page is there after opening, two rounds fetch the rest and the third
        // finds nothing more. A handler that keeps promising pages uses up the rounds and gives
        // false.
        for (int i = 0; i < 20; ++i) {
            // A previous page the screen prefetched lands first.
            if (!waitUntil([&] { return !s->handler->fetchingContent(); })) return false;
            settle(threaded());
            // Pages above are fetched until there are none left before the first one below is
            // asked for. Without a letter this branch should not be taken and the listing just
            // grows downwards.
            if (s->handler->isPreviousPageAvailable()) {
                if (!paged(s, 1)) return false;
            } else if (s->handler->isNextPageAvailable()) {
                if (!paged(s, 0)) return false;
            } else {
                return true;
            }
        }
        return false;
    }

    /// The device's requests to one endpoint, as (start, how many times).
    std::map<std::string, int> startsAsked(const std::string& endpoint) {
        // The key is the order, a space and the start, as in "ASC 210". A request without an order
        // gives just "210", and one without a start ends in "-". Equal starts asked in different
        // orders are therefore counted apart, which matters where a letter splits the listing in
        // two.
        std::map<std::string, int> out;
        for (const auto& r : device->requests()) {
            if (r.endpoint != endpoint) continue;
            const pftest::SimDeviceParam* start = r.param("start");
            const pftest::SimDeviceParam* order = r.param("order");
            ++out[(order ? order->value + " " : std::string()) + (start ? start->value : "-")];
        }
        return out;
    }
    std::size_t requestsTo(const std::string& endpoint) {
        std::size_t n = 0;
        for (const auto& r : device->requests()) n += r.endpoint == endpoint ? 1 : 0;
        return n;
    }
    /// The whole listing a request names: sent again from the start with no page limit (a
    /// listing without pages keeps its count).
    pf::Value wholeListing(const pftest::SimDeviceRequest& asked) {
        // Rebuilds the request from its own parameters, using the raw values so that their
        // escaping is sent back unchanged. A query of type=VIDEO&start=210&count=210 becomes
        // type=VIDEO&start=0, which returns everything. Without a start parameter, the count is
        // kept as it was.
        std::string target = "/" + asked.endpoint + "?";
        const bool paged = asked.param("start") != nullptr;
        for (const auto& p : asked.queryParams) {
            if (paged && (p.name == "start" || p.name == "count")) continue;
            target += p.name + "=" + p.raw + "&";
        }
        if (paged) target += "start=0";
        return device->get(target).json()["data"];
    }

    // Declared before the managers and so destroyed after them: the device outlives whatever still
    // holds a connection to it. A null pointer also tells TearDown that start() was never called.
    std::unique_ptr<pftest::SimDevice> device;
    Managers managers;
};

TEST_F(ContentPagesFromTheDeviceTest, AFirstPageComesFromTheDeviceAndTheSameListingAgainFromTheStore) {
    start({"videos=250"});
    const pf::Value listed = device->get("/getVideo.psp?start=0&count=3&order=ASC&orderby=ALPHA").json();
    std::vector<std::string> firstTitles;
    for (const auto& v : *listed["data"]["items"].array()) firstTitles.push_back(v["title"].stringValue());
    ASSERT_EQ(firstTitles.size(), 3u);
    // Taken after the direct query above, so that this request is not counted with those of the
    // handler.
    const std::size_t before = device->requests().size();

    Completions done;
    auto h = videos();
    ASSERT_TRUE(h->fetchFirstPageWithCompletionBlock(done.block()));
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_TRUE(network->calls.empty());  // the installed requests were the network manager's
    ASSERT_EQ(device->requests().size(), before + 1);
    const pftest::SimDeviceRequest asked = device->requests().back();
    ASSERT_TRUE(asked.param("count"));
    EXPECT_EQ(asked.param("count")->value, "210");
    const Completion& first = done.last();
    EXPECT_FALSE(first.error);
    // The total is that of the whole listing, not of the page: 250 videos exist, 210 arrived, and
    // the 40 left are why a next page is available.
    EXPECT_EQ(first.total, 250u);
    EXPECT_EQ(first.page.count(), 210u);
    const std::vector<std::string> titles = first.titles();
    ASSERT_GE(titles.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + 3), firstTitles);
    EXPECT_TRUE(h->isNextPageAvailable());

    // Another screen on the same listing: served from the store, the device not asked again.
    Completions again;
    // A new handler with the same settings as the first, sharing nothing with it but the store.
    auto second = videos();
    EXPECT_TRUE(second->fetchFirstPageWithCompletionBlock(again.block()));
    ASSERT_TRUE(again.waitFor(1));
    EXPECT_EQ(again.last().titles(), titles);
    EXPECT_EQ(again.last().total, 250u);
    settle(threaded());
    // Counted after settling, so that a request sent late in the background would be noticed too.
    EXPECT_EQ(device->requests().size(), before + 1);
}

TEST_F(ContentPagesFromTheDeviceTest, EachContentTypePagesToItsEndAskingEachPageOnceThenComesFromTheStore) {
    constexpr long kEach = 450;  // two full pages of 210 and a short one
    start({"videos=450,songs=450,photos=450,documents=450"});
    using Make = std::function<std::shared_ptr<VLContentHandler>()>;
    // Returns a factory rather than a handler, because each case needs two separate handlers with
    // equal settings: one that pages through the device and one that opens the same listing
    // afterwards. The values are captured by copy, as the factory runs long after this call.
    auto typed = [](auto create, unsigned long type, unsigned long filtering) -> Make {
        return [=] {
            std::shared_ptr<VLContentHandler> h = create();
            h->setContentType(type);
            h->setFileringContentType(filtering);
            return h;
        };
    };
    // One row for each kind of listing: how to make its handler, the endpoint its first request
    // must go to, and whether a second screen is served without asking the device.
    struct Case {
        const char* name;
        Make make;
        const char* endpoint;
        bool fromTheStoreAgain;
    } cases[] = {
        {"videos", typed(&VLVideoContentHandler::create, 1, 1), "getList.psp", true},
        {"songs", typed(&VLMusicContentHandler::create, 2, 2), "getSong.psp", true},
        {"albums", typed(&VLMusicContentHandler::create, 18, 18), "getAlbum.psp", true},
        {"photos", typed(&VLPhotosContentHandler::create, 3, 3), "getList.psp", true},
        {"documents", typed(&VLDocumentsContentHandler::create, 4, 4), "getList.psp", true},
        {"recents",
         [] {
             auto h = VLRecentsContentHandler::create();
             h->setFileringContentType(1);
             return std::shared_ptr<VLContentHandler>(h);
         },
         "getRecentItems.psp", false},
        {"search",
         [] {
             auto h = VLSearchContentHandler::create();
             h->setFileringContentType(1);
             // The key has to match at least one generated title, or the check for a non-empty
             // expected list fails.
             h->setSearchKey(std::string("Amber"));
             return std::shared_ptr<VLContentHandler>(h);
         },
         "search.psp", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device->clearRequests();
        auto s = BrowseScreen::create(c.make());
        ASSERT_TRUE(opened(s));
        ASSERT_TRUE(pagedToTheEnd(s));
        EXPECT_FALSE(s->lastError);
        EXPECT_FALSE(s->handler->fetchingContent());

        // Every page once, and together they are the device's whole listing.
        const auto asked = device->requests();
        // The log was copied before wholeListing sends a request of its own, so the size compared
        // below covers the screen's requests alone.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front().endpoint, c.endpoint);
        for (const auto& [start, times] : startsAsked(c.endpoint)) EXPECT_EQ(times, 1) << "start " << start;
        const pf::Value whole = wholeListing(asked.front());
        const std::vector<std::string> expected = titlesOf(whole["items"]);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(s->pagedTitles, expected);
        // Rounds up to whole pages: 450 entries at 210 a page give (450 + 209) / 210 = 3. Recently
        // viewed items are the exception and come in a single request, whatever their number.
        const std::size_t pages = (expected.size() + s->handler->pageSize() - 1) / s->handler->pageSize();
        EXPECT_EQ(asked.size(), std::string(c.endpoint) == "getRecentItems.psp" ? 1u : pages);
        // Checked only where the answer carries a count. The screen's total also includes the
        // aggregate rows it shows in addition to the device's entries, so 450 entries with four
        // such rows make 454; a negative aggregate count is treated as none.
        if (whole["count"].hasValue()) {
            EXPECT_EQ(s->data.allCount(), whole["count"].integerValue() + std::max(0L, aggregateItemCountForContentType(
                                                                                           s->handler->contentType())));
        }
        // Pins the number for videos, so that the comparison with the device cannot pass on a
        // listing that is itself too short. The other types are only held against what the device
        // lists.
        if (std::string(c.name) == "videos") {
            EXPECT_EQ(expected.size(), static_cast<std::size_t>(kEach));
        }

        // Another screen on the same listing reads the stored pages (all at once). Searches and
        // recently viewed items are always asked again, after the screen cleared what it had stored.
        device->clearRequests();
        auto again = BrowseScreen::create(c.make());
        // Without this, pages stored by the first screen would still be there when the second one
        // opens.
        if (!c.fromTheStoreAgain) again->handler->removePersistentItemsSpecificForContentHandler();
        ASSERT_TRUE(opened(again));
        ASSERT_TRUE(pagedToTheEnd(again));
        // Compares the rows on screen rather than the paged titles, since the stored pages arrive
        // all at once and not in the same steps.
        EXPECT_EQ(rowTitles(*again), rowTitles(*s));
        // Works in both directions: a listing kept in the store must cause no request at all, and
        // a search or recents listing must cause at least one.
        EXPECT_EQ(device->requests().empty(), c.fromTheStoreAgain);
    }
}

TEST_F(ContentPagesFromTheDeviceTest, PartitionsAndAFolderComeFromTheDevicesFolders) {
    start();
    // The partitions are the first page (the application hands it to the data manager).
    Completions got;
    auto partitions = VLPartitionsContentHandler::create();
    ASSERT_TRUE(partitions->fetchFirstPageWithCompletionBlock(got.block()));
    ASSERT_TRUE(got.waitFor(1));
    EXPECT_FALSE(got.last().error);
    // The device's root folder, asked for directly; each folder in it is expected as one
    // partition, in the same order.
    const pf::Value root = device->get("/folderbrowse.psp?url=%2Fstatic%2FData").json()["data"];
    const std::vector<std::string> folders = titlesOf(root["folders"]);
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(got.last().titles(false), folders);

    // A partition opened: its folders, then its files.
    const pf::Array* page = got.last().page.array();
    ASSERT_TRUE(page && !page->empty());
    // Any partition would do, and the last is taken. The cast gives null for an item that is not a
    // folder, which the next assertion catches.
    auto partition = std::dynamic_pointer_cast<VLFolderItem>(page->back().objectAs<VLBaseItem>());
    ASSERT_TRUE(partition);
    ASSERT_TRUE(partition->folderAbsUrl());
    auto handler = VLFolderContentHandler::create();
    handler->setContentType(7);
    handler->setFileringContentType(7);
    // The reference item tells the folder handler which folder to list.
    handler->setReferenceItem(partition);
    auto folder = BrowseScreen::create(handler);
    ASSERT_TRUE(opened(folder));
    ASSERT_TRUE(pagedToTheEnd(folder));
    EXPECT_FALSE(folder->lastError);
    // The extra characters make the slashes of the path be escaped too, so "/static/Data" is sent
    // as "%2Fstatic%2FData", the form used for the root above. An unescaped "&" or "=" in a folder
    // name would break up the query.
    const pf::Value inside = device
                                 ->get("/folderbrowse.psp?url=" +
                                       pf::stringByAddingLegacyPercentEscapes(*partition->folderAbsUrl(), "/&=?+"))
                                 .json()["data"];
    // Folders and files are separate lists in the answer but one listing on screen, folders first.
    std::vector<std::string> expected = titlesOf(inside["folders"]);
    for (const auto& t : titlesOf(inside["items"])) expected.push_back(t);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(folder->pagedTitles, expected);
}

TEST_F(ContentPagesFromTheDeviceTest, TheLetterMJoinsThePagesBeforeItToThePagesFromIt) {
    start({"videos=450"});
    auto s = BrowseScreen::create(videos(std::string("M")));
    ASSERT_TRUE(opened(s));
    // Checked before paging on: the first page begins at the letter itself, and what sorts before
    // it is fetched later by paging up.
    EXPECT_EQ(s->pagedTitles.front().substr(0, 1), "M");
    ASSERT_TRUE(pagedToTheEnd(s));
    EXPECT_FALSE(s->lastError);
    for (const auto& [start, times] : startsAsked("getList.psp")) EXPECT_EQ(times, 1) << start;
    // Compares the rows in screen order with the full listing asked without a letter, so a page
    // that is missing, doubled or attached at the wrong end shows up as a difference.
    EXPECT_EQ(rowTitles(*s),
              titlesOf(device->get("/getList.psp?type=VIDEO&order=ASC&orderby=ALPHA").json()["data"]["items"]));
}

TEST_F(ContentPagesFromTheDeviceTest, BadAnswersLeaveTheStoredPagesAnErrorAndNoFurtherRequests) {
    start({"videos=450"});
    const std::string listing = "getList.psp";
    // The normal second page, for the answers that bend it.
    const pf::Value second =
        device->get("/getList.psp?type=VIDEO&start=210&count=210&order=ASC&orderby=ALPHA").json()["data"];
    // The first five entries of the real second page. They are not on the first page, so they
    // count as new rows when the short page arrives.
    pf::Array fewItems(second["items"].array()->begin(), second["items"].array()->begin() + 5);
    device->clearRequests();
    // Each case bends the answer to the second page only, as its script is installed once the
    // first page is on screen. The scripts capture by reference, which is fine because the names
    // they use outlive the table.
    struct Case {
        const char* name;
        std::function<void(pftest::SimDevice&)> script;
        bool error;
        long rowsAfter;  // with no error: the rows the listing ends with
    } cases[] = {
        {"not JSON", [&](pftest::SimDevice& d) { d.answerNonJSON(listing, -1); }, true, 210},
        {"JSON cut short",
         [&](pftest::SimDevice& d) {
             // The status is 200 and the text starts like a good answer, but it stops inside a
             // string, so only parsing can reveal the error.
             d.answerRaw(listing, R"({"stat": "OK", "data": {"items": [{"title": "A)", 200, -1);
         },
         true, 210},
        {"half the body, then closed",
         [&](pftest::SimDevice& d) {
             d.script(pf::Dictionary{{"endpoint", listing}, {"action", "truncate"}, {"times", -1}});
         },
         true, 210},
        {"items not a list",
         [&](pftest::SimDevice& d) {
             // Well-formed JSON with a plausible count, where the items have the wrong type.
             d.replaceData(listing, pf::Dictionary{{"items", "none"}, {"count", 450}}, -1);
         },
         true, 210},
        {"server error", [&](pftest::SimDevice& d) { d.answerRaw(listing, "busy", 500, -1); }, true, 210},
        {"refused", [&](pftest::SimDevice& d) { d.refuse(listing, 12, std::string("busy"), -1); }, true, 210},
        {"connection closed", [&](pftest::SimDevice& d) { d.closeConnection(listing, -1); }, true, 210},
        {"silence until the time-out", [&](pftest::SimDevice& d) { d.holdUnanswered(listing, -1); }, true, 210},
        {"a short page",
         [&](pftest::SimDevice& d) {
             // 210 stored rows and 5 new ones make 215. A page shorter than asked ends the
             // listing, even though the count still says 450.
             d.replaceData(listing, pf::Dictionary{{"items", fewItems}, {"count", 450}});
         },
         false, 215},
        {"entries that are no items",
         [&](pftest::SimDevice& d) {
             // A number, a string and an empty array: none can become an item, so no row is added
             // and the listing ends at 210 without an error.
             d.replaceData(listing, pf::Dictionary{{"items", pf::Array{1, "x", pf::Array{}}}, {"count", 450}});
         },
         false, 210},
        {"a total below what is stored",
         [&](pftest::SimDevice& d) {
             // The device now reports fewer entries than are stored, and the screen follows it
             // down from 210 rows to 100.
             d.replaceData(listing, pf::Dictionary{{"items", pf::Array{}}, {"count", 100}});
         },
         false, 100},
    };
    // Every case opens the same listing, so a single key is enough to look up what each one left
    // in the store.
    const std::string key = videos()->currentFetchKeyForDirection(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)deleteAllContentHandlerItems();
        // Removes the previous case's script, so the first page is answered normally. As the
        // stored items were deleted just above, that page has to come from the device again.
        device->reset();
        auto s = BrowseScreen::create(videos());
        ASSERT_TRUE(opened(s));
        ASSERT_EQ(s->rows(), 210);
        const std::vector<std::string> firstPage = s->pagedTitles;
        c.script(*device);
        const int before = s->completions;
        ASSERT_TRUE(s->getNextPage());
        // Time-outs need the manual clock to move; the others come in real time.
        const bool answered = std::string(c.name) == "silence until the time-out"
                                  ? pf::test::runUntil([&] { return s->completions > before; }, 3600)
                                  : waitUntil([&] { return s->completions > before; });
        ASSERT_TRUE(answered);
        settle(threaded());
        // Exactly one more completion: a failed page is reported once, neither repeated nor
        // dropped.
        EXPECT_EQ(s->completions, before + 1);
        EXPECT_FALSE(s->handler->fetchingContent());
        EXPECT_EQ(static_cast<bool>(s->lastError), c.error);
        // Reads the store directly and not through the screen, so pages lost from the store while
        // their rows are still shown would be noticed.
        auto stored = contentHandlerItemsForFetchInContext(key, "VLVideoItem", 0, 0, 100000, main());
        ASSERT_TRUE(stored);
        if (c.error) {
            // The rows on screen and the stored pages stay; the same page may be asked again.
            EXPECT_EQ(s->rows(), 210);
            EXPECT_EQ(stored->size(), 210u);
            EXPECT_EQ(s->pagedTitles, firstPage);
            EXPECT_TRUE(s->handler->isNextPageAvailable());
        } else {
            EXPECT_EQ(s->rows(), c.rowsAfter);
            // The listing has ended in all three cases, also in the two where the device's count
            // of 450 promises more.
            EXPECT_FALSE(s->handler->isNextPageAvailable());
        }
        // Nothing more is asked by itself, nor by scrolling on at the bottom when the listing ended.
        const std::size_t asked = requestsTo(listing);
        // The reset empties the request log, so the count checked below covers only what is sent
        // from here on. The earlier number is kept for the failure message.
        device->reset();
        pf::test::runUntilIdle();
        settle(threaded());
        // Scrolling is tried only for an ended listing. After an error the next page is still
        // available, and reaching the bottom may rightly ask for it again.
        if (!c.error) {
            for (int frame = 0; frame < 5; ++frame) {
                s->scrollTo(s->rows());
                settle(threaded());
            }
        }
        EXPECT_EQ(requestsTo(listing), 0u) << "asked " << asked << " before";
        // Stops what is still under way, so that nothing from this case reaches the next one.
        managers.net->cancelAllButPing();
        managers.net->cancelWakeUpPing();
        pf::test::runUntilIdle();
    }
}

}  // namespace
