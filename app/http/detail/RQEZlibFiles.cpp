/*
 * Pumps a source through a caller-supplied chunk processor into a destination file, holding at
 * most one kZlibFileChunk read at a time. processFile hands over no stream, so processStream opens
 * the named file itself; with a stream, the name serves only the messages. Once both streams are
 * open, every way out closes them and calls `close`, whose own error can still fail a run that
 * went well.
 */
#include "app/http/detail/RQEZlibFiles.h"

#include <vector>

#include "app/http/RQEConstants.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/OutputStream.h"

namespace rqe::detail {

namespace {

pf::ErrorPtr fileError(std::string description, pf::ErrorPtr underlying = nullptr) {
    pf::Dictionary info{{pf::kLocalizedDescriptionKey, std::move(description)}};
    if (underlying) info.set(pf::kUnderlyingErrorKey, underlying);
    return pf::Error::create(RQEHTTPRequestErrorDomain, RQEErrorCodeCompression, std::move(info));
}

}  // namespace

bool processFile(const char* kind, const std::string& sourcePath, const std::string& destinationPath,
                 pf::ErrorPtr* error, const ChunkProcessor& process, const std::function<bool()>& ready,
                 const std::function<pf::ErrorPtr()>& close, bool finishes) {
    return processStream(kind, sourcePath, nullptr, destinationPath, error, process, ready, close, finishes);
}

bool processStream(const char* kind, const std::string& sourceName, pf::InputStreamPtr input,
                   const std::string& destinationPath, pf::ErrorPtr* error, const ChunkProcessor& process,
                   const std::function<bool()>& ready, const std::function<pf::ErrorPtr()>& close, bool finishes) {
    // Callers may pass no error pointer; they then learn of the failure from the false alone.
    auto fail = [&](pf::ErrorPtr e) {
        if (error) *error = std::move(e);
        return false;
    };
    auto files = pf::FileManager::defaultManager();
    if (!files->createFileAtPath(destinationPath, pf::Data{}, {})) {
        return fail(fileError(
            pf::format("%s of %@ failed because we were to create a file at %@", kind, sourceName, destinationPath)));
    }
    // Without a stream of its own, the source is the file of that name.
    if (!input) {
        if (!files->fileExistsAtPath(sourceName)) {
            return fail(fileError(pf::format("%s of %@ failed the file does not exist", kind, sourceName)));
        }
        input = pf::InputStream::inputStreamWithFileAtPath(sourceName);
    }
    auto output = pf::OutputStream::outputStreamToFileAtPath(destinationPath, false);
    input->open();
    output->open();
    std::vector<std::uint8_t> buffer(kZlibFileChunk);
    bool finished = false;
    // The error passed in is built before the streams close, so streamError is still read from an
    // open stream. The result of `close` is dropped here, to keep the first failure as the one
    // reported.
    auto stop = [&](pf::ErrorPtr e) {
        input->close();
        output->close();
        (void)close();
        return fail(std::move(e));
    };
    bool writeFailed = false;
    // The processor may answer a failed write with an error of its own. The flag is therefore
    // looked at before that error, so that the message names the destination.
    const ByteSink write = [&](const std::uint8_t* bytes, std::size_t n) {
        if (n == 0) return true;
        writeFailed = output->write(bytes, n) < 0;
        return !writeFailed;
    };
    auto writeError = [&] {
        return fileError(
            pf::format("%s of %@ failed because we were unable to write to the destination data file at %@", kind,
                       sourceName, destinationPath),
            output->streamError());
    };
    while (ready()) {
        long n = input->read(buffer.data(), buffer.size());
        if (n < 0) {
            return stop(fileError(pf::format("%s of %@ failed because we were unable to read from the source data file",
                                             kind, sourceName),
                                  input->streamError()));
        }
        if (n == 0) break;
        // With `finishes`, 300000 bytes read as 262144 and then 37856: the second read is short
        // and carries the finish flag.
        bool last = finishes && static_cast<std::size_t>(n) < buffer.size();
        auto e = process(buffer.data(), static_cast<std::size_t>(n), last, write);
        if (writeFailed) return stop(writeError());
        if (e) return stop(e);
        finished = finished || last;
        if (last) break;
    }
    // A source of exactly 524288 bytes gives two full reads and then 0, so no chunk was marked
    // last. An empty call then carries the finish flag, as it does for an empty source.
    if (finishes && !finished && ready()) {
        auto e = process(nullptr, 0, true, write);
        if (writeFailed) return stop(writeError());
        if (e) return stop(e);
    }
    input->close();
    output->close();
    if (auto e = close()) return fail(e);
    return true;
}

}  // namespace rqe::detail
