/*
 * Checks view animations, layer animations and transactions against a clock that moves only when a
 * test advances it. Changing a view sets its values at once, while the animation is kept on the
 * layer under a key until its time is over. Completions and delegate calls are recorded with their
 * result or time, and the tests step to just before and just after the expected moment.
 * Interrupted and replaced animations must report too, as not finished.
 */
#include <gtest/gtest.h>

#include <optional>

#include "UITestFixture.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"

using namespace pf;

namespace {

class AnimationTest : public pftest::UITest {};

// Notes the clock at each call. std::to_string prints six decimals, so the expected lines can be
// compared as exact text.
struct Recorder : AnimationDelegate {
    pftest::Log log;
    void animationDidStart(const std::shared_ptr<Animation>&) override {
        log("start at " + std::to_string(UIRuntime::now()));
    }
    void animationDidStop(const std::shared_ptr<Animation>&, bool finished) override {
        log(std::string(finished ? "finished" : "stopped") + " at " + std::to_string(UIRuntime::now()));
    }
};

}  // namespace

TEST_F(AnimationTest, ViewAnimationSetsValuesAtOnceAndCompletesOnTheClock) {
    auto view = View::create(Rect(0, 0, 100, 100));
    // Empty until the completion has run, which keeps no report yet apart from a report of false.
    std::optional<bool> finished;
    View::animateWithDuration(
        0.3,
        [&] {
            view->setAlpha(0);
            view->setCenter({200, 200});
        },
        [&](bool f) { finished = f; });
    // The model has its end values at once; a tap now sees the view where it is going.
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->center(), (Point{200, 200}));
    // The keys are the layer's names for what changed: alpha runs as opacity and center as
    // position.
    EXPECT_EQ(view->layer()->animationKeys(), (std::vector<std::string>{"opacity", "position"}));
    // The two steps reach 0.29 and then 0.31, on either side of the duration of 0.3.
    UIRuntime::advance(0.29);
    EXPECT_FALSE(finished);
    UIRuntime::advance(0.02);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(*finished);
    EXPECT_TRUE(view->layer()->animationKeys().empty());
}

TEST_F(AnimationTest, DelayAndRemovalAreHonoured) {
    auto view = View::create(Rect(0, 0, 100, 100));
    std::optional<bool> finished;
    View::animateWithDuration(
        0.2, 0.5, kViewAnimationOptionCurveLinear, [&] { view->setAlpha(0.5); }, [&](bool f) { finished = f; });
    UIRuntime::advance(0.6);
    EXPECT_FALSE(finished);  // started at 0.5, runs until 0.7
    auto opacity = view->layer()->animationForKey("opacity");
    ASSERT_TRUE(opacity);
    auto basic = std::dynamic_pointer_cast<BasicAnimation>(opacity);
    // valueAt counts from the start of the animation, without the delay. After 0.1 of 0.2 seconds,
    // alpha is halfway from 1 to 0.5, which is 0.75.
    EXPECT_NEAR(std::get<double>(basic->valueAt(0.1)), 0.75, 1e-9);  // halfway, linear
    UITestDriver::interruptAnimations(view);
    EXPECT_FALSE(finished);  // the report comes on the run loop, not inside the call
    UIRuntime::runUntilIdle();
    ASSERT_TRUE(finished);
    // The animation was cut short, so the completion gets false; it is still called.
    EXPECT_FALSE(*finished);
}

TEST_F(AnimationTest, AViewThatGoesAwayMidAnimationStillCompletes) {
    // Declared outside the block because the completion writes to it after the view is gone.
    std::optional<bool> finished;
    {
        auto view = View::create(Rect(0, 0, 100, 100));
        View::animateWithDuration(
            1, [&] { view->setAlpha(0); }, [&](bool f) { finished = f; });
    }
    // The clock is not advanced by the full second: losing the view ends the animation early, and
    // that is reported as not finished.
    UITestDriver::runUntilIdle();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(*finished);
}

TEST_F(AnimationTest, ImmediateTimingCompletesOnTheNextTurn) {
    // In this mode a duration of 5 seconds costs no clock time.
    UIRuntime::setAnimationTiming(UIRuntime::AnimationTiming::Immediate);
    auto view = View::create(Rect(0, 0, 100, 100));
    pftest::Log log;
    View::animateWithDuration(
        5, [&] { view->setFrame(Rect(0, 0, 10, 10)); }, [&](bool f) { log(f ? "finished" : "stopped"); });
    // This line must come first in the log: even an immediate completion waits for the run loop
    // and does not run inside the call.
    log("returned");
    EXPECT_EQ(view->frame(), Rect(0, 0, 10, 10));
    UIRuntime::runUntilIdle();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"returned", "finished"}));
}

TEST_F(AnimationTest, ChangesThatAnimateNothingStillComplete) {
    auto view = View::create(Rect(0, 0, 100, 100));
    pftest::Log log;
    // Alpha is 1 already, so there is nothing to animate, but the caller still gets its
    // completion.
    View::animateWithDuration(
        1, [&] { view->setAlpha(1); }, [&](bool) { log("same value"); });
    // Animations are switched off for the whole block, including the animated call inside it.
    View::performWithoutAnimation([&] {
        View::animateWithDuration(
            1, [&] { view->setAlpha(0.2); }, [&](bool) { log("without animation"); });
    });
    EXPECT_TRUE(view->layer()->animationKeys().empty());
    UIRuntime::runUntilIdle();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"same value", "without animation"}));
}

