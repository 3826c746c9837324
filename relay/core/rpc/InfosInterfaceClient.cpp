#include "relay/core/rpc/InfosInterfaceClient.h"

#include "relay/core/rpc/InterfaceReplies.h"

InfosInterfaceClient::InfosInterfaceClient(int32_t defaultTimeoutSeconds)
    : Kesp::RpcServiceObject(defaultTimeoutSeconds), name_("com.bremt.system.infos.v2") {}

InfosInterfaceClient::~InfosInterfaceClient() = default;

int InfosInterfaceClient::get_infos(system_infos::GeneralInfo& info) {
    return get_infosTimeout(defaultTimeout(), info);
}

int InfosInterfaceClient::get_infosTimeout(int32_t timeoutSeconds, system_infos::GeneralInfo& info) {
    Kesp::RpcReply reply;
    const int result = invoke(timeoutSeconds, "11:com.bremt.system.infos.v2.get_infos", reply);
    if (result != 0) return result;
    const Kesp::ArrayReader r(reply.result.get());
    system_infos::GeneralInfo read;
    if (!r.isArray() || !r.text(0, read.text1) || !r.text(1, read.name) || !r.text(2, read.productName) ||
        !r.integer(3, read.number1) || !r.integer(4, read.number2) || !r.text(5, read.text2) ||
        !r.text(6, read.text3)) {
        return -1;
    }
    info = read;
    return 0;
}
