#include "platform/foundation/ProgramData.h"

#include <filesystem>
#include <system_error>

namespace pf {

namespace {

// A build tree's programs sit at most three folders below its top (tests/fuzz/NAME).
constexpr int kFoldersUp = 4;

std::optional<std::string> findFolder() {
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty()) return std::nullopt;
    std::filesystem::path folder = program.parent_path();
    for (int up = 0; up < kFoldersUp && !folder.empty(); ++up) {
        std::filesystem::path candidate = folder / "share" / "pelloran";
        if (std::filesystem::is_directory(candidate, ec)) return candidate.string();
        if (folder == folder.root_path()) break;
        folder = folder.parent_path();
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> programDataFolder() {
    // The program does not move while it runs.
    static const std::optional<std::string> folder = findFolder();
    return folder;
}

}  // namespace pf
