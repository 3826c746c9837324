#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"

namespace pftest {

/// A fresh UI kit for each test, animations on the kit's manual clock.
class UITest : public ::testing::Test {
protected:
    void SetUp() override { pf::UITestDriver::reset(); }
    void TearDown() override { pf::UITestDriver::reset(); }
};

/// Collects what happened, in order.
struct Log {
    std::vector<std::string> lines;
    void operator()(std::string s) { lines.push_back(std::move(s)); }
    void clear() { lines.clear(); }
};

}  // namespace pftest
