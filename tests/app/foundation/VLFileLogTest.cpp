/*
 * Checks the logging calls by comparing the text that reaches three destinations: the log file,
 * the system log and the crash reporter. The fixture freezes the clock, installs a fake delegate
 * with file logging switched on, and captures system log lines through a sink, so expected lines
 * can be written out in full. Later tests disturb the file between calls by deleting, replacing or
 * filling it, or by removing its folder, and read it back from disk. The last groups cover
 * concurrent writers, redaction, length limits and the caller's prefix. The folder must exist
 * before a line can reach the file, so SetUp creates it.
 */
#include "app/foundation/VLFileLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FakeAppDelegate.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/system/CrashReporter.h"
#include "platform/system/SystemLog.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// 2016-07-14 09:05:03.25 UTC.
constexpr pf::Date kNow = pf::Date::dateWithTimeIntervalSince1970(1468487103.25);
// This is kNow rendered twice, as a date and as seconds, and must change together with it. The
// fraction .25 has an exact binary form, so six decimals print as 250000. The prefix is 48 bytes
// long, which the size calculations below build on.
constexpr char kLinePrefix[] = "2016-07-14 09:05:03 +0000 - 1468487103.250000 - ";

// Returns the bytes without newline translation, so sizes match those on disk. A file that cannot
// be opened gives an empty string, just as an empty file does, so tests that expect no file ask
// fs::exists instead.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits at newlines without adding an empty entry for a final one: "a\nb\n" gives {"a", "b"},
// while "a\n\nb" gives {"a", "", "b"}. A last piece without a newline is kept, so a truncated line
// would still show up in the comparisons.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class VLFileLogTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        // The delegate's logToFile switch decides whether lines go to the file. The fixture keeps
        // its own pointer, so a test can flip the switch between two calls.
        apptest::installAppDelegate(delegate_);
        // The sink captures this and can run on several writer threads at once, hence the lock
        // around the vector. TearDown must remove it before the fixture's members are destroyed.
        pf::SystemLog::setSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            systemLog_.emplace_back(line);
        });
        // Tests expect exact contents or a count of one from the crash reporter, so lines from an
        // earlier test in the same process have to go first.
        pf::CrashReporter::clearLog();
        delegate_->logToFile = true;
        fs::create_directories(otherFolder());
    }
    void TearDown() override { pf::SystemLog::setSink(nullptr); }

    std::string otherFolder() const { return pf::Home::caches() + "/Local Content/Other"; }
    std::string logFile() const { return otherFolder() + "/Media_App.txt"; }

    // Returns a copy made under the lock, so the caller can inspect it without holding the mutex.
    std::vector<std::string> systemLog() {
        std::lock_guard lock(mutex_);
        return systemLog_;
    }

    // Holds the time at kNow for the whole test. Without it the date and seconds in each line
    // would differ from kLinePrefix.
    pf::test::ManualClockScope clock_{kNow};
    std::shared_ptr<apptest::FakeAppDelegate> delegate_ = std::make_shared<apptest::FakeAppDelegate>();
    std::mutex mutex_;
    std::vector<std::string> systemLog_;
};

TEST_F(VLFileLogTest, TheLogFileLivesInTheLocalContentFolderForOtherFiles) {
    EXPECT_EQ(LogFileName(), logFile());
}

// The three destinations carry different amounts of detail: the file has date, seconds, level and
// context, the system log has the bare message, and the crash reporter has the context and message
// behind a fixed function text. That text includes the number 128 as a literal.
TEST_F(VLFileLogTest, ALineCarriesDateSecondsLevelContextAndMessage) {
    VLFileLog(VLLogLevelInfo, VLLogContextSys, "Application start - %@", "iPad");
    EXPECT_EQ(readFile(logFile()), std::string(kLinePrefix) + "I - Sys - Application start - iPad\n");
    EXPECT_EQ(systemLog(), std::vector<std::string>{"Application start - iPad"});
    EXPECT_EQ(pf::CrashReporter::recentLines(),
              std::vector<std::string>{
                  "void VLCrashReporterLog(long, std::string_view) line 128 $ Sys - Application start - iPad"});
}

