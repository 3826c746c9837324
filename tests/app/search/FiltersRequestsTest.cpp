// The two filter requests against the simulated device: what reaches the
// wire, how answers of every shape are read, and that a failure changes
// nothing and calls once with nothing.

#include <gtest/gtest.h>

#include <future>

#include "FiltersTestSupport.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/search/VLFiltersZRVDataFetcher.h"
#include "platform/foundation/JSON.h"

namespace {

using filterstest::category;

// One answer of the categories request. onMain starts as true, the opposite of what the tests
// expect, so a callback that never ran cannot pass the thread check.
struct CategoriesAnswer {
    std::optional<VLFiltersCategories> categories;
    std::optional<long> count;
    bool onMain = true;
    int calls = 0;
};

// Here onMain starts as false, since values are expected on the main thread.
struct ValuesAnswer {
    std::optional<std::vector<VLFilterCategoryItemPtr>> values;
    std::optional<long> count;
    bool onMain = false;
    int calls = 0;
};

class FiltersRequestsTest : public filterstest::FiltersDeviceTest {
protected:
    void TearDown() override {
        setVLLanguage(0);
        FiltersDeviceTest::TearDown();
    }

    // Sends the request and blocks the calling thread until the callback has run. This works
    // because the callback comes on another thread; one posted to the main run loop would not get
    // its turn while the test waits here.
    CategoriesAnswer categoriesFor(long filterType) {
        auto proxy = std::make_shared<VLFiltersProxy>();
        proxy->currentFilterType = filterType;
        auto answer = std::make_shared<CategoriesAnswer>();
        std::promise<void> done;
        VLFiltersZRVDataFetcher::getCategoriesFromZRVForProxy(
            proxy, [answer, &done](const std::optional<VLFiltersCategories>& c, std::optional<long> n) {
                answer->categories = c;
                answer->count = n;
                answer->onMain = pf::RunLoop::isMainThread();
                // Setting a promise twice throws, so just the first call sets it; a further call
                // still raises the count.
                if (++answer->calls == 1) done.set_value();
            });
        EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return *answer;
    }

    // The counterpart for a callback that arrives on the main thread: instead of blocking, it
    // keeps the main loop turning until the answer is there.
    ValuesAnswer valuesOf(const VLFiltersCategoryPtr& wanted, const VLFiltersProxyPtr& proxy, pf::Range range) {
        ValuesAnswer answer;
        VLFiltersZRVDataFetcher::getCategoryItems(
            wanted, proxy, range,
            [&answer](const std::optional<std::vector<VLFilterCategoryItemPtr>>& v, std::optional<long> n) {
                answer.values = v;
                answer.count = n;
                answer.onMain = pf::RunLoop::isMainThread();
                ++answer.calls;
            });
        EXPECT_TRUE(filterstest::waitOnMain([&] { return answer.calls > 0; }));
        // Whatever is still queued gets to run, so a second callback would be counted before the
        // check for exactly one.
        pf::test::runUntilIdle();
        EXPECT_EQ(answer.calls, 1);
        return answer;
    }

    static VLFiltersProxyPtr proxyOf(long filterType, VLFiltersCategories categories) {
        auto proxy = std::make_shared<VLFiltersProxy>();
        proxy->currentFilterType = filterType;
        proxy->allFilters = std::move(categories);
        return proxy;
    }

    static std::vector<std::string> itemNames(const std::vector<VLFilterCategoryItemPtr>& items) {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(i->itemName);
        return out;
    }
};

}  // namespace

