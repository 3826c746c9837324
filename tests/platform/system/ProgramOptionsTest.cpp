// The options every program takes (--help, --version, -v, -q) and the
// console's one log level: named by PELLORAN_LOG, changed by -v and -q, and
// holding back from standard error what is above it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/ProgramOptions.h"
#include "platform/system/SystemLog.h"

namespace {

// The one description shared by the tests. Its second variable has 25 letters, more than the name
// column of the help can hold, so that the layout with the text on the next line is covered as
// well.
const pf::ProgramHelp& testHelp() {
    static const pf::ProgramHelp help{
        "tool",
        "does one thing",
        "[OPTION]... FILE",
        "A longer word on the thing.",
        {{"--with VALUE", "uses VALUE"}},
        {{"TOOL_SETTING", "where the tool looks"}, {"A_VERY_LONG_VARIABLE_NAME", "its text on the next line"}},
        "0 on success."};
    return help;
}

/// argv over the given words, which it may reorder as a program's would.
struct Arguments {
    // argv points into the strings of words_, so the words must be in place before the loop and
    // must not change afterwards. A copy of this object would have an argv pointing at the strings
    // of the source.
    explicit Arguments(std::vector<std::string> words) : words_(std::move(words)) {
        for (auto& w : words_) argv.push_back(w.data());
        // The null pointer closes the list as in a real main; argc does not count it.
        argv.push_back(nullptr);
        argc = static_cast<int>(words_.size());
    }
    // Skips the program name and stops at argc, which takeCommonOptions lowers as it removes
    // words. It needs argc to be at least 1.
    std::vector<std::string> left() const { return {argv.begin() + 1, argv.begin() + argc}; }
    std::vector<std::string> words_;
    std::vector<char*> argv;
    int argc = 0;
};

// The log level is shared by the whole process, so each test gets it saved beforehand and put back
// afterwards.
class ProgramOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = pf::SystemLog::level(); }
    void TearDown() override { pf::SystemLog::setLevel(saved_); }
    pf::LogLevel saved_ = pf::LogLevel::warning;
};

TEST_F(ProgramOptionsTest, LevelsAreNamedAsTheVariableNamesThem) {
    const std::vector<std::pair<std::string, std::optional<pf::LogLevel>>> cases{{"error", pf::LogLevel::error},
                                                                                 {"warning", pf::LogLevel::warning},
                                                                                 {"info", pf::LogLevel::info},
                                                                                 {"debug", pf::LogLevel::debug},
                                                                                 {"", std::nullopt},
                                                                                 {"Warning", std::nullopt},
                                                                                 {"verbose", std::nullopt}};
    // Names match exactly: an empty name, a capital letter or an unknown word gives no level
    // instead of a default.
    for (const auto& [name, level] : cases) EXPECT_EQ(pf::SystemLog::levelNamed(name), level) << name;
    // Each level's own name must lead back to that level, which keeps the two functions in step.
    for (auto level : {pf::LogLevel::error, pf::LogLevel::warning, pf::LogLevel::info, pf::LogLevel::debug})
        EXPECT_EQ(pf::SystemLog::levelNamed(pf::SystemLog::nameOf(level)), level);
}

TEST_F(ProgramOptionsTest, VerboseAndQuietSetTheLevelAndLeaveTheProgramsOwnArguments) {
    struct Case {
        std::vector<std::string> words;
        pf::LogLevel level;
        std::vector<std::string> left;
    };
    // Each -v moves the level one step from warning: once to info, twice to debug, and a third
    // time changes nothing. One -q goes down to error. An option the function does not know stays
    // with its value in the old order, and from -- on nothing is taken, not even --help.
    const std::vector<Case> cases{
        {{"tool", "FILE"}, pf::LogLevel::warning, {"FILE"}},
        {{"tool", "-v", "FILE"}, pf::LogLevel::info, {"FILE"}},
        {{"tool", "--verbose", "-v", "FILE"}, pf::LogLevel::debug, {"FILE"}},
        {{"tool", "-v", "-v", "-v"}, pf::LogLevel::debug, {}},
        {{"tool", "--with", "x", "-q", "FILE"}, pf::LogLevel::error, {"--with", "x", "FILE"}},
        {{"tool", "--", "-v", "--help"}, pf::LogLevel::warning, {"--", "-v", "--help"}},
    };
    for (const auto& c : cases) {
        // The case before has moved the level, and -v and -q count from the current one.
        pf::SystemLog::setLevel(pf::LogLevel::warning);
        Arguments args(c.words);
        // No value means that the program should go on; a number is the status to exit with.
        EXPECT_EQ(pf::takeCommonOptions(args.argc, args.argv.data(), testHelp()), std::nullopt);
        EXPECT_EQ(pf::SystemLog::level(), c.level) << c.words.size();
        EXPECT_EQ(args.left(), c.left);
        // The list must end at the new argc. With tool -v FILE, argc falls from 3 to 2, and
        // argv[2], which held FILE, must now be null.
        EXPECT_EQ(args.argv[args.argc], nullptr);
    }
}

