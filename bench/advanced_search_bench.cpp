// The advanced search at scale.
//
// Reading: the summary and then every details page of a kind of 10,000
// hits (the videos of a generated library on the simulated device), 180 at
// a time after the summary's 5, each page asked when the one before it is
// in, through the module's fetcher with its hop to the main queue and the
// row texts built for every hit, against the same requests fetched and
// parsed with a plain URL session and the JSON reader (the anchor).
// Wall-clock time, A B A B. Target: at most 1.2x.
//
// Scrolling: the details list holding 10,000 hits against one holding
// 1,000, each frame moving the content a little under half a row and running
// the display pass; CPU time of 2,000 frames, A B A B. Target: at most 1.2x.
//
//   build/plain/bench/bench_advanced_search_bench   (build it first; PELLORAN_BENCH_PAIRS=5)

#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/search/VLAdvSearchPlayerNeighbours.h"
#include "app/search/VLAdvSearchProxy.h"
#include "app/search/VLAdvSearchResultsDetails.h"
#include "app/search/VLAdvSearchZRVDatafetcher.h"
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

constexpr long kHits = 10000;
constexpr long kPage = 180;
constexpr long kSummaryPage = 5;
constexpr long long kKind = 201;
constexpr double kFrameStep = 27;  // points per frame, rows of 60
const std::string kText = "00";    // every generated title holds it

class AdvBenchHome {
public:
    AdvBenchHome() {
        char pattern[] = "/tmp/pelloran-bench-XXXXXX";
        path_ = ::mkdtemp(pattern);
        pf::Home::setRoot(path_);
    }
    ~AdvBenchHome() { (void)pf::FileManager::defaultManager()->removeItemAtPath(path_); }

private:
    std::string path_;
};

/// Plays and downloads nothing: the screens only draw.
struct AdvBenchNeighbours : VLAdvSearchPlayerAppNeighbours {
    bool hasDownloads() override { return false; }
    void cancelCacheOperations() override {}
};

void advWaitFor(const bool& done) {
    while (!done) pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
}

[[noreturn]] void advFail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

/// The first section's hits appended to `into`; how many came.
std::size_t advAppendHits(std::optional<VLAdvSearchSections>& sections, std::vector<pf::Dictionary>& into) {
    pf::Value* items = sections && !sections->empty() ? sections->front().find("items") : nullptr;
    if (!items || !items->isArray()) return 0;
    for (pf::Value& v : *items->mutableArray())
        if (v.isDictionary()) into.push_back(std::move(*v.mutableDictionary()));
    return items->array()->size();
}

/// Seconds to read the summary and every page through the module, rows built as the lists build them.
double readThroughModule(const std::string& base) {
    std::vector<pf::Dictionary> hits;
    std::vector<pf::Dictionary> rows;
    const double seconds = bench::wallOf([&] {
        auto page = [&](std::function<void(VLAdvSearchZRVDatafetcher::Completion)> start) {
            bool done = false;
            std::size_t got = 0;
            start([&](std::optional<VLAdvSearchSections> sections) {
                // As the screens do: the answer moves to the main queue before anything is touched.
                pf::OperationQueue::mainQueue()->addOperationWithBlock([&, sections = std::move(sections)]() mutable {
                    got = advAppendHits(sections, hits);
                    done = true;
                });
            });
            advWaitFor(done);
            return got;
        };
        page([&](VLAdvSearchZRVDatafetcher::Completion c) {
            VLAdvSearchZRVDatafetcher::searchForString(kText, base, false, 2, std::nullopt, std::move(c));
        });
        if (hits.size() != static_cast<std::size_t>(kSummaryPage)) advFail("the summary did not come");
        while (static_cast<long>(hits.size()) < kHits) {
            const std::size_t at = hits.size();
            const std::size_t length = std::min<std::size_t>(kPage, static_cast<std::size_t>(kHits) - at);
            if (page([&](VLAdvSearchZRVDatafetcher::Completion c) {
                    VLAdvSearchZRVDatafetcher::searchDetailsForString(kText, base, false, kKind, pf::Range(at, length),
                                                                      std::nullopt, std::move(c));
                }) == 0)
                advFail("a page of hits did not come");
        }
        rows.reserve(hits.size());
        for (const auto& hit : hits) rows.push_back(VLAdvSearchProxy::cellItemInfoForContentType(kKind, hit));
    });
    if (static_cast<long>(rows.size()) != kHits) advFail("the module read " + std::to_string(rows.size()));
    return seconds;
}

