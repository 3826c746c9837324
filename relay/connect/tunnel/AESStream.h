#pragma once

#include "relay/connect/tunnel/ICipheredStream.h"

#include <atomic>
#include <memory>

namespace Kesp {

class AESStreamCipher;

/// AES-256-CBC over the underlying stream, one chain per direction, no
/// padding: writes and reads are whole 16-byte blocks. Owns the underlying stream.
class AESStream : public ICipheredStream {
public:
    static constexpr int64_t kBlockSize = 16;
    /// Reported to a reader whose ciphertext does not decipher.
    static constexpr int64_t kDecryptFailed = -2500;
    /// Immediate retries of a write the underlying stream answers with -1
    /// (which also means it is detached, which retrying does not change).
    static constexpr int kMaxWriteRetries = 100;

    AESStream(IStream* underlying, const uint8_t* key, int keyLength);
    ~AESStream() override;

    /// `length` a multiple of 16; the ciphertext length, or the failure.
    int64_t writeData(const void* data, int64_t length) override;
    /// `size` a multiple of 16; completes with whole blocks, at most `size`.
    /// A null buffer with size 0 cancels the pending read.
    void asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) override;
    int32_t close() override;
    void readData(void* data, int64_t length) override;

private:
    std::unique_ptr<AESStreamCipher> cipher_;
    IStreamReadHandler* clientHandler_ = nullptr;
    uint8_t* clientBuffer_ = nullptr;
    int64_t clientBufferSz_ = 0;
    int64_t received_ = 0;
    // Cancels under way: a completion they wait out asks for no more bytes.
    std::atomic<int> cancelling_{0};
};

}  // namespace Kesp
