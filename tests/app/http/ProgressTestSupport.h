#pragma once

// Receivers that record the progress messages they get, and the upload sink peer.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/http/RQEProgressDelegate.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace enginetest {

/// Records every progress message, in order: the selector and its number
/// (the count for byte and size messages, the fraction for setProgress:).
class ProgressRecorder : public RQEProgressDelegate {
public:
    explicit ProgressRecorder(std::vector<std::string> selectors = {
                                  kRQEDidReceiveBytesSelector, kRQEDidSendBytesSelector,
                                  kRQEIncrementDownloadSizeBySelector, kRQEIncrementUploadSizeBySelector,
                                  kRQESetProgressSelector}) {
        for (const auto& selector : selectors) {
            setHandler(selector, [this, selector](const std::shared_ptr<RQEHTTPRequest>&, const pf::Value& v) {
                std::lock_guard lock(mutex_);
                events_.emplace_back(selector, v.doubleValue());
            });
        }
    }

    std::vector<std::pair<std::string, double>> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<double> values(const std::string& selector) const {
        std::vector<double> out;
        for (const auto& [s, v] : events()) {
            if (s == selector) out.push_back(v);
        }
        return out;
    }
    double sum(const std::string& selector) const {
        double total = 0;
        for (double v : values(selector)) total += v;
        return total;
    }
    std::vector<double> fractions() const { return values(kRQESetProgressSelector); }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, double>> events_;
};

/// tests/fixtures/http/upload_sink.py on an ephemeral port.
class UploadSink {
public:
    UploadSink() : process_({"/usr/bin/python3", pftest::fixturePath("http/upload_sink.py")}, true) {
        port_ = std::stoi(process_.readLine());
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    pftest::ChildProcess process_;
    int port_ = 0;
};

}  // namespace enginetest