// The callback runs off the main thread, so a caller that touches the UI has to switch threads
// itself. The names and identifiers are the device's, and a category arrives without values, which
// a separate request loads.
TEST_F(FiltersRequestsTest, TheCategoriesComeOffTheMainThreadFromTheExactRequest) {
    CategoriesAnswer answer = categoriesFor(1);
    ASSERT_TRUE(answer.categories);
    EXPECT_FALSE(answer.onMain);
    EXPECT_EQ(answer.count, 4);
    std::vector<std::string> names, ids;
    for (const auto& c : *answer.categories) {
        names.push_back(c->categoryName);
        ids.push_back(c->categoryID);
        EXPECT_EQ(c->isIntervalPicker, c->categoryID == "date_created") << c->categoryName;
        EXPECT_FALSE(c->items) << "categories come without values";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Genre", "Year", "Album", "Date"}));
    EXPECT_EQ(ids, (std::vector<std::string>{"genre", "year", "album", "date_created"}));
    // The language is read when a request is built, so the second request already carries pt-BR.
    setVLLanguage(4);
    categoriesFor(3);
    auto sent = requestsTo("getFilterCategories.psp");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].target, "/getFilterCategories.psp?filterType=1&languageID=en-US");
    EXPECT_EQ(sent[1].target, "/getFilterCategories.psp?filterType=3&languageID=pt-BR");
}

// A readable answer needs an object at the top, an object under data and an array under items; if
// one of these is wrong, both list and count are absent. The elements inside items are judged one
// by one: "Genre" and 3 are skipped, and the Year object after them is kept. A missing count reads
// as 0.
TEST_F(FiltersRequestsTest, CategoryAnswersOfEveryShapeAreReadOrRefused) {
    const struct {
        const char* name;
        std::string body;
        // An empty list is a successful answer and differs from none: "items":[] gives a list of
        // size 0.
        std::optional<std::vector<std::string>> expected;  // "name|id|date" per category; none: a failure
        std::optional<long> count;
    } cases[] = {
        {"identifier holding date_created amid other text",
         R"({"data":{"items":[{"category":"When","category_id":"x_date_created_y"}],"count":1}})",
         std::vector<std::string>{"When|x_date_created_y|1"}, 1},
        {"no identifier: the name stands for it",
         R"({"data":{"items":[{"category":"Genre"},{"category":"by date_created"}],"count":2}})",
         std::vector<std::string>{"Genre|Genre|0", "by date_created|by date_created|1"}, 2},
        {"elements that are no objects are skipped, count absent is 0",
         R"({"data":{"items":["Genre",3,{"category":"Year","category_id":"year"}]}})",
         std::vector<std::string>{"Year|year|0"}, 0},
        {"stat is not looked at", R"({"stat":"FAIL","data":{"items":[],"count":0}})", std::vector<std::string>{}, 0},
        {"top level an array", R"([{"data":{"items":[]}}])", std::nullopt, std::nullopt},
        {"data not an object", R"({"data":[1,2]})", std::nullopt, std::nullopt},
        {"no data", R"({"stat":"OK"})", std::nullopt, std::nullopt},
        {"items not an array", R"({"data":{"items":{"category":"Genre"}}})", std::nullopt, std::nullopt},
        {"not JSON", "<html>busy</html>", std::nullopt, std::nullopt},
        {"empty body", "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        device.answerRaw("getFilterCategories.psp", c.body);
        CategoriesAnswer answer = categoriesFor(2);
        EXPECT_EQ(answer.calls, 1) << c.name;
        EXPECT_EQ(answer.count, c.count) << c.name;
        ASSERT_EQ(answer.categories.has_value(), c.expected.has_value()) << c.name;
        if (!answer.categories) continue;
        std::vector<std::string> got;
        for (const auto& cat : *answer.categories)
            got.push_back(cat->categoryName + "|" + cat->categoryID + "|" + (cat->isIntervalPicker ? "1" : "0"));
        EXPECT_EQ(got, *c.expected) << c.name;
    }
    device.closeConnection("getFilterCategories.psp");
    EXPECT_FALSE(categoriesFor(2).categories) << "a closed connection";
    // The address is not put back, so this case has to come last in the test.
    connection->address.reset();
    CategoriesAnswer noDevice = categoriesFor(2);
    EXPECT_FALSE(noDevice.categories) << "no device to ask";
    EXPECT_FALSE(noDevice.onMain);
}

// Genre is asked for while 2020 is selected under Year, so the request sends {"Year":["2020"]},
// percent-encoded. The category asked for is left out of the filters, so its own selection does
// not narrow its own list.
TEST_F(FiltersRequestsTest, AValuesRequestSendsTheOtherCategoriesSelectionAndItsPageOrAll) {
    auto genre = category("Genre", {"Documentary", "Nature"});
    auto year = category("Year", {"2019", "2020"}, {1});
    auto album = category("Album", {"Travels"});
    auto proxy = proxyOf(1, {genre, year, album});

    // The range is a start and a length, sent as offset and count: (0, 180) becomes
    // count=180&offset=0 and (2, 1) becomes count=1&offset=2.
    ValuesAnswer page = valuesOf(genre, proxy, pf::Range(0, 180));
    ASSERT_TRUE(page.values);
    EXPECT_TRUE(page.onMain);
    EXPECT_EQ(itemNames(*page.values), (std::vector<std::string>{"Documentary", "Home Videos", "Nature"}));
    EXPECT_EQ(page.count, 3);
    // The fetcher writes into the category object it was given, so genre's two initial values are
    // gone and three unselected ones stand in their place.
    EXPECT_EQ(filterstest::names(genre), itemNames(*page.values)) << "the page replaces the category's values";
    for (const auto& v : *page.values) EXPECT_FALSE(v->selectedStatus);

    valuesOf(genre, proxy, pf::Range(2, 1));
    // A length of 0 asks for all values: count is sent as -1 and offset is left out.
    valuesOf(year, proxy, pf::Range(0, 0));
    auto sent = requestsTo("getFilterCategoryItems.psp");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].target, "/getFilterCategoryItems.psp");
    EXPECT_EQ(sent[0].body,
              "filterType=1&filterCategory=Genre&languageID=en-US&filters=%7B%22Year%22%3A%5B%222020%22%5D%7D"
              "&count=180&offset=0");
    EXPECT_EQ(sent[1].body,
              "filterType=1&filterCategory=Genre&languageID=en-US&filters=%7B%22Year%22%3A%5B%222020%22%5D%7D"
              "&count=1&offset=2");
    EXPECT_EQ(sent[2].body, "filterType=1&filterCategory=Year&languageID=en-US&count=-1")
        << "only this category has a selection: no filters part";
    const pftest::SimDeviceParam* filters = sent[0].param("filters");
    ASSERT_TRUE(filters);
    EXPECT_EQ(filters->value, R"({"Year":["2020"]})") << "one value on the device's side";
}

