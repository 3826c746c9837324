#pragma once

// What the getting-started cards, the lessons and the large-files picker ask
// of the screens and services around them: the application delegate's
// getting-started screens, the root screens (the tablet's main screen, the
// phone's browse list), the video play handler and the upload's header
// check. The defaults reach the landed screens and services; tests install a
// recording fake through VLGettingStartedNeighboursProvider.

#include <memory>
#include <string>
#include <vector>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Object.h"
#include "platform/ui/Geometry.h"

namespace pf {
class ViewController;
}
class VLBaseItem;

class VLGettingStartedNeighbours {
public:
    using Controller = std::shared_ptr<pf::ViewController>;
    virtual ~VLGettingStartedNeighbours() = default;

    // ---- Application delegate
    virtual bool isTablet() const;
    /// The root screen (`currentViewController`).
    virtual Controller currentViewController() const;
    /// The page screen exists and its flow runs.
    virtual bool isDuringGettingStartedFlow() const;
    /// Clears the page screen's flow flag and dismisses the getting-started screens.
    virtual void endGettingStartedFlow();
    virtual void dismissGettingStartedController();
    virtual bool redirectForNotificationAction(long action, const pf::ObjectPtr& sender);
    virtual void switchToLightStyle();

    // ---- Connection manager
    /// The drive's Wi-Fi security status (2: WPA).
    virtual unsigned long pelloranWifiStatus() const;
    /// The drive's network name ("" when none).
    virtual std::string currentDeviceSSID() const;
    /// The second NAS kind's getting-started cards, once, after the delay.
    virtual void showFerrowynCardsIfNeededAfterDelay(double seconds);

    // ---- Root screens
    /// Tablet: the main screen opens the on-device category.
    virtual void loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate);
    /// The video screen of the play-a-video lesson (browse list or main screen).
    virtual void loadVideoScreenForPlayAVideoLesson(bool lesson, bool autoNavigate);
    /// The same of the given root screen.
    virtual void loadVideoScreenOfRootForPlayAVideoLesson(const Controller& root, bool lesson, bool autoNavigate);
    /// Phone: the browse list lays out its content navigation anew.
    virtual void resetNavigationlayout(const Controller& root);
    /// The frame of the root's action-bar button of the type, in the root's view; empty without one.
    virtual pf::Rect notificationsButtonFrameInRoot(const Controller& root, long buttonType);
    virtual void hideModalsAndMenues(const Controller& root, bool force);
    /// The items of the root's top screen (its data helper's data source).
    virtual std::vector<pf::ObjectPtr> topScreenItems(const Controller& root);
    /// The top screen's video play handler plays the item (no view).
    virtual void playThroughVorrelVideo(const Controller& root, const pf::ObjectPtr& video);
    /// Opens the notifications panel from the action bar's notifications button.
    virtual void openNotificationsPanel(const Controller& root);

    // ---- Upload
    /// Hands an item to the network manager's header check, which starts its upload.
    virtual void checkHeadersForItem(const std::shared_ptr<VLBaseItem>& item);
    /// The upload album's name.
    virtual std::string currentAssetCollectionName() const;
};

using VLGettingStartedNeighboursProvider = VLServiceProvider<VLGettingStartedNeighbours>;

/// The installed neighbours, else one default instance.
std::shared_ptr<VLGettingStartedNeighbours> gettingStartedNeighbours();
