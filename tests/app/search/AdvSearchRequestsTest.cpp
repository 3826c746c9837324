// The advanced search's two requests against the simulated device: what
// reaches the wire (read from the device's record), how every shape of
// answer is read, and that a failure calls once with nothing.

#include <gtest/gtest.h>

#include <future>

#include "app/search/VLAdvSearchZRVDatafetcher.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

// One answer as the tests see it: a fetcher call is started through the fixture, its completion
// fills this record from whichever thread it runs on, and the waiting test thread gets a copy once
// the first call has come. The sections stay empty for a failure, so the number of calls is what
// tells an empty answer from no answer.
struct AdvSearchAnswer {
    std::optional<VLAdvSearchSections> sections;
    // Starts as true so that a test expecting a background call passes only if the completion
    // really ran and stored false.
    bool onMain = true;
    int calls = 0;
};

class AdvSearchRequestsTest : public pftest::HomeTest {
protected:
    // The simulated device is built with the fixture, before SetUp runs; the list says what its
    // library should hold, and an empty one leaves it as the device makes it.
    explicit AdvSearchRequestsTest(std::vector<std::string> generate = {})
        : device(pftest::SimDevice::Options{}, std::move(generate)) {}
    // A fatal failure here keeps the test body from running, so a device that did not start gives
    // one clear failure instead of a row of timeouts.
    void SetUp() override { ASSERT_TRUE(device.running()); }

    // Turns an asynchronous request into a blocking one. The record and the promise are shared
    // with the completion, so they outlive this frame if the answer comes after the wait has given
    // up.
    AdvSearchAnswer await(const std::function<void(VLAdvSearchZRVDatafetcher::Completion)>& start) {
        auto answer = std::make_shared<AdvSearchAnswer>();
        auto done = std::make_shared<std::promise<void>>();
        start([answer, done](const std::optional<VLAdvSearchSections>& sections) {
            answer->sections = sections;
            answer->onMain = pf::RunLoop::isMainThread();
            // Only the first call may fulfil the promise, since a second set_value would throw.
            // Further calls just raise the count. The fields are written before this line, so the
            // waiting thread reads them complete.
            if (++answer->calls == 1) done->set_value();
        });
        // After 30 seconds without an answer the test is marked failed but goes on, and the
        // returned record has no sections and a count of 0.
        EXPECT_EQ(done->get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
        return *answer;
    }

    AdvSearchAnswer summary(const std::string& text, bool everywhere, long long type,
                            const std::optional<std::string>& path = std::nullopt) {
        // Capturing by reference holds because await runs this lambda before it returns; only the
        // completion handed on lives longer.
        return await([&](VLAdvSearchZRVDatafetcher::Completion c) {
            VLAdvSearchZRVDatafetcher::searchForString(text, device.baseURL(), everywhere, type, path, std::move(c));
        });
    }

    // The range is the page asked for: its location becomes the offset and its length the count,
    // so Range(5, 180) asks for 180 hits after the first 5.
    AdvSearchAnswer details(const std::string& text, bool everywhere, long long type, pf::Range range,
                            const std::optional<std::string>& path = std::nullopt) {
        return await([&](VLAdvSearchZRVDatafetcher::Completion c) {
            VLAdvSearchZRVDatafetcher::searchDetailsForString(text, device.baseURL(), everywhere, type, range, path,
                                                              std::move(c));
        });
    }

    pftest::SimDeviceRequest lastSearch() {
        auto all = device.requests();
        // Walks the record from its end, so the newest search is found even when requests to other
        // endpoints came after it.
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->endpoint == "advancedSearch.psp") return *it;
        ADD_FAILURE() << "no search reached the device";
        return {};
    }

    // Keeps the order of the sections, so callers can check sorting with it. A missing answer
    // gives an empty list.
    static std::vector<long long> typesOf(const std::optional<VLAdvSearchSections>& sections) {
        std::vector<long long> out;
        if (sections)
            for (const auto& s : *sections) out.push_back(s["type"].integerValue());
        return out;
    }

