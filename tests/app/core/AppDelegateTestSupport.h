/*
 * Drives a real delegate through launch, background work and relaunch without real screens or a
 * device. DelegateTest wires a TracingNeighbours into the delegate before the application gets it;
 * when asked for a root screen, that object builds a FakeRootScreen which reports back to it, so
 * the order of calls across objects can be compared by position. Completions handed to the
 * neighbours are kept for the test to run when it chooses. PartitionListing is added by tests that
 * need the content handler, and swaps process-wide providers for its lifetime. Work runs on
 * background queues and then the main loop, so helpers drain them in that order before a test
 * looks at results.
 */
#pragma once

// The application delegate under test: its neighbours and root screens are
// fakes that write every call into one ordered trace; each test has its own
// home, a manual clock, a fresh application object and fresh stand-ins.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/content/ContentHandlerTestSupport.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLContentRequests.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/toolkit/VLBackgroundPlaybackServices.h"
#include "app/toolkit/VLScreenRouterServices.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/HTTPCookie.h"
#include "platform/system/Analytics.h"
#include "platform/system/CrashReporter.h"
#include "platform/system/LocationManager.h"
#include "platform/system/SignInURLHandler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"
#include "support/app/RecordingAppDelegateNeighbours.h"

namespace delegatetest {

// Declared early because the fakes only hold a pointer to it; their bodies that call note() come
// after the full class.
class TracingNeighbours;

/// A root screen whose calls go into the trace, with a navigation controller of its own for content screens.
class FakeRootScreen : public pf::ViewController, public VLRootScreen {
public:
    explicit FakeRootScreen(TracingNeighbours* trace) : trace_(trace) {}
    void dropSelectionsAndCurrentActions() override;
    void prepareForBackground() override;
    void hideModalsAndMenues(bool animated) override;
    void presentWiFiConnections(bool animated) override;
    void updateConnectivityState() override;
    void dismissNowPlayingPopover(bool animated) override;
    void loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate) override;
    void loadOnFolderDeviceCategory(const std::string& path) override;
    void showLocalContentSubfolder(const std::string& path) override;
    void doneButtonWasPressed() override;
    bool isLocalContent() const override { return local; }
    long activeControllerType() const override { return activeType; }
    std::optional<bool> isDuringVideoPlayingFlow() const override { return videoFlow; }
    std::shared_ptr<pf::NavigationController> navigationControllerForScreens() const override { return screens; }

    // The delegate reads these through the const getters above, so a test sets them directly to
    // choose the state the delegate sees. An empty videoFlow is a third answer, distinct from true
    // and false.
    long activeType = 0;
    bool local = false;
    std::optional<bool> videoFlow;
    std::shared_ptr<pf::NavigationController> screens = pf::NavigationController::create(pf::ViewController::create());

private:
    // Not owned: the neighbours own the root screen through `root`, so an owning pointer back
    // would form a cycle. The neighbours must outlive every call made on the screen.
    TracingNeighbours* trace_;
};

/// A content screen pushed on the root screen's navigation controller.
class FakeContentScreen : public pf::ViewController, public VLContentScreen {
public:
    FakeContentScreen(TracingNeighbours* trace, Kind kind, bool local, long contentType)
        : trace_(trace), kind_(kind), local_(local), type_(contentType) {}
    Kind screenKind() const override { return kind_; }
    bool isLocalContent() const override { return local_; }
    long displayContentType() const override { return type_; }
    bool refreshView() override;
    bool reloadData() override;
    bool clearPersistentDataShowingActivity(bool showing) override;

private:
    TracingNeighbours* trace_;
    Kind kind_;
    bool local_;
    long type_;
};

// Adds to the recording neighbours a trace that can be read from any thread, and keeps what the
// delegate hands over, so a test can act as the slow party.
class TracingNeighbours : public RecordingAppDelegateNeighbours {
public:
    void note(const std::string& call) override {
        {
            // The inner scope releases the lock before `heard` runs. The mutex is not recursive,
            // so a listener that calls calls(), count() or note() would deadlock if it were still
            // held.
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
        }
        if (heard) heard(call);
    }
    /// Hears each call after it is recorded (set before the launch).
    std::function<void(const std::string&)> heard;
    // Returns a copy, so the caller can walk it while other threads keep recording.
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Empties only the trace; `root` and the kept completions stay, so a test can clear after the
    // launch and still use them.
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    // Compares whole strings, arguments included: after "root.hideModalsAndMenues YES", counting
    // "root.hideModalsAndMenues" gives 0.
    int count(const std::string& call) const {
        auto all = calls();
        return static_cast<int>(std::count(all.begin(), all.end(), call));
    }
    /// Position of the first such call, or -1.
    long indexOf(const std::string& call) const {
        // Searches one snapshot, so both iterators belong to the same vector. With the trace {"a",
        // "b", "a"}, "a" gives 0, "b" gives 1 and "c" gives -1; check for -1 before comparing two
        // positions, since it sorts before every real one.
        auto all = calls();
        auto it = std::find(all.begin(), all.end(), call);
        return it == all.end() ? -1 : static_cast<long>(it - all.begin());
    }

