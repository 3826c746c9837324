// The cloud connection manager: availability and the linked question across
// the two API tables, the status, sync-status and root-folder answers, the
// 90-second poll on the manual clock, the Google token exchange against the
// TLS token endpoint fake, the expiry text, a new device's clear and the
// observable aggregates.

#include <gtest/gtest.h>

#include "app/cloudsync/VLCloudSyncSettings.h"
#include "app/cloudsync/support/CloudTestSupport.h"
#include "app/foundation/NSError_Additions.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace {

using cloudtest::CloudTest;
using cloudtest::Posted;
using cloudtest::RecordingNeighbours;
using cloudtest::TokenEndpoint;

// Adds recording neighbours and a few builders to the shared cloud fixture. The numbers used as
// cloud types are 0 for Dropbox and 1 for Google Drive on the generic API, and 2 for Dropbox on
// the Dropbox-only API.
class CloudManagerTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        // Set after the base SetUp, so this recorder is the current one when the test body starts,
        // whatever the base installed.
        VLCloudSyncNeighboursProvider::setCurrent(neighbours);
    }
    // Posts a successful status answer directly, with no request to the device. The manager has to
    // exist beforehand to hear it, which is why tests call cloudManager() first.
    void postStatus(const pf::Array& services) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            kVLGetCloudStatusFinishedNotification, nullptr,
            pf::Dictionary{{kVLSuccessKey, true}, {"services", services}});
    }
    // The server auth code is what the exchange sends on; an empty code makes a user who has
    // nothing to exchange.
    static pf::GoogleSignInUserPtr managerUser(const std::string& code) {
        auto user = std::make_shared<pf::GoogleSignInUser>();
        user->profile.email = "me@example.com";
        user->serverAuthCode = code;
        return user;
    }
    // Gives 0 when the dictionary holds no error object, so a comparison with a real code also
    // proves that an error was there.
    long managerErrorCode(const pf::Dictionary& info) {
        auto error = info[kVLErrorKey].objectAs<pf::Error>();
        return error ? error->code() : 0;
    }

    std::shared_ptr<RecordingNeighbours> neighbours = std::make_shared<RecordingNeighbours>();
};

// A type counts as linked only if the API table in use knows it. The same Dropbox record is asked
// as type 0 under one table and as type 2 under the other.
TEST_F(CloudManagerTest, TheLinkedQuestionAsksTheTypesOwnTable) {
    useGenericCloudAPI();
    auto m = cloudManager();
    EXPECT_TRUE(m->isCloudServiceSupported(0));
    EXPECT_TRUE(m->isCloudServiceSupported(1));
    EXPECT_FALSE(m->isCloudServiceSupported(2));
    EXPECT_FALSE(m->isCloudServiceSupported(3));
    // The records can be used here because asking whether types 0 and 1 are supported has already
    // made them.
    m->dropboxService()->setIsLoggedIn(true);
    m->googleDriveService()->setIsLoggedIn(true);
    EXPECT_TRUE(m->isLoggedIn(0));
    EXPECT_TRUE(m->isLoggedIn(1));
    EXPECT_FALSE(m->isLoggedIn(2));
    EXPECT_FALSE(m->isLoggedIn(3));
    // Only the table changes; both records still say they are logged in. Types 0 and 1 now answer
    // false because this table lacks them, while type 2 finds the Dropbox flag set above.
    useDropboxOnlyAPI();
    EXPECT_FALSE(m->isLoggedIn(0));
    EXPECT_FALSE(m->isLoggedIn(1));
    EXPECT_TRUE(m->isLoggedIn(2));
    EXPECT_TRUE(m->isDropboxLoggedIn());
}

