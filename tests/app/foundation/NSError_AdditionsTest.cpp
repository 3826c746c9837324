#include "app/foundation/NSError_Additions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FoundationTestSupport.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"

namespace {

struct Built {
    const char* name;
    std::function<pf::ErrorPtr()> make;
    std::string domain;
    long code;
    const char* englishMessage;  // null: no user info
};

std::vector<Built> builtErrors() {
    return {
        {"remoteAccessLogin", remoteAccessLoginError, "RemoteAccessError", 3, nullptr},
        {"remoteAccessServerUnreachable", remoteAccessServerUnreachableError, "RemoteAccessError", 5, nullptr},
        {"vorrelServiceNotAvailable", vorrelServiceNotAvailableError, "VorrelError", 503, nullptr},
        {"defaultVideoAPI", defaultVideoAPIError, "QuillonError", 1250, "Unable to view videos. Please try again."},
        {"defaultPhotoAPI", defaultPhotoAPIError, "QuillonError", 1251, "Unable to view photos. Please try again."},
        {"defaultPlaylistAPI", defaultPlaylistAPIError, "QuillonError", 1252,
         "Unable to view playlists. Please try again."},
        {"defaultFilesAPI", defaultFilesAPIError, "QuillonError", 1253, "Unable to view files. Please try again."},
        {"defaultCloudAPI", defaultCloudAPIError, "QuillonError", 1254, "An error has occured. Please try again."},
        {"invalidTransferInfo", invalidTransferInfoError, "TransferInfoError", 1255, "Invalid transfer info."},
        {"invalidResponseFormat", invalidResponseFormatError, "ZRVResponseError", 1256, nullptr},
    };
}

class NSErrorAdditionsTest : public pftest::HomeTest {
protected:
    void TearDown() override { setSelectedLanguageTable(std::nullopt); }
};

TEST_F(NSErrorAdditionsTest, StandardErrors) {
    for (const Built& b : builtErrors()) {
        SCOPED_TRACE(b.name);
        pf::ErrorPtr error = b.make();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), b.domain);
        EXPECT_EQ(error->code(), b.code);
        if (b.englishMessage) {
            EXPECT_EQ(error->userInfo(), (pf::Dictionary{{"message", b.englishMessage}}));
        } else {
            EXPECT_TRUE(error->userInfo().empty());
        }
        EXPECT_NE(b.make(), error);  // a new error each time
    }
}

TEST_F(NSErrorAdditionsTest, MessagesKeepTheLanguageOfTheMomentTheyWereBuilt) {
    apptest::TestBundle bundle(home_.path());
    bundle.addTable("fr", {{"Unable to view files. Please try again.", "Impossible d'afficher les fichiers."}});
    setSelectedLanguageTable("fr");
    pf::ErrorPtr french = defaultFilesAPIError();
    setSelectedLanguageTable("en");
    pf::ErrorPtr english = defaultFilesAPIError();
    EXPECT_EQ(french->userInfo()["message"], pf::Value("Impossible d'afficher les fichiers."));
    EXPECT_EQ(english->userInfo()["message"], pf::Value("Unable to view files. Please try again."));
}

TEST_F(NSErrorAdditionsTest, DeviceReplies) {
    pf::ErrorPtr refused = quillonErrorFromDictionary(pf::Dictionary{{"code", 12}, {"message", "Disk busy"}});
    EXPECT_EQ(refused->domain(), "QuillonError");
    EXPECT_EQ(refused->code(), 12);
    EXPECT_EQ(refused->userInfo(), (pf::Dictionary{{"message", "Disk busy"}}));

    // The device sometimes sends the code as text.
    EXPECT_EQ(quillonErrorFromDictionary(pf::Dictionary{{"code", "71"}})->code(), 71);

    pf::ErrorPtr bare = quillonErrorFromDictionary(pf::Dictionary{{"stat", "fail"}});
    EXPECT_EQ(bare->code(), 0);
    EXPECT_TRUE(bare->userInfo().empty());

    // No reply at all.
    pf::ErrorPtr none = quillonErrorFromDictionary(pf::Value());
    EXPECT_EQ(none->domain(), "QuillonError");
    EXPECT_EQ(none->code(), 0);
    EXPECT_TRUE(none->userInfo().empty());
}

TEST_F(NSErrorAdditionsTest, Families) {
    EXPECT_TRUE(isQuillonError(*quillonErrorFromDictionary(pf::Value())));
    EXPECT_FALSE(isQuillonError(pf::Error("quillonerror", 1)));
    EXPECT_TRUE(isVorrelError(*vorrelServiceNotAvailableError()));
    EXPECT_FALSE(isVorrelError(*remoteAccessLoginError()));
    EXPECT_TRUE(isRQEHTTPRequestError(pf::Error("RQEHTTPRequestErrorDomain", 2)));
    EXPECT_FALSE(isRQEHTTPRequestError(pf::Error("RQEHTTPRequestError", 2)));

    // Default API errors are told by code alone, whatever the domain.
    for (long code : {1250, 1251, 1252, 1253, 1254}) EXPECT_TRUE(isDefaultAPIError(pf::Error("Other", code))) << code;
    for (long code : {1249, 1255, 0}) EXPECT_FALSE(isDefaultAPIError(pf::Error("QuillonError", code))) << code;
}

}  // namespace
