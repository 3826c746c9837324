#pragma once

// The device's media database: start a rebuild, read the rebuild history and
// the time estimates. The history and estimates are posted as notifications
// (without user info when the device had none to give); a final failure of
// any of the three goes to the delegate as well.

#include <memory>

#include "app/webservice/VLAdministrationAPI.h"
#include "platform/foundation/Error.h"

class VLRebuildDatabaseAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFailed[] = "databaseRebuildRequestFailedWithError:";
    virtual void databaseRebuildRequestFailedWithError(const pf::ErrorPtr& error) { (void)error; }
};

class VLRebuildDatabaseAPI : public VLAdministrationAPI {
public:
    enum Tag : long {
        kStartTag = 0,
        kHistoryTag = 1,
        kEstimatesTag = 2,
    };

    static std::shared_ptr<VLRebuildDatabaseAPI> create();

    void startDatabaseRebuild();
    void getDatabaseRebuildHistory();
    void getDatabaseRebuildTimeEstimates();

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    VLRebuildDatabaseAPI() = default;

private:
    void start(const char* method, const char* endpoint, long tag, const char* logFormat);
    bool retry();
};
