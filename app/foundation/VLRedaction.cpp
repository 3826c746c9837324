/*
 * Finds secrets by the name that stands before them or, in a URL's user info, by position, not by
 * the look of the value. VLIsSensitiveName splits a name into lower-case words and tests them
 * against the tables; the URL, header and text functions find names in their own syntax and ask
 * it. VLRedactedText copies its input from left to right and hands a URL whole to
 * VLRedactedURLString, which passes query and fragment to redactedParameters. Nothing here keeps
 * state between calls.
 */
#include "app/foundation/VLRedaction.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "platform/foundation/PercentEncoding.h"

namespace {

// Compared with whole words from wordsOf, so entries must be lower-case letters and digits. "auth"
// matches "auth_code" but not "author".
constexpr std::array kSensitiveWords = {
    "pass",    "passwd",    "password", "passphrase", "pwd",           "token",          "secret",
    "sig",     "signature", "auth",     "oauth",      "authorization", "authentication", "cookie",
    "session", "sessionid", "sid",      "credential", "credentials",   "apikey",         "bearer",
};
// Matched at the end of a longer word too, for names written without a break such as
// "accesstoken". Short words like "pass" are left out, so "compass" stays.
constexpr std::array kSensitiveEndings = {"token", "password", "passwd", "secret", "signature", "cookie"};
// Pairs of words that name a key which is a secret ("api_key", "X-Api-Key", "privateKey").
constexpr std::array kKeyQualifiers = {"api", "private", "secret", "access", "session"};
// Names of the devices' own secrets (Wi-Fi keys, PINs), matched as whole names
// with case and separators ignored ("wpa_key", "PIN"), so "spinner" or
// "pinItemContentType" stay.
constexpr std::array kSensitiveWholeNames = {"psk", "wpakey",     "wifikey",      "passcode",
                                             "pin", "networkkey", "encryptionkey"};

// The cast in these helpers matters: the C character functions are undefined for negative values,
// which a plain char can hold for bytes above 127.
bool isAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}
bool isUpper(char c) {
    return std::isupper(static_cast<unsigned char>(c)) != 0;
}
bool isLower(char c) {
    return std::islower(static_cast<unsigned char>(c)) != 0;
}
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool redactionEndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

/// The name with its escapes decoded (as it stands when they are malformed), for checking only.
std::string decodedName(std::string_view name) {
    return pf::stringByRemovingPercentEncoding(name).value_or(std::string(name));
}

/// Lower-case words of a name: split at anything but letters and digits, before
/// an upper-case letter that follows a lower-case one, and before the last
/// capital of a run followed by a lower-case letter ("SIGValue": "sig", "value").
std::vector<std::string> wordsOf(std::string_view name) {
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        // Empty words are dropped, so repeated or leading separators add nothing. The clear is
        // needed because a moved-from string has no specified content.
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (!isAlnum(c)) {
            flush();
            continue;
        }
        if (isUpper(c) && i > 0) {
            char before = name[i - 1];
            bool nextLower = i + 1 < name.size() && isLower(name[i + 1]);
            // In "XApiKey" the "A" follows a capital and precedes a lower-case letter, and the "K"
            // follows a lower-case letter, giving "x", "api", "key".
            if (isLower(before) || (isUpper(before) && nextLower)) flush();
        }
        word.push_back(lower(c));
    }
    flush();
    return words;
}

std::size_t findQueryEnd(std::string_view s, std::size_t from) {
    std::size_t hash = s.find('#', from);
    return hash == std::string_view::npos ? s.size() : hash;
}

/// "a=1&password=x" with the sensitive values replaced.
std::string redactedParameters(std::string_view parameters) {
    std::string out;
    std::size_t start = 0;
    // The bound includes the size itself, so a trailing "&" ends in one empty pair and the output
    // keeps its shape.
    while (start <= parameters.size()) {
        std::size_t amp = parameters.find('&', start);
        std::size_t end = amp == std::string_view::npos ? parameters.size() : amp;
        std::string_view pair = parameters.substr(start, end - start);
        std::size_t eq = pair.find('=');
        // The decoded name serves the check alone and the original is written out: "pass%77ord=x"
        // becomes "pass%77ord=<redacted>". A pair without "=" is copied.
        if (eq != std::string_view::npos && VLIsSensitiveName(decodedName(pair.substr(0, eq)))) {
            out.append(pair.substr(0, eq + 1));
            out.append(kVLRedactedValue);
        } else {
            out.append(pair);
        }
        if (amp == std::string_view::npos) break;
        out.push_back('&');
        start = amp + 1;
    }
    return out;
}

