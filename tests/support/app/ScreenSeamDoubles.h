#pragma once

// Doubles of the screens' seams for tests: each answers as nothing is known
// (no browse screen, nothing cast, nothing downloading), so a test's fake
// overrides only what its case is about.

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/actionbar/VLActionBarController.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "app/phone/VLBrowseMenuAppNeighbours.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/playback/VLStreamingServices.h"
#include "app/playback/VLVideoPlayHandler.h"
#include "app/tablet/VLTabletAppNeighbours.h"
#include "app/toolkit/UIAlertController_AlertViews.h"
#include "app/toolkit/UINavigationBar_Additions.h"
#include "app/toolkit/VLNotificationsButton.h"
#include "app/transfers/downloadandplay/DownloadAndPlayServices.h"
#include "app/transfers/streamingproxy/VLStreamingProxyServices.h"
#include "platform/foundation/Value.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "support/app/ServiceSeamDoubles.h"

class NullNavigationBarThemeServices : public VLNavigationBarThemeServices {
public:
    std::shared_ptr<pf::NavigationController> getCurrentNavigationController() const override { return nullptr; }
};

class NullNotificationsStateSource : public VLNotificationsStateSource {
public:
    std::optional<pf::Dictionary> lastNotificationsState() const override { return std::nullopt; }
};

class NullFileBrowserOffer : public VLFileBrowserOffer {
public:
    void handleFerrowynConfirmationAction(const std::shared_ptr<pf::ViewController>&) override {}
    std::shared_ptr<pf::ViewController> currentViewController() const override { return nullptr; }
};

class NullStreamingProxyNeighbours : public VLStreamingProxyNeighbours {
public:
    bool hasSelectedRelayDevice() const override { return false; }
    void reconnectWithCompletionHandler(std::function<void(bool success)> completion) override {
        if (completion) completion(false);
    }
    std::string connectedZRVModelName() const override { return {}; }
    std::string currentDeviceSSID() const override { return {}; }
    void stopMoviePlayer(const std::shared_ptr<pf::MoviePlayerViewController>& controller) override {
        (void)controller;
    }
};

class NullDownloadAndPlayNeighbours : public DownloadAndPlayNeighbours {
public:
    bool isConnectedToNASDevice() const override { return false; }
    void enableDownloadAndPlay() override {}
    void enableSystemIdleTimer() override {}
};

class NullStreamingServices : public VLStreamingServices {
public:
    bool isConnected() const override { return false; }
    void streamSong(const pf::Dictionary&, double) override {}
    void enqueueItems(const std::vector<std::shared_ptr<VLBaseItem>>&, std::function<void()>,
                      std::function<void()> failure) override {
        if (failure) failure();
    }
    bool hasQueueCapabilities() const override { return false; }
    void playItems(const std::vector<std::shared_ptr<VLBaseItem>>& items, long index, std::function<void()> success,
                   std::function<void()> failure) override {
        (void)items;
        (void)index;
        (void)success;
        if (failure) failure();
    }
    void streamVideo(const std::shared_ptr<VLBaseItem>& video) override { (void)video; }
    void streamPhoto(const std::shared_ptr<VLBaseItem>& photo) override { (void)photo; }
    unsigned long long maxQueueLength() const override { return 100; }
    void disconnectFromDevice() override {}
    void displayDisconnectedToastNotification() override {}
};

