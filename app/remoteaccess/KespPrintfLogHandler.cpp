#include "app/remoteaccess/KespPrintfLogHandler.h"

#include "app/foundation/VLFileLog.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

KespPrintfLogHandler::KespPrintfLogHandler() : LogHandler("*", Kesp::Logger::level(Kesp::Logger::LogLevel::Warning)) {}

void KespPrintfLogHandler::logMessage(const char* tag, uint32_t, const char* text) {
    VLFileLog(VLLogLevelDebug, VLLogContextNet, "[Client SDK] %s %s", tag != nullptr ? tag : "", text);
}
