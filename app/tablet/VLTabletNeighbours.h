#pragma once

// What the tablet's root and category screens ask of subsystems that have
// not landed yet: the play dispatcher, the moments module, the
// in-app notifications and the settings screens, and the category screens
// of the later content kinds. Each call first goes through `note` with its
// name, so a test's fake can record the calls as one ordered trace; until
// the subsystems land the calls do nothing and the queries answer what
// `facts` holds. Installed through VLTabletNeighboursProvider; with none
// installed the screens use a default instance.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/VLServiceProvider.h"
#include "platform/ui/Geometry.h"

namespace pf {
class View;
class ViewController;
}  // namespace pf
class VLBatchOperation;
class VLCategoryViewController;
class VLContentHandler;
class VLFiltersProxy;
class VLItemPlayDispatcher;
class VLPlayDisplatcherDelegate;

/// The paging content handler of a content type (the category kinds pick
/// their own as they land; until then the base screens take this one).
std::shared_ptr<VLContentHandler> makeContentHandlerForContentType(unsigned long contentType);

class VLTabletNeighbours {
public:
    struct Facts {
        /// The moments module has a modal of its own up (and closes it).
        bool momentsModalUp = false;
        /// The application delegate holds a getting-started screen.
        bool holdsGettingStartedScreen = false;
        /// The cast device: connected, able to queue, playing a video.
        bool castConnected = false;
        bool castHasQueue = false;
        bool castPlayingVideo = false;
        /// The device's API offers the advanced search.
        bool advancedSearchSupported = false;
        /// A hosted remote-access agent is selected.
        bool hostedAgentSelected = false;
    };

    virtual ~VLTabletNeighbours() = default;
    virtual void note(const std::string& call) { (void)call; }

    /// The category screen of a root-screen type (1 videos ... 9 favourites,
    /// 7 the photo library's albums); a bare screen for a type without one.
    virtual std::shared_ptr<pf::ViewController> makeCategoryScreen(long activeControllerType);

    /// A category screen's play dispatcher over the screen's answers (the
    /// application's dispatcher and handlers unless a test records them).
    virtual std::shared_ptr<VLItemPlayDispatcher> makePlayDispatcher(
        const std::shared_ptr<VLPlayDisplatcherDelegate>& answers);
    /// The overlay that cancels a queued file operation (or all activity).
    virtual std::shared_ptr<pf::ViewController> makeFileOperationOverlay(
        const std::shared_ptr<VLBatchOperation>& batch);

    /// The play-a-video lesson over the first video's place, or its notification marked done.
    virtual void presentPlayAVideoLesson(const std::shared_ptr<pf::ViewController>& over, const pf::Rect& cutOut);
    virtual void markPlayAVideoLessonComplete();

    // The moments module and getting started.
    virtual bool dismissMomentsModals();
    virtual void presentMomentsScreen(const std::shared_ptr<pf::ViewController>& presenter);
    virtual void dismissMomentsScreen(bool animated);
    virtual void loadGettingStartedController();
    virtual bool holdsGettingStartedScreen();
    /// Presented screens that may never be closed unforced (the video remote).
    virtual bool isVideoRemoteScreen(const std::shared_ptr<pf::ViewController>& screen);

    // The root screen's menus and pop-overs (their screens land later).
    virtual std::shared_ptr<pf::ViewController> makeBrowseMenu();
    virtual std::shared_ptr<pf::ViewController> makeNotificationsPanel();
    /// The open-notifications lesson (identifier type 10) is marked complete and saved.
    virtual void markNotificationsLessonComplete();
    virtual std::shared_ptr<pf::ViewController> makeLocalNowPlaying();
    virtual std::shared_ptr<pf::ViewController> makeCastRemote();
    virtual std::shared_ptr<pf::ViewController> makeVideoRemote();
    virtual std::shared_ptr<pf::ViewController> makeSimpleSearch();
    /// The import screen of a picked file (the uploader takes the file and the root screen as delegate).
    virtual std::shared_ptr<pf::ViewController> makeImportController();
    virtual void handOverPickedFile(const std::shared_ptr<pf::ViewController>& importController,
                                    const std::string& url);
    /// The toast of an import that started: its title and message.
    virtual void showToast(const std::shared_ptr<pf::View>& in, const std::string& title, const std::string& message);
    /// The filters screen over the root for the type, with the proxy whose delegate hears its Done (may be null).
    virtual void displayMetadataFilters(const std::shared_ptr<pf::ViewController>& root, long filterType,
                                        const std::shared_ptr<VLFiltersProxy>& proxy);
    virtual bool isCastConnected() { return facts.castConnected; }
    virtual bool castHasQueueCapabilities() { return facts.castHasQueue; }
    virtual bool castIsPlayingVideo() { return facts.castPlayingVideo; }
    /// The device's API offers it (or the fact says so).
    virtual bool isAdvancedSearchSupported();
    /// The filter type of a root-screen type (0: none).
    virtual long filterTypeForContent(long activeControllerType);
    virtual bool isHostedAgentSelected() { return facts.hostedAgentSelected; }
    /// The in-app notifications of device state: secure network, NAS cards.
    virtual void updateDeviceNotifications() { note("updateDeviceNotifications"); }

    // Getting started: the page of a step (none for the lessons and unknown steps),
    // the due steps, the lessons done and the redirection to a lesson.
    virtual std::shared_ptr<pf::ViewController> makeGettingStartedPage(long step);
    virtual std::vector<long> gettingStartedSteps();
    virtual bool isNotificationCompleted(long identifierType);
    virtual void redirectForNotificationAction(long action, const std::shared_ptr<pf::ViewController>& sender);

    // Analytics.
    virtual void reportScreenView(unsigned long contentType, long activeControllerType);

    Facts facts;
};

using VLTabletNeighboursProvider = VLServiceProvider<VLTabletNeighbours>;

/// The installed neighbours, else one default instance.
std::shared_ptr<VLTabletNeighbours> tabletNeighbours();
