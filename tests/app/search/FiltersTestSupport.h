#pragma once

// What the filters tests share: categories and stored selections built in a
// line, the device's address for the module's requests, and a wait on the
// main run loop for what a real peer's answer posts to it.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/foundation/FoundationTestSupport.h"
#include "app/search/VLFiltersProxy.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/UITestDriver.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace filterstest {

/// A category named `name` whose values are `values`, those at `selected` selected.
inline VLFiltersCategoryPtr category(const std::string& name, const std::vector<std::string>& values,
                                     const std::set<std::size_t>& selected = {}, bool dates = false) {
    auto c = VLFiltersCategory::create(name);
    c->categoryID = dates ? "date_created" : name;
    c->isIntervalPicker = dates;
    std::vector<VLFilterCategoryItemPtr> items;
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto item = VLFilterCategoryItem::create(values[i]);
        item->selectedStatus = selected.count(i) != 0;
        items.push_back(item);
    }
    c->items = items;
    return c;
}

/// Stores the categories as the type's selection, as a filter screen would.
inline void store(long filterType, const VLFiltersCategories& categories) {
    auto proxy = std::make_shared<VLFiltersProxy>();
    proxy->currentFilterType = filterType;
    proxy->allFilters = categories;
    proxy->storeFiltersToLocalPersistedData();
}

/// The names of the category's selected values.
inline std::vector<std::string> selectedNames(const VLFiltersCategoryPtr& c) {
    std::vector<std::string> out;
    for (const auto& item : c->selectedFilers()) out.push_back(item->itemName);
    return out;
}

inline std::vector<std::string> names(const VLFiltersCategoryPtr& c) {
    std::vector<std::string> out;
    if (c && c->items)
        for (const auto& item : *c->items) out.push_back(item->itemName);
    return out;
}

/// Runs the main thread's work until `done` holds, sleeping in the main run
/// loop between turns (what a peer's answer posts wakes it); false when it
/// did not within `boundSeconds` of real time, a guard against hangs.
inline bool waitOnMain(const std::function<bool()>& done, double boundSeconds = 20) {
    return pf::test::runUntilWoken(done, boundSeconds);
}

/// A fresh UI kit (on a manual clock of its own) while it lives; then the
/// kit is fresh again and the clock that was current is back.
class UIScope {
public:
    UIScope() : previous_(pf::Clock::currentShared()) { pf::UITestDriver::reset(); }
    ~UIScope() {
        pf::UITestDriver::reset();
        pf::Clock::setCurrent(previous_);
    }
    UIScope(const UIScope&) = delete;
    UIScope& operator=(const UIScope&) = delete;

private:
    std::shared_ptr<pf::Clock> previous_;
};

/// A fresh home and the simulated device as the connected device; the
/// module's requests go to it.
class FiltersDeviceTest : public pftest::HomeTest {
protected:
    explicit FiltersDeviceTest(std::vector<std::string> generate = {})
        : device(pftest::SimDevice::Options{}, std::move(generate)) {}
    void SetUp() override {
        ASSERT_TRUE(device.running());
        connection = apptest::FakeConnection::install();
        connection->address = device.address();
    }
    void TearDown() override { VLConnectionServicesProvider::setCurrent(nullptr); }

    /// The record of the endpoint's requests.
    std::vector<pftest::SimDeviceRequest> requestsTo(const std::string& endpoint) {
        std::vector<pftest::SimDeviceRequest> out;
        for (auto& r : device.requests())
            if (r.endpoint == endpoint) out.push_back(r);
        return out;
    }

    pftest::SimDevice device;
    std::shared_ptr<apptest::FakeConnection> connection;
};

}  // namespace filterstest
