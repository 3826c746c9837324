#include "support/ImageFixtures.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace pftest {

std::pair<int, std::string> runProgram(const std::vector<std::string>& argv) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {-1, ""};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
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
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void insertPNGExif(const std::string& path, int orientation) {
    std::vector<unsigned char> png = readAll(path);
    ASSERT_GE(png.size(), 33u);
    std::vector<unsigned char> block = exifBlockWithOrientation(orientation);
    block.erase(block.begin(), block.begin() + 6);  // eXIf holds the TIFF data alone
    std::vector<unsigned char> chunk;
    put32(chunk, static_cast<std::uint32_t>(block.size()));
    for (char c : std::string("eXIf")) chunk.push_back(static_cast<unsigned char>(c));
    chunk.insert(chunk.end(), block.begin(), block.end());
    put32(chunk, pngCRC(chunk.data() + 4, chunk.size() - 4));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    writeAll(path, png);
}

}  // namespace pftest
