// The filters model: the argument the device's listings send, the stored
// selection per filter type, the language identifier, the content types'
// filter types, and the seams the lower layers read through.

#include <gtest/gtest.h>

#include "FiltersTestSupport.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/search/VLFiltersConstants.h"
#include "app/search/VLFiltersServices.h"
#include "app/search/VLFiltersUtilities.h"
#include "app/search/VLFiltersViewController.h"
#include "app/toolkit/VLScreenRouterServices.h"
#include "app/webservice/VLWebServiceServices.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/UITestDriver.h"
#include "support/app/ServiceSeamDoubles.h"

namespace {

using filterstest::category;
using filterstest::store;

// Tests here switch the language for the whole app, so teardown puts back 0, for which the other
// tests expect English.
class FiltersModelTest : public pftest::HomeTest {
protected:
    void TearDown() override { setVLLanguage(0); }
};

// Builds a proxy straight from the given list, without the stored defaults, so the cases depend on
// nothing but their own categories.
std::optional<std::string> argumentOf(const VLFiltersCategories& categories,
                                      const VLFiltersCategoryPtr& excluded = nullptr) {
    auto proxy = std::make_shared<VLFiltersProxy>();
    proxy->allFilters = categories;
    return proxy->formatedArgumentForSelectedFiltersExcludingCategory(excluded);
}

}  // namespace

// The selected categories are written as one JSON object and then percent-encoded as a whole,
// braces and quotes included, so that the result can stand as a single form value:
// {"Genre":["Rock"]} becomes %7B%22Genre%22%3A%5B%22Rock%22%5D%7D. The order of the two escapes
// matters: a quote inside a value first becomes \" and then %5C%22, which the receiver undoes in
// reverse.
TEST_F(FiltersModelTest, TheArgumentListsTheSelectedValuesOfTheOtherCategoriesEscapedAsOneValue) {
    const auto genre = category("Genre", {"Rock", "Folk"}, {0});
    const auto year = category("Year", {"2019", "2020"}, {0, 1});
    const auto album = category("Album", {"Summer"}, {0});
    const struct {
        const char* name;
        VLFiltersCategories categories;
        // Matched by name and not by pointer: the cases pass a separate category object that
        // merely has the same name.
        VLFiltersCategoryPtr excluded;
        std::optional<std::string> expected;
    } cases[] = {
        {"nothing selected gives none, not empty braces", {category("Genre", {"Rock", "Folk"})}, nullptr, std::nullopt},
        {"no categories", {}, nullptr, std::nullopt},
        {"one value", {category("Genre", {"Rock"}, {0})}, nullptr, "%7B%22Genre%22%3A%5B%22Rock%22%5D%7D"},
        {"the middle one left out, the others joined by one comma",
         {genre, year, album},
         category("Year", {}),
         "%7B%22Genre%22%3A%5B%22Rock%22%5D%2C%22Album%22%3A%5B%22Summer%22%5D%7D"},
        {"only the excluded one has a selection", {genre}, category("Genre", {}), std::nullopt},
        {"several values in list order", {year}, nullptr, "%7B%22Year%22%3A%5B%222019%22%2C%222020%22%5D%7D"},
        {"slash, ampersand and space",
         {category("Album", {"AC/DC & Co"}, {0})},
         nullptr,
         "%7B%22Album%22%3A%5B%22AC%2FDC%20%26%20Co%22%5D%7D"},
        {"a quote and a backslash are JSON-escaped first",
         {category("Album", {"12\" \\ Mix"}, {0})},
         nullptr,
         "%7B%22Album%22%3A%5B%2212%5C%22%20%5C%5C%20Mix%22%5D%7D"},
        {"letters, digits and -._~ stay",
         {category("A-b", {"x.y_z~1"}, {0})},
         nullptr,
         "%7B%22A-b%22%3A%5B%22x.y_z~1%22%5D%7D"},
    };
    for (const auto& c : cases) EXPECT_EQ(argumentOf(c.categories, c.excluded), c.expected) << c.name;
    EXPECT_EQ(argumentOf({nullptr, genre}), "%7B%22Genre%22%3A%5B%22Rock%22%5D%7D") << "a missing entry is skipped";
}

