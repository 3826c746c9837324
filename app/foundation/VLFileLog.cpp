#include "app/foundation/VLFileLog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "app/foundation/NSObject_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLRedaction.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/system/CrashReporter.h"
#include "platform/system/SystemLog.h"

namespace {

// The local content store's layout (its folder for other files), repeated
// here so that logging never needs the store: the store logs while it is
// being made.
constexpr char kLocalContentFolder[] = "Local Content";
constexpr char kLocalContentOtherFolder[] = "Other";

constexpr char kLogPrefixFormat[] = "[App %@, FW %@] - %s(%@) - %@";
constexpr char kNoFirmwareRevision[] = "NC";
// What the crash reporter's line names as its source.
constexpr char kCrashReporterForwarder[] = "void VLCrashReporterLog(long, std::string_view)";
constexpr int kCrashReporterForwarderLine = 128;

/// The open log file. Its path is worked out (and the caches folder ensured)
/// only when it is opened, never per line.
struct LogFile {
    std::FILE* handle = nullptr;
};

// Non-recursive: nothing inside the lock logs.
std::mutex kLogMutex;
LogFile kLogFile;

std::mutex gRevisionMutex;
std::function<std::string()> gRevisionSource;

const char* orEmpty(const char* name) {
    return name ? name : "";
}

bool shouldLogToFile() {
    auto delegate = appDelegate();
    return delegate && delegate->shouldLogToFile();
}

void closeLogFile() {
    if (kLogFile.handle) std::fclose(kLogFile.handle);
    kLogFile = LogFile{};
}

/// Opens the file in "a+" (created when missing); false when it cannot be opened.
bool LogFileOpen() {
    std::FILE* handle = std::fopen(LogFileName().c_str(), "a+");
    if (!handle) return false;
    kLogFile = LogFile{handle};
    return true;
}

/// The size of the open file, or nothing when there is no handle or the file
/// it writes to was deleted or replaced since it was opened (no name links to
/// it any more). One call on the descriptor: no path is looked up.
std::optional<long> currentSize() {
    if (!kLogFile.handle) return std::nullopt;
    struct stat info {};
    if (::fstat(fileno(kLogFile.handle), &info) != 0 || info.st_nlink == 0) return std::nullopt;
    return static_cast<long>(info.st_size);
}

std::string fileLine(long level, long context, std::string_view message) {
    pf::Date now = pf::Date::now();
    std::string line;
    // The date, the seconds, the names and the separators take under 96 bytes: one allocation per line.
    line.reserve(96 + message.size());
    line += now.description();
    // Straight to printf: this runs for every line.
    char seconds[64];
    const int length = std::snprintf(seconds, sizeof seconds, " - %f - ", now.timeIntervalSince1970());
    if (length > 0) line.append(seconds, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof seconds - 1));
    line += orEmpty(VLNameOfLogLevel(level));
    line += " - ";
    line += orEmpty(VLNameOfLogContext(context));
    line += " - ";
    line.append(message);
    line += "\n";
    return line;
}

/// False when the line could not be written; the handle is then dropped so
/// that the next line opens the file (and ensures its folders) again.
bool writeLine(const std::string& line) {
    bool written = std::fwrite(line.data(), 1, line.size(), kLogFile.handle) == line.size();
    if (std::fflush(kLogFile.handle) != 0) written = false;
    if (!written) closeLogFile();
    return written;
}

void writeToFile(long level, long context, std::string_view message) {
    // Stamped when logged, outside the lock: threads wait only for the write.
    const std::string line = fileLine(level, context, message);
    std::lock_guard lock(kLogMutex);
    std::optional<long> size = currentSize();
    if (!size) {
        closeLogFile();
        if (!LogFileOpen()) return;
        size = currentSize();
        if (!size) return;
    }
    if (!writeLine(line)) return;
    if (*size + static_cast<long>(line.size()) >= kVLLogFileSizeLimit) {
        closeLogFile();
        std::remove(LogFileName().c_str());
        if (LogFileOpen()) writeLine(line);
    }
}

