#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "relay/core/tqPlatformAbstractionLayer/LogHandler.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

// Helpers of the relay tests: temporary folders, running the independent
// tools (openssl, python3) as subprocesses, captured log lines, and a test
// configuration built from the test-only keys under tests/fixtures/relay.
namespace kesptest {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& text);
std::string textOf(const Bytes& bytes);
std::string hexOf(const Bytes& bytes);
Bytes fromHex(const std::string& hex);
Bytes readFile(const std::string& path);
void writeFile(const std::string& path, const Bytes& bytes);
/// A file of the test-only keys: tests/fixtures/relay/NAME.
std::string keyFixture(const std::string& name);

/// Marks the calling thread as one of the fake servers' own, so that a
/// benchmark can tell their work from the library's.
void markKitThread();
bool onKitThread();

/// A fresh temporary folder, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    /// Writes `bytes` to a file of the folder and returns its path.
    std::string put(const std::string& name, const Bytes& bytes) const;

private:
    std::string path_;
};

struct CommandResult {
    int status = -1;  // exit status, or -1 when the program could not run
    std::string out;
    std::string err;
};

/// Runs a program (searched in PATH) with `input` on its standard input.
CommandResult run(const std::vector<std::string>& argv, const Bytes& input = {});
/// Runs `python3 -c script args...`; the script reads sys.argv[1:] and stdin.
CommandResult python(const std::string& script, const std::vector<std::string>& args = {}, const Bytes& input = {});
/// Runs a program and returns its standard output; the test fails when it exits non-zero.
Bytes checkedOutput(const std::vector<std::string>& argv, const Bytes& input = {});

/// EVP_BytesToKey for AES-256-CBC with SHA-1 and 5 rounds, written out in
/// Python: the key (32 bytes) and IV (16 bytes) as hex.
std::pair<std::string, std::string> pythonKeyAndIV(const Bytes& material, const Bytes& salt = {});
/// `openssl enc -aes-256-cbc -K key -iv iv` over `in` (with -d, -nopad as asked).
Bytes opensslAes(const std::pair<std::string, std::string>& keyIV, const Bytes& in, bool decrypt, bool pad = true);
/// Python definitions of a TLV writer built from the byte tables:
/// tlv(tag, value) with the shortest length, tlist(tag, value) with the fixed 3-byte length.
extern const char* const kPythonTlv;

/// Captures the library's log lines while alive.
class LogCapture : public Kesp::LogHandler {
public:
    LogCapture();
    ~LogCapture() override;
    void logMessage(const char* tag, uint32_t level, const char* text) override;
    bool contains(const std::string& text) const;
    bool containsTagged(const std::string& tag, const std::string& text) const;
    std::string all() const;

private:
    struct Line {
        uint32_t level;
        std::string tag;
        std::string text;
    };
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

/// Values of the test configuration (not anybody's secrets).
inline const std::string kTestSaltA = "test-access-salt-0123456789-abcdefghijklmnop";   // 44
inline const std::string kTestSaltC = "test-cipher-salt-0123456789-abcdefghijklmnopq";  // 45
inline const std::string kTestDefaultKeyHex = "00112233445566778899aabbccddeeff";
inline const std::string kTestSelfCertID = "TST-123456";
inline const std::string kTestObfuscationKeyHex = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
inline constexpr uint8_t kTestFrameCheckConstant = 0xA5;

/// The settings of the test configuration; tests change or drop some.
std::map<std::string, std::string> testOemSettings();
/// Writes the settings as a JSON object (values as strings, "#name" values as
/// numbers) to DIR/oem.json and points KESP_OEM_CONFIGURATION at it.
std::string installOemConfiguration(const TempDir& dir, const std::map<std::string, std::string>& settings);

}  // namespace kesptest
