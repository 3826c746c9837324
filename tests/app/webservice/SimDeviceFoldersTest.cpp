// The simulated device's status, folder, home and search endpoints and its
// refusing mode, as later tests rely on them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/SimDevice.h"

namespace {

using pftest::SimDevice;

// Each test starts its own simulated device, sends it requests over HTTP and checks the decoded
// JSON replies, so nothing carries over from one test to the next. Within a test the device keeps
// state: its refusing switch, its record of requests and its list of viewed items. The steps
// therefore depend on their order, with a check of the empty state first, then the change, then
// the new state. The running() assertion comes first because the later checks mean nothing without
// a live device.
TEST(SimDeviceFolders, FoldersAreTheLibrarysRealFoldersAndNothingOutsideTheDataRoot) {
    SimDevice device;
    ASSERT_TRUE(device.running());
    const pf::Value root = device.get("/folderbrowse.psp?url=/static/Data").json();
    ASSERT_EQ(root["stat"].stringValue(), "OK");
    EXPECT_EQ(root["data"]["folders"].count(), 4u);

    // The folder is given percent-encoded here and plain in the request above; the device takes
    // both forms.
    const pf::Value all = device.get("/directoryList.psp?url=%2Fstatic%2FData%2FPhotos&folderOnly=False").json();
    EXPECT_EQ(all["data"]["items"].count(), 6u);
    const pf::Value onlyFolders = device.get("/directoryList.psp?url=%2Fstatic%2FData%2FPhotos&folderOnly=True").json();
    // The same folder gives 6 items with files and 0 without, so all six entries are files.
    EXPECT_EQ(onlyFolders["data"]["items"].count(), 0u);

    // Four ways to miss the library: climbing with "..", a path outside the root, the climb hidden
    // behind encoded slashes, and a path inside the root where no folder exists.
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
    // Status 0 means that no HTTP reply came back. The connection ends before a request is read,
    // so the record stays empty too.
    EXPECT_TRUE(device.requests().empty());
    // This call is made while the device still refuses connections, and the next request shows
    // that it took effect.
    device.setRefusing(false);
    const pf::Value status = device.get("/serviceStatus.psp").json();
    EXPECT_EQ(status["data"]["info"]["UID"].stringValue(), "SIM-0001");
    EXPECT_EQ(status["data"]["scanner-status"]["thumb-generation"].integerValue(), 0);
}

TEST(SimDeviceFolders, HomeSummaryRecentItemsAndSearch) {
    SimDevice device;
    ASSERT_TRUE(device.running());
    const pf::Value summary = device.get("/getList.psp?type=Media&count=3&ordered=ASC&orderby=ALPHA").json();
    // The count of 3 applies to each kind separately, not to the three kinds together.
    for (const char* kind : {"VIDEO", "MUSIC", "PHOTO"}) EXPECT_EQ(summary["data"][kind]["items"].count(), 3u) << kind;
    EXPECT_EQ(device.get("/getRecentItems.psp?type=MISC&count=21").json()["data"]["items"].count(), 0u);
    // The recently viewed list holds what was viewed, the last view first, and the category count follows it.
    auto recentTitles = [&](const char* type) {
        std::vector<std::string> titles;
        const pf::Value items =
            device.get(std::string("/getRecentItems.psp?count=21&type=") + type).json()["data"]["items"];
        for (std::size_t i = 0; i < items.count(); ++i) titles.push_back(items[i]["title"].stringValue());
        return titles;
    };
    auto recentCount = [&] {
        return device.get("/getCategoryCount.psp?count=21").json()["data"]["recent"].integerValue();
    };
    EXPECT_TRUE(recentTitles("DOC").empty());
    EXPECT_EQ(recentCount(), 0);
    // A view's URL is encoded twice: "%2520" decodes to "%20", which is how the item's own URL
    // writes a space. The rows include a repeat, a file that does not exist and a type with no
    // list of its own to check.
    const struct {
        const char* url;
        const char* type;
    } views[] = {
        {"%2Fstatic%2FData%2FDocuments%2FNotes.txt", "DOC"},
        {"%2Fstatic%2FData%2FVideos%2FCanal%2520Boats.mp4", "VIDEO"},
        {"%2Fstatic%2FData%2FDocuments%2FGuest%2520List.txt", "DOC"},
        {"%2Fstatic%2FData%2FDocuments%2FNotes.txt", "DOC"},
        {"%2Fstatic%2FData%2FDocuments%2FNo%2520Such.txt", "DOC"},
        {"%2Fstatic%2FData%2FDocuments%2FNotes.txt", "MISC"},
    };
    // The reply is 200 even for "No Such.txt", so only the lists read afterwards show what was
    // stored.
    for (const auto& v : views)
        EXPECT_EQ(device.get(std::string("/addToRecentList.psp?url=") + v.url + "&type=" + v.type).status, 200);
    // The older view count, whose URL is the item's path as it is, counts too.
    EXPECT_EQ(device.get("/views.psp?url=/static/Data/Photos/Lake.png&type=PHOTO").status, 200);
    // Notes, Guest List, Notes leaves two titles, not three: the second view moves Notes back to
    // the front.
    EXPECT_EQ(recentTitles("DOC"), (std::vector<std::string>{"Notes.txt", "Guest List.txt"}));
    EXPECT_EQ(recentTitles("VIDEO"), (std::vector<std::string>{"Canal Boats"}));
    EXPECT_EQ(recentTitles("PHOTO"), (std::vector<std::string>{"Lake.png"}));
    // Two documents, one video and one photo make 4; the repeat, the nonexistent file and the MISC
    // view add nothing.
    EXPECT_EQ(recentCount(), 4);
    EXPECT_EQ(device.get("/getRecentItems.psp?type=DOC&count=1").json()["data"]["items"].count(), 1u);
    const pf::Value found = device.get("/search.psp?type=MUSIC&start=0&count=5&order=ASC&orderby=ALPHA&name=s").json();
    // Without this check the loop below would pass on an empty result.
    ASSERT_GT(found["data"]["items"].count(), 0u);
    for (const pf::Value& item : *found["data"]["items"].array()) EXPECT_EQ(item["contentType"].integerValue(), 2);
}

}  // namespace
