/*
 * Lets a test script what rows and tiles see and read back what they report. The fixture hands its
 * two fakes to the app's providers and keeps them in members, so a field changed in the middle of
 * a test shows at the next read. SetUp makes both anew for each test, and TearDown puts default
 * implementations back so that no scripted answer reaches a later one. The recording screen is not
 * installed by the fixture; a test passes it to the row as its delegate.
 */
#pragma once

// Settable stand-ins for what the list rows and tiles read (the cell
// environment, the download records and queries) and a fixture that installs
// them beside the item store, a fresh UI kit on the manual clock and an empty
// main bundle whose named images the tests register.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/content/VLDataManager.h"
#include "app/core/VLBaseItem.h"
#include "app/foundation/NSObject+KVOFlavour.h"
#include "app/phone/VLCellEnvironment.h"
#include "app/phone/VLCellItemDelegate.h"
#include "app/phone/VLDownloadRecordQueries.h"
#include "platform/ui/Image.h"
#include "platform/ui/UITestDriver.h"
#include "tests/app/content/ContentTestSupport.h"

namespace rowstest {

// Each getter reads its field at the moment of the call, with no copy taken at installation. The
// defaults describe an active phone app with no selected agent, no NAS device, nothing playing and
// no search.
class FakeCellEnvironment : public VLCellAppEnvironment {
public:
    bool fileControl = false, nas = false, agent = false, active = true, tablet = false;
    long zrvType = 0;
    std::optional<std::string> playing;
    std::optional<unsigned long> search;
    std::shared_ptr<pf::Observable> delegate;
    bool isFileControlOperationSupported() const override { return fileControl; }
    bool isConnectedToNASDevice() const override { return nas; }
    long connectedZRVType() const override { return zrvType; }
    bool hasSelectedAgent() const override { return agent; }
    std::shared_ptr<pf::Observable> applicationDelegate() const override { return delegate; }
    std::optional<std::string> URLOfCurrentlyPlayedSong() const override { return playing; }
    std::optional<unsigned long> searchContentType() const override { return search; }
    bool applicationIsActive() const override { return active; }
    bool isTabletIdiom() const override { return tablet; }
};

/// Records scripted by URL; every query and cancel is counted.
class FakeDownloadQueries : public VLDownloadRecordAppQueries {
public:
    // Two separate maps, so a record stored for a plain URL is not found by the lookup for
    // temporary items, and the reverse.
    std::map<std::string, VLVorrelVideoDownloadRecord> byURL, byTemporaryURL;
    // Given back whichever item is asked about; a test resets it when the next item should have no
    // record.
    std::optional<VLVorrelVideoDownloadRecord> beingDownloaded;
    long state = 0;
    // Left empty, every record decodes to an empty value; a function that throws plays an
    // unreadable record.
    std::function<pf::Value(const pf::Data&)> decode;
    // Only cancelImageItem and retrieveDownloadingState raise these; the record lookups leave no
    // count.
    long cancelImageCalls = 0, stateQueries = 0;

