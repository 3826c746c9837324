/*
 * Replaces the services that the content code asks for through its providers with plain objects
 * whose answers a test sets in public members. The feature gates start closed with sorting
 * allowed, and the connection's flags start false. The fixture builds new fakes for each test on
 * top of the item store, so no setting carries over. The data manager is shared between tests, so
 * its partitions are emptied both before and after.
 */
#pragma once

// Settable stand-ins for what the content tables read of the connection
// manager and the API gates, and a fixture that installs them beside the
// item store of the core tests.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/content/VLContentServices.h"
#include "app/content/VLDataManager.h"
#include "app/core/ItemTestSupport.h"
#include "platform/foundation/UserDefaults.h"
#include "support/app/ServiceFloorSeamDoubles.h"

namespace contenttest {

/// Gates answer by name; sorting gates record their calls and answer `sorts`.
class FakeGates : public VLWebServiceFeatureGates {
public:
    // Holds the strings used in the overrides below: inserting "videoYears" opens
    // isGetVideoYearSupported(). A misspelt name raises no error and leaves the gate closed.
    std::set<std::string> open;
    // One answer for every sorting gate, so a test can't allow video sorting and refuse folder
    // sorting at the same time.
    bool sorts = true;
    // Mutable because the gates are const in the interface but still have to record.
    mutable std::vector<std::string> sortCalls;

    bool has(const char* name) const { return open.count(name) != 0; }
    bool isGetPhotoPlaylistSupported() const override { return has("photoPlaylists"); }
    bool isGetPhotoAlbumsSupported() const override { return has("photoAlbums"); }
    bool isGetPhotoDatesSupported() const override { return has("photoDates"); }
    bool isGetVideoGenreSupported() const override { return has("videoGenres"); }
    bool isGetVideoYearSupported() const override { return has("videoYears"); }
    bool isVideoAlbumsSupported() const override { return has("videoAlbums"); }
    bool isDocumentAlbumsSupported() const override { return has("documentAlbums"); }
    bool isHomeVideosSupported() const override { return has("homeVideos"); }
    bool isDocumentAlbumsDetailsSupported() const override { return has("documentAlbumDetails"); }
    bool isMusicGroupsSupported() const override { return has("musicGroups"); }
    bool isFileControlOperationSupported() const override { return has("fileControl"); }

    // Writes one line for each question: mode 2 with criterion 1 gives "video(2,1)", and a gate
    // without a criterion gives "playlists(2)". A negative criterion is left out of the line, so
    // -1 passed by a caller looks like none. The line is added even when the answer is no.
    bool sort(const char* name, long mode, long criterion = -1) const {
        sortCalls.push_back(std::string(name) + "(" + std::to_string(mode) +
                            (criterion >= 0 ? "," + std::to_string(criterion) : "") + ")");
        return sorts;
    }
    bool isVideoSortingSupported(long m, long c) const override { return sort("video", m, c); }
    bool isPhotoDayTakenSortingSupported(long m) const override { return sort("photoDays", m); }
    bool isFoldersSortingSupported(long m, long c) const override { return sort("folders", m, c); }
    bool isDocumentsSortingSupported(long m, long c) const override { return sort("documents", m, c); }
    bool isMusicPlaylistsSortingSupported(long m) const override { return sort("playlists", m); }
};

// The flags are independent: setting `wifi` doesn't set `router` or `internet`, so a test has to
// set the whole combination it means.
class FakeConnection : public VLWebServiceConnection {
public:
    bool apMode = false, wifi = false, internet = false, router = false;
    bool sortAvailable = false, albumSort = false, videoSort = false, quillon = false;
    bool isAPMode() const override { return apMode; }
    bool wifiMode() const override { return wifi; }
    bool internetReachable() const override { return internet; }
    bool isConnectedToRouter() const override { return router; }
    bool isSortAvailable() const override { return sortAvailable; }
    bool isAlbumSortAvailable() const override { return albumSort; }
    bool isVideoSortAvailable() const override { return videoSort; }
    bool firmwareIsEqualOrGreaterThanQiullon() const override { return quillon; }
};

class FakeConnectionServices : public VLConnectionServices {
public:
    // Read afresh by each currentDevice() call, so a change in mid-test shows at the next
    // question. Clearing it gives a device without a name, not a missing device.
    std::optional<std::string> ssid = "Pelloran-1234";
    long kind = 0;
    bool cloudRoots = false;
    std::optional<std::string> pelloranIPAddress() const override { return "127.0.0.1"; }
    std::optional<VLCurrentDevice> currentDevice() const override { return VLCurrentDevice{ssid, 0}; }
    std::optional<std::string> uid = "UID-1";
    std::optional<std::string> UID() const override { return uid; }
    long connectedZRVType() const override { return kind; }
    std::optional<std::string> pelloranRevision() const override { return "2.3.0.0"; }
    std::optional<std::string> hostname() const override { return std::nullopt; }
    std::optional<VLHostedAgent> selectedAgent() const override { return std::nullopt; }
    bool isGetCloudRootFoldersSupported() const override { return cloudRoots; }
};

// Overrides the sign-in question only; the rest is answered by NullContentServices.
class FakeContentServices : public NullContentServices {
public:
    std::set<long> signedIn;
    bool isLoggedIn(long cloudType) const override { return signedIn.count(cloudType) != 0; }
};

/// The item store and the fakes installed; partitions emptied; fetch totals
/// and counter removed from the defaults afterwards.
class ContentTest : public itemtest::ItemStoreTest {
protected:
    // The store comes first, then the fakes, and the data manager is touched last, when whatever
    // it may ask already has an answer.
    void SetUp() override {
        itemtest::ItemStoreTest::SetUp();
        gates = std::make_shared<FakeGates>();
        connection = std::make_shared<FakeConnection>();
        connectionServices = std::make_shared<FakeConnectionServices>();
        services = std::make_shared<FakeContentServices>();
        VLWebServiceFeatureGatesProvider::setCurrent(gates);
        VLWebServiceConnectionProvider::setCurrent(connection);
        VLConnectionServicesProvider::setCurrent(connectionServices);
        VLContentServicesProvider::setCurrent(services);
        VLDataManager::sharedInstance()->removeAllPartitions();
        // The selected index also lives in the shared data manager, so one left by an earlier test
        // could point past the emptied partitions.
        VLDataManager::sharedInstance()->setSelectedPartitionIndex(0);
    }
    void TearDown() override {
        // Runs while the fakes are still installed. The providers are cleared next, and the store
        // goes last.
        VLDataManager::sharedInstance()->removeAllPartitions();
        VLWebServiceFeatureGatesProvider::setCurrent(nullptr);
        VLWebServiceConnectionProvider::setCurrent(nullptr);
        VLConnectionServicesProvider::setCurrent(nullptr);
        VLContentServicesProvider::setCurrent(nullptr);
        itemtest::ItemStoreTest::TearDown();
    }

    // The fixture shares ownership with the providers, so a test can still read a fake's records
    // after the provider has been cleared.
    std::shared_ptr<FakeGates> gates;
    std::shared_ptr<FakeConnection> connection;
    std::shared_ptr<FakeConnectionServices> connectionServices;
    std::shared_ptr<FakeContentServices> services;
};

}  // namespace contenttest
