// A category's values at scale.
//
// Reading: the 20,000 values of one category (the albums of a generated
// library on the simulated device) page by page, 180 at a time, each page
// asked when the one before it is in, as the values list asks them: through
// the module's fetcher into the proxy's category, against the same pages
// posted and parsed with a plain URL session and the JSON reader (the
// anchor). Wall-clock time, A B A B. Target: at most 1.2x.
//
// Scrolling: the values list holding 20,000 values against one holding
// 1,000, each frame moving the content a little under half a row and running
// the display pass; CPU time of 2,000 frames, A B A B. Target: at most 1.2x.
//
//   build/plain/bench/bench_filters_values_bench   (build it first; PELLORAN_BENCH_PAIRS=5)

#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/search/VLFilterContentViewController.h"
#include "app/search/VLFiltersConstants.h"
#include "app/search/VLFiltersProxy.h"
#include "app/search/VLFiltersZRVDataFetcher.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLSession.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "support/SimDevice.h"

namespace {

constexpr long kValues = 20000;
constexpr long kPage = 180;
constexpr double kFrameStep = 17;  // points per frame

class BenchHome {
public:
    BenchHome() {
        char pattern[] = "/tmp/pelloran-bench-XXXXXX";
        path_ = ::mkdtemp(pattern);
        pf::Home::setRoot(path_);
    }
    ~BenchHome() { (void)pf::FileManager::defaultManager()->removeItemAtPath(path_); }

private:
    std::string path_;
};

/// The device the module asks: the simulated one, or none.
class BenchConnection : public VLConnectionServices {
public:
    std::optional<std::string> address;
    std::optional<std::string> pelloranIPAddress() const override { return address; }
    std::optional<VLCurrentDevice> currentDevice() const override { return std::nullopt; }
    std::optional<std::string> UID() const override { return std::nullopt; }
    long connectedZRVType() const override { return 0; }
    std::optional<std::string> pelloranRevision() const override { return std::nullopt; }
    std::optional<std::string> hostname() const override { return std::nullopt; }
    std::optional<VLHostedAgent> selectedAgent() const override { return std::nullopt; }
    bool isGetCloudRootFoldersSupported() const override { return false; }
};

void waitFor(const bool& done) {
    while (!done) pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

/// Seconds to read every value through the module, pages appended to the category as the list does.
double readThroughModule() {
    auto proxy = VLFiltersProxy::create(kVLFilterTypeVideos);
    auto category = VLFiltersCategory::create("Album");
    category->categoryID = "Album";
    proxy->allFilters = VLFiltersCategories{category};
    std::vector<VLFilterCategoryItemPtr> loaded;
    const double seconds = bench::wallOf([&] {
        long total = kValues;
        while (static_cast<long>(loaded.size()) < total) {
            bool done = false;
            std::optional<std::vector<VLFilterCategoryItemPtr>> page;
            VLFiltersZRVDataFetcher::getCategoryItems(
                category, proxy, pf::Range(loaded.size(), kPage),
                [&](const std::optional<std::vector<VLFilterCategoryItemPtr>>& items, std::optional<long> count) {
                    page = items;
                    total = count.value_or(0);
                    done = true;
                });
            waitFor(done);
            if (!page || page->empty()) fail("a page of values did not come");
            loaded.insert(loaded.end(), page->begin(), page->end());
            category->items = loaded;
        }
    });
    if (static_cast<long>(loaded.size()) != kValues) fail("the module read " + std::to_string(loaded.size()));
    return seconds;
}

/// The same pages with a plain session and the JSON reader.
double readPlainly(const std::string& baseURL) {
    auto url = pf::URL::URLWithString(baseURL + "/getFilterCategoryItems.psp");
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration(),
                                                            {}, pf::OperationQueue::mainQueue());
    std::vector<std::string> loaded;
    const double seconds = bench::wallOf([&] {
        long total = kValues;
        while (static_cast<long>(loaded.size()) < total) {
            const std::string body = "filterType=1&filterCategory=Album&languageID=en&count=" + std::to_string(kPage) +
                                     "&offset=" + std::to_string(loaded.size());
            auto request = pf::URLRequest::requestWithURL(url);
            request->setHTTPMethod("POST");
            request->setHTTPBody(pf::Data(body.begin(), body.end()));
            bool done = false;
            std::size_t before = loaded.size();
            session
                ->dataTaskWithRequest(
                    request,
                    [&](const pf::Data& data, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) {
                        if (!error) {
                            const pf::Value root = pf::JSON::JSONObjectWithData(data);
                            const pf::Value& answer = root["data"];
                            total = static_cast<long>(answer["count"].integerValue());
                            if (const pf::Array* items = answer["items"].array())
                                for (const pf::Value& item : *items) loaded.push_back(item["item"].stringValue());
                        }
                        done = true;
                    })
                ->resume();
            waitFor(done);
            if (loaded.size() == before) fail("a plain page of values did not come");
        }
    });
    if (static_cast<long>(loaded.size()) != kValues) fail("the plain reader read " + std::to_string(loaded.size()));
    return seconds;
}

/// CPU seconds of `frames` frames of scrolling the values list holding `count` values.
double scrollValues(long count, int frames) {
    pf::UITestDriver::reset();
    auto proxy = VLFiltersProxy::create(kVLFilterTypeVideos);
    auto category = VLFiltersCategory::create("Album");
    category->categoryID = "Album";
    std::vector<VLFilterCategoryItemPtr> values;
    values.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) values.push_back(VLFilterCategoryItem::create("Album " + std::to_string(i)));
    category->items = values;
    proxy->allFilters = VLFiltersCategories{category};

