#include "app/remoteaccess/KespApplication.h"

#include "platform/foundation/Home.h"
#include "platform/system/SystemLog.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

/// The system log's lines while alive.
struct SystemLogLines {
    SystemLogLines() {
        pf::SystemLog::setSink([this](std::string_view line) {
            std::lock_guard<std::mutex> l(mutex);
            lines.emplace_back(line);
        });
    }
    ~SystemLogLines() { pf::SystemLog::setSink(nullptr); }
    std::vector<std::string> with(const std::string& needle) {
        std::lock_guard<std::mutex> l(mutex);
        std::vector<std::string> found;
        for (const auto& line : lines)
            if (line.find(needle) != std::string::npos) found.push_back(line);
        return found;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

class KespApplicationTest : public pftest::HomeTest {};

}  // namespace

TEST_F(KespApplicationTest, StartReturnsWithTheLibraryApplicationOnItsOwnThread) {
    auto app = KespApplication::create();
    EXPECT_EQ(app->application(), nullptr);
    app->start();
    ASSERT_NE(app->application(), nullptr);
    EXPECT_EQ(Kesp::Application::instance(), app->application());
    Kesp::Thread* main = Kesp::Application::MainApplicationThread();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->isCurrentThread());  // the library's main thread is the new one
    const auto args = Kesp::Application::Arguments();
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], pf::Home::documents() + "/remoteLogging");
    // The system thread name, cut to the system's 15 characters.
    bool named = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        named = named || name == "Kesp Applicatio";
    }
    EXPECT_TRUE(named);
    app->start();  // a second start is a no-op
    app->stop();
    EXPECT_FALSE(app->isRunning());
    EXPECT_EQ(app->application(), nullptr);
    EXPECT_EQ(Kesp::Application::instance(), nullptr);
}

TEST_F(KespApplicationTest, OnlyLibraryWarningsReachTheAppLogWithTheirTag) {
    SystemLogLines log;
    auto app = KespApplication::create();
    app->start();
    Kesp::Logger::Warning("AutoConnect", "trying relay");
    Kesp::Logger::Error("AutoConnect", "an error line");
    Kesp::Logger::Message("AutoConnect", "a message line");
    const auto lines = log.with("[Client SDK]");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[Client SDK] AutoConnect trying relay"), std::string::npos) << lines[0];
    app->stop();
}