/// Length of a scheme followed by ":" at the start, 0 when there is none.
std::size_t schemeLength(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return 0;
    std::size_t i = 1;
    while (i < s.size() && (isAlnum(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
    return i < s.size() && s[i] == ':' ? i : 0;
}

// The closing marks let a URL inside quotes, brackets or a list end there; VLRedactedText reads on
// from the mark as ordinary text.
bool endsURL(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '<' || c == '>' || c == '`' ||
           c == ')' || c == ']' || c == '}' || c == ';' || c == ',';
}

// With these marks included, "X-Api-Key" is read as one name, and its words can be judged
// together.
bool isNameCharacter(char c) {
    return isAlnum(c) || c == '_' || c == '-' || c == '.';
}

}  // namespace

bool VLIsSensitiveName(std::string_view name) {
    auto words = wordsOf(name);
    // Joining the words removes case and separators, so "WPA-Key" and "wpa_key" both become
    // "wpakey". An empty name has no words and is not sensitive.
    std::string whole;
    for (const std::string& w : words) whole += w;
    if (std::find(kSensitiveWholeNames.begin(), kSensitiveWholeNames.end(), whole) != kSensitiveWholeNames.end()) {
        return true;
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (std::find(kSensitiveWords.begin(), kSensitiveWords.end(), w) != kSensitiveWords.end()) return true;
        for (const char* ending : kSensitiveEndings) {
            if (redactionEndsWith(w, ending)) return true;
        }
        // "key" counts when it is the whole name or follows a qualifier: "api_key" is sensitive,
        // "sortKey" is not. A word ending in "apikey" needs no qualifier.
        if (w == "key" || redactionEndsWith(w, "apikey")) {
            if (words.size() == 1 || redactionEndsWith(w, "apikey")) return true;
            if (i > 0 && std::find(kKeyQualifiers.begin(), kKeyQualifiers.end(), words[i - 1]) != kKeyQualifiers.end())
                return true;
        }
    }
    return false;
}

std::string VLRedactedURLString(std::string_view url) {
    std::string out;
    // Everything before this index has already been written to the output; each part below moves
    // it on.
    std::size_t position = 0;
    std::size_t scheme = schemeLength(url);
    if (scheme > 0 && url.substr(scheme, 3) == "://") {
        std::size_t authorityStart = scheme + 3;
        std::size_t authorityEnd = url.find_first_of("/?#", authorityStart);
        if (authorityEnd == std::string_view::npos) authorityEnd = url.size();
        std::string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);
        out.append(url.substr(0, authorityStart));
        // The last "@" ends the user info, so a password holding one is covered whole: "u:p@q@h"
        // gives "u:<redacted>@h".
        std::size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            std::string_view userInfo = authority.substr(0, at);
            std::size_t colon = userInfo.find(':');
            if (colon != std::string_view::npos) {
                out.append(userInfo.substr(0, colon + 1));
                out.append(kVLRedactedValue);
            } else {
                out.append(userInfo);
            }
            out.append(authority.substr(at));
        } else {
            out.append(authority);
        }
        position = authorityEnd;
    }
    std::size_t question = url.find('?', position);
    std::size_t hash = url.find('#', position);
    // A "?" after the "#" belongs to the fragment and does not start a query.
    if (question != std::string_view::npos && (hash == std::string_view::npos || question < hash)) {
        out.append(url.substr(position, question + 1 - position));
        std::size_t queryEnd = findQueryEnd(url, question + 1);
        out.append(redactedParameters(url.substr(question + 1, queryEnd - question - 1)));
        position = queryEnd;
    }
    hash = url.find('#', position);
    if (hash != std::string_view::npos) {
        out.append(url.substr(position, hash + 1 - position));
        std::string_view fragment = url.substr(hash + 1);
        // A fragment with "=" is read as parameters, so "#access_token=abc" loses its value while
        // "#section" is kept.
        out.append(fragment.find('=') == std::string_view::npos ? std::string(fragment) : redactedParameters(fragment));
        return out;
    }
    out.append(url.substr(position));
    return out;
}

