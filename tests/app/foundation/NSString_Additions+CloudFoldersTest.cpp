#include "app/foundation/NSString_Additions+CloudFolders.h"

#include <gtest/gtest.h>

#include "FoundationTestSupport.h"

namespace {

class CloudFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection_ = apptest::FakeConnection::install();
        connection_->cloudRootFoldersSupported = true;
        folders_ = apptest::FakeCloudFolders::install();
        folders_->partition = "/static/Data/1";
    }
    void TearDown() override {
        VLConnectionServicesProvider::setCurrent(nullptr);
        VLCloudFolderServicesProvider::setCurrent(nullptr);
    }

    std::shared_ptr<apptest::FakeConnection> connection_;
    std::shared_ptr<apptest::FakeCloudFolders> folders_;
};

TEST_F(CloudFoldersTest, FoldersFallBackToTheSelectedPartition) {
    EXPECT_EQ(dropboxUrl(), "/static/Data/1/Dropbox");
    EXPECT_EQ(googleDriveUrl(), "/static/Data/1/Google%20Drive");
    // The partition comes encoded from the device and is decoded first.
    folders_->partition = "/static/My%20Disk";
    EXPECT_EQ(dropboxUrl(), "/static/My Disk/Dropbox");
    // A blank root folder from the cloud manager counts as none.
    folders_->roots[0] = " ";
    EXPECT_EQ(dropboxUrl(), "/static/My Disk/Dropbox");
}

TEST_F(CloudFoldersTest, TheCloudManagersRootFoldersComeFirst) {
    folders_->roots[0] = "/static/Data/2/Dropbox";
    folders_->roots[1] = "/static/Data/2/Drive";
    EXPECT_EQ(dropboxUrl(), "/static/Data/2/Dropbox");
    EXPECT_EQ(googleDriveUrl(), "/static/Data/2/Drive");
}

TEST_F(CloudFoldersTest, NoFoldersWithoutTheRootFolderQuery) {
    connection_->cloudRootFoldersSupported = false;
    EXPECT_EQ(dropboxUrl(), std::nullopt);
    EXPECT_EQ(googleDriveUrl(), std::nullopt);
    EXPECT_FALSE(isDropboxFolderURL("/static/Data/1/Dropbox"));
    EXPECT_FALSE(isCloudFileOrFolderURL("/static/Data/1/Dropbox/a.pdf"));
}

TEST_F(CloudFoldersTest, FilesAndFoldersInTheCloudFolders) {
    struct Case {
        const char* url;
        bool dropboxFolder, dropboxItem, driveFolder, driveItem;
    } cases[] = {
        {"/static/Data/1/Dropbox", true, true, false, false},
        {"/static/Data/1/Dropbox/x.pdf", false, true, false, false},
        {"/static/Data/1/DropboxX", false, false, false, false},
        {"/static/Data/1/Google%20Drive", false, false, true, true},
        {"/static/Data/1/Google%20Drive/x.pdf", false, false, false, true},
        {"/static/Data/1/Google%20DriveX", false, false, false, false},
        {"/static/Data/1/Google%2520Drive", false, false, true, true},  // the folder URL encoded once more
        {"/static/Data/1/Google%2520Drive/a", false, false, false, true},
        {"/static/Data/1", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(isDropboxFolderURL(c.url), c.dropboxFolder);
        EXPECT_EQ(isDropboxFileOrFolderURL(c.url), c.dropboxItem);
        EXPECT_EQ(isGoogleDriveFolderURL(c.url), c.driveFolder);
        EXPECT_EQ(isGoogleDriveFileOrFolderURL(c.url), c.driveItem);
        EXPECT_EQ(isCloudFileOrFolderURL(c.url), c.dropboxItem || c.driveItem);
    }
}

}  // namespace
