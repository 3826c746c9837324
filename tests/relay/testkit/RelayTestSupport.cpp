#include "relay/testkit/RelayTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/Fixtures.h"

extern char** environ;

namespace kesptest {

// Bulk copies: a byte-wise one of a large download takes minutes under ThreadSanitizer.
Bytes bytesOf(const std::string& text) {
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    return Bytes(data, data + text.size());
}
std::string textOf(const Bytes& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::string hexOf(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

Bytes fromHex(const std::string& hex) {
    Bytes out;
    std::string digits;
    for (char c : hex) {
        if (!isspace(static_cast<unsigned char>(c))) digits += c;
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return out;
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + path);
    Bytes bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw std::runtime_error("cannot read " + path);
    return bytes;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

namespace {
thread_local bool kitThread = false;
}

void markKitThread() {
    kitThread = true;
}

bool onKitThread() {
    return kitThread;
}

std::string keyFixture(const std::string& name) {
    return pftest::fixturePath("relay/" + name);
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kesp-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::put(const std::string& name, const Bytes& bytes) const {
    writeFile(file(name), bytes);
    return file(name);
}

CommandResult run(const std::vector<std::string>& argv, const Bytes& input) {
    TempDir io;
    const std::string in = io.put("stdin", input);
    const std::string out = io.file("stdout");
    const std::string err = io.file("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    CommandResult result;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = textOf(readFile(out));
    result.err = textOf(readFile(err));
    return result;
}

CommandResult python(const std::string& script, const std::vector<std::string>& args, const Bytes& input) {
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, input);
}

Bytes checkedOutput(const std::vector<std::string>& argv, const Bytes& input) {
    const CommandResult r = run(argv, input);
    std::string command;
    for (const std::string& a : argv) command += a + " ";
    EXPECT_EQ(r.status, 0) << command << "\n" << r.err;
    return bytesOf(r.out);
}

LogCapture::LogCapture() : Kesp::LogHandler("*", 0x3f) {
    Kesp::Logger::InstallHandler(this);
}

LogCapture::~LogCapture() {
    Kesp::Logger::UninstallHandler(this);
}

void LogCapture::logMessage(const char* tag, uint32_t level, const char* text) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back({level, tag ? tag : "", text});
}

bool LogCapture::contains(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Line& l : lines_) {
        if (l.text.find(text) != std::string::npos) return true;
    }
    return false;
}

bool LogCapture::containsTagged(const std::string& tag, const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Line& l : lines_) {
        if (l.tag == tag && l.text.find(text) != std::string::npos) return true;
    }
    return false;
}

std::string LogCapture::all() const {
    std::string out;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Line& l : lines_) out += "[" + l.tag + "] " + l.text + "\n";
    return out;
}

std::pair<std::string, std::string> pythonKeyAndIV(const Bytes& material, const Bytes& salt) {
    const auto r = python(
        "import sys, hashlib\n"
        "data = bytes.fromhex(sys.argv[1]); salt = bytes.fromhex(sys.argv[2][:-1])\n"
        "out, d = b'', b''\n"
        "while len(out) < 48:\n"
        "    d = hashlib.sha1(d + data + salt).digest()\n"
        "    for _ in range(4): d = hashlib.sha1(d).digest()\n"
        "    out += d\n"
        "print(out[:32].hex(), out[32:48].hex())\n",
        {hexOf(material), hexOf(salt) + "."});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto space = r.out.find(' ');
    return {r.out.substr(0, space), r.out.substr(space + 1, 32)};
}

Bytes opensslAes(const std::pair<std::string, std::string>& keyIV, const Bytes& in, bool decrypt, bool pad) {
    std::vector<std::string> argv = {"openssl", "enc", "-aes-256-cbc", "-K", keyIV.first, "-iv", keyIV.second};
    if (decrypt) argv.push_back("-d");
    if (!pad) argv.push_back("-nopad");
    return checkedOutput(argv, in);
}

const char* const kPythonTlv =
    "def tlv(tag, value):\n"
    "    n = len(value)\n"
    "    if n < 128: length = bytes([n])\n"
    "    elif n < 16384: length = bytes([0x80 | n >> 7, n & 0x7F])\n"
    "    else: length = bytes([0x80 | n >> 14, 0x80 | (n >> 7) & 0x7F, n & 0x7F])\n"
    "    return tag.encode() + length + value\n"
    "def tlist(tag, value):\n"
    "    n = len(value)\n"
    "    return tag.encode() + bytes([0x80 | n >> 14, 0x80 | (n >> 7) & 0x7F, n & 0x7F]) + value\n";

namespace {

std::string base64File(const std::string& path) {
    const CommandResult r = run({"openssl", "base64", "-A", "-in", path});
    if (r.status != 0) throw std::runtime_error("openssl base64 failed");
    return r.out;
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::map<std::string, std::string> testOemSettings() {
    return {
        {"selfCertificateId", kTestSelfCertID},
        {"relayHost", "127.0.0.1"},
        {"stunHost", "localhost"},
        {"issuerPublicKey", base64File(keyFixture("issuer-public.der"))},
        {"selfCertificateSigningKey", base64File(keyFixture("signing.der"))},
        {"accessKeySalt", kTestSaltA},
        {"cipherKeySalt", kTestSaltC},
        {"defaultCipherKey", kTestDefaultKeyHex},
        {"passwordObfuscationKey", kTestObfuscationKeyHex},
        {"#deviceFrameCheckConstant", std::to_string(kTestFrameCheckConstant)},
    };
}

std::string installOemConfiguration(const TempDir& dir, const std::map<std::string, std::string>& settings) {
    std::string json = "{\n";
    bool first = true;
    for (const auto& [name, value] : settings) {
        if (!first) json += ",\n";
        first = false;
        if (!name.empty() && name[0] == '#') {
            json += "  " + jsonString(name.substr(1)) + ": " + value;
        } else {
            json += "  " + jsonString(name) + ": " + jsonString(value);
        }
    }
    json += "\n}\n";
    const std::string path = dir.put("oem.json", bytesOf(json));
    setenv("KESP_OEM_CONFIGURATION", path.c_str(), 1);
    return path;
}

}  // namespace kesptest
