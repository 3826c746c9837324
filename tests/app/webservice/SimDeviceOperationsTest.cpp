// The simulated device's operations and playlists: what the file-operation
// and playlist tests rely on when they use it as their peer.

#include <gtest/gtest.h>

#include "support/SimDevice.h"

namespace {

using pftest::SimDevice;

// {"data": {"count": n, "files": [...], "folders": []}}, form-encoded.
std::string filesDocument(const std::vector<std::string>& files) {
    std::string list;
    for (const std::string& f : files) list += std::string(list.empty() ? "" : "%2C") + "%22" + f + "%22";
    return "%7B%22data%22%3A%7B%22count%22%3A" + std::to_string(files.size()) + "%2C%22files%22%3A%5B" + list +
           "%5D%2C%22folders%22%3A%5B%5D%7D%7D";
}

TEST(SimDeviceOperations, AnOperationEndsAfterOnePollPerEntryWithItsCounts) {
    SimDevice device;
    ASSERT_TRUE(device.running());
    const std::string song = device.get("/getSong.psp?start=0&count=1&order=ASC&orderby=ALPHA")
                                 .json()["data"]["items"][0]["url"]
                                 .stringValue();
    std::string encoded;
    for (char c : song) encoded += c == '/' ? std::string("%2F") : c == '%' ? std::string("%25") : std::string(1, c);

    const pf::Value started =
        device
            .post("/fileOperation.psp", "operation=DELETE&destinationUrl=&forceOverwrite=0&url=" +
                                            filesDocument({encoded, "%2Fstatic%2FData%2Fnone", encoded}))
            .json();
    ASSERT_EQ(started["stat"].stringValue(), "OK");
    const std::string poll = "/getOperationStatus.psp?optID=" + std::to_string(started["data"]["optID"].integerValue());
    const struct {
        bool ended;
        long long completed, failed;
    } polls[] = {{false, 1, 0}, {false, 1, 1}, {true, 2, 1}, {true, 2, 1}};
    for (const auto& p : polls) {
        const pf::Value status = device.get(poll).json()["data"];
        EXPECT_EQ(status["operationStatus"].boolValue(), p.ended);
        EXPECT_EQ(status["progress"]["completed"].integerValue(), p.completed);
        EXPECT_EQ(status["progress"]["failed"].integerValue(), p.failed);
        EXPECT_EQ(status["progress"]["totalItems"].integerValue(), 3);
    }
    EXPECT_EQ(device.get("/getOperationStatus.psp?optID=999").json()["code"].integerValue(), 910);
    // A keyword the device does not know, and a playlist deletion without its owner, are refused.
    EXPECT_EQ(
        device.post("/fileOperation.psp", "operation=SHRED&url=" + filesDocument({"x"})).json()["code"].integerValue(),
        400);
    EXPECT_EQ(device.post("/fileOperation.psp", "operation=DELETEPLAYLIST&type=MUSIC&url=" + filesDocument({"x"}))
                  .json()["code"]
                  .integerValue(),
              400);
}

TEST(SimDeviceOperations, PlaylistChangesCheckOwnerAndVersion) {
    SimDevice device;
    ASSERT_TRUE(device.running());
    const std::string songs = "%7B%22data%22%3A%7B%22count%22%3A0%2C%22songs%22%3A%5B%5D%7D%7D";
    EXPECT_EQ(device.post("/createPlaylist.psp", "ownerId=me&url=Mine.m3u&force=false&songs=" + songs)
                  .json()["stat"]
                  .stringValue(),
              "OK");
    const pf::Value exists =
        device.post("/createPlaylist.psp", "ownerId=me&url=Mine.m3u&force=false&songs=" + songs).json();
    EXPECT_EQ(exists["code"].integerValue(), 95);
    EXPECT_EQ(exists["message"].stringValue().rfind("Playlist", 0), 0u);

    const std::string url = "%2Fstatic%2FData%2FMusic%2FMine.m3u";
    EXPECT_EQ(device.get("/renamePlaylist.psp?ownerId=you&url=" + url + "&newName=X&versionNo=1")
                  .json()["code"]
                  .integerValue(),
              95);
    EXPECT_EQ(device.get("/renamePlaylist.psp?ownerId=me&url=" + url + "&newName=X&versionNo=7")
                  .json()["code"]
                  .integerValue(),
              95);
    EXPECT_EQ(
        device.get("/renamePlaylist.psp?ownerId=me&url=" + url + "&newName=X&versionNo=1").json()["stat"].stringValue(),
        "OK");
    const pf::Value page = device.get("/getPlaylist.psp?start=0&count=10&order=ASC").json();
    EXPECT_EQ(page["data"]["count"].integerValue(), 3);
}

}  // namespace
