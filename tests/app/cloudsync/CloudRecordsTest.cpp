// The cloud types, names and endpoint names, and the records' folding of the
// network manager's results: routed by "cloudType", the sync list matched
// onto the record's own folders.

#include <gtest/gtest.h>

#include "app/cloudsync/VLCloudService.h"
#include "app/cloudsync/VLCloudTypes.h"
#include "app/cloudsync/support/CloudTestSupport.h"
#include "app/connection/VLCloudServiceFolderItem.h"
#include "app/netmanager/VLNetManager.h"

namespace {

using cloudtest::CloudTest;

pf::Value recordsFolder(long type, const std::string& name, bool sync = false) {
    return pf::Value(pf::ObjectPtr(VLCloudServiceFolderItem::folderForCloudType(
        type, pf::Dictionary{{"name", name}, {"url", "/" + name}, {"sync", sync}})));
}

std::vector<std::string> recordsURLs(const std::optional<pf::Array>& list) {
    std::vector<std::string> out;
    if (!list) return out;
    for (const pf::Value& entry : *list) {
        if (auto folder = entry.objectAs<VLCloudServiceFolderItem>())
            out.push_back(folder->cloudFolderURL().value_or("?"));
        else if (const std::string* text = entry.string())
            out.push_back("text " + *text);
    }
    return out;
}

void recordsPost(const char* name, pf::Dictionary info) {
    pf::NotificationCenter::defaultCenter()->postNotificationName(name, nullptr, info);
}

class CloudRecordsTest : public CloudTest {};

TEST(CloudNamesTest, EachTypeHasItsName) {
    EXPECT_EQ(cloudNameFromType(0, false), "Dropbox");
    EXPECT_EQ(cloudNameFromType(2, false), "Dropbox");
    EXPECT_EQ(cloudNameFromType(1, false), "Google Drive");
    EXPECT_EQ(cloudNameFromType(3, false), "Cloud Storage");
    EXPECT_EQ(cloudNameFromType(4, false), "");
    EXPECT_EQ(cloudNameFromType(-1, false), "");
    EXPECT_EQ(cloudNameFromType(3, true), "Cloud Storage");
}

TEST_F(CloudRecordsTest, EndpointNamesFollowTheListedCalls) {
    const std::vector<std::string (*)()> names{
        cloudStatusURLString,     cloudAuthURLString,           authorizeCloudString,   cloudDisableURLString,
        cloudGetFoldersURLString, cloudSetSyncFoldersURLString, cloudStopSyncURLString, getCloudSyncStatusAPI};
    auto all = [&] {
        std::vector<std::string> out;
        for (auto name : names) out.push_back(name());
        return out;
    };
    useGenericCloudAPI();
    EXPECT_EQ(all(),
              (std::vector<std::string>{"getCloudsStatus.psp", "getCloudAuthUrl.psp", "authorizeCloudService.psp",
                                        "disableCloud.psp", "getCloudFolders.psp", "setCloudSyncFolder.psp",
                                        "cloudStopSync.psp", "getCloudsSyncStatus.psp"}));
    useDropboxOnlyAPI();
    EXPECT_EQ(all(),
              (std::vector<std::string>{"getDropboxStatus.psp", "getDropboxAuthUrl.psp", "", "disableDropbox.psp",
                                        "getDropboxFolders.psp", "setDropboxSyncFolder.psp", "dropboxStopSync.psp",
                                        "getCloudSyncStatus.psp"}));
    listCalls({});
    EXPECT_EQ(all(), std::vector<std::string>(names.size(), ""));
}

TEST_F(CloudRecordsTest, TheDropboxCodeIsTwoUntilTheGenericTableIsListed) {
    VLAPIVersionsManager::sharedInstance()->setAvailableAPIs(nullptr);
    auto dropbox = VLDropboxService::create();
    EXPECT_EQ(dropbox->cloudStorageContentType(), 2);
    useGenericCloudAPI();
    EXPECT_EQ(dropbox->cloudStorageContentType(), 0);
    EXPECT_EQ(VLGoogleDriveService::create()->cloudStorageContentType(), 1);
}

TEST_F(CloudRecordsTest, AResultOfTypeZeroAfterTheTableIsClearedIsNotTheDropboxRecords) {
    useGenericCloudAPI();
    auto dropbox = VLDropboxService::create();
    recordsPost(kVLGetDropboxFoldersFinishedNotification,
                pf::Dictionary{
                    {kVLSuccessKey, true}, {"cloudType", 0UL}, {"cloudFolders", pf::Array{recordsFolder(0, "Music")}}});
    EXPECT_EQ(recordsURLs(dropbox->cloudFolders()), std::vector<std::string>{"/Music"});
    // A new device: no table yet, so the record answers to 2 and a late 0 is not its own.
    VLAPIVersionsManager::sharedInstance()->setAvailableAPIs(nullptr);
    dropbox->clearData();
    recordsPost(kVLGetDropboxFoldersFinishedNotification,
                pf::Dictionary{
                    {kVLSuccessKey, true}, {"cloudType", 0UL}, {"cloudFolders", pf::Array{recordsFolder(0, "Late")}}});
    EXPECT_FALSE(dropbox->cloudFolders());
}

TEST_F(CloudRecordsTest, ResultsGoToTheRecordOfTheirType) {
    useGenericCloudAPI();
    auto dropbox = VLDropboxService::create();
    auto drive = VLGoogleDriveService::create();
    recordsPost(
        kVLGetDropboxFoldersFinishedNotification,
        pf::Dictionary{{kVLSuccessKey, true},
                       {"cloudType", 1UL},
                       {"cloudFolders", pf::Array{recordsFolder(1, "Work", true), recordsFolder(1, "Photos")}}});
    EXPECT_FALSE(dropbox->cloudFolders());
    EXPECT_EQ(recordsURLs(drive->cloudFolders()), (std::vector<std::string>{"/Work", "/Photos"}));
    // The listing's sync flags give the sync list.
    EXPECT_EQ(recordsURLs(drive->cloudSyncFoldersArray()), std::vector<std::string>{"/Work"});
    // No type: nobody's.
    recordsPost(kVLGetDropboxFoldersFinishedNotification,
                pf::Dictionary{{kVLSuccessKey, true}, {"cloudFolders", pf::Array{recordsFolder(0, "X")}}});
    EXPECT_FALSE(dropbox->cloudFolders());
}

TEST_F(CloudRecordsTest, ASlashAnywhereInTheSyncListMeansEveryFolderAndUnmatchedPathsAreDropped) {
    useGenericCloudAPI();
    auto dropbox = VLDropboxService::create();
    recordsPost(kVLGetDropboxFoldersFinishedNotification,
                pf::Dictionary{
                    {kVLSuccessKey, true},
                    {"cloudType", 0UL},
                    {"cloudFolders", pf::Array{recordsFolder(0, "A"), recordsFolder(0, "B"), recordsFolder(0, "C")}}});
    recordsPost(kVLGetDropboxSyncFoldersFinishedNotification,
                pf::Dictionary{{kVLSuccessKey, true},
                               {"cloudType", 0UL},
                               {"cloudFolders",
                                pf::Array{recordsFolder(0, "C"), recordsFolder(0, "Gone"), recordsFolder(0, "A")}}});
    EXPECT_EQ(recordsURLs(dropbox->cloudSyncFoldersArray()), (std::vector<std::string>{"/C", "/A"}));

    auto root = VLCloudServiceFolderItem::folderForCloudType(0, pf::Dictionary{{"name", "root"}, {"url", "/"}});
    recordsPost(kVLGetDropboxSyncFoldersFinishedNotification,
                pf::Dictionary{{kVLSuccessKey, true},
                               {"cloudType", 0UL},
                               {"cloudFolders", pf::Array{recordsFolder(0, "B"), pf::Value(pf::ObjectPtr(root))}}});
    EXPECT_EQ(recordsURLs(dropbox->cloudSyncFoldersArray()), (std::vector<std::string>{"/A", "/B", "/C"}));

    // Every folder under sync, by the device's code.
    recordsPost(
        kVLGetDropboxSyncFoldersFinishedNotification,
        pf::Dictionary{
            {kVLSuccessKey, true}, {"cloudType", 0UL}, {"allFoldersUnderSync", true}, {"cloudFolders", pf::Array()}});
    EXPECT_EQ(recordsURLs(dropbox->cloudSyncFoldersArray()), (std::vector<std::string>{"/A", "/B", "/C"}));
}

TEST_F(CloudRecordsTest, CommittedPathsStayTextUntilTheNextListing) {
    useGenericCloudAPI();
    auto dropbox = VLDropboxService::create();
    dropbox->setCloudSyncFolders({"/A", "/B"});
    EXPECT_EQ(recordsURLs(dropbox->cloudSyncFoldersArray()), (std::vector<std::string>{"text /A", "text /B"}));
    ASSERT_TRUE(until([&] { return !requestsOf("setCloudSyncFolder.psp").empty(); }));
}

TEST_F(CloudRecordsTest, DisablingEmptiesTheFoldersBeforeTheDeviceAnswers) {
    useGenericCloudAPI();
    auto dropbox = VLDropboxService::create();
    dropbox->setCloudFolders(pf::Array{recordsFolder(0, "A")});
    device.holdUnanswered("disableCloud.psp");
    dropbox->disableCloudWithDeleteFiles(false);
    EXPECT_TRUE(dropbox->cloudFolders() && dropbox->cloudFolders()->empty());
    ASSERT_TRUE(until([&] { return !requestsOf("disableCloud.psp").empty(); }));
    EXPECT_EQ(requestsOf("disableCloud.psp")[0].rawParams(),
              (std::vector<std::string>{"serviceID=0", "deleteFiles=0"}));
}

TEST_F(CloudRecordsTest, AnUnlinkResultSignsTheRecordOutAndForgetsTheGoogleToken) {
    useGenericCloudAPI();
    auto drive = VLGoogleDriveService::create();
    drive->setIsLoggedIn(true);
    drive->setSyncInProgress(true);
    pf::UserDefaults::standardUserDefaults()->setBool(true, kVLSetGoogleTokenKey);
    recordsPost(kVLDisableDropboxFinishedNotification, pf::Dictionary{{kVLSuccessKey, true}, {"cloudType", 1UL}});
    EXPECT_FALSE(drive->isLoggedIn());
    EXPECT_FALSE(drive->syncInProgress());
    EXPECT_EQ(drive->email(), std::optional<std::string>(""));
    EXPECT_FALSE(pf::UserDefaults::standardUserDefaults()->boolForKey(kVLSetGoogleTokenKey));
    EXPECT_EQ(pf::GoogleSignIn::sharedInstance().signOutCount(), 1);
    EXPECT_EQ(pf::GoogleSignIn::sharedInstance().disconnectCount(), 1);
}

TEST_F(CloudRecordsTest, ARecordIsObservableByItsPropertyNames) {
    auto drive = VLGoogleDriveService::create();
    std::vector<std::string> changed;
    auto watch =
        drive->observe("isLoggedIn", 0, [&](pf::Observable*, const pf::Dictionary&) { changed.push_back("in"); });
    drive->setIsLoggedIn(true);
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_TRUE(drive->valueForKey("isLoggedIn").boolValue());
}

}  // namespace
