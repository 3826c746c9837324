/*
 * Serves an asset's bytes through size() and getBytes(), and builds a screen-sized picture from
 * these two calls alone. The in-memory asset can be told to report other sizes or to fail from an
 * offset, and it logs what each copy returned.
 */
#include "platform/media/AssetRepresentation.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/ImageSource.h"
#include "platform/ui/Screen.h"

namespace pf {

std::shared_ptr<Image> AssetRepresentation::fullScreenImage() {
    const long long total = size();
    if (total <= 0) return nullptr;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(total));
    ErrorPtr error;
    const std::size_t read = getBytes(bytes.data(), 0, bytes.size(), &error);
    // A short read is refused too: if size() said 100 and 80 bytes came, no picture is made from
    // the partial data.
    if (error || read != bytes.size()) return nullptr;
    auto source = ImageSource::createWithData(std::move(bytes));
    if (!source || source->count() == 0) return nullptr;
    const Rect screen = Screen::mainScreen()->nativeBounds();
    return source->createThumbnailAtIndex(0, std::max(screen.width(), screen.height()), true);
}

MemoryAssetRepresentation::MemoryAssetRepresentation(Data bytes) : bytes_(std::move(bytes)) {}

long long MemoryAssetRepresentation::size() const {
    // Each call uses up one queued size, so even a call made just to look shifts what the next
    // caller gets.
    if (!reportedSizes_.empty()) {
        long long next = reportedSizes_.front();
        reportedSizes_.erase(reportedSizes_.begin());
        return next;
    }
    return static_cast<long long>(bytes_.size());
}

void MemoryAssetRepresentation::setReportedSizes(std::vector<long long> sizes) {
    reportedSizes_ = std::move(sizes);
}

std::size_t MemoryAssetRepresentation::getBytes(std::uint8_t* buffer, long long offset, std::size_t length,
                                                ErrorPtr* error) {
    std::size_t copied = 0;
    if (offset >= 0 && static_cast<std::size_t>(offset) < bytes_.size() &&
        !(failureOffset_ && offset >= *failureOffset_)) {
        // With 10 bytes held, a request for 4 at offset 8 copies 2.
        copied = std::min(length, bytes_.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, bytes_.data() + offset, copied);
    }
    copyLengths_.push_back(copied);
    if (copied == 0 && error) {
        *error = Error::withDescription("AssetRepresentationErrorDomain", 1, "The asset could not be read");
    }
    return copied;
}

}  // namespace pf
