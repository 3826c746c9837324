/*
 * Keeps a list of callables behind a mutex and runs them in turn from main, which works on a copy
 * so that no lock is held while a block runs.
 */
#include "platform/foundation/BlockOperation.h"

#include <utility>

namespace pf {

BlockOperation::BlockOperation(std::function<void()> block) {
    // Empty functions are dropped here and in addExecutionBlock, because calling one in main would
    // throw.
    if (block) blocks_.push_back(std::move(block));
}

std::shared_ptr<BlockOperation> BlockOperation::blockOperationWithBlock(std::function<void()> block) {
    return std::make_shared<BlockOperation>(std::move(block));
}

void BlockOperation::addExecutionBlock(std::function<void()> block) {
    if (!block || isExecuting() || isFinished()) return;
    std::lock_guard lock(mutex_);
    blocks_.push_back(std::move(block));
}

std::vector<std::function<void()>> BlockOperation::executionBlocks() const {
    std::lock_guard lock(mutex_);
    return blocks_;
}

void BlockOperation::main() {
    for (auto& block : executionBlocks()) block();
}

}  // namespace pf
