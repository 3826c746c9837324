/*
 * Checks that a password is stored as two keychain items, one in the application's own access
 * group and one in the shared group, and that reading returns the later one. The manual clock
 * starts at 5000 and moves only through advance(), so each test decides which item is newer.
 * itemsOf asks the keychain directly and so shows what was really stored, independent of the
 * wrapper. The tests use in-memory storage except the last, which needs an encrypted file to share
 * with a child process.
 */
#include "app/foundation/KeychainItemWrapper.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "app/foundation/VLConstants.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/system/Keychain.h"
#include "support/TestSupport.h"

namespace {

using pf::Dictionary;
using pf::Keychain;
using pf::Value;

// The groups the application's Info dictionary names.
constexpr char kOwnGroup[] = "QH7RT2M4PL.com.halvorn.pelloran";
constexpr char kSharedGroup[] = "QH7RT2M4PL.com.quellmarch.sharedKeychain";
constexpr char kFileKey[] = "a keychain key that is long enough";

/// The items of a service as the keychain holds them, every group the program has.
Value itemsOf(const std::string& service) {
    // Stays none until something is found, so a test can ask isNone() for "nothing stored". The
    // own group is asked first, which puts its item at index 0 and the shared one at index 1.
    Value all;
    for (const char* group : {kOwnGroup, kSharedGroup}) {
        // Asking for all matches makes the result an array, and the two return flags put
        // attributes and data into each entry. The loop below depends on that shape.
        Dictionary q{{pf::kKeychainClass, pf::kKeychainClassGenericPassword},
                     {pf::kKeychainAttrService, service},
                     {pf::kKeychainAttrAccessGroup, group},
                     {pf::kKeychainMatchLimit, pf::kKeychainMatchLimitAll},
                     {pf::kKeychainReturnAttributes, true},
                     {pf::kKeychainReturnData, true}};
        Value found;
        // Any status but success skips the group, so a group without items and a group the program
        // may not use look the same here.
        if (Keychain::copyMatching(q, &found) != pf::kKeychainSuccess) continue;
        if (all.isNone()) all = pf::Array{};
        for (const Value& item : *found.array()) all.mutableArray()->push_back(item);
    }
    return all;
}

// The keychain holds passwords as bytes, so they must be compared with Data and not with a string.
Value secretBytes(const std::string& s) {
    return pf::Data(s.begin(), s.end());
}

class KeychainItemWrapperTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        // Both groups are granted by default; tests that need a missing entitlement narrow the
        // list themselves.
        Keychain::setAccessGroups({kOwnGroup, kSharedGroup});
        Keychain::useInMemoryStorage();
    }
    // Removes a forced failure status even when a test stopped early, so the next test does not
    // inherit it.
    void TearDown() override { Keychain::setFailureStatusForTesting(std::nullopt); }

    void advance(double seconds) { clock_.advance(seconds); }

    pf::test::ManualClockScope clock_{pf::Date(5000)};
};

TEST_F(KeychainItemWrapperTest, TheSharedGroupComesFromTheSigningPrefix) {
    EXPECT_EQ(KeychainItemWrapper::sharedAccessGroup(), kSharedGroup);
}

TEST_F(KeychainItemWrapperTest, StoringAPasswordWritesTheSharedAndTheOwnItem) {
    KeychainItemWrapper::setUsernameAndPasswordForService("alice", "pa55", kVLKeychainServiceName);
    Value items = itemsOf(kVLKeychainServiceName);
    ASSERT_EQ(items.count(), 2u);
    for (const Value& item : *items.array()) {
        EXPECT_EQ(item[pf::kKeychainAttrAccount], Value("alice"));
        EXPECT_EQ(item[pf::kKeychainValueData], secretBytes("pa55"));
        // Label and description are present as empty strings, not absent.
        EXPECT_EQ(item[pf::kKeychainAttrLabel], Value(""));
        EXPECT_EQ(item[pf::kKeychainAttrDescription], Value(""));
        EXPECT_EQ(item[pf::kKeychainAttrAccessible], Value(pf::kKeychainAccessibleAfterFirstUnlockThisDeviceOnly));
    }
    EXPECT_EQ(items[0][pf::kKeychainAttrAccessGroup], Value(kOwnGroup));
    EXPECT_EQ(items[1][pf::kKeychainAttrAccessGroup], Value(kSharedGroup));
    EXPECT_EQ(KeychainItemWrapper::passwordForService(kVLKeychainServiceName, "alice"), "pa55");
}

