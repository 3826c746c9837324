/*
 * Each call writes the inputs and a generated script to temporary files, runs the script and turns
 * its output back into strings. Values travel in both directions as one line of hex each, so line
 * feeds or NULs inside them cannot upset the line structure. A lone "!" marks an exception, which
 * no hex output can be mistaken for.
 */
#pragma once

// Runs Python's standard library as an independent oracle: each input goes
// through a Python expression over `s` (bytes) that yields bytes or str.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace pftest {

// The loop variable is unsigned because a negative char would index before the table. Byte 0xC3
// gives "c3".
inline std::string toHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Takes digits in pairs, "4142" giving "AB", and ignores an odd last digit. std::stoi throws when
// a pair does not start with a hex digit.
inline std::string fromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

/// One output per input: the expression's value, or "<error>" when Python
/// raised. `setup` may import modules or define helpers.
inline std::vector<std::string> pythonMap(const std::string& setup, const std::string& expression,
                                          const std::vector<std::string>& inputs) {
    std::string dir = ::testing::TempDir();
    // The process ID keeps test processes that run side by side from sharing files.
    std::string inputPath = dir + "/oracle-in-" + std::to_string(::getpid()) + ".txt";
    std::string scriptPath = dir + "/oracle-" + std::to_string(::getpid()) + ".py";
    {
        // The block closes both streams, so the files are complete before Python opens them.
        std::ofstream in(inputPath, std::ios::binary);
        for (const auto& s : inputs) in << toHex(s) << "\n";
        std::ofstream script(scriptPath, std::ios::binary);
        // The expression runs inside the try, and so does hexlify: a result that is neither str
        // nor bytes-like, such as None, also ends as "!".
        script << "import sys, binascii\n"
               << setup << "\n"
               << "for line in open(sys.argv[1]):\n"
               << "    s = binascii.unhexlify(line.strip())\n"
               << "    try:\n"
               << "        r = (" << expression << ")\n"
               << "        if isinstance(r, str): r = r.encode('utf-8')\n"
               << "        print(binascii.hexlify(r).decode())\n"
               << "    except Exception:\n"
               << "        print('!')\n";
    }
    std::vector<std::string> out;
    std::string command = "/usr/bin/python3 " + scriptPath + " " + inputPath;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run python3";
        return out;
    }
    std::string all;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) all.append(buffer, n);
    // An empty line is kept as an empty result, and a last line without a line feed still counts.
    for (std::size_t start = 0; start < all.size();) {
        auto end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        out.push_back(line == "!" ? "<error>" : fromHex(line));
        start = end + 1;
    }
    EXPECT_EQ(::pclose(pipe), 0) << "python3 failed";
    std::remove(inputPath.c_str());
    std::remove(scriptPath.c_str());
    EXPECT_EQ(out.size(), inputs.size());
    // Even after a count mismatch, callers can index one result per input.
    out.resize(inputs.size());
    return out;
}

}  // namespace pftest