    // The marker text keeps a parameter that was not sent apart from one sent with an empty value.
    static std::string paramOf(const pftest::SimDeviceRequest& r, const char* name) {
        const pftest::SimDeviceParam* p = r.param(name);
        return p ? p->value : std::string("(absent)");
    }

    pftest::SimDevice device;
};

}  // namespace

// Each row is one request and the exact query it must produce. Summaries of kind 6 say
// everywhere=true even when the Everywhere flag is off, and the folder then narrows them; other
// kinds name themselves in searchType. Details send searchType in every row, and url only for 601
// and 602 with a folder that is not empty and the flag off.
TEST_F(AdvSearchRequestsTest, TheScopeOfEachRequest) {
    const std::string folder = "/static/Data/Videos";
    const struct {
        const char* name;
        bool details;
        bool everywhere;
        long long type;
        std::optional<std::string> path;
        std::vector<std::string> params;  // names in wire order
        const char* scope;                // "everywhere" or "searchType" value
        bool withURL;
    } cases[] = {
        {"files category searches everywhere, narrowed to the folder",
         false,
         false,
         6,
         folder,
         {"format", "text", "everywhere", "count", "offset", "url"},
         "everywhere",
         true},
        {"the Everywhere segment drops the folder",
         false,
         true,
         6,
         folder,
         {"format", "text", "everywhere", "count", "offset"},
         "everywhere",
         false},
        {"a category", false, false, 2, folder, {"format", "text", "searchType", "count", "offset"}, "2", false},
        {"files without a folder",
         false,
         false,
         6,
         std::nullopt,
         {"format", "text", "everywhere", "count", "offset"},
         "everywhere",
         false},
        {"details of files in the folder",
         true,
         false,
         601,
         folder,
         {"format", "text", "searchType", "count", "offset", "url"},
         "601",
         true},
        {"details of folders in the folder",
         true,
         false,
         602,
         folder,
         {"format", "text", "searchType", "count", "offset", "url"},
         "602",
         true},
        {"details everywhere never narrow nor say everywhere",
         true,
         true,
         602,
         folder,
         {"format", "text", "searchType", "count", "offset"},
         "602",
         false},
        {"details of another kind",
         true,
         false,
         201,
         folder,
         {"format", "text", "searchType", "count", "offset"},
         "201",
         false},
        {"details with an empty folder",
         true,
         false,
         601,
         std::string(),
         {"format", "text", "searchType", "count", "offset"},
         "601",
         false},
    };
    for (const auto& c : cases) {
        if (c.details)
            details("a", c.everywhere, c.type, pf::Range(5, 180), c.path);
        else
            summary("a", c.everywhere, c.type, c.path);
        auto r = lastSearch();
        EXPECT_EQ(r.method, "GET") << c.name;
        // Compares names, order and number at once, so a url that should not be there fails here,
        // and the rows without one need no check of their own.
        EXPECT_EQ(r.paramNames(), c.params) << c.name;
        EXPECT_EQ(paramOf(r, "format"), "json") << c.name;
        if (std::string(c.scope) == "everywhere") {
            EXPECT_EQ(paramOf(r, "everywhere"), "true") << c.name;
        } else {
            EXPECT_EQ(paramOf(r, "searchType"), c.scope) << c.name;
        }
        // A summary asks for the first 5 hits of each kind; details pass on the range given above,
        // so Range(5, 180) must arrive as count=180 and offset=5.
        EXPECT_EQ(paramOf(r, "count"), c.details ? "180" : "5") << c.name;
        EXPECT_EQ(paramOf(r, "offset"), c.details ? "5" : "0") << c.name;
        if (c.withURL) {
            EXPECT_EQ(paramOf(r, "url"), folder) << c.name;
        }
    }
    // This rule speaks for details only: it says no for kind 6, although a summary of kind 6 with
    // the same folder does carry the url.
    EXPECT_TRUE(VLAdvSearchZRVDatafetcher::shouldAppendPathArgument(folder, false, 601));
    EXPECT_FALSE(VLAdvSearchZRVDatafetcher::shouldAppendPathArgument(folder, false, 6));
    EXPECT_FALSE(VLAdvSearchZRVDatafetcher::shouldAppendPathArgument(std::nullopt, false, 602));
}

