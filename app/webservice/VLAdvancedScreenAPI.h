#pragma once

// The requests behind the advanced status screen: data rates, connected
// clients, registering this phone's name, the router network's information
// and the Wi-Fi channel. Every reply and final failure is posted as a
// notification; the object never calls its delegate. After each data-rates
// reply one data-rates and one connected-clients request follow 2 s later,
// until the network manager cancels the object (which stops the polling).
// One object lives while the screen polls, so its retry count is shared by
// all its requests.

#include <memory>

#include "app/webservice/VLAdministrationAPI.h"

class VLAdvancedScreenAPI : public VLAdministrationAPI {
public:
    enum Tag : long {
        kDataRatesTag = 1000,
        kConnectedClientsTag = 1001,
        kRegisterClientTag = 1002,
        kNetworkInformationTag = 1003,
        kChannelTag = 1010,
    };
    /// The data-rates and clients pair follows each data-rates reply this much later.
    static constexpr double kPollingInterval = 2;

    static std::shared_ptr<VLAdvancedScreenAPI> create();
    ~VLAdvancedScreenAPI() override;

    void getDataRates();
    void getConnectedClients();
    void registerClientName();
    void getNetworkInformation();
    /// Nothing on a NAS.
    void getWiFiChannelInformation();

    /// Stops the polling: the delayed requests and every running request.
    void cancel() override;

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    VLAdvancedScreenAPI() = default;

private:
    void start(const char* method, const char* endpoint, long tag, VLWebServiceCall call = {});
    void schedule(const char* selector, void (VLAdvancedScreenAPI::*call)());
};
