#pragma once

// The tablet screens' neighbours in the running application, each the
// subsystem's own: the category screens and their play dispatcher, the
// browse menu, the notifications panel and its lesson, now playing (local,
// the cast queue's remote, the cast video's remote) and the cast facts, the
// moments timeline, getting started, search, import and filters, the hosted
// remote-access agent, the device's in-app notifications and the screen
// views. Installed by installTabletRootScreen.

#include <memory>
#include <string>
#include <vector>

#include "app/tablet/VLTabletNeighbours.h"

class VLTabletAppNeighbours : public VLTabletNeighbours {
public:
    /// The open-notifications lesson's identifier type.
    static constexpr long kNotificationsLessonType = 10;
    /// The play-a-video lesson's identifier type.
    static constexpr long kPlayAVideoLessonType = 9;
    /// Secure wireless network, secure router connection, and the two NAS cards.
    static constexpr long kSecureWirelessNetworkType = 28;
    static constexpr long kSecureRouterConnectionType = 29;
    static constexpr long kFerrowynCardType = 5;
    static constexpr long kSharedFoldersCardType = 6;

    std::shared_ptr<pf::ViewController> makeCategoryScreen(long activeControllerType) override;
    std::shared_ptr<VLItemPlayDispatcher> makePlayDispatcher(
        const std::shared_ptr<VLPlayDisplatcherDelegate>& answers) override;
    std::shared_ptr<pf::ViewController> makeFileOperationOverlay(
        const std::shared_ptr<VLBatchOperation>& batch) override;
    void presentPlayAVideoLesson(const std::shared_ptr<pf::ViewController>& over, const pf::Rect& cutOut) override;
    void markPlayAVideoLessonComplete() override;

    bool dismissMomentsModals() override;
    void presentMomentsScreen(const std::shared_ptr<pf::ViewController>& presenter) override;
    void dismissMomentsScreen(bool animated) override;
    /// The timeline the root screen keeps between openings (none before the first).
    std::shared_ptr<pf::ViewController> momentsViewController() const;
    void loadGettingStartedController() override;
    bool holdsGettingStartedScreen() override;
    bool isVideoRemoteScreen(const std::shared_ptr<pf::ViewController>& screen) override;

    std::shared_ptr<pf::ViewController> makeBrowseMenu() override;
    std::shared_ptr<pf::ViewController> makeNotificationsPanel() override;
    void markNotificationsLessonComplete() override;
    std::shared_ptr<pf::ViewController> makeLocalNowPlaying() override;
    std::shared_ptr<pf::ViewController> makeCastRemote() override;
    std::shared_ptr<pf::ViewController> makeVideoRemote() override;
    std::shared_ptr<pf::ViewController> makeSimpleSearch() override;
    std::shared_ptr<pf::ViewController> makeImportController() override;
    void handOverPickedFile(const std::shared_ptr<pf::ViewController>& importController,
                            const std::string& url) override;
    void showToast(const std::shared_ptr<pf::View>& in, const std::string& title, const std::string& message) override;
    void displayMetadataFilters(const std::shared_ptr<pf::ViewController>& root, long filterType,
                                const std::shared_ptr<VLFiltersProxy>& proxy) override;
    bool isCastConnected() override;
    bool castHasQueueCapabilities() override;
    bool castIsPlayingVideo() override;
    bool isAdvancedSearchSupported() override;
    long filterTypeForContent(long activeControllerType) override;
    bool isHostedAgentSelected() override;
    void updateDeviceNotifications() override;

    std::shared_ptr<pf::ViewController> makeGettingStartedPage(long step) override;
    std::vector<long> gettingStartedSteps() override;
    bool isNotificationCompleted(long identifierType) override;
    void redirectForNotificationAction(long action, const std::shared_ptr<pf::ViewController>& sender) override;

    void reportScreenView(unsigned long contentType, long activeControllerType) override;

private:
    std::string momentsSerial_;
};
