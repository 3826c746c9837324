/*
 * Checks the error observer of the system log, a listener beside the sink that is handed error
 * lines and nothing less severe. The fixture installs a sink and an observer that each fill a
 * vector of its own, and the tests log lines and compare the two. Sink, observer and level belong
 * to the whole process, so the fixture undoes its changes after each test.
 */
#include "platform/system/SystemLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SystemLogErrorObserverTest : public ::testing::Test {
protected:
    void SetUp() override {
        level_ = pf::SystemLog::level();
        pf::SystemLog::setSink([this](std::string_view line) { sunk_.emplace_back(line); });
        // Setting an observer hands back the one it replaces, which is kept for TearDown.
        previous_ = pf::SystemLog::setErrorObserver([this](std::string_view line) { heard_.emplace_back(line); });
    }
    // Both lambdas hold this, so they must be out of the log before the fixture is destroyed.
    void TearDown() override {
        pf::SystemLog::setErrorObserver(previous_);
        pf::SystemLog::setSink(nullptr);
        pf::SystemLog::setLevel(level_);
    }

    pf::LogLevel level_ = pf::LogLevel::warning;
    pf::SystemLog::Sink previous_;
    std::vector<std::string> sunk_;
    std::vector<std::string> heard_;
};

TEST_F(SystemLogErrorObserverTest, HearsErrorLinesOnlyWhateverTheConsoleLevelAndSink) {
    struct Case {
        pf::LogLevel console;
        pf::LogLevel line;
        bool heard;
    };
    // The first three rows change only the console level and the error is still heard. The last
    // three keep the console at debug, where it would show each line, and none is heard: the level
    // of the line alone decides.
    const Case cases[] = {
        {pf::LogLevel::warning, pf::LogLevel::error, true}, {pf::LogLevel::error, pf::LogLevel::error, true},
        {pf::LogLevel::debug, pf::LogLevel::error, true},   {pf::LogLevel::debug, pf::LogLevel::warning, false},
        {pf::LogLevel::debug, pf::LogLevel::info, false},   {pf::LogLevel::debug, pf::LogLevel::debug, false},
    };
    for (const Case& c : cases) {
        // Both vectors are emptied so that each case is compared with its own line only.
        heard_.clear();
        sunk_.clear();
        pf::SystemLog::setLevel(c.console);
        const std::string line = std::string("a line at ") + pf::SystemLog::nameOf(c.line);
        pf::SystemLog::log(c.line, line);
        SCOPED_TRACE(line + " with the console at " + pf::SystemLog::nameOf(c.console));
        EXPECT_EQ(heard_, c.heard ? std::vector<std::string>{line} : std::vector<std::string>{});
        // The sink still takes the line: the observer only listens.
        EXPECT_EQ(sunk_, std::vector<std::string>{line});
    }
}

TEST_F(SystemLogErrorObserverTest, AReplacedObserverIsAnsweredAndHearsNoMore) {
    std::vector<std::string> second;
    pf::SystemLog::Sink replaced =
        pf::SystemLog::setErrorObserver([&second](std::string_view line) { second.emplace_back(line); });
    // This is the observer set in SetUp, so it must not be empty; calling an empty one below would
    // throw.
    ASSERT_TRUE(replaced);
    pf::SystemLog::log(pf::LogLevel::error, "after the change");
    EXPECT_TRUE(heard_.empty());
    EXPECT_EQ(second, std::vector<std::string>{"after the change"});

    // The one answered is the first, still working; an empty observer silences both.
    replaced("through the answer");
    EXPECT_EQ(heard_, std::vector<std::string>{"through the answer"});
    // It also drops the observer that refers to the local vector before that vector goes out of
    // scope.
    pf::SystemLog::setErrorObserver(nullptr);
    pf::SystemLog::log(pf::LogLevel::error, "unheard");
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(heard_.size(), 1u);
}

}  // namespace
