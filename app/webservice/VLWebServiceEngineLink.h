#pragma once

// The link of a request object to the request engine: builds the engine
// request of a call through the request builder, retries by starting a copy,
// and hands every completed or failed exchange to the owner on the main
// thread. Installed at launch through VLWebServiceLinkFactoryProvider.

#include <memory>

#include "app/webservice/VLWebServiceCall.h"
#include "app/webservice/VLWebServiceLink.h"
#include "app/webservice/VLWebServiceServices.h"

class RQEHTTPRequestDelegate;

class VLWebServiceEngineLink : public VLWebServiceLink {
public:
    explicit VLWebServiceEngineLink(std::weak_ptr<VLBaseWebServiceAPI> owner);
    /// Detaches the running request (it runs on, unheard).
    ~VLWebServiceEngineLink() override;

    void start(const VLWebServiceCall& call) override;
    void retry() override;
    void cancel() override;
    void cancelKeepingDelegate() override;
    std::string urlDescription() const override;
    std::string bodyDescription() const override;
    std::shared_ptr<RQEHTTPRequest> request() const override;

private:
    struct State;
    // Shared with the receiver's handlers, which hold it weakly: a callback
    // already on its way when the link goes finds nothing.
    std::shared_ptr<State> state_;
    std::shared_ptr<RQEHTTPRequestDelegate> receiver_;
};

class VLWebServiceEngineLinkFactory : public VLWebServiceLinkFactory {
public:
    std::unique_ptr<VLWebServiceLink> makeLink(std::weak_ptr<VLBaseWebServiceAPI> owner) override;
};
