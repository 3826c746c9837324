// The API-version gates: one table over list, firmware revision and device
// kind; the sort rules by content type and firmware; and the list's life
// against the simulated device (case of "stat", the follow-up calls in
// order, retries per request, bad replies).

#include "app/connection/VLAPIVersionsManager.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/http/RQEHTTPRequest.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "support/ConnectionTestSupport.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/SimDevice.h"

namespace {

using APIList = VLAPIVersionsManager::APIList;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Builds a list from name and revision pairs in the same item form the manager keeps. The input is
// a vector and not a map because order and repeated names matter: the first entry of a name
// decides its revision.
std::shared_ptr<const APIList> listOf(const Entries& entries) {
    auto list = std::make_shared<APIList>();
    for (const auto& [name, revision] : entries) {
        list->push_back(VLAPIItem::itemWithDictionary(pf::Dictionary{{"name", name}, {"revisionAPI", revision}}));
    }
    return list;
}

// A revision in date form. Its leading 2013 would beat any ordinary version as a plain number, so
// comparisons have to say whether they mean this kind of firmware.
constexpr char kTalmet[] = "2013.0321.0163-F";

/// What the gates read: the list (none: not loaded), the firmware revision and whether the device is a NAS.
struct Device {
    // An empty list is not the same as none: it is loaded and supports nothing, whereas without a
    // list some gates fall back on the firmware.
    std::optional<Entries> list;
    std::optional<std::string> revision;
    bool nas = false;
};

// Puts the manager into a given state through use() and then asks its gates. No list is fetched by
// the fixture itself; tests that need a load bring their own links or device.
class GatesTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        // The shared instance is taken after the base fixture has set up the managers and fakes.
        apis = VLAPIVersionsManager::sharedInstance();
    }
    void TearDown() override {
        // The shared instance and the local reference both go before the base fixture is taken
        // down, so the next test starts with a new manager.
        VLAPIVersionsManager::resetSharedInstance();
        apis.reset();
        conntest::ConnectionTest::TearDown();
    }
    // Gives the managers the whole state of one device. Tables call it row after row on the same
    // instances, so agent, revision and list are all written each time, including the absent ones;
    // a value left over would otherwise decide the next row.
    void use(const Device& d) {
        remote->agent = d.nas ? std::optional(conntest::remoteDevice("NAS-1")) : std::nullopt;
        // An empty revision stands for none: the device did not say.
        manager->startPingRequestFinishedWithResult(pf::Dictionary{{kVLPingAPIResultKey, kAPI_PING_OK},
                                                                   {kVLPingAPIUIDKey, "UID-1"},
                                                                   {kVLPingAPIRevisionKey, d.revision.value_or("")}});
        // The kind follows the revision and whether a NAS is reached, whichever changed.
        manager->updateSortAvailable();
        // Pings still pending after the hand-fed result are dropped, so they cannot bring in
        // another revision during a table.
        net->cancelPing();
        net->cancelWakeUpPing();
        // The list is set last, after the ping result has been handled, and null removes the one
        // of the previous row.
        apis->setAvailableAPIs(d.list ? listOf(*d.list) : nullptr);
    }
    std::shared_ptr<VLAPIVersionsManager> apis;
};

using Gate = std::function<bool(const VLAPIVersionsManager&)>;

