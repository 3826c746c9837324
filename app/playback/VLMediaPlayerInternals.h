#pragma once

// Helpers the two halves of the music player share (defined in
// VLPelloranAppDelegate+MediaPlayer.cpp).

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class VLStreamingServices;

namespace vlplayback {

/// A song dictionary from a dictionary or an item; none for anything else.
std::optional<pf::Dictionary> songDictionaryOf(const pf::Value& value);
std::optional<std::string> songURLOf(const pf::Dictionary& song);
/// Its URL names a supported audio format.
bool isPlayableSong(const pf::Dictionary& song);
bool isLocalSong(const pf::Dictionary& song);
/// The song's position in the list, -1 when it is not there.
long long positionOf(const std::optional<pf::Array>& list, const std::optional<pf::Dictionary>& song);
std::optional<pf::Dictionary> songAt(const std::optional<pf::Array>& list, long long index);
long long countOf(const std::optional<pf::Array>& list);
std::shared_ptr<VLStreamingServices> streaming();
bool castConnected();
bool isMainThread();

}  // namespace vlplayback

/// The bytes of a proxied song that must be on the phone before it starts.
long long proxiedSongStartSize(long long length, double seconds);
