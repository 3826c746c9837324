#pragma once

// The device's partitions: the folders directly under its data root.

#include <memory>

#include "app/webservice/VLBaseWebServiceAPI.h"
#include "platform/foundation/Value.h"

inline constexpr char kVLPartitionListingAPIResultKey[] =
    "com.halvorn.partitionlistingapi.kVLPartitionListingAPIResultKey";
inline constexpr char kVLPartitionListingAPIPartitionKey[] =
    "com.halvorn.partitionlistingapi.kVLPartitionListingAPIPartitionKey";

class VLGetPartitionsAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFinished[] = "partitionListingFinishedWithResult:";
    /// {result: bool, partitions: the reply's "folders" (on success, when it had them)}.
    virtual void partitionListingFinishedWithResult(const pf::Dictionary& result) { (void)result; }
};

class VLGetPartitionsAPI : public VLBaseWebServiceAPI {
public:
    static std::shared_ptr<VLGetPartitionsAPI> create();

    /// Drops a running listing of this object and starts a new one.
    void fetchPartitionList();

    void requestFinished(const VLWebServiceResponse& response) override;
    /// A transport failure is reported at once, without retries.
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    VLGetPartitionsAPI() = default;

private:
    void report(bool success, const pf::Value& partitions = {});
};