// This is the piece, not yet percent-encoded, that the argument is joined from. It is absent, and
// not an empty list, when nothing is selected, so that a category without a selection adds neither
// text nor a comma.
TEST_F(FiltersModelTest, ACategoryEntryQuotesItsNameAndSelectedValues) {
    EXPECT_EQ(category("N", {"a", "x", "b"}, {0, 2})->selectedFiltersStringForAPICallArgs(), R"("N":["a","b"])");
    EXPECT_EQ(category("N", {"a"})->selectedFiltersStringForAPICallArgs(), std::nullopt);
    EXPECT_EQ(VLFiltersCategory::create("N")->selectedFiltersStringForAPICallArgs(), std::nullopt)
        << "no values at all";
}

// What a category carries has to survive the round trip through the archive: order, names,
// selection, the interval flag, and whether values were ever loaded. The filter type goes into the
// key, so the types do not overwrite one another.
TEST_F(FiltersModelTest, EachTypeIsStoredUnderItsOwnKeyAndReadBackWhole) {
    EXPECT_EQ(VLFiltersProxy::userDefaultsKeyForFilterType(3),
              "com.halvorn.pelloran.VLFiletrsProxy.UserDefaultsFilterskey - 3");
    auto fresh = VLFiltersProxy::create(3);
    EXPECT_FALSE(fresh->allFilters) << "nothing stored";
    // A list that is absent counts as clear, so callers need not check for it first.
    EXPECT_TRUE(fresh->areFiltersClear());
    EXPECT_EQ(fresh->formatedArgumentForSelectedFiltersExcludingCategory(nullptr), std::nullopt);

    auto dates = category("Date", {"2015-03", "2015-04"}, {1}, true);
    store(3, {category("Album", {"Summer", "Home"}, {0}), dates, VLFiltersCategory::create("Empty")});
    auto read = VLFiltersProxy::create(3);
    ASSERT_TRUE(read->allFilters);
    ASSERT_EQ(read->allFilters->size(), 3u);
    const auto& album = (*read->allFilters)[0];
    EXPECT_EQ(album->categoryName, "Album");
    EXPECT_EQ(album->categoryID, "Album");
    EXPECT_EQ(filterstest::names(album), (std::vector<std::string>{"Summer", "Home"}));
    EXPECT_EQ(filterstest::selectedNames(album), (std::vector<std::string>{"Summer"}));
    EXPECT_FALSE(album->isIntervalPicker);
    EXPECT_TRUE((*read->allFilters)[1]->isIntervalPicker);
    EXPECT_EQ((*read->allFilters)[1]->categoryID, "date_created");
    EXPECT_FALSE((*read->allFilters)[2]->items) << "a category never loaded stays without values";
    EXPECT_FALSE(read->areFiltersClear());
    EXPECT_FALSE(VLFiltersProxy::create(1)->allFilters) << "another type's key holds nothing";

    // Storing an absent list leaves nothing to read, as for a key never written.
    read->allFilters.reset();
    read->storeFiltersToLocalPersistedData();
    EXPECT_FALSE(VLFiltersProxy::create(3)->allFilters);
}

