#pragma once

// Common base of the device service settings requests: the DLNA media server
// ("miniDLNA"), SMB sharing ("Samba"), economy mode and the concurrent mode.
// Each object runs one operation (up to 4 attempts), reports once to its
// delegate and posts the operation's notification once, on success and on
// final failure alike; a final failure's notification carries the device
// error under kVLFetchContentErrorKey when the last reply was missing or
// refused. Every operation but the concurrent mode is left alone on a NAS.

#include <memory>
#include <optional>
#include <string>

#include "app/webservice/VLAdministrationAPI.h"
#include "platform/foundation/Error.h"

/// The state of one service.
struct VLEcoModeOperationStatusItem {
    bool status = false;
    /// The operation under way on the device, none when it named none.
    std::optional<std::string> onGoingOperationState;
    bool isInTranstionState = false;

    static VLEcoModeOperationStatusItem initWithStatus(bool status, std::optional<std::string> ongoingOperation,
                                                       bool transition) {
        return {status, std::move(ongoingOperation), transition};
    }
    bool operator==(const VLEcoModeOperationStatusItem&) const = default;
};

/// Economy mode with the state of both services.
struct VLAllEcoModeOperationStatusItem {
    bool ecoModeOperationStatus = false;
    bool sambaOperationStatus = false;
    bool miniDLNAOperationStatus = false;

    static VLAllEcoModeOperationStatusItem initWithEcoModeStatus(bool eco, bool samba, bool miniDLNA) {
        return {eco, samba, miniDLNA};
    }
    bool operator==(const VLAllEcoModeOperationStatusItem&) const = default;
};

class VLServiceSettingsAPIDelegate : public virtual VLWebServiceDelegate {
public:
    virtual void getMiniDLNAStatusAPIFinished(const VLEcoModeOperationStatusItem& item) { (void)item; }
    virtual void getMiniDLNAStatusAPIFailedWithError(const pf::ErrorPtr& error) { (void)error; }
    virtual void setMiniDLNAStatusAPIFinished() {}
    virtual void setMiniDLNAStatusAPIFailedWithError(const pf::ErrorPtr& error) { (void)error; }
    virtual void getSambaStatusAPIFinished(const VLEcoModeOperationStatusItem& item) { (void)item; }
    virtual void getSambaStatusAPIFailedWithError(const pf::ErrorPtr& error) { (void)error; }
    virtual void setSambaStatusAPIFinished() {}
    virtual void setSambaStatusAPIFailedWithError(const pf::ErrorPtr& error) { (void)error; }
    virtual void econoModeStatusAPIFinished(const VLAllEcoModeOperationStatusItem& item) { (void)item; }
    virtual void econoModeStatusAPIFailedWithError(const pf::ErrorPtr& error) { (void)error; }
    virtual void setEconoModeStatusAPIFinished() {}
    virtual void setEconoModeStatusAPIFailedWithError(const pf::ErrorPtr& error) { (void)error; }
    virtual void setConcurrentModeStatusAPIFinished() {}
    virtual void setConcurrentStatusAPIFailedWithError(const pf::ErrorPtr& error) { (void)error; }
};

/// A value as the object of a notification.
class VLValueObject : public pf::Object {
public:
    explicit VLValueObject(pf::Value value) : value_(std::move(value)) {}
    const pf::Value& value() const { return value_; }
    std::string description() const override { return value_.description(); }

private:
    pf::Value value_;
};

class VLServiceSettingsAPI : public VLAdministrationAPI {
public:
    /// What one operation is: its endpoint, texts, callbacks and notification.
    struct Operation {
        enum class Result { None, ServiceStatus, EcoModeStatus };
        /// Where the final-failure line goes and what it shows.
        enum class FailureLine {
            UrlAndBodyAtEnd,
            ErrorAndBodyWhenAnswered,
            ErrorAndBodyAtEnd,
            BodyAtEveryFailure,
            BodyAndErrorAtEveryFailure,
            BodyAtEnd,
        };
        const char* method;
        const char* endpoint;
        bool nasGated;
        Result result;
        const char* requestLine;
        const char* finishedLine;
        const char* retryLine;
        const char* failureLine;
        FailureLine failureLineKind;
        /// With "%@" for the error; none: no event.
        const char* analyticsText;
        /// The analytics text names the process-wide economy-mode endpoint first.
        bool analyticsNamesEndpoint;
        const char* finishedSelector;
        const char* failedSelector;
        const char* notification;
    };

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

    /// The endpoint of the economy-mode request started last by any object.
    static const std::string& lastEconoModeEndpoint();

protected:
    VLServiceSettingsAPI() = default;

    /// Starts the operation; `status` is the set operations' one parameter.
    void run(const Operation& operation, std::optional<bool> status = std::nullopt);
    static void setLastEconoModeEndpoint(const std::string& endpoint);

private:
    void finished(const pf::Value& reply);
    void tellFinished(const std::shared_ptr<VLServiceSettingsAPIDelegate>& d, const pf::Value& data);
    void tellFailed(const std::shared_ptr<VLServiceSettingsAPIDelegate>& d, const pf::ErrorPtr& error);

    const Operation* operation_ = nullptr;
};
