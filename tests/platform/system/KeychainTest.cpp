/*
 * Runs the keychain through its static calls, first on in-memory storage and then on an encrypted
 * file. Storage, access groups, clock and injected failure belong to the whole process, so the
 * fixtures set a known state before a test and the tests change it from there. Items are built by
 * item(), named by query() and read back through secretOf(). The file tests choose a path and a
 * key, make changes and then open the file again as a restarted program would, or damage it and
 * check that its bytes are not lost.
 */
#include "platform/system/Keychain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/system/SystemLog.h"
#include "support/TestSupport.h"

namespace {

using pf::Data;
using pf::Dictionary;
using pf::Keychain;
using pf::Value;

// First in the list given to setAccessGroups(), which makes it the default: an item added without
// a group lands here.
constexpr char kOwnGroup[] = "TEAM.com.example.app";
constexpr char kSharedGroup[] = "TEAM.com.example.shared";
constexpr char kFileKey[] = "0123456789abcdef0123456789abcdef";

// The clock of the tests, which stands still until a test moves it, so dates can be compared
// exactly. It is a global because manualNow() is a plain function and has nowhere else to keep it.
double gNow = 1000;
pf::Date manualNow() {
    return pf::Date(gNow);
}

// Secrets have to be data: the same characters given as text are refused with a parameter error.
Data bytes(const std::string& s) {
    return Data(s.begin(), s.end());
}

// Builds what add() takes. Without a group the key is left out altogether, so the keychain picks
// the default group.
Dictionary item(const std::string& service, const std::string& account, const std::string& secret,
                const char* group = nullptr) {
    Dictionary d{{pf::kKeychainClass, pf::kKeychainClassGenericPassword},
                 {pf::kKeychainAttrService, service},
                 {pf::kKeychainAttrAccount, account},
                 {pf::kKeychainValueData, bytes(secret)}};
    if (group) d.set(pf::kKeychainAttrAccessGroup, group);
    return d;
}

// The same attributes without the secret, enough to name one item for a search, an update or a
// removal.
Dictionary query(const std::string& service, const std::string& account, const char* group = nullptr) {
    Dictionary d{{pf::kKeychainClass, pf::kKeychainClassGenericPassword},
                 {pf::kKeychainAttrService, service},
                 {pf::kKeychainAttrAccount, account}};
    if (group) d.set(pf::kKeychainAttrAccessGroup, group);
    return d;
}

// Any failure, whether the item is missing or the file unreadable, comes back as no value. Tests
// that care which it was call copyMatching() themselves. As just the data is asked for, the result
// is the bare bytes and not a dictionary.
std::optional<std::string> secretOf(const std::string& service, const std::string& account,
                                    const char* group = nullptr) {
    Dictionary q = query(service, account, group);
    q.set(pf::kKeychainReturnData, true);
    Value result;
    if (Keychain::copyMatching(q, &result) != pf::kKeychainSuccess || !result.isData()) return std::nullopt;
    return std::string(result.data()->begin(), result.data()->end());
}

// Reads the raw bytes without any translation. A file that cannot be opened gives an empty string.
std::string fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class KeychainTest : public pftest::HomeTest {
protected:
    // Sets everything a previous test may have left changed: the time, the groups and the stored
    // items.
    void SetUp() override {
        gNow = 1000;
        pf::Date::setNowSource(&manualNow);
        Keychain::setAccessGroups({kOwnGroup, kSharedGroup});
        Keychain::useInMemoryStorage();
    }
    void TearDown() override { pf::Date::setNowSource(nullptr); }

    // Beside the home, not in it. It is also where the settings put the file when they give a key
    // but no path.
    std::string keychainPath() const { return home_.path() + "-Keychain/keychain"; }
};

TEST_F(KeychainTest, AddsFindsUpdatesAndDeletesAnItem) {
    ASSERT_EQ(Keychain::add(item("svc", "alice", "s3cret")), pf::kKeychainSuccess);
    EXPECT_EQ(secretOf("svc", "alice"), "s3cret");
    // An item is identified by its group, service and account, so a different secret does not make
    // it a new one.
    EXPECT_EQ(Keychain::add(item("svc", "alice", "other")), pf::kKeychainDuplicateItem);

    // Moves the clock so that the two dates can be told apart: creation must stay at 1000 while
    // modification becomes 2000.
    gNow = 2000;
    ASSERT_EQ(Keychain::update(query("svc", "alice"), {{pf::kKeychainValueData, bytes("n3w")}}), pf::kKeychainSuccess);
    Dictionary q = query("svc", "alice");
    // With attributes and data both asked for, the result is a dictionary and the secret is one of
    // its entries.
    q.set(pf::kKeychainReturnAttributes, true);
    q.set(pf::kKeychainReturnData, true);
    Value found;
    ASSERT_EQ(Keychain::copyMatching(q, &found), pf::kKeychainSuccess);
    EXPECT_EQ(found[pf::kKeychainValueData], Value(bytes("n3w")));
    EXPECT_EQ(found[pf::kKeychainAttrAccessGroup], Value(kOwnGroup));
    EXPECT_EQ(found[pf::kKeychainAttrCreationDate], Value(pf::Date(1000)));
    EXPECT_EQ(found[pf::kKeychainAttrModificationDate], Value(pf::Date(2000)));

    ASSERT_EQ(Keychain::remove(query("svc", "alice")), pf::kKeychainSuccess);
    // With no place for a result, the call just tells whether the item exists.
    EXPECT_EQ(Keychain::copyMatching(query("svc", "alice"), nullptr), pf::kKeychainItemNotFound);
    EXPECT_EQ(Keychain::remove(query("svc", "alice")), pf::kKeychainItemNotFound);
    // An update that matches nothing reports it and does not create the item.
    EXPECT_EQ(Keychain::update(query("svc", "alice"), {{pf::kKeychainAttrLabel, "x"}}), pf::kKeychainItemNotFound);
}

TEST_F(KeychainTest, AQueryWithoutGroupLooksInTheDefaultGroupOnly) {
    ASSERT_EQ(Keychain::add(item("svc", "bob", "shared", kSharedGroup)), pf::kKeychainSuccess);
    // The item exists, but a search without a group does not reach into the shared one.
    EXPECT_EQ(secretOf("svc", "bob"), std::nullopt);
    EXPECT_EQ(secretOf("svc", "bob", kSharedGroup), "shared");
    // The same service and account may exist once per group.
    ASSERT_EQ(Keychain::add(item("svc", "bob", "own")), pf::kKeychainSuccess);
    // Both items now match this service and account. The one from the default group is returned,
    // and the shared one is not mixed in.
    EXPECT_EQ(secretOf("svc", "bob"), "own");
    EXPECT_EQ(secretOf("svc", "bob", kOwnGroup), "own");
}

TEST_F(KeychainTest, GroupsTheProgramDoesNotHoldAreRefused) {
    ASSERT_EQ(Keychain::add(item("svc", "carol", "x", kSharedGroup)), pf::kKeychainSuccess);
    // The shared group is given up after an item was stored in it. The calls below report the
    // missing right and not a missing item, although the item is still of a kind they could name.
    Keychain::setAccessGroups({kOwnGroup});
    EXPECT_EQ(Keychain::add(item("svc", "carol", "y", kSharedGroup)), pf::kKeychainMissingEntitlement);
    EXPECT_EQ(Keychain::copyMatching(query("svc", "carol", kSharedGroup), nullptr), pf::kKeychainMissingEntitlement);
    EXPECT_EQ(Keychain::remove(query("svc", "carol", kSharedGroup)), pf::kKeychainMissingEntitlement);
    // With no groups at all there is no default either, so even an item that names none has
    // nowhere to go.
    Keychain::setAccessGroups({});
    EXPECT_EQ(Keychain::add(item("svc", "carol", "z")), pf::kKeychainMissingEntitlement);
}

TEST_F(KeychainTest, BadInputIsAParameterError) {
    Dictionary noClass = item("svc", "dave", "x");
    noClass.remove(pf::kKeychainClass);
    EXPECT_EQ(Keychain::add(noClass), pf::kKeychainParam);
    Dictionary unknownKey = item("svc", "dave", "x");
    // An attribute the keychain does not know is an error and is not quietly ignored, so a
    // misspelt name shows up at once.
    unknownKey.set("colour", "blue");
    EXPECT_EQ(Keychain::add(unknownKey), pf::kKeychainParam);
    Dictionary textSecret = item("svc", "dave", "x");
    textSecret.set(pf::kKeychainValueData, "not data");
    EXPECT_EQ(Keychain::add(textSecret), pf::kKeychainParam);
    // Succeeds because the refused calls above stored nothing. Otherwise it would report a
    // duplicate.
    ASSERT_EQ(Keychain::add(item("svc", "dave", "x")), pf::kKeychainSuccess);
    // The class cannot be part of an update, even with the value the item already has.
    EXPECT_EQ(Keychain::update(query("svc", "dave"), {{pf::kKeychainClass, pf::kKeychainClassGenericPassword}}),
              pf::kKeychainParam);
}

TEST_F(KeychainTest, MatchLimitAllReturnsEveryItem) {
    ASSERT_EQ(Keychain::add(item("svc", "a", "1")), pf::kKeychainSuccess);
    ASSERT_EQ(Keychain::add(item("svc", "b", "2")), pf::kKeychainSuccess);
    ASSERT_EQ(Keychain::add(item("other", "c", "3")), pf::kKeychainSuccess);
    // Written out because query() would name an account, and this search has to match on the
    // service alone.
    Dictionary q{{pf::kKeychainClass, pf::kKeychainClassGenericPassword},
                 {pf::kKeychainAttrService, "svc"},
                 {pf::kKeychainMatchLimit, pf::kKeychainMatchLimitAll},
                 {pf::kKeychainReturnAttributes, true}};
    Value found;
    ASSERT_EQ(Keychain::copyMatching(q, &found), pf::kKeychainSuccess);
    ASSERT_TRUE(found.isArray());
    // The item of the other service is left out, and the two that match come as an array in the
    // order they were added.
    ASSERT_EQ(found.count(), 2u);
    EXPECT_EQ(found[0][pf::kKeychainAttrAccount], Value("a"));
    EXPECT_EQ(found[1][pf::kKeychainAttrAccount], Value("b"));
    EXPECT_TRUE(found[0][pf::kKeychainValueData].isNone()) << "secrets only when asked for";
}

TEST_F(KeychainTest, InjectedFailureAnswersEveryCall) {
    Keychain::setFailureStatusForTesting(pf::kKeychainIO);
    EXPECT_EQ(Keychain::add(item("svc", "e", "x")), pf::kKeychainIO);
    EXPECT_EQ(Keychain::copyMatching(query("svc", "e"), nullptr), pf::kKeychainIO);
    // The injected status lasts until it is cleared. The search then finds nothing, which shows
    // that the failed add did not store its item.
    Keychain::setFailureStatusForTesting(std::nullopt);
    EXPECT_EQ(Keychain::copyMatching(query("svc", "e"), nullptr), pf::kKeychainItemNotFound);
}

TEST_F(KeychainTest, TheFileHoldsNoSecretInTheClearAndIsPrivate) {
    ASSERT_TRUE(Keychain::useEncryptedFile(keychainPath(), kFileKey));
    ASSERT_EQ(Keychain::add(item("HalvornMedia", "alice@example.com", "correct horse battery")), pf::kKeychainSuccess);
    std::string file = fileContents(keychainPath());
    ASSERT_FALSE(file.empty());
    // The service and the account are looked for as well as the secret, so the whole item has to
    // be encrypted.
    for (const char* clear : {"correct horse battery", "alice@example.com", "HalvornMedia"}) {
        EXPECT_EQ(file.find(clear), std::string::npos) << clear;
    }
    struct stat info {};
    ASSERT_EQ(::stat(keychainPath().c_str(), &info), 0);
    // The mask drops the bits for the file type, which st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Another storage object (a restart) reads it back.
    ASSERT_TRUE(Keychain::useEncryptedFile(keychainPath(), kFileKey));
    // The storage was set up anew on the same path, so this value comes from the file and not from
    // memory.
    EXPECT_EQ(secretOf("HalvornMedia", "alice@example.com"), "correct horse battery");
}

TEST_F(KeychainTest, AWrongKeyReadsNothingAndDestroysNothing) {
    ASSERT_TRUE(Keychain::useEncryptedFile(keychainPath(), kFileKey));
    ASSERT_EQ(Keychain::add(item("svc", "f", "kept")), pf::kKeychainSuccess);
    std::string before = fileContents(keychainPath());

    // Any key that is long enough is accepted here. That it does not fit the file shows at the
    // first call that has to read it.
    ASSERT_TRUE(Keychain::useEncryptedFile(keychainPath(), "another key, also long enough"));
    EXPECT_EQ(Keychain::copyMatching(query("svc", "f"), nullptr), pf::kKeychainDecode);
    // An add has to read the existing items before it writes, so a wrong key stops it there, and
    // the comparison below finds the file unchanged byte for byte.
    EXPECT_EQ(Keychain::add(item("svc", "g", "x")), pf::kKeychainDecode);
    EXPECT_EQ(fileContents(keychainPath()), before);

    EXPECT_FALSE(Keychain::useEncryptedFile(keychainPath(), "short"));
}

TEST_F(KeychainTest, ATamperedFileIsRefused) {
    ASSERT_TRUE(Keychain::useEncryptedFile(keychainPath(), kFileKey));
    ASSERT_EQ(Keychain::add(item("svc", "h", "x")), pf::kKeychainSuccess);
    std::string file = fileContents(keychainPath());
    // Changes a single bit in the middle of the file, the smallest damage there is.
    file[file.size() / 2] ^= 0x01;
    // The stream is a temporary, closed at the end of this statement, so the changed bytes are in
    // the file before the next call reads it.
    std::ofstream(keychainPath(), std::ios::binary | std::ios::trunc) << file;
    // The change is noticed as a whole: the call gives an error and not an item with slightly
    // wrong contents.
    EXPECT_EQ(Keychain::copyMatching(query("svc", "h"), nullptr), pf::kKeychainDecode);
}

TEST_F(KeychainTest, ProgramsSharingTheFileSeeEachOthersItemsAndLoseNone) {
    ASSERT_TRUE(Keychain::useEncryptedFile(keychainPath(), kFileKey));
    ASSERT_EQ(Keychain::add(item("svc", "app", "from the app", kSharedGroup)), pf::kKeychainSuccess);

    // Several extensions write at the same time, each its own item.
    constexpr int kWriters = 4;
    // Separate processes are used because the storage is shared within one, and the point is what
    // happens between programs.
    std::vector<pid_t> children;
    for (int i = 0; i < kWriters; ++i) {
        pid_t pid = ::fork();
        // The child leaves through _exit() on every path, so it does not go on with the parent's
        // tests or run its clean-up. The codes 2, 3 and 4 tell which step failed.
        if (pid == 0) {
            // Sets up its own storage and does not go on with the one inherited from the parent.
            if (!Keychain::useEncryptedFile(keychainPath(), kFileKey)) _exit(2);
            if (secretOf("svc", "app", kSharedGroup) != "from the app") _exit(3);
            for (int n = 0; n < 5; ++n) {
                std::string account = "ext" + std::to_string(i) + "-" + std::to_string(n);
                // Adding rewrites a file that the other writers are changing too. If two of them
                // read the same old contents, the later write would drop the earlier item, which
                // the final count of items would show.
                if (Keychain::add(item("svc", account, "secret", kSharedGroup)) != pf::kKeychainSuccess) _exit(4);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    // The items are checked after the last writer has ended, so a missing one is lost and not just
    // late.
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
    }
    // Four writers with five items each: all twenty have to be there, whatever the order in which
    // the processes ran.
    for (int i = 0; i < kWriters; ++i) {
        for (int n = 0; n < 5; ++n) {
            std::string account = "ext" + std::to_string(i) + "-" + std::to_string(n);
            EXPECT_EQ(secretOf("svc", account, kSharedGroup), "secret") << account;
        }
    }
}

TEST_F(KeychainTest, SettingsChooseTheEncryptedFile) {
    // Setting the variable has no effect by itself; useStorageFromSettings() has to be called
    // after it, and again after it is removed.
    setenv("PELLORAN_KEYCHAIN_KEY", kFileKey, 1);
    Keychain::useStorageFromSettings();
    ASSERT_EQ(Keychain::add(item("svc", "i", "x")), pf::kKeychainSuccess);
    struct stat info {};
    EXPECT_EQ(::stat(keychainPath().c_str(), &info), 0);
    unsetenv("PELLORAN_KEYCHAIN_KEY");
    Keychain::useStorageFromSettings();
    EXPECT_EQ(Keychain::copyMatching(query("svc", "i"), nullptr), pf::kKeychainItemNotFound) << "memory again";
}

// Keeps the set-id and sticky bits along with the permissions. A path that cannot be examined
// gives 0, which matches none of the modes expected below.
unsigned modeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

// Replaces the whole contents. The file is closed when the statement ends, so a reader that
// follows sees it complete.
void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// For tests that need the log or the settings: it collects the log lines and undoes the
// environment afterwards.
class KeychainFileTest : public KeychainTest {
protected:
    void SetUp() override {
        KeychainTest::SetUp();
        // The line is a view of memory that belongs to the log, so it is copied into a string of
        // its own.
        pf::SystemLog::setSink([this](std::string_view line) { log_.emplace_back(line); });
    }
    // The sink refers to this object and has to be removed before the object goes. The storage
    // goes back to memory so that later tests do not write to this file.
    void TearDown() override {
        pf::SystemLog::setSink(nullptr);
        unsetenv("PELLORAN_KEYCHAIN_KEY");
        unsetenv("PELLORAN_KEYCHAIN_FILE");
        Keychain::useInMemoryStorage();
        KeychainTest::TearDown();
    }
    // Ends each line with a line break, so a search cannot match text that runs from one line into
    // the next.
    std::string logText() const {
        std::string all;
        for (const std::string& line : log_) all += line + "\n";
        return all;
    }
    std::vector<std::string> log_;
};

TEST_F(KeychainFileTest, AFileThatCannotBeReadIsAnErrorAndNoWriteDestroysIt) {
    // The two kinds of damage differ in what can still be told from the start of the file. Without
    // a valid header no key could help, so the file may be moved away. With one, the file might
    // just belong to another key, so it has to stay. The functions capture nothing, which lets
    // them be stored as plain pointers.
    const struct {
        const char* name;
        // The stored file (two items) becomes this.
        std::string (*damage)(const std::string& file);
        // Whether no key could read it, so that the next change sets it aside.
        bool setAside;
    } cases[] = {
        {"empty", [](const std::string&) { return std::string(); }, true},
        {"cut inside the header", [](const std::string& f) { return f.substr(0, 10); }, true},
        {"not a keychain", [](const std::string& f) { return std::string(f.size(), 'x'); }, true},
        {"cut in the middle", [](const std::string& f) { return f.substr(0, f.size() / 2); }, false},
        {"one more byte", [](const std::string& f) { return f + "!"; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Clears the damaged file and the copy set aside by the case before. The error code keeps
        // a folder that does not exist yet from throwing.
        std::filesystem::remove_all(home_.path() + "-Keychain", ec);
        log_.clear();
        ASSERT_TRUE(Keychain::useEncryptedFile(keychainPath(), kFileKey));
        ASSERT_EQ(Keychain::add(item("svc", "a", "one")), pf::kKeychainSuccess);
        ASSERT_EQ(Keychain::add(item("svc", "b", "two")), pf::kKeychainSuccess);
        const std::string damaged = c.damage(fileContents(keychainPath()));
        writeFile(keychainPath(), damaged);

        // Another program (or a restart) reads it: an error, never an empty keychain.
        ASSERT_TRUE(Keychain::useEncryptedFile(keychainPath(), kFileKey));
        EXPECT_EQ(Keychain::copyMatching(query("svc", "a"), nullptr), pf::kKeychainDecode);
        // Asks for an item that was never stored. "Not found" would be wrong here, as nobody can
        // tell what an unreadable file holds.
        EXPECT_EQ(Keychain::copyMatching(query("svc", "zzz"), nullptr), pf::kKeychainDecode);

        // The first change after the damage, and the point where the two kinds part: it either
        // moves the file away and starts a new one or fails.
        pf::KeychainStatus added = Keychain::add(item("svc", "c", "three"));
        const std::string aside = keychainPath() + ".unreadable";
        if (c.setAside) {
            EXPECT_EQ(added, pf::kKeychainSuccess);
            EXPECT_EQ(fileContents(aside), damaged) << "the old bytes are kept";
            EXPECT_EQ(secretOf("svc", "c"), "three");
            EXPECT_NE(logText().find("set aside as " + aside), std::string::npos) << logText();
        } else {
            EXPECT_EQ(added, pf::kKeychainDecode);
            // Removing is refused like adding, so neither kind of change can overwrite a file that
            // may still be readable with the right key.
            EXPECT_EQ(Keychain::remove(query("svc", "a")), pf::kKeychainDecode);
            EXPECT_EQ(fileContents(keychainPath()), damaged) << "left as it was";
            EXPECT_FALSE(std::filesystem::exists(aside));
        }
    }
}

TEST_F(KeychainFileTest, TheFileIsPrivateAfterEveryWriteWhateverModeItHad) {
    ASSERT_TRUE(Keychain::useEncryptedFile(keychainPath(), kFileKey));
    ASSERT_EQ(Keychain::add(item("svc", "a", "one")), pf::kKeychainSuccess);
    EXPECT_EQ(modeOf(keychainPath()), 0600u);
    // The modes let others read the file, and one lets them write it too. The update has to bring
    // back 0600 each time, not just when the file is first made.
    for (unsigned loosened : {0644u, 0666u, 0604u}) {
        ASSERT_EQ(::chmod(keychainPath().c_str(), loosened), 0);
        ASSERT_EQ(Keychain::update(query("svc", "a"), {{pf::kKeychainAttrLabel, "x"}}), pf::kKeychainSuccess);
        EXPECT_EQ(modeOf(keychainPath()), 0600u) << std::oct << loosened;
    }
    // The updates changed just the label, so the secret has to survive three rewrites.
    EXPECT_EQ(secretOf("svc", "a"), "one");
}

TEST_F(KeychainFileTest, OnlyFoldersTheKeychainMakesArePrivate) {
    // An existing folder keeps its mode, whether named directly or through the settings.
    const std::string shared = home_.path() + "/shared";
    ASSERT_TRUE(std::filesystem::create_directory(shared));
    // Set explicitly, because the mode of a new folder depends on the umask of whoever runs the
    // tests.
    ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
    ASSERT_TRUE(Keychain::useEncryptedFile(shared + "/keychain", kFileKey));
    ASSERT_EQ(Keychain::add(item("svc", "a", "one")), pf::kKeychainSuccess);
    EXPECT_EQ(modeOf(shared), 0755u);

    setenv("PELLORAN_KEYCHAIN_KEY", kFileKey, 1);
    setenv("PELLORAN_KEYCHAIN_FILE", (shared + "/settings-keychain").c_str(), 1);
    Keychain::useStorageFromSettings();
    ASSERT_EQ(Keychain::add(item("svc", "b", "two")), pf::kKeychainSuccess);
    EXPECT_EQ(modeOf(shared), 0755u);
    EXPECT_EQ(modeOf(shared + "/settings-keychain"), 0600u);

    // Folders it makes, every level of them, are 0700.
    const std::string made = shared + "/new";
    setenv("PELLORAN_KEYCHAIN_FILE", (made + "/deeper/keychain").c_str(), 1);
    Keychain::useStorageFromSettings();
    // Neither "new" nor "deeper" exists yet, so storing the item depends on both being made.
    ASSERT_EQ(Keychain::add(item("svc", "c", "three")), pf::kKeychainSuccess);
    EXPECT_EQ(modeOf(made), 0700u);
    EXPECT_EQ(modeOf(made + "/deeper"), 0700u);
    // Making folders below it must not tighten the existing one, which other programs may be
    // using.
    EXPECT_EQ(modeOf(shared), 0755u);
}

TEST_F(KeychainFileTest, AShortKeyInTheSettingsIsRefusedWithAClearMessage) {
    // Fifteen bytes, one short of the limit. The key of sixteen bytes further down tests the other
    // side of it.
    setenv("PELLORAN_KEYCHAIN_KEY", "fifteen bytes!!", 1);
    Keychain::useStorageFromSettings();
    EXPECT_NE(logText().find("PELLORAN_KEYCHAIN_KEY is shorter than 16 bytes"), std::string::npos) << logText();
    // A refused key leaves no storage at all. Falling back to memory would look like success and
    // lose the items when the program ends.
    EXPECT_EQ(Keychain::add(item("svc", "a", "one")), pf::kKeychainNotAvailable);
    EXPECT_EQ(Keychain::copyMatching(query("svc", "a"), nullptr), pf::kKeychainNotAvailable);
    EXPECT_FALSE(std::filesystem::exists(keychainPath()));

    // Sixteen bytes are enough; an empty key is no key (memory).
    setenv("PELLORAN_KEYCHAIN_KEY", "sixteen bytes!!!", 1);
    Keychain::useStorageFromSettings();
    EXPECT_EQ(Keychain::add(item("svc", "a", "one")), pf::kKeychainSuccess);
    EXPECT_TRUE(std::filesystem::exists(keychainPath()));
    setenv("PELLORAN_KEYCHAIN_KEY", "", 1);
    Keychain::useStorageFromSettings();
    EXPECT_EQ(Keychain::add(item("svc", "a", "one")), pf::kKeychainSuccess);
    EXPECT_EQ(secretOf("svc", "a"), "one");
}

TEST(KeychainGroups, DefaultGroupsComeFromTheMainBundle) {
    auto groups = Keychain::accessGroups();
    // Fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(groups.empty());
    // The position matters for this one, as the first group is the default. The shared group below
    // may stand anywhere in the list.
    EXPECT_EQ(groups.front(), "QH7RT2M4PL.com.halvorn.pelloran");
    EXPECT_NE(std::find(groups.begin(), groups.end(), "QH7RT2M4PL.com.quellmarch.sharedKeychain"), groups.end());
}

}  // namespace
