#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

// User-info keys and domains the platform's errors carry.
inline constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* kLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";
inline constexpr const char* kUnderlyingErrorKey = "NSUnderlyingError";
inline constexpr const char* kDetailedErrorsKey = "NSDetailedErrors";
inline constexpr const char* kFilePathErrorKey = "NSFilePath";
inline constexpr const char* kDestinationFilePathErrorKey = "NSDestinationFilePath";
inline constexpr const char* kURLErrorKey = "NSErrorFailingURLKey";

inline constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* kOSStatusErrorDomain = "NSOSStatusErrorDomain";
inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";

// File-system error codes of the Cocoa domain.
inline constexpr long kFileNoSuchFileError = 4;
inline constexpr long kFileWriteFileExistsError = 516;
inline constexpr long kFileReadNoSuchFileError = 260;
inline constexpr long kFileReadUnknownError = 256;
inline constexpr long kFileWriteUnknownError = 512;
inline constexpr long kFileReadNoPermissionError = 257;
inline constexpr long kFileReadInvalidFileNameError = 258;
inline constexpr long kFileWriteNoPermissionError = 513;
inline constexpr long kFileWriteInvalidFileNameError = 514;
inline constexpr long kFileWriteOutOfSpaceError = 640;
inline constexpr long kFileWriteVolumeReadOnlyError = 642;
inline constexpr long kPropertyListReadCorruptError = 3840;
inline constexpr long kPropertyListWriteInvalidError = 3852;

/// An error: a domain, a code and a user-info dictionary.
class Error : public Object {
public:
    Error(std::string domain, long code, Dictionary userInfo = {})
        : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}

    static std::shared_ptr<Error> create(std::string domain, long code, Dictionary userInfo = {}) {
        return std::make_shared<Error>(std::move(domain), code, std::move(userInfo));
    }
    /// An error whose user info holds only a description.
    static std::shared_ptr<Error> withDescription(std::string domain, long code, std::string description);
    /// A POSIX error for an errno value, with the file path when there is one.
    static std::shared_ptr<Error> posix(int errnum, const std::string& path = {});

    const std::string& domain() const { return domain_; }
    long code() const { return code_; }
    const Dictionary& userInfo() const { return userInfo_; }

    /// The description in the user info, or the platform's generic sentence.
    std::string localizedDescription() const;
    std::string localizedFailureReason() const;
    std::shared_ptr<Error> underlyingError() const;

    std::string description() const override;
    bool isEqual(const Object& other) const override;

private:
    std::string domain_;
    long code_;
    Dictionary userInfo_;
};

using ErrorPtr = std::shared_ptr<Error>;

}  // namespace pf
