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
    virtual bool isTablet() const = 0;
    /// The root screen (`currentViewController`).
    virtual Controller currentViewController() const = 0;
    /// The page screen exists and its flow runs.
    virtual bool isDuringGettingStartedFlow() const = 0;
    /// Clears the page screen's flow flag and dismisses the getting-started screens.
    virtual void endGettingStartedFlow() = 0;
    virtual void dismissGettingStartedController() = 0;
    virtual bool redirectForNotificationAction(long action, const pf::ObjectPtr& sender) = 0;
    virtual void switchToLightStyle() = 0;

    // ---- Connection manager
    /// The drive's Wi-Fi security status (2: WPA).
    virtual unsigned long pelloranWifiStatus() const = 0;
    /// The drive's network name ("" when none).
    virtual std::string currentDeviceSSID() const = 0;
    /// The second NAS kind's getting-started cards, once, after the delay.
    virtual void showFerrowynCardsIfNeededAfterDelay(double seconds) = 0;

    // ---- Root screens
    /// Tablet: the main screen opens the on-device category.
    virtual void loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate) = 0;
    /// The video screen of the play-a-video lesson (browse list or main screen).
    virtual void loadVideoScreenForPlayAVideoLesson(bool lesson, bool autoNavigate) = 0;
    /// The same of the given root screen.
    virtual void loadVideoScreenOfRootForPlayAVideoLesson(const Controller& root, bool lesson, bool autoNavigate) = 0;
    /// Phone: the browse list lays out its content navigation anew.
    virtual void resetNavigationlayout(const Controller& root) = 0;
    /// The frame of the root's action-bar button of the type, in the root's view; empty without one.
    virtual pf::Rect notificationsButtonFrameInRoot(const Controller& root, long buttonType) = 0;
    virtual void hideModalsAndMenues(const Controller& root, bool force) = 0;
    /// The items of the root's top screen (its data helper's data source).
    virtual std::vector<pf::ObjectPtr> topScreenItems(const Controller& root) = 0;
    /// The top screen's video play handler plays the item (no view).
    virtual void playThroughVorrelVideo(const Controller& root, const pf::ObjectPtr& video) = 0;
    /// Opens the notifications panel from the action bar's notifications button.
    virtual void openNotificationsPanel(const Controller& root) = 0;

    // ---- Upload
    /// Hands an item to the network manager's header check, which starts its upload.
    virtual void checkHeadersForItem(const std::shared_ptr<VLBaseItem>& item) = 0;
    /// The upload album's name.
    virtual std::string currentAssetCollectionName() const = 0;
};

/// The application's own GettingStartedNeighbours, installed by the composition.
class VLGettingStartedAppNeighbours : public VLGettingStartedNeighbours {
public:
    bool isTablet() const override;
    Controller currentViewController() const override;
    bool isDuringGettingStartedFlow() const override;
    void endGettingStartedFlow() override;
    void dismissGettingStartedController() override;
    bool redirectForNotificationAction(long action, const pf::ObjectPtr& sender) override;
    void switchToLightStyle() override;
    unsigned long pelloranWifiStatus() const override;
    std::string currentDeviceSSID() const override;
    void showFerrowynCardsIfNeededAfterDelay(double seconds) override;
    void loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate) override;
    void loadVideoScreenForPlayAVideoLesson(bool lesson, bool autoNavigate) override;
    void loadVideoScreenOfRootForPlayAVideoLesson(const Controller& root, bool lesson, bool autoNavigate) override;
    void resetNavigationlayout(const Controller& root) override;
    pf::Rect notificationsButtonFrameInRoot(const Controller& root, long buttonType) override;
    void hideModalsAndMenues(const Controller& root, bool force) override;
    std::vector<pf::ObjectPtr> topScreenItems(const Controller& root) override;
    void playThroughVorrelVideo(const Controller& root, const pf::ObjectPtr& video) override;
    void openNotificationsPanel(const Controller& root) override;
    void checkHeadersForItem(const std::shared_ptr<VLBaseItem>& item) override;
    std::string currentAssetCollectionName() const override;
};

using VLGettingStartedNeighboursProvider = VLServiceProvider<VLGettingStartedNeighbours>;

/// The installed neighbours, else one default instance.
std::shared_ptr<VLGettingStartedNeighbours> gettingStartedNeighbours();
