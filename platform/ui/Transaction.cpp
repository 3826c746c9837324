/*
 * Keeps a stack of open transactions, whose top frame supplies the animation settings and the
 * completion group. begin pushes a frame and commit pops it and seals its group. The stack is
 * shared and has no lock.
 */
#include "platform/ui/Transaction.h"

#include <memory>
#include <vector>

#include "platform/ui/Animation.h"
#include "platform/ui/internal/CompletionGroup.h"

namespace pf {

namespace {

// A nested transaction starts from these defaults and inherits nothing from the one around it.
struct Frame {
    double duration = Animation::kDefaultDuration;
    bool disableActions = false;
    std::string timingFunction = kMediaTimingFunctionDefault;
    // The block may be set any time before commit; the group reads it from here.
    std::shared_ptr<std::function<void()>> completion = std::make_shared<std::function<void()>>();
    internal::CompletionGroupPtr group;
};

std::vector<Frame>& frames() {
    static std::vector<Frame> stack;
    return stack;
}

// Settings made with no transaction open persist in a fallback frame.
Frame& top() {
    static Frame outside;
    return frames().empty() ? outside : frames().back();
}

}  // namespace

namespace internal {

CompletionGroupPtr currentTransactionGroup() {
    return frames().empty() ? nullptr : frames().back().group;
}

}  // namespace internal

void Transaction::begin() {
    Frame f;
    f.group = std::make_shared<internal::CompletionGroup>([slot = f.completion](bool) {
        if (auto block = std::move(*slot)) block();
    });
    frames().push_back(std::move(f));
}

void Transaction::commit() {
    if (frames().empty()) return;
    // The group is copied out because popping destroys the frame. Sealing comes after the pop, so
    // code run by it no longer sees this transaction as current.
    auto group = frames().back().group;
    frames().pop_back();
    group->seal();
}

double Transaction::animationDuration() {
    return top().duration;
}
void Transaction::setAnimationDuration(double duration) {
    top().duration = duration;
}
bool Transaction::disableActions() {
    return top().disableActions;
}
void Transaction::setDisableActions(bool disable) {
    top().disableActions = disable;
}
// The reference points into the top frame and does not outlive its commit.
const std::string& Transaction::animationTimingFunction() {
    return top().timingFunction;
}
void Transaction::setAnimationTimingFunction(std::string name) {
    top().timingFunction = std::move(name);
}
void Transaction::setCompletionBlock(std::function<void()> block) {
    *top().completion = std::move(block);
}

}  // namespace pf
