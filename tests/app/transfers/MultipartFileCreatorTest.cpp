// The body files the network manager's uploads send: layout, names and the
// file each creator chooses.

#include <filesystem>

#include "app/core/VLCacheManager.h"
#include "app/transfers/VLMultipartFileCreator.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace {

// The defaults are what a test sees when the completion never ran: no file and zero calls.
struct CreatedBody {
    pf::URLPtr file;
    std::string boundary;
    pf::StringEncoding encoding = 0;
    int calls = 0;
};

class MultipartFileCreatorTest : public pftest::HomeTest {
protected:
    // The tests ask this same shared instance for the upload folder, so their expected paths and
    // the creator's come from one place.
    void SetUp() override { VLCacheManager::setSharedInstance(VLCacheManager::create()); }
    void TearDown() override { VLCacheManager::setSharedInstance(nullptr); }

    CreatedBody make(const std::string& bytes, const std::vector<pf::Dictionary>& headers, bool cancel = false) {
        // Held by shared pointer because the completion captures it by value and stays valid
        // however long the creator keeps it. The right side reads the old count before the
        // assignment, so a second completion would leave calls at 2.
        auto body = std::make_shared<CreatedBody>();
        auto creator = VLMultipartFileCreator::create(
            pf::Data(bytes.begin(), bytes.end()), headers,
            [body](const pf::URLPtr& file, const std::string& boundary, pf::StringEncoding encoding) {
                *body = {file, boundary, encoding, body->calls + 1};
            });
        if (cancel) creator->cancel();
        creator->start();
        // Checked with no waiting in between, so start() has to do its work before it returns,
        // cancelled or not.
        EXPECT_TRUE(creator->isFinished());
        return *body;
    }
};

TEST_F(MultipartFileCreatorTest, WritesTheLayoutWithTheFieldsInOrder) {
    // The explicit length is needed because the data begins with a NUL byte, at which a plain C
    // string would end. 2 + 7 + 2 bytes make 11.
    const std::string bytes("\x00\x01payload\r\n", 11);
    const CreatedBody body =
        make(bytes, {pf::Dictionary{{"force_flag", "false"}}, pf::Dictionary{{"file", "My photo \xC3\xA9.jpg"}},
                     pf::Dictionary{{"empty", ""}}});
    ASSERT_EQ(body.calls, 1);
    ASSERT_TRUE(body.file);
    EXPECT_EQ(body.encoding, pf::kUTF8StringEncoding);
    EXPECT_EQ(body.boundary.size(), 52u);
    const std::string b = "--" + body.boundary;
    // The "file" field is used twice: unchanged as a field's value, and percent-encoded as the
    // data part's filename, where the space becomes %20 and the two bytes of the accented letter
    // %C3%A9.
    EXPECT_EQ(pftest::readFile(body.file->path()),
              b + "\r\nContent-Disposition: form-data; name=\"force_flag\"\r\n\r\nfalse\r\n" + b +
                  "\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\nMy photo \xC3\xA9.jpg\r\n" + b +
                  "\r\nContent-Disposition: form-data; name=\"empty\"\r\n\r\n\r\n" + b +
                  "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"My%20photo%20%C3%A9.jpg\"\r\n"
                  "Content-Type: application/octet-stream\r\n\r\n" +
                  bytes + "\r\n" + b + "--\r\n");
    EXPECT_EQ(std::filesystem::path(body.file->path()).parent_path(),
              std::filesystem::path(VLCacheManager::sharedInstance()->pathForAutoUploadTemporaryDirectory()));
}

TEST_F(MultipartFileCreatorTest, EmptyCasesAndTwoCreatorsOfOneName) {
    const CreatedBody empty = make("", {});
    ASSERT_TRUE(empty.file);
    const std::string b = "--" + empty.boundary;
    // With no "file" field the filename is empty but the data part is still written. Its headers
    // end with a blank line, then comes the line end that follows the zero data bytes.
    EXPECT_EQ(pftest::readFile(empty.file->path()),
              b +
                  "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"\"\r\n"
                  "Content-Type: application/octet-stream\r\n\r\n\r\n" +
                  b + "--\r\n");
    const CreatedBody one = make("a", {pf::Dictionary{{"file", "same.txt"}}});
    const CreatedBody two = make("b", {pf::Dictionary{{"file", "same.txt"}}});
    ASSERT_TRUE(one.file && two.file);
    EXPECT_NE(one.file->path(), two.file->path());
    EXPECT_NE(one.boundary, two.boundary);
    // The first 36 characters differ per creator and are skipped; substr would throw on a shorter
    // name.
    EXPECT_EQ(std::filesystem::path(one.file->path()).filename().string().substr(36), "_same.txt");
    // A name with a path in it stays in the folder.
    const CreatedBody climbing = make("c", {pf::Dictionary{{"file", "../../evil.txt"}}});
    ASSERT_TRUE(climbing.file);
    EXPECT_EQ(std::filesystem::path(climbing.file->path()).parent_path(),
              std::filesystem::path(VLCacheManager::sharedInstance()->pathForAutoUploadTemporaryDirectory()));
    // A field that would break its part writes nothing.
    const CreatedBody broken = make("d", {pf::Dictionary{{"url", "a\r\nb"}}});
    // The refusal is still reported: one completion with a null file, unlike a cancelled creator,
    // which makes no call.
    EXPECT_EQ(broken.calls, 1);
    EXPECT_FALSE(broken.file);
}

TEST_F(MultipartFileCreatorTest, CancelledBeforeItRunsWritesNothing) {
    const CreatedBody body = make("x", {pf::Dictionary{{"file", "x.txt"}}}, true);
    EXPECT_EQ(body.calls, 0);
    const std::string folder = VLCacheManager::sharedInstance()->pathForAutoUploadTemporaryDirectory();
    // The existence check goes first because is_empty throws for a missing folder.
    EXPECT_TRUE(!std::filesystem::exists(folder) || std::filesystem::is_empty(folder));
}

}  // namespace
