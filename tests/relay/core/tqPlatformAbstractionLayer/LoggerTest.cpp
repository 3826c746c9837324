#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include "relay/support/KespTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using Kesp::Logger;
using kesptest::CapturingHandler;

namespace {
constexpr uint32_t kAll = 63;
const uint32_t kLevels[] = {1, 2, 4, 8, 16, 32};

void logAt(uint32_t level, const char* tag, const char* text) {
    switch (level) {
        case 1:
            Logger::Error(tag, "%s", text);
            break;
        case 2:
            Logger::Critical(tag, "%s", text);
            break;
        case 4:
            Logger::Warning(tag, "%s", text);
            break;
        case 8:
            Logger::Message(tag, "%s", text);
            break;
        case 16:
            Logger::Info(tag, "%s", text);
            break;
        default:
            Logger::Debug(tag, "%s", text);
            break;
    }
}
}  // namespace

TEST(Logger, RoutesByMaskHandlerMaskAndTagFilter) {
    struct Case {
        const char* filter;
        uint32_t handlerMask;
        int minimumLevel;  // -1 leaves the initial mask
        const char* tag;   // null: untagged line
        uint32_t level;
        bool delivered;
    };
    const Case cases[] = {
        {"*", kAll, -1, "Stream", 32, true},
        {"*", kAll, -1, nullptr, 1, true},
        {"Stream", kAll, -1, "Stream", 8, true},
        {"Stream", kAll, -1, "IStream", 8, false},
        {"Stream", kAll, -1, "stream", 8, false},
        {"Stream", kAll, -1, nullptr, 8, false},
        {"", kAll, -1, nullptr, 8, true},
        {"", kAll, -1, "Stream", 8, false},
        {"*", 4, -1, "PAL", 4, true},
        {"*", 4, -1, "PAL", 2, false},
        {"*", kAll, 4, "PAL", 4, true},
        {"*", kAll, 4, "PAL", 2, true},
        {"*", kAll, 4, "PAL", 1, true},
        {"*", kAll, 4, "PAL", 8, false},
        {"*", kAll, 4, "PAL", 16, false},
        {"*", kAll, 4, "PAL", 32, false},
        {"*", kAll, 5, "PAL", 4, true},
        {"*", kAll, 5, "PAL", 8, false},
        {"*", kAll, 32, "PAL", 32, true},
        {"*", kAll, 0, "PAL", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter=" << c.filter << " mask=" << c.handlerMask
                                        << " min=" << c.minimumLevel << " tag=" << (c.tag ? c.tag : "null")
                                        << " level=" << c.level);
        Logger::SetMinimumLogLevel(c.minimumLevel < 0 ? 32 : c.minimumLevel);
        CapturingHandler handler(c.filter, c.handlerMask);
        logAt(c.level, c.tag, "line");
        const auto lines = handler.lines();
        ASSERT_EQ(lines.size(), c.delivered ? 1u : 0u);
        if (c.delivered) {
            EXPECT_EQ(lines[0].level, c.level);
            EXPECT_EQ(lines[0].tag, c.tag ? c.tag : "<null>");
            EXPECT_EQ(lines[0].text, "line");
        }
    }
}

TEST(Logger, InitialMaskPassesEveryLevel) {
    EXPECT_EQ(Logger::logLevelMask(), kAll);
    CapturingHandler handler;
    for (uint32_t level : kLevels) logAt(level, "PAL", "x");
    ASSERT_EQ(handler.lines().size(), 6u);
}

TEST(Logger, MinimumLevelBuildsTheMask) {
    const std::pair<int, uint32_t> cases[] = {{0, 0}, {-1, 0}, {1, 1}, {4, 7}, {5, 7}, {31, 31}, {32, 63}, {63, 63}};
    for (auto [level, mask] : cases) {
        Logger::SetMinimumLogLevel(level);
        EXPECT_EQ(Logger::logLevelMask(), mask) << level;
    }
}

TEST(Logger, NewestHandlerFirstAndUninstallRemovesOne) {
    std::vector<std::string> order;
    struct Recorder : Kesp::LogHandler {
        Recorder(std::vector<std::string>* o, std::string n) : LogHandler("*", 63), out(o), name(std::move(n)) {}
        void logMessage(const char*, uint32_t, const char*) override { out->push_back(name); }
        std::vector<std::string>* out;
        std::string name;
    };
    Recorder first(&order, "first"), second(&order, "second"), never(&order, "never");
    Logger::InstallHandler(&first);
    Logger::InstallHandler(&second);
    Logger::UninstallHandler(&never);  // not installed: nothing happens
    Logger::Warning("PAL", "one");
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    Logger::UninstallHandler(&second);
    order.clear();
    Logger::Warning("PAL", "two");
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));
    Logger::UninstallHandler(&first);
    order.clear();
    Logger::Warning("PAL", "three");
    EXPECT_TRUE(order.empty());
}

TEST(Logger, LongTextIsCutTo1023Characters) {
    CapturingHandler handler;
    const std::string text(2000, 'a');
    Logger::Info("PAL", "%s", text.c_str());
    Logger::Info("PAL", "%s", std::string(1023, 'b').c_str());
    const auto lines = handler.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, std::string(1023, 'a'));
    EXPECT_EQ(lines[1].text, std::string(1023, 'b'));
}

TEST(Logger, FormatsArguments) {
    CapturingHandler handler;
    Logger::Error("Stream", "Sending Error from read %d to handler: %s", 104, "h");
    ASSERT_EQ(handler.lines().size(), 1u);
    EXPECT_EQ(handler.lines()[0].text, "Sending Error from read 104 to handler: h");
}

// A thread logs without pause while handlers come and go: once uninstalling
// returns no line is inside the handler, so it can be destroyed at once.
TEST(Logger, AHandlerUninstalledWhileAThreadLogsIsNoLongerCalledAndCanGo) {
    struct Counting : Kesp::LogHandler {
        Counting() : LogHandler("race", 63) {}
        void logMessage(const char*, uint32_t, const char* text) override {
            inside.fetch_add(1);
            {
                std::lock_guard<std::mutex> lock(mutex);
                last = text;
                ++calls;
            }
            seen.notify_all();
            inside.fetch_sub(1);
        }
        std::atomic<int> inside{0};
        std::mutex mutex;
        std::condition_variable seen;
        std::string last;
        int calls = 0;
    };
    std::atomic<bool> stop{false};
    std::thread logger([&] {
        for (int n = 0; !stop.load(); ++n) Logger::Warning("race", "line %d", n);
    });
    for (int round = 0; round < 100; ++round) {
        auto handler = std::make_unique<Counting>();
        Logger::InstallHandler(handler.get());
        {
            std::unique_lock<std::mutex> lock(handler->mutex);
            handler->seen.wait(lock, [&] { return handler->calls > 0; });
        }
        Logger::UninstallHandler(handler.get());
        ASSERT_EQ(handler->inside.load(), 0) << "round " << round;
        handler.reset();
    }
    stop.store(true);
    logger.join();
}
