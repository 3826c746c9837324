// When the file-operation and transfer records count as valid, and what
// their descriptions hold.
#include <gtest/gtest.h>

#include <functional>

#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLECopyItemOperationInfo.h"
#include "extensions/shared/VLECreateUploadFileOperationInfo.h"
#include "extensions/shared/VLEZRVAdvancedDownloadInfo.h"
#include "extensions/shared/VLEZRVAdvancedUploadInfo.h"

namespace {

// Checks the validity rules and the descriptions of the transfer and file-operation records.
// Transfer cases are held in a table: each one makes a complete record through a fill helper,
// spoils or adds one field, and is then asked isValid() through the common base pointer. The
// file-operation records are built step by step instead, so that a single setter turns the answer
// from one to the other.
struct RecordCase {
    const char* what;
    std::function<std::shared_ptr<VLEZRVOperationInfo>()> make;
    bool valid;
};

// Fills and returns the same object it was given. Taking the base type lets the advanced record go
// through it too, and whatever that kind needs beyond these fields is left for the case to set.
std::shared_ptr<VLEZRVUploadInfo> filledUpload(std::shared_ptr<VLEZRVUploadInfo> info) {
    info->setDeviceID("NA7X");
    info->setFileURL(pf::URL::fileURLWithPath("/tmp/a.jpg"));
    info->setZrvFolder("/Photos/");
    return info;
}

std::shared_ptr<VLEZRVDownloadInfo> filledDownload(std::shared_ptr<VLEZRVDownloadInfo> info) {
    info->setDeviceID("NA7X");
    info->setFilePath("/static/Data/a.jpg");
    return info;
}

TEST(TransferRecordsTest, ValidityFollowsTheFieldsEachKindNeeds) {
    const RecordCase cases[] = {
        {"an upload with all it needs", [] { return filledUpload(std::make_shared<VLEZRVUploadInfo>()); }, true},
        {"an upload without a device",
         [] {
             auto info = filledUpload(std::make_shared<VLEZRVUploadInfo>());
             info->setDeviceID("");
             return info;
         },
         false},
        {"an upload whose file has an empty path",
         [] {
             auto info = filledUpload(std::make_shared<VLEZRVUploadInfo>());
             // This URL is present but has no path after the host, so the check has to look at the
             // path and not only for a missing URL.
             info->setFileURL(pf::URL::URLWithString("http://host"));
             return info;
         },
         false},
        {"an upload without a folder",
         [] {
             auto info = filledUpload(std::make_shared<VLEZRVUploadInfo>());
             info->setZrvFolder("");
             return info;
         },
         false},
        {"an advanced upload without an address",
         [] { return filledUpload(std::make_shared<VLEZRVAdvancedUploadInfo>()); }, false},
        {"an advanced upload with one",
         [] {
             auto info = filledUpload(std::make_shared<VLEZRVAdvancedUploadInfo>());
             // The helper returns the base type, which has to be cast back to reach the address
             // setter. The static cast is valid because the object was created as the advanced
             // kind just above.
             std::static_pointer_cast<VLEZRVAdvancedUploadInfo>(info)->setDeviceAddress("http://192.168.1.5");
             return info;
         },
         true},
        {"a download with all it needs", [] { return filledDownload(std::make_shared<VLEZRVDownloadInfo>()); }, true},
        {"a download without a path",
         [] {
             auto info = filledDownload(std::make_shared<VLEZRVDownloadInfo>());
             info->setFilePath("");
             return info;
         },
         false},
        {"an advanced download without an address",
         [] { return filledDownload(std::make_shared<VLEZRVAdvancedDownloadInfo>()); }, false},
        {"an advanced download with an empty address",
         [] {
             auto info = filledDownload(std::make_shared<VLEZRVAdvancedDownloadInfo>());
             // An empty address counts the same as none, so setting the field is not enough to
             // make the record valid.
             std::static_pointer_cast<VLEZRVAdvancedDownloadInfo>(info)->setDeviceAddress("");
             return info;
         },
         false},
        // Credentials are optional: a user without a password still makes a valid record.
        {"a download with a user and no password",
         [] {
             auto info = filledDownload(std::make_shared<VLEZRVDownloadInfo>());
             info->setUser("admin");
             return info;
         },
         true},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is made here, inside the loop, so no case sees a field set by another.
        EXPECT_EQ(c.make()->isValid(), c.valid);
    }
}

TEST(TransferRecordsTest, CredentialsNeverShowInADescription) {
    auto info = filledDownload(std::make_shared<VLEZRVDownloadInfo>());
    info->setUser("owner@example.com");
    info->setPassword("s3cret:pass");
    EXPECT_EQ(info->description().find("s3cret"), std::string::npos);
    EXPECT_EQ(info->description().find("owner@example.com"), std::string::npos);
    // The description says only whether credentials are there. It takes both a user and a
    // password: once the password is removed below, the text changes to "without credentials"
    // although the user is still set.
    EXPECT_NE(info->description().find("with credentials"), std::string::npos);
    info->setPassword(std::nullopt);
    EXPECT_NE(info->description().find("without credentials"), std::string::npos);
}

TEST(FileOperationRecordsTest, AnEmptyDeviceIdentifierPassesTheBaseCheckAndNoneFails) {
    VLEFileOperationInfo base;
    EXPECT_FALSE(base.isValid());
    // The base check asks only whether an identifier was set, so an empty one passes. The transfer
    // records above are stricter and refuse an empty device.
    base.setDeviceID("");
    EXPECT_TRUE(base.isValid());

    VLECopyItemOperationInfo copy;
    copy.setDeviceID("");
    copy.setZrvFolderPath("/static/a.txt");
    copy.setSourceFileURL(pf::URL::fileURLWithPath("/tmp/download"));
    EXPECT_TRUE(copy.isValid());
    // The folder path must not be empty, unlike the identifier. It is restored afterwards so that
    // the next failure can come only from the missing source URL.
    copy.setZrvFolderPath("");
    EXPECT_FALSE(copy.isValid());
    copy.setZrvFolderPath("/static/a.txt");
    copy.setSourceFileURL(nullptr);
    EXPECT_FALSE(copy.isValid());

    VLECreateUploadFileOperationInfo upload;
    upload.setDeviceID("NA7X");
    upload.setZrvUploadFolder("/Photos/");
    upload.setSourceFileURL(pf::URL::fileURLWithPath("/tmp/a.jpg"));
    EXPECT_FALSE(upload.isValid());
    // Headers must be set but may be empty: the record was complete except for them, and an empty
    // array is enough to make it valid.
    upload.setHeaders(pf::Array{});
    EXPECT_TRUE(upload.isValid());
    upload.setZrvUploadFolder("");
    EXPECT_FALSE(upload.isValid());
}

TEST(FileOperationRecordsTest, DescriptionsHoldWhatIsSet) {
    VLECreateUploadFileOperationInfo upload;
    EXPECT_TRUE(upload.descriptionDictionary().empty());
    upload.setDeviceID("NA7X");
    upload.setZrvUploadFolder("/Photos/");
    // Held in a variable so that the check below can show that the description contains this very
    // URL object and not an equal copy.
    const pf::URLPtr source = pf::URL::fileURLWithPath("/tmp/a.jpg");
    upload.setSourceFileURL(source);
    upload.setHeaders(pf::Array{pf::Dictionary{{kVLEHeaderKey, "url"}, {kVLEHeaderValue, "/Photos/"}}});
    const pf::Dictionary d = upload.descriptionDictionary();
    // Keys appear in a fixed order, the device identifier first and then the fields of the upload
    // record. The spelling of the strings matters: the constant named with "Url" stands for text
    // with "URL".
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"kVLEDeviceIDDictionaryKey", "kVLEZRVUploadFolderDictionaryKey",
                                                  "kVLESourceFileURLDictionaryKey", "kVLEHeadersDictionaryKey"}));
    EXPECT_EQ(d[kVLEDeviceIDDictionaryKey].stringValue(), "NA7X");
    EXPECT_EQ(d[kVLESourceFileUrlDictionaryKey].objectAs<pf::URL>(), source);
    EXPECT_EQ(d[kVLEHeadersDictionaryKey][0][kVLEHeaderKey].stringValue(), "url");

    VLECopyItemOperationInfo copy;
    copy.setZrvFolderPath("/static/a.txt");
    // Fields that were not set are left out rather than stored as null, so one setter gives
    // exactly one key.
    EXPECT_EQ(copy.descriptionDictionary().keys(), std::vector<std::string>{"kVLEZRVFolderPathDictionaryKey"});
}

}  // namespace