TEST_F(GatesTest, EachGateByListRevisionAndKind) {
    // Holds the calls of several gates, so when a row with this list expects false, the refusal
    // comes from the gate's own rule and not from a missing name. The connected network on a NAS
    // and the two cloud sync gates are such rows.
    const Entries all = {{"upload", "1"},
                         {"getSSID", "1"},
                         {"getConnectedNetwork", "1"},
                         {"getNetworkDetails", "1"},
                         {"setNetworkDetails", "1"},
                         {"getCloudSyncFolders", "1"},
                         {"cloudStartSync", "1"}};
    const struct {
        const char* name;
        // A pointer to a const member function converts to this type, so gates without arguments
        // need no lambda.
        Gate gate;
        Device device;
        bool answer;
    } cases[] = {
        // The list decides when there is one, whatever the firmware.
        {"upload listed", &VLAPIVersionsManager::isUploadSupported, {Entries{{"upload", "1"}}, "1.0"}, true},
        {"upload not listed", &VLAPIVersionsManager::isUploadSupported, {Entries{}, "2.1"}, false},
        {"upload, no list, 2.1", &VLAPIVersionsManager::isUploadSupported, {std::nullopt, "2.1"}, true},
        {"upload, no list, 1.5", &VLAPIVersionsManager::isUploadSupported, {std::nullopt, "1.5"}, false},
        {"upload, no list, no revision", &VLAPIVersionsManager::isUploadSupported, {}, false},
        // Kind fallbacks.
        {"DLNA, no list, Marrowind", &VLAPIVersionsManager::isSetMiniDLNAStatusSupported, {std::nullopt, "3.1"}, true},
        {"DLNA, no list, Marrowind 2", &VLAPIVersionsManager::isGetSambaStatusSupported, {std::nullopt, "5.0"}, true},
        {"DLNA, no list, Quillon", &VLAPIVersionsManager::isSetMiniDLNAStatusSupported, {std::nullopt, "2.5"}, false},
        {"economy, no list, Marrowind 2",
         &VLAPIVersionsManager::isEconoModeStatusSupported,
         {std::nullopt, "5.0"},
         false},
        {"video albums, no list, 2.3", &VLAPIVersionsManager::isVideoAlbumsSupported, {std::nullopt, "2.3"}, true},
        {"video albums, no list, 2.2", &VLAPIVersionsManager::isVideoAlbumsSupported, {std::nullopt, "2.2"}, false},
        {"factory reset, no list, kind 1",
         &VLAPIVersionsManager::isRestoreToFactorySettingsSupported,
         {std::nullopt, "1.0"},
         true},
        {"factory reset, no list, kind 2",
         &VLAPIVersionsManager::isRestoreToFactorySettingsSupported,
         {std::nullopt, "2.1"},
         false},
        {"SSID, no list, NAS", &VLAPIVersionsManager::isGetSSIDAvailable, {std::nullopt, "2.1", true}, false},
        {"SSID, no list, drive", &VLAPIVersionsManager::isGetSSIDAvailable, {std::nullopt, "2.1"}, true},
        {"connected network, NAS with it listed",
         &VLAPIVersionsManager::isGetConnectedNetworkSupported,
         {all, "2.1", true},
         false},
        {"connected network, no list, NAS",
         &VLAPIVersionsManager::isGetConnectedNetworkSupported,
         {std::nullopt, "2.1", true},
         false},
        {"connected network, no list, drive",
         &VLAPIVersionsManager::isGetConnectedNetworkSupported,
         {std::nullopt, "1.0"},
         true},
        {"connected network, list without it",
         &VLAPIVersionsManager::isGetConnectedNetworkSupported,
         {Entries{}, "2.1"},
         false},
        // List only, and calls that must all be listed.
        {"network details, both", &VLAPIVersionsManager::isNetworkDetailsSupported, {all, "2.1"}, true},
        {"network details, one",
         &VLAPIVersionsManager::isNetworkDetailsSupported,
         {Entries{{"getNetworkDetails", "1"}}, "2.1"},
         false},
        {"network details, no list", &VLAPIVersionsManager::isNetworkDetailsSupported, {std::nullopt, "9.9"}, false},
        {"always false", &VLAPIVersionsManager::isGetCloudSyncFoldersSupported, {all, "6.0.0.0"}, false},
        {"always false too", &VLAPIVersionsManager::isCloudStartSyncSupported, {all, "6.0.0.0"}, false},
        // Names are matched exactly, without ".psp".
        {"case differs", &VLAPIVersionsManager::isGetSSIDAvailable, {Entries{{"GetSSID", "1"}}, "2.1"}, false},
        // Revisions: digit runs compare as numbers ("10" passes "2").
        {"home videos at 10",
         &VLAPIVersionsManager::isHomeVideosSupported,
         {Entries{{"getVideoGenreDetail", "10"}}, "2.1"},
         true},
        {"home videos at 2",
         &VLAPIVersionsManager::isHomeVideosSupported,
         {Entries{{"getVideoGenreDetail", "2"}}, "2.1"},
         true},
        {"home videos at 1",
         &VLAPIVersionsManager::isHomeVideosSupported,
         {Entries{{"getVideoGenreDetail", "1"}}, "2.1"},
         false},
        {"home videos without revision",
         &VLAPIVersionsManager::isHomeVideosSupported,
         {Entries{{"getVideoGenreDetail", ""}}, "2.1"},
         false},
        {"home videos, no list", &VLAPIVersionsManager::isHomeVideosSupported, {std::nullopt, "9.0"}, false},
        {"filtering at 2",
         &VLAPIVersionsManager::isMetadataFilteringSupported,
         {Entries{{"getFilteredItems", "2"}}, "2.1"},
         true},
        {"filtering at 1",
         &VLAPIVersionsManager::isMetadataFilteringSupported,
         {Entries{{"getFilteredItems", "1"}}, "2.1"},
         false},
        {"moments, all at 2",
         &VLAPIVersionsManager::isMomentsSupported,
         {Entries{{"getMomentsSummary", "2"},
                  {"getMomentsSummaryDetails", "3"},
                  {"getMomentDetails", "2"},
                  {"getMomentsChecksum", "12"}},
          "2.1"},
         true},
        {"moments, one at 1",
         &VLAPIVersionsManager::isMomentsSupported,
         {Entries{{"getMomentsSummary", "2"},
                  {"getMomentsSummaryDetails", "1"},
                  {"getMomentDetails", "2"},
                  {"getMomentsChecksum", "2"}},
          "2.1"},
         false},
        {"file control needs both",
         &VLAPIVersionsManager::isFileControlOperationSupported,
         {Entries{{"fileOperation", "3"}}, "2.1"},
         false},
        {"file control, both",
         &VLAPIVersionsManager::isFileControlOperationSupported,
         {Entries{{"fileOperation", "3"}, {"deleteAlbum", "1"}}, "2.1"},
         true},
        // Firmware tests, no list involved.
        {"music groups at 1.3", &VLAPIVersionsManager::isMusicGroupsSupported, {Entries{}, "1.3.0.000"}, true},
        {"music groups at 1.2", &VLAPIVersionsManager::isMusicGroupsSupported, {Entries{}, "1.2"}, false},
        {"music groups, Talmet", &VLAPIVersionsManager::isMusicGroupsSupported, {Entries{}, kTalmet, true}, true},
        {"photo day name, Talmet NAS",
         &VLAPIVersionsManager::isNameArgumentSupportedForPhotoDayTakenAPIForTalmet,
         {Entries{}, kTalmet, true},
         true},
        {"photo day name, Talmet drive",
         &VLAPIVersionsManager::isNameArgumentSupportedForPhotoDayTakenAPIForTalmet,
         {Entries{}, kTalmet, false},
         false},
    };
    // Rows are best read in pairs. Upload at 2.1 is yes without a list but no with an empty one,
    // since a loaded list overrides the firmware. Video albums turn from no to yes between 2.2 and
    // 2.3, and the connected network is refused on a NAS with or without the list.
    for (const auto& c : cases) {
        use(c.device);
        EXPECT_EQ(c.gate(*apis), c.answer) << c.name;
    }
}

