/*
 * Makes, alters and measures picture files for tests, partly through command-line tools and partly
 * by editing bytes. The ImageMagick calls go through runProgram, which hands back status and
 * output, while makePatternJPEG runs its own child because it has to feed it input. The Exif and
 * padding helpers read a whole file, splice bytes in at a place the format allows and write it
 * back, leaving the coded picture untouched. Their checks are fatal gtest assertions, which return
 * from the helper only, so the calling test runs on unless it looks for the failure.
 */
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace pftest {

// argv[0] must be a full path, as execv does not search PATH. The status is -1 when the pipe, fork
// or wait fails or a signal ended the program, and 127 when it could not be started.
std::pair<int, std::string> runProgram(const std::vector<std::string>& argv, bool withStandardError) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {-1, ""};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        if (withStandardError) dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // While the parent holds a write end, read never reports the end of the output. Reading comes
    // before waitpid because a child that fills the pipe would block and never exit.
    close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0) return {-1, out};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string convertTool() {
    return "/usr/bin/convert";
}

void makeImage(const std::vector<std::string>& args, const std::string& output) {
    std::vector<std::string> argv{convertTool()};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(output);
    auto [status, out] = runProgram(argv);
    ASSERT_EQ(status, 0) << "convert failed for " << output;
}

void makeSolidImage(const std::string& size, const std::string& colour, const std::string& output) {
    makeImage({"-size", size, "xc:" + colour}, output);
}

// A failed run gives an empty string, which identifySize then turns into no size.
std::string identifyFormat(const std::string& path, const std::string& format) {
    auto [status, out] = runProgram({"/usr/bin/identify", "-format", format, path});
    return status == 0 ? out : std::string();
}

std::optional<std::pair<long, long>> identifySize(const std::string& path) {
    const std::string text = identifyFormat(path, "%w %h");
    long w = 0, h = 0;
    if (std::sscanf(text.c_str(), "%ld %ld", &w, &h) != 2) return std::nullopt;
    return std::make_pair(w, h);
}

}  // namespace pftest

#include <fstream>
#include <iterator>

namespace pftest {

namespace {

std::vector<unsigned char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<unsigned char>(v >> shift));
}

}  // namespace

// The block is 32 bytes: 6 of "Exif" prefix, 8 of TIFF header, 2 of entry count, 12 for the entry
// and 4 for the next-IFD offset. The entry is tag 0x0112, type 3 (SHORT), count 1, with the
// orientation in the low byte of its value.
std::vector<unsigned char> exifBlockWithOrientation(int orientation) {
    // Little-endian TIFF header, IFD0 at 8 with one SHORT entry, no next IFD.
    return {'E', 'x',  'i',  'f', 0,
            0,   'I',  'I',  42,  0,
            8,   0,    0,    0,   1,
            0,   0x12, 0x01, 3,   0,
            1,   0,    0,    0,   static_cast<unsigned char>(orientation),
            0,   0,    0,    0,   0,
            0,   0};
}

void insertJPEGExif(const std::string& path, int orientation) {
    std::vector<unsigned char> jpeg = readAll(path);
    ASSERT_GE(jpeg.size(), 2u);
    const std::vector<unsigned char> block = exifBlockWithOrientation(orientation);
    // The segment length counts its own two bytes but not the marker, so the 32-byte block gives
    // 34, stored high byte first.
    std::vector<unsigned char> segment{0xFF, 0xE1, static_cast<unsigned char>((block.size() + 2) >> 8),
                                       static_cast<unsigned char>((block.size() + 2) & 0xFF)};
    segment.insert(segment.end(), block.begin(), block.end());
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    writeAll(path, jpeg);
}

std::uint32_t pngCRC(const unsigned char* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction makes a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void insertPNGExif(const std::string& path, int orientation) {
    std::vector<unsigned char> png = readAll(path);
    // 33 bytes are the 8-byte signature and the 25-byte IHDR chunk (length, type, 13 bytes of
    // data, CRC), which must stay first.
    ASSERT_GE(png.size(), 33u);
    std::vector<unsigned char> block = exifBlockWithOrientation(orientation);
    block.erase(block.begin(), block.begin() + 6);  // eXIf holds the TIFF data alone
    std::vector<unsigned char> chunk;
    put32(chunk, static_cast<std::uint32_t>(block.size()));
    for (char c : std::string("eXIf")) chunk.push_back(static_cast<unsigned char>(c));
    chunk.insert(chunk.end(), block.begin(), block.end());
    // The CRC covers the type and data but not the 4-byte length before them.
    put32(chunk, pngCRC(chunk.data() + 4, chunk.size() - 4));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    writeAll(path, png);
}

}  // namespace pftest

