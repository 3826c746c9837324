/*
 * Turns a file's bytes held in memory into a multipart body file on disk and reports its URL and
 * boundary through a block. Creation only stores the inputs; the work happens when the operation
 * runs, where the path is chosen first, then preamble, bytes and epilogue are written in that
 * order. The block receives a null file if a write failed, and isn't called when the operation was
 * cancelled before it began.
 */
#include "app/transfers/VLMultipartFileCreator.h"

#include <filesystem>

#include "app/core/VLCacheManager.h"
#include "platform/foundation/OutputStream.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/UUID.h"

std::shared_ptr<VLMultipartFileCreator> VLMultipartFileCreator::create(pf::Data data,
                                                                       const std::vector<pf::Dictionary>& headers,
                                                                       CompletedBlock completedBlock) {
    auto creator = std::shared_ptr<VLMultipartFileCreator>(new VLMultipartFileCreator);
    creator->bodyData_ = std::move(data);
    // Only the first entry of each dictionary is read. A "file" entry stays a form field as well,
    // and with several of them the last one names the file part.
    for (const pf::Dictionary& header : headers) {
        if (header.empty()) continue;
        const auto& [key, value] = *header.begin();
        creator->headers_.push_back({key, value.stringValue()});
        if (key == "file") creator->fileName_ = value.stringValue();
    }
    creator->completedBlock_ = std::move(completedBlock);
    return creator;
}

void VLMultipartFileCreator::setupBody() {
    // Keeps the path stable once chosen, so a repeated call can't point away from a file already
    // written.
    if (filePath_) return;
    auto cache = VLCacheManager::sharedInstance();
    const std::string folder = cache ? cache->pathForAutoUploadTemporaryDirectory() : std::string();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    // The name itself never leaves the folder: only its last component is used.
    const std::string name = pf::UUID().UUIDString() + "_" + pf::lastPathComponent(fileName_);
    filePath_ = pf::URL::fileURLWithPath(pf::stringByAppendingPathComponent(folder, name));
}

void VLMultipartFileCreator::main() {
    if (isCancelled()) return;
    const std::string boundary = VLMultipartStringBoundary();
    setupBody();
    const std::string path = filePath_->path();
    auto out = pf::OutputStream::outputStreamToFileAtPath(path, false);
    bool written = false;
    if (out) {
        out->open();
        const std::optional<std::string> preamble =
            VLMultipartPreamble(headers_, boundary, pf::stringByAddingLegacyPercentEscapes(fileName_), true);
        pf::ErrorPtr error;
        // The chain stops at the first failure, so nothing is appended after a part that went
        // missing.
        written =
            preamble && out->streamStatus() != pf::StreamStatus::Error && VLMultipartAppend(*out, *preamble, &error) &&
            VLMultipartAppend(*out, std::string_view(reinterpret_cast<const char*>(bodyData_.data()), bodyData_.size()),
                              &error) &&
            VLMultipartAppend(*out, VLMultipartEpilogue(boundary), &error);
        out->close();
    }
    if (!written) {
        // A short body would be sent as if whole.
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    if (completedBlock_) completedBlock_(written ? filePath_ : nullptr, boundary, pf::kUTF8StringEncoding);
}
