// A download killed with the process (SIGKILL) goes on from its temporary
// file when the next process restores it: the device sees a Range from the
// temporary file's size and the local file equals the device's byte for
// byte. Killed before any byte, it starts from 0.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/transfers/TransfersTestSupport.h"

namespace {

// Under ThreadSanitizer every byte the driver handles costs many times more,
// and a stalled half that takes longer to reach than the request's time-out
// fails the download before it can be killed: the file is smaller there.
#if defined(__SANITIZE_THREAD__)
constexpr long kResumeSize = 16L * 1024 * 1024;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr long kResumeSize = 16L * 1024 * 1024;
#else
constexpr long kResumeSize = 200L * 1024 * 1024;
#endif
#else
constexpr long kResumeSize = 200L * 1024 * 1024;
#endif

using namespace transferstest;

/// The driver program, its output read line by line; killed or waited for.
class Driver {
public:
    /// `wrapper` runs before the program (a command that ends by running its arguments).
    Driver(const std::string& home, const std::vector<std::string>& args, const std::vector<std::string>& wrapper = {}) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::setenv("PELLORAN_HOME", home.c_str(), 1);
            std::vector<std::string> words = wrapper;
            words.push_back(PELLORAN_TRANSFER_DRIVER);
            words.insert(words.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        output_ = ::fdopen(out[0], "r");
    }
    ~Driver() {
        if (pid_ > 0 && !waited_) kill();
        if (output_) std::fclose(output_);
    }
    /// The next line ("" once the driver's output ended).
    std::string line() {
        if (!output_) return {};
        char* text = nullptr;
        std::size_t size = 0;
        const ssize_t n = ::getline(&text, &size, output_);
        std::string out = n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
        std::free(text);
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    /// Reads until a line starts with the prefix; its rest, or none when the output ended first.
    std::optional<std::string> until(const std::string& prefix) {
        for (std::string l = line(); !l.empty() || !std::feof(output_); l = line()) {
            if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
            if (l.empty() && std::feof(output_)) break;
        }
        return std::nullopt;
    }
    /// "finished" or "failed", whichever the driver says first; "" when its output ended first.
    std::string outcome() {
        for (;;) {
            const std::string l = line();
            if (l == "finished" || l == "failed") return l;
            if (l.empty() && std::feof(output_)) return {};
        }
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
    }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    bool started() const { return pid_ > 0 && output_; }

private:
    pid_t pid_ = -1;
    std::FILE* output_ = nullptr;
    bool waited_ = false;
};

/// Runs its arguments with a tmpfs of `bytes` over `folder`, in a mount namespace of their own.
std::vector<std::string> onSmallDisk(const std::string& folder, long bytes) {
    return {"unshare", "-rm", "sh", "-c",
            "mkdir -p \"$0\" && mount -t tmpfs -o size=" + std::to_string(bytes) + " none \"$0\" && exec \"$@\"",
            folder};
}

/// Whether this machine lets a process mount a tmpfs in a namespace of its own.
bool canMountSmallDisks() {
    pftest::TempDir probe;
    return std::system(("unshare -rm sh -c 'mount -t tmpfs -o size=65536 none \"" + probe.path() +
                        "\"' >/dev/null 2>&1").c_str()) == 0;
}

class DownloadResumeTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        device = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{files.folder.path()});
        ASSERT_TRUE(device->running());
    }
    std::vector<pftest::SimDeviceRequest> requestsOf(const std::string& name) {
        std::vector<pftest::SimDeviceRequest> out;
        for (auto& r : device->requests())
            if (r.path == DeviceFiles::url(name)) out.push_back(r);
        return out;
    }
    DeviceFiles files;
    pftest::TempDir driverHome;
    std::unique_ptr<pftest::SimDevice> device;
};

