#pragma once

#include <cstdint>
#include <string>

#include "relay/core/rpc/RpcServiceObject.h"

namespace system_infos {

/// A device's general information; this system reads the name and product name.
struct GeneralInfo {
    std::string text1;
    std::string name;
    std::string productName;
    int32_t number1 = 0;
    int32_t number2 = 0;
    std::string text2;
    std::string text3;
};

}  // namespace system_infos

/// The device's system-information interface.
class InfosInterfaceClient : public Kesp::RpcServiceObject {
public:
    explicit InfosInterfaceClient(int32_t defaultTimeoutSeconds);
    ~InfosInterfaceClient() override;
    std::string getName() const override { return name_; }

    int get_infos(system_infos::GeneralInfo& info);
    int get_infosTimeout(int32_t timeoutSeconds, system_infos::GeneralInfo& info);

private:
    std::string name_;
};
