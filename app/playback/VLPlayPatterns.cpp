/*
 * Judges a URL by its ending alone, lower-cased first since the patterns list lower-case
 * extensions: "A.MP3" counts as audio.
 */
#include "app/playback/VLPlayPatterns.h"

#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/Strings.h"

bool isSupportedAudioURL(std::string_view url) {
    return pf::evaluateMatches(pf::lowercaseString(url), kVLSupportedAudioPattern);
}

bool isSupportedVideoURL(std::string_view url) {
    return pf::evaluateMatches(pf::lowercaseString(url), kVLSupportedVideoPattern);
}
