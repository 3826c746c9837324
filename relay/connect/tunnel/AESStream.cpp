#include "relay/connect/tunnel/AESStream.h"

#include "relay/core/crypto/AESStreamCipher.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {
constexpr const char* kAESStreamTag = "AESStream";
}

AESStream::AESStream(IStream* underlying, const uint8_t* key, int keyLength)
    : ICipheredStream(underlying), cipher_(std::make_unique<AESStreamCipher>()) {
    if (!cipher_->init(key, keyLength, nullptr, 0)) Logger::Warning(kAESStreamTag, "Failed to initialise the cipher !");
}

AESStream::~AESStream() {
    delete underlying_;
}

int64_t AESStream::writeData(const void* data, int64_t length) {
    KESP_ASSERT(!(length & (kBlockSize - 1)));
    if (length <= 0) return length;
    resizeTxBuffer(static_cast<size_t>(length) + 15);
    int produced = static_cast<int>(tx_.size());
    if (cipher_->encrypt(static_cast<const uint8_t*>(data), static_cast<int>(length), tx_.data(), &produced) == 0) {
        Logger::Warning(kAESStreamTag, "Failed to encrypt !");
        return -1;
    }
    int64_t done = 0;
    int retries = 0;
    while (done < produced) {
        const int64_t n = underlying_->writeData(tx_.data() + done, produced - done);
        if (n == -1) {
            if (++retries > kMaxWriteRetries) return -1;
            continue;
        }
        if (n <= 0) return n;
        done += n;
    }
    return produced;
}

void AESStream::asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) {
    if (buffer == nullptr && size == 0) {
        // The underlying stream first: its completion under way on another
        // thread is over once it returns, and only then are these let go.
        ++cancelling_;
        underlying_->asyncReadData(nullptr, 0, this);
        clientHandler_ = nullptr;
        clientBuffer_ = nullptr;
        clientBufferSz_ = 0;
        --cancelling_;
        return;
    }
    KESP_ASSERT(!(size & (kBlockSize - 1)));
    KESP_ASSERT(clientHandler_ == NULL);
    KESP_ASSERT(clientBuffer_ == NULL);
    KESP_ASSERT(clientBufferSz_ == 0);
    KESP_ASSERT(size > 0 && buffer != nullptr && handler != nullptr);
    resizeRxBuffer(static_cast<size_t>(size));
    clientHandler_ = handler;
    clientBuffer_ = static_cast<uint8_t*>(buffer);
    clientBufferSz_ = size;
    received_ = 0;
    underlying_->asyncReadData(rx_.data(), size, this);
}

void AESStream::readData(void* data, int64_t length) {
    if (clientHandler_ == nullptr) {
        KESP_ASSERT(data == nullptr);
        return;
    }
    IStreamReadHandler* handler = clientHandler_;
    if (data == nullptr || length <= 0) {
        clientHandler_ = nullptr;
        clientBuffer_ = nullptr;
        clientBufferSz_ = 0;
        handler->readData(data, length);
        return;
    }
    received_ += length;
    if ((received_ & (kBlockSize - 1)) != 0) {
        // The rest of the block is not asked for once the read is being
        // cancelled: that read would outlive the cancel.
        if (cancelling_.load() > 0) return;
        underlying_->asyncReadData(rx_.data() + received_, kBlockSize - (received_ & (kBlockSize - 1)), this);
        return;
    }
    uint8_t* out = clientBuffer_;
    int plain = static_cast<int>(clientBufferSz_);
    clientHandler_ = nullptr;
    clientBuffer_ = nullptr;
    clientBufferSz_ = 0;
    if (cipher_->decrypt(rx_.data(), static_cast<int>(received_), out, &plain) == 0) {
        Logger::Warning(kAESStreamTag, "Failed to decrypt!");
        handler->readData(nullptr, kDecryptFailed);
        return;
    }
    handler->readData(out, plain);
}

int32_t AESStream::close() {
    Logger::Message(kAESStreamTag, "Closing stream !");
    const int32_t result = underlying_->close();  // first, as for a cancel
    clientHandler_ = nullptr;
    clientBuffer_ = nullptr;
    clientBufferSz_ = 0;
    return result;
}

}  // namespace Kesp