TEST_F(KeychainItemWrapperTest, TheNewerItemWins) {
    KeychainItemWrapper::setUsernameAndPasswordForService("bob", "first", kVLKeychainServiceNameSharedRemoteAccess);
    // An extension later changes the shared item only.
    advance(10);
    // After the first write both items carry the date 5000. This changes the shared one at 5010,
    // so it wins.
    KeychainItemWrapper::sharedKeychainItemWithIdentifier(kVLKeychainServiceNameSharedRemoteAccess, "bob")
        ->setPassword("from the extension");
    EXPECT_EQ(KeychainItemWrapper::passwordForService(kVLKeychainServiceNameSharedRemoteAccess, "bob"),
              "from the extension");
    // Then the application changes its own item.
    advance(10);
    // Now the own item is dated 5020 against 5010 for the shared one, and the choice turns round.
    KeychainItemWrapper::keychainItemWithIdentifier(kVLKeychainServiceNameSharedRemoteAccess, "bob")
        ->setPassword("from the app");
    EXPECT_EQ(KeychainItemWrapper::passwordForService(kVLKeychainServiceNameSharedRemoteAccess, "bob"), "from the app");
}

TEST_F(KeychainItemWrapperTest, EqualDatesAndMissingItemsFavourTheOwnItem) {
    KeychainItemWrapper::setUsernameAndPasswordForService("carol", "same time", "svc");
    KeychainItemWrapper::keychainItemWithIdentifier("svc", "carol")->setPassword("own");
    // Both were written at the same moment: the shared one is not later.
    EXPECT_EQ(KeychainItemWrapper::passwordForService("svc", "carol"), "own");

    KeychainItemWrapper::sharedKeychainItemWithIdentifier("svc", "dora")->setPassword("only shared");
    // With no own item the shared one is used. When neither exists the answer is nullopt, which
    // callers can tell from a stored empty password.
    EXPECT_EQ(KeychainItemWrapper::passwordForService("svc", "dora"), "only shared");
    EXPECT_EQ(KeychainItemWrapper::passwordForService("svc", "nobody"), std::nullopt);
}

TEST_F(KeychainItemWrapperTest, SettingTheStoredPasswordAgainWritesNothing) {
    auto wrapper = KeychainItemWrapper::keychainItemWithIdentifier("svc", "erin");
    wrapper->setPassword("unchanged");
    advance(100);
    // The clock stands at 5100, but the text is the same, so the item must keep its date of 5000.
    // Otherwise a repeated save would make an old password look newer than a change in the other
    // group.
    wrapper->setPassword("unchanged");
    // A new wrapper is opened so that the date comes from the stored item and not from anything
    // the first wrapper remembers.
    auto reopened = KeychainItemWrapper::keychainItemWithIdentifier("svc", "erin");
    EXPECT_EQ(reopened->modificationDate(), pf::Date(5000));
    advance(100);
    // The counterpart at 5200: a different text is written and does move the date.
    reopened->setPassword("changed");
    EXPECT_EQ(KeychainItemWrapper::keychainItemWithIdentifier("svc", "erin")->modificationDate(), pf::Date(5200));
}

TEST_F(KeychainItemWrapperTest, OpeningCreatesNothingUntilAValueIsSet) {
    auto wrapper = KeychainItemWrapper::keychainItemWithIdentifier("svc", "frank");
    // For an item that does not exist the wrapper offers an empty password and the requested
    // account name. Only the missing modification date shows that nothing is stored.
    EXPECT_EQ(wrapper->password(), "");
    EXPECT_EQ(wrapper->username(), "frank");
    EXPECT_EQ(wrapper->modificationDate(), std::nullopt);
    EXPECT_TRUE(itemsOf("svc").isNone());

    wrapper->setPassword("now");
    Value items = itemsOf("svc");
    // Setting a value through one wrapper creates that wrapper's item only; writing both groups is
    // the work of setUsernameAndPasswordForService.
    ASSERT_EQ(items.count(), 1u);
    EXPECT_EQ(items[0][pf::kKeychainAttrLabel], Value(""));
    EXPECT_EQ(items[0][pf::kKeychainAttrDescription], Value(""));
}

TEST_F(KeychainItemWrapperTest, SigningOutStoresAnEmptyPassword) {
    KeychainItemWrapper::setUsernameAndPasswordForService("gina", "secret", "svc");
    advance(1);
    // An empty password replaces the text but deletes nothing: both items remain, and reading
    // gives "" instead of nullopt.
    KeychainItemWrapper::setUsernameAndPasswordForService("gina", "", "svc");
    EXPECT_EQ(KeychainItemWrapper::passwordForService("svc", "gina"), "");
    EXPECT_EQ(itemsOf("svc").count(), 2u);
}

TEST_F(KeychainItemWrapperTest, WithoutTheSharedGroupOnlyTheOwnItemRemains) {
    Keychain::setAccessGroups({kOwnGroup});  // the shared group is missing from the entitlements
    KeychainItemWrapper::setUsernameAndPasswordForService("hank", "own only", "svc");
    // The shared group is granted again before looking, so that itemsOf can query it. Without this
    // a stored shared item would go unnoticed.
    Keychain::setAccessGroups({kOwnGroup, kSharedGroup});
    Value items = itemsOf("svc");
    ASSERT_EQ(items.count(), 1u);
    EXPECT_EQ(items[0][pf::kKeychainAttrAccessGroup], Value(kOwnGroup));

    Keychain::setAccessGroups({kOwnGroup});
    // A wrapper for a group that is not granted reads as nullopt and drops what is set, so the
    // lookup falls back to the own item.
    auto shared = KeychainItemWrapper::sharedKeychainItemWithIdentifier("svc", "hank");
    EXPECT_EQ(shared->password(), std::nullopt);
    shared->setPassword("ignored");
    EXPECT_EQ(KeychainItemWrapper::passwordForService("svc", "hank"), "own only");
}