TEST_F(CloudManagerTest, AnOlderDevicesStatusMakesTheDropboxRecordAndCompletesItsTask) {
    useDropboxOnlyAPI();
    cloudFamily(pf::Dictionary{{"accounts", pf::Dictionary{{"0", pf::Dictionary{{"linked", true}}}}}});
    auto m = cloudManager();
    // No record exists until an answer or a support question makes one, so the record seen below
    // must come from the status.
    ASSERT_FALSE(m->dropboxService());
    m->getCloudStatus();
    // The record is tested for null first, since the condition is also evaluated before the answer
    // has arrived.
    ASSERT_TRUE(until([&] { return m->dropboxService() && m->dropboxService()->isLoggedIn(); }));
    EXPECT_EQ(m->emailForCloudType(2), "dropbox.user@example.com");
    EXPECT_TRUE(neighbours->called("complete 12"));
    EXPECT_FALSE(m->googleDriveService());
    // Then the root folders.
    ASSERT_TRUE(until([&] { return !m->cloudRootFolderUrlForType(2).value_or("").empty(); }));
    EXPECT_EQ(m->cloudRootFolderUrlForType(2), std::optional<std::string>("/Sim/Dropbox"));
    EXPECT_EQ(m->cloudRootFolderNameForType(0), "Dropbox");
}

// Three entries test three cases: a null link still makes the Google Drive record and keeps its
// email, service 5 is dropped, and a missing link key counts as unlinked just like null.
TEST_F(CloudManagerTest, ANullLinkIsUnlinkedWithoutATaskAndAnUnknownServiceIsIgnored) {
    useGenericCloudAPI();
    auto m = cloudManager();
    postStatus(
        pf::Array{pf::Dictionary{{"serviceID", 1}, {"isLinked", pf::Value(pf::Null{})}, {"email", "x@example.com"}},
                  pf::Dictionary{{"serviceID", 5}, {"isLinked", true}, {"email", "five@example.com"}},
                  pf::Dictionary{{"serviceID", 0}, {"email", "y@example.com"}}});
    // Checked straight after the post with no waiting, so the manager has to handle the
    // notification before postNotificationName returns.
    ASSERT_TRUE(m->googleDriveService());
    EXPECT_FALSE(m->googleDriveService()->isLoggedIn());
    EXPECT_EQ(m->googleDriveService()->email(), std::optional<std::string>("x@example.com"));
    ASSERT_TRUE(m->dropboxService());
    EXPECT_FALSE(m->dropboxService()->isLoggedIn());
    // rfind with position 0 can match only at the start, so this counts calls beginning with
    // "complete". None may appear, because neither known service was linked.
    EXPECT_EQ(std::count_if(neighbours->calls.begin(), neighbours->calls.end(),
                            [](const std::string& c) { return c.rfind("complete", 0) == 0; }),
              0);
    // Service 5 came with an address, but nothing of it was kept. Type 3 has no address of its own
    // either, although the Google Drive record holds one by now.
    EXPECT_EQ(m->emailForCloudType(5), "");
    EXPECT_EQ(m->emailForCloudType(3), "");
}

TEST_F(CloudManagerTest, AFailedStatusChangesNothing) {
    useGenericCloudAPI();
    auto m = cloudManager();
    // Called for its side effect: it makes the Google Drive record that the next line uses.
    m->isCloudServiceSupported(1);
    m->googleDriveService()->setIsLoggedIn(true);
    // The payload says unlinked, the opposite of the flag just set. A handler that read the
    // services without looking at the success key would turn the flag off and fail the check
    // below.
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        kVLGetCloudStatusFinishedNotification, nullptr,
        pf::Dictionary{{kVLSuccessKey, false},
                       {"services", pf::Array{pf::Dictionary{{"serviceID", 1}, {"isLinked", false}}}}});
    EXPECT_TRUE(m->googleDriveService()->isLoggedIn());
}

