#pragma once

// Small stateless checks and lookups on text that the whole app shares:
// emptiness, the input checks of the settings and sign-in screens, the
// content type of a file name, device file-operation keywords, a
// case-insensitive search, the name shown after a rename, the prefix of an
// IPv4 address and the marketing names of phone models.
//
// Regular expressions are ICU's and must match the whole text. Whitespace is
// the platform's set: Unicode space separators and the tab, not line feeds.
// Lengths count UTF-16 units, as the platform's do.

#include <optional>
#include <string>
#include <string_view>

#include "app/core/VLContentTypes.h"
#include "platform/foundation/Range.h"

// Emptiness.

/// True for none, the empty text and a text of whitespace only.
bool isNilOrEmpty(std::optional<std::string_view> text);
bool isEmptyOrWhitespace(std::string_view text);

// Case.

/// ASCII letters in lower case, every other byte as it is: for protocol text
/// (schemes, hosts, header names), with no locale.
std::string asciiLowercase(std::string_view text);

// Wi-Fi network name (SSID) checks of the screen that renames the device's network.

/// True unless the text is one or more ASCII letters and digits.
bool hasSpecialCharacters(std::string_view text);
/// ASCII letters, digits and spaces, at least one.
bool isValidSSID(std::string_view text);
/// At least 4 characters without the surrounding whitespace.
bool hasEnoughCharsForSSID(std::string_view text);
/// 32 or more characters without the surrounding whitespace (31 is the most accepted).
bool hasTooManyCharsForSSID(std::string_view text);
/// The text is the Wi-Fi name of the connection manager's current device.
bool isIdenticalToCurrentSSID(std::string_view text);

// Account input checks of the remote-access sign-in screens.

/// At least 6 characters, in the form name@domain.tld, letters in any case,
/// a final label of 2 to 63 letters.
bool isValidEmailAddressFormat(std::string_view text);
/// 4 to 64 characters, none of them whitespace or a line break.
bool isValidPasswordFormat(std::string_view text);

// Folder and file names for the device.

/// At least one character; the first none of whitespace and / ? % * : ; | " < > { } . \,
/// the others none of / ? % * : | " < > \.
bool isValidFolderNameFormat(std::string_view text);
/// 1 to 255 characters.
bool isValidFolderNameLength(std::string_view text);
/// At least three characters, none of / ? * ; : { } \ except one in the middle.
bool isValidFileNameFormat(std::string_view text);

// Classification.

/// The content type of a file name or URL by its extension, in any letter
/// case: photo, video, music, document, else unknown. Photo and video
/// extensions also count after "=" (the end of a query such as "type=jpg").
VLContentType contentTypeForFileName(std::string_view fileName);

/// The keyword a device file-operation request carries for an operation
/// code (1 "MOVE" ... 9 and 10 "DELETEPLAYLIST"); "UNKNOWN" for any other.
std::string stringForFileOperationType(long operationType);
/// The operation code of a keyword a progress reply can carry; 0 for any other.
long fileOperationTypeForString(std::string_view keyword);

/// True for the personal-cloud NAS firmware 4.0 to 4.2 (dotted version),
/// which lacks the newer features; a version of fewer than two parts is not old.
bool isBrisolaFWOld(std::string_view version);

/// The name of the demo video the devices carry in their "Sample" folder
/// (a deployment setting; empty until set, and then nothing matches).
std::string mossvaleVideoName();
void setMossvaleVideoName(std::string name);
/// True when the text contains "Sample/" and the demo video's name.
bool isMossvaleVideoURL(std::string_view text);

// Search.

/// The genre guess's search. With `exactMatch`: true when the text equals the
/// needle ignoring case, and `range` becomes (0, needle length). Without it:
/// true when the needle occurs (ignoring case) before `range`'s location,
/// or `range` is not found yet; `range` becomes that first occurrence. Only
/// earlier occurrences ever replace the range; `lowerRangesOnly` changes
/// nothing. False, with `range` untouched, otherwise and for a none needle.
bool stringContainsString(std::string_view text, std::optional<std::string_view> needle, bool exactMatch,
                          pf::Range& range, bool lowerRangesOnly);

// Names, addresses and types.

/// The name shown after a rename: the new name up to its first ".", and for
/// a file whose old name has an extension, that extension after it
/// ("a.b.txt" renamed to "new.name" shows "new.txt").
std::string updatefinalNameExtensionFormSource(std::string_view source, std::string_view destination, bool isFolder);
/// The text before the last "." ("192.168.1.15" gives "192.168.1"); none without a ".".
std::optional<std::string> getIPAddresPrefix(std::string_view address);
/// "0x" and the address in hexadecimal.
std::string stringFromAddress(const void* object);

/// The marketing name of a hardware model identifier ("iPad4,9"); any other
/// identifier comes back unchanged.
std::string deviceFriendlyNameForPlatform(std::string_view platform);