TEST_F(FiltersModelTest, AnArchiveWithoutTheFlagsReadsThemAsNoAndAForeignOrCutOneAsNothing) {
    // A value and a category written without their booleans.
    struct Bare : pf::Object, pf::Coding {
        // classNameForArchiver returns this, so the archive claims whichever class a case names
        // while the fields are written exactly as given.
        std::string cls;
        pf::Dictionary fields;
        std::string classNameForArchiver() const override { return cls; }
        void encodeWithCoder(pf::Dictionary& c) const override { c = fields; }
    };
    // The entry is built from the inside out: a value holding just its name, inside a category
    // holding just its name and items. Both flags are left out, and the checks below expect them
    // to read as false.
    auto value = std::make_shared<Bare>();
    value->cls = "VLFilterCategoryItem";
    value->fields.set(kVLCategoryItemNameKey, "Rock");
    auto bare = std::make_shared<Bare>();
    bare->cls = "VLFiltersCategory";
    bare->fields.set(kVLCategoryNameKey, "Genre");
    bare->fields.set(kVLCategoryItemsKey, pf::Array{pf::Value(value)});
    const std::string key = VLFiltersProxy::userDefaultsKeyForFilterType(2);
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setObject(pf::Value(*pf::KeyedArchiver::archivedDataWithRootObject(pf::Array{pf::Value(bare)})), key);
    auto read = VLFiltersProxy::create(2);
    ASSERT_TRUE(read->allFilters);
    ASSERT_EQ(read->allFilters->size(), 1u);
    EXPECT_FALSE((*read->allFilters)[0]->isIntervalPicker);
    ASSERT_EQ(filterstest::names((*read->allFilters)[0]), (std::vector<std::string>{"Rock"}));
    EXPECT_FALSE((*(*read->allFilters)[0]->items)[0]->selectedStatus);

    auto foreign = std::make_shared<Bare>();
    foreign->cls = "VLSomethingElse";
    // One entry of a class the reader does not accept makes the entire list unreadable; the result
    // is an absent list, not an empty one.
    defaults->setObject(pf::Value(*pf::KeyedArchiver::archivedDataWithRootObject(pf::Array{pf::Value(foreign)})), key);
    EXPECT_FALSE(VLFiltersProxy::create(2)->allFilters) << "a class outside the allow-list";

    // A valid archive is stored first, so that what gets cut is real data whose first half is
    // intact.
    store(2, {category("Genre", {"Rock"}, {0})});
    pf::Data whole = *defaults->dataForKey(key);
    defaults->setObject(pf::Value(pf::Data(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2))), key);
    EXPECT_FALSE(VLFiltersProxy::create(2)->allFilters) << "a cut archive";
    defaults->setObject(pf::Value("not an archive"), key);
    EXPECT_FALSE(VLFiltersProxy::create(2)->allFilters) << "not data at all";
}

// Clearing comes in two strengths. A proxy's clearAllFilters deselects the values and writes the
// list back, so the categories remain; the clearAllFiltersFor functions leave nothing under the
// key, so allFilters is absent on the next read.
TEST_F(FiltersModelTest, ClearingDeselectsAndStoresOrForgetsPerTypeOrForAll) {
    store(1, {category("Genre", {"Rock", "Folk"}, {0, 1}), category("Year", {"2019"}, {0})});
    auto proxy = VLFiltersProxy::create(1);
    proxy->clearAllFilters();
    EXPECT_TRUE(proxy->areFiltersClear());
    auto stored = VLFiltersProxy::create(1);
    ASSERT_TRUE(stored->allFilters);
    EXPECT_EQ(stored->allFilters->size(), 2u) << "the categories stay, unselected";
    EXPECT_TRUE(stored->areFiltersClear());

    for (long type = 1; type <= 5; ++type) store(type, {category("Genre", {"Rock"}, {0})});
    VLFiltersUtilities::clearAllFiltersForType(4);
    EXPECT_FALSE(VLFiltersProxy::create(4)->allFilters);
    EXPECT_TRUE(VLFiltersProxy::create(3)->allFilters);
    // Type 0 is filled so that the last check can show it is left alone by a clear that covers
    // types 1 to 5.
    store(0, {category("Genre", {"Rock"}, {0})});
    VLFiltersUtilities::clearAllFiltersForAllTypes();
    for (long type = 1; type <= 5; ++type) EXPECT_FALSE(VLFiltersProxy::create(type)->allFilters) << type;
    EXPECT_TRUE(VLFiltersProxy::create(0)->allFilters) << "type 0 is none of the types cleared";
}

