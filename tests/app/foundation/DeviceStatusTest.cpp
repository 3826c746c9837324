/*
 * Checks how a label is coloured from a remote device's answer, and how a rectangle of a given
 * shape is fitted into another. The label tests start a fetch, which puts a question to
 * FakeDevice, and then answer it from a background thread while the main loop runs. Holding
 * answers back lets a test deliver them late, out of order, or after the label has gone. The
 * fitting test is a plain table of inputs and expected frames.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/foundation/UILabel+DeviceStatus.h"
#include "app/foundation/VLMathUtilities.h"
#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"

namespace {

/// A remote device whose answers the test gives, each on a thread of its own.
class FakeDevice : public VLDeviceActivity {
public:
    void isActiveWithCompletionBlock(std::function<void(bool)> completion) override {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(completion));
    }
    std::size_t questions() {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }
    /// Answers question `index` from a background thread and waits, running the main loop, until it was handled.
    void answer(std::size_t index, bool active) {
        std::function<void(bool)> completion;
        {
            std::lock_guard lock(mutex_);
            // Copied under the lock but called after its release, so a completion that asks the
            // device again would not deadlock on the mutex.
            completion = pending_.at(index);
        }
        std::atomic<bool> done{false};
        std::thread background([&] {
            completion(active);
            done = true;
        });
        // Real time only against a hang: a loaded machine can stall the thread for seconds.
        EXPECT_TRUE(pf::test::runUntil([&] { return done.load(); }, 60));
        background.join();
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void(bool)>> pending_;
};

// Compares by value, and a null on either side counts as different, so a label without a colour
// fails the check.
bool sameColour(const pf::ColorPtr& a, const pf::ColorPtr& b) {
    return a && b && a->isEqual(*b);
}

const pf::ColorPtr kRed = pf::Color::colorWithRed(220 / 255.0, 31 / 255.0, 46 / 255.0, 1);
const pf::ColorPtr kGray = pf::Color::colorWithRed(176 / 255.0, 176 / 255.0, 176 / 255.0, 1);

// Failure outranks activity: a failed device is red whatever it answers. Otherwise active gives
// dark gray and inactive the lighter gray.
TEST(DeviceStatusLabel, ColourByFailureAndActivity) {
    const struct {
        bool failed;
        bool active;
        pf::ColorPtr colour;
    } cases[] = {
        {true, true, kRed},
        {true, false, kRed},
        {false, true, pf::Color::darkGrayColor()},
        {false, false, kGray},
    };
    for (const auto& c : cases) {
        auto label = pf::Label::create();
        auto device = std::make_shared<FakeDevice>();
        setLabelColorAccordintToDeviceStatus(label, device, c.failed);
        ASSERT_EQ(device->questions(), 1u) << "asked at once, on the calling thread";
        ASSERT_TRUE(currentStatusFetch(label));
        device->answer(0, c.active);
        EXPECT_TRUE(sameColour(label->textColor(), c.colour)) << c.failed << c.active;
    }
}

TEST(DeviceStatusLabel, AnAnswerToAReplacedOrCancelledFetchIsDropped) {
    auto label = pf::Label::create();
    auto device = std::make_shared<FakeDevice>();
    setLabelColorAccordintToDeviceStatus(label, device, false);
    auto first = currentStatusFetch(label);
    setLabelColorAccordintToDeviceStatus(label, device, false);  // the row is reused for another device
    EXPECT_TRUE(first->isCancelled());
    // The newer question is answered first. Were the stale answer to the first one accepted
    // afterwards, it would turn the label from dark gray to kGray.
    device->answer(1, true);
    device->answer(0, false);
    EXPECT_TRUE(sameColour(label->textColor(), pf::Color::darkGrayColor()));

    auto before = label->textColor();
    // Passing failed = true would make the label red if the answer still counted, so an unchanged
    // colour object proves that cancelling worked.
    setLabelColorAccordintToDeviceStatus(label, device, true);
    cancelCurrentStatusFetch(label);
    EXPECT_EQ(currentStatusFetch(label), nullptr);
    device->answer(2, true);
    EXPECT_EQ(label->textColor(), before);
}

TEST(DeviceStatusLabel, AGoneLabelIsLeftAlone) {
    auto label = pf::Label::create();
    auto device = std::make_shared<FakeDevice>();
    setLabelColorAccordintToDeviceStatus(label, device, false);
    ASSERT_EQ(device->questions(), 1u);
    // The pending question does not keep the row's label alive.
    std::weak_ptr<pf::Label> gone = label;
    label.reset();
    // Expiring right at the reset shows that neither the fetch nor the stored completion holds a
    // strong reference.
    EXPECT_TRUE(gone.expired());
    device->answer(0, true);  // nothing to colour, nothing fails
    EXPECT_TRUE(gone.expired());
}

// The ratio is height over width. For {10, 20, 200, 200} and 0.5 the height becomes 200 * 0.5 =
// 100, and half of the 100 left over moves y from 20 to 70. A zero, negative or NaN ratio returns
// the rectangle unchanged.
TEST(AspectFit, CentresTheLargestRectangleOfTheShape) {
    const struct {
        pf::Rect rect;
        double ratio;
        pf::Rect fitted;
    } cases[] = {
        {{0, 0, 200, 100}, 1, {50, 0, 100, 100}},
        {{0, 0, 100, 200}, 1, {0, 50, 100, 100}},
        {{10, 20, 200, 200}, 0.5, {10, 70, 200, 100}},
        {{10, 20, 200, 100}, 0.5, {10, 20, 200, 100}},
        {{0, 0, 200, 100}, 0, {0, 0, 200, 100}},
        {{0, 0, 200, 100}, -1, {0, 0, 200, 100}},
        {{0, 0, 200, 100}, std::numeric_limits<double>::quiet_NaN(), {0, 0, 200, 100}},
    };
    for (const auto& c : cases) {
        pf::Rect got = aspectFitFrameFromRect(c.rect, c.ratio);
        EXPECT_EQ(got.origin, c.fitted.origin) << c.ratio;
        EXPECT_EQ(got.size, c.fitted.size) << c.ratio;
    }
}

}  // namespace
