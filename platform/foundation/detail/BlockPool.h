#pragma once

// Fixed-size blocks for objects made and dropped by the thousand, such as
// timers and delayed performs: a freed block goes on the freeing thread's
// list and the next object of that size made there reuses it, so a busy loop
// neither calls the heap nor makes it grow and shrink. Lists are per thread
// (no lock); a block freed on another thread than the one that made it simply
// joins that thread's list. Each list keeps at most kKeptBytes; past that,
// and after the thread's list is gone, blocks go back to the heap.

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PF_BLOCK_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PF_BLOCK_POOL_ASAN 1
#endif
#endif
#if defined(PF_BLOCK_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace pf::detail {

template <std::size_t Size>
class BlockPool {
public:
    static constexpr std::size_t kBlock = (Size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    /// What one thread's list keeps at most: the steady traffic of a loop, not a burst's peak.
    static constexpr std::size_t kKeptBytes = std::size_t{1} << 20;

    static void* allocate() {
        List& list = list_;
        if (Node* node = list.head) {
            unpoison(node);
            list.head = node->next;
            --list.count;
            return node;
        }
        return ::operator new(kBlock);
    }

    static void deallocate(void* p) noexcept {
        List& list = list_;
        if (list.closed || (list.count + 1) * kBlock > kKeptBytes) {
            ::operator delete(p);
            return;
        }
        if (!list.reaperArmed) {
            list.reaperArmed = true;
            // Constructed on first use, so it empties the list when the thread ends.
            Reaper* reaper = &reaper_;
            asm volatile("" : : "r"(reaper));
        }
        auto* node = static_cast<Node*>(p);
        node->next = list.head;
        list.head = node;
        ++list.count;
        poison(node);
    }

private:
    struct Node {
        Node* next;
    };
    static_assert(kBlock >= sizeof(Node));

    // Trivially destructible, so it stays usable while the thread's other
    // objects are destroyed; the reaper empties and closes it.
    struct List {
        Node* head = nullptr;
        std::size_t count = 0;
        bool closed = false;
        bool reaperArmed = false;
    };
    struct Reaper {
        Reaper() = default;
        ~Reaper() {
            List& list = list_;
            list.closed = true;
            while (Node* node = list.head) {
                unpoison(node);
                list.head = node->next;
                ::operator delete(node);
            }
            list.count = 0;
        }
    };

    static void poison([[maybe_unused]] Node* node) {
#if defined(PF_BLOCK_POOL_ASAN)
        // A pooled block is freed memory to the sanitizer, except the link.
        ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(node) + sizeof(Node), kBlock - sizeof(Node));
#endif
    }
    static void unpoison([[maybe_unused]] Node* node) {
#if defined(PF_BLOCK_POOL_ASAN)
        ASAN_UNPOISON_MEMORY_REGION(node, kBlock);
#endif
    }

    static inline thread_local List list_;
    static inline thread_local Reaper reaper_;
};

/// An allocator over BlockPool for allocate_shared: single objects come from
/// the pool of their size, arrays from the heap.
template <typename T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <typename U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n == 1 && alignof(T) <= alignof(std::max_align_t)) {
            return static_cast<T*>(BlockPool<sizeof(T)>::allocate());
        }
        return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{alignof(T)}));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n == 1 && alignof(T) <= alignof(std::max_align_t)) {
            BlockPool<sizeof(T)>::deallocate(p);
            return;
        }
        ::operator delete (p, std::align_val_t{alignof(T)});
    }
    template <typename U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace pf::detail
