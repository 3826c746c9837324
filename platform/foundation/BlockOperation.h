#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/Operation.h"

namespace pf {

/// An operation that runs one or more blocks, one after the other in the
/// order they were added, on the thread that runs the operation.
class BlockOperation : public Operation {
public:
    explicit BlockOperation(std::function<void()> block = {});
    static std::shared_ptr<BlockOperation> blockOperationWithBlock(std::function<void()> block);

    /// Adds a block; ignored once the operation has started or finished.
    void addExecutionBlock(std::function<void()> block);
    std::vector<std::function<void()>> executionBlocks() const;

    void main() override;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> blocks_;
};

}  // namespace pf
