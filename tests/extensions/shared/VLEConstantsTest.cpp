// The extensions' names keep the values other processes and stored settings see.
#include "extensions/shared/VLEConstants.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Strings.h"

namespace {

// Searches on from behind each match, so matches do not overlap: "%d" in "Files (%d of %d
// Selected)" gives 2. The piece must not be empty, or the search would stay at one position and
// never end.
int countOf(const std::string& text, const std::string& piece) {
    int count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++count;
    return count;
}

// The number and kind of placeholders must fit the arguments a caller passes: %d takes an integer,
// %@ an object.
TEST(ExtensionConstantsTest, FormatsKeepTheirPlaceholders) {
    EXPECT_EQ(countOf(kVLShareExtensionSelectedFilesTitleFormat, "%d"), 2);
    EXPECT_STREQ(kVLShareExtensionSelectedFilesTitleFormat, "Files (%d of %d Selected)");
    EXPECT_STREQ(kVLShareExtensionRescanButtonFormat, "Rescan %@");
    EXPECT_STREQ(kVLShareExtensionDeviceNotOnWifiNetworkFormat, "\"%@\" is not on your current Wi-Fi Network.");
    EXPECT_EQ(countOf(kVLShareExtensionCheckDeviceNetworkConnectionFormat, "%@"), 1);
    EXPECT_STREQ(kVLShareExtensionRetryFailedFormat, "Retry failed (%d)");
    // Named a format, holds none.
    EXPECT_EQ(countOf(kVLShareExtensionYourDeviceIsNotConnectedFormat, "%"), 0);
}

// Each value repeats its constant's name, which also keeps the four distinct from one another.
TEST(ExtensionConstantsTest, NotificationsAreNamedByTheirOwnNames) {
    EXPECT_STREQ(kVLShareExtensionDeviceManagerRootPartitionChangeNotification,
                 "kVLShareExtensionDeviceManagerRootPartitionChangeNotification");
    EXPECT_STREQ(kVLShareExtensionMultipartUploadInsufficientSpaceNotification,
                 "kVLShareExtensionMultipartUploadInsufficientSpaceNotification");
    EXPECT_STREQ(kVLExtensionNetworkReachabilityChangedNotification,
                 "kVLExtensionNetworkReachabilityChangedNotification");
    EXPECT_STREQ(kVLEVorrelDevicesFetchFinishedNotification, "kVLEVorrelDevicesFetchFinishedNotification");
}

TEST(ExtensionConstantsTest, TheErrorDomainIsTheApplicationsIdentifierAndAFixedText) {
    const std::string domain = VLShareExtensionErrorDomain;
    EXPECT_TRUE(pf::hasSuffix(domain, ".share-extension"));
    // Guards against an empty identifier, where the suffix alone would still pass the check above.
    EXPECT_GT(domain.size(), std::string(".share-extension").size());
    // The maker's brand, as this tree builds it by default.
    EXPECT_EQ(domain, "com.halvorn.pelloran.share-extension");
}

// Stored data is found again only under the same key text, so changing one of these values would
// leave what was saved earlier unread.
TEST(ExtensionConstantsTest, StoredAndSharedKeysKeepTheirValues) {
    EXPECT_STREQ(kVLETempFilesListKey, "kVLETempFilesListKey");
    EXPECT_STREQ(kVLEZRVFilesListKey, "kVLEZRVFilesListKey");
    // Unlike the two keys above, this value carries a prefix and is not just the constant's name.
    EXPECT_STREQ(kVLEAvailableDevicesHistoryKey, "com.halvorn.pelloranExtensions.VLEAvailableDevicesHistoryKey");
    // The name says "Url", the value "URL".
    EXPECT_STREQ(kVLESourceFileUrlDictionaryKey, "kVLESourceFileURLDictionaryKey");
    EXPECT_STREQ(kVLEUploadAPI, "upload.psp?format=json");
    EXPECT_STREQ(kVLEFolderHierarchyParentFolderName, "Up");
    // The application's cloud notification keeps its trailing blank.
    EXPECT_STREQ(kVLGetDropboxAuthUrlFinishedNotification,
                 "com.halvorn.pelloran.kVLGetDropboxAuthUrlFinishedNotification ");
}

// A storyboard's segues are looked up by text at run time, so the compiler would not notice a
// mismatch.
TEST(ExtensionConstantsTest, SegueIdentifiersAreTheStoryboards) {
    EXPECT_STREQ(kVLShareExtensionSegueIdentifierChooseFolderiPad, "ChooseFolderiPadSegueIdentifier");
    EXPECT_STREQ(kVLShareExtensionSegueIdentifierGoToLoginFlow, "goToLoginFlowSegue");
}

}  // namespace
