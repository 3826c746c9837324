// The seam's slot: an implementation replaced or removed is destroyed once
// the slot is unlocked, so that its destructor may itself ask the provider.

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
