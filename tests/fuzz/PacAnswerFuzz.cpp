// libFuzzer target for the answers of PAC scripts ("PROXY host:port; DIRECT").
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/ProxySettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string answer(reinterpret_cast<const char*>(data), size);
    for (const auto& entry : pf::ProxySettings::parsePACAnswer(answer)) (void)entry.size();
    return 0;
}