TEST_F(GatesTest, NamesWithAndWithoutTheSuffixAndTheFirmwareTest) {
    // The name is listed twice, first with revision 2 and then with 1, so the order of the entries
    // can be tested.
    use({Entries{{"getSSID", "2"}, {"getSSID", "1"}}, "2.1"});
    EXPECT_TRUE(apis->isSupportedAPI("getSSID.psp"));
    EXPECT_TRUE(apis->isSupportedAPI("getSSID"));
    // A mere beginning of a listed name must not match.
    EXPECT_FALSE(apis->isSupportedAPI("getSSI"));
    // The first entry of a repeated name decides its revision.
    EXPECT_TRUE(apis->isRevisionOfAPI("getSSID.psp", "2"));
    // The suffix is optional for the revision test too, so both spellings must give one answer.
    EXPECT_EQ(apis->isRevisionOfAPI("getSSID", "2"), apis->isRevisionOfAPI("getSSID.psp", "2"));

    // The flag tells which kind of firmware the minimum refers to, and it must fit the device as
    // well as the number.
    const struct {
        const char* revision;
        const char* version;
        bool talmet;
        bool answer;
    } firmware[] = {
        {kTalmet, kTalmet, true, true},    {kTalmet, "2.3.0.0", false, false},
        {"2.3.1", "2.3.0.0", false, true}, {"2.3.1", "2.3.0.0", true, false},
        {"2.10", "2.3", false, true},      {"2013.0321.0164-f", kTalmet, true, true},
    };
    for (const auto& f : firmware) {
        use({std::nullopt, f.revision});
        EXPECT_EQ(apis->apiVersionGreaterOrEqualTo(f.version, f.talmet), f.answer) << f.revision << " " << f.version;
    }
    // Without a known revision even the minimum "0" is not met, whichever kind is asked for.
    use({});
    EXPECT_FALSE(apis->apiVersionGreaterOrEqualTo("0", false));
    EXPECT_FALSE(apis->apiVersionGreaterOrEqualTo("0", true));

    // Digit runs compare as numbers, so "02" equals "2", and letters decide when the numbers tie,
    // as with "2b" against "2a". A missing part counts as zero: "2" meets "2.0", but "2.0" does
    // not meet "2.0.1". An empty revision fails.
    const struct {
        const char* revision;
        const char* minimum;
        bool answer;
    } revisions[] = {{"10", "2", true},
                     {"2", "10", false},
                     {"2", "2", true},
                     {"3", "2", true},
                     {"02", "2", true},
                     {"2b", "2a", true},
                     {"", "1", false},
                     // Dotted revisions part by part as numbers.
                     {"10.0", "2", true},
                     {"2.10", "2.9", true},
                     {"2.9", "2.10", false},
                     {"2", "2.0", true},
                     {"2.0", "2.0.1", false},
                     {"1.9", "2", false},
                     {"3.0.2", "3.0.10", false}};
    // The comparison is static and depends on its two arguments, so no device has to be set up.
    for (const auto& r : revisions) {
        EXPECT_EQ(VLAPIVersionsManager::revisionSatisfies(r.revision, r.minimum), r.answer) << r.revision;
    }
}

