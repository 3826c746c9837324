// The import's copy of a picked file into the temporary folder (A) against
// `cp` of the same file into the same folder (B), alternately, A B A B, over
// a 1 GiB file (PELLORAN_IMPORT_COPY_MIB sets another size). Both read the
// same source, warmed by a first run of each; each copy is removed after it
// is timed. Target: median at most 1.1x.
//   bench_import_copy_bench [FOLDER]   the folder for the source and the home (default: a new one under /tmp)

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/moments/VLDocumentPickerUploaderViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool writeSource(const std::string& path, std::uint64_t bytes) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    std::uint32_t x = 2463534242u;
    for (auto& c : block) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    for (std::uint64_t written = 0; written < bytes && out; written += block.size()) {
        block[written % block.size()] ^= 1;  // no two blocks alike
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return static_cast<bool>(out);
}

bool runCp(const std::string& from, const std::string& to) {
    const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : std::string();
    bool madeFolder = false;
    if (folder.empty()) {
        char pattern[] = "/tmp/pelloran-import-copy-XXXXXX";
        if (!::mkdtemp(pattern)) return 2;
        folder = pattern;
        madeFolder = true;
    }
    ::setenv("PELLORAN_HOME", (folder + "/home").c_str(), 1);
    fs::create_directories(folder + "/home/tmp");
    const char* mib = std::getenv("PELLORAN_IMPORT_COPY_MIB");
    const std::uint64_t size = (mib ? std::strtoull(mib, nullptr, 10) : 1024) << 20;
    const std::string source = folder + "/Picked Report.pdf";
    if (!writeSource(source, size)) {
        std::fprintf(stderr, "cannot write %s\n", source.c_str());
        return 2;
    }
    const std::string cpTarget = pf::Home::temporaryDirectory() + "cp-copy.pdf";
    bool failed = false;
    const bench::Ratios ratios = bench::alternate(
        bench::pairs(),
        [&] {
            std::string made;
            const double seconds = bench::wallOf([&] {
                const auto copy = VLDocumentPickerUploaderViewController::copyToTemporaryFolder(source);
                made = copy.path;
            });
            if (made.empty() || fs::file_size(made) != size) failed = true;
            if (!made.empty()) fs::remove(made);
            return seconds;
        },
        [&] {
            const double seconds = bench::wallOf([&] { failed = !runCp(source, cpTarget) || failed; });
            fs::remove(cpTarget);
            return seconds;
        });
    const bool met =
        bench::report("import copy of " + std::to_string(size >> 20) + " MiB against cp", ratios, 1.1, true);
    fs::remove(source);
    if (madeFolder) fs::remove_all(folder);
    if (failed) {
        std::fprintf(stderr, "a copy failed\n");
        return 1;
    }
    return met ? 0 : 1;
}