// Details exist only for kinds above 200. Lower ones are answered at once with nothing and no
// request, yet the completion must still come, or a caller would wait for ever.
TEST_F(AdvSearchRequestsTest, AKindOf200OrLessSendsNothing) {
    device.clearRequests();
    // 200 is the edge: 201 is the first kind that other tests here see reach the device.
    for (long long type : {200LL, 6LL, 2LL, 0LL}) {
        AdvSearchAnswer answer = details("a", false, type, pf::Range(0, 5));
        EXPECT_EQ(answer.calls, 1) << type;
        EXPECT_FALSE(answer.sections) << type;
    }
    summary("a", false, 2);  // a marker: the record is read after something did arrive
    auto all = device.requests();
    // Five calls were made and one request arrived. Its searchType of 2 shows that it is the
    // summary, so the four details calls sent nothing.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(paramOf(all[0], "searchType"), "2");
}

TEST_F(AdvSearchRequestsTest, TextAndFolderArriveAsTheyStand) {
    // Each text holds a character with a meaning in a query or in percent escapes, or a letter of
    // two UTF-8 bytes. If the percent sign were not escaped, "%41" would arrive as "A".
    const std::string texts[] = {"rock & roll", "a=b", "C++", "#1 hit", "50%", "caf\xC3\xA9", "%41"};
    for (const std::string& text : texts) {
        summary(text, false, 2);
        EXPECT_EQ(paramOf(lastSearch(), "text"), text);
        details(text, false, 201, pf::Range(0, 5));
        EXPECT_EQ(paramOf(lastSearch(), "text"), text);
    }
    // Paths are taken as plain text too: the %20 in the fourth one must arrive as those three
    // characters and not as a space.
    const std::string folders[] = {"/static/Data/Tom & Jerry", "/static/Data/#2", "/static/Data/My Videos",
                                   "/static/Data/Already%20Escaped", "/static/Data/a=b+c"};
    for (const std::string& path : folders) {
        summary("a b", false, 6, path);
        auto r = lastSearch();
        EXPECT_EQ(paramOf(r, "url"), path);
        EXPECT_EQ(paramOf(r, "text"), "a b");
        // The six are format, text, everywhere, count, offset and url. An ampersand left bare in
        // "Tom & Jerry" would end the url early and add a seventh.
        EXPECT_EQ(r.paramNames().size(), 6u) << path << ": nothing in the path made a parameter";
        details("a", false, 602, pf::Range(0, 5), path);
        EXPECT_EQ(paramOf(lastSearch(), "url"), path);
    }
    // The base URL stays as given.
    EXPECT_EQ(VLAdvSearchZRVDatafetcher::summaryURLString("x", "http://h:1/base", false, 2, std::nullopt),
              "http://h:1/base/advancedSearch.psp?format=json&text=x&searchType=2&count=5&offset=0");
}

