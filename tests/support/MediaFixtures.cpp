/*
 * Makes short songs and movies from ffmpeg's built-in test sources, and writes the library list
 * that names songs. The makers differ only in the arguments they hand to runFFmpeg, which fails
 * the test with ffmpeg's own message. writeSongLibrary creates the music folder and library.json
 * but no audio, so the caller puts each song at the place musicFile gives.
 */
#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/foundation/JSON.h"
#include "platform/foundation/Value.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"

namespace pftest {

namespace {

// Three fixed decimals, so 1.5 becomes "1.500" and lengths are good to a millisecond.
std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", s);
    return text;
}

}  // namespace

// Standard error is captured as well, because ffmpeg writes its messages there.
void runFFmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/ffmpeg", "-y", "-nostdin", "-loglevel", "error"});
    auto [status, out] = runProgram(args, true);
    ASSERT_EQ(status, 0) << out;
}

// Dropping metadata and asking for bitexact output keeps ffmpeg's version text out of the file.
// One byte per sample at 16000 Hz mono makes 2 seconds 32000 bytes of sound.
void makeWavSong(const std::string& path, double length, int frequency) {
    runFFmpeg({"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(frequency) + ":duration=" + seconds(length),
               "-ar", "16000", "-ac", "1", "-c:a", "pcm_u8", "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:a",
               "+bitexact", path});
}

void makeAACSong(const std::string& path, double length) {
    runFFmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=330:duration=" + seconds(length), "-c:a", "aac", "-b:a", "64k", path});
}

void makeMP3Song(const std::string& path, double length) {
    runFFmpeg({"-f", "lavfi", "-i", "sine=frequency=550:duration=" + seconds(length), "-c:a", "libmp3lame", "-b:a",
               "64k", path});
}

// The encryption options belong to the MP4 muxer, so the format is named outright rather than
// taken from the path's extension.
void makeEncryptedSong(const std::string& path, double length) {
    runFFmpeg({"-f", "lavfi", "-i", "sine=frequency=660:duration=" + seconds(length), "-c:a", "aac", "-b:a", "64k",
               "-encryption_scheme", "cenc-aes-ctr", "-encryption_key", "76a6c65c5ea762046bd749a2e632ccbb",
               "-encryption_kid", "a7e61c373e219033c21091fa607bf3b8", "-f", "mp4", path});
}

// faststart moves the index ahead of the media data, so playing can begin before the whole file
// has arrived.
void makeMovie(const std::string& path, double length) {
    runFFmpeg({"-f", "lavfi", "-i", "testsrc=duration=" + seconds(length) + ":size=160x120:rate=30", "-f", "lavfi",
               "-i", "sine=frequency=440:duration=" + seconds(length), "-pix_fmt", "yuv420p", "-c:v", "mpeg4", "-c:a",
               "aac", "-shortest", "-movflags", "+faststart", path});
}

void writeSongLibrary(const std::string& folder, const std::vector<LibrarySong>& songs) {
    std::filesystem::create_directories(folder + "/Data/Music");
    pf::Array entries;
    for (const auto& s : songs) {
        entries.push_back(pf::Dictionary{{"title", s.title},
                                         {"file", s.file},
                                         {"artist", s.artist},
                                         {"album", s.album},
                                         {"genre", s.genre},
                                         {"track", s.track},
                                         {"duration", s.duration}});
    }
    auto text = pf::JSON::stringWithJSONObject(pf::Value(pf::Dictionary{{"songs", entries}}));
    ASSERT_TRUE(text);
    writeFile(folder + "/library.json", *text);
}

std::string musicFile(const std::string& folder, const std::string& file) {
    return folder + "/Data/Music/" + file;
}

// The counterpart of musicFile for the same song: a path under /static instead of one on disk.
std::string musicPath(const std::string& file) {
    return "/static/Data/Music/" + file;
}

}  // namespace pftest
