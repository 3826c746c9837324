#pragma once

// What the tablet's root and category screens ask of the subsystems around
// them: the category screens and their play dispatcher, the moments module,
// the in-app notifications and getting started, the menus and pop-overs, the
// cast receiver, the filters, search and import, and analytics. The
// application's implementation is VLTabletAppNeighbours, installed by the
// composition; tests install fakes.

#include <memory>
#include <string>
#include <vector>

#include "app/foundation/VLServiceProvider.h"
#include "platform/ui/Geometry.h"

namespace pf {
class View;
class ViewController;
}  // namespace pf
class VLBatchOperation;
class VLContentHandler;
class VLFiltersProxy;
class VLItemPlayDispatcher;
class VLPlayDisplatcherDelegate;

/// The paging content handler of a content type (the generic one for a type without its own).
std::shared_ptr<VLContentHandler> makeContentHandlerForContentType(unsigned long contentType);

class VLTabletNeighbours {
public:
    virtual ~VLTabletNeighbours() = default;

    /// The category screen of a root-screen type (1 videos ... 9 favourites,
    /// 7 the photo library's albums); a bare screen for a type without one.
    virtual std::shared_ptr<pf::ViewController> makeCategoryScreen(long activeControllerType) = 0;

    /// A category screen's play dispatcher over the screen's answers.
    virtual std::shared_ptr<VLItemPlayDispatcher> makePlayDispatcher(
        const std::shared_ptr<VLPlayDisplatcherDelegate>& answers) = 0;
    /// The overlay that cancels a queued file operation (or all activity).
    virtual std::shared_ptr<pf::ViewController> makeFileOperationOverlay(
        const std::shared_ptr<VLBatchOperation>& batch) = 0;

    /// The play-a-video lesson over the first video's place, or its notification marked done.
    virtual void presentPlayAVideoLesson(const std::shared_ptr<pf::ViewController>& over, const pf::Rect& cutOut) = 0;
    virtual void markPlayAVideoLessonComplete() = 0;

    // The moments module and getting started.
    /// Closes the moments module's own modal; whether one was up.
    virtual bool dismissMomentsModals() = 0;
    virtual void presentMomentsScreen(const std::shared_ptr<pf::ViewController>& presenter) = 0;
    virtual void dismissMomentsScreen(bool animated) = 0;
    virtual void loadGettingStartedController() = 0;
    /// The getting-started flow is on screen.
    virtual bool holdsGettingStartedScreen() = 0;
    /// Presented screens that may never be closed unforced (the video remote).
    virtual bool isVideoRemoteScreen(const std::shared_ptr<pf::ViewController>& screen) = 0;

    // The root screen's menus and pop-overs.
    virtual std::shared_ptr<pf::ViewController> makeBrowseMenu() = 0;
    virtual std::shared_ptr<pf::ViewController> makeNotificationsPanel() = 0;
    /// The open-notifications lesson (identifier type 10) is marked complete and saved.
    virtual void markNotificationsLessonComplete() = 0;
    virtual std::shared_ptr<pf::ViewController> makeLocalNowPlaying() = 0;
    virtual std::shared_ptr<pf::ViewController> makeCastRemote() = 0;
    virtual std::shared_ptr<pf::ViewController> makeVideoRemote() = 0;
    virtual std::shared_ptr<pf::ViewController> makeSimpleSearch() = 0;
    /// The import screen of a picked file (the uploader takes the file and the root screen as delegate).
    virtual std::shared_ptr<pf::ViewController> makeImportController() = 0;
    virtual void handOverPickedFile(const std::shared_ptr<pf::ViewController>& importController,
                                    const std::string& url) = 0;
    /// The toast of an import that started: its title and message.
    virtual void showToast(const std::shared_ptr<pf::View>& in, const std::string& title,
                           const std::string& message) = 0;
    /// The filters screen over the root for the type, with the proxy whose delegate hears its Done (may be null).
    virtual void displayMetadataFilters(const std::shared_ptr<pf::ViewController>& root, long filterType,
                                        const std::shared_ptr<VLFiltersProxy>& proxy) = 0;
    // The cast receiver: connected, able to queue, playing a video.
    virtual bool isCastConnected() = 0;
    virtual bool castHasQueueCapabilities() = 0;
    virtual bool castIsPlayingVideo() = 0;
    /// The device's API offers the advanced search.
    virtual bool isAdvancedSearchSupported() = 0;
    /// The filter type of a root-screen type (0: none).
    virtual long filterTypeForContent(long activeControllerType) = 0;
    /// A hosted remote-access agent is selected.
    virtual bool isHostedAgentSelected() = 0;
    /// The in-app notifications of device state: secure network, NAS cards.
    virtual void updateDeviceNotifications() = 0;

    // Getting started: the page of a step (none for the lessons and unknown steps),
    // the due steps, the lessons done and the redirection to a lesson.
    virtual std::shared_ptr<pf::ViewController> makeGettingStartedPage(long step) = 0;
    virtual std::vector<long> gettingStartedSteps() = 0;
    virtual bool isNotificationCompleted(long identifierType) = 0;
    virtual void redirectForNotificationAction(long action, const std::shared_ptr<pf::ViewController>& sender) = 0;

    /// Analytics: the screen view of a category screen's content type under the root's type.
    virtual void reportScreenView(unsigned long contentType, long activeControllerType) = 0;
};

using VLTabletNeighboursProvider = VLServiceProvider<VLTabletNeighbours>;

/// The installed neighbours; with none installed (reported by name), the application's own.
std::shared_ptr<VLTabletNeighbours> tabletNeighbours();
