// Extension processes working on the shared storage at once: the lists and
// coordinated writes lose nothing between processes, and an upload body of
// any size costs one buffer of memory.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "app/remoteaccess/VLRADeviceHistory.h"
#include "extensions/shared/NSUserDefaults+ZRVDevicePersistence.h"
#include "extensions/shared/NSUserDefaults+ZRVFilePersistence.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/Home.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

// Starts several copies of a helper program on the test's one home directory and checks what they
// leave behind. The launcher creates a process for each command, releases them together, and
// returns their output and exit codes in command order. The tests then read the shared lists,
// counter or device history from their own process and compare them with exact totals, so a single
// overwritten update shows. A process that cannot be started only makes the result shorter, so
// each test asserts the number of runs before it trusts or indexes them.
extern char** environ;

namespace {

// The status is the exit code, or -1 when the process did not exit normally, for example when a
// signal ended it.
struct ProbeRun {
    int status = -1;
    std::string output;
};

// Starts every probe, lets them all begin at once (by closing the pipe they
// wait on) and waits for them.
std::vector<ProbeRun> runProbesAtOnce(const std::vector<std::vector<std::string>>& commands) {
    int start[2];
    // Close-on-exec matters here: a probe that inherited the write end of this pipe would keep it
    // open itself, and the wait for its end would never finish. The copies placed on descriptors 3
    // and 1 by the spawn actions do stay open.
    if (::pipe2(start, O_CLOEXEC) != 0) return {};
    struct Running {
        pid_t pid = -1;
        int output = -1;
    };
    std::vector<Running> running;
    for (const auto& command : commands) {
        int out[2];
        // Failing here or at the spawn below stops further launches, but the probes already
        // running are still released and collected.
        if (::pipe2(out, O_CLOEXEC) != 0) break;
        std::vector<std::string> args = command;
        args.insert(args.begin(), PELLORAN_EXT_STORAGE_PROBE);
        std::vector<char*> argv;
        // The pointers refer to the strings in args, so they are taken only after the program path
        // has been inserted at the front. Changing args later would leave them dangling.
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, start[0], 3);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            break;
        }
        running.push_back({pid, out[0]});
    }
    ::close(start[0]);
    ::close(start[1]);
    // The probes run in parallel but are read one after another. A later one that fills its pipe
    // just blocks until its turn comes.
    std::vector<ProbeRun> runs;
    for (const Running& r : running) {
        ProbeRun run;
        char buffer[256];
        ssize_t n;
        // The read ends only when no write end is left, which is why the parent closes its own
        // copy right after the spawn. Output is drained before waitpid, since a probe blocked on a
        // full pipe would never exit.
        while ((n = ::read(r.output, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) run.output.append(buffer, static_cast<std::size_t>(n));
        ::close(r.output);
        int status = 0;
        while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        runs.push_back(run);
    }
    return runs;
}

class SharedStorageProcessesTest : public pftest::HomeTest {};

TEST_F(SharedStorageProcessesTest, ThreeExtensionsAddingAtOnceLoseNoEntry) {
    constexpr int kEach = 200;
    std::vector<std::vector<std::string>> commands;
    // Each process gets its own prefix, /p0/ to /p2/, so no two processes add the same path and
    // the expected total is exactly 3 * 200 = 600.
    for (int p = 0; p < 3; ++p)
        commands.push_back({"add-temp", pf::Home::root(), std::to_string(kEach), "/p" + std::to_string(p) + "/"});
    const std::vector<ProbeRun> runs = runProbesAtOnce(commands);
    ASSERT_EQ(runs.size(), 3u);
    for (const ProbeRun& run : runs) EXPECT_EQ(run.status, 0);

    // A list that was never stored counts as empty here, so the size check reports it instead of
    // the test reading an absent value.
    const std::vector<std::string> list = persistedTempFilesList().value_or(std::vector<std::string>{});
    EXPECT_EQ(list.size(), 3u * kEach);
    // The list size alone could hide a lost entry behind a duplicated one, so the distinct paths
    // must number 600 too. Numbering starts at 0, which makes /p2/199 the last path of the third
    // process.
    const std::set<std::string> distinct(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), 3u * kEach);
    EXPECT_TRUE(distinct.count("/p2/199"));
}

