// The simulated device's operations and playlists: what the file-operation
// and playlist tests rely on when they use it as their peer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/Peers.h"
#include "support/SimDevice.h"

namespace {

using pftest::SimDevice;

// {"data": {"count": n, "files": [...], "folders": []}}, form-encoded.
std::string filesDocument(const std::vector<std::string>& files) {
    // Entries go between the encoded quotes as they stand, so the caller must have encoded them
    // already. {"x"} gives "%22x%22" with a count of 1, two entries are joined by an encoded
    // comma, and an empty vector gives an empty array with a count of 0.
    std::string list;
    for (const std::string& f : files) list += std::string(list.empty() ? "" : "%2C") + "%22" + f + "%22";
    return "%7B%22data%22%3A%7B%22count%22%3A" + std::to_string(files.size()) + "%2C%22files%22%3A%5B" + list +
           "%5D%2C%22folders%22%3A%5B%5D%7D%7D";
}

// Works through a list of three entries whose middle one does not exist, and reads the progress
// after each poll. Polling is what moves the operation on, so the test needs no waiting or timing.
TEST(SimDeviceOperations, AnOperationEndsAfterOnePollPerEntryWithItsCounts) {
    SimDevice device;
    ASSERT_TRUE(device.running());
    // Taking the URL from a listing keeps the test free of any particular song in the library.
    const std::string song = device.get("/getSong.psp?start=0&count=1&order=ASC&orderby=ALPHA")
                                 .json()["data"]["items"][0]["url"]
                                 .stringValue();
    std::string encoded;
    // The form body is decoded once on arrival, so the URL's own escapes must be escaped again:
    // "/A%20B" becomes "%2FA%2520B" and arrives as "/A%20B". Only "/" and "%" are converted; other
    // characters pass unchanged.
    for (char c : song) encoded += c == '/' ? std::string("%2F") : c == '%' ? std::string("%25") : std::string(1, c);

    const pf::Value started =
        device
            .post("/fileOperation.psp", "operation=DELETE&destinationUrl=&forceOverwrite=0&url=" +
                                            filesDocument({encoded, "%2Fstatic%2FData%2Fnone", encoded}))
            .json();
    ASSERT_EQ(started["stat"].stringValue(), "OK");
    const std::string poll = "/getOperationStatus.psp?optID=" + std::to_string(started["data"]["optID"].integerValue());
    // First poll: the song completes (1, 0). Second: the nonexistent path fails (1, 1). Third: the
    // song, listed again, completes and ends the operation (2, 1). The fourth shows that polling
    // after the end changes nothing.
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
    // An operation ID that was never handed out is answered with a code of its own, 910.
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

// Runs the same kind of operation before and after disk changes are switched on, in a small
// library made for the test. Each step builds on the files the one before it left, so their order
// matters.
TEST(SimDeviceOperations, WhenAskedMovesAndCopiesChangeTheLibrarysFiles) {
    namespace fs = std::filesystem;
    pftest::TempDir home;
    const fs::path library = fs::path(home.path()) / "library";
    for (const char* name : {"Src/a.txt", "Src/b.txt", "Src/c.txt", "Dst/b.txt"}) {
        fs::create_directories((library / "Data" / name).parent_path());
        std::ofstream(library / "Data" / name) << name;
    }
    // An empty catalogue is enough, because the operations name files under Data directly.
    std::ofstream(library / "library.json") << "{}";
    {
        // The inner block destroys the device before the temporary folder that holds its library.
        SimDevice device(SimDevice::Options{library.string()});
        ASSERT_TRUE(device.running());
        // Starts one operation with Dst as its destination, polls it to its end and returns how
        // many entries failed.
        auto run = [&](const std::string& keyword, const std::vector<std::string>& files, const char* overwrite) {
            const pf::Value started =
                device
                    .post("/fileOperation.psp", "operation=" + keyword + "&destinationUrl=%2Fstatic%2FData%2FDst" +
                                                    "&forceOverwrite=" + overwrite + "&url=" + filesDocument(files))
                    .json();
            const std::string poll =
                "/getOperationStatus.psp?optID=" + std::to_string(started["data"]["optID"].integerValue());
            pf::Value status;
            // One poll per entry finishes the operation, so the last status holds the final
            // counts. With an empty list there would be no poll and no status to read.
            for (std::size_t i = 0; i < files.size(); ++i) status = device.get(poll).json()["data"];
            return status["progress"]["failed"].integerValue();
        };
        const std::string a = "%2Fstatic%2FData%2FSrc%2Fa.txt", b = "%2Fstatic%2FData%2FSrc%2Fb.txt",
                          c = "%2Fstatic%2FData%2FSrc%2Fc.txt";
        // By default nothing changes on disk.
        EXPECT_EQ(run("MOVE", {a}, "0"), 0);
        // The operation reports no failure, yet the file is where it was. That also lets the next
        // MOVE use "a.txt" again.
        EXPECT_TRUE(fs::exists(library / "Data/Src/a.txt"));
        EXPECT_FALSE(fs::exists(library / "Data/Dst/a.txt"));

        // From here on, operations act on the disk. The reply gives the setting back, which
        // confirms it before any file is expected to move.
        EXPECT_EQ(device.familyControl("operations", pf::Dictionary{{"apply", true}})["apply"].boolValue(), true);
        // "b.txt" is taken in the destination: it fails and stays; "a.txt" moves.
        EXPECT_EQ(run("MOVE", {a, b}, "0"), 1);
        EXPECT_FALSE(fs::exists(library / "Data/Src/a.txt"));
        EXPECT_TRUE(fs::exists(library / "Data/Dst/a.txt"));
        // A failure concerns its own entry only: "a.txt" in the same operation has moved.
        EXPECT_TRUE(fs::exists(library / "Data/Src/b.txt"));
        EXPECT_EQ(fs::file_size(library / "Data/Dst/b.txt"), std::string("Dst/b.txt").size());
        // Overwriting replaces it; a copy leaves its source.
        EXPECT_EQ(run("MOVE", {b}, "1"), 0);
        EXPECT_EQ(fs::file_size(library / "Data/Dst/b.txt"), std::string("Src/b.txt").size());
        // Dst has no "c.txt" yet, so the copy succeeds without overwriting.
        EXPECT_EQ(run("COPY", {c}, "0"), 0);
        EXPECT_TRUE(fs::exists(library / "Data/Src/c.txt"));
        EXPECT_TRUE(fs::exists(library / "Data/Dst/c.txt"));
    }
}

TEST(SimDeviceOperations, PlaylistChangesCheckOwnerAndVersion) {
    SimDevice device;
    ASSERT_TRUE(device.running());
    // The decoded form is {"data": {"count": 0, "songs": []}}: a playlist may be created empty.
    const std::string songs = "%7B%22data%22%3A%7B%22count%22%3A0%2C%22songs%22%3A%5B%5D%7D%7D";
    EXPECT_EQ(device.post("/createPlaylist.psp", "ownerId=me&url=Mine.m3u&force=false&songs=" + songs)
                  .json()["stat"]
                  .stringValue(),
              "OK");
    // The identical request is now refused, because the name exists and force is false.
    const pf::Value exists =
        device.post("/createPlaylist.psp", "ownerId=me&url=Mine.m3u&force=false&songs=" + songs).json();
    EXPECT_EQ(exists["code"].integerValue(), 95);
    // rfind with position 0 matches only at the start, so this tests for a prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(exists["message"].stringValue().rfind("Playlist", 0), 0u);

    const std::string url = "%2Fstatic%2FData%2FMusic%2FMine.m3u";
    // Only the owner is wrong here; the version is the right one, so the refusal must come from
    // the owner check.
    EXPECT_EQ(device.get("/renamePlaylist.psp?ownerId=you&url=" + url + "&newName=X&versionNo=1")
                  .json()["code"]
                  .integerValue(),
              95);
    // Now the owner is right and the version wrong. A new playlist has version 1, as the accepted
    // rename below shows.
    EXPECT_EQ(device.get("/renamePlaylist.psp?ownerId=me&url=" + url + "&newName=X&versionNo=7")
                  .json()["code"]
                  .integerValue(),
              95);
    // The same URL and version still work, so neither refused rename changed the playlist.
    EXPECT_EQ(
        device.get("/renamePlaylist.psp?ownerId=me&url=" + url + "&newName=X&versionNo=1").json()["stat"].stringValue(),
        "OK");
    // The count includes the playlist made above; the refused second creation must not have added
    // another.
    const pf::Value page = device.get("/getPlaylist.psp?start=0&count=10&order=ASC").json();
    EXPECT_EQ(page["data"]["count"].integerValue(), 3);
}

}  // namespace