TEST_F(AdvSearchRequestsTest, SummarySectionsAreCollectedFromTheirGroupsAndSortedByType) {
    AdvSearchAnswer answer = summary("a", true, 1);
    EXPECT_EQ(answer.calls, 1);
    // The completion comes on a background thread, so a screen has to go to the main thread before
    // it touches its views.
    EXPECT_FALSE(answer.onMain);
    ASSERT_TRUE(answer.sections);
    std::vector<long long> types = typesOf(answer.sections);
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
    // Without a lower bound the sorting check above would also pass on an empty list.
    EXPECT_GE(types.size(), 4u);
    for (const auto& s : *answer.sections) {
        EXPECT_LE(s["items"].count(), 5u) << s["type"].integerValue();
        // The count is the total the device knows for the kind, while the items are only the first
        // few, so the two may differ.
        EXPECT_GE(s["count"].integerValue(), static_cast<long long>(s["items"].count()));
    }
    // One kind: the section stands directly under "data".
    answer = details("a", false, 201, pf::Range(0, 2));
    // Asking for one kind gives a list of one section, read in the same form as a summary.
    EXPECT_EQ(typesOf(answer.sections), (std::vector<long long>{201}));
    EXPECT_EQ((*answer.sections)[0]["items"].count(), 2u);
    EXPECT_EQ((*answer.sections)[0]["items"][0]["type"].stringValue(), "VIDEO");
}

TEST_F(AdvSearchRequestsTest, EveryFailedAnswerIsOneCallWithNothing) {
    // Each row prepares one bad answer just before its search. The upper case row shows that the
    // stat is compared letter by letter: only "ok" counts.
    const struct {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"stat OK in upper case",
         [&] {
             device.familyControl("advancedsearch", {{"stat", "OK"}});
         }},
        {"stat fail",
         [&] {
             device.familyControl("advancedsearch", {{"stat", "fail"}});
         }},
        {"no data",
         [&] {
             device.familyControl("advancedsearch", {{"omitData", true}});
         }},
        {"not JSON",
         [&] {
             device.familyControl("advancedsearch", {{"nonjson", true}});
         }},
        {"no stat", [&] { device.replyWithStat("advancedSearch.psp", std::nullopt); }},
        {"closed connection", [&] { device.closeConnection("advancedSearch.psp"); }},
        {"truncated",
         [&] {
             device.script({{"endpoint", "advancedSearch.psp"}, {"action", "truncate"}});
         }},
        {"an error status", [&] { device.answerRaw("advancedSearch.psp", "busy", 503); }},
    };
    for (const auto& c : cases) {
        c.arrange();
        AdvSearchAnswer answer = summary("a", true, 1);
        EXPECT_EQ(answer.calls, 1) << c.name;
        EXPECT_FALSE(answer.sections) << c.name;
        // Takes back the device's search settings, so that a stat chosen for one row does not
        // decide the next.
        device.familyControl("advancedsearch", {{"reset", true}});
    }
    // Nothing matches: an empty "data".
    AdvSearchAnswer none = summary("no such thing anywhere", true, 1);
    EXPECT_EQ(none.calls, 1);
    // No hits and a failure look the same to the caller: both are one call without sections.
    EXPECT_FALSE(none.sections);
    // A device that holds the request: the answer is one failure when the connection goes.
    device.clearRequests();
    device.holdUnanswered("advancedSearch.psp");
    // await would block until the answer, but here the connection has to be dropped between the
    // request and its answer, so the test holds the promise itself.
    auto done = std::make_shared<std::promise<std::optional<VLAdvSearchSections>>>();
    VLAdvSearchZRVDatafetcher::searchForString(
        "a", device.baseURL(), true, 1, std::nullopt,
        [done](const std::optional<VLAdvSearchSections>& s) { done->set_value(s); });
    // Waits until the request is on the device's record; a reset before that could leave the
    // search unsent, which is a different failure.
    ASSERT_EQ(device.waitForRequests(1).size(), 1u);
    device.reset();
    auto future = done->get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(future.get());
}

