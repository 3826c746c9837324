#pragma once

// Fakes of the services the foundation helpers read, and a bundle of string
// tables for localized texts.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLActionBarServices.h"
#include "app/foundation/VLCloudFolderServices.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLContentOrdering.h"
#include "support/TestSupport.h"

namespace apptest {

/// Runs `body` in a forked child (single-threaded, so it may change its own
/// namespaces) and returns the text it produced. The test fails when the
/// child does not exit normally with status 0 (`body` answering false).
inline std::string runInChild(const std::function<bool(std::string& out)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return {};
    }
    if (child == 0) {
        ::close(fds[0]);
        std::string out;
        bool ok = body(out);
        const char* p = out.data();
        std::size_t left = out.size();
        while (left > 0) {
            ssize_t n = ::write(fds[1], p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) _exit(2);
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        _exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child: " << text;
    return text;
}

/// A connection state a test sets field by field; installed while it lives.
class FakeConnection : public VLConnectionServices {
public:
    std::optional<std::string> address;
    std::optional<VLCurrentDevice> device;
    std::optional<std::string> uid;
    long kind = 0;
    std::optional<std::string> revision;
    std::optional<std::string> host;
    std::optional<VLHostedAgent> agent;
    bool cloudRootFoldersSupported = false;

    std::optional<std::string> pelloranIPAddress() const override { return address; }
    std::optional<VLCurrentDevice> currentDevice() const override { return device; }
    std::optional<std::string> UID() const override { return uid; }
    long connectedZRVType() const override { return kind; }
    std::optional<std::string> pelloranRevision() const override { return revision; }
    std::optional<std::string> hostname() const override { return host; }
    std::optional<VLHostedAgent> selectedAgent() const override { return agent; }
    bool isGetCloudRootFoldersSupported() const override { return cloudRootFoldersSupported; }

    /// Makes a fake and installs it.
    static std::shared_ptr<FakeConnection> install() {
        auto fake = std::make_shared<FakeConnection>();
        VLConnectionServicesProvider::setCurrent(fake);
        return fake;
    }
};

class FakeCloudFolders : public VLCloudFolderServices {
public:
    std::string partition;
    std::map<long, std::optional<std::string>> roots;

    std::string selectedPartition() const override { return partition; }
    std::optional<std::string> cloudRootFolderUrlForType(long cloudType) const override {
        auto found = roots.find(cloudType);
        return found == roots.end() ? std::nullopt : found->second;
    }

    static std::shared_ptr<FakeCloudFolders> install() {
        auto fake = std::make_shared<FakeCloudFolders>();
        VLCloudFolderServicesProvider::setCurrent(fake);
        return fake;
    }
};

/// Button type 100 + criterion, titled "Criterion <type>".
class FakeActionBar : public VLActionBarServices {
public:
    long actionBarButtonTypeLinkedToOrderCriteria(long orderCriteria) const override { return 100 + orderCriteria; }
    std::string titleForActionBarButtonType(long buttonType) const override {
        return "Criterion " + std::to_string(buttonType);
    }
};

class FakeOrdering : public VLContentOrdering {
public:
    FakeOrdering(long criteria, long mode) : criteria_(criteria), mode_(mode) {}
    long contentOrderCriteria() const override { return criteria_; }
    long contentOrderMode() const override { return mode_; }

private:
    long criteria_;
    long mode_;
};

/// A main bundle in the test's home: the application's Info.plist and string
/// tables written by the test (`"key" = "value";` entries at the top level,
/// where the in-app language's tables live).
class TestBundle {
public:
    explicit TestBundle(const std::string& home, bool withInfo = true) : path_(home + "/Test.bundle") {
        std::filesystem::create_directories(path_);
        if (withInfo) std::filesystem::copy_file(pftest::sourceDir() + "/resources/Info.plist", path_ + "/Info.plist");
        setenv("PELLORAN_BUNDLE", path_.c_str(), 1);
    }
    ~TestBundle() { unsetenv("PELLORAN_BUNDLE"); }
    TestBundle(const TestBundle&) = delete;
    TestBundle& operator=(const TestBundle&) = delete;

    void addTable(const std::string& table, const std::map<std::string, std::string>& entries) const {
        std::ofstream out(path_ + "/" + table + ".strings", std::ios::binary);
        for (const auto& [key, value] : entries) out << quoted(key) << " = " << quoted(value) << ";\n";
    }

    const std::string& path() const { return path_; }

private:
    static std::string quoted(const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    }

    std::string path_;
};

}  // namespace apptest
