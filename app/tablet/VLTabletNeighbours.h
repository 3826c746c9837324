#pragma once

// What the tablet's root and category screens ask of subsystems that have
// not landed yet: the play dispatcher, the filters, the moments module, the
// in-app notifications and the settings screens, and the category screens
// of the later content kinds. Each call first goes through `note` with its
// name, so a test's fake can record the calls as one ordered trace; until
// the subsystems land the calls do nothing and the queries answer what
// `facts` holds. Installed through VLTabletNeighboursProvider; with none
// installed the screens use a default instance.

#include <memory>
#include <string>

#include "app/foundation/VLServiceProvider.h"

namespace pf {
class ViewController;
}
class VLCategoryViewController;
class VLContentHandler;

/// The paging content handler of a content type (the category kinds pick
/// their own as they land; until then the base screens take this one).
std::shared_ptr<VLContentHandler> makeContentHandlerForContentType(unsigned long contentType);

class VLTabletNeighbours {
public:
    struct Facts {
        /// A metadata filter applies to the screen's filter type.
        bool filterApplied = false;
        /// The moments module has a modal of its own up (and closes it).
        bool momentsModalUp = false;
        /// The application delegate holds a getting-started screen.
        bool holdsGettingStartedScreen = false;
    };

    virtual ~VLTabletNeighbours() = default;
    virtual void note(const std::string& call) { (void)call; }

    /// The category screen of a root-screen type (1 videos ... 9 favourites);
    /// until the kinds land, a base category screen of the type's content.
    virtual std::shared_ptr<pf::ViewController> makeCategoryScreen(long activeControllerType);

    // Presentations of the root screen (its menus, not built yet).
    virtual void dismissAllPopovers(bool animated);
    virtual void showNowPlaying();
    virtual bool dismissMomentsModals();
    virtual void presentMomentsScreen(const std::shared_ptr<pf::ViewController>& presenter);
    virtual void dismissMomentsScreen(bool animated);
    virtual void loadGettingStartedController();
    virtual bool holdsGettingStartedScreen();
    /// Presented screens that may never be closed unforced (the video remote).
    virtual bool isVideoRemoteScreen(const std::shared_ptr<pf::ViewController>& screen);

    // Filters.
    virtual bool isFilterAppliedForContentType(unsigned long contentType);

    // Analytics.
    virtual void reportScreenView(unsigned long contentType, long activeControllerType);

    Facts facts;
};

using VLTabletNeighboursProvider = VLServiceProvider<VLTabletNeighbours>;

/// The installed neighbours, else one default instance.
std::shared_ptr<VLTabletNeighbours> tabletNeighbours();