// One tick sends a sync-status request and a root-folder request. The trace is: start gives one of
// each, 89 seconds add nothing, the 90th gives the second pair, a stop silences the clock, and a
// new start gives the third sync-status request at once.
TEST_F(CloudManagerTest, ThePollFiresAtOnceThenEvery90SecondsWithTwoRequestsATick) {
    useGenericCloudAPI();
    linkOnDevice(1);
    auto m = cloudManager();
    // A tick's last answer, waited for in real time before the clock moves: moving it while the
    // answer is on its way could time the request out first.
    Posted rootFolders(kVLGetCloudRootFoldersFinishedNotification);
    m->startGetCloudSyncStatusTimer();
    ASSERT_TRUE(until([&] { return requestsOf("getCloudServicesRootFolder.psp").size() == 1; }));
    ASSERT_TRUE(until([&] { return rootFolders.infos.size() == 1; }));
    EXPECT_EQ(requestsOf("getCloudsSyncStatus.psp").size(), 1u);
    EXPECT_TRUE(neighbours->called("reload plain"));
    // A second start asks for nothing.
    m->startGetCloudSyncStatusTimer();
    pf::test::runUntilIdle();
    // Counts every request the device got: one sync status and one root folder from the first
    // tick. A second timer or a repeated first tick would raise it.
    EXPECT_EQ(device.requests().size(), 2u);

    // Stopping at 89 and then adding 1 pins the interval from both sides: a shorter period would
    // fire at the first step, a longer one would miss the second.
    clock->advance(89);
    pf::test::runUntilIdle();
    EXPECT_EQ(requestsOf("getCloudsSyncStatus.psp").size(), 1u);
    clock->advance(1);
    pf::test::runUntilIdle();
    ASSERT_TRUE(until([&] { return requestsOf("getCloudServicesRootFolder.psp").size() == 2; }));
    ASSERT_TRUE(until([&] { return rootFolders.infos.size() == 2; }));
    EXPECT_EQ(requestsOf("getCloudsSyncStatus.psp").size(), 2u);
    EXPECT_TRUE(m->googleDriveService() && !m->googleDriveService()->syncInProgress());

    m->stopGetCloudSyncStatusTimer();
    // The timer is gone as soon as stop returns, so a full further period below brings no request.
    EXPECT_FALSE(m->getCloudSyncStatusTimer());
    clock->advance(90);
    pf::test::runUntilIdle();
    EXPECT_EQ(requestsOf("getCloudsSyncStatus.psp").size(), 2u);
    // Stopped and started: at once again.
    m->startGetCloudSyncStatusTimer();
    ASSERT_TRUE(until([&] { return requestsOf("getCloudsSyncStatus.psp").size() == 3; }));
}

// A device answer has to travel through the poll into the Dropbox record and from there into the
// manager's own combined properties, with observers told on the way.
TEST_F(CloudManagerTest, TheSyncStatusReachesTheRecordsAndTheirAggregates) {
    useGenericCloudAPI();
    cloudFamily(pf::Dictionary{{"accounts", pf::Dictionary{{"0", pf::Dictionary{{"linked", true},
                                                                                {"syncInProgress", true},
                                                                                {"newSyncActivity", false}}}}}});
    auto m = cloudManager();
    std::vector<bool> announced;
    auto watch = m->observe("syncInProgress", 0, [&](pf::Observable*, const pf::Dictionary&) {
        // Reads the combined value inside the callback, so it records what an observer would see
        // at that moment. A notice sent before the value changed would store the old one.
        announced.push_back(cloudManager()->syncInProgress());
    });
    m->startGetCloudSyncStatusTimer();
    ASSERT_TRUE(until([&] { return m->syncInProgress(); }));
    // Also announced when the record came (false then).
    ASSERT_FALSE(announced.empty());
    // Only the last notice is compared, because earlier ones may carry false.
    EXPECT_TRUE(announced.back());
    EXPECT_TRUE(m->duringSyncForCloudType(0));
    // Type 3 answers true although only Dropbox is syncing, while type 1 stays false: 3 covers
    // either service, and 1 asks Google Drive alone.
    EXPECT_TRUE(m->duringSyncForCloudType(3));
    EXPECT_FALSE(m->duringSyncForCloudType(1));
    EXPECT_FALSE(m->newSyncActivity());
    m->stopGetCloudSyncStatusTimer();
}

// The manager's newSyncActivity is true when either record's is, and observers of the manager are
// told when a record changes.
TEST_F(CloudManagerTest, TheAggregatesAnnounceAChangeOfEitherRecord) {
    useGenericCloudAPI();
    auto m = cloudManager();
    m->isCloudServiceSupported(0);
    m->isCloudServiceSupported(1);
    long activity = 0;
    auto watch = m->observe("newSyncActivity", 0, [&](pf::Observable*, const pf::Dictionary&) { ++activity; });
    m->googleDriveService()->setNewSyncActivity(true);
    EXPECT_EQ(activity, 1);
    // The lookup by key must agree with the getter, since observers work with the key.
    EXPECT_TRUE(m->valueForKey("newSyncActivity").boolValue());
    m->dropboxService()->setNewSyncActivity(true);
    // Told a second time although the combined value was already true: the notice follows the
    // record's change, not a change of the combined result.
    EXPECT_EQ(activity, 2);
    m->googleDriveService()->setNewSyncActivity(false);
    m->dropboxService()->setNewSyncActivity(false);
    // False only now that both records are off; one left on would keep it true.
    EXPECT_FALSE(m->newSyncActivity());
}