std::string VLRedactedHeaderValue(std::string_view name, std::string_view value) {
    if (VLIsSensitiveName(name)) return kVLRedactedValue;
    return std::string(value);
}

pf::Dictionary VLRedactedHeaders(const pf::Dictionary& headers) {
    pf::Dictionary out;
    for (const auto& [name, value] : headers) {
        // The field name is kept either way, so the log still shows that the field was sent.
        out.set(name, VLIsSensitiveName(name) ? pf::Value(kVLRedactedValue) : value);
    }
    return out;
}

std::string VLRedactedText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // Names and URLs are tried only where a run of name characters begins; anything else is
        // copied one character at a time.
        bool wordStart = i == 0 || !isNameCharacter(text[i - 1]);
        if (!wordStart || !(isAlnum(c) || c == '_')) {
            out.push_back(c);
            ++i;
            continue;
        }
        // A URL: scheme "://" up to the next blank or closing mark.
        std::size_t scheme = schemeLength(text.substr(i));
        if (scheme > 0 && text.substr(i + scheme, 3) == "://") {
            std::size_t end = i;
            while (end < text.size() && !endsURL(text[end])) ++end;
            // The URL is consumed whole before the name check, so its scheme and parameters are
            // not read again as names.
            out.append(VLRedactedURLString(text.substr(i, end - i)));
            i = end;
            continue;
        }
        // A name; when it is sensitive and followed by ":" or "=", its value goes.
        std::size_t end = i;
        while (end < text.size() && isNameCharacter(text[end])) ++end;
        std::string_view name = text.substr(i, end - i);
        out.append(name);
        // A quoted key ("password": 1234) is JSON or a property list: its bare values end at their closing mark too.
        bool quotedKey =
            i > 0 && end < text.size() && (text[i - 1] == '"' || text[i - 1] == '\'') && text[end] == text[i - 1];
        // From here only the name is consumed. When a check below fails, the loop resumes right
        // after it, so "password reset" passes unchanged.
        i = end;
        if (!VLIsSensitiveName(name)) continue;
        std::size_t j = i;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '"')) ++j;
        if (j >= text.size() || (text[j] != ':' && text[j] != '=')) continue;
        // "name: value" runs to the end of the line (header fields hold blanks); "name=value" to a blank.
        bool toEndOfLine = text[j] == ':';
        ++j;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        // Copies the closing quote of the key, the separator and the blanks as they stood.
        out.append(text.substr(i, j - i));
        std::size_t valueEnd = j;
        if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
            // The value ends at its closing quote; an escaped one ("\"") is part of it.
            char quote = text[j];
            std::size_t closing = j + 1;
            while (closing < text.size() && text[closing] != quote) closing += text[closing] == '\\' ? 2 : 1;
            // Skipping an escaped character can step past the end, hence ">=". With no closing
            // quote the rest of the text counts as the value.
            if (closing >= text.size()) closing = std::string_view::npos;
            out.push_back(quote);
            out.append(kVLRedactedValue);
            if (closing == std::string_view::npos) {
                valueEnd = text.size();
            } else {
                out.push_back(quote);
                valueEnd = closing + 1;
            }
        } else {
            // "Authorization: Basic abc" is replaced up to the line end, while "password=x y"
            // keeps " y". For a quoted key, as in {"pin": 1234}, the value stops before the brace.
            auto ends = [&](char v) {
                if (v == '\n' || v == '\r' || v == ';' || v == ',' || v == '&') return true;
                if (quotedKey && (v == '}' || v == ']' || v == ' ' || v == '\t')) return true;
                return !toEndOfLine && (v == ' ' || v == '\t');
            };
            while (valueEnd < text.size() && !ends(text[valueEnd])) ++valueEnd;
            // An empty value gets no marker, so "password=" stays as it is.
            if (valueEnd > j) out.append(kVLRedactedValue);
        }
        i = valueEnd;
    }
    return out;
}
