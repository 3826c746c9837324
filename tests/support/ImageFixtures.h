#pragma once

// Image fixtures made by ImageMagick at test time, and its `identify` as the
// independent check of what the code wrote.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pftest {

/// Runs a program (no shell) and returns its exit status and standard output
/// (and its standard error too, when asked).
std::pair<int, std::string> runProgram(const std::vector<std::string>& argv, bool withStandardError = false);

/// ImageMagick's `convert` (the Debian one, whatever else the PATH holds).
std::string convertTool();
/// `convert ARGS... OUTPUT`; fails the test when convert fails.
void makeImage(const std::vector<std::string>& args, const std::string& output);
/// A plain image of a size and colour ("140x200", "red", "out.jpg").
void makeSolidImage(const std::string& size, const std::string& colour, const std::string& output);
/// Width and height as `identify` reads them; none when it cannot.
std::optional<std::pair<long, long>> identifySize(const std::string& path);
/// `identify -format FORMAT` of the file.
std::string identifyFormat(const std::string& path, const std::string& format);

}  // namespace pftest

namespace pftest {

/// A minimal EXIF block (starting "Exif\0\0") holding only an orientation tag.
std::vector<unsigned char> exifBlockWithOrientation(int orientation);
/// Puts that block into a JPEG file as its first APP1 segment, so that
/// `convert -orient` has a tag to set (it sets none on a file without EXIF).
void insertJPEGExif(const std::string& path, int orientation);
/// Puts it into a PNG file as an eXIf chunk after the header chunk.
void insertPNGExif(const std::string& path, int orientation);
/// The CRC-32 of PNG chunks.
std::uint32_t pngCRC(const unsigned char* data, std::size_t size);

/// A photo-like baseline JPEG made by `cjpeg` from rows streamed to it, so
/// that no size needs the picture in memory: smooth colour waves whose
/// stripes change every few rows, so that a lost or shifted row shows.
void makePatternJPEG(const std::string& path, long width, long height, int quality = 90);
/// ImageMagick's `compare -metric METRIC` of two files: the normalised
/// figure it prints in parentheses; none when it prints none.
std::optional<double> compareMetric(const std::string& a, const std::string& b, const std::string& metric = "RMSE");
/// Grows a JPEG file to exactly `size` bytes with comment segments after
/// its start marker (the picture stays the same).
void padJPEGToSize(const std::string& path, std::uintmax_t size);
/// Grows a GIF file to exactly `size` bytes with a comment extension after
/// its colour table.
void padGIFToSize(const std::string& path, std::uintmax_t size);

}  // namespace pftest
