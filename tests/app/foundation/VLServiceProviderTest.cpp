// The seam's slot: an implementation replaced or removed is destroyed once
// the slot is unlocked, so that its destructor may itself ask the provider.
// A required service that nothing installed is reported by its name and
// answers null, which the caller handles: never a crash, never silent.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/foundation/VLServiceProvider.h"

namespace {

class ProvidedThing {
public:
    virtual ~ProvidedThing() = default;
};
using ProvidedThingProvider = VLServiceProvider<ProvidedThing>;

/// Asks the provider from its destructor, as an object holding rows that ask for their services does.
class AskingThing : public ProvidedThing {
public:
    explicit AskingThing(std::shared_ptr<ProvidedThing>* seen) : seen_(seen) {}
    ~AskingThing() override { *seen_ = ProvidedThingProvider::current(); }

private:
    std::shared_ptr<ProvidedThing>* seen_;
};

TEST(VLServiceProviderTest, AReplacedImplementationMayAskTheProviderAsItGoes) {
    std::shared_ptr<ProvidedThing> seen;
    ProvidedThingProvider::setCurrent(std::make_shared<AskingThing>(&seen));
    auto next = std::make_shared<ProvidedThing>();
    ProvidedThingProvider::setCurrent(next);
    EXPECT_EQ(seen, next) << "the replaced one sees its successor";
    ProvidedThingProvider::setCurrent(std::make_shared<AskingThing>(&seen));
    ProvidedThingProvider::setCurrent(nullptr);
    EXPECT_EQ(seen, nullptr);
}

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
