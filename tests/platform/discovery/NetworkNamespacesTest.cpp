// The namespaces a test makes go away however the test ends.

#include "support/NetworkNamespaces.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace {

using pftest::NamespacePair;

bool exists(const std::string& ns) {
    struct stat st;
    return ::stat(("/run/netns/" + ns).c_str(), &st) == 0;
}

// Waits (on inotify, up to `seconds`) until none of `names` is in /run/netns.
bool goneWithin(const std::vector<std::string>& names, double seconds) {
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return false;
    ::inotify_add_watch(fd, "/run/netns", IN_DELETE);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool gone = false;
    for (;;) {
        // The names are checked only once the watch is in place, so a deletion that falls between
        // this check and poll still leaves an event that wakes poll. Even with a zero timeout they
        // are checked once.
        gone = true;
        for (const auto& n : names) gone = gone && !exists(n);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (gone || left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) > 0) {
            char buffer[4096];
            // The events are read only to empty the queue, since leftovers would make poll return
            // at once; the next round looks up each name itself.
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        }
    }
    ::close(fd);
    return gone;
}

TEST(NetworkNamespacesTest, ThePairGoesWithTheObject) {
    std::string whyNot;
    auto pair = NamespacePair::make(&whyNot);
    if (!pair) GTEST_SKIP() << whyNot;
    const std::vector<std::string> names = {pair->phoneNamespace(), pair->deviceNamespace()};
    EXPECT_TRUE(exists(names[0]));
    EXPECT_TRUE(exists(names[1]));
    pair.reset();
    EXPECT_FALSE(exists(names[0]));
    EXPECT_FALSE(exists(names[1]));
}

TEST(NetworkNamespacesTest, ThePairGoesWhenTheTestProcessIsKilled) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child sends one line, either the two names with a space between them or "skip " and a
    // reason. It then dies still holding the pair, so NamespacePair's destructor cannot be what
    // cleans up.
    if (child == 0) {
        ::close(report[0]);
        std::string whyNot;
        auto pair = NamespacePair::make(&whyNot);
        const std::string line =
            pair ? pair->phoneNamespace() + " " + pair->deviceNamespace() + "\n" : "skip " + whyNot + "\n";
        (void)!::write(report[1], line.data(), line.size());
        ::raise(SIGKILL);  // no destructor runs
    }
    ::close(report[1]);
    std::string line;
    char c;
    while (::read(report[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child's reason is passed on here because a GTEST_SKIP in the child would not reach this
    // process.
    if (line.rfind("skip ", 0) == 0) GTEST_SKIP() << line.substr(5);
    const auto space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line;
    EXPECT_TRUE(WIFSIGNALED(status));
    // waitpid confirms only that the child is dead; the removal may come later, hence a wait with
    // a limit.
    EXPECT_TRUE(goneWithin({line.substr(0, space), line.substr(space + 1)}, 30));
}

}  // namespace
