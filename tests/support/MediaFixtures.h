#pragma once

// Media fixtures made by the ffmpeg command at test time: songs whose byte
// rate gives round figures, compressed songs, an encrypted one, a movie, and
// a song library folder the simulated device serves.

#include <string>
#include <vector>

namespace pftest {

/// `ffmpeg -y -loglevel error ARGS...`; fails the test when ffmpeg fails.
void runFFmpeg(std::vector<std::string> args);
/// A WAV song: 16 kHz mono 8-bit, so 16,000 bytes a second behind a 44-byte header.
void makeWavSong(const std::string& path, double seconds, int frequency = 440);
inline constexpr long kWavSongHeader = 44;
inline constexpr long kWavSongBytesPerSecond = 16000;
void makeAACSong(const std::string& path, double seconds);
void makeMP3Song(const std::string& path, double seconds);
/// An AAC song in an MP4 container encrypted with common encryption (AES-CTR).
void makeEncryptedSong(const std::string& path, double seconds);
/// A small movie: 160x120 video at 30 frames a second and a tone.
void makeMovie(const std::string& path, double seconds);

/// One song of a library for the simulated device.
struct LibrarySong {
    std::string title;
    std::string file;  // under Data/Music/
    std::string artist = "Artist";
    std::string album = "Album";
    std::string genre = "Folk";
    long track = 1;
    double duration = 0;
};
/// Writes `folder`/library.json for these songs and makes Data/Music/; the
/// files themselves are made by the caller (see musicFile).
void writeSongLibrary(const std::string& folder, const std::vector<LibrarySong>& songs);
/// The path of a song file of such a library.
std::string musicFile(const std::string& folder, const std::string& file);
/// Its device path ("/static/Data/Music/NAME", for names that need no escapes), as item URLs give it.
std::string musicPath(const std::string& file);

}  // namespace pftest