TEST_F(GatesTest, WholeMenuSortingAndOrderingByContentTypeAndFirmware) {
    // Firmware classes: below 2.1, 2.1 to 2.3, 2.3 and up, Talmet NAS, Brisola, Quillon without list.
    const std::vector<Device> devices = {{std::nullopt, "1.5"},           {std::nullopt, "2.2"},
                                         {std::nullopt, "2.3.1"},         {std::nullopt, kTalmet, true},
                                         {std::nullopt, "6.0.0.0", true}, {std::nullopt, "3.1"}};
    const struct {
        unsigned long type;
        // One answer per device, in the order of the devices above. A device added there needs a
        // value in both vectors of each row.
        std::vector<bool> sorting, ordering;
    } cases[] = {
        {1, {true, true, true, true, true, true}, {true, true, true, true, true, true}},
        {2, {false, true, true, true, true, true}, {true, true, true, true, true, true}},
        {3, {true, true, true, true, true, true}, {true, false, false, true, true, true}},
        {12, {false, false, false, false, false, false}, {false, false, false, true, false, false}},
        {14, {true, true, true, true, true, true}, {false, false, true, false, true, true}},
        {15, {false, false, true, false, true, true}, {false, false, false, false, false, false}},
        {16, {true, true, true, true, true, true}, {false, false, true, true, true, true}},
        {33, {false, true, true, false, true, true}, {false, false, true, false, true, true}},
        {0, {false, false, false, true, false, false}, {false, false, false, true, false, false}},
    };
    // For example, type 2 can be sorted on all but the first device (1.5), while it can be ordered
    // on all six. Type 33 sorts from 2.2 on but not on Talmet, and orders from 2.3.1 on with the
    // same exception. For type 0 only the Talmet NAS says yes.
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < devices.size(); ++i) {
            // The outer loop runs over the types, so the device is set again for each pair of type
            // and device.
            use(devices[i]);
            EXPECT_EQ(apis->isAllSortingAvailableForContentType(c.type), c.sorting[i])
                << "sort type " << c.type << " on " << *devices[i].revision;
            EXPECT_EQ(apis->isAllOrderingSupportedForContentType(c.type), c.ordering[i])
                << "order type " << c.type << " on " << *devices[i].revision;
        }
    }
}

