// Heap settings for every program that allocates through mimalloc.
//
// Freed memory goes back to the system half a second after it fell unused
// instead of mimalloc's 25 ms: a burst of allocation that outlasts 25 ms (a
// page of a long listing, a batch built over 10,000 items) otherwise hands
// its own freed pages back while it runs and faults fresh ones in, which
// doubled the cost per item of the larger batch. The variable mimalloc reads
// itself still wins, for measuring.
#include <mimalloc.h>

#include <cstdlib>

namespace {

[[gnu::constructor]] void tuneHeap() {
    if (std::getenv("MIMALLOC_DECOMMIT_DELAY") == nullptr) mi_option_set(mi_option_decommit_delay, 500);
}

}  // namespace
