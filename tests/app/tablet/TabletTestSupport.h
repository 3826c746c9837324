#pragma once

// A headless tablet for the root and category screens: the UI test driver's
// fresh window on a manual clock, the tablet idiom, the item store, the
// content services' fakes with a recording network that answers pages, and a
// recording fake of the tablet's neighbours whose answers a test sets.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/content/ContentHandlerTestSupport.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFetchKeys.h"
#include "app/core/VLBaseItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/search/VLFiltersCategory.h"
#include "app/search/VLFiltersProxy.h"
#include "app/tablet/VLCategoryViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLTabletNeighbours.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "support/app/RecordingTabletNeighbours.h"

namespace tablettest {

/// Stores one category of the filter type with the value at `selected`
/// chosen, as the filters screen's Done does.
inline void storeFilterSelection(long filterType, const std::string& category, const std::vector<std::string>& values,
                                 std::size_t selected) {
    auto chosen = VLFiltersCategory::create(category);
    chosen->categoryID = category;
    std::vector<VLFilterCategoryItemPtr> items;
    for (std::size_t i = 0; i < values.size(); ++i) {
        auto item = VLFilterCategoryItem::create(values[i]);
        item->selectedStatus = i == selected;
        items.push_back(item);
    }
    chosen->items = items;
    auto proxy = std::make_shared<VLFiltersProxy>();
    proxy->currentFilterType = filterType;
    proxy->allFilters = VLFiltersCategories{chosen};
    proxy->storeFiltersToLocalPersistedData();
}

using ::RecordingTabletNeighbours;

/// Items in the main context, titled as given, of a kind.
inline pf::Array tabletItems(const std::vector<std::string>& titles) {
    pf::Array out;
    for (const auto& title : titles) {
        auto item = VLBaseItem::baseItem();
        item->setTitle(title);
        item->setUrl("/static/" + title);
        out.emplace_back(pf::ObjectPtr(item));
    }
    return out;
}

inline pf::Array tabletNumberedItems(long count, const std::string& prefix = "Item") {
    std::vector<std::string> titles;
    for (long i = 1; i <= count; ++i) titles.push_back(prefix + " " + std::to_string(i));
    return tabletItems(titles);
}

/// A sections dictionary: the titles under the alphabetical key, and each section's items.
inline pf::Value tabletSections(const std::vector<std::pair<std::string, pf::Array>>& sections) {
    pf::Dictionary d;
    pf::Array titles;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        titles.emplace_back(sections[i].first);
        d.set(VLSectionKey(i), sections[i].second);
    }
    d.set(VLAlphaSortSectionsKey, titles);
    return pf::Value(d);
}

class TabletTest : public contenttest::ContentHandlerTest {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
        contenttest::ContentHandlerTest::SetUp();
        neighbours = std::make_shared<RecordingTabletNeighbours>();
        VLTabletNeighboursProvider::setCurrent(neighbours);
        auto connection = VLPelloranConnectionManager::sharedInstance();
        savedServiceOK = connection->serviceOK();
        savedDevice = connection->storedCurrentDevice();
        device = std::make_shared<VLPelloranNetworkItem>();
        device->serial = "SERIAL-1";
        connection->setCurrentDevice(device);
        VLAlertManager::sharedManager()->discardAllAlerts();
        storeOverallPersistentFetchCount(0);
    }
    void TearDown() override {
        // The screens go while the services they call are still installed.
        for (const auto& window : pf::Application::sharedApplication()->windows()) {
            if (auto root = window->rootViewController()) root->dismissViewControllerAnimated(false);
            window->setRootViewController(nullptr);
            window->setHidden(true);
        }
        windows.clear();
        pf::UITestDriver::runUntilIdle();
        VLAlertManager::sharedManager()->discardAllAlerts();
        auto connection = VLPelloranConnectionManager::sharedInstance();
        connection->setCurrentDevice(savedDevice);
        connection->setServiceOK(savedServiceOK);
        VLTabletNeighboursProvider::setCurrent(nullptr);
        contenttest::ContentHandlerTest::TearDown();
    }

    /// A category screen of the content type and list style, shown in a container on the window.
    template <class T = VLCategoryViewController>
    std::shared_ptr<T> showCategory(unsigned long contentType, long listStyle = VLListStyleList) {
        auto screen = VLCategoryViewController::create<T>();
        screen->displayProxy()->setContentType(contentType);
        screen->setFetchContentHandler(makeContentHandlerForContentType(contentType));
        screen->displayProxy()->setListStyle(listStyle);
        screen->displayProxy()->setContentOrderCriteria(VLOrderCriteriaTitle);
        auto nav = pf::NavigationController::create(screen);
        windows.push_back(pf::UITestDriver::showRoot(nav));
        pf::UITestDriver::runUntilIdle();
        return screen;
    }

    /// Lets the store's queue and the main loop finish until `done` holds (a bounded number of rounds).
    bool pump(const std::function<bool()>& done) {
        for (int round = 0; round < 40; ++round) {
            if (done()) return true;
            VLContentHandler::contentHandlerManagedObjectContext()->performBlockAndWait([] {});
            main()->performBlockAndWait([] {});
            while (pf::RunLoop::main().runReadyWork()) {
            }
            pf::UITestDriver::runUntilIdle();
        }
        return done();
    }

    /// The screen's data arrives as the content handler would hand it over.
    /// Without sections the items come as one untitled section, as listings with sections are handed over.
    static void deliver(VLCategoryViewController& screen, const pf::Array& items, long total,
                        const pf::Value& sections = pf::Value()) {
        const pf::Value given = sections.hasValue() ? sections : tabletSections({{"", items}});
        screen.completionBlock()(pf::Value(items), pf::Value(items), given, static_cast<unsigned long>(total), nullptr);
        pf::UITestDriver::runUntilIdle();
    }

    static std::size_t alertCount() { return VLAlertManager::sharedManager()->alertQueue().size(); }

    std::shared_ptr<RecordingTabletNeighbours> neighbours;
    std::shared_ptr<VLPelloranNetworkItem> device;
    std::shared_ptr<VLPelloranNetworkItem> savedDevice;
    long savedServiceOK = 0;
    std::vector<std::shared_ptr<pf::Window>> windows;
};

}  // namespace tablettest