// These gates take a sort mode and mostly a criterion as well. As the row names show, mode 1 is
// ascending and 2 descending; criterion 1 is the title, 2 the date, 3 the size and 5 the track.
TEST_F(GatesTest, SortingGatesForCriteriaAndTrack) {
    using M = VLAPIVersionsManager;
    const struct {
        const char* name;
        // The arguments are fixed in a lambda, so gates with one and with two parameters fit into
        // the same table.
        std::function<bool(const M&)> gate;
        Device device;
        bool answer;
    } cases[] = {
        {"video by track", [](const M& m) { return m.isVideoSortingSupported(1, 5); }, {Entries{}, "6.0.0.0"}, false},
        {"songs by track", [](const M& m) { return m.isMusicSongsSortingSupported(1, 5); }, {Entries{}, "2.3"}, false},
        {"songs by date below 2.0",
         [](const M& m) { return m.isMusicSongsSortingSupported(1, 2); },
         {Entries{}, "1.5"},
         false},
        {"album by track at revision 2",
         [](const M& m) { return m.isMusicAlbumDetailsSortingSupported(1, 5); },
         {Entries{{"getAlbumDetail", "2"}}, "2.3.1"},
         true},
        {"album by track at revision 1",
         [](const M& m) { return m.isMusicAlbumDetailsSortingSupported(1, 5); },
         {Entries{{"getAlbumDetail", "1"}}, "2.3.1"},
         false},
        {"album by track on Brisola",
         [](const M& m) { return m.isMusicAlbumDetailsSortingSupported(1, 5); },
         {Entries{}, "6.0.0.0", true},
         true},
        {"genre by track at revision 1",
         [](const M& m) { return m.isMusicGenreDetailsSortingSupported(2, 5); },
         {Entries{{"getGenreDetail", "1"}}, "2.3.1"},
         true},
        {"document album details by track",
         [](const M& m) { return m.isDocumentAlbumsDetailsSortingSupported(1, 5); },
         {Entries{{"getDocAlbumDetails", "1"}}, "6.0.0.0"},
         false},
        // A drive below 2.3: group lists by title ascending only, details refuse date and descending title.
        {"albums ascending, 2.2",
         [](const M& m) { return m.isMusicAlbumsSortingSupported(1); },
         {Entries{}, "2.2"},
         true},
        {"albums descending, 2.2",
         [](const M& m) { return m.isMusicAlbumsSortingSupported(2); },
         {Entries{}, "2.2"},
         false},
        {"album details by date, 2.2",
         [](const M& m) { return m.isMusicAlbumDetailsSortingSupported(1, 2); },
         {Entries{}, "2.2"},
         false},
        {"album details, title descending, 2.2",
         [](const M& m) { return m.isMusicAlbumDetailsSortingSupported(2, 1); },
         {Entries{}, "2.2"},
         false},
        {"folders by title descending, 1.5",
         [](const M& m) { return m.isFoldersSortingSupported(2, 1); },
         {Entries{}, "1.5"},
         true},
        {"folders by size, 2.0.5",
         [](const M& m) { return m.isFoldersSortingSupported(1, 3); },
         {Entries{}, "2.0.5"},
         false},
        {"folders by size, 2.1",
         [](const M& m) { return m.isFoldersSortingSupported(1, 3); },
         {Entries{}, "2.1.0.000"},
         true},
        // Talmet: group and plain rules pass, details only by title ascending.
        {"Talmet group descending",
         [](const M& m) { return m.isGroupSortingSupported(2); },
         {Entries{}, kTalmet, true},
         true},
        {"Talmet plain by size",
         [](const M& m) { return m.isNonGroupSortingSupported(2, 3); },
         {Entries{}, kTalmet, true},
         true},
        {"Talmet detail title ascending",
         [](const M& m) { return m.isGroupDetailSortingSupported(1, 1); },
         {Entries{}, kTalmet, true},
         true},
        {"Talmet detail title descending",
         [](const M& m) { return m.isGroupDetailSortingSupported(2, 1); },
         {Entries{}, kTalmet, true},
         false},
        {"Talmet detail by date",
         [](const M& m) { return m.isGroupDetailSortingSupported(1, 2); },
         {Entries{}, kTalmet, true},
         false},
        // Photos on a Quillon drive.
        {"photos descending, Quillon",
         [](const M& m) { return m.isPhotoSortingSupported(2, 2); },
         {Entries{}, "2.2"},
         true},
        {"photos, unknown mode, Quillon",
         [](const M& m) { return m.isPhotoSortingSupported(3, 2); },
         {Entries{}, "2.2"},
         false},
        {"video genres descending on a NAS",
         [](const M& m) { return m.isVideoGenresSortingSupported(2); },
         {Entries{{"getVideoGenreList", "1"}}, "2.3.1", true},
         false},
    };
    // Sorting an album by track needs revision 2 of getAlbumDetail on 2.3.1, while a genre passes
    // with revision 1 of its own call, and Brisola passes with an empty list. Folders by size fail
    // at 2.0.5 and pass at 2.1.0.000. Mode 3 is refused for photos although mode 2 passes.
    for (const auto& c : cases) {
        use(c.device);
        EXPECT_EQ(c.gate(*apis), c.answer) << c.name;
    }
}

