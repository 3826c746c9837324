/*
 * Builds the help text and takes the common options out of a command line before a program parses
 * its own. takeCommonOptions compacts argv in place and hands the resulting level to SystemLog
 * once, after the whole line is read; when it answers --help or --version it returns an exit
 * status instead, and the caller is to end with it. helpText supplies what --help prints, while
 * usageError serves the caller's own parsing.
 */
#include "platform/system/ProgramOptions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/system/SystemLog.h"

#ifndef PELLORAN_VERSION
#error "PELLORAN_VERSION must name the project's version"
#endif

namespace pf {

namespace {

// Names start in column 2 and their texts in column 24, on the same line or the next.
void addEntries(std::string& text, const std::vector<std::pair<std::string, std::string>>& entries) {
    for (const auto& [name, what] : entries) {
        text += "  " + name;
        // help2man takes an entry whose text starts after two spaces on its line, else on the next.
        if (name.size() <= 20) {
            // A 14-character name gets 24 - 14 - 2 = 8 spaces. The limit of 20 leaves the two
            // spaces needed; a name over 22 would wrap this unsigned subtraction to a huge count.
            text += std::string(24 - name.size() - 2, ' ') + what + "\n";
        } else {
            text += "\n" + std::string(24, ' ') + what + "\n";
        }
    }
}

bool writeOut(const std::string& text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // The flush runs even after a short write, and its result counts: fwrite may only fill the
    // buffer, so a full disk can show up first here.
    return std::fflush(stdout) == 0 && written;
}

}  // namespace

const char* programVersion() {
    return PELLORAN_VERSION;
}

std::string helpText(const ProgramHelp& help) {
    std::string text = "Usage: " + help.name + " " + help.usage + "\n" + help.summary + "\n";
    if (!help.description.empty()) text += "\n" + help.description + "\n";
    text += "\nOptions:\n";
    auto options = help.options;
    options.emplace_back("-v, --verbose", "tell more on the console (info; twice: debug)");
    options.emplace_back("-q, --quiet", "tell only errors on the console");
    options.emplace_back("--help", "show this help and exit");
    options.emplace_back("--version", "show the version and exit");
    addEntries(text, options);
    text += "\nEnvironment:\n";
    auto environment = help.environment;
    // Goes in front of the program's own variables, in a copy, since help is const.
    environment.insert(environment.begin(),
                       {"PELLORAN_LOG", "the console's log level: error, warning (the default), info or debug"});
    addEntries(text, environment);
    if (!help.exitStatus.empty()) text += "\nExit status:\n" + help.exitStatus + "\n";
    return text;
}

std::optional<int> takeCommonOptions(int& argc, char** argv, const ProgramHelp& help) {
    // The next slot to keep an argument in. It starts past the program's name and never overtakes
    // i, so no unread argument is overwritten.
    int kept = 1;
    bool optionsEnded = false;
    int level = static_cast<int>(SystemLog::level());
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // The "--" itself falls through to the copy below, so the program's own parser still sees
        // it.
        if (!optionsEnded && std::strcmp(arg, "--") == 0) optionsEnded = true;
        if (!optionsEnded) {
            // Returns at once, leaving argc and the console's level as they were.
            if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) return writeOut(helpText(help)) ? 0 : 2;
            if (std::strcmp(arg, "--version") == 0) return writeOut(help.name + " " + PELLORAN_VERSION + "\n") ? 0 : 2;
            if (std::strcmp(arg, "-v") == 0 || std::strcmp(arg, "--verbose") == 0) {
                // Steps from the current level and stops at debug: from warning (1), two give
                // debug (3) and a third changes nothing. Order counts, as -q sets error outright:
                // "-q -v" ends at warning, "-v -q" at error.
                level = std::min(level + 1, static_cast<int>(LogLevel::debug));
                continue;
            }
            if (std::strcmp(arg, "-q") == 0 || std::strcmp(arg, "--quiet") == 0) {
                level = static_cast<int>(LogLevel::error);
                continue;
            }
        }
        argv[kept++] = argv[i];
    }
    // Keeps the shortened list null-terminated, as main's argv is.
    argv[kept] = nullptr;
    argc = kept;
    SystemLog::setLevel(static_cast<LogLevel>(level));
    return std::nullopt;
}

int usageError(const ProgramHelp& help) {
    std::fprintf(stderr, "usage: %s %s\nTry '%s --help' for more.\n", help.name.c_str(), help.usage.c_str(),
                 help.name.c_str());
    return 2;
}

}  // namespace pf
