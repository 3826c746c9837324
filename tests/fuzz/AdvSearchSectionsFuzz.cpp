// libFuzzer target for the media server's advanced-search answers: the body
// is read into result sections as both requests read it, and every section
// kept has a list of hits.
#include <cstddef>
#include <cstdint>

#include "app/search/VLAdvSearchZRVDatafetcher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const pf::Data body(data, data + size);
    std::optional<VLAdvSearchSections> sections = VLAdvSearchZRVDatafetcher::sectionsFromData(body);
    if (!sections) return 0;
    if (sections->empty()) __builtin_trap();  // none is the answer without sections
    long long previous = 0;
    bool first = true;
    for (const pf::Dictionary& section : *sections) {
        if (!section["items"].isArray()) __builtin_trap();
        const long long type = section["type"].integerValue();
        if (!first && type < previous) __builtin_trap();  // sorted by type
        previous = type;
        first = false;
    }
    return 0;
}