TEST_F(DownloadResumeTest, KilledAtHalfItGoesOnFromTheTemporaryFileAndTheFileIsWhole) {
    constexpr long kSize = kResumeSize, kHalf = kResumeSize / 2;
    const std::string bytes = pftest::patternBytes(kSize);
    files.add("big.mp4", bytes);
    const std::string source = sha256Hex(bytes);
    device->impairFile("big.mp4", pftest::SimDevice::FileImpairment::stalling(kHalf));

    std::string temporary;
    {
        Driver first(driverHome.path(), {device->address(), "download", DeviceFiles::url("big.mp4"), std::to_string(kSize)});
        ASSERT_TRUE(first.started());
        temporary = first.until("temporary ").value_or("");
        ASSERT_FALSE(temporary.empty());
        ASSERT_EQ(device->waitStalled(1, 60000), 1);
        // It reports the half the device stopped at (the bytes are in the file by then).
        for (;;) {
            const auto reported = first.until("progress ");
            ASSERT_TRUE(reported);
            if (*reported == "0.500000") break;
        }
        first.kill();
    }
    ASSERT_TRUE(std::filesystem::exists(temporary));
    const auto partial = std::filesystem::file_size(temporary);
    EXPECT_EQ(partial, static_cast<std::uintmax_t>(kHalf));
    device->reset();

    Driver second(driverHome.path(), {device->address(), "restore"});
    const std::string destination = second.until("destination ").value_or("");
    ASSERT_FALSE(destination.empty());
    ASSERT_TRUE(second.until("finished"));
    EXPECT_EQ(second.wait(), 0);
    const auto asked = requestsOf("big.mp4");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].header("Range").value_or(""), "bytes=" + std::to_string(partial) + "-");
    EXPECT_EQ(std::filesystem::file_size(destination), static_cast<std::uintmax_t>(kSize));
    EXPECT_EQ(sha256Hex(fileBytes(destination)), source);
}

TEST_F(DownloadResumeTest, KilledBeforeAnyByteItStartsFromZero) {
    const std::string bytes = pftest::patternBytes(3 * 1024 * 1024 + 1);
    files.add("early.mp4", bytes);
    // The device takes the request and answers nothing.
    device->holdUnanswered("early.mp4");
    {
        Driver first(driverHome.path(), {device->address(), "download", DeviceFiles::url("early.mp4"),
                                         std::to_string(bytes.size())});
        ASSERT_TRUE(first.until("destination "));
        ASSERT_EQ(device->waitForRequests(1, 60000).size(), 1u);
        first.kill();
    }
    device->clearRequests();
    device->reset();
    Driver second(driverHome.path(), {device->address(), "restore"});
    const std::string destination = second.until("destination ").value_or("");
    ASSERT_TRUE(second.until("finished"));
    EXPECT_EQ(second.wait(), 0);
    const auto asked = requestsOf("early.mp4");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].header("Range")) << "nothing on the phone: from the first byte";
    EXPECT_EQ(sha256Hex(fileBytes(destination)), sha256Hex(bytes));
}

TEST_F(DownloadResumeTest, ADiskThatFillsFailsTheDownloadAndKeepsItsRecord) {
    if (!canMountSmallDisks()) GTEST_SKIP() << "this machine lets no test mount a small disk";
    const std::string movies = Driver(driverHome.path(), {device->address(), "where"}).until("movies ").value_or("");
    ASSERT_FALSE(movies.empty());
    const std::string bytes = pftest::patternBytes(8 * 1024 * 1024);
    files.add("full.mp4", bytes);
    {
        Driver first(driverHome.path(), {device->address(), "download", DeviceFiles::url("full.mp4"),
                                         std::to_string(bytes.size())},
                     onSmallDisk(movies, 2 * 1024 * 1024));
        ASSERT_TRUE(first.started());
        EXPECT_EQ(first.outcome(), "failed") << "a file larger than the disk is not a finished download";
        EXPECT_EQ(first.wait(), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(movies) / "full.mp4"));
    device->clearRequests();

    // With room again, the kept record finishes the download.
    Driver second(driverHome.path(), {device->address(), "restore"});
    const std::string destination = second.until("destination ").value_or("");
    ASSERT_FALSE(destination.empty()) << "the record was kept";
    EXPECT_EQ(second.outcome(), "finished");
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ(requestsOf("full.mp4").size(), 1u);
    EXPECT_EQ(sha256Hex(fileBytes(destination)), sha256Hex(bytes));
}

}  // namespace
