#pragma once

// The device firmware's debug level (read, set) and its log archive for the
// support mail: ask the device to build an archive, fetch it by id every 3 s
// until the device names its URL, then download it when it is at most 1 MiB
// or open the feedback mail without attachment. The flow retries once
// (one count for the whole process). Each kind of call runs alone: a call
// of a kind whose request is still running is ignored.

#include <memory>
#include <optional>
#include <string>

#include "app/webservice/VLAdministrationAPI.h"

class VLFirmwareLoggingAPI : public VLAdministrationAPI {
public:
    enum Tag : long {
        kGetDebugStatusTag = 0,
        kSetDebugStatusTag = 1,
        kGetLogsTag = 2,
        kGetLogsForArchiveTag = 3,
    };
    /// Archive fetches follow each other this far apart.
    static constexpr double kArchivePollInterval = 3;
    /// The largest archive downloaded; a larger one goes without attachment.
    static constexpr long long kMaximumArchiveSize = 1048576;

    static std::shared_ptr<VLFirmwareLoggingAPI> create();
    ~VLFirmwareLoggingAPI() override;

    void getDebugStatus();
    void setDebugStatus(long level);
    void getLogs();
    void getLogsForArchiveID(const std::string& archiveID);

    /// The device's debug level from the last successful read.
    long verbosityType() const { return verbosityType_; }
    const std::optional<std::string>& logArchiveID() const { return logArchiveID_; }
    /// Whether a request of the kind (the debug read, the debug change, the logs) is running.
    bool isDebugStatusReadRunning() const { return running_[kDebugRead]; }
    bool isDebugStatusChangeRunning() const { return running_[kDebugChange]; }
    bool isLogsRequestRunning() const { return running_[kLogs]; }
    /// The process-wide count of log-flow retries (0 or 1).
    static int logsRetryCount();
    static void resetLogsRetryCount();

    void cancel() override;
    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    VLFirmwareLoggingAPI() = default;

private:
    enum Kind { kDebugRead = 0, kDebugChange = 1, kLogs = 2 };

    bool mayStart(Kind kind, bool gate) const;
    void start(Kind kind, const char* method, VLWebServiceCall call, const char* logFormat);
    void finishKind(Kind kind) { running_[kind] = false; }
    void logsFinished(long tag, const pf::Value& reply);
    void logsFailed(const VLWebServiceResponse& response);
    void scheduleArchiveFetch();

    bool running_[3] = {false, false, false};
    long verbosityType_ = 0;
    std::optional<std::string> logArchiveID_;
};