// One line is logged per table row and compared by position. The pair 3 and 0 has no names, so its
// line keeps both separators with nothing between them, while the name lookups themselves return
// null for values outside their tables, such as 8 and 16.
TEST_F(VLFileLogTest, LevelAndContextNamesFollowTheirTables) {
    const struct {
        long level;
        long context;
        const char* fields;
    } cases[] = {
        {VLLogLevelDebug, VLLogContextShowC, "D - ShowC - "},
        {VLLogLevelInfo, VLLogContextWebS, "I - WebS - "},
        {VLLogLevelError, VLLogContextNet, "E - Net - "},
        {VLLogLevelError, VLLogContextSys, "E - Sys - "},
        {3, 0, " -  - "},  // unnamed values leave their fields empty
    };
    for (const auto& c : cases) VLFileLog(c.level, c.context, "m");
    auto lines = linesOf(readFile(logFile()));
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], std::string(kLinePrefix) + cases[i].fields + "m");
    }
    EXPECT_EQ(VLNameOfLogLevel(8), nullptr);
    EXPECT_EQ(VLNameOfLogContext(16), nullptr);
}

// The switch affects the file alone: the system log and the crash reporter still receive the line.
TEST_F(VLFileLogTest, WithFileLoggingOffNoFileIsCreated) {
    delegate_->logToFile = false;
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "only the system log");
    EXPECT_FALSE(fs::exists(logFile()));
    EXPECT_EQ(systemLog(), std::vector<std::string>{"only the system log"});
    EXPECT_EQ(pf::CrashReporter::recentLines().size(), 1u);
}

// With no delegate there is no switch to read, and the outcome is the same as with the switch off.
// The call must still work this early and deliver to the system log.
TEST_F(VLFileLogTest, WithoutADelegateNothingIsWrittenToTheFile) {
    apptest::installAppDelegate(nullptr);
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "before launch");
    EXPECT_FALSE(fs::exists(logFile()));
    EXPECT_EQ(systemLog().size(), 1u);
}

TEST_F(VLFileLogTest, TurningFileLoggingOnAppendsToWhatTheFileHolds) {
    // The temporary stream closes at the end of this statement, so its text is on disk before the
    // logger opens the file. The final comparison proves that the logger appends and does not
    // truncate.
    std::ofstream(logFile()) << "an earlier run\n";
    delegate_->logToFile = false;
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "not in the file");
    delegate_->logToFile = true;
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "in the file");
    EXPECT_EQ(readFile(logFile()), std::string("an earlier run\n") + kLinePrefix + "D - Sys - in the file\n");
}

// Deleting a file does not invalidate a handle already open on it, so a logger that trusted its
// handle would write "second" where no path leads. Finding that line at the path shows that the
// change was noticed; "first" went with the deleted file.
TEST_F(VLFileLogTest, AFileDeletedBetweenCallsIsStartedAgain) {
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "first");
    fs::remove(logFile());
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "second");
    EXPECT_EQ(readFile(logFile()), std::string(kLinePrefix) + "D - Sys - second\n");
}

// Here a file exists at the path, but it is a different one from the file opened for "first".
// Checking mere existence would not be enough, and the new content has to survive in front of the
// appended line.
TEST_F(VLFileLogTest, AFileReplacedBetweenCallsIsReopened) {
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "first");
    fs::remove(logFile());
    std::ofstream(logFile()) << "replaced\n";
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "second");
    EXPECT_EQ(readFile(logFile()), std::string("replaced\n") + kLinePrefix + "D - Sys - second\n");
}

// The logger does not create the folder. A line logged meanwhile is dropped from the file, not
// held back: after the folder returns, the file holds "kept" but not "lost".
TEST_F(VLFileLogTest, AMissingFolderSkipsTheFileUntilItExists) {
    fs::remove_all(otherFolder());
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "lost");
    EXPECT_FALSE(fs::exists(logFile()));
    EXPECT_EQ(systemLog().size(), 1u);
    fs::create_directories(otherFolder());
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "kept");
    EXPECT_EQ(readFile(logFile()), std::string(kLinePrefix) + "D - Sys - kept\n");
}

