#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Kesp {

/// Bytes of an RPC argument or result. Either refers to bytes the caller
/// keeps alive, or to its own storage after setData.
class blob {
public:
    blob() = default;
    blob(const uint8_t* data, uint32_t size) : size_(size), data_(data) {}
    blob(const blob& other) { *this = other; }
    blob& operator=(const blob& other) {
        if (this == &other) return *this;
        if (other.data_ != nullptr && other.data_ == other.storage_.data()) {
            setData(other.data_, other.size_);
        } else {
            size_ = other.size_;
            data_ = other.data_;
        }
        return *this;
    }

    /// Copies the bytes into the blob's own storage (which only grows).
    void setData(const uint8_t* data, uint32_t size) {
        if (storage_.size() < static_cast<std::size_t>(size) + 1)
            storage_.resize(static_cast<std::size_t>(size) + 1, 0);
        if (size > 0) std::copy(data, data + size, storage_.begin());
        size_ = size;
        data_ = storage_.data();
    }
    const uint8_t* data() const { return data_; }
    uint32_t size() const { return size_; }

private:
    uint32_t size_ = 0;
    const uint8_t* data_ = nullptr;
    std::vector<uint8_t> storage_;
};

}  // namespace Kesp
