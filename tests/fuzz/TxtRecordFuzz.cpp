// libFuzzer target for DNS-SD TXT records: the input is a record as it comes
// off the network. What is read must make a record again (when its entries
// fit one) that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/net/NetService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const pf::Data record(data, data + size);
    const pf::Dictionary txt = pf::NetService::dictionaryFromTXTRecordData(record);
    for (const auto& [key, value] : txt) {
        if (key.empty() || !value.data() || key.size() + value.data()->size() > 255) std::abort();
    }
    if (auto again = pf::NetService::dataFromTXTRecordDictionary(txt)) {
        if (!(pf::NetService::dictionaryFromTXTRecordData(*again) == txt)) std::abort();
    }
    return 0;
}