// Unlike the previous test, a file is already open when the folder vanishes. The second case
// removes a parent folder, so the whole path has to be built again before logging to the file
// resumes.
TEST_F(VLFileLogTest, FoldersRemovedWhileTheFileIsOpenSkipTheFileUntilTheyExistAgain) {
    const struct {
        const char* name;
        std::string removed;
    } cases[] = {
        {"its own folder", otherFolder()},
        {"the caches folder", pf::Home::caches()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts with an empty folder. Otherwise the "kept" line of the round before
        // would still be in the file.
        fs::remove_all(otherFolder());
        fs::create_directories(otherFolder());
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "open");
        fs::remove_all(c.removed);
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "lost");
        EXPECT_FALSE(fs::exists(logFile()));
        fs::create_directories(otherFolder());
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "kept");
        EXPECT_EQ(readFile(logFile()), std::string(kLinePrefix) + "D - Sys - kept\n");
    }
}

TEST_F(VLFileLogTest, AnOpenFileStartsAnewWhenItsLinesReachTheLimit) {
    // The file stays open across lines; what others append counts towards the size too.
    const std::string line = std::string(kLinePrefix) + "D - Sys - step\n";
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "step");
    // Leaves room for exactly three lines: the one already written, the next one, and the one that
    // reaches the limit. With a 63-byte line, 63 + (limit - 189) + 63 gives limit - 63, the size
    // expected below. The following line then lands exactly on the limit.
    std::size_t fill = static_cast<std::size_t>(kVLLogFileSizeLimit) - 3 * line.size();
    std::ofstream(logFile(), std::ios::binary | std::ios::app) << std::string(fill, 'x');
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "step");
    EXPECT_EQ(static_cast<long>(fs::file_size(logFile())), kVLLogFileSizeLimit - static_cast<long>(line.size()));
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "step");
    EXPECT_EQ(readFile(logFile()), line) << "the line that reached the limit starts the new file";
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "step");
    EXPECT_EQ(readFile(logFile()), line + line);
}

// A sensitive word alone does not trigger redaction. It needs a colon or equals sign that gives it
// a value.
TEST_F(VLFileLogTest, TextWithoutColonOrEqualsIsLoggedAsItStands) {
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "password token secret Authorization");
    EXPECT_EQ(readFile(logFile()), std::string(kLinePrefix) + "D - Sys - password token secret Authorization\n");
    EXPECT_EQ(systemLog(), std::vector<std::string>{"password token secret Authorization"});
}

// Pins the boundary to the byte. The line is 73 bytes, so for a target of 1048575 the file is
// first filled with 1048502 bytes and stays as it is; one byte more reaches 1048576 and starts a
// new file. The third case passes the limit without hitting it exactly.
TEST_F(VLFileLogTest, TheLineThatReachesTheLimitStartsANewFile) {
    const std::string line = std::string(kLinePrefix) + "D - Sys - the last straw\n";
    const struct {
        long sizeAfterLine;
        bool rotates;
    } cases[] = {{1048575, false}, {1048576, true}, {1048581, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeAfterLine);
        fs::remove(logFile());
        std::string earlier(static_cast<std::size_t>(c.sizeAfterLine) - line.size(), 'x');
        std::ofstream(logFile(), std::ios::binary) << earlier;
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "the last straw");
        std::string content = readFile(logFile());
        if (c.rotates) {
            EXPECT_EQ(content, line) << "the new file holds only the line that filled the old one";
        } else {
            EXPECT_EQ(static_cast<long>(content.size()), c.sizeAfterLine);
            EXPECT_EQ(content.substr(earlier.size()), line);
        }
        std::vector<std::string> names;
        // Listing the folder shows that the old content is discarded and not renamed to a second
        // file.
        for (const auto& entry : fs::directory_iterator(otherFolder())) names.push_back(entry.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"Media_App.txt"}) << "no second generation of files";
    }
}

