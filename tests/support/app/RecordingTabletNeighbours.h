#pragma once

// The tablet's neighbours for tests: every call passes its name to `note`
// first (so a case reads the root and category screens' calls as one ordered
// trace); the moments modal, the getting-started flow, the cast receiver, the
// advanced search and the hosted agent answer from `facts`; the rest is the
// nothing-known double's (the screens the application makes, bare menus).

#include <memory>
#include <string>
#include <vector>

#include "support/app/ScreenSeamDoubles.h"

class RecordingTabletNeighbours : public NullTabletNeighbours {
public:
    /// The answers a case sets.
    struct Facts {
        /// The moments module has a modal of its own up (and closes it).
        bool momentsModalUp = false;
        /// The application delegate holds a getting-started screen.
        bool holdsGettingStartedScreen = false;
        /// The cast device: connected, able to queue, playing a video.
        bool castConnected = false;
        bool castHasQueue = false;
        bool castPlayingVideo = false;
        /// The device's API offers the advanced search (else the API's answer).
        bool advancedSearchSupported = false;
        /// A hosted remote-access agent is selected.
        bool hostedAgentSelected = false;
    };
    Facts facts;
    std::vector<std::string> calls;
    /// The screen that counts as the video remote.
    std::shared_ptr<pf::ViewController> videoRemote;

    void note(const std::string& call) { calls.push_back(call); }
    bool called(const std::string& call) const {
        for (const auto& c : calls) {
            if (c == call) return true;
        }
        return false;
    }
    long count(const std::string& call) const {
        long n = 0;
        for (const auto& c : calls) n += c == call ? 1 : 0;
        return n;
    }

    std::shared_ptr<pf::ViewController> makeCategoryScreen(long type) override {
        note("makeCategoryScreen " + std::to_string(type));
        return NullTabletNeighbours::makeCategoryScreen(type);
    }
    std::shared_ptr<pf::ViewController> makeFileOperationOverlay(
        const std::shared_ptr<VLBatchOperation>& batch) override {
        note("makeFileOperationOverlay");
        return NullTabletNeighbours::makeFileOperationOverlay(batch);
    }
    void presentPlayAVideoLesson(const std::shared_ptr<pf::ViewController>& over, const pf::Rect& cutOut) override {
        note("presentPlayAVideoLesson");
        NullTabletNeighbours::presentPlayAVideoLesson(over, cutOut);
    }
    void markPlayAVideoLessonComplete() override {
        note("markPlayAVideoLessonComplete");
        NullTabletNeighbours::markPlayAVideoLessonComplete();
    }
    bool dismissMomentsModals() override {
        note("dismissMomentsModals");
        return facts.momentsModalUp;
    }
    void presentMomentsScreen(const std::shared_ptr<pf::ViewController>& presenter) override {
        note("presentMomentsScreen");
        NullTabletNeighbours::presentMomentsScreen(presenter);
    }
    void dismissMomentsScreen(bool animated) override {
        note(std::string("dismissMomentsScreen ") + (animated ? "YES" : "NO"));
        NullTabletNeighbours::dismissMomentsScreen(animated);
    }
    void loadGettingStartedController() override { note("loadGettingStartedController"); }
    bool holdsGettingStartedScreen() override {
        note("holdsGettingStartedScreen");
        return facts.holdsGettingStartedScreen;
    }
    bool isVideoRemoteScreen(const std::shared_ptr<pf::ViewController>& screen) override {
        return screen && screen == videoRemote;
    }
    std::shared_ptr<pf::ViewController> makeBrowseMenu() override {
        note("makeBrowseMenu");
        return NullTabletNeighbours::makeBrowseMenu();
    }
    std::shared_ptr<pf::ViewController> makeNotificationsPanel() override {
        note("makeNotificationsPanel");
        return NullTabletNeighbours::makeNotificationsPanel();
    }
    void markNotificationsLessonComplete() override { note("markNotificationsLessonComplete"); }
    std::shared_ptr<pf::ViewController> makeLocalNowPlaying() override {
        note("makeLocalNowPlaying");
        return NullTabletNeighbours::makeLocalNowPlaying();
    }
    std::shared_ptr<pf::ViewController> makeCastRemote() override {
        note("makeCastRemote");
        return NullTabletNeighbours::makeCastRemote();
    }
    std::shared_ptr<pf::ViewController> makeVideoRemote() override {
        note("makeVideoRemote");
        return NullTabletNeighbours::makeVideoRemote();
    }
    std::shared_ptr<pf::ViewController> makeSimpleSearch() override {
        note("makeSimpleSearch");
        return NullTabletNeighbours::makeSimpleSearch();
    }
    std::shared_ptr<pf::ViewController> makeImportController() override {
        note("makeImportController");
        return NullTabletNeighbours::makeImportController();
    }
    void handOverPickedFile(const std::shared_ptr<pf::ViewController>& importController,
                            const std::string& url) override {
        note("handOverPickedFile");
        NullTabletNeighbours::handOverPickedFile(importController, url);
    }
    void showToast(const std::shared_ptr<pf::View>& in, const std::string& title, const std::string& message) override {
        note("showToast " + title + " / " + message);
        NullTabletNeighbours::showToast(in, title, message);
    }
    void displayMetadataFilters(const std::shared_ptr<pf::ViewController>& root, long filterType,
                                const std::shared_ptr<VLFiltersProxy>& proxy) override {
        note("displayMetadataFilters " + std::to_string(filterType));
        NullTabletNeighbours::displayMetadataFilters(root, filterType, proxy);
    }
    bool isCastConnected() override { return facts.castConnected; }
    bool castHasQueueCapabilities() override { return facts.castHasQueue; }
    bool castIsPlayingVideo() override { return facts.castPlayingVideo; }
    bool isAdvancedSearchSupported() override {
        return facts.advancedSearchSupported || NullTabletNeighbours::isAdvancedSearchSupported();
    }
    long filterTypeForContent(long activeControllerType) override {
        note("filterTypeForContent " + std::to_string(activeControllerType));
        return NullTabletNeighbours::filterTypeForContent(activeControllerType);
    }
    bool isHostedAgentSelected() override { return facts.hostedAgentSelected; }
    void updateDeviceNotifications() override { note("updateDeviceNotifications"); }
    std::shared_ptr<pf::ViewController> makeGettingStartedPage(long step) override {
        note("makeGettingStartedPage " + std::to_string(step));
        return NullTabletNeighbours::makeGettingStartedPage(step);
    }
    void redirectForNotificationAction(long action, const std::shared_ptr<pf::ViewController>& sender) override {
        note("redirectForNotificationAction " + std::to_string(action));
        NullTabletNeighbours::redirectForNotificationAction(action, sender);
    }
    void reportScreenView(unsigned long contentType, long activeControllerType) override {
        note("reportScreenView " + std::to_string(contentType) + " " + std::to_string(activeControllerType));
    }
};
