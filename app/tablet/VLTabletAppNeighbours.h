#pragma once

// The tablet screens' neighbours in the running application: the browse
// menu, the notifications panel and its lesson, now playing (local, the cast
// queue's remote, the cast video's remote) and the cast facts, the moments
// timeline, the getting-started screens, the hosted remote-access agent and
// the device's in-app notifications, each the landed subsystem's own. What
// is not here (advanced search, filters, the category kinds) stays the base
// class's. Installed by installTabletRootScreen.

#include <memory>
#include <string>

#include "app/tablet/VLTabletNeighbours.h"

class VLTabletAppNeighbours : public VLTabletNeighbours {
public:
    /// The open-notifications lesson's identifier type.
    static constexpr long kNotificationsLessonType = 10;
    /// Secure wireless network, secure router connection, and the two NAS cards.
    static constexpr long kSecureWirelessNetworkType = 28;
    static constexpr long kSecureRouterConnectionType = 29;
    static constexpr long kFerrowynCardType = 5;
    static constexpr long kSharedFoldersCardType = 6;

    std::shared_ptr<pf::ViewController> makeBrowseMenu() override;
    std::shared_ptr<pf::ViewController> makeNotificationsPanel() override;
    void markNotificationsLessonComplete() override;
    std::shared_ptr<pf::ViewController> makeLocalNowPlaying() override;
    std::shared_ptr<pf::ViewController> makeCastRemote() override;
    std::shared_ptr<pf::ViewController> makeVideoRemote() override;
    bool isVideoRemoteScreen(const std::shared_ptr<pf::ViewController>& screen) override;
    bool isCastConnected() override;
    bool castHasQueueCapabilities() override;
    bool castIsPlayingVideo() override;

    bool dismissMomentsModals() override;
    void presentMomentsScreen(const std::shared_ptr<pf::ViewController>& presenter) override;
    /// The timeline, made on the first opening and kept; none before.
    /// The timeline the root screen keeps between openings.
    std::shared_ptr<pf::ViewController> momentsViewController() const;

    void loadGettingStartedController() override;
    bool holdsGettingStartedScreen() override;
    bool isHostedAgentSelected() override;
    void updateDeviceNotifications() override;

private:
    std::string momentsSerial_;
};
