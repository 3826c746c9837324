// libFuzzer target for what a transfer keeps: resume data as a caller hands
// it back, and a task record read from the transfers' folder. Both must be
// refused or read, never crash, and resume data must only name a plain file.
#include <cstddef>
#include <cstdint>

#include "platform/foundation/JSON.h"
#include "platform/net/detail/TransferChannel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const pf::Data bytes(data, data + size);
    if (auto resume = pf::detail::ResumeRecord::decode(bytes)) {
        if (resume->file.find('/') != std::string::npos || resume->file == "." || resume->file == "..")
            __builtin_trap();
        (void)resume->encode();
    }
    if (auto record = pf::detail::TaskRecord::fromValue(pf::JSON::JSONObjectWithData(bytes))) (void)record->toValue();
    return 0;
}