TEST_F(ProgramOptionsTest, HelpAndVersionAreAnsweredOnStandardOutputWithZero) {
    for (const std::string option : {"--help", "-h"}) {
        // The option stands last, behind words the function does not know, and must still be
        // found.
        Arguments args({"tool", "--with", "x", option});
        ::testing::internal::CaptureStdout();
        // This is an optional holding 0, which differs from an empty one: the program is to stop
        // with success.
        EXPECT_EQ(pf::takeCommonOptions(args.argc, args.argv.data(), testHelp()), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), pf::helpText(testHelp()));
    }
    Arguments args({"tool", "--version"});
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(pf::takeCommonOptions(args.argc, args.argv.data(), testHelp()), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string("tool ") + pf::programVersion() + "\n");
}

// help2man reads the usage line, the sections ending in ":" and options whose
// text starts two spaces or more after them, or on the next line.
TEST_F(ProgramOptionsTest, TheHelpIsLaidOutForTheManualPage) {
    const std::string text = pf::helpText(testHelp());
    // rfind with position 0 can match only at the very start, so this checks a prefix.
    EXPECT_EQ(text.rfind("Usage: tool [OPTION]... FILE\ndoes one thing\n", 0), 0u) << text;
    // Descriptions start at column 24: two spaces, then the name padded to 22. --with VALUE has 12
    // letters and gets 10 spaces. The 25 letters of the long variable do not fit, so its text goes
    // on a line of its own behind 24 spaces.
    for (const char* part : {"\nOptions:\n", "  --with VALUE          uses VALUE\n", "  -v, --verbose         ",
                             "  --version             ", "\nEnvironment:\n", "  PELLORAN_LOG          ",
                             "  TOOL_SETTING          where the tool looks\n",
                             "  A_VERY_LONG_VARIABLE_NAME\n                        its text on the next line\n",
                             "\nExit status:\n0 on success.\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

TEST_F(ProgramOptionsTest, AUsageErrorGoesToStandardErrorWithTwo) {
    ::testing::internal::CaptureStderr();
    // The function returns the status and does not exit, so a program can return it from main.
    EXPECT_EQ(pf::usageError(testHelp()), 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "usage: tool [OPTION]... FILE\nTry 'tool --help' for more.\n");
}

TEST_F(ProgramOptionsTest, TheConsoleHoldsBackLinesAboveItsLevel) {
    struct Case {
        pf::LogLevel console;
        std::vector<std::string> shown;
    };
    // Each level shows its own lines and those of the more severe levels, so every row is the one
    // before plus one line.
    const std::vector<Case> cases{{pf::LogLevel::error, {"an error"}},
                                  {pf::LogLevel::warning, {"an error", "a warning"}},
                                  {pf::LogLevel::info, {"an error", "a warning", "some news"}},
                                  {pf::LogLevel::debug, {"an error", "a warning", "some news", "a detail"}}};
    for (const auto& c : cases) {
        pf::SystemLog::setLevel(c.console);
        ::testing::internal::CaptureStderr();
        pf::SystemLog::log(pf::LogLevel::error, "an error");
        // A call without a level logs a warning: the line is missing at error and present from
        // warning on.
        pf::SystemLog::log("a warning");
        pf::SystemLog::log(pf::LogLevel::info, "some news");
        pf::SystemLog::log(pf::LogLevel::debug, "a detail");
        const std::string err = ::testing::internal::GetCapturedStderr();
        std::size_t lines = 0;
        // The number of line ends must equal the number of expected lines. Together with the
        // searches below, this proves that nothing else was printed.
        for (char ch : err) lines += ch == '\n';
        EXPECT_EQ(lines, c.shown.size()) << err;
        // On the console the text follows a prefix that ends in a bracket and a space. Searching
        // with both ends fixed finds the whole message and not a part of it.
        for (const auto& s : c.shown) EXPECT_NE(err.find("] " + s + "\n"), std::string::npos) << err;
    }
}

// A test's sink takes every line whatever the console's level.
TEST_F(ProgramOptionsTest, ASinkTakesEveryLevel) {
    std::vector<std::string> taken;
    // At this level the console would hold back both lines logged below.
    pf::SystemLog::setLevel(pf::LogLevel::error);
    pf::SystemLog::setSink([&](std::string_view line) { taken.emplace_back(line); });
    pf::SystemLog::log(pf::LogLevel::debug, "a detail");
    pf::SystemLog::log("a warning");
    // The sink refers to the local vector, and TearDown restores only the level, so it must be
    // removed here.
    pf::SystemLog::setSink(nullptr);
    // The sink gets the bare text, without the prefix that the console puts before it.
    EXPECT_EQ(taken, (std::vector<std::string>{"a detail", "a warning"}));
}

}  // namespace