TEST_F(SharedStorageProcessesTest, CoordinatedWritesOfSeveralProcessesExcludeEachOther) {
    constexpr int kEach = 200;
    const std::string counter = pf::Home::root() + "/counter";
    // The file has to hold a number before the probes start. Had two of them read the same value
    // and both written back its successor, one step would be lost and the total would end below
    // 600.
    pftest::writeFile(counter, "0");
    const std::vector<ProbeRun> runs =
        runProbesAtOnce({{"increment", pf::Home::root(), counter, std::to_string(kEach)},
                         {"increment", pf::Home::root(), counter, std::to_string(kEach)},
                         {"increment", pf::Home::root(), counter, std::to_string(kEach)}});
    ASSERT_EQ(runs.size(), 3u);
    for (const ProbeRun& run : runs) EXPECT_EQ(run.status, 0);
    EXPECT_EQ(pftest::readFile(counter), std::to_string(3 * kEach));
}

TEST_F(SharedStorageProcessesTest, ThreeProcessesSavingDeviceRecordsAtOnceLoseNone) {
    constexpr int kEach = 100;
    std::vector<std::vector<std::string>> commands;
    for (int p = 0; p < 3; ++p)
        commands.push_back({"save-history", pf::Home::root(), std::to_string(kEach), "S" + std::to_string(p) + "-"});
    const std::vector<ProbeRun> runs = runProbesAtOnce(commands);
    ASSERT_EQ(runs.size(), 3u);
    for (const ProbeRun& run : runs) EXPECT_EQ(run.status, 0);

    const pf::Dictionary history = availableDeviceHistory().value_or(pf::Dictionary());
    EXPECT_EQ(history.size(), 3u * kEach);
    for (int p = 0; p < 3; ++p) {
        // The highest serial of each process, such as S0-99 for 100 records, is checked for
        // content as well, so a record that exists with another's address would fail.
        const std::string serial = "S" + std::to_string(p) + "-" + std::to_string(kEach - 1);
        const std::optional<pf::Dictionary> record = deviceInfoForDeviceId(serial);
        ASSERT_TRUE(record.has_value()) << serial;
        EXPECT_EQ((*record)[kVLEDeviceInfoDictionaryAddressKey], pf::Value("http://" + serial));
    }
}

TEST_F(SharedStorageProcessesTest, ARelayDeviceTheBridgeListsIsReadBackByAnExtension) {
    // Pelloran's launch installs the history behind the bridge's save.
    installDeviceHistoryForRemoteAccess();
    VLRADeviceHistory::saveAvailableDeviceInfo("RELAY-1", std::nullopt, std::nullopt, std::nullopt, true);
    // The saver is shared by the whole process, so clearing it also keeps the history from staying
    // installed for later tests.
    VLRADeviceHistory::setSaver(nullptr);
    // Uninstalled, a save reaches nothing.
    VLRADeviceHistory::saveAvailableDeviceInfo("RELAY-2", std::nullopt, std::nullopt, std::nullopt, true);

    const std::vector<ProbeRun> runs =
        runProbesAtOnce({{"read-history", pf::Home::root(), "RELAY-1"}, {"read-history", pf::Home::root(), "RELAY-2"}});
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].status, 0);
    EXPECT_EQ(runs[0].output, "- 1\n");
    EXPECT_EQ(runs[1].output, "none\n");
}

TEST_F(SharedStorageProcessesTest, ABodyOfTwoGibibytesCostsOneBuffer) {
    const std::string source = pf::Home::root() + "/sparse.bin";
    const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Extending the empty file sets its length without writing any data. The 2LL keeps the product
    // in 64 bits, since 2 GiB is one more than a 32-bit int can hold.
    ASSERT_EQ(::ftruncate(fd, 2LL * 1024 * 1024 * 1024), 0);
    ::close(fd);
    // Written to nowhere: what counts is what the builder holds, not the disk.
    const std::vector<ProbeRun> runs =
        runProbesAtOnce({{"build", pf::Home::root(), source, "/dev/null", pf::Home::root() + "/TEMP"}});
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].status, 0);
    std::istringstream out(runs[0].output);
    // If the probe prints nothing readable, built stays 0 and the first check fails, so the memory
    // comparison cannot pass unnoticed on its own.
    int built = 0;
    long before = 0, after = 0;
    out >> built >> before >> after;
    EXPECT_EQ(built, 1) << runs[0].output;
    EXPECT_LT(after - before, 16 * 1024) << runs[0].output;
}

}  // namespace