TEST_F(AnimationTest, LayerAnimationTimingWithRepeatAndAutoreverse) {
    auto layer = Layer::layer();
    auto recorder = std::make_shared<Recorder>();
    auto pulse = BasicAnimation::animationWithKeyPath("opacity");
    pulse->setFromValue(0.0);
    pulse->setToValue(1.0);
    pulse->setDuration(0.15);
    pulse->setAutoreverses(true);
    pulse->setRepeatCount(2);
    pulse->setTimingFunction(kMediaTimingFunctionLinear);
    pulse->setDelegate(recorder);
    // One pass takes 0.15, there and back 0.3, and two repeats 0.6.
    EXPECT_NEAR(pulse->activeDuration(), 0.6, 1e-12);
    EXPECT_NEAR(pulse->progressAt(0.075), 0.5, 1e-9);
    // At 0.225 the way back has run for 0.075 of its 0.15, so progress is down to a half again. At
    // 0.3 the first round is over and progress is 0.
    EXPECT_NEAR(pulse->progressAt(0.225), 0.5, 1e-9);  // on the way back
    EXPECT_NEAR(pulse->progressAt(0.3), 0.0, 1e-9);
    layer->addAnimation(pulse, "flickrAnimation");
    EXPECT_EQ(layer->opacity(), 1);  // the layer's own value does not change
    UIRuntime::advance(0.59);
    EXPECT_EQ(recorder->log.lines, (std::vector<std::string>{"start at 0.000000"}));
    UIRuntime::advance(0.02);
    // The end is reported with its own time of 0.6, although the clock was moved past it to 0.61.
    EXPECT_EQ(recorder->log.lines, (std::vector<std::string>{"start at 0.000000", "finished at 0.600000"}));
    // An animation leaves its layer at the end unless told otherwise; the next test turns that
    // off.
    EXPECT_EQ(layer->animationForKey("flickrAnimation"), nullptr);
}

TEST_F(AnimationTest, AddingUnderAKeyReplacesTheOldOne) {
    auto layer = Layer::layer();
    auto first = std::make_shared<Recorder>();
    auto second = std::make_shared<Recorder>();
    auto a = BasicAnimation::animationWithKeyPath("opacity");
    a->setDuration(1);
    a->setDelegate(first);
    layer->addAnimation(a, "flickrAnimation");
    UIRuntime::advance(0.5);
    auto b = BasicAnimation::animationWithKeyPath("opacity");
    b->setDuration(1);
    b->setDelegate(second);
    // Together with the fill mode below, this keeps the animation on the layer and at its last
    // value after its time is over.
    b->setRemovedOnCompletion(false);
    b->setFillMode(kFillModeForwards);
    // Using the same key stops the first animation at 0.5, and its delegate hears of it. The
    // second runs from 0.5 to 1.5, while the clock goes on to 2.5.
    layer->addAnimation(b, "flickrAnimation");
    UIRuntime::advance(2);
    EXPECT_EQ(first->log.lines, (std::vector<std::string>{"start at 0.000000", "stopped at 0.500000"}));
    EXPECT_EQ(second->log.lines, (std::vector<std::string>{"start at 0.500000", "finished at 1.500000"}));
    // Kept after the end, holding its end value.
    auto kept = std::dynamic_pointer_cast<BasicAnimation>(layer->animationForKey("flickrAnimation"));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->hasStopped());
    // Five seconds is far past the duration of 1, and progress stays at 1 instead of growing.
    EXPECT_EQ(kept->progressAt(5), 1);
}

TEST_F(AnimationTest, TransactionCompletesAfterItsAnimations) {
    auto layer = Layer::layer();
    pftest::Log log;
    Transaction::begin();
    // The block is set inside the transaction, before the animation it is to wait for is added.
    Transaction::setCompletionBlock([&] { log("done at " + std::to_string(UIRuntime::now())); });
    auto a = BasicAnimation::animationWithKeyPath("position.y");
    a->setDuration(0.4);
    layer->addAnimation(a, "move");
    Transaction::commit();
    UIRuntime::advance(0.3);
    EXPECT_TRUE(log.lines.empty());
    UIRuntime::advance(0.2);
    // The clock stands at 0.5, but the block ran at 0.4, when the animation ended.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"done at 0.400000"}));
}

TEST_F(AnimationTest, OldStyleAnimationsReportTheirIdentifierAndContext) {
    auto view = View::create(Rect(0, 0, 100, 100));
    pftest::Log log;
    // What is set and changed from here to commitAnimations belongs to one animation. The
    // identifier and context are handed back to the stop handler.
    View::beginAnimations("HIDE", Value("ctx"));
    View::setAnimationDuration(0.4);
    View::setAnimationDidStopHandler([&](const std::string& id, bool finished, const Value& context) {
        log(id + (finished ? " finished " : " stopped ") + context.stringValue());
    });
    // The duration and handler are set before this change, so that it runs with them.
    view->setAlpha(0);
    View::commitAnimations();
    // The steps reach 0.39 and then 0.41, around the duration of 0.4.
    UIRuntime::advance(0.39);
    EXPECT_TRUE(log.lines.empty());
    UIRuntime::advance(0.02);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"HIDE finished ctx"}));
}
