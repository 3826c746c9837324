#pragma once

// Keeps secrets out of log lines. Whatever logs a request, a URL, header
// fields or a text that may hold them passes it through these first:
// passwords, tokens, signatures, session identifiers, cookies and
// authorization values are replaced by `kVLRedactedValue`; everything else
// is kept as it stands. `VLFileLog` also scrubs every message with
// `VLRedactedText`, as a second line of defence, not as a replacement for
// redacting at the call site.

#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

inline constexpr char kVLRedactedValue[] = "<redacted>";

/// Whether a query parameter, header field or key name names a secret:
/// one of its words (split at punctuation and case changes, "oldPassword" is
/// "old" "password") is a password, token, secret, signature, authorization,
/// cookie, session or credential word, or the name ends in such a word
/// ("accesstoken"), or holds "api key"-like pairs.
bool VLIsSensitiveName(std::string_view name);

/// The URL (absolute or relative) with the password of its user info and
/// the values of sensitive query and fragment parameters replaced:
/// "http://u:pw@h/changepwd.psp?password=x&format=json" gives
/// "http://u:<redacted>@h/changepwd.psp?password=<redacted>&format=json".
std::string VLRedactedURLString(std::string_view url);

/// The value of a header field, or `kVLRedactedValue` for fields that carry
/// credentials ("Authorization", "Proxy-Authorization", "Cookie",
/// "Set-Cookie", "Authentication" and other sensitive names).
std::string VLRedactedHeaderValue(std::string_view name, std::string_view value);
/// Header fields with their sensitive values replaced (other values unchanged).
pf::Dictionary VLRedactedHeaders(const pf::Dictionary& headers);

/// A free text with every URL in it redacted, and the value after every
/// sensitive name followed by ":" or "=" ("Authorization: Basic …",
/// "password = \"…\";") replaced.
std::string VLRedactedText(std::string_view text);