    std::shared_ptr<pf::ViewController> makeRootScreen(bool tablet) override {
        note(tablet ? "makeRootScreen tablet" : "makeRootScreen phone");
        root = std::make_shared<FakeRootScreen>(this);
        return root;
    }
    void startUploadsFromBackground(std::function<void()> endTask) override {
        note("startUploadsFromBackground");
        // Kept, not called: the background task stays open until the test runs it. A second call
        // replaces the first closure.
        endUploadTask = std::move(endTask);
    }
    void fetchFirmwareUpgradeXMLAndBinaries(std::function<void(long)> completion) override {
        note("fetchFirmwareUpgradeXMLAndBinaries");
        fetchCompletion = std::move(completion);
    }

    std::shared_ptr<FakeRootScreen> root;
    std::function<void()> endUploadTask;
    std::function<void(long)> fetchCompletion;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

inline void FakeRootScreen::dropSelectionsAndCurrentActions() {
    trace_->note("root.dropSelectionsAndCurrentActions");
}
inline void FakeRootScreen::prepareForBackground() {
    trace_->note("root.prepareForBackground");
}
inline void FakeRootScreen::hideModalsAndMenues(bool animated) {
    trace_->note(std::string("root.hideModalsAndMenues ") + (animated ? "YES" : "NO"));
}
// The flag is left out of the trace here, unlike in hideModalsAndMenues, so tests cannot tell an
// animated call from a plain one.
inline void FakeRootScreen::presentWiFiConnections(bool) {
    trace_->note("root.presentWiFiConnections");
}
inline void FakeRootScreen::updateConnectivityState() {
    trace_->note("root.updateConnectivityState");
}
inline void FakeRootScreen::dismissNowPlayingPopover(bool) {
    trace_->note("root.dismissNowPlayingPopover");
}
inline void FakeRootScreen::loadOnDeviceCategoryAndAutoNavigate(bool) {
    trace_->note("root.loadOnDeviceCategoryAndAutoNavigate");
}
inline void FakeRootScreen::loadOnFolderDeviceCategory(const std::string& path) {
    trace_->note("root.loadOnFolderDeviceCategory " + path);
}
inline void FakeRootScreen::showLocalContentSubfolder(const std::string& path) {
    trace_->note("root.showLocalContentSubfolder " + path);
}
inline void FakeRootScreen::doneButtonWasPressed() {
    trace_->note("root.doneButtonWasPressed");
}
inline bool FakeContentScreen::refreshView() {
    trace_->note("screen.refreshView");
    return true;
}
inline bool FakeContentScreen::reloadData() {
    trace_->note("screen.reloadData");
    return true;
}
inline bool FakeContentScreen::clearPersistentDataShowingActivity(bool) {
    trace_->note("screen.clearPersistentDataShowingActivity");
    return true;
}

/// The device's partition listing as the delegate's handler meets it: the
/// delegate's store, and a network that records the listing asked and
/// answers it as the network manager does.
class PartitionListing {
public:
    // `network` is declared last but is already built here, since member initializers run before
    // the constructor body. The context is reset after both providers are in place, so nothing
    // kept from an earlier test is carried over.
    explicit PartitionListing(const std::shared_ptr<VLPelloranAppDelegate>& delegate) {
        VLAppDelegateProvider::setCurrent(delegate);
        VLContentRequestsProvider::setCurrent(network);
        VLContentHandler::resetContentHandlerManagedObjectContext();
    }
    ~PartitionListing() {
        VLContentRequestsProvider::setCurrent(nullptr);
        VLContentHandler::resetContentHandlerManagedObjectContext();
        VLAppDelegateProvider::setCurrent(nullptr);
    }
    // A copy's destructor would clear the providers while the first object still relied on them.
    PartitionListing(const PartitionListing&) = delete;
    PartitionListing& operator=(const PartitionListing&) = delete;