/// The text scrubbed of secrets. Redaction only ever changes a URL ("://") or
/// the value after a sensitive name and ":" or "=": a text with neither mark
/// is passed on as it stands, neither scanned nor copied.
class Redacted {
public:
    explicit Redacted(std::string_view text) : text_(text) {
        if (text.find(':') != std::string_view::npos || text.find('=') != std::string_view::npos) {
            scrubbed_ = VLRedactedText(text);
            text_ = scrubbed_;
        }
    }
    Redacted(const Redacted&) = delete;
    Redacted& operator=(const Redacted&) = delete;
    std::string_view text() const { return text_; }

private:
    std::string scrubbed_;
    std::string_view text_;
};

/// The message as the destinations take it: within the line limit, then scrubbed.
class LoggedMessage {
public:
    explicit LoggedMessage(std::string_view raw)
        : cut_(raw.size() > kVLLogLineLimit ? VLLogExcerpt(raw, kVLLogLineLimit) : std::string()),
          redacted_(cut_.empty() ? raw : std::string_view(cut_)) {}
    std::string_view text() const { return redacted_.text(); }

private:
    std::string cut_;
    Redacted redacted_;
};

pf::LogLevel consoleLevelOf(long level) {
    switch (level) {
        case VLLogLevelError:
            return pf::LogLevel::error;
        case VLLogLevelInfo:
            return pf::LogLevel::info;
        default:
            return pf::LogLevel::debug;
    }
}

void logRedacted(long level, long context, std::string_view message) {
    if (shouldLogToFile()) writeToFile(level, context, message);
    pf::SystemLog::log(consoleLevelOf(level), message);
}

void forwardRedacted(long context, std::string_view message) {
    std::string line;
    const char* contextName = orEmpty(VLNameOfLogContext(context));
    line.reserve(sizeof kCrashReporterForwarder + std::strlen(contextName) + message.size() + 24);
    line += kCrashReporterForwarder;
    line += " line ";
    line += std::to_string(kCrashReporterForwarderLine);
    line += " $ ";
    line += contextName;
    line += " - ";
    line.append(message);
    pf::CrashReporter::log(line);
}

}  // namespace

const char* VLNameOfLogLevel(long level) {
    switch (level) {
        case VLLogLevelDebug:
            return "D";
        case VLLogLevelInfo:
            return "I";
        case VLLogLevelError:
            return "E";
        default:
            return nullptr;
    }
}

const char* VLNameOfLogContext(long context) {
    switch (context) {
        case VLLogContextShowC:
            return "ShowC";
        case VLLogContextWebS:
            return "WebS";
        case VLLogContextNet:
            return "Net";
        case VLLogContextSys:
            return "Sys";
        default:
            return nullptr;
    }
}

std::string LogFileName() {
    std::string other = pf::stringByAppendingPathComponent(
        pf::stringByAppendingPathComponent(pf::Home::caches(), kLocalContentFolder), kLocalContentOtherFolder);
    return pf::stringByAppendingPathComponent(other, kReportProblemAppLogFile);
}

std::string VLLogExcerpt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::size_t end = limit;
    // Back over the continuation bytes of a character the cut would split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    std::string excerpt(text.substr(0, end));
    excerpt += "\u2026 ";
    excerpt += std::to_string(text.size());
    excerpt += " bytes";
    return excerpt;
}

void VLLog(long level, long context, std::string_view rawMessage) {
    logRedacted(level, context, LoggedMessage(rawMessage).text());
}

void VLCrashReporterLog(long context, std::string_view rawMessage) {
    forwardRedacted(context, LoggedMessage(rawMessage).text());
}

void VLLogToEveryDestination(long level, long context, std::string_view rawMessage) {
    const LoggedMessage message(rawMessage);
    logRedacted(level, context, message.text());
    forwardRedacted(context, message.text());
}

std::string VLLogMessageWithPrefix(std::string_view className, std::string_view methodName, std::string_view message) {
    pf::Value version = pf::Bundle::mainBundle()->objectForInfoDictionaryKey(kBundleVersion);
    std::string revision;
    {
        std::lock_guard lock(gRevisionMutex);
        if (gRevisionSource) revision = gRevisionSource();
    }
    if (revision.empty()) revision = kNoFirmwareRevision;
    return pf::format(kLogPrefixFormat, version, revision, className, methodName, message);
}

void VLSetLogFirmwareRevisionSource(std::function<std::string()> source) {
    std::lock_guard lock(gRevisionMutex);
    gRevisionSource = std::move(source);
}