class NullNotificationTransfers : public VLNotificationTransfers {
public:
    long retrieveNumberOfDownloadRequests() const override { return 0; }
    long retrieveNumberOfUploadRequests() const override { return 0; }
    long retrieveNumberOfImportRequests() const override { return 0; }
    long totalNumberOfAutouploads() const override { return 0; }
    bool isAutoUploadSupported() const override { return false; }
    pf::Array retrieveDownloadRequestsConvertInDummyItems(bool convert, bool setAsProgressDelegates) override {
        (void)convert, (void)setAsProgressDelegates;
        return {};
    }
    pf::Array retrieveUploadRequestsConvertInDummyItems(bool convert, bool setAsProgressDelegates) override {
        (void)convert, (void)setAsProgressDelegates;
        return {};
    }
    pf::Array retrieveImportRequestsAndConvertInDummyItems(bool convert) override {
        (void)convert;
        return {};
    }
    void removeDownloadProgressDelegateItem(const VLDummyActivityItem& item) override { (void)item; }
    void removeUploadProgressDelegateItem(const VLDummyActivityItem& item) override { (void)item; }
    void cancelAllItemsAndSuspend(bool suspend) override { (void)suspend; }
    void cancelAllUploads() override {}
    void cancelAllImportOperations() override {}
    void retryImportOperation(const std::shared_ptr<VLImportOperationFields>& operation) override { (void)operation; }
};

/// No browse screen, nothing downloading, no proxy; play dispatchers and the
/// live listing's folder as the application makes and reads them.
class NullItemListNeighbours : public VLItemListAppNeighbours {
public:
    std::shared_ptr<VLActionBarProxy> browseActionBarProxy() const override { return nullptr; }
    std::shared_ptr<VLPresentationProxy> browsePresentationProxy() const override { return nullptr; }
    std::shared_ptr<pf::ViewController> browseScreen() const override { return nullptr; }
    void setBrowseSearchContentType(unsigned long) override {}
    void presentBrowseMenu(bool) override {}
    void setBrowseActiveControllerType(long) override {}
    void displayMetadataFilters(long) override {}
    bool isDownloadingItemWithURL(const std::optional<std::string>&) const override { return false; }
    bool downloadAndPlayProxyRecentlyActive() const override { return false; }
};

/// No tablet main screen to ask.
class NullTabletMainScreenServices : public VLTabletMainScreenServices {
public:
    void enableInteractivePopGesture(bool) override {}
};

/// The tablet's screens with nothing around them: the category screens,
/// search, import, filters and getting-started pages as the application makes
/// them; no moments modal, no getting-started flow, bare menus, panel and
/// remotes, nothing cast, no hosted agent, no device notice, no screen view.
class NullTabletNeighbours : public VLTabletAppNeighbours {
public:
    bool dismissMomentsModals() override { return false; }
    void loadGettingStartedController() override {}
    bool holdsGettingStartedScreen() override { return false; }
    bool isVideoRemoteScreen(const std::shared_ptr<pf::ViewController>&) override { return false; }
    std::shared_ptr<pf::ViewController> makeBrowseMenu() override { return pf::ViewController::create(); }
    std::shared_ptr<pf::ViewController> makeNotificationsPanel() override { return pf::ViewController::create(); }
    void markNotificationsLessonComplete() override {}
    std::shared_ptr<pf::ViewController> makeLocalNowPlaying() override { return pf::ViewController::create(); }
    std::shared_ptr<pf::ViewController> makeCastRemote() override {
        return pf::NavigationController::create(pf::ViewController::create());
    }
    std::shared_ptr<pf::ViewController> makeVideoRemote() override { return pf::ViewController::create(); }
    bool isCastConnected() override { return false; }
    bool castHasQueueCapabilities() override { return false; }
    bool castIsPlayingVideo() override { return false; }
    bool isHostedAgentSelected() override { return false; }
    void updateDeviceNotifications() override {}
    void reportScreenView(unsigned long, long) override {}
};

/// No hosted-service download recorded.
class NullVorrelDownloadLookup : public VLVorrelDownloadLookup {
public:
    bool hasVorrelVideoDownloadingItemWithURL(const std::string&) const override { return false; }
};