TEST_F(FiltersModelTest, TheLanguageIdentifierAndTheFilterTypeOfAContentType) {
    const struct {
        long language;
        const char* expected;
    } languages[] = {{12, "tr"}, {0, "en-US"}, {4, "pt-BR"}, {1, "fr-FR"}, {10, "zh-CN"}};
    for (const auto& l : languages) {
        setVLLanguage(l.language);
        EXPECT_EQ(VLFiltersUtilities::currentLanguageID(), l.expected) << codeOfVLLanguage(l.language);
    }
    // Contents 1, 3 and 5 come back unchanged as their filter types; the values beyond 5 and the
    // negative one give 0.
    const struct {
        long content;
        long type;
    } contents[] = {{0, 0}, {1, 1}, {3, 3}, {5, 5}, {6, 0}, {57, 0}, {1000000, 0}, {-1, 0}};
    for (const auto& c : contents) EXPECT_EQ(VLFiltersUtilities::filterTypeForContent(c.content), c.type) << c.content;
}

// A name is treated as a month only if it reads as a year and a month that exists: "2015-03"
// becomes "Mar 2015", while "2015-13" and "Rock" are returned as they are. The hint bar differs in
// writing the month out, as "March 2015".
TEST_F(FiltersModelTest, AMonthValueDescribesItselfAsItsShortMonthAndYearInTheAppLanguage) {
    EXPECT_EQ(VLFilterCategoryItem::create("2015-03")->description(), "Mar 2015");
    EXPECT_EQ(VLFilterCategoryItem::create("Rock")->description(), "Rock");
    EXPECT_EQ(VLFilterCategoryItem::create("2015-13")->description(), "2015-13");
    setVLLanguage(3);  // de
    EXPECT_EQ(VLFilterCategoryItem::create("2015-03")->description(), "März 2015");
}

// Installing connects the filters code to two users that reach it through interfaces: the web
// service's provider and the screen router. Both are exercised here with real stored selections.
TEST_F(FiltersModelTest, InstalledTheModuleAnswersTheListRequestsAndTheRouter) {
    VLInstallFiltersServices();
    store(2, {category("Genre", {"Rock"}, {0})});
    setVLLanguage(12);
    auto filters = VLWebServiceFiltersProvider::current();
    ASSERT_TRUE(filters);
    EXPECT_EQ(filters->formatedArgumentForSelectedFilters(2), "%7B%22Genre%22%3A%5B%22Rock%22%5D%7D");
    EXPECT_EQ(filters->formatedArgumentForSelectedFilters(1), std::nullopt);
    EXPECT_EQ(filters->currentLanguageID(), "tr");
    filters->clearAllFiltersForType(2);
    EXPECT_FALSE(VLFiltersProxy::create(2)->allFilters);
    store(5, {category("Genre", {"Rock"}, {0})});
    filters->clearAllFiltersForAllTypes();
    EXPECT_FALSE(VLFiltersProxy::create(5)->allFilters);

    filterstest::UIScope ui;
    // The router double has no filters screen of its own; what it returns comes from the installed
    // services, as the empty answer after uninstalling shows.
    NullScreenRouterServices routerDefaults;
    auto root = routerDefaults.filtersModuleRootViewController();
    EXPECT_TRUE(std::dynamic_pointer_cast<VLFiltersViewController>(root))
        << "the router's filters screen is the real one";
    EXPECT_TRUE(std::dynamic_pointer_cast<VLFiltersModuleRoot>(root));
    EXPECT_NE(routerDefaults.filtersModuleRootViewController(), root) << "a new one each time";
    // The services are registered globally, so they are taken out again here; the same router
    // object then has no screen to give.
    VLUninstallFiltersServices();
    EXPECT_FALSE(routerDefaults.filtersModuleRootViewController());
}