/// Records the follow-up calls of a new list, in order.
struct FollowUps : VLAPIVersionsFollowUps, conntest::Calls {
    // The overrides note a name and do nothing else, so no further request disturbs the order that
    // is compared.
    void handleClientDeviceRegistration() override { calls.push_back("registration"); }
    void getHostname() override { calls.push_back("hostname"); }
    void setDeviceTime() override { calls.push_back("time"); }
    void econoModeStatus() override { calls.push_back("econoMode"); }
    void getTelemetry() override { calls.push_back("telemetry"); }
    void performCloudCalls() override { calls.push_back("cloud"); }
    void setupTasks() override { calls.push_back("setupTasks"); }
    // The status becomes part of the entry, so the expected "debug0" checks the argument along
    // with the order.
    void setDebugStatus(long s) override { calls.push_back("debug" + std::to_string(s)); }
    void getConnectedNetwork() override { calls.push_back("connectedNetwork"); }
};

// Runs the load over the real engine against the simulated device. It inherits use() to set the
// firmware revision, which decides the gates whenever no list is loaded.
class APIListDeviceTest : public GatesTest {
protected:
    void SetUp() override {
        GatesTest::SetUp();
        // Checked first, as the address used below comes from the running device.
        ASSERT_TRUE(device.running());
        // With the engine's own factory the list request really goes out and the retries are those
        // of the real code.
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        VLAPIVersionsFollowUpsProvider::setCurrent(followUps);
        manager->installServices();
        manager->updateIP(device.address());
        // Starts without a list on 2.1.7, a revision on which the upload gate says yes by itself.
        // The tests use this to tell a cleared list from an empty one.
        use({std::nullopt, "2.1.7"});
        net->cancelWakeUpPing();
    }
    void TearDown() override {
        // A load still running is cancelled and its remaining work done while the providers are in
        // place; after that they are removed and the base fixture is taken down.
        apis->cancel();
        pf::test::runUntilIdle();
        VLAPIVersionsFollowUpsProvider::setCurrent(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        GatesTest::TearDown();
    }
    // Counts the list requests alone, so other calls that reach the device do not distort the
    // number of attempts.
    std::size_t listRequests() {
        std::size_t n = 0;
        for (const auto& r : device.requests()) n += r.endpoint == "getAPIVersions.psp" ? 1 : 0;
        return n;
    }
    /// Loads the list and waits for the device's last answer to be handled.
    void load(std::size_t expectedRequests) {
        // Requests and follow-ups are cleared first, so both counts concern this load and not an
        // earlier one.
        device.clearRequests();
        followUps->clear();
        apis->getAPIVersions();
        // The number of requests is not enough, as the device sees the last one before its answer
        // has been handled. The wait therefore also needs the current request to be finished or
        // gone.
        ASSERT_TRUE(wstest::runMainUntil([&] {
            return listRequests() >= expectedRequests && !(apis->request() && !apis->request()->isFinished());
        }));
        // Lets the work queued by the last answer run, so the follow-ups are complete when they
        // are compared.
        pf::test::runUntilIdle();
    }
    // Changes how the simulated device answers the list call; a "revision" selects the list of
    // that firmware.
    void family(const pf::Dictionary& settings) { device.familyControl("apiversions", settings); }

    pftest::SimDevice device;
    // Shared with the provider, and kept here so the tests can read the recorded calls.
    std::shared_ptr<FollowUps> followUps = std::make_shared<FollowUps>();
};

TEST_F(APIListDeviceTest, AListInAnyCaseReplacesTheOldOneAndRunsTheFollowUpsInOrder) {
    load(1);
    ASSERT_TRUE(apis->availableAPIs());
    EXPECT_TRUE(apis->isHomeVideosSupported());  // "10" is listed
    EXPECT_FALSE(apis->isSetMiniDLNAStatusSupported());
    // The connected network comes last and is asked for because this list contains the call. There
    // is no telemetry entry, as no remote agent is set.
    EXPECT_EQ(followUps->calls, (std::vector<std::string>{"registration", "hostname", "time", "econoMode", "cloud",
                                                          "setupTasks", "debug0", "connectedNetwork"}));

    // Another revision's list, "ok" in lower case; it lists no connected network.
    family({{"revision", kTalmet}});
    device.replyWithStat("getAPIVersions.psp", std::string("ok"));
    load(1);
    EXPECT_TRUE(apis->isAdvancedSearchSupported());
    // The first list said yes here. The no shows that a new list replaces the old one and is not
    // merged into it.
    EXPECT_FALSE(apis->isHomeVideosSupported());
    EXPECT_EQ(followUps->calls, (std::vector<std::string>{"registration", "hostname", "time", "econoMode", "cloud",
                                                          "setupTasks", "debug0"}));
}

TEST_F(GatesTest, WithAHostedAgentTheTelemetryFollowsAndANASAsksNoConnectedNetwork) {
    // Fake links stand in for the device, so the test hands over the reply itself and can look at
    // the request.
    auto links = std::make_shared<wstest::FakeLinkFactory>();
    auto followUps = std::make_shared<FollowUps>();
    VLWebServiceLinkFactoryProvider::setCurrent(links);
    VLAPIVersionsFollowUpsProvider::setCurrent(followUps);
    // The last value makes the device a NAS, which puts a remote agent in place.
    use({std::nullopt, "2.1", true});
    apis->getAPIVersions();
    // An ASSERT, because the lines below index the first link.
    ASSERT_EQ(links->links.size(), 1u);
    EXPECT_EQ(links->links[0]->call().endpoint, "getAPIVersions.psp");
    EXPECT_EQ(links->links[0]->call().tag, 1004);
    // The reply does list getConnectedNetwork, so its absence from the follow-ups must come from
    // the NAS rule. The calls are recorded by the time finish() returns.
    links->links[0]->finish(
        R"({"stat": "Ok", "data": {"items": [{"name": "getConnectedNetwork", "revisionAPI": "1"}]}})");
    // Compared with a drive, the host name is left out and the telemetry comes in between the
    // economy mode and the cloud calls.
    EXPECT_EQ(followUps->calls, (std::vector<std::string>{"registration", "time", "econoMode", "telemetry", "cloud",
                                                          "setupTasks", "debug0"}));
    // GatesTest's own TearDown does not remove these two global providers, so the test does it.
    VLAPIVersionsFollowUpsProvider::setCurrent(nullptr);
    VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
}

TEST_F(APIListDeviceTest, RetriesAreCountedPerRequestAndOnlyAFinalFailureClearsTheList) {
    load(1);
    ASSERT_TRUE(apis->availableAPIs());
    // Three refusals are retried; the fourth attempt succeeds and the list stays.
    device.replyWithStat("getAPIVersions.psp", std::nullopt, 3);
    // One attempt plus three retries make four requests, and the last one gets a proper list.
    load(4);
    EXPECT_EQ(listRequests(), 4u);
    EXPECT_TRUE(apis->availableAPIs());
    // The next load has its own three retries: not JSON four times clears the list.
    device.answerNonJSON("getAPIVersions.psp", 4);
    // Four bad answers use up the first attempt and all three retries. If the count carried over
    // from the previous load, which already spent three, this one would stop early and not reach
    // four.
    load(4);
    // Exactly four: after the last retry no fifth request follows.
    EXPECT_EQ(listRequests(), 4u);
    EXPECT_FALSE(apis->availableAPIs());
    EXPECT_TRUE(apis->isUploadSupported());  // back on the firmware fallback (2.1.7)
    // A failed load starts none of the follow-ups. The record was cleared at the start of this
    // load, so earlier entries cannot hide one.
    EXPECT_TRUE(followUps->calls.empty());

    // Firmware without the call: the device does not know it; no list after the retries.
    family({{"revision", "1.1.4"}});
    // A device that does not know the call is asked four times as well, so this failure is retried
    // like the others.
    load(4);
    EXPECT_FALSE(apis->availableAPIs());
}

TEST_F(APIListDeviceTest, BadEntriesMatchNothingAndTheRestOfTheListHolds) {
    device.replaceData(
        "getAPIVersions.psp",
        pf::Dictionary{{"items", pf::Array{pf::Dictionary{{"name", "upload"}, {"revisionAPI", 2}}, "not an entry",
                                           pf::Dictionary{{"name", 17}}, pf::Dictionary{{"name", pf::Value::null()}},
                                           pf::Dictionary{{"name", "upload"}, {"revisionAPI", "1"}},
                                           pf::Dictionary{{"name", "getStrange"}}}}});
    load(1);
    // Holds a reference to this list, independent of the one loaded later in the test.
    const auto list = apis->availableAPIs();
    ASSERT_TRUE(list);
    // All six entries are counted, the plain string among them: a bad entry keeps its place and
    // just matches no name asked for.
    EXPECT_EQ(list->size(), 6u);
    EXPECT_TRUE(apis->isUploadSupported());
    EXPECT_TRUE(apis->isRevisionOfAPI("upload.psp", "2"));  // a number becomes its text; the first entry counts
    // A numeric name turns into its text as well, so 17 is found as "17".
    EXPECT_TRUE(apis->isSupportedAPI("17"));
    // The call is listed but has no revision, and a missing revision does not meet even the
    // minimum "1".
    EXPECT_FALSE(apis->isRevisionOfAPI("getStrange", "1"));

    // A list without items is a loaded, empty list: every list gate says no.
    device.replaceData("getAPIVersions.psp", pf::Dictionary{});
    load(1);
    // The pointer is set although the list is empty, which is how a loaded list differs from a
    // cleared one.
    ASSERT_TRUE(apis->availableAPIs());
    EXPECT_TRUE(apis->availableAPIs()->empty());
    // On this firmware, 2.1.7, the fallback would say yes. The no shows that the empty list
    // decides.
    EXPECT_FALSE(apis->isUploadSupported());
}

}  // namespace