// Each kind of cloud request is tried while the video plays: status, root folders, the poll's
// ticks and a folder listing.
TEST_F(CloudManagerTest, NothingGoesOutWhileAVideoPlays) {
    useGenericCloudAPI();
    application->videoPlaying = true;
    auto m = cloudManager();
    m->getCloudStatus();
    m->getCloudRootFolders();
    m->startGetCloudSyncStatusTimer();
    // Lets a tick come due during the video, in addition to the one at the start. Both are
    // skipped, not queued for later.
    clock->advance(90);
    pf::test::runUntilIdle();
    m->getCloudFoldersForParentFolder("/", 0);
    pf::test::runUntilIdle();
    // The idle loop has run first, so a request that was merely delayed would have shown up by
    // now.
    EXPECT_TRUE(device.requests().empty());
    EXPECT_TRUE(links->started().empty());
    application->videoPlaying = false;
    // The poll was not started again, so this request proves that the timer kept running through
    // the skipped ticks. The first tick after the video sends exactly one.
    clock->advance(90);
    ASSERT_TRUE(until([&] { return requestsOf("getCloudsSyncStatus.psp").size() == 1; }));
    m->stopGetCloudSyncStatusTimer();
}

// Clearing works on the record objects in place, so code that holds a record across a device
// change sees it emptied instead of keeping old data.
TEST_F(CloudManagerTest, ANewDeviceKeepsTheRecordsButEmptiesThem) {
    useGenericCloudAPI();
    auto m = cloudManager();
    m->isCloudServiceSupported(0);
    m->isCloudServiceSupported(1);
    // Held from before the clear, to compare identity afterwards and to read the fields of that
    // very object.
    const auto dropbox = m->dropboxService();
    dropbox->setIsLoggedIn(true);
    dropbox->setEmail(std::string("a@example.com"));
    // An empty list still counts as present, so its absence after the clear shows that the field
    // was unset, not just left without entries.
    dropbox->setCloudFolders(pf::Array{});
    dropbox->setCloudRootFolderUrl(std::string("/Sim/Dropbox"));
    m->googleDriveService()->setIsLoggedIn(true);
    m->startGetCloudSyncStatusTimer();
    ASSERT_TRUE(m->getCloudSyncStatusTimer());
    m->clearForNewPelloranCommunication();
    // The poll ends with the old device; whoever wants polling for the new one has to start it
    // again.
    EXPECT_FALSE(m->getCloudSyncStatusTimer());
    EXPECT_EQ(m->dropboxService(), dropbox);
    EXPECT_FALSE(dropbox->isLoggedIn());
    EXPECT_FALSE(dropbox->email());
    EXPECT_FALSE(dropbox->cloudFolders());
    EXPECT_FALSE(m->cloudRootFolderUrlForType(0));
    EXPECT_FALSE(m->isLoggedIn(1));
}

// Goes through the provider's interface only, never through cloudManager(), to show that the
// registered object does the real work for its callers.
TEST_F(CloudManagerTest, TheConnectionsCloudSeamIsTheManager) {
    useGenericCloudAPI();
    linkOnDevice(1);
    auto seam = VLCloudServiceConnectionProvider::current();
    ASSERT_TRUE(seam);
    seam->getCloudStatus();
    ASSERT_TRUE(until([&] { return seam->isGoogleDriveLoggedIn(); }));
    EXPECT_FALSE(seam->isDropboxLoggedIn());
    seam->clearForNewPelloranCommunication();
    // Read right after the clear with no waiting, so the link has to be dropped before the call
    // returns.
    EXPECT_FALSE(seam->isGoogleDriveLoggedIn());
}

// MARK: - The Google token exchange

