/*
 * Checks the user defaults that the application shares with its extension through an app group,
 * and the two user names stored there. The main bundle's info dictionary names the group, the
 * group names the suite, and the setters and getters work on whichever defaults object they are
 * handed. One test forks a second process to prove that a name travels through the file and not
 * through memory.
 */
#include "app/foundation/NSUserDefaults+AppGroup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "FoundationTestSupport.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/UserDefaults.h"

namespace {

class AppGroupTest : public pftest::HomeTest {};

TEST_F(AppGroupTest, TheGroupComesFromTheInfoDictionaryAndItsSuiteLiesInTheGroupContainer) {
    auto group = appGroupIdentifier();
    ASSERT_TRUE(group);
    EXPECT_EQ(group, pf::Bundle::mainBundle()->objectForInfoDictionaryKey(kAppInfoGroupIDKey).stringValue());
    auto shared = sharedUserDefaults();
    EXPECT_EQ(shared->suiteName(), *group);
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // file path begins with the group container.
    EXPECT_EQ(shared->filePath().rfind(pf::Home::appGroupContainer(*group), 0), 0u);
}

TEST_F(AppGroupTest, EveryCallMakesANewObjectOfTheSameDomain) {
    auto first = sharedUserDefaults();
    auto second = sharedUserDefaults();
    // The objects differ, so what one writes can reach the other just through their common domain.
    EXPECT_NE(first, second);
    setVorrelUsername(*first, "owner@example.com");
    EXPECT_EQ(vorrelUsername(*second), "owner@example.com");
}

TEST_F(AppGroupTest, NoneRemovesAUserName) {
    auto shared = sharedUserDefaults();
    setRemoteAccessUsername(*shared, "alice");
    setVorrelUsername(*shared, "bob");
    EXPECT_EQ(remoteAccessUsername(*shared), "alice");
    setRemoteAccessUsername(*shared, std::nullopt);
    setVorrelUsername(*shared, std::nullopt);
    EXPECT_EQ(remoteAccessUsername(*shared), std::nullopt);
    EXPECT_EQ(vorrelUsername(*shared), std::nullopt);
    EXPECT_TRUE(shared->objectForKey(kUserDefaultsRemoteAccessUsername).isNone());
}

// The extension is another process: it learns the name only from the file,
// which the setter writes at once.
TEST_F(AppGroupTest, AnExtensionProcessReadsTheNameTheApplicationSet) {
    // The pipe holds the child back until the name is set: the parent never writes to it, and
    // closing its end is the signal.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    // Output still in the stdio buffers would be copied into the child by the fork.
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(gate[1]);
        // The child has closed its own copy of the write end, since otherwise the read would never
        // see the end of the pipe.
        char c;
        while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
        }
        const bool ok = remoteAccessUsername(*sharedUserDefaults()) == "carol" &&
                        vorrelUsername(*sharedUserDefaults()) == std::nullopt;
        // Leaving with _exit keeps the child from running the parent's destructors and remaining
        // tests; the exit code carries the result.
        _exit(ok ? 0 : 1);
    }
    ::close(gate[0]);
    // The name must be set before the write end is closed, or the child could look too early.
    setRemoteAccessUsername(*sharedUserDefaults(), "carol");
    ::close(gate[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(AppGroupTest, WithoutTheInfoValueTheProgramsOwnDomainIsUsed) {
    apptest::TestBundle bundle(home_.path(), /*withInfo=*/false);
    EXPECT_EQ(appGroupIdentifier(), std::nullopt);
    auto shared = sharedUserDefaults();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->suiteName(), "");
    setRemoteAccessUsername(*shared, "dave");
    // Reading through the standard defaults shows that the empty suite name really means the
    // program's own domain.
    EXPECT_EQ(remoteAccessUsername(*pf::UserDefaults::standardUserDefaults()), "dave");
}

}  // namespace