// The category name comes from the device and may hold form separators. Unescaped, "Genre &
// Year=2019" would split at the ampersand and add a parameter, so the test compares the full list
// of parameter names as well as the value.
TEST_F(FiltersRequestsTest, ADeviceNamedCategoryHoldingAmpersandOrEqualsArrivesAsOneValue) {
    auto odd = category("Genre & Year=2019", {});
    valuesOf(odd, proxyOf(1, {odd}), pf::Range(0, 180));
    auto sent = requestsTo("getFilterCategoryItems.psp");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].paramNames(),
              (std::vector<std::string>{"filterType", "filterCategory", "languageID", "count", "offset"}));
    ASSERT_TRUE(sent[0].param("filterCategory"));
    EXPECT_EQ(sent[0].param("filterCategory")->value, "Genre & Year=2019");
}

// A number is turned into text, 2015 to "2015". An object whose item is null, missing or an array
// still yields a value, named "Error", whereas "x" is no object and is skipped: six elements give
// five values. The count is taken from the answer and not worked out from the list, so 7 stands
// beside five values.
TEST_F(FiltersRequestsTest, ValueAnswersOfEveryShapeAreReadOrLeaveTheCategoryAsItWas) {
    const struct {
        const char* name;
        std::string body;
        std::optional<std::vector<std::string>> expected;
        std::optional<long> count;
    } cases[] = {
        {"strings, numbers, null and an absent item",
         R"({"data":{"items":[{"item":"Rock"},{"item":2015},{"item":null},{},{"item":[1]},"x"],"count":7}})",
         std::vector<std::string>{"Rock", "2015", "Error", "Error", "Error"}, 7},
        {"count absent is 0", R"({"data":{"items":[{"item":"Rock"}]}})", std::vector<std::string>{"Rock"}, 0},
        {"top level an array", R"([])", std::nullopt, std::nullopt},
        {"data not an object", R"({"data":"none"})", std::nullopt, std::nullopt},
        {"items not an array", R"({"data":{"items":null,"count":3}})", std::nullopt, std::nullopt},
        {"not JSON", "Internal error", std::nullopt, std::nullopt},
        {"empty body", "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Built anew for each case, because a successful answer overwrites its values.
        auto genre = category("Genre", {"Kept"}, {0});
        device.answerRaw("getFilterCategoryItems.psp", c.body);
        ValuesAnswer answer = valuesOf(genre, proxyOf(2, {genre}), pf::Range(0, 180));
        EXPECT_EQ(answer.count, c.count) << c.name;
        ASSERT_EQ(answer.values.has_value(), c.expected.has_value()) << c.name;
        if (answer.values) {
            EXPECT_EQ(itemNames(*answer.values), *c.expected) << c.name;
        } else {
            // A refused answer must not cost the user the old values or the selection made in
            // them.
            EXPECT_EQ(filterstest::names(genre), (std::vector<std::string>{"Kept"})) << c.name;
            EXPECT_EQ(filterstest::selectedNames(genre), (std::vector<std::string>{"Kept"})) << c.name;
        }
    }
    auto genre = category("Genre", {"Kept"}, {0});
    device.closeConnection("getFilterCategoryItems.psp");
    ValuesAnswer closed = valuesOf(genre, proxyOf(2, {genre}), pf::Range(0, 180));
    EXPECT_FALSE(closed.values);
    EXPECT_TRUE(closed.onMain);
    EXPECT_EQ(filterstest::names(genre), (std::vector<std::string>{"Kept"}));
}

TEST_F(FiltersRequestsTest, TheDeviceSendsYearsAsNumbersMonthsOfDatesAndANullForEntriesWithout) {
    // The sample library: "Evening Storm" has no album, all dates fall in June 2021.
    auto album = category("Album", {});
    auto dates = category("Date", {}, {}, true);
    auto proxy = proxyOf(1, {album, dates});
    ValuesAnswer albums = valuesOf(album, proxy, pf::Range(0, 0));
    ASSERT_TRUE(albums.values);
    EXPECT_EQ(itemNames(*albums.values), (std::vector<std::string>{"Family", "Travels", "Error"}));
    ValuesAnswer months = valuesOf(dates, proxy, pf::Range(0, 0));
    ASSERT_TRUE(months.values);
    EXPECT_EQ(itemNames(*months.values), (std::vector<std::string>{"2021-06"}));
    auto year = category("Year", {});
    // (1, 2) skips the first year and returns the next two; the count of 4 is the total on the
    // device and not the size of the page.
    ValuesAnswer years = valuesOf(year, proxyOf(1, {year}), pf::Range(1, 2));
    ASSERT_TRUE(years.values);
    EXPECT_EQ(itemNames(*years.values), (std::vector<std::string>{"2019", "2020"}));
    EXPECT_EQ(years.count, 4);
    // Looks at the raw answer without the fetcher, to confirm that the device does send a number
    // and that the year strings above are the fetcher's conversion.
    const pf::Value raw = pf::JSON::JSONObjectWithString(
        device.post("/getFilterCategoryItems.psp", "filterType=1&filterCategory=Year&count=1&offset=0").body);
    EXPECT_TRUE(raw["data"]["items"][0]["item"].isNumber()) << raw.description();
}
