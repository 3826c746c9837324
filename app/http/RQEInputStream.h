#pragma once

#include <memory>

#include "platform/foundation/InputStream.h"

class RQEHTTPRequest;

/// A request body on its way to the network: every read is counted as
/// bandwidth used, and while bandwidth is throttled a read hands over no more
/// than the current allowance (at least one byte, so a transfer never stalls).
class RQEInputStream : public pf::InputStream {
public:
    RQEInputStream(pf::InputStreamPtr stream, std::weak_ptr<RQEHTTPRequest> request);
    static std::shared_ptr<RQEInputStream> inputStreamWithFileAtPath(const std::string& path,
                                                                     const std::shared_ptr<RQEHTTPRequest>& request);
    static std::shared_ptr<RQEInputStream> inputStreamWithData(std::shared_ptr<const pf::Data> data,
                                                               const std::shared_ptr<RQEHTTPRequest>& request);

    void open() override { stream_->open(); }
    void close() override { stream_->close(); }
    long read(std::uint8_t* buffer, std::size_t maxLength) override;
    bool hasBytesAvailable() const override { return stream_->hasBytesAvailable(); }
    pf::StreamStatus streamStatus() const override { return stream_->streamStatus(); }
    pf::ErrorPtr streamError() const override { return stream_->streamError(); }
    /// While the allowance of this second is spent, waits (on the request's
    /// loop and clock) for the wake-up time instead of reading a byte a time.
    bool notifyWhenReadable(std::function<void()> ready) override;

    const pf::InputStreamPtr& stream() const { return stream_; }

private:
    pf::InputStreamPtr stream_;
    std::weak_ptr<RQEHTTPRequest> request_;
};