TEST_F(KeychainItemWrapperTest, AKeychainErrorLeavesTheWrapperEmpty) {
    // The failure lasts only while the wrapper opens. It still has no values afterwards and
    // ignores the later password, although the keychain works again by then.
    Keychain::setFailureStatusForTesting(pf::kKeychainIO);
    auto wrapper = KeychainItemWrapper::keychainItemWithIdentifier("svc", "ivy");
    Keychain::setFailureStatusForTesting(std::nullopt);
    // An error gives nullopt, whereas an item that merely does not exist gives an empty password.
    EXPECT_EQ(wrapper->password(), std::nullopt);
    EXPECT_EQ(wrapper->username(), std::nullopt);
    wrapper->setPassword("dropped");
    EXPECT_TRUE(itemsOf("svc").isNone());
}

TEST_F(KeychainItemWrapperTest, APasswordThatIsNotUTF8ReadsAsNone) {
    // The item is added behind the wrapper's back because setPassword takes text. 0xC3 opens a
    // two-byte UTF-8 sequence and 0x28 cannot continue it, so the bytes are no valid string; the
    // account name must still be readable.
    Dictionary item{{pf::kKeychainClass, pf::kKeychainClassGenericPassword},
                    {pf::kKeychainAttrService, "svc"},
                    {pf::kKeychainAttrAccount, "jack"},
                    {pf::kKeychainValueData, pf::Data{0xC3, 0x28}}};
    ASSERT_EQ(Keychain::add(item), pf::kKeychainSuccess);
    auto wrapper = KeychainItemWrapper::keychainItemWithIdentifier("svc", "jack");
    EXPECT_EQ(wrapper->username(), "jack");
    EXPECT_EQ(wrapper->password(), std::nullopt);
}

TEST_F(KeychainItemWrapperTest, ResettingDeletesTheItem) {
    auto wrapper = KeychainItemWrapper::keychainItemWithIdentifier("svc", "kim");
    wrapper->setObjectForKeyedSubscript(Value("a label"), pf::kKeychainAttrLabel);
    wrapper->setPassword("pw");
    // Label and password were set one after the other, and both must end up in the same item.
    ASSERT_EQ(itemsOf("svc").count(), 1u);
    EXPECT_EQ(wrapper->objectForKeyedSubscript(pf::kKeychainAttrLabel), Value("a label"));
    wrapper->resetKeychainItem();
    EXPECT_TRUE(itemsOf("svc").isNone());
    // The wrapper stays usable after the reset and is back to empty defaults, as if it had been
    // opened on a missing item.
    EXPECT_EQ(wrapper->password(), "");
    EXPECT_EQ(wrapper->objectForSecKey(pf::kKeychainAttrLabel), Value(""));
}

TEST_F(KeychainItemWrapperTest, TheDescriptionNamesTheItemButNotItsPassword) {
    auto wrapper = KeychainItemWrapper::keychainItemWithIdentifier("svc", "leo");
    wrapper->setPassword("hunter2");
    std::string text = wrapper->description();
    EXPECT_NE(text.find("leo"), std::string::npos);
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
}

TEST_F(KeychainItemWrapperTest, AnExtensionsNewerPasswordReachesTheApplication) {
    // In-memory storage would not do here: after a fork the child has its own copy of memory, and
    // its writes would never reach the parent.
    std::string path = home_.path() + "-Keychain/keychain";
    ASSERT_TRUE(Keychain::useEncryptedFile(path, kFileKey));
    KeychainItemWrapper::setUsernameAndPasswordForService("mia", "old", kVLKeychainServiceName);

    pid_t pid = ::fork();
    if (pid == 0) {
        // The extension: its own process, the same keychain file and groups.
        advance(60);
        // The child opens the file itself, as a separate program would. Exit code 2 means that
        // this failed, 3 that the new password could not be read back.
        if (!Keychain::useEncryptedFile(path, kFileKey)) _exit(2);
        KeychainItemWrapper::setUsernameAndPasswordForService("mia", "new", kVLKeychainServiceName);
        // _exit ends the child at once, without the fixture's tear-down and without running the
        // remaining tests a second time.
        _exit(KeychainItemWrapper::passwordForService(kVLKeychainServiceName, "mia") == "new" ? 0 : 3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit code is meaningful only after a normal exit, hence the order of the two conditions.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent opened the file before the child wrote to it, so this read must pick up the
    // changed contents. The child's clock stood at 5060, while the parent's copy is still at 5000.
    EXPECT_EQ(KeychainItemWrapper::passwordForService(kVLKeychainServiceName, "mia"), "new");
}

}  // namespace
