// The provider's own dictionaries, in this process: what an operation knows
// of its item's device, and the credentials read afresh from what other
// processes stored.
#include "FileProviderProcessSupport.h"

#include "extensions/shared/VLEFileOperationUtils.h"

using fptest::FileProviderProcess;

namespace {

// Calls the provider directly in the test's process, while the device records and accounts it
// reads are written by a setup program run as a process of its own. SetUp opens the shared
// keychain file before it creates the provider, and TearDown drops the provider before the
// keychain goes back to memory. infoOf leads from an identifier to a storage URL and on to the
// operation's dictionary. A test keeps one provider throughout, so a value that changes after a
// later setup run shows that it was read again.
class VLEFileProviderTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        // File and key have to be the ones FileProviderProcess::setUp hands to the setup program,
        // or the passwords stored there would not be found here.
        ASSERT_TRUE(pf::Keychain::useEncryptedFile(pf::Home::root() + "-Keychain/keychain", fptest::kKeychainKey));
        provider_ = VLEFileProvider::create();
    }
    void TearDown() override {
        provider_.reset();
        pf::Keychain::useInMemoryStorage();
    }
    // Both steps work on the path alone: the tests make no file for their identifiers. The result
    // of the first step is dereferenced unchecked, so the identifier must be one that yields a
    // URL.
    pf::Dictionary infoOf(const std::string& identifier) {
        return provider_->operationInfoForFileAtURL(*provider_->URLForItemWithPersistentIdentifier(identifier));
    }
    std::shared_ptr<VLEFileProvider> provider_;
};

TEST_F(VLEFileProviderTest, TheStorageIsTheAppGroupsAndIsMadeAtLaunch) {
    EXPECT_EQ(provider_->documentStorageURL()->path(), FileProviderProcess::storage());
    EXPECT_TRUE(std::filesystem::is_directory(FileProviderProcess::storage()));
    EXPECT_EQ(provider_->fileOperationUtils()->storageURL()->path(), FileProviderProcess::storage());
    // Two calls have to give the same object: the performer is kept, not made anew for each call.
    EXPECT_EQ(provider_->operationPerformer(), provider_->operationPerformer());
    EXPECT_EQ(provider_->operationPerformer()->fileOperationUtility, provider_->fileOperationUtils());
}

TEST_F(VLEFileProviderTest, TheOperationInfoCopiesTheDevicesRecordAndTheStoredPassThroughAccount) {
    // Recorded once for all the cases; the loop changes only the account. The user "recorded"
    // differs from the stored "ann", so the result shows which of the two was taken.
    FileProviderProcess::recordDevice("S1", std::string("http://10.0.0.5"), std::string("recorded"),
                                      std::string("https://pass.example.test/vorrel/passthrough/S1"), true);
    struct Case {
        const char* why;
        std::string identifier;
        // Empty outside means no account at all; empty inside means a user name stored without a
        // password.
        std::optional<std::pair<std::string, std::optional<std::string>>> stored;  // user, password
        pf::Dictionary expected;
    };
    const pf::Dictionary record{
        {kVLEDeviceInfoDictionaryAddressKey, "http://10.0.0.5"},
        {kVLEDeviceInfoDictionaryVorrelUserKey, "recorded"},
        {kVLEDeviceInfoDictionaryVorrelAddressKey, "https://pass.example.test/vorrel/passthrough/S1"},
        {kVLEDeviceInfoDictionaryRemote, true},
    };
    // Takes the dictionary by value, so record stays as it is for the next case. A key given again
    // replaces the old value, as "ann" does for "recorded".
    auto with = [&](pf::Dictionary d, std::initializer_list<pf::Dictionary::Entry> more) {
        for (const auto& [k, v] : more) d.set(k, v);
        return d;
    };
    // DEVICES/S1/static/Data/a.txt splits into the device "S1" and the folder "static/Data".
    // DEVICES/S1/a.txt has no folder between device and name, so its info is only a false success.
    // The stored user is expected in the info only together with a password; with the name alone
    // the recorded user stays.
    const std::vector<Case> cases{
        {"no stored account", "DEVICES/S1/static/Data/a.txt", std::nullopt,
         with(record, {{"success", true}, {"folderPath", "static/Data"}, {"deviceID", "S1"}})},
        {"a stored user without password replaces the recorded one", "DEVICES/S1/static/Data/a.txt",
         std::pair<std::string, std::optional<std::string>>{"ann", std::nullopt},
         with(record, {{"success", true}, {"folderPath", "static/Data"}, {"deviceID", "S1"}})},
        {"a stored account", "DEVICES/S1/static/Data/a.txt",
         std::pair<std::string, std::optional<std::string>>{"ann", "pw"},
         with(record, {{"success", true},
                       {"folderPath", "static/Data"},
                       {"deviceID", "S1"},
                       {kVLEDeviceInfoDictionaryVorrelPassword, "pw"},
                       {kVLEDeviceInfoDictionaryVorrelUserKey, "ann"}})},
        {"a device without a record",
         "DEVICES/S2/Photos/b.jpg",
         std::nullopt,
         {{"success", true}, {"folderPath", "Photos"}, {"deviceID", "S2"}}},
        {"an item directly under its device", "DEVICES/S1/a.txt", std::nullopt, {{"success", false}}},
        {"an item outside DEVICES", "TEMP/S1/Photos/a.txt", std::nullopt, {{"success", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The cases share one home, so the account of the case before would otherwise still be
        // stored.
        FileProviderProcess::forgetVorrelAccount();
        if (c.stored) FileProviderProcess::storeVorrelAccount(c.stored->first, c.stored->second);
        const pf::Dictionary info = infoOf(c.identifier);
        // The whole dictionaries are compared, so a key too many fails as well as a missing or
        // different one.
        EXPECT_TRUE(info == c.expected) << pf::Value(info).description() << "\nexpected "
                                        << pf::Value(c.expected).description();
    }
}

TEST_F(VLEFileProviderTest, CredentialsAreEmptyUnlessUserAndPasswordAreStored) {
    EXPECT_TRUE(provider_->vorrelAuthenticationData().empty());
    EXPECT_TRUE(provider_->remoteAuthenticationData().empty());
    FileProviderProcess::storeRelayAccount("r@example.test", "");
    // An empty password counts as none, even with a user stored.
    EXPECT_TRUE(provider_->remoteAuthenticationData().empty());
    FileProviderProcess::storeRelayAccount("r@example.test", "rpw");
    EXPECT_EQ(provider_->remoteAuthenticationData(), (pf::Dictionary{{"user", "r@example.test"}, {"password", "rpw"}}));
    FileProviderProcess::storeVorrelAccount("v@example.test", std::string("vpw"));
    // The user's name is under "name" here but under "user" in the relay's dictionary, so the two
    // cannot be exchanged.
    EXPECT_EQ(provider_->vorrelAuthenticationData(), (pf::Dictionary{{"name", "v@example.test"}, {"password", "vpw"}}));
    // Read afresh: another process's change is seen at once.
    FileProviderProcess::storeVorrelAccount("w@example.test", std::string("wpw"));
    EXPECT_EQ(provider_->vorrelAuthenticationData()["name"].stringValue(), "w@example.test");
}

}  // namespace