    /// Listings of the partitions asked so far.
    std::size_t asked() const {
        return static_cast<std::size_t>(std::count_if(network->calls.begin(), network->calls.end(), [](const auto& c) {
            return c.name == "fetchPartitionsForUserInfo";
        }));
    }
    /// Answers the last one with these partition titles.
    void answer(const std::vector<std::string>& titles) const {
        // The titles {"Data"} become one folder with title "Data" and folderAbsUrl "/static/Data",
        // posted with a count of 1. The userInfo comes from the network's last call, which is not
        // filtered by name as asked() is, so answer before other requests follow.
        pf::Array folders;
        for (const auto& t : titles)
            folders.emplace_back(pf::Dictionary{{"title", t}, {"folderAbsUrl", "/static/" + t}});
        contenttest::RecordingNetwork::post(kVLNetManPartitionFetchedNotification, 7, true, pf::Value(folders),
                                            static_cast<long>(titles.size()), network->last().userInfo);
    }

    /// Lets the store's queue and the main loop work, in turns, until
    /// `predicate` holds (bounded): the page is stored on the store's queue
    /// and handed over on the main thread.
    static bool settleUntil(const std::function<bool()>& predicate) {
        // Each turn first waits for the store's queue, then runs the main loop, which receives
        // what the queue handed over. The predicate is evaluated again for the result, so it must
        // have no side effects.
        for (int i = 0; i < 50 && !predicate(); ++i) {
            if (auto context = VLContentHandler::contentHandlerManagedObjectContext())
                context->performBlockAndWait([] {});
            pf::test::runUntilIdle();
        }
        return predicate();
    }

    std::shared_ptr<contenttest::RecordingNetwork> network = std::make_shared<contenttest::RecordingNetwork>();
};

class DelegateTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::Application::resetSharedApplication();
        pf::Device::resetCurrentDevice();
        pf::Analytics::reset();
        pf::CrashReporter::resetForTesting();
        pf::LocationManager::resetForTesting();
        pf::SignInURLHandler::resetForTesting();
        pf::MailComposeViewController::resetForTesting();
        app = pf::Application::sharedApplication();
        makeDelegate();
    }
    void TearDown() override {
        // Draining comes first, because queued work may post to the main loop and drainQueues()
        // does nothing once the delegate is gone.
        drainQueues();
        pf::test::runUntilIdle();
        app->setDelegate(nullptr);
        delegate.reset();
        pf::Application::resetSharedApplication();
        pf::Device::resetCurrentDevice();
        pf::LocationManager::resetForTesting();
        pf::HTTPCookieStorage::sharedHTTPCookieStorage().setCookieAcceptPolicy(
            pf::HTTPCookieAcceptPolicy::OnlyFromMainDocumentDomain);
        // The launch installs these over the delegate.
        VLBackgroundPlaybackServicesProvider::setCurrent(nullptr);
        VLScreenRouterServicesProvider::setCurrent(nullptr);
    }
    /// A new delegate over the same home (a new run of the application).
    void makeDelegate() {
        // False on the call from SetUp. On a later call the old run's queued work is finished
        // before its application is replaced. The new neighbours start with an empty trace and no
        // `heard`, so set the listener again.
        if (delegate) {
            drainQueues();
            app->setDelegate(nullptr);
            pf::Application::resetSharedApplication();
            app = pf::Application::sharedApplication();
        }
        delegate = std::make_shared<VLPelloranAppDelegate>();
        neighbours = std::make_shared<TracingNeighbours>();
        delegate->setNeighbours(neighbours);
        delegate->setWindow(pf::Window::create());
        app->setDelegate(delegate);
    }
    /// Waits for the work the launch put on its own queues.
    void drainQueues() {
        if (!delegate) return;
        if (auto q = delegate->firstRunQueue()) q->sync([] {});
        if (auto q = delegate->videoProgressQueue()) q->sync([] {});
    }
    void launch(const pf::Dictionary& options = {}) {
        // The screens' services, as the composition installs them before the launch.
        delegate->installScreenServices();
        // A fatal assertion leaves only this function: the test body carries on after a failed
        // launch unless it checks HasFatalFailure().
        ASSERT_TRUE(app->launch(options));
        drainQueues();
        pf::test::runUntilIdle();
    }

    // A fixture member, so it is in force before SetUp and until after TearDown, and
    // makeDelegate() does not restart it.
    pf::test::ManualClockScope clock;
    std::shared_ptr<pf::Application> app;
    std::shared_ptr<VLPelloranAppDelegate> delegate;
    std::shared_ptr<TracingNeighbours> neighbours;
};

}  // namespace delegatetest