// Eight writers log 600 lines each, 4800 in total. At no more than 76 bytes a line this stays
// under 365 KB, far below the 1048576 bytes at which the file starts anew, so every line must
// still be there at the end.
TEST_F(VLFileLogTest, ConcurrentWritersNeverInterleaveLines) {
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 600;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int n = 0; n < kLinesEach; ++n) VLFileLog(VLLogLevelDebug, VLLogContextNet, "writer %d line %d", t, n);
        });
    }
    for (auto& thread : threads) thread.join();

    std::set<std::pair<int, int>> seen;
    for (const std::string& line : linesOf(readFile(logFile()))) {
        ASSERT_EQ(line.rfind(kLinePrefix, 0), 0u) << line;
        std::string rest = line.substr(std::string(kLinePrefix).size());
        int writer = -1;
        int number = -1;
        char tail = 0;
        // The extra %c detects trailing text: a clean line converts two values, while anything
        // after the number would make it three. The comparison that follows also catches
        // differences that sscanf tolerates, such as extra spaces.
        ASSERT_EQ(std::sscanf(rest.c_str(), "D - Net - writer %d line %d%c", &writer, &number, &tail), 2) << line;
        EXPECT_EQ(rest, "D - Net - writer " + std::to_string(writer) + " line " + std::to_string(number)) << line;
        // Inserting a pair that is already present returns false, so duplicates fail here.
        // Together with the final count this proves that each line arrived exactly once.
        EXPECT_TRUE(seen.emplace(writer, number).second) << line;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLinesEach));
}

// The count of surviving lines depends on thread timing, so the test checks their form instead.
// The writer number has one digit, which gives every line the same length: 48 + 12 + 4000 = 4060
// bytes without the newline. A torn or merged line would break that.
TEST_F(VLFileLogTest, RotationUnderContentionKeepsEveryLineWhole) {
    const std::string padding(4000, 'p');
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < 150; ++n) VLFileLog(VLLogLevelDebug, VLLogContextSys, "%d %@", t, padding);
        });
    }
    for (auto& thread : threads) thread.join();
    // 600 lines of about 4 KB fill the file twice: what is left are whole lines.
    std::string content = readFile(logFile());
    ASSERT_FALSE(content.empty());
    EXPECT_LT(static_cast<long>(content.size()), kVLLogFileSizeLimit);
    for (const std::string& line : linesOf(content)) {
        EXPECT_EQ(line.rfind(kLinePrefix, 0), 0u);
        EXPECT_EQ(line.size(), std::string(kLinePrefix).size() + std::string("D - Sys - 0 ").size() + padding.size());
    }
}

// The secrets arrive as format arguments, one inside a URL and one inside a dictionary, so
// redaction has to cover the finished message. The last check makes sure that the rest of the URL
// stays readable.
TEST_F(VLFileLogTest, SecretsNeverReachALogLine) {
    VLFileLog(VLLogLevelDebug, VLLogContextWebS, "Request %@ with headers %@",
              "http://192.168.0.1/changepwd.psp?password=hunter2&format=json",
              pf::Dictionary{{"Authorization", "Basic dXNlcjpodW50ZXIy"}});
    std::string file = readFile(logFile());
    auto system = systemLog();
    auto crash = pf::CrashReporter::recentLines();
    ASSERT_EQ(system.size(), 1u);
    ASSERT_EQ(crash.size(), 1u);
    for (const std::string& text : {file, system[0], crash[0]}) {
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
        EXPECT_EQ(text.find("dXNlcjpodW50ZXIy"), std::string::npos) << text;
        EXPECT_NE(text.find("changepwd.psp?password=<redacted>&format=json"), std::string::npos) << text;
    }
}

// SECRET-A stands behind an escaped quote, so ending the value at the first quote character would
// leak it. The two positive checks guard against redacting too much: "spinner" contains "pin" but
// is an ordinary name.
TEST_F(VLFileLogTest, EscapedQuotesAndDeviceSecretNamesNeverReachALogLine) {
    VLFileLog(VLLogLevelDebug, VLLogContextWebS, "Join reply %@ form %@",
              R"({"ssid":"home","wpaKey":"tail\"SECRET-A","pin":"SECRET-B","spinner":"shown"})",
              "psk=SECRET-C&passcode=SECRET-D&networkKey=SECRET-E&encryptionKey=SECRET-F&wifiKey=SECRET-G");
    std::string file = readFile(logFile());
    auto system = systemLog();
    auto crash = pf::CrashReporter::recentLines();
    ASSERT_EQ(system.size(), 1u);
    ASSERT_EQ(crash.size(), 1u);
    for (const std::string& text : {file, system[0], crash[0]}) {
        EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
        EXPECT_NE(text.find(R"("ssid":"home")"), std::string::npos) << text;
        EXPECT_NE(text.find(R"("spinner":"shown")"), std::string::npos) << text;
    }
}

