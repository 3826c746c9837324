// A required service that nothing installed is reported by its name and
// answers null, which the caller handles: never a crash, never silent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/foundation/VLServiceProvider.h"

namespace {

class VLProbeService {
public:
    virtual ~VLProbeService() = default;
    virtual long answer() const = 0;
};

class VLProbeServiceImpl final : public VLProbeService {
public:
    long answer() const override { return 42; }
};

using VLProbeServiceProvider = VLServiceProvider<VLProbeService>;

class ServiceProviderTest : public ::testing::Test {
protected:
    void TearDown() override { VLProbeServiceProvider::setCurrent(nullptr); }
};

TEST_F(ServiceProviderTest, AnEmptyRequiredServiceIsReportedByNameAndAnswersNull) {
    std::vector<std::string> reported;
    auto previous = VLSetMissingServiceHandler([&reported](const std::string& name) { reported.push_back(name); });
    const auto missing = VLProbeServiceProvider::required();
    VLSetMissingServiceHandler(previous);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(reported, std::vector<std::string>{"(anonymous namespace)::VLProbeService"});
}

TEST_F(ServiceProviderTest, AnInstalledServiceAnswersWithoutAReportAndAnOptionalOneIsNeverReported) {
    std::vector<std::string> reported;
    auto previous = VLSetMissingServiceHandler([&reported](const std::string& name) { reported.push_back(name); });
    EXPECT_EQ(VLProbeServiceProvider::current(), nullptr);
    VLProbeServiceProvider::setCurrent(std::make_shared<VLProbeServiceImpl>());
    const auto installed = VLProbeServiceProvider::required();
    VLSetMissingServiceHandler(previous);
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->answer(), 42);
    EXPECT_TRUE(reported.empty());
}

}  // namespace
