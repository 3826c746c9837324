#include "relay/core/tqPlatformAbstractionLayer/AsyncPtrQueue.h"

namespace Kesp {

AsyncPtrQueue::~AsyncPtrQueue() {
    while (head_ != nullptr) {
        Node* n = head_;
        head_ = n->next;
        delete n;
    }
}

void AsyncPtrQueue::put(void* item) {
    Node* n = new Node{item, nullptr};
    cond_.lock();
    const bool wasEmpty = head_ == nullptr;
    if (tail_ != nullptr) {
        tail_->next = n;
    } else {
        head_ = n;
    }
    tail_ = n;
    if (wasEmpty) cond_.broadcast();
    cond_.unlock();
}

void* AsyncPtrQueue::tryTake() {
    cond_.lock();
    Node* n = head_;
    if (n != nullptr) {
        head_ = n->next;
        if (head_ == nullptr) tail_ = nullptr;
    }
    cond_.unlock();
    if (n == nullptr) return nullptr;
    void* item = n->item;
    delete n;
    return item;
}

bool AsyncPtrQueue::isEmpty() {
    cond_.lock();
    const bool empty = head_ == nullptr;
    cond_.unlock();
    return empty;
}

std::vector<void*> AsyncPtrQueue::takeMatching(const std::function<bool(void*)>& match) {
    std::vector<void*> taken;
    cond_.lock();
    Node** link = &head_;
    Node* last = nullptr;
    while (*link != nullptr) {
        Node* n = *link;
        if (match(n->item)) {
            *link = n->next;
            taken.push_back(n->item);
            delete n;
        } else {
            last = n;
            link = &n->next;
        }
    }
    tail_ = last;
    cond_.unlock();
    return taken;
}

size_t AsyncPtrQueue::countMatching(const std::function<bool(void*)>& match) {
    size_t count = 0;
    cond_.lock();
    for (Node* n = head_; n != nullptr; n = n->next) {
        if (match(n->item)) ++count;
    }
    cond_.unlock();
    return count;
}

}  // namespace Kesp
