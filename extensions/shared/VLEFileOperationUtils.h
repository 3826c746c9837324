#pragma once

// The extensions' storage folder and the work done on it:
//
//   <storage>/DEVICES/<device id>/<device path>        files provided from a device
//   <storage>/TEMP/<device id>/<upload folder>/<name>  the multipart body of an upload
//
// A file provider's persistent identifier is a file's path below the storage
// folder. Device identifiers, device paths and folders come from devices,
// hosts and other processes: one holding a "." or ".." component, or an
// identifier that is empty or holds a "/", names no place in the storage and
// is refused before any file is touched. Empty components (doubled or
// leading slashes) are dropped.
//
// Copies into place and upload bodies are written under file coordination,
// since the document picker and the file provider share the storage. The
// queued operations run one at a time on the object's own queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/StringEncoding.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

class VLECopyItemOperationInfo;
class VLECreateUploadFileOperationInfo;
namespace pf {
class FileCoordinator;
class OperationQueue;
}  // namespace pf

class VLEFileOperationUtils : public pf::Object, public std::enable_shared_from_this<VLEFileOperationUtils> {
public:
    /// Bytes of the source read and written at a time while a body is built.
    static constexpr std::size_t kUploadFileChunkSize = 262144;
    /// Recorded files older than this are removed by the cleaning pass.
    static constexpr pf::TimeInterval kPersistedFileMaximumAge = 86400;

    /// (the placed copy or none, whether the copy worked, its error).
    using CopyCompletion = std::function<void(const pf::URLPtr& url, bool success, const pf::ErrorPtr& error)>;
    /// (the source, bytes of this chunk, bytes so far, the source's size).
    using ProgressHandler =
        std::function<void(const pf::URLPtr& source, std::int64_t chunk, std::int64_t copied, std::int64_t size)>;
    /// (whether the body was built, its file, its boundary, UTF-8 on success and 0 on failure).
    using BuildCompletion =
        std::function<void(bool success, const pf::URLPtr& uploadFile, const std::optional<std::string>& boundary,
                           pf::StringEncoding encoding)>;
    /// True when the build must stop.
    using CancelHandler = std::function<bool()>;
    /// A file's creation date, none when it has none.
    using CreationDateSource = std::function<std::optional<pf::Date>(const std::string& path)>;

    /// `initWithPurposeIdentifier:`; the queue runs one operation at a time.
    static std::shared_ptr<VLEFileOperationUtils> create(std::optional<std::string> purposeIdentifier);
    VLEFileOperationUtils();
    ~VLEFileOperationUtils() override;

    /// Given to every file coordinator the object makes.
    std::optional<std::string> purposeIdentifier() const;
    void setPurposeIdentifier(std::optional<std::string> identifier);
    /// Set by the owner right after construction.
    pf::URLPtr storageURL() const;
    void setStorageURL(pf::URLPtr url);
    const std::shared_ptr<pf::OperationQueue>& fileOperationsQueue() const { return queue_; }
    /// <storage>/DEVICES and <storage>/TEMP, fixed on first use.
    pf::URLPtr devicesContentURL();
    pf::URLPtr tempContentURL();
    /// A new coordinator, with the purpose identifier when there is one.
    std::shared_ptr<pf::FileCoordinator> fileCoordinator() const;

    /// Makes the storage folder (a coordinated write) unless it is there.
    void createStorageFolder();

    /// "success", and on success "deviceID" and "folderPath" (no leading or
    /// trailing "/"), of an identifier DEVICES/<id>/<folders>/<name>.
    pf::Dictionary zrvContentInfoForPersistentIdentifier(const std::string& identifier);
    /// TEMP/<rest> → DEVICES/<rest>; none for a file not under TEMP.
    pf::URLPtr originalURLForTempFileURL(const pf::URL& tempFileURL);
    /// DEVICES/<id>/<path>; none for an id or path that names no place in the storage.
    pf::URLPtr fileURLForUUID(const std::string& deviceID, const std::string& destinationPath);
    /// TEMP/<id>/<folder>; none as above.
    pf::URLPtr tempFolderForUUID(const std::string& deviceID, const std::string& folder);

    /// Puts a downloaded file in place on the calling thread; the completion runs there.
    void synchronousCopyItemWithCopyInfo(const std::shared_ptr<VLECopyItemOperationInfo>& info,
                                         const CopyCompletion& completion);
    /// The same on the queue; the completion runs on the main queue, and not at all once cancelled.
    void copyItemWithCopyInfo(const std::shared_ptr<VLECopyItemOperationInfo>& info, CopyCompletion completion);

    /// Builds an upload body on the calling thread; both blocks run there.
    void synchronousCreateUploadFileWithInfo(const std::shared_ptr<VLECreateUploadFileOperationInfo>& info,
                                             const ProgressHandler& progress, const BuildCompletion& completion);
    /// The same on the queue: progress on the queue's thread, the completion
    /// on the main queue, and neither once cancelled.
    void createUploadFileWithInfo(const std::shared_ptr<VLECreateUploadFileOperationInfo>& info,
                                  ProgressHandler progress, BuildCompletion completion);
    /// The builder itself, over a build description (the record's description
    /// dictionary with the temporary folder and the body's file), on the
    /// calling thread. A stop asked by `cancel` ends it without a completion.
    void createUploadFileWithInfo(const pf::Dictionary& description, const CancelHandler& cancel,
                                  const ProgressHandler& progress, const BuildCompletion& completion);

    /// Removes the item (a coordinated write for deleting); errors are ignored.
    void deleteFileAtURL(const pf::URL& url);
    /// Cleans the recorded files: those gone leave their lists; the others
    /// are removed (all of them, or only those older than a day) and leave
    /// when the removal worked. A file without a creation date stays.
    void cleanPersistenceFiles(bool cleanAll);
    /// Cancels the running operation (it stops at its next check) and drops the waiting ones.
    void cancelFileOperations();

    /// The ways a body takes the source's bytes, each taken where the one
    /// before cannot serve these files: through a kernel pipe, by the
    /// kernel's file-to-file copy, read and written by the process.
    enum class UploadBodyCopy { pipe, fileCopy, buffer };
    /// Tests start the builds at a later way; `pipe` is the default.
    static void setFirstUploadBodyCopyForTesting(UploadBodyCopy first);

    /// Where the cleaning pass reads creation dates (the file manager's by default).
    void setCreationDateSource(CreationDateSource source);

    std::string className() const override { return "VLEFileOperationUtils"; }

private:
    void copyItem(const std::shared_ptr<VLECopyItemOperationInfo>& info, const CancelHandler& cancelled,
                  const CopyCompletion& completion);
    /// The build description of a record, or none when it is not valid.
    std::optional<pf::Dictionary> buildDescription(const VLECreateUploadFileOperationInfo& info);
    /// A coordinated write of the item; false (the body not run) when the coordination failed.
    bool coordinateWriting(const pf::URL& url, unsigned options, const std::function<void()>& body,
                           pf::ErrorPtr* error = nullptr) const;
    bool cleanRecordedFile(const std::string& path, bool cleanAll, const CreationDateSource& creationDate);

    std::shared_ptr<pf::OperationQueue> queue_;
    mutable std::mutex mutex_;  // guards what follows
    std::optional<std::string> purposeIdentifier_;
    pf::URLPtr storageURL_;
    pf::URLPtr devicesContentURL_;
    pf::URLPtr tempContentURL_;
    CreationDateSource creationDateSource_;
};
