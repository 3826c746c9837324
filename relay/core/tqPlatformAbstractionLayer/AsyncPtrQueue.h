#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Cond.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace Kesp {

/// A locked FIFO of pointers (the pointed-to data is not owned).
class AsyncPtrQueue {
public:
    AsyncPtrQueue() = default;
    /// Frees the remaining nodes, not what they point to.
    ~AsyncPtrQueue();
    AsyncPtrQueue(const AsyncPtrQueue&) = delete;
    AsyncPtrQueue& operator=(const AsyncPtrQueue&) = delete;

    /// Appends; broadcasts the condition when the queue was empty.
    void put(void* item);
    /// The head, removed, or null when empty.
    void* tryTake();
    bool isEmpty();

    /// Removes every item matching the predicate, in queue order; the others keep their order.
    std::vector<void*> takeMatching(const std::function<bool(void*)>& match);
    size_t countMatching(const std::function<bool(void*)>& match);

private:
    struct Node {
        void* item;
        Node* next;
    };
    Cond cond_;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
};

}  // namespace Kesp
