// Linked into every test program of the application: a required service
// that a test leaves empty fails the test that asked for it, by name.

#include <gtest/gtest.h>

#include "app/foundation/VLServiceProvider.h"

namespace {

class MissingServiceFailure final : public ::testing::Environment {
public:
    void SetUp() override {
        VLSetMissingServiceHandler(
            [](const std::string& name) { ADD_FAILURE() << "required service " << name << " is not installed"; });
    }
    void TearDown() override { VLSetMissingServiceHandler(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const missingServiceFailure =
    ::testing::AddGlobalTestEnvironment(new MissingServiceFailure);

}  // namespace
