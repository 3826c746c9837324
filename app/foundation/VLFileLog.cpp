#include "app/foundation/VLFileLog.h"

#include <sys/stat.h>

#include <cstdio>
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

/// The open log file and the file it was opened on.
struct LogFile {
    std::FILE* handle = nullptr;
    dev_t device = 0;
    ino_t inode = 0;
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
    struct stat info {};
    if (::fstat(fileno(handle), &info) != 0) {
        std::fclose(handle);
        return false;
    }
    kLogFile = LogFile{handle, info.st_dev, info.st_ino};
    return true;
}

/// Whether the open handle still writes to the file at the path (it was not
/// deleted or replaced since it was opened).
bool handleStillCurrent() {
    if (!kLogFile.handle) return false;
    struct stat info {};
    if (::stat(LogFileName().c_str(), &info) != 0) return false;
    return info.st_dev == kLogFile.device && info.st_ino == kLogFile.inode;
}

void updateLogFile(long level, long context, std::string_view message) {
    pf::Date now = pf::Date::now();
    std::string line = now.description();
    line += pf::format(" - %f", now.timeIntervalSince1970());
    line += " - ";
    line += orEmpty(VLNameOfLogLevel(level));
    line += " - ";
    line += orEmpty(VLNameOfLogContext(context));
    line += " - ";
    line.append(message);
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), kLogFile.handle);
    std::fflush(kLogFile.handle);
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

void VLLog(long level, long context, std::string_view rawMessage) {
    std::string message = VLRedactedText(rawMessage);
    if (shouldLogToFile()) {
        std::lock_guard lock(kLogMutex);
        if (!handleStillCurrent()) {
            closeLogFile();
            LogFileOpen();
        }
        if (kLogFile.handle) {
            updateLogFile(level, context, message);
            long position = std::ftell(kLogFile.handle);
            if (position >= kVLLogFileSizeLimit) {
                closeLogFile();
                std::remove(LogFileName().c_str());
                if (LogFileOpen()) updateLogFile(level, context, message);
            }
        }
    }
    pf::SystemLog::log(message);
}

void VLCrashReporterLog(long context, std::string_view rawMessage) {
    std::string message = VLRedactedText(rawMessage);
    pf::CrashReporter::log(pf::format("%s line %d $ %@ - %@", kCrashReporterForwarder, kCrashReporterForwarderLine,
                                      orEmpty(VLNameOfLogContext(context)), message));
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
