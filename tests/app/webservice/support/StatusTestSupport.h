#pragma once

// Recording fakes for what the status, folder, home, search and host-name
// requests ask of the connection manager, discovery, relay, alerts,
// application delegate and network manager, and one delegate for all of them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "WebServiceTestSupport.h"
#include "app/webservice/VLBounceWirelessClientAPI.h"
#include "app/webservice/VLDeviceStatusServices.h"
#include "app/webservice/VLGetFolderContentsAPI.h"
#include "app/webservice/VLGetHostnameAPI.h"
#include "app/webservice/VLGetMyPelloranContentsAPI.h"
#include "app/webservice/VLGetPartitionsAPI.h"
#include "app/webservice/VLPingAPI.h"
#include "app/webservice/VLSearchAPI.h"
#include "app/webservice/VLWakeUpPingUtility.h"

namespace wstest {

/// The connection manager's device state, recording what the requests write into it.
struct StatusConnection : FakeConnection {
    bool equalToQiullon = false, documentSort = true, scanning = false;
    std::vector<std::string> addressesSet;
    int registrationResets = 0;
    std::vector<std::string> serials;
    std::vector<std::string> hostnames;

    bool firmwareIsEqualToQiullon() const override { return equalToQiullon; }
    bool isDocumentSortAvailable() const override { return documentSort; }
    bool isScanning() const override { return scanning; }
    void setPelloranIPAddress(const std::string& a) override { addressesSet.push_back(a); }
    void resetClientDeviceRegistrationInfo() override { ++registrationResets; }
    void setCurrentHalvornDeviceSerialNumber(const std::string& s) override { serials.push_back(s); }
    void setHostname(const std::string& h) override { hostnames.push_back(h); }
};

struct StatusGates : FakeGates {
    bool songs = true, photoPlaylists = true, photoAlbums = true, photoDates = true, videoGenres = true,
         videoYears = true, videoAlbums = true, documentAlbums = true, photoDateName = true;
    bool isSongListingSupported() const override { return songs; }
    bool isGetPhotoPlaylistSupported() const override { return photoPlaylists; }
    bool isGetPhotoAlbumsSupported() const override { return photoAlbums; }
    bool isGetPhotoDatesSupported() const override { return photoDates; }
    bool isGetVideoGenreSupported() const override { return videoGenres; }
    bool isGetVideoYearSupported() const override { return videoYears; }
    bool isVideoAlbumsSupported() const override { return videoAlbums; }
    bool isDocumentAlbumsSupported() const override { return documentAlbums; }
    bool isNameArgumentSupportedForPhotoDayTakenAPIForTalmet() const override { return photoDateName; }
};

/// Records "start" and "stop", in order.
struct FakeDiscovery : VLWebServiceDiscovery, CallLog {
    std::vector<std::optional<std::string>> devices;
    std::vector<std::optional<std::string>> filteredZRVDeviceAddresses() const override { return devices; }
    void startListening() override { calls.push_back("start"); }
    void stopListening() override { calls.push_back("stop"); }
};

struct FakeRelay : VLWebServiceRelay {
    bool selected = false;
    std::vector<std::function<void(bool)>> pending;
    bool hasSelectedDevice() const override { return selected; }
    void reconnectWithCompletionHandler(std::function<void(bool)> completion) override {
        pending.push_back(std::move(completion));
    }
};

/// Records the alerts asked for, by name, in order.
struct FakeAlerts : VLWebServiceAlerts, CallLog {
    pf::ObjectPtr reestablishingDelegate;
    void closeConnectionNotEstablishedAlertView(bool) override { calls.push_back("closeNotEstablished"); }
    void showConnectionNotEstablishedAlertView() override { calls.push_back("notEstablished"); }
    void showReestablishingConnectionAlertWithDelegate(const pf::ObjectPtr& d) override {
        calls.push_back("reestablishing");
        reestablishingDelegate = d;
    }
    void showConnectionLostWithMediaServerAlertView() override { calls.push_back("connectionLost"); }
};

struct FakeApplication : VLWebServiceApplication {
    bool reestablishing = false;
    pf::ObjectPtr tabletRoot = std::make_shared<pf::Object>();
    pf::ObjectPtr phoneRoot = std::make_shared<pf::Object>();
    bool isReestablishingConnection() const override { return reestablishing; }
    pf::ObjectPtr mainViewController() const override { return tabletRoot; }
    pf::ObjectPtr browseTableViewController() const override { return phoneRoot; }
};

struct FakeNetManager : VLWebServiceNetManager {
    struct HandOver {
        std::shared_ptr<VLWebServiceFolderItem> folder;
        bool folderOnly;
        pf::Value userInfo;
    };
    std::vector<HandOver> handOvers;
    int autoUploadCancels = 0;
    void fetchDirectoryList(const std::shared_ptr<VLWebServiceFolderItem>& f, bool only,
                            const pf::Value& info) override {
        handOvers.push_back({f, only, info});
    }
    void cancelAllAutoUploads() override { ++autoUploadCancels; }
};

struct FakeFolder : VLWebServiceFolderItem {
    FakeFolder(std::optional<std::string> p, std::string id) : path(std::move(p)), entity(std::move(id)) {}
    std::optional<std::string> folderAbsUrl() const override { return path; }
    std::string entityID() const override { return entity; }
    std::optional<std::string> path;
    std::string entity;
};

struct StatusCallback {
    std::string selector;
    pf::Dictionary result;
    pf::Value count;
    pf::ErrorPtr error;
};

/// The network manager's side of every family of these requests.
class StatusDelegate : public CallbackRecorder<StatusCallback>,
                       public VLPingAPIDelegate,
                       public VLWakeUpPingUtilityDelegate,
                       public VLBounceWirelessClientAPIDelegate,
                       public VLGetPartitionsAPIDelegate,
                       public VLGetFolderContentsAPIDelegate,
                       public VLGetMyPelloranContentsAPIDelegate,
                       public VLSearchAPIDelegate,
                       public VLGetHostnameAPIDelegate {
public:
    void startPingRequestFinishedWithResult(const pf::Dictionary& r) override {
        calls.push_back({"startPingRequestFinishedWithResult:", r, {}, nullptr});
    }
    void wakeUpFinishedWithResult(const pf::Dictionary& r) override {
        calls.push_back({"wakeUpFinishedWithResult:", r, {}, nullptr});
    }
    void bounceWirelessClientRequestFinishedWithResult(const pf::Dictionary& r) override {
        calls.push_back({"bounceWirelessClientRequestFinishedWithResult:", r, {}, nullptr});
    }
    void partitionListingFinishedWithResult(const pf::Dictionary& r) override {
        calls.push_back({"partitionListingFinishedWithResult:", r, {}, nullptr});
    }
    void getFolderContentsAPIFinished(const pf::Dictionary& r, const pf::Value& c) override {
        calls.push_back({"getFolderContentsAPIFinished:allItemCount:", r, c, nullptr});
    }
    void getFolderContentsAPIFailed(const pf::ErrorPtr& e) override {
        calls.push_back({"getFolderContentsAPIFailed:", {}, {}, e});
    }
    void mainSummaryRequestFinished(const pf::Dictionary& r) override {
        calls.push_back({"mainSummaryRequestFinished:", r, {}, nullptr});
    }
    void mainSummaryRequestFailedWithError(const pf::ErrorPtr& e) override {
        calls.push_back({"mainSummaryRequestFailedWithError:", {}, {}, e});
    }
    void searchAPIFinished(const pf::Dictionary& r, const pf::Value& c) override {
        calls.push_back({"searchAPIFinished:allItemCount:", r, c, nullptr});
    }
    void searchAPIFailedWithError(const pf::ErrorPtr& e) override {
        calls.push_back({"searchAPIFailedWithError:", {}, {}, e});
    }
    void getHostnameAPIFailed() override { calls.push_back({"getHostnameAPIFailed", {}, {}, nullptr}); }
};

/// Installs the status fakes over the web-service ones for one test.
class StatusTest : public WithDelegate<WebServiceTest, StatusDelegate> {
protected:
    void SetUp() override {
        WebServiceTest::SetUp();
        connection = status;
        gates = statusGates;
        VLConnectionServicesProvider::setCurrent(status);
        VLWebServiceConnectionProvider::setCurrent(status);
        VLWebServiceFeatureGatesProvider::setCurrent(statusGates);
        install<VLWebServiceDiscovery>(discovery);
        install<VLWebServiceRelay>(relay);
        install<VLWebServiceAlerts>(alerts);
        install<VLWebServiceApplication>(application);
        install<VLWebServiceNetManager>(netManager);
    }

    std::shared_ptr<StatusConnection> status = std::make_shared<StatusConnection>();
    std::shared_ptr<StatusGates> statusGates = std::make_shared<StatusGates>();
    std::shared_ptr<FakeDiscovery> discovery = std::make_shared<FakeDiscovery>();
    std::shared_ptr<FakeRelay> relay = std::make_shared<FakeRelay>();
    std::shared_ptr<FakeAlerts> alerts = std::make_shared<FakeAlerts>();
    std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
    std::shared_ptr<FakeNetManager> netManager = std::make_shared<FakeNetManager>();
};

}  // namespace wstest
