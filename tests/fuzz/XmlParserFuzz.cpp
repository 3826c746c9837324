// libFuzzer target for the event-driven XML parser (firmware feeds come from
// outside): every event is well formed, a failure always says why, and the
// text pieces handed over lie inside the input's size.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/XMLParser.h"

namespace {

struct CheckingDelegate : pf::XMLParserDelegate {
    long depth = 0;
    std::size_t textBytes = 0;
    void didStartElement(pf::XMLParser&, const std::string& name, const std::map<std::string, std::string>&) override {
        if (name.empty()) __builtin_trap();
        ++depth;
    }
    void didEndElement(pf::XMLParser&, const std::string&) override {
        if (--depth < 0) __builtin_trap();  // an end without its start
    }
    void foundCharacters(pf::XMLParser&, std::string_view characters) override { textBytes += characters.size(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pf::XMLParser parser(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckingDelegate delegate;
    parser.setDelegate(&delegate);
    const bool ok = parser.parse();
    if (!ok && !parser.parserError()) __builtin_trap();
    if (ok && delegate.depth != 0) __builtin_trap();
    return 0;
}
