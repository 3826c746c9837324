// The simulated device's upload endpoint itself: where a form's file goes,
// the policy for names that exist, and forms it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/Peers.h"
#include "support/SimDevice.h"

namespace {

// Posts hand-built multipart forms to a simulated device and checks both its JSON reply and the
// files in its data folder. The free functions assemble the fields and the body, and the fixture
// sends them with the matching boundary and lists folders for comparison. One device serves all
// cases of a test and keeps its upload settings between requests, so the table-driven tests set
// the policy they need before each form. A refusal is read from the stat field of the reply.
constexpr char kSimUploadBoundary[] = "0xTestBoundary-1";

// The fields come first and the file part last. The line break before each boundary belongs to the
// delimiter, so the file's content is exactly the given bytes. The part's own filename is the
// fixed "body", while the tests expect the stored name to come from the "file" field.
std::string simUploadForm(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& bytes) {
    std::string body;
    for (const auto& [name, value] : fields)
        body += std::string("--") + kSimUploadBoundary + "\r\nContent-Disposition: form-data; name=\"" + name +
                "\"\r\n\r\n" + value + "\r\n";
    body += std::string("--") + kSimUploadBoundary +
            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"body\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" +
            bytes + "\r\n--" + kSimUploadBoundary + "--\r\n";
    return body;
}

// Values go into the form as they are, so a test that wants a percent-encoded path or name has to
// pass it encoded.
std::vector<std::pair<std::string, std::string>> simUploadFields(const std::string& force, const std::string& file,
                                                                 const std::string& url) {
    return {{"force_flag", force}, {"file", file}, {"url", url}, {"enctype", "multipart/form-data"}};
}

class SimDeviceUploadsTest : public ::testing::Test {
protected:
    // A folder in a form is relative to this data root: "/Up/" in the url field means data_ +
    // "/Up" on disk.
    void SetUp() override {
        ASSERT_TRUE(device_.running());
        data_ = device_.library()["folder"].stringValue() + "/Data";
    }
    // The header must name the same boundary that the body was built with, or the device could not
    // find the parts.
    pftest::SimDeviceReply send(const std::string& body) {
        return device_.post("/upload.psp?format=json", body,
                            std::string("multipart/form-data; charset=utf-8; boundary=") + kSimUploadBoundary);
    }
    // Directory iteration has no defined order, so the names are sorted to compare with a fixed
    // list. The folder must exist, because the iterator throws otherwise.
    std::vector<std::string> names(const std::string& folder) const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(data_ + "/" + folder))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    pftest::SimDevice device_;
    std::string data_;
};

TEST_F(SimDeviceUploadsTest, ANameThatExistsFollowsThePolicyUnlessForced) {
    struct Case {
        const char* policy;
        const char* force;
        const char* stat;
        // Listed in sorted order: "a (1).txt" comes before "a.txt" because a space sorts before a
        // dot.
        std::vector<std::string> names;
        const char* original;  // what "a.txt" holds afterwards
    } cases[] = {
        {"refuse", "false", "FAIL", {"a.txt"}, "old"},
        {"refuse", "true", "ok", {"a.txt"}, "new"},
        {"rename", "false", "ok", {"a (1).txt", "a.txt"}, "old"},
        {"overwrite", "false", "ok", {"a.txt"}, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.policy) + " force " + c.force);
        // The folder is rebuilt for each case, otherwise the "a (1).txt" of the rename case would
        // still be there when the overwrite case counts its names.
        std::filesystem::remove_all(data_ + "/Up");
        std::filesystem::create_directories(data_ + "/Up");
        pftest::writeFile(data_ + "/Up/a.txt", "old");
        device_.familyControl("uploads", {{"existing", c.policy}});
        const auto reply = send(simUploadForm(simUploadFields(c.force, "a.txt", "/Up/"), "new"));
        // A refusal by policy is still an HTTP 200; only stat tells the two outcomes apart.
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.json()["stat"].stringValue(), c.stat) << reply.body;
        EXPECT_EQ(names("Up"), c.names);
        EXPECT_EQ(pftest::readFile(data_ + "/Up/a.txt"), c.original);
        // Two names occur only under the rename policy: the old file keeps its content and the new
        // bytes go to the numbered name.
        if (c.names.size() == 2) {
            EXPECT_EQ(pftest::readFile(data_ + "/Up/a (1).txt"), "new");
        }
    }
}

