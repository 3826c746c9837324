// The simulated device's status, folder, home and search endpoints and its
// refusing mode, as later tests rely on them.

#include <gtest/gtest.h>

#include "support/SimDevice.h"

namespace {

using pftest::SimDevice;

TEST(SimDeviceFolders, FoldersAreTheLibrarysRealFoldersAndNothingOutsideTheDataRoot) {
    SimDevice device;
    ASSERT_TRUE(device.running());
    const pf::Value root = device.get("/folderbrowse.psp?url=/static/Data").json();
    ASSERT_EQ(root["stat"].stringValue(), "OK");
    EXPECT_EQ(root["data"]["folders"].count(), 4u);

    const pf::Value all = device.get("/directoryList.psp?url=%2Fstatic%2FData%2FPhotos&folderOnly=False").json();
    EXPECT_EQ(all["data"]["items"].count(), 6u);
    const pf::Value onlyFolders = device.get("/directoryList.psp?url=%2Fstatic%2FData%2FPhotos&folderOnly=True").json();
    EXPECT_EQ(onlyFolders["data"]["items"].count(), 0u);

    for (const char* target : {"/folderbrowse.psp?url=/static/Data/../..", "/folderbrowse.psp?url=/etc",
                               "/directoryList.psp?url=%2Fstatic%2FData%2F..%2F..%2F&folderOnly=False",
                               "/folderViewAllFiles.psp?url=/static/Data/Nowhere&format=json"}) {
        const pf::Value refused = device.get(target).json();
        EXPECT_EQ(refused["stat"].stringValue(), "FAIL") << target;
    }
}

TEST(SimDeviceFolders, RefusingModeResetsConnectionsButNotControlRequests) {
    SimDevice device;
    ASSERT_TRUE(device.running());
    device.setRefusing(true);
    EXPECT_EQ(device.get("/serviceStatus.psp").status, 0);
    EXPECT_TRUE(device.requests().empty());
    device.setRefusing(false);
    const pf::Value status = device.get("/serviceStatus.psp").json();
    EXPECT_EQ(status["data"]["info"]["UID"].stringValue(), "SIM-0001");
    EXPECT_EQ(status["data"]["scanner-status"]["thumb-generation"].integerValue(), 0);
}

TEST(SimDeviceFolders, HomeSummaryRecentItemsAndSearch) {
    SimDevice device;
    ASSERT_TRUE(device.running());
    const pf::Value summary = device.get("/getList.psp?type=Media&count=3&ordered=ASC&orderby=ALPHA").json();
    for (const char* kind : {"VIDEO", "MUSIC", "PHOTO"}) EXPECT_EQ(summary["data"][kind]["items"].count(), 3u) << kind;
    EXPECT_EQ(device.get("/getRecentItems.psp?type=MISC&count=21").json()["data"]["items"].count(), 0u);
    EXPECT_EQ(device.get("/getRecentItems.psp?type=DOC&count=2").json()["data"]["items"].count(), 2u);
    const pf::Value found = device.get("/search.psp?type=MUSIC&start=0&count=5&order=ASC&orderby=ALPHA&name=s").json();
    ASSERT_GT(found["data"]["items"].count(), 0u);
    for (const pf::Value& item : *found["data"]["items"].array()) EXPECT_EQ(item["contentType"].integerValue(), 2);
}

}  // namespace