/// The same requests with a plain session and the JSON reader.
double readPlainly(const std::string& base) {
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration(),
                                                            {}, pf::OperationQueue::mainQueue());
    std::vector<pf::Value> hits;
    const double seconds = bench::wallOf([&] {
        auto get = [&](const std::string& url) {
            bool done = false;
            std::size_t before = hits.size();
            session
                ->dataTaskWithRequest(
                    pf::URLRequest::requestWithURL(pf::URL::URLWithString(url)),
                    [&](const pf::Data& data, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) {
                        if (!error) {
                            const pf::Value root = pf::JSON::JSONObjectWithData(data);
                            const pf::Value& section = root["data"]["video"]["201"].isDictionary()
                                                           ? root["data"]["video"]["201"]
                                                           : root["data"]["201"];
                            if (const pf::Array* items = section["items"].array())
                                hits.insert(hits.end(), items->begin(), items->end());
                        }
                        done = true;
                    })
                ->resume();
            advWaitFor(done);
            if (hits.size() == before) advFail("a plain page of hits did not come");
        };
        get(base + "/advancedSearch.psp?format=json&text=" + kText + "&searchType=2&count=5&offset=0");
        while (static_cast<long>(hits.size()) < kHits) {
            const std::size_t at = hits.size();
            const std::size_t length = std::min<std::size_t>(kPage, static_cast<std::size_t>(kHits) - at);
            get(base + "/advancedSearch.psp?format=json&text=" + kText +
                "&searchType=201&count=" + std::to_string(length) + "&offset=" + std::to_string(at));
        }
    });
    if (static_cast<long>(hits.size()) != kHits) advFail("the plain reader read " + std::to_string(hits.size()));
    return seconds;
}

/// CPU seconds of `frames` frames of scrolling the details list holding `count` hits.
double scrollDetails(long count, int frames) {
    pf::UITestDriver::reset();
    auto proxy = VLAdvSearchProxy::initWithFilterType(2, "", std::nullopt);  // no device: pages fail at once
    proxy->searchText = kText;
    auto details = std::make_shared<VLAdvSearchResultsDetails>();
    details->searchProxy = proxy;
    details->searchContentType = kKind;
    details->itemsCount = count;
    auto nav = pf::NavigationController::create(details);
    pf::UITestDriver::showRoot(nav);
    while (details->fetchInProgress) pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
    pf::UITestDriver::runUntilIdle();
    std::vector<pf::Dictionary> hits;
    hits.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i)
        hits.push_back(pf::Dictionary{{"type", "VIDEO"},
                                      {"title", "Clip " + std::to_string(i)},
                                      {"url", "/static/Data/Videos/Clip" + std::to_string(i) + ".mp4"},
                                      {"size", 1048576L + i}});
    details->searchResultsItems = hits;
    details->fetchedItems = static_cast<unsigned long long>(count);
    details->totalItemsCount = static_cast<unsigned long long>(count);
    details->fetchComplete = true;
    details->tableView->reloadData();
    pf::UITestDriver::runUntilIdle();
    if (details->tableView->numberOfRowsInSection(0) != count) advFail("the list is not filled");

    auto table = details->tableView;
    const double end = table->maximumContentOffset().y;
    double y = 0;
    double direction = 1;
    const double cpu = bench::cpuOf([&] {
        for (int i = 0; i < frames; ++i) {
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
    AdvBenchHome home;
    // The screens are the application's as main composes it; playing and downloading are the bench's.
    auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
    VLAppDelegateProvider::setCurrent(delegate);
    VLAdvSearchPlayerNeighboursProvider::setCurrent(std::make_shared<AdvBenchNeighbours>());
    bool met = true;
    {
        pftest::SimDevice device(pftest::SimDevice::Options{}, {"videos=" + std::to_string(kHits)});
        if (!device.running()) advFail("the simulated device did not start");
        const std::string base = device.baseURL();
        auto r = bench::alternate(
            bench::pairs(), [&] { return readThroughModule(base); }, [&] { return readPlainly(base); });
        met &= bench::report("reading 10,000 hits, module vs plain session", r, 1.2, true);
    }
    auto r = bench::alternate(
        bench::pairs(), [] { return scrollDetails(kHits, 2000); }, [] { return scrollDetails(1000, 2000); });
    met &= bench::report("scrolling 10,000 hits vs 1,000, per frame", r, 1.2, true);
    VLAdvSearchPlayerNeighboursProvider::setCurrent(nullptr);
    return met ? 0 : 1;
}
