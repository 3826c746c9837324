#pragma once

// The options every program of the system takes: --help and --version are
// answered on standard output (exit 0); -v and -q set the console's log
// level. A program's own options are parsed after these are taken out.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pf {

/// What a program's --help says, and so its manual page (made from it).
struct ProgramHelp {
    std::string name;
    /// One line: what the program does.
    std::string summary;
    /// The usage after the program's name.
    std::string usage;
    /// A paragraph or two on how it works.
    std::string description;
    /// Its own options: the option and what it does.
    std::vector<std::pair<std::string, std::string>> options;
    /// The environment variables it reads, beyond PELLORAN_LOG.
    std::vector<std::pair<std::string, std::string>> environment;
    /// What its exit statuses mean.
    std::string exitStatus;
};

/// The system's version, as the build names it ("2.15.0").
const char* programVersion();

/// The --help text: usage, description, options (the common ones too),
/// environment and exit status, in the layout help2man reads.
std::string helpText(const ProgramHelp& help);

/// Answers --help and --version (the exit status to end with: 0, or 2 when
/// standard output cannot be written), and takes -v/--verbose (each one
/// step more) and -q/--quiet (errors only) out of argv, setting the console's
/// level. Options after "--" are left as they are.
std::optional<int> takeCommonOptions(int& argc, char** argv, const ProgramHelp& help);

/// "usage: NAME USAGE" and a pointer to --help on standard error; returns 2.
int usageError(const ProgramHelp& help);

}  // namespace pf
