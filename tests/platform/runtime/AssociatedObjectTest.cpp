#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Observable.h"

namespace {

class Thing : public pf::Observable {};

TEST(AssociatedObject, IsHeldUntilReplacedDetachedOrTheOwnerGoes) {
    auto owner = std::make_shared<Thing>();
    auto first = std::make_shared<pf::Object>();
    std::weak_ptr<pf::Object> watch = first;
    owner->setAssociatedObject("list", first);
    first.reset();
    EXPECT_EQ(owner->associatedObject("list"), watch.lock());
    EXPECT_EQ(owner->associatedObject("other"), nullptr);

    auto second = std::make_shared<pf::Object>();
    owner->setAssociatedObject("list", second);
    EXPECT_TRUE(watch.expired()) << "a replaced value is released";
    EXPECT_EQ(owner->associatedObject("list"), second);

    owner->setAssociatedObject("list", nullptr);
    EXPECT_EQ(owner->associatedObject("list"), nullptr);

    std::weak_ptr<pf::Object> kept = second;
    owner->setAssociatedObject("again", second);
    second.reset();
    owner.reset();
    EXPECT_TRUE(kept.expired()) << "released with the owner";
}

}  // namespace