TEST_F(SimDeviceUploadsTest, FormsThatNameNoPlaceOrAreNotWholeAreRefusedAndLeaveNothing) {
    // The folder is made beforehand so that an empty listing after each case means nothing was
    // stored, not even a partial file.
    std::filesystem::create_directories(data_ + "/Up");
    const std::string whole = simUploadForm(simUploadFields("false", "b.txt", "/Up/"), "bytes");
    struct Case {
        const char* what;
        std::string body;
        // The default lets the device create folders, so the other cases must be refused for their
        // own reason. Only the missing-folder case switches to "refuse", since the device would
        // otherwise simply make /Nowhere.
        const char* folders = "create";  // the device's way with a folder that is not there
    } cases[] = {
        {"a folder outside the data root", simUploadForm(simUploadFields("false", "b.txt", "/../"), "x")},
        {"a folder that does not exist", simUploadForm(simUploadFields("false", "b.txt", "/Nowhere/"), "x"), "refuse"},
        {"a name that climbs", simUploadForm(simUploadFields("false", "..%2Fb.txt", "/Up/"), "x")},
        {"no url field", simUploadForm({{"force_flag", "false"}, {"file", "b.txt"}}, "x")},
        {"the body ends inside the file", whole.substr(0, whole.size() - 30)},
        {"no boundary at all", "just bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set on every pass because the device keeps the setting; without it the "refuse" of the
        // second case would carry over to the cases after it.
        device_.familyControl("uploads", {{"folders", c.folders}});
        const auto reply = send(c.body);
        EXPECT_EQ(reply.json()["stat"].stringValue(), "FAIL") << reply.body;
        EXPECT_TRUE(names("Up").empty());
    }
    device_.familyControl("uploads", {{"reset", true}});
    EXPECT_FALSE(std::filesystem::exists(data_ + "/b.txt"));
    EXPECT_FALSE(std::filesystem::exists(data_ + "/Nowhere"));
    // The device still takes a whole form.
    EXPECT_EQ(send(whole).json()["stat"].stringValue(), "ok");
    EXPECT_EQ(pftest::readFile(data_ + "/Up/b.txt"), "bytes");
}

// Every phone uploads into a folder of its own name that nothing creates
// beforehand: the device makes the folders the form names.
TEST_F(SimDeviceUploadsTest, AFolderThatIsNotThereIsMadeForAWholeFormOnly) {
    // The decoded form of the url field below: %2F becomes a slash and %20 a space, while the
    // apostrophe and parentheses are sent unescaped. The reply's url is expected decoded as well.
    const std::string phone = "/Ann's phone (0A1B)/Camera Roll/";
    const auto reply = send(
        simUploadForm(simUploadFields("false", "IMG_1.JPG", "%2FAnn's%20phone%20(0A1B)%2FCamera%20Roll%2F"), "pixels"));
    EXPECT_EQ(reply.json()["stat"].stringValue(), "ok") << reply.body;
    EXPECT_EQ(reply.json()["data"]["url"].stringValue(), "/static/Data/Ann's phone (0A1B)/Camera Roll/IMG_1.JPG");
    EXPECT_EQ(pftest::readFile(data_ + phone + "IMG_1.JPG"), "pixels");

    // A body that ends inside the file leaves no folder behind; a file where the path needs a folder refuses.
    const std::string cut = simUploadForm(simUploadFields("false", "a.txt", "/New/Deeper/"), std::string(100, 'b'));
    // A plain file takes the name that the path /Plain/Inner/ needs as a folder, so the device
    // cannot create the rest of the path.
    pftest::writeFile(data_ + "/Plain", "a file");
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"ending inside the file", cut.substr(0, cut.size() - 30)},
        {"below a file", simUploadForm(simUploadFields("false", "a.txt", "/Plain/Inner/"), "x")},
    };
    // The tail after the file's bytes is 24 characters: a line break, two dashes, the 16-character
    // boundary, two dashes and a line break. Cutting 30 therefore also removes 6 of the 100
    // content bytes, and the form ends after 94.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(send(c.body).json()["stat"].stringValue(), "FAIL");
    }
    // Not even the upper folder may exist, which shows that folders are made only once the form
    // has proved complete.
    EXPECT_FALSE(std::filesystem::exists(data_ + "/New"));
    EXPECT_EQ(pftest::readFile(data_ + "/Plain"), "a file");
}

}  // namespace
