// Bodies from photo-library assets, copied in pieces so that a video of any
// size does not sit in memory.

#include <vector>

#include "app/http/RQEHTTPRequest.h"

namespace {
constexpr std::size_t kAssetChunk = 262144;
}  // namespace

void RQEHTTPRequest::appendPostDataFromAssetRepresentation(const pf::AssetRepresentationPtr& asset) {
    std::lock_guard lock(cancelledLock_);
    setupPostBody();
    if (!asset || asset->size() <= 0) return;
    std::vector<std::uint8_t> buffer(kAssetChunk);
    long long offset = 0;
    do {
        pf::ErrorPtr error;
        std::size_t copied = asset->getBytes(buffer.data(), offset, buffer.size(), &error);
        if (copied == 0) {
            if (!error) return;
            // A shortened body is never sent as if it were whole.
            pf::Dictionary info{{pf::kLocalizedDescriptionKey, std::string("Failed to read the asset")}};
            if (error) info.set(pf::kUnderlyingErrorKey, error);
            failWithError(pf::Error::create(RQEHTTPRequestErrorDomain, RQEErrorCodeFileManagement, std::move(info)));
            return;
        }
        offset += static_cast<long long>(copied);
        appendPostData(pf::Data(buffer.begin(), buffer.begin() + static_cast<long>(copied)));
    } while (offset < asset->size());
}