/// The browse menu with nothing around it: nothing presented, no notification
/// touched, nothing playing; moments and the import screen as the application opens them.
class NullBrowseMenuNeighbours : public VLBrowseMenuAppNeighbours {
public:
    void presentAdvancedSearch(unsigned long, const std::optional<std::string>&) override {}
    std::shared_ptr<pf::ViewController> simpleSearchScreen() override { return nullptr; }
    long filterTypeForContent(long) const override { return 0; }
    void displayMetadataFilters(long) override {}
    bool dismissMomentsModals() override { return false; }
    std::shared_ptr<pf::ViewController> makeNotificationsScreen() override { return nullptr; }
    void markNotificationsOfTypeComplete(long) override {}
    void removeNotificationsOfType(long) override {}
    void addUnsecuredWirelessNetworkNotification() override {}
    void addFerrowynGSCardNotification() override {}
    void addSharedFoldersGSCardNotification() override {}
    void showConnectionLostWhileDownloadingNotice() override {}
    bool deviceWirelessNetworkSecured() const override { return true; }
    std::shared_ptr<pf::ViewController> makeNowPlayingScreen() override { return nullptr; }
    bool musicPlaying() const override { return false; }
    bool musicPaused() const override { return false; }
    std::optional<std::string> mediaItemURL() const override { return std::nullopt; }
    void stopMusic(bool) override {}
    bool imageViewerPresented() const override { return false; }
    bool moviePlayerPresented() const override { return false; }
    void presentWiFiConnections() override {}
    void presentDeviceSelection() override {}
    void presentSettings() override {}
    void presentBatteryStatus() override {}
    void presentStreamingDeviceList() override {}
    void presentSortOptions(const pf::ObjectPtr&) override {}
    void openWebFileManager(const std::string&) override {}
    void cancelAllAutoUploads() override {}
    bool gettingStartedScreensAvailable() const override { return false; }
    void sendEvent(const std::string&, const std::string&, const std::string&) override {}
};

/// The browse menu's asks recorded, with the facts a case sets.
class RecordingBrowseMenuNeighbours : public NullBrowseMenuNeighbours {
public:
    std::vector<std::string> calls;
    long filterType = 0;
    bool secured = true;
    bool playing = false;
    bool paused = false;
    bool viewer = false;
    bool moviePlayer = false;
    std::optional<std::string> songURL;
    int notificationScreensMade = 0;
    std::shared_ptr<pf::ViewController> search = std::make_shared<pf::ViewController>();

    void presentAdvancedSearch(unsigned long type, const std::optional<std::string>&) override {
        calls.push_back("advancedSearch " + std::to_string(type));
    }
    std::shared_ptr<pf::ViewController> simpleSearchScreen() override { return search; }
    long filterTypeForContent(long active) const override { return active == 1 ? filterType : 0; }
    void displayMetadataFilters(long type) override { calls.push_back("filters " + std::to_string(type)); }
    std::shared_ptr<pf::ViewController> makeImportScreen(const std::string& url) override {
        calls.push_back("import " + url);
        return std::make_shared<pf::ViewController>();
    }
    std::shared_ptr<pf::ViewController> makeNotificationsScreen() override {
        ++notificationScreensMade;
        return std::make_shared<pf::ViewController>();
    }
    void markNotificationsOfTypeComplete(long type) override { calls.push_back("complete " + std::to_string(type)); }
    void removeNotificationsOfType(long type) override { calls.push_back("remove " + std::to_string(type)); }
    void addUnsecuredWirelessNetworkNotification() override { calls.push_back("unsecured"); }
    void addFerrowynGSCardNotification() override { calls.push_back("webCard"); }
    void addSharedFoldersGSCardNotification() override { calls.push_back("sharedCard"); }
    bool deviceWirelessNetworkSecured() const override { return secured; }
    bool musicPlaying() const override { return playing; }
    bool musicPaused() const override { return paused; }
    std::optional<std::string> mediaItemURL() const override { return songURL; }
    void stopMusic(bool) override { calls.push_back("stopMusic"); }
    bool imageViewerPresented() const override { return viewer; }
    bool moviePlayerPresented() const override { return moviePlayer; }
    void openWebFileManager(const std::string& link) override { calls.push_back("web " + link); }
    void cancelAllAutoUploads() override { calls.push_back("cancelAutoUploads"); }
    void sendEvent(const std::string&, const std::string& action, const std::string&) override {
        calls.push_back("event " + action);
    }
    bool called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};
