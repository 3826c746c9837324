// libFuzzer target for property lists in every format (XML, binary, old-style
// text and strings files): what reads is written out again in both formats
// that can be written, and read back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pf::ErrorPtr error;
    pf::PropertyList::Format format{};
    pf::Value v = pf::PropertyList::propertyListWithData(std::string_view(reinterpret_cast<const char*>(data), size),
                                                         &error, &format);
    if (v.isNone()) {
        if (!error) __builtin_trap();  // a refusal always says why
        return 0;
    }
    (void)v.description();
    for (auto out : {pf::PropertyList::Format::XML, pf::PropertyList::Format::Binary}) {
        auto written = pf::PropertyList::dataWithPropertyList(v, out);
        if (!written) continue;
        if (pf::PropertyList::propertyListWithData(*written).isNone()) __builtin_trap();  // ours must read back
    }
    return 0;
}