    // No device: the list's first page fails at once and the values the category holds stay.
    auto list = std::make_shared<VLFilterContentViewController>();
    list->filterCategory = category;
    list->filtersProxy = proxy;
    auto nav = pf::NavigationController::create(list);
    pf::UITestDriver::showRoot(nav);
    pf::UITestDriver::runUntilIdle();
    if (list->fetchInProgress || list->tableView->numberOfRowsInSection(0) != count) fail("the list is not filled");

    auto table = list->tableView;
    const double end = table->maximumContentOffset().y;
    double y = 0;
    double direction = 1;
    const double cpu = bench::cpuOf([&] {
        for (int i = 0; i < frames; ++i) {
            // Down to the end and back up again, never jumping.
            if ((direction > 0 && y + kFrameStep > end) || (direction < 0 && y - kFrameStep < 0))
                direction = -direction;
            y += direction * kFrameStep;
            table->setContentOffset({0, y});
            pf::UIRuntime::runUntilIdle();
        }
    });
    pf::UITestDriver::reset();
    return cpu;
}

}  // namespace

int main() {
    BenchHome home;
    // The screens are the application's as main composes it; the device asked is the bench's.
    auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
    VLAppDelegateProvider::setCurrent(delegate);
    auto connection = std::make_shared<BenchConnection>();
    VLConnectionServicesProvider::setCurrent(connection);
    bool met = true;
    {
        pftest::SimDevice device(pftest::SimDevice::Options{},
                                 {"videos=" + std::to_string(kValues) + ",albums=" + std::to_string(kValues)});
        if (!device.running()) fail("the simulated device did not start");
        connection->address = device.address();
        const std::string base = device.baseURL();
        auto r = bench::alternate(
            bench::pairs(), [] { return readThroughModule(); }, [&] { return readPlainly(base); });
        met &= bench::report("reading 20,000 values, module vs plain session", r, 1.2, true);
        connection->address.reset();
    }
    auto r = bench::alternate(
        bench::pairs(), [] { return scrollValues(kValues, 2000); }, [] { return scrollValues(1000, 2000); });
    met &= bench::report("scrolling 20,000 values vs 1,000, per frame", r, 1.2, true);
    VLConnectionServicesProvider::setCurrent(nullptr);
    return met ? 0 : 1;
}