// Feeds bodies straight to the parser, without a device. An entry counts as a section when its
// items are a list, even an empty one, and it may stand under "data" or one group deeper. In the
// first row 302 and 301 come from one group, 201 stands alone and 202 comes from another, giving
// 201, 202, 301, 302.
TEST(AdvSearchAnswerShapesTest, SectionsOfEveryShape) {
    const struct {
        const char* name;
        const char* body;
        // No value means that the parser must return nothing, which is also what it does when
        // every entry was passed over.
        std::optional<std::vector<long long>> types;
    } cases[] = {
        {"nested and flat, sorted", R"({"stat":"ok","data":{"photo":{"302":{"type":302,"count":1,"items":[{}]},
           "301":{"type":301,"count":1,"items":[]}},"201":{"type":201,"count":0,"items":[]},
           "video":{"202":{"type":202,"count":2,"items":[{},{}]}}}})",
         std::vector<long long>{201, 202, 301, 302}},
        {"empty data", R"({"stat":"ok","data":{}})", std::nullopt},
        {"data an array", R"({"stat":"ok","data":[{"type":201,"items":[]}]})", std::nullopt},
        {"stat Ok", R"({"stat":"Ok","data":{"201":{"type":201,"items":[]}}})", std::nullopt},
        {"stat a number", R"({"stat":1,"data":{"201":{"type":201,"items":[]}}})", std::nullopt},
        {"items not a list are no section", R"({"stat":"ok","data":{"201":{"type":201,"items":"x"},
           "g":{"202":{"type":202,"items":[]},"203":7}}})",
         std::vector<long long>{202}},
        {"only two levels are read", R"({"stat":"ok","data":{"a":{"b":{"c":{"type":201,"items":[]}}}}})", std::nullopt},
        {"top level an array", R"([1,2])", std::nullopt},
        {"not JSON", "<html>", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string body(c.body);
        auto sections = VLAdvSearchZRVDatafetcher::sectionsFromData(pf::Data(body.begin(), body.end()));
        // Stops the test on a mismatch, because the lines below read both optionals.
        ASSERT_EQ(sections.has_value(), c.types.has_value()) << c.name;
        if (!sections) continue;
        std::vector<long long> types;
        for (const auto& s : *sections) types.push_back(s["type"].integerValue());
        EXPECT_EQ(types, *c.types) << c.name;
    }
}

namespace {

// Same fixture with 400 generated videos, enough to need more than two pages of 180.
class AdvSearchLargeLibraryTest : public AdvSearchRequestsTest {
protected:
    AdvSearchLargeLibraryTest() : AdvSearchRequestsTest({"videos=400"}) {}
};

}  // namespace

// Reads all hits of one kind in steps: 5 from the summary, then offsets 5, 185 and 365. The third
// page asks for 180 but gets the last 35, and 180 + 180 + 35 makes the 395 titles counted below.
TEST_F(AdvSearchLargeLibraryTest, PagesOfOneKindComeAtTheirOffsets) {
    AdvSearchAnswer first = summary("00", false, 2);
    ASSERT_TRUE(first.sections);
    ASSERT_EQ((*first.sections)[0]["type"].integerValue(), 201);
    EXPECT_EQ((*first.sections)[0]["count"].integerValue(), 400);
    EXPECT_EQ((*first.sections)[0]["items"].count(), 5u);
    std::vector<std::string> titles;
    for (auto [offset, length, expected] :
         {std::tuple{5ul, 180ul, 180ul}, {185ul, 180ul, 180ul}, {365ul, 180ul, 35ul}, {400ul, 0ul, 0ul}}) {
        AdvSearchAnswer page = details("00", false, 201, pf::Range(offset, length));
        // Even the page at offset 400 with length 0 must bring its section, with an empty list,
        // and not count as a failure.
        ASSERT_TRUE(page.sections) << offset;
        EXPECT_EQ((*page.sections)[0]["items"].count(), expected) << offset;
        for (const auto& hit : *(*page.sections)[0]["items"].array()) titles.push_back(hit["title"].stringValue());
    }
    EXPECT_EQ(titles.size(), 395u);
    // std::unique only finds equal neighbours, so the titles are sorted first. A page that
    // overlapped another would leave a pair.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(std::unique(titles.begin(), titles.end()), titles.end()) << "no hit comes twice";
}
