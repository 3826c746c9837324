#pragma once

// The device's JSON reply: one object with "stat" ("OK" in any case on
// success), "data" (the payload), and on refusal "message" and "code".

#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

class VLDeviceReply {
public:
    /// Parses a reply body; an empty body or one that is not JSON gives a
    /// reply with no value, which counts as a refusal.
    static VLDeviceReply parse(const pf::Data& body);
    explicit VLDeviceReply(pf::Value parsed = {}) : parsed_(std::move(parsed)) {}

    /// A JSON object whose "stat" is a string equal to "OK" without regard to case.
    bool isOK() const;
    /// The parsed body as it stands (none when it was not JSON).
    const pf::Value& parsed() const { return parsed_; }
    pf::Value& parsed() { return parsed_; }
    /// "data", when the reply is an object that has it.
    const pf::Value& data() const { return parsed_[kData]; }
    /// The entries of a listing: "data"."items" when that is an array, else an empty list.
    pf::Array items() const;
    /// "data"."items" is there but is not a list ("items": "not a list"): a
    /// malformed listing, never a finished one with no entries. A missing or
    /// null "items" is not malformed.
    bool hasMalformedItems() const;
    /// An OK reply that is a well-formed listing.
    bool isListingOK() const { return isOK() && !hasMalformedItems(); }
    /// The error a listing reply that is not `isListingOK` ends with: for an OK
    /// but malformed one, the JSON reader's "not in the correct format" error
    /// (kCocoaErrorDomain, 3840); the device error otherwise.
    pf::ErrorPtr listingError() const;
    /// "data"."count" as the device sent it (none for a missing or null count).
    pf::Value count() const;
    /// The integer value of "data"."count", 0 when it is missing.
    long long countValue() const;
    /// The refusal's "message" (none when missing).
    const pf::Value& message() const { return parsed_[kMessage]; }
    /// The error made from a refused reply: domain "QuillonError", the integer
    /// value of "code" (0 when missing) and "message" under "message" when present.
    pf::ErrorPtr deviceError() const;

private:
    static constexpr const char* kData = "data";
    static constexpr const char* kMessage = "message";
    pf::Value parsed_;
};

/// The body as UTF-8 text, for log lines (invalid sequences replaced): at
/// most its first kVLLogQuoteLimit bytes and its length (VLLogExcerpt).
std::string bodyText(const pf::Data& body);
