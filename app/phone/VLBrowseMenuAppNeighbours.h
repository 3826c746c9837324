#pragma once

// The application's answers to the phone's browse menu: the router's screens
// (settings, power status, Wi-Fi, device selection, the cast list, filters,
// the web file manager) presented over the browse screen, the sort sheet,
// the simple and advanced search, the notifications panel and manager, now
// playing and the music player of the application delegate, moments and the
// import of a picked document. Installed by the composition.

#include <memory>

#include "app/phone/VLBrowseTableViewControlleriPhone.h"

class VLAdvSearchMainVC;
class VLAdvSearchProxy;

class VLBrowseMenuAppNeighbours : public VLBrowseMenuNeighbours {
public:
    void presentAdvancedSearch(unsigned long contentType, const std::optional<std::string>& itemPath) override;
    std::shared_ptr<pf::ViewController> simpleSearchScreen() override;
    long filterTypeForContent(long activeControllerType) const override;
    void displayMetadataFilters(long filterType) override;
    void presentMoments(bool autoNavigate) override;
    bool dismissMomentsModals() override;
    std::shared_ptr<pf::ViewController> makeImportScreen(const std::string& sourceFileURL) override;
    void showImportToast(const std::shared_ptr<pf::View>& host) override;
    std::shared_ptr<pf::ViewController> makeNotificationsScreen() override;
    void markNotificationsOfTypeComplete(long type) override;
    void removeNotificationsOfType(long type) override;
    void addUnsecuredWirelessNetworkNotification() override;
    void addFerrowynGSCardNotification() override;
    void addSharedFoldersGSCardNotification() override;
    void showConnectionLostWhileDownloadingNotice() override;
    bool deviceWirelessNetworkSecured() const override;
    std::shared_ptr<pf::ViewController> makeNowPlayingScreen() override;
    bool musicPlaying() const override;
    bool musicPaused() const override;
    std::optional<std::string> mediaItemURL() const override;
    void stopMusic(bool resumeLater) override;
    bool imageViewerPresented() const override;
    bool moviePlayerPresented() const override;
    void presentWiFiConnections() override;
    void presentDeviceSelection() override;
    void presentSettings() override;
    void presentBatteryStatus() override;
    void presentStreamingDeviceList() override;
    void presentSortOptions(const pf::ObjectPtr& sender) override;
    void openWebFileManager(const std::string& link) override;
    void cancelAllAutoUploads() override;
    bool gettingStartedScreensAvailable() const override;
    void sendEvent(const std::string& category, const std::string& action, const std::string& label) override;

private:
    // Made on the first search and reused, as the menu keeps its search screens.
    std::shared_ptr<VLAdvSearchProxy> searchProxy_;
    std::shared_ptr<VLAdvSearchMainVC> advancedSearchScreen_;
    std::shared_ptr<pf::ViewController> simpleSearch_;
};
