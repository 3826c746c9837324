#pragma once

// The application's one logging call. Every message goes to the system log
// and the crash reporter's log, and, while the user's setting for logging to
// a file is on (the application delegate's `shouldLogToFile`), to the file
// "Media_App.txt" in the local content store's folder for other files. The
// file starts anew, holding only the line that filled it, once it reaches
// 1 MiB. Callable from any thread; never fails the caller.
//
// Messages are scrubbed with `VLRedactedText` before they go anywhere; call
// sites still redact URLs and header fields themselves (VLRedaction.h) and
// never pass passwords, tokens or keychain values.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Format.h"

/// Log levels (one value per call).
enum VLLogLevel : long {
    VLLogLevelDebug = 1,
    VLLogLevelInfo = 2,
    VLLogLevelError = 4,
};

/// The area of the application that logs (one value per call).
enum VLLogContext : long {
    VLLogContextShowC = 1,  // screens, playback, what is shown
    VLLogContextWebS = 2,   // device web-service requests
    VLLogContextNet = 4,    // sockets, local servers, reachability
    VLLogContextSys = 8,    // application core, storage, caches, transfers
};

/// The file starts anew when a line brings it to this size (bytes) or more.
inline constexpr long kVLLogFileSizeLimit = 0x100000;

/// The longest message a line carries (bytes). A longer one, such as a line
/// quoting a device's whole reply, is cut there and says its full length:
/// every destination copies the line, so its size must not follow a peer's.
inline constexpr std::size_t kVLLogLineLimit = 8 * 1024;
/// The longest part of a reply or request body a line quotes (`VLLogExcerpt`),
/// short enough that the quote's own length note fits within a line.
inline constexpr std::size_t kVLLogQuoteLimit = 4 * 1024;

/// The text when it takes at most `limit` bytes; otherwise its first bytes up
/// to there (ending on a whole UTF-8 character) followed by "… N bytes",
/// N its full length.
std::string VLLogExcerpt(std::string_view text, std::size_t limit = kVLLogQuoteLimit);

/// "D", "I", "E"; null for any other value.
const char* VLNameOfLogLevel(long level);
/// "ShowC", "WebS", "Net", "Sys"; null for any other value.
const char* VLNameOfLogContext(long context);

/// Writes the file line (when file logging is on) and the system log line.
void VLLog(long level, long context, std::string_view message);
/// Passes one line to the crash reporter's log.
void VLCrashReporterLog(long context, std::string_view message);
/// `VLLog` and `VLCrashReporterLog` together, the message redacted once for both.
void VLLogToEveryDestination(long level, long context, std::string_view message);

/// The logging call: the format (a literal, never outside text) expanded with
/// the arguments, to every destination.
template <class... Args>
void VLFileLog(long level, long context, pf::FormatString format, const Args&... args) {
    VLLogToEveryDestination(level, context, pf::format(format, args...));
}

/// The caller's common prefix: "[App %@, FW %@] - %s(%@) - %@" with the
/// bundle version, the device's firmware revision ("NC" without a device),
/// the class and method names and the message.
std::string VLLogMessageWithPrefix(std::string_view className, std::string_view methodName, std::string_view message);

/// `VLFileLog` with the common prefix: what call sites inside classes use.
template <class... Args>
void VLFileLogFrom(std::string_view className, std::string_view methodName, long level, long context,
                   pf::FormatString format, const Args&... args) {
    VLFileLog(level, context, "%@", VLLogMessageWithPrefix(className, methodName, pf::format(format, args...)));
}

/// Where the prefix's firmware revision comes from (the connection manager's
/// `revisionVersionWithPicVersion`); none gives "NC".
void VLSetLogFirmwareRevisionSource(std::function<std::string()> source);

/// Full path of the log file: the local content store's folder for other
/// files plus "Media_App.txt", computed without the store.
std::string LogFileName();
