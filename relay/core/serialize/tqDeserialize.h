#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "relay/core/serialize/TlvTypes.h"

namespace Kesp {

/// Reads a TLV sequence from memory it does not own. Every read stays inside
/// the input: no element may reach past its end, and what a read allocates is
/// bounded by the lengths the input declares (themselves below 2 MiB and inside
/// the input) and, for byte-buffer lists, by kTlvMaxBufferListItems. The input
/// is never modified.
class tqDeserialize {
public:
    tqDeserialize(const uint8_t* data, uint32_t length);
    virtual ~tqDeserialize() = default;

    /// True when the input is a TLV sequence that ends exactly at its end.
    bool check();
    /// One chunk per element, in order, when check() holds.
    bool split(std::vector<TQ_CHUNK>& chunks);
    /// The first byte (the tag) of the first element with `tag`, or null.
    const uint8_t* lookupTlv(uint32_t tag);
    /// True when every entry of the table was read and nothing went wrong.
    bool multiRead(std::span<TQ_PARAM_DESC> table);
    /// True when at least one entry was read and nothing went wrong; `numberRead` is 0 on failure.
    bool multiReadOptional(std::span<TQ_PARAM_DESC> table, int& numberRead);

private:
    struct Element {
        uint32_t tag = 0;
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        const uint8_t* next = nullptr;  // first byte after the element
    };

    // Reads the element header at the cursor; false (with its warning) when it is malformed.
    bool readElement(Element& element);
    // Steps over `element`; false at the end of the input, or with a warning past it.
    bool stepFrom(const Element& element);
    // Parses every element; `visit` returns false to stop early. False on a malformed element.
    template <typename Visit>
    bool forEach(Visit&& visit);
    bool readTable(std::span<TQ_PARAM_DESC> table, int& numberRead, size_t& entries);
    bool store(TQ_PARAM_DESC& entry, const Element& element);

    const uint8_t* start_;
    const uint8_t* end_;
    const uint8_t* cursor_;
    bool broken_ = false;
};

}  // namespace Kesp
