#pragma once

// Decoded pixels: 32 bits a pixel, alpha premultiplied, in the machine's
// byte order as one 32-bit word (alpha in the top byte), rows `stride`
// bytes apart. The layout cairo draws into, so drawing needs no copy.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pf {

/// The alpha part of a bitmap's information, in the platform's numbering.
enum class ImageAlphaInfo : std::uint32_t {
    None = 0,
    PremultipliedLast = 1,
    PremultipliedFirst = 2,
    Last = 3,
    First = 4,
    NoneSkipLast = 5,
    NoneSkipFirst = 6,
    Only = 7,
};

/// Bitmap information: the alpha info in the low bits, byte order and
/// other flags above them.
using BitmapInfo = std::uint32_t;
inline constexpr BitmapInfo kBitmapAlphaInfoMask = 0x1F;
inline constexpr BitmapInfo kBitmapByteOrder32Little = 2u << 12;
inline constexpr BitmapInfo kBitmapByteOrder32Big = 4u << 12;

inline ImageAlphaInfo alphaInfoOf(BitmapInfo info) {
    return static_cast<ImageAlphaInfo>(info & kBitmapAlphaInfoMask);
}
inline BitmapInfo withAlphaInfo(BitmapInfo info, ImageAlphaInfo alpha) {
    return (info & ~kBitmapAlphaInfoMask) | static_cast<BitmapInfo>(alpha);
}

class Bitmap {
public:
    /// A zeroed (transparent) bitmap; null for a size of no pixels, or past
    /// `kBitmapMaxPixelCount`, or when memory cannot be had.
    static std::shared_ptr<Bitmap> create(long width, long height);
    /// The same with the pixels left as they come, for a decoder that writes every row.
    static std::shared_ptr<Bitmap> createForOverwrite(long width, long height);

    long width() const { return width_; }
    long height() const { return height_; }
    long stride() const { return stride_; }
    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::uint32_t* row(long y) { return reinterpret_cast<std::uint32_t*>(data_.get() + y * stride_); }
    const std::uint32_t* row(long y) const { return reinterpret_cast<const std::uint32_t*>(data_.get() + y * stride_); }
    /// The premultiplied ARGB word at (x, y).
    std::uint32_t pixel(long x, long y) const { return row(y)[x]; }
    /// Whether every pixel is opaque (codecs without alpha say so; drawing keeps it).
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    /// How the pixels were described where they came from (a codec, a
    /// bitmap context); the words in memory are always premultiplied ARGB.
    /// A new bitmap says premultiplied first.
    BitmapInfo bitmapInfo() const { return bitmapInfo_; }
    void setBitmapInfo(BitmapInfo info) { bitmapInfo_ = info; }
    ImageAlphaInfo alphaInfo() const { return alphaInfoOf(bitmapInfo_); }
    /// The bits per colour component of the source (16 for a 16-bit PNG,
    /// though the words in memory hold 8).
    int bitsPerComponent() const { return bitsPerComponent_; }
    void setBitsPerComponent(int bits) { bitsPerComponent_ = bits; }
    /// A copy of the pixels and their description.
    std::shared_ptr<Bitmap> copy() const;

    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

private:
    Bitmap() = default;
    static std::shared_ptr<Bitmap> make(long width, long height, bool zeroed);
    long width_ = 0;
    long height_ = 0;
    long stride_ = 0;
    bool opaque_ = false;
    BitmapInfo bitmapInfo_ = static_cast<BitmapInfo>(ImageAlphaInfo::PremultipliedFirst);
    int bitsPerComponent_ = 8;
    struct Free {
        std::size_t mapped;  // bytes of a mapping of its own, 0 (value-initialised) from the heap
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t, Free> data_;
};

/// No bitmap is made larger than this (2^28 pixels, 1 GiB).
inline constexpr long long kBitmapMaxPixelCount = 1LL << 28;

/// The parts of a premultiplied ARGB word.
inline std::uint8_t alphaOf(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 24);
}
inline std::uint8_t redOf(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 16);
}
inline std::uint8_t greenOf(std::uint32_t p) {
    return static_cast<std::uint8_t>(p >> 8);
}
inline std::uint8_t blueOf(std::uint32_t p) {
    return static_cast<std::uint8_t>(p);
}

}  // namespace pf
