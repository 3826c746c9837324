#include "platform/foundation/Error.h"

#include <cstring>

namespace pf {

std::shared_ptr<Error> Error::withDescription(std::string domain, long code, std::string description) {
    return create(std::move(domain), code, Dictionary{{kLocalizedDescriptionKey, std::move(description)}});
}

std::shared_ptr<Error> Error::posix(int errnum, const std::string& path) {
    Dictionary info{{kLocalizedDescriptionKey, std::string(std::strerror(errnum))}};
    if (!path.empty()) info.set(kFilePathErrorKey, path);
    return create(kPOSIXErrorDomain, errnum, std::move(info));
}

std::string Error::localizedDescription() const {
    if (auto s = userInfo_[kLocalizedDescriptionKey].string()) return *s;
    return "The operation couldn\u2019t be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

std::string Error::localizedFailureReason() const {
    return userInfo_[kLocalizedFailureReasonErrorKey].stringValue();
}

std::shared_ptr<Error> Error::underlyingError() const {
    return userInfo_[kUnderlyingErrorKey].objectAs<Error>();
}

std::string Error::description() const {
    std::string out = "Error Domain=" + domain_ + " Code=" + std::to_string(code_);
    if (auto s = userInfo_[kLocalizedDescriptionKey].string()) out += " \"" + *s + "\"";
    if (!userInfo_.empty()) out += " UserInfo=" + Value(userInfo_).description();
    return out;
}

bool Error::isEqual(const Object& other) const {
    auto e = dynamic_cast<const Error*>(&other);
    return e && e->domain_ == domain_ && e->code_ == code_ && e->userInfo_.isEqual(userInfo_);
}

}  // namespace pf
