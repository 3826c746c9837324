#pragma once

// The moments tests' common ground: the application's whole object model in
// a fresh store, the simulated device, a screen in a window (what the
// loader and the day paging ask of the timeline), and waiting on the main
// loop for what the device and the store answer.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/ItemTestSupport.h"
#include "app/core/VLObjectModel.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/moments/VLMomentsPersistencer.h"
#include "app/moments/VLMomentsProxy.h"
#include "app/moments/VLMomentsTimelineLoader.h"
#include "app/search/VLFiltersCategory.h"
#include "app/search/VLFiltersConstants.h"
#include "app/search/VLFiltersProxy.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "support/SimDevice.h"

namespace momentstest {

/// Runs the main thread's work until `done` holds, sleeping in the main run
/// loop between turns (what a peer's answer posts wakes it); false when it
/// did not within `boundSeconds` of real time, a guard against hangs.
inline bool waitOnMain(const std::function<bool()>& done, double boundSeconds = 20) {
    return pf::test::runUntilWoken(done, boundSeconds);
}

/// The timeline screen as the loader sees it: a controller whose view can be
/// put in a window, and counts of what it was told.
class FakeTimelineScreen : public pf::ViewController, public VLMomentsTimelineScreen {
public:
    int reloads = 0;
    int indicatorStops = 0;
    int refreshEnds = 0;
    bool noContentShown = false;

    void reloadTimeline() override { ++reloads; }
    void stopActivityIndicator() override { ++indicatorStops; }
    void setNoContentLabelHidden(bool hidden) override { noContentShown = !hidden; }
    void endRefreshing() override { ++refreshEnds; }
};

/// Stores a moments filter selection (filter type 5): `values` selected in a category `name`.
inline void storeMomentsFilter(const std::string& name, const std::vector<std::string>& values) {
    auto category = VLFiltersCategory::create(name);
    category->categoryID = name;
    std::vector<VLFilterCategoryItemPtr> items;
    for (const auto& v : values) {
        auto item = VLFilterCategoryItem::create(v);
        item->selectedStatus = true;
        items.push_back(item);
    }
    category->items = items;
    auto proxy = std::make_shared<VLFiltersProxy>();
    proxy->currentFilterType = kVLFilterTypeMoments;
    proxy->allFilters = VLFiltersCategories{category};
    proxy->storeFiltersToLocalPersistedData();
}

/// A fresh home with the whole model's store, English in the app.
class MomentsStoreTest : public itemtest::ItemStoreTest {
protected:
    void SetUp() override {
        itemtest::ItemStoreTest::SetUp();
        setVLLanguage(0);
    }
    VLPelloranAppDelegate::ModelFactory modelFactory() const override { return VLCreateObjectModel; }

    /// Stores an answer through the persistencer and waits for its changed days.
    std::optional<std::vector<std::string>> storeAnswer(const pf::Dictionary& answer, const std::string& key) {
        bool done = false;
        std::optional<std::vector<std::string>> changed;
        VLMomentsPersistencer::updateCoreDataWithRootDictionary(answer, key,
                                                                [&](const std::optional<std::vector<std::string>>& c) {
                                                                    changed = c;
                                                                    done = true;
                                                                });
        EXPECT_TRUE(waitOnMain([&] { return done; }));
        return changed;
    }
};

/// The store, and the simulated device with a proxy on it.
class MomentsDeviceTest : public MomentsStoreTest {
protected:
    explicit MomentsDeviceTest(std::vector<std::string> generate = {})
        : device(pftest::SimDevice::Options{}, std::move(generate)) {}
    void SetUp() override {
        MomentsStoreTest::SetUp();
        ASSERT_TRUE(device.running());
        proxy = VLMomentsProxy::initWithZrvDeviceBaseURL(device.baseURL(), "SERIAL-1");
        // A fresh UI kit, on a manual clock of its own until the end of the test.
        previousClock_ = pf::Clock::currentShared();
        pf::UITestDriver::reset();
    }
    void TearDown() override {
        screen.reset();
        pf::UITestDriver::reset();
        pf::Clock::setCurrent(previousClock_);
        MomentsStoreTest::TearDown();
    }

    /// A screen whose view is loaded and in the key window.
    std::shared_ptr<FakeTimelineScreen> shownScreen() {
        screen = std::make_shared<FakeTimelineScreen>();
        pf::UITestDriver::showRoot(screen);
        pf::UITestDriver::runUntilIdle();
        return screen;
    }

    std::vector<pftest::SimDeviceRequest> requestsTo(const std::string& endpoint) {
        std::vector<pftest::SimDeviceRequest> out;
        for (auto& r : device.requests())
            if (r.endpoint == endpoint) out.push_back(r);
        return out;
    }

    /// The control's answer after the change (days newest first with counts, check values).
    pf::Value momentsControl(const pf::Dictionary& change) { return device.familyControl("moments", change); }

    pftest::SimDevice device;
    VLMomentsProxyPtr proxy;
    std::shared_ptr<FakeTimelineScreen> screen;

private:
    std::shared_ptr<pf::Clock> previousClock_;
};

}  // namespace momentstest
