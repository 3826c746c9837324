/*
 * Uploads one local file to the device as a multipart request and reports its state and progress
 * to observers and a delegate. Starting fills in the source's size and thumbnail, may first ask
 * the device whether it holds the file already, then sends a body streamed from the file; the
 * session callbacks collect the answer and decide the outcome. Every outcome goes through end,
 * which takes effect once. State, progress and the ended flag are atomics, while the task,
 * session, body stream, kept delegate and answer are guarded by mutex_, which is released before
 * the delegate is called.
 */
#include "app/transfers/VLUploadOperation.h"

#include <filesystem>
#include <utility>

#include "app/foundation/NSError_Additions.h"
#include "app/foundation/NSJSONSerialization+Additions.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLUtils.h"
#include "app/transfers/VLOperationsProvider.h"
#include "app/transfers/VLUploadExistence.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEZRVAuthenticationInfo.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/StringSearch.h"
#include "platform/foundation/TypeDatabase.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/Image.h"

namespace {

// An image at most this large gets a drawn thumbnail; larger ones a placeholder.
constexpr std::uint64_t kVLUploadThumbnailSourceLimit = 0x13FFFFF;
constexpr long kVLUploadThumbnailSide = 150;

std::mutex& vlUploadFreeSpaceMutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<std::uint64_t()>& vlUploadFreeSpaceReader() {
    static std::function<std::uint64_t()> reader;
    return reader;
}

// A size that cannot be read comes back as 0, which is treated as unknown further on: no existence
// check is made and no thumbnail is drawn.
std::uint64_t vlUploadFileSize(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

pf::ImagePtr vlUploadDrawnThumbnail(const std::string& path) {
    auto image = pf::Image::imageWithContentsOfFile(path);
    if (!image) return nullptr;
    auto space = pf::ColorSpace::createDeviceRGB();
    const pf::BitmapInfo info =
        static_cast<pf::BitmapInfo>(pf::ImageAlphaInfo::PremultipliedFirst) | pf::kBitmapByteOrder32Little;
    auto context = pf::BitmapContext::create(kVLUploadThumbnailSide, kVLUploadThumbnailSide, 8, 0, space, info);
    if (!context) return nullptr;
    // Stretched, as the rows of the import list show it.
    context->drawImage(
        *image,
        pf::Rect{{0, 0}, {static_cast<double>(kVLUploadThumbnailSide), static_cast<double>(kVLUploadThumbnailSide)}});
    return pf::BitmapContext::makeImageAndRelease(std::move(context));
}

}  // namespace

std::shared_ptr<VLUploadOperation> VLUploadOperation::create() {
    return std::shared_ptr<VLUploadOperation>(new VLUploadOperation);
}

VLUploadOperation::~VLUploadOperation() = default;

std::shared_ptr<VLUploadOperation> VLUploadOperation::self() {
    return std::static_pointer_cast<VLUploadOperation>(shared_from_this());
}

void VLUploadOperation::setFreeDiskSpaceReader(std::function<std::uint64_t()> reader) {
    std::lock_guard lock(vlUploadFreeSpaceMutex());
    vlUploadFreeSpaceReader() = std::move(reader);
}

// The reader is copied out and called after the lock is released, so a slow reader blocks nobody
// and one that sets another reader does not deadlock.
std::uint64_t VLUploadOperation::freeDiskSpace() {
    std::function<std::uint64_t()> reader;
    {
        std::lock_guard lock(vlUploadFreeSpaceMutex());
        reader = vlUploadFreeSpaceReader();
    }
    return reader ? reader() : VLUtils::getFreeDiskSpace();
}

pf::URLSessionUploadTaskPtr VLUploadOperation::uploadTask() const {
    std::lock_guard lock(mutex_);
    return uploadTask_;
}

pf::Value VLUploadOperation::valueForKey(const std::string& key) const {
    if (key == kVLUploadStateKey) return pf::Value(static_cast<long long>(uploadState_.load()));
    if (key == kVLOperationProgressKey) return pf::Value(progress_.load());
    return pf::Operation::valueForKey(key);
}

void VLUploadOperation::updateUploadState(long state) {
    willChangeValueForKey(kVLUploadStateKey);
    uploadState_.store(state);
    didChangeValueForKey(kVLUploadStateKey);
}

void VLUploadOperation::updateExecuting(bool executing) {
    setExecuting(executing);
}

void VLUploadOperation::updateFinished(bool finished) {
    setFinished(finished);
}

// Composing the body makes up the first fifth of the whole: 50 percent gives 0.1 and 100 percent
// gives 0.2. The value stored is a fraction from 0 to 1.
double VLUploadOperation::updateProgressForMultipartPercent(double percent) {
    willChangeValueForKey(kVLOperationProgressKey);
    progress_.store(percent / 100.0 * 20.0 / 100.0);
    didChangeValueForKey(kVLOperationProgressKey);
    return progress_.load();
}

// The sending fills the remaining four fifths: 0 percent gives 0.2, 50 percent gives 0.6 and 100
// percent gives 1.
double VLUploadOperation::updateProgressForTransferPercent(double percent) {
    willChangeValueForKey(kVLOperationProgressKey);
    progress_.store((percent / 100.0 * 80.0 + 20.0) / 100.0);
    didChangeValueForKey(kVLOperationProgressKey);
    return progress_.load();
}

void VLUploadOperation::resetProgress() {
    willChangeValueForKey(kVLOperationProgressKey);
    progress_.store(0);
    didChangeValueForKey(kVLOperationProgressKey);
}

// The single way out of the operation. Cancel checks, the session's completion and failures before
// the send can race to get here; the first wins and the rest return at once, so the delegate hears
// of one outcome at most. Running out of space and a cancel noticed by handleCancelWithExitBlock
// pass tell as false and show only in the observed state.
void VLUploadOperation::end(long state, bool tell, const pf::ErrorPtr& error) {
    if (ended_.exchange(true)) return;
    std::weak_ptr<VLUploadOperationDelegate> kept;
    std::shared_ptr<pf::URLSession> session;
    {
        std::lock_guard lock(mutex_);
        // Before the send starts the public delegate is told; from then on it is the one kept at
        // that moment, whatever delegate has been set to since.
        kept = delegateKept_ ? uploadDelegate_ : delegate;
        uploadTask_.reset();
        bodyStream_.reset();  // its file closes with it
        session = std::move(uploadSession_);
    }
    // Let go of the session off its own delegate queue, which may be running this.
    if (session) pf::DispatchQueue::global().async([session = std::move(session)] {});
    resetProgress();
    updateUploadState(state);
    updateExecuting(false);
    updateFinished(true);
    if (!tell) return;
    auto told = kept.lock();
    if (!told) return;
    if (state == VLUploadStateFinished)
        told->uploadOperationDidFinish(*this);
    else
        told->uploadOperationDidFailWithError(*this, error);
}

// Returns true when the operation was cancelled and has been ended; the caller must then stop at
// once. The delegate is not told. The optional exit block runs last.
bool VLUploadOperation::handleCancelWithExitBlock(const std::function<void()>& exit) {
    if (!isCancelled()) return false;
    pf::URLSessionUploadTaskPtr task;
    {
        std::lock_guard lock(mutex_);
        task = uploadTask_;
    }
    if (task) task->cancel();
    end(VLUploadStateCancelled, false);
    if (exit) exit();
    return true;
}

void VLUploadOperation::start() {
    auto keep = self();  // the queue lets go once it is finished, maybe before this returns
    progress_.store(0);
    if (handleCancelWithExitBlock()) return;
    updateUploadState(VLUploadStateWaiting);
    updateExecuting(true);
    updateUploadState(VLUploadStateRunning);
    // Must come before the branch: both ways need the size, the HEAD request to compare it and the
    // body to state its length.
    updateSourceInfo();
    if (checkSimilarSize)
        startHEADRequest();
    else
        startComposingMultipartUploadFile();
}

// Sets the flag and stops a running task, but does not end the operation itself. That is left to
// the task's completion or to the next cancel check; a cancel that comes while the task is being
// made is caught right after it.
void VLUploadOperation::cancel() {
    // Cancelled first: the task's completion may run before this returns, and
    // the delegate tells a cancel from a failure by the flag.
    pf::Operation::cancel();
    pf::URLSessionUploadTaskPtr task;
    {
        std::lock_guard lock(mutex_);
        task = uploadTask_;
    }
    if (task) task->cancel();
}

void VLUploadOperation::updateSourceInfo() {
    if (!sourceFile) return;
    const std::string path = sourceFile->url.value_or("");
    if (sourceFile->size == 0) sourceFile->size = static_cast<long long>(vlUploadFileSize(path));
    if (sourceFile->thumbImage) return;
    const std::string extension = pf::pathExtension(path);
    const auto& types = pf::TypeDatabase::shared();
    const std::optional<std::string> type = types.identifierForExtension(extension);
    const auto size = static_cast<std::uint64_t>(sourceFile->size);
    if (type && types.conformsTo(*type, "public.image")) {
        // The limit is inclusive: a file of 20,971,519 bytes is drawn, one of 20,971,520 is not.
        // An unknown size is not drawn either, and a drawing that fails leaves thumbImage empty
        // for the next line to fill.
        if (size > 0 && size <= kVLUploadThumbnailSourceLimit) sourceFile->thumbImage = vlUploadDrawnThumbnail(path);
        if (!sourceFile->thumbImage) sourceFile->thumbImage = pf::Image::imageNamed("default-photo-nothumb-list");
    } else if (type && types.conformsTo(*type, "public.audio")) {
        sourceFile->thumbImage = pf::Image::imageNamed("default-music-sq");
    } else if (type && types.conformsTo(*type, "public.movie")) {
        sourceFile->thumbImage = pf::Image::imageNamed("default-video-sq");
    } else {
        sourceFile->thumbImage = pf::Image::imageNamed("default-document-list");
    }
}

std::string VLUploadOperation::uploadFileName() const {
    if (destinationFileName) return *destinationFileName;
    return sourceFile ? sourceFile->title : std::string();
}

// Asks for the headers of the file at its destination. A match ends the operation as finished with
// nothing sent, as when the source has 5000 bytes and the device answers 200 with a Content-Length
// of 5000. A 404 that comes as a plain response leads on to the upload, whereas an error or no
// response ends it as failed.
void VLUploadOperation::startHEADRequest() {
    const std::string name = uploadFileName();
    const auto size = sourceFile ? static_cast<std::uint64_t>(sourceFile->size) : 0;
    // Without a name or a known size nothing on the device can be the same file.
    if (name.empty() || size == 0) {
        if (!handleCancelWithExitBlock()) startComposingMultipartUploadFile();
        return;
    }
    const std::string fullPath = pf::stringByAppendingPathComponent(destinationPath, name);
    auto weak = std::weak_ptr<VLUploadOperation>(self());
    VLOperationsProvider::HEADRequestForFile(
        fullPath, destinationDeviceIP, authentication,
        [weak, name, fullPath, size](const pf::Data&, const pf::HTTPURLResponsePtr& response,
                                     const pf::ErrorPtr& error) {
            auto operation = weak.lock();
            if (!operation) return;
            if (error) return operation->end(VLUploadStateFailed, true, error);
            if (!response) return operation->end(VLUploadStateFailed, true, invalidResponseFormatError());
            if (VLDeviceHoldsFileOfSize(response->statusCode(), response->valueForHTTPHeaderField("Content-Length"),
                                        size)) {
                VLFileLog(VLLogLevelInfo, VLLogContextSys, "File %@ is already present at %@", name, fullPath);
                return operation->end(VLUploadStateFinished, true);
            }
            if (!operation->handleCancelWithExitBlock()) operation->startComposingMultipartUploadFile();
        });
}

void VLUploadOperation::startComposingMultipartUploadFile() {
    const auto size = sourceFile ? static_cast<std::uint64_t>(sourceFile->size) : 0;
    // A file exactly as large as the free space is refused too: 1000 bytes with 1000 free ends
    // here.
    if (size >= freeDiskSpace()) return end(VLUploadStateNotEnoughSpace, false);
    const std::string name = uploadFileName();
    // The name and the folder are decoded before they are encoded, so that one which arrives
    // encoded is not encoded twice: "a%20b" first becomes "a b", while encoding it directly would
    // turn its percent sign into "%25".
    const std::vector<VLMultipartField> fields{
        {"force_flag", "true"},
        {"file", encodedURLParameterString(decodedURLString(name))},
        {"url", encodedURLParameterString(decodedURLString(destinationPath))},
        {"enctype", "multipart/form-data"},
    };
    const std::string boundary = VLMultipartStringBoundary();
    const std::string sourcePath = sourceFile ? sourceFile->url.value_or("") : "";
    const std::string fileName = destinationFileName ? *destinationFileName : pf::lastPathComponent(sourcePath);
    const std::optional<std::string> preamble = VLMultipartPreamble(fields, boundary, fileName);
    if (!preamble) return end(VLUploadStateFailed, true, invalidTransferInfoError());
    const std::string epilogue = VLMultipartEpilogue(boundary);
    // A source that cannot be read fails here, before anything goes to the device.
    auto probe = VLMultipartBodyStream(std::string(), sourcePath, 0, std::string());
    probe->open();
    if (probe->streamStatus() == pf::StreamStatus::Error) return end(VLUploadStateFailed, true, probe->streamError());
    probe->close();

    // The body is read as it is sent, so its composing ends here: the first
    // phase of the progress is complete.
    const double composed = updateProgressForMultipartPercent(100);
    if (auto told = delegate.lock()) told->uploadOperationDidChangeProgress(*this, composed);
    if (handleCancelWithExitBlock()) return;

    {
        std::lock_guard lock(mutex_);
        uploadDelegate_ = delegate;
        delegateKept_ = true;
        answer_.clear();
        response_.reset();
        bodyStream_.reset();
    }
    std::weak_ptr<VLUploadOperation> weak = self();
    // A factory rather than a stream: each call builds the body from its beginning. The latest
    // stream is remembered so that didCompleteWithError can ask whether reading the source failed.
    // The operation is held weakly, and a stream is still returned when it is gone.
    auto body = [weak, preamble = *preamble, sourcePath, size, epilogue]() -> pf::InputStreamPtr {
        auto stream = VLMultipartBodyStream(preamble, sourcePath, size, epilogue);
        if (auto operation = weak.lock()) {
            std::lock_guard lock(operation->mutex_);
            operation->bodyStream_ = stream;
        }
        return stream;
    };
    pf::ErrorPtr invalid;
    std::shared_ptr<pf::URLSession> session;
    // The announced length has to equal what the stream yields: with a preamble of 300 bytes, a
    // file of 1000 and an epilogue of 50 it is 1350. The error block writes to a local by
    // reference, so it may run only during this call.
    auto task = VLOperationsProvider::uploadRequestWithStream(
        std::move(body), preamble->size() + size + epilogue.size(), destinationDeviceIP, destinationPath,
        authentication ? authentication->user() : std::nullopt,
        authentication ? authentication->password() : std::nullopt, boundary, self(),
        [&](const pf::ErrorPtr& e) { invalid = e; }, &session);
    if (!task) return end(VLUploadStateFailed, true, invalid ? invalid : invalidTransferInfoError());
    {
        std::lock_guard lock(mutex_);
        // The task may have completed already. Since end sets the flag before it takes the mutex,
        // either the flag is seen here and nothing is stored, or end comes after and clears what
        // was stored. Without the test a finished operation could hold on to its task and session.
        if (!ended_.load()) {
            uploadTask_ = task;
            uploadSession_ = session;
        }
    }
    // A cancel that came while the task was being made.
    if (isCancelled()) task->cancel();
}

void VLUploadOperation::didSendBodyData(pf::URLSession&, pf::URLSessionTask&, std::int64_t, std::int64_t totalSent,
                                        std::int64_t expectedToSend) {
    // Whole percents, rounded down: 1500 of 4000 bytes is 37, which becomes a progress of 0.496.
    // An unknown total, given as 0 or less, counts as 0 percent, so the progress stays at 0.2.
    const long long percent = expectedToSend > 0 ? totalSent * 100 / expectedToSend : 0;
    const double progress = updateProgressForTransferPercent(static_cast<double>(percent));
    std::shared_ptr<VLUploadOperationDelegate> told;
    {
        std::lock_guard lock(mutex_);
        told = uploadDelegate_.lock();
    }
    if (told) told->uploadOperationDidChangeProgress(*this, progress);
}

void VLUploadOperation::didReceiveResponse(pf::URLSession&, pf::URLSessionTask&,
                                           const pf::HTTPURLResponsePtr& response) {
    std::lock_guard lock(mutex_);
    response_ = response;
}

// The limit of 65,536 bytes is tested before a chunk is added, so the last chunk goes in whole and
// may carry the answer past it: 65,000 bytes held and 2,000 arriving make 67,000, and later chunks
// are dropped.
void VLUploadOperation::didReceiveData(pf::URLSession&, pf::URLSessionTask&, const pf::Data& data) {
    std::lock_guard lock(mutex_);
    // The device answers with a few bytes of JSON; anything far larger is no answer of its.
    if (answer_.size() < 64 * 1024) answer_.insert(answer_.end(), data.begin(), data.end());
}

void VLUploadOperation::didCompleteWithError(pf::URLSession&, pf::URLSessionTask&, const pf::ErrorPtr& error) {
    if (error) {
        pf::InputStreamPtr body;
        {
            std::lock_guard lock(mutex_);
            body = bodyStream_;
        }
        // The source failed under the send (it shrank, went or could not be
        // read): that, not the broken connection, is the cause to tell.
        if (!isCancelled() && body && body->streamStatus() == pf::StreamStatus::Error)
            return end(VLUploadStateFailed, true, invalidTransferInfoError());
        return end(VLUploadStateFailed, true, error);
    }
    pf::Data answer;
    {
        std::lock_guard lock(mutex_);
        answer = answer_;
    }
    const pf::Value reply = JSONObjectWithDataProtected(&answer, pf::kJSONReadingMutableContainers);
    const pf::Value& stat = reply["stat"];
    // The comparison ignores case, so "OK" and "ok" both count. A missing stat, one that is not a
    // string or any other word falls through to the failure below.
    if (stat.isString() && pf::isEqualIgnoringCase(*stat.string(), "ok")) return end(VLUploadStateFinished, true);
    end(VLUploadStateFailed, true, invalidResponseFormatError());
}