TEST_F(VLFileLogTest, ALineQuotingAHugeReplyIsCutInEveryDestinationAndSaysItsLength) {
    const std::string reply(1 << 20, 'r');
    VLFileLogFrom("VLGetSongsAPI", "requestFailed", VLLogLevelDebug, VLLogContextWebS, "failed with %@", reply);
    const std::string file = readFile(logFile());
    const auto system = systemLog();
    const auto crash = pf::CrashReporter::recentLines();
    ASSERT_EQ(system.size(), 1u);
    ASSERT_EQ(crash.size(), 1u);
    const std::string prefix = "[App 2.15, FW NC] - VLGetSongsAPI(requestFailed) - failed with ";
    // The stated length is that of the uncut message, caller's prefix included but without date,
    // level or context. Here that is 63 + 1048576 = 1048639 bytes.
    const std::string length = "\u2026 " + std::to_string(prefix.size() + reply.size()) + " bytes";
    for (const std::string& text : {file, system[0], crash[0]}) {
        // The allowance of 200 covers what is added around the cut message, such as the date
        // fields, the crash reporter's function text and the length note.
        EXPECT_LT(text.size(), kVLLogLineLimit + 200);
        EXPECT_NE(text.find(prefix + "rrrr"), std::string::npos);
        EXPECT_NE(text.find(length), std::string::npos) << text.substr(text.size() - 40);
    }
}

// The limit counts bytes, not characters. "abcéx" is 6 bytes, and a cut at 4 would split the é, so
// it falls back to "abc"; "abéx" can be cut at 4 because the é ends there. The note gives the
// original byte count and comes on top of the limit.
TEST(VLLogExcerpt, KeepsWhatFitsAndCutsTheRestOnACharacterBoundary) {
    const std::string e = "\u00e9";  // two bytes
    const struct {
        std::string text;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {"", 4, ""},
        {"abcd", 4, "abcd"},
        {"abcde", 4, "abcd\u2026 5 bytes"},
        {"abc" + e, 5, "abc" + e},
        {"abc" + e + "x", 4, "abc\u2026 6 bytes"},
        {"ab" + e + "x", 4, "ab" + e + "\u2026 5 bytes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VLLogExcerpt(c.text, c.limit), c.expected) << c.text << " " << c.limit;
    }
    // Without a second argument the limit is kVLLogQuoteLimit, and one byte more is enough to
    // trigger the cut.
    EXPECT_EQ(VLLogExcerpt(std::string(kVLLogQuoteLimit + 1, 'q')),
              std::string(kVLLogQuoteLimit, 'q') + "\u2026 " + std::to_string(kVLLogQuoteLimit + 1) + " bytes");
}

TEST_F(VLFileLogTest, CallersPrefixNamesVersionFirmwareClassAndMethod) {
    // With no firmware source set, the revision reads NC.
    EXPECT_EQ(VLLogMessageWithPrefix("VLCacheManager", "flushAllCache", "done"),
              "[App 2.15, FW NC] - VLCacheManager(flushAllCache) - done");
    VLSetLogFirmwareRevisionSource([] { return std::string("3.0.0.102-7"); });
    VLFileLogFrom("VLCacheManager", "flushAllCache", VLLogLevelError, VLLogContextSys, "Error creating cache: %@",
                  "disk full");
    // Neither SetUp nor TearDown resets the source, so it is cleared here. Otherwise other tests
    // that expect "FW NC" would depend on the order in which they run.
    VLSetLogFirmwareRevisionSource(nullptr);
    EXPECT_EQ(readFile(logFile()), std::string(kLinePrefix) +
                                       "E - Sys - [App 2.15, FW 3.0.0.102-7] - VLCacheManager(flushAllCache) - "
                                       "Error creating cache: disk full\n");
}

// The whole file is compared, so this also proves that a language change writes a single line.
TEST_F(VLFileLogTest, ALanguageChangeIsLoggedWithoutThePrefix) {
    setVLLanguage(languageForCode("fr"));
    EXPECT_EQ(readFile(logFile()), std::string(kLinePrefix) + "D - ShowC - Changed Language: fr\n");
}

}  // namespace
