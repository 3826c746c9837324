#include "platform/foundation/FileError.h"

#include <cerrno>

#include "platform/foundation/PathUtilities.h"

namespace pf {

namespace {

std::string quotedName(const std::string& path) {
    return "\u201C" + lastPathComponent(path) + "\u201D";
}

const char* verb(FileError::Operation operation) {
    switch (operation) {
        case FileError::Operation::Remove:
            return "removed";
        case FileError::Operation::Move:
            return "moved";
        case FileError::Operation::Copy:
            return "copied";
        case FileError::Operation::Link:
            return "linked";
        case FileError::Operation::CreateDirectory:
            return "created";
        case FileError::Operation::Read:
            return "opened";
        case FileError::Operation::Write:
            break;
    }
    return "saved";
}

std::string describe(FileError::Operation operation, long code, const std::string& path,
                     const std::string& destination) {
    std::string name = quotedName(path);
    switch (code) {
        case kFileReadNoSuchFileError:
            return "The file " + name + " couldn\u2019t be opened because there is no such file.";
        case kFileNoSuchFileError:
            return "The file " + name + " doesn\u2019t exist.";
        case kFileWriteFileExistsError:
            return name + " couldn\u2019t be " + verb(operation) + (destination.empty() ? "" : " to ") +
                   (destination.empty() ? "" : quotedName(destination)) +
                   " because an item with the same name already exists.";
        case kFileReadNoPermissionError:
            return "The file " + name + " couldn\u2019t be opened because you don\u2019t have permission to view it.";
        case kFileWriteNoPermissionError:
            return "You don\u2019t have permission to save the file " + name + ".";
        case kFileWriteOutOfSpaceError:
            return "The file " + name + " couldn\u2019t be saved because there isn\u2019t enough space.";
        case kFileWriteVolumeReadOnlyError:
            return "The file " + name + " couldn\u2019t be saved because the volume is read only.";
        default:
            return "The file " + name + " couldn\u2019t be " + verb(operation) + ".";
    }
}

}  // namespace

long FileError::codeFor(Operation operation, int errnum) {
    bool read = operation == Operation::Read;
    switch (errnum) {
        case ENOENT:
            return read ? kFileReadNoSuchFileError : kFileNoSuchFileError;
        case EEXIST:
        case ENOTEMPTY:
            return kFileWriteFileExistsError;
        case EACCES:
        case EPERM:
            return read ? kFileReadNoPermissionError : kFileWriteNoPermissionError;
        case ENOSPC:
        case EDQUOT:
            return kFileWriteOutOfSpaceError;
        case EROFS:
            return kFileWriteVolumeReadOnlyError;
        case ENAMETOOLONG:
            return read ? kFileReadInvalidFileNameError : kFileWriteInvalidFileNameError;
        default:
            return read ? kFileReadUnknownError : kFileWriteUnknownError;
    }
}

ErrorPtr FileError::make(Operation operation, int errnum, const std::string& path, const std::string& destination) {
    long code = codeFor(operation, errnum);
    Dictionary info{{kLocalizedDescriptionKey, describe(operation, code, path, destination)},
                    {kFilePathErrorKey, path}};
    if (!destination.empty()) info.set(kDestinationFilePathErrorKey, destination);
    info.set(kUnderlyingErrorKey, Error::posix(errnum));
    return Error::create(kCocoaErrorDomain, code, std::move(info));
}

bool FileError::fail(ErrorPtr* out, Operation operation, int errnum, const std::string& path,
                     const std::string& destination) {
    if (out) *out = make(operation, errnum, path, destination);
    return false;
}

}  // namespace pf