TEST_F(CloudManagerTest, TheCodeIsExchangedInAFormAndTheTokensGoToTheDevice) {
    // Follows one code from the sign-in to the device: the endpoint receives it in a form, answers
    // with two tokens, and the device is handed both with an expiry text.
    TokenEndpoint endpoint;
    // Capturing starts before any secret is stored or sent, so the check at the end covers the
    // whole exchange.
    dstest::CapturedLog log;
    useGenericCloudAPI();
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value("obrant-client.apps.example"),
                                                        kVLGoogleObrantClientIDKey);
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value("s3cr&t+obrant/secret"),
                                                        kVLGoogleObrantClientSecretKey);
    endpoint.setMode(R"({"answer": "tokens", "tokens": {"access_token": "ya29.A&B+C#D", "refresh_token": "1//R&E+F",
                        "expires_in": 3600}})");
    Posted finished(kVLCloudServiceSetGoogleTokenFinishedNotification);
    // The code is full of characters that have a meaning in a form. Sent raw, it would end at the
    // first ampersand and the rest would turn into another field, with its plus sign read as a
    // space.
    const std::string code = "4/0A&b+c#d=e f";
    cloudManager()->requestGoogleAccessTokenForZRVForUser(managerUser(code));
    ASSERT_TRUE(until([&] { return !finished.infos.empty(); }));
    // Success is announced after the device was given the tokens, which is why the device's
    // requests are read further down without another wait.
    EXPECT_TRUE(finished.infos[0][kVLSuccessKey].boolValue());

    const auto asked = endpoint.requests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["method"].stringValue(), "POST");
    EXPECT_EQ(asked[0]["contentType"].stringValue(), "application/x-www-form-urlencoded");
    const pf::Value& fields = asked[0]["fields"];
    // Stops here if the body did not parse as a form and prints the body, since the field checks
    // below would say little.
    ASSERT_TRUE(fields.dictionary()) << asked[0]["body"].stringValue();
    EXPECT_EQ(fields["grant_type"].stringValue(), "authorization_code");
    EXPECT_EQ(fields["client_id"].stringValue(), "obrant-client.apps.example");
    EXPECT_EQ(fields["client_secret"].stringValue(), "s3cr&t+obrant/secret");
    EXPECT_EQ(fields["redirect_uri"].stringValue(), "");
    EXPECT_EQ(fields["access_type"].stringValue(), "offline");
    EXPECT_EQ(fields["code"].stringValue(), code);
    // Exactly the six fields checked above. A value that broke apart for lack of escaping would
    // add a seventh.
    EXPECT_EQ(fields.dictionary()->size(), 6u);

    const auto handed = requestsOf("authorizeCloudService.psp");
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].param("token")->value, "ya29.A&B+C#D");
    EXPECT_EQ(handed[0].param("refresh_token")->value, "1//R&E+F");
    // The expiry depends on the current time, so only its length is compared: 20 characters, the
    // shape of the sample text.
    EXPECT_EQ(handed[0].param("token_expiry")->value.size(), std::string("2024-12-31T23:59:59Z").size());
    // Looks for the opening characters of each secret in every captured line, so a shortened value
    // in the log is caught as well as a full one.
    for (const std::string& line : log.lines())
        for (const char* secret : {"s3cr", "ya29", "1//R", "4/0A"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// What decides is the link state of the current device's record, not the stored flag saying that a
// token was once set. The endpoint count goes 1, 1, 2 over the three sign-ins.
TEST_F(CloudManagerTest, TheExchangeIsSkippedOnlyForADeviceWhoseGoogleDriveIsLinked) {
    TokenEndpoint endpoint;
    useGenericCloudAPI();
    auto m = cloudManager();
    // Another device took a token before: this one still gets its own.
    pf::UserDefaults::standardUserDefaults()->setBool(true, kVLSetGoogleTokenKey);
    Posted finished(kVLCloudServiceSetGoogleTokenFinishedNotification);
    m->requestGoogleAccessTokenForZRVForUser(managerUser("first"));
    ASSERT_TRUE(until([&] { return !finished.infos.empty(); }));
    EXPECT_TRUE(finished.infos[0][kVLSuccessKey].boolValue());
    EXPECT_EQ(endpoint.requests().size(), 1u);
    EXPECT_EQ(requestsOf("authorizeCloudService.psp").size(), 1u);

    // This device's Google Drive is linked now: nothing to exchange, and it says so.
    m->isCloudServiceSupported(1);
    // Linked by hand, so the test does not depend on a status answer arriving after the exchange.
    m->googleDriveService()->setIsLoggedIn(true);
    m->requestGoogleAccessTokenForZRVForUser(managerUser("second"));
    // Checked without waiting: a skipped exchange reports success before the call returns, so a
    // caller waiting for the notification is not left hanging.
    ASSERT_EQ(finished.infos.size(), 2u);
    EXPECT_TRUE(finished.infos[1][kVLSuccessKey].boolValue());
    // Gives a wrongly started request time to reach the endpoint before it is counted.
    pf::test::runUntilIdle();
    EXPECT_EQ(endpoint.requests().size(), 1u);

    // A new device: exchanged again.
    m->clearForNewPelloranCommunication();
    m->requestGoogleAccessTokenForZRVForUser(managerUser("third"));
    ASSERT_TRUE(until([&] { return finished.infos.size() == 3; }));
    EXPECT_EQ(endpoint.requests().size(), 2u);
}

// Six bad replies end the same way: an error object with status 400, the same with status 200, no
// answer, a missing refresh token, an expiry sent as text instead of a number, and a body that is
// not JSON. The status code alone therefore cannot decide success.
TEST_F(CloudManagerTest, AnErrorObjectATransportFailureOrAnIncompleteReplyIsAFailure) {
    TokenEndpoint endpoint;
    useGenericCloudAPI();
    Posted finished(kVLCloudServiceSetGoogleTokenFinishedNotification);
    const std::vector<std::string> modes{
        R"({"answer": "error", "status": 400, "error": {"error": "invalid_grant"}})",
        R"({"answer": "error", "status": 200, "error": {"error": "invalid_grant"}})",
        R"({"answer": "nothing"})",
        R"({"answer": "tokens", "tokens": {"access_token": "a", "expires_in": 3600}})",
        R"({"answer": "tokens", "tokens": {"access_token": "a", "refresh_token": "r", "expires_in": "3600"}})",
        R"({"answer": "raw", "status": 200, "body": "not json"})"};
    for (const std::string& mode : modes) {
        endpoint.setMode(mode);
        // One collector serves all rounds, so each round waits for exactly one more notification
        // than it started with.
        const std::size_t before = finished.infos.size();
        cloudManager()->requestGoogleAccessTokenForZRVForUser(managerUser("c"));
        ASSERT_TRUE(until([&] { return finished.infos.size() == before + 1; })) << mode;
        EXPECT_FALSE(finished.infos.back()[kVLSuccessKey].boolValue()) << mode;
        EXPECT_EQ(managerErrorCode(finished.infos.back()), VLErrorCodeDefaultCloudAPI) << mode;
    }
    // One request per mode, so a failed exchange is not tried again.
    EXPECT_EQ(endpoint.requests().size(), modes.size());
    EXPECT_TRUE(requestsOf("authorizeCloudService.psp").empty());
}

// Three separate reasons to stop early. The first two leave the endpoint valid, so only the empty
// code or the missing user can be the cause; the third has a code, so only the plain http address
// can be.
TEST_F(CloudManagerTest, NoCodeOrNoHTTPSEndpointSendsNothing) {
    TokenEndpoint endpoint;
    useGenericCloudAPI();
    Posted finished(kVLCloudServiceSetGoogleTokenFinishedNotification);
    cloudManager()->requestGoogleAccessTokenForZRVForUser(managerUser(""));
    cloudManager()->requestGoogleAccessTokenForZRVForUser(nullptr);
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value("http://127.0.0.1:1/token"),
                                                        kVLGoogleTokenEndpointKey);
    cloudManager()->requestGoogleAccessTokenForZRVForUser(managerUser("c"));
    // All three failures are already here without any waiting, because each is posted before its
    // call returns.
    ASSERT_EQ(finished.infos.size(), 3u);
    for (const auto& info : finished.infos) EXPECT_FALSE(info[kVLSuccessKey].boolValue());
    pf::test::runUntilIdle();
    EXPECT_TRUE(endpoint.requests().empty());
}

// Device kind 6 uses the Tessaly client and kind 3 the Obrant one. The ids differ, so a mix-up
// would show.
TEST_F(CloudManagerTest, TheClientFollowsTheDeviceKind) {
    const auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setObject(pf::Value("tessaly.apps.example"), kVLGoogleTessalyClientIDKey);
    defaults->setObject(pf::Value("obrant.apps.example"), kVLGoogleObrantClientIDKey);
    EXPECT_EQ(VLGoogleOAuthClientForDeviceKind(6).clientID, "tessaly.apps.example");
    EXPECT_EQ(VLGoogleOAuthClientForDeviceKind(3).clientID, "obrant.apps.example");
    EXPECT_EQ(VLCloudServiceConnectionManager::getTessalyClientID(), "tessaly.apps.example");
    EXPECT_EQ(VLCloudServiceConnectionManager::getObrantClientID(), "obrant.apps.example");
    // With the stored id gone, kind 6 falls back to the built-in default and does not borrow the
    // Obrant id, which is still stored.
    defaults->removeObjectForKey(kVLGoogleTessalyClientIDKey);
    EXPECT_EQ(VLGoogleOAuthClientForDeviceKind(6).clientID, kVLDefaultGoogleClientID);
    // This test stores no endpoint and no timeout, so both come from their defaults.
    EXPECT_EQ(VLGoogleTokenEndpoint(), kVLDefaultGoogleTokenEndpoint);
    EXPECT_DOUBLE_EQ(VLGoogleSetUpOverlayTimeout(), kVLDefaultGoogleSetUpOverlayTimeout);
}

// MARK: - The expiry text

class CloudExpiryTextTest : public ::testing::Test {
protected:
    // Locale and time zone are process-wide settings, so they are put back here, where it happens
    // even if a check failed. Otherwise later tests would run with a Buddhist calendar in a far
    // time zone.
    void TearDown() override {
        pf::Locale::setCurrent(std::nullopt);
        pf::TimeZone::setDefaultTimeZone(std::nullopt);
    }
};

// The text has to be in UTC and in the Gregorian calendar whatever is set. One second before the
// new year is a hard moment: a week-based year would already give 2025, because 31 December 2024
// lies in the first ISO week of 2025.
TEST_F(CloudExpiryTextTest, TheLastSecondOfTheYearIsWrittenTheSameWhateverThePhonesSettings) {
    const pf::Date last = pf::Date::dateWithTimeIntervalSince1970(1735689599);  // 2024-12-31 23:59:59 UTC
    EXPECT_EQ(VLCloudServiceConnectionManager::expiryTextForDate(last), "2024-12-31T23:59:59Z");
    pf::Locale::setCurrent(pf::Locale("en_US"));
    EXPECT_EQ(VLCloudServiceConnectionManager::expiryTextForDate(last), "2024-12-31T23:59:59Z");
    // A formatter that followed this locale's calendar would write an era year, 6 instead of 2024.
    pf::Locale::setCurrent(pf::Locale("ja_JP@calendar=japanese"));
    EXPECT_EQ(VLCloudServiceConnectionManager::expiryTextForDate(last), "2024-12-31T23:59:59Z");
    // In the Buddhist calendar the same year is 2567, so a leak of the calendar into the text
    // would be plain to see.
    pf::Locale::setCurrent(pf::Locale("th_TH@calendar=buddhist"));
    EXPECT_EQ(VLCloudServiceConnectionManager::expiryTextForDate(last), "2024-12-31T23:59:59Z");
    // This zone is 14 hours ahead of UTC. Written in local time the moment would be 13:59:59 on 1
    // January 2025, wrong in day, year and hour.
    pf::TimeZone::setDefaultTimeZone(pf::TimeZone::timeZoneWithName("Pacific/Kiritimati"));
    EXPECT_EQ(VLCloudServiceConnectionManager::expiryTextForDate(last), "2024-12-31T23:59:59Z");
    // The Thai locale and the far zone are still in force. Local time would be 02:00 on the next
    // day, so the noon text proves that the hours are UTC too.
    const pf::Date noon = pf::Date::dateWithTimeIntervalSince1970(1735646400);  // 2024-12-31 12:00:00 UTC
    EXPECT_EQ(VLCloudServiceConnectionManager::expiryTextForDate(noon), "2024-12-31T12:00:00Z");
}

}  // namespace
