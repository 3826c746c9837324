#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/Fixtures.h"

namespace pftest {

/// A fresh application home for one test, removed afterwards.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

/// A test fixture that gives each test its own home.
class HomeTest : public ::testing::Test {
protected:
    TempHome home_;
};

}  // namespace pftest
