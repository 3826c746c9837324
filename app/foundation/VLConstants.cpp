/*
 * Holds three run-time texts in mutex-guarded holders and turns status numbers into enumerator
 * names. The public getters and setters reach their holder through an accessor function; reading
 * copies the text out under that holder's own lock, so a caller's copy is unaffected by a later
 * set.
 */
#include "app/foundation/VLConstants.h"

#include <mutex>
#include <utility>

namespace {

// Process-wide texts that launch sets and any thread reads.
class ConstantText {
public:
    std::optional<std::string> get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(std::optional<std::string> value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::string> value_;
};

// The function-local static is built on the first call, thread-safely, so the holder also works
// when another source file's static initialiser asks for it.
ConstantText& languageTable() {
    static ConstantText text;
    return text;
}
ConstantText& reportProblemMailAddress() {
    static ConstantText text;
    return text;
}
ConstantText& gettingStartedRedirectingURL() {
    static ConstantText text;
    return text;
}

}  // namespace

std::string kReportProblemMailAddress() {
    // An address never set and one set to the empty text read the same here; selectedLanguageTable
    // keeps the two cases apart by returning the optional itself.
    return reportProblemMailAddress().get().value_or(std::string());
}
void setReportProblemMailAddress(std::string address) {
    reportProblemMailAddress().set(std::move(address));
}

std::string kGettingStartedRedirectingURL() {
    return gettingStartedRedirectingURL().get().value_or(std::string());
}
void setGettingStartedRedirectingURL(std::string url) {
    gettingStartedRedirectingURL().set(std::move(url));
}

std::string stringFromServiceStatus(long status) {
    switch (status) {
        case VLServiceStatusDown:
            return "VLServiceStatusDown";
        case VLServiceStatusUp:
            return "VLServiceStatusUp";
        case VLServiceStatusIncompatible:
            return "VLServiceStatusIncompatible";
        default:
            return std::string();
    }
}

std::string stringFromWiFiStatus(long status) {
    switch (status) {
        case VLWIFIStatusUnknown:
            return "VLWIFIStatusUnknown";
        case VLWIFIStatusNone:
            return "VLWIFIStatusNone";
        case VLWIFIStatusWPA:
            return "VLWIFIStatusWPA";
        default:
            return std::string();
    }
}

std::optional<std::string> selectedLanguageTable() {
    return languageTable().get();
}
void setSelectedLanguageTable(std::optional<std::string> table) {
    languageTable().set(std::move(table));
}