    std::optional<VLVorrelVideoDownloadRecord> checkIfItemIsBeingDownloaded(const std::shared_ptr<VLBaseItem>&,
                                                                            bool) override {
        return beingDownloaded;
    }
    // Answers before it returns, so a caller sees the state within the same call and no idle run
    // is needed. The call is counted even when no completion is given.
    void retrieveDownloadingState(const std::shared_ptr<VLBaseItem>&, bool, StateCompletion completion) override {
        ++stateQueries;
        if (completion) completion(state, 0);
    }
    std::optional<VLVorrelVideoDownloadRecord> getVorrelVideoDownloadingItemWithURL(
        const std::optional<std::string>& url) override {
        return find(byURL, url);
    }
    std::optional<VLVorrelVideoDownloadRecord> getDownloadingItemForTemporaryItemWithURL(
        const std::optional<std::string>& url) override {
        return find(byTemporaryURL, url);
    }
    void cancelImageItem(const std::shared_ptr<VLBaseItem>&, bool) override { ++cancelImageCalls; }
    // An exception from decode passes straight through to the caller.
    pf::Value unarchiveDownloadingItem(const pf::Data& data) override { return decode ? decode(data) : pf::Value(); }

private:
    // A missing URL and an unknown URL both give no record. A match is returned as a copy, so
    // later changes to the map don't alter a record already handed out.
    static std::optional<VLVorrelVideoDownloadRecord> find(const std::map<std::string, VLVorrelVideoDownloadRecord>& in,
                                                           const std::optional<std::string>& url) {
        if (!url) return std::nullopt;
        auto found = in.find(*url);
        if (found == in.end()) return std::nullopt;
        return found->second;
    }
};

/// A screen that records what rows and tiles report.
class RecordingScreen : public VLCellItemDelegate, public VLEventHandlingProtocol {
public:
    // Kept in order of arrival. The shared pointers keep the items alive after the row has dropped
    // them, and both long-press callbacks add to the same list.
    std::vector<std::shared_ptr<VLBaseItem>> tapped, longPressed, cancelled;
    std::vector<pf::Dictionary> events;
    // Filled together with tapped, so equal indexes belong to the same tap.
    std::vector<std::shared_ptr<pf::View>> tappedViews;
    void cellItemViewItemTapped(const std::shared_ptr<pf::View>& view,
                                const std::shared_ptr<VLBaseItem>& item) override {
        tappedViews.push_back(view);
        tapped.push_back(item);
    }
    // Leaves no trace, so a test can't tell from this screen whether a delete tap was reported.
    void cellItemViewItemTappedForDelete(const std::shared_ptr<pf::View>&,
                                         const std::shared_ptr<VLBaseItem>&) override {}
    bool cancelFileOperation(const std::shared_ptr<VLBaseItem>& item) override {
        cancelled.push_back(item);
        return true;
    }
    bool cellItemViewRemoteItemLongPressed(const std::shared_ptr<pf::View>&,
                                           const std::shared_ptr<VLBaseItem>& item) override {
        longPressed.push_back(item);
        return true;
    }
    // Stores a copy of the user info and leaves the caller's dictionary as it was.
    void touchUpEventInView(const std::shared_ptr<pf::View>&, pf::Dictionary& userInfo) override {
        events.push_back(userInfo);
    }
    bool longPressInViewRemoteItemPressed(const std::shared_ptr<pf::View>&,
                                          const std::shared_ptr<VLBaseItem>& item) override {
        longPressed.push_back(item);
        return true;
    }
};

/// The hidden observers registered on an object.
inline std::size_t registrations(const std::shared_ptr<pf::Observable>& observed) {
    // An object that has no observer list counts as 0 instead of being dereferenced.
    auto list = vl_getPrivateObserversArray(observed);
    return list ? list->count() : 0;
}

// Holds the process-wide state that rows and tiles read in a known condition around each test. A
// derived fixture that overrides SetUp calls this one first, because env and queries are null
// until then.
class RowsTest : public contenttest::ContentTest {
protected:
    void SetUp() override {
        contenttest::ContentTest::SetUp();
        pf::UITestDriver::reset();
        // Needs the base SetUp to have run, since the folder lies inside the test's home.
        bundle_ = home_.path() + "/bundle";
        std::filesystem::create_directories(bundle_);
        // The last argument overwrites a value already in the environment.
        setenv("PELLORAN_BUNDLE", bundle_.c_str(), 1);
        pf::Image::removeAllNamed();
        env = std::make_shared<FakeCellEnvironment>();
        queries = std::make_shared<FakeDownloadQueries>();
        VLCellEnvironmentProvider::setCurrent(env);
        VLDownloadRecordQueriesProvider::setCurrent(queries);
        // The data manager is shared by the whole process, so batch operations of an earlier test
        // would otherwise still be there.
        VLDataManager::sharedInstance()->batchOperations().clear();
    }
    void TearDown() override {
        VLDataManager::sharedInstance()->batchOperations().clear();
        // Replaces the fakes before the base fixture is torn down, so the providers no longer hand
        // out this test's objects.
        VLDownloadRecordQueriesProvider::setCurrent(std::make_shared<VLDownloadRecordAppQueries>());
        VLCellEnvironmentProvider::setCurrent(std::make_shared<VLCellAppEnvironment>());
        pf::Image::removeAllNamed();
        unsetenv("PELLORAN_BUNDLE");
        pf::UITestDriver::reset();
        contenttest::ContentTest::TearDown();
    }
    /// Registers each name as a 1x1 image.
    static void images(std::initializer_list<const char*> names) {
        // One pixel is enough where a test only asks which named image is shown. SetUp has emptied
        // the registry, so names not listed here stay unregistered.
        for (const char* name : names) pf::Image::registerNamed(name, {1, 1});
    }
    std::string bundle_;
    std::shared_ptr<FakeCellEnvironment> env;
    std::shared_ptr<FakeDownloadQueries> queries;
};

}  // namespace rowstest