namespace pftest {

void makePatternJPEG(const std::string& path, long width, long height, int quality) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string q = std::to_string(quality);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[0], 0);
        close(fds[0]);
        close(fds[1]);
        execl("/usr/bin/cjpeg", "cjpeg", "-quality", q.c_str(), "-outfile", path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[0]);
    FILE* out = fdopen(fds[1], "wb");
    ASSERT_NE(out, nullptr);
    std::fprintf(out, "P6\n%ld %ld\n255\n", width, height);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (long y = 0; y < height; ++y) {
        const double fy = static_cast<double>(y);
        for (long x = 0; x < width; ++x) {
            const double fx = static_cast<double>(x);
            // The amplitudes keep each channel within a byte: red stays within 128 ± 100, green
            // within 128 ± 82 and blue within 128 ± 68, so the casts never wrap.
            const double wave = std::sin(fx / 97 + fy / 131) * 60;
            const double stripes = std::sin(fy / 9) * 50;
            row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>(128 + wave + stripes * 0.8);
            row[static_cast<std::size_t>(x) * 3 + 1] =
                static_cast<unsigned char>(128 - wave * 0.7 + std::sin(fx / 53) * 40);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(128 + stripes - wave * 0.3);
        }
        std::fwrite(row.data(), 1, row.size(), out);
    }
    // Closing flushes the last buffered rows and ends the child's input, so it has to come before
    // the wait.
    std::fclose(out);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "cjpeg failed for " << path;
}

std::optional<double> compareMetric(const std::string& a, const std::string& b, const std::string& metric) {
    // The metric goes to standard error; the exit status only says whether the files differ.
    const std::string out = runProgram({"/usr/bin/compare", "-metric", metric, a, b, "null:"}, true).second;
    // From output such as "1234.5 (0.0188)" this takes 0.0188; strtod stops at the closing
    // parenthesis.
    const auto open = out.find('(');
    if (open == std::string::npos) return std::nullopt;
    return std::strtod(out.c_str() + open + 1, nullptr);
}

void padJPEGToSize(const std::string& path, std::uintmax_t size) {
    std::vector<std::uint8_t> jpeg = readAll(path);
    ASSERT_GE(jpeg.size(), 2u);
    // Even the smallest comment segment takes 4 bytes, so a file already at the wanted size fails
    // here too.
    ASSERT_GE(size, jpeg.size() + 4);
    std::uintmax_t remaining = size - jpeg.size();
    std::vector<std::uint8_t> padding;
    padding.reserve(static_cast<std::size_t>(remaining));
    while (remaining > 0) {
        // A segment is 4 to 65537 bytes: marker, length, then the text.
        std::uintmax_t segment = std::min<std::uintmax_t>(remaining, 65537);
        // Keeps the rest large enough for another segment: with 65539 bytes to fill, a full 65537
        // would leave 2, so this one takes 65535 and leaves 4.
        if (remaining - segment > 0 && remaining - segment < 4) segment = remaining - 4;
        const std::size_t length = static_cast<std::size_t>(segment - 2);
        padding.insert(padding.end(),
                       {0xFF, 0xFE, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF)});
        padding.insert(padding.end(), length - 2, ' ');
        remaining -= segment;
    }
    jpeg.insert(jpeg.begin() + 2, padding.begin(), padding.end());
    writeAll(path, jpeg);
}

void padGIFToSize(const std::string& path, std::uintmax_t size) {
    std::vector<std::uint8_t> gif = readAll(path);
    ASSERT_GE(gif.size(), 13u);
    std::size_t at = 13;
    // Skips the global colour table after the 13-byte header when the flag bit is set. The low
    // three bits n mean 2^(n+1) entries of 3 bytes, so n = 7 gives 768 bytes and an offset of 781.
    if (gif[10] & 0x80) at += 3u * (2u << (gif[10] & 0x07));
    ASSERT_GE(size, gif.size() + 5);
    // Extension introducer and label, sub-blocks of at most 255 bytes, terminator.
    std::uintmax_t body = size - gif.size() - 3;
    std::vector<std::uint8_t> padding{0x21, 0xFE};
    while (body > 0) {
        std::uintmax_t block = std::min<std::uintmax_t>(body, 256);
        // A block counts its length byte, and a remainder of 1 would be a zero length, which ends
        // the extension early. With 257 left, taking 255 leaves 2, a block holding one character.
        if (body - block == 1) block = 255;
        padding.push_back(static_cast<std::uint8_t>(block - 1));
        padding.insert(padding.end(), static_cast<std::size_t>(block - 1), 'x');
        body -= block;
    }
    padding.push_back(0);
    gif.insert(gif.begin() + static_cast<long>(at), padding.begin(), padding.end());
    writeAll(path, gif);
}

}  // namespace pftest
