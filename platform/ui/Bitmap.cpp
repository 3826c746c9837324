#include "platform/ui/Bitmap.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace pf {
namespace {

// A photo's bitmap (a 12-megapixel one is 48 MiB) gets a mapping of its own
// in 2 MiB pages: the heap maps a block that large afresh each time, and its
// decoder took a fault per 4 KiB page, a quarter of the time the decode itself
// takes. Smaller ones stay on the heap, which hands freed blocks out again
// without faults. Under AddressSanitizer the heap keeps every size, so
// overruns are still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kOwnMappingBytes = SIZE_MAX;
#else
constexpr std::size_t kOwnMappingBytes = 32u << 20;
#endif
constexpr std::size_t kLargePage = 2u << 20;

// Zeroed pages, the range aligned to a large page; null when none can be had.
std::uint8_t* mapLarge(std::size_t mapped) {
    void* area = ::mmap(nullptr, mapped + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + kLargePage - 1) & ~(kLargePage - 1);
    if (aligned > start) ::munmap(area, aligned - start);
    const std::uintptr_t end = start + mapped + kLargePage;
    if (end > aligned + mapped) ::munmap(reinterpret_cast<void*>(aligned + mapped), end - (aligned + mapped));
    ::madvise(reinterpret_cast<void*>(aligned), mapped, MADV_HUGEPAGE);  // a hint: small pages still work
    return reinterpret_cast<std::uint8_t*>(aligned);
}

}  // namespace

std::shared_ptr<Bitmap> Bitmap::make(long width, long height, bool zeroed) {
    if (width <= 0 || height <= 0) return nullptr;
    if (static_cast<long long>(width) * height > kBitmapMaxPixelCount) return nullptr;
    std::shared_ptr<Bitmap> bitmap(new Bitmap);
    bitmap->width_ = width;
    bitmap->height_ = height;
    bitmap->stride_ = width * 4;
    const std::size_t bytes = static_cast<std::size_t>(bitmap->stride_) * static_cast<std::size_t>(height);
    if (bytes >= kOwnMappingBytes) {
        const std::size_t mapped = (bytes + kLargePage - 1) & ~(kLargePage - 1);
        bitmap->data_ = std::unique_ptr<std::uint8_t, Free>(mapLarge(mapped), Free{mapped});
    } else {
        // calloc: large blocks come zeroed from the system, untouched until drawn into.
        bitmap->data_.reset(static_cast<std::uint8_t*>(zeroed ? std::calloc(bytes, 1) : std::malloc(bytes)));
    }
    if (!bitmap->data_) return nullptr;
    return bitmap;
}

std::shared_ptr<Bitmap> Bitmap::create(long width, long height) {
    return make(width, height, true);
}

std::shared_ptr<Bitmap> Bitmap::createForOverwrite(long width, long height) {
    return make(width, height, false);
}

void Bitmap::Free::operator()(std::uint8_t* p) const {
    if (mapped != 0) {
        ::munmap(p, mapped);
    } else {
        std::free(p);
    }
}

std::shared_ptr<Bitmap> Bitmap::copy() const {
    // Every byte is written, the rows' padding too: nothing to clear first (a screen's frame a time).
    auto out = createForOverwrite(width_, height_);
    if (!out) return nullptr;
    std::memcpy(out->data(), data(), static_cast<std::size_t>(stride_) * static_cast<std::size_t>(height_));
    out->opaque_ = opaque_;
    out->bitmapInfo_ = bitmapInfo_;
    out->bitsPerComponent_ = bitsPerComponent_;
    return out;
}

}  // namespace pf
