#pragma once

// The common base of the cloud request classes: one object per call (and its
// retries), made by the network manager, which is its delegate. A member
// builds its call, reads the JSON reply and hands a result dictionary to one
// callback of its delegate; success and failure use the same callback and
// differ by "success". A refused reply is retried like a lost connection,
// up to `maxRetryCount` times. A cancel clears the running request and no
// callback follows. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/webservice/VLBaseWebServiceAPI.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

/// The network manager's side of the cloud calls: one callback per family.
class VLCloudServiceAPIDelegate : public virtual VLWebServiceDelegate {
public:
    virtual void getCloudStatusFinished(const pf::Dictionary& result) { (void)result; }
    virtual void cloudAuthFinished(const pf::Dictionary& result) { (void)result; }
    virtual void cloudAuthorizeFinished(const pf::Dictionary& result) { (void)result; }
    virtual void disableCloudFinished(const pf::Dictionary& result) { (void)result; }
    virtual void getCloudFoldersFinished(const pf::Dictionary& result) { (void)result; }
    virtual void getCloudSyncFoldersFinished(const pf::Dictionary& result) { (void)result; }
    virtual void setCloudSyncFoldersFinished(const pf::Dictionary& result) { (void)result; }
    virtual void startCloudSyncFinished(const pf::Dictionary& result) { (void)result; }
    virtual void stopCloudSyncFinished(const pf::Dictionary& result) { (void)result; }
    virtual void getCloudSyncStatusFinished(const pf::Dictionary& result) { (void)result; }
    virtual void getCloudRootFoldersFinished(const pf::Dictionary& result) { (void)result; }
};

// Keys of the result dictionaries.
inline constexpr char kVLCloudResultSuccessKey[] = "success";
inline constexpr char kVLCloudResultErrorKey[] = "error";
inline constexpr char kVLCloudResultCloudTypeKey[] = "cloudType";
inline constexpr char kVLCloudResultAuthURLKey[] = "auth_url";
inline constexpr char kVLCloudResultFoldersKey[] = "cloudFolders";
inline constexpr char kVLCloudResultAllFoldersUnderSyncKey[] = "allFoldersUnderSync";
inline constexpr char kVLCloudResultServicesKey[] = "services";
inline constexpr char kVLCloudResultItemsKey[] = "items";

class VLCloudServiceAPI : public VLBaseWebServiceAPI {
public:
    /// The time-out of the calls that ask for one of their own.
    static constexpr double kVLCloudRequestTimeOutSeconds = 30;

    /// The type the running call was started for (0 for calls that take none).
    long cloudType() const { return cloudType_; }
    void setCloudType(long type) { cloudType_ = type; }

    /// No callback follows.
    void cancel() override;

    void requestFinished(const VLWebServiceResponse& response) final;
    void requestFailed(const VLWebServiceResponse& response) final;

protected:
    /// What a running call is: its names in log lines, its callback, and how its failure reads.
    struct Member {
        const char* method = "";
        /// "Cloud Auth" in "Cloud Auth - retry 2".
        const char* logName = "";
        const char* selector = "";
        void (VLCloudServiceAPIDelegate::*callback)(const pf::Dictionary&) = nullptr;
        /// The call carries secrets in its URL: its log lines name the operation only.
        bool quiet = false;
        /// The final failure reads the reply for the device's refusal (else the request's error only).
        bool readsReplyOnFailure = true;
        /// The failure result holds "cloudType".
        bool typeInFailure = true;
    };

    VLCloudServiceAPI() = default;

    /// Starts the call for the member; with no endpoint (an unknown type) it fails at once.
    void startMember(const Member& member, VLWebServiceCall call);
    /// The member's reading of a reply: `succeed`, or `fail` for the failure path.
    virtual void handleReply(const pf::Value& reply, const VLWebServiceResponse& response) = 0;
    /// Logs the reply and calls back.
    void succeed(const pf::Dictionary& result);
    /// The failure path: a retry while retries remain, else the final error.
    void fail(const VLWebServiceResponse& response);
    /// "error", "success" NO and (unless the member leaves it out) "cloudType".
    pf::Dictionary failureResult(const pf::ErrorPtr& error) const;
    /// Hook run just before a successful result is handed on.
    virtual void willReportSuccess() {}

    static pf::Value parse(const pf::Data& body);
    /// "stat" is "ok", exactly.
    static bool hasExactOKStat(const pf::Value& reply);
    /// "stat" is "ok" without regard to case.
    static bool hasOKStat(const pf::Value& reply);
    /// The reply's "code" when it is a number or a numeric text.
    static std::optional<long> replyCode(const pf::Value& reply);
    /// "data" when it is a dictionary.
    static const pf::Dictionary* dataOf(const pf::Value& reply);
    /// Percent-encoded as one query value.
    static VLWebServiceParameter encoded(std::string name, std::string value);
    static VLWebServiceParameter plain(std::string name, const std::string& value);
    static VLWebServiceParameter number(std::string name, long value);

    const Member& member() const { return member_; }

private:
    /// The final failure's error by the member's rules.
    pf::ErrorPtr finalError(const VLWebServiceResponse& response) const;
    void callBack(const pf::Dictionary& result);
    std::string urlForLog() const;

    Member member_;
    long cloudType_ = 0;
};
