#pragma once

// Drawn screens compared with reference PNGs under tests/platform/ui/reference.
// Antialiasing differs between FreeType and cairo builds, so a match allows
// every colour channel 8/255 on all but 0.5% of the pixels. On a mismatch
// the drawn image and a difference image go to the artefacts;
// PELLORAN_UPDATE_REFERENCES=1 writes the drawn images as the references
// instead, for a person to look at before committing them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/ui/Bitmap.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenRenderer.h"
#include "support/Fixtures.h"

namespace screentest {

inline constexpr int kChannelTolerance = 8;
inline constexpr double kOutlierShare = 0.005;

inline std::filesystem::path referenceDir() {
    return std::filesystem::path(pftest::sourceDir()) / "tests/platform/ui/reference";
}

inline std::filesystem::path artefactDir() {
    const char* dir = std::getenv("PELLORAN_ARTEFACT_DIR");
    std::filesystem::path path = dir && *dir ? dir : "artefacts";
    std::filesystem::create_directories(path);
    return path;
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline int channelOf(std::uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

/// How far two pixels are apart: the largest difference of a channel.
inline int pixelDistance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16, 24}) most = std::max(most, std::abs(channelOf(a, shift) - channelOf(b, shift)));
    return most;
}

struct Comparison {
    bool sameSize = false;
    long outliers = 0;
    long pixels = 0;
    bool matches() const {
        return sameSize && static_cast<double>(outliers) <= kOutlierShare * static_cast<double>(pixels);
    }
};

inline Comparison compareFrames(const pf::Bitmap& drawn, const pf::Bitmap& reference,
                                std::shared_ptr<pf::Bitmap>* difference = nullptr) {
    Comparison c;
    c.sameSize = drawn.width() == reference.width() && drawn.height() == reference.height();
    if (!c.sameSize) return c;
    c.pixels = drawn.width() * drawn.height();
    if (difference) *difference = pf::Bitmap::create(drawn.width(), drawn.height());
    for (long y = 0; y < drawn.height(); ++y)
        for (long x = 0; x < drawn.width(); ++x) {
            const int d = pixelDistance(drawn.pixel(x, y), reference.pixel(x, y));
            const bool out = d > kChannelTolerance;
            if (out) ++c.outliers;
            // The difference image: outliers red, small differences grey, the rest black.
            if (difference && *difference)
                (*difference)->row(y)[x] =
                    out ? 0xffff0000u : 0xff000000u | (static_cast<std::uint32_t>(std::min(255, d * 16)) * 0x010101u);
        }
    if (difference && *difference) (*difference)->setOpaque(true);
    return c;
}

/// The frame against reference `name`.png.
inline void expectMatchesReference(const pf::Bitmap& frame, const std::string& name) {
    const std::filesystem::path reference = referenceDir() / (name + ".png");
    const std::vector<std::uint8_t> png = pf::encodeScreenFrame(frame);
    ASSERT_FALSE(png.empty()) << name;
    if (const char* update = std::getenv("PELLORAN_UPDATE_REFERENCES"); update && std::string(update) == "1") {
        std::filesystem::create_directories(referenceDir());
        writeBytes(reference, png);
        std::printf("reference %s written\n", reference.c_str());
        return;
    }
    auto image = pf::Image::imageWithContentsOfFile(reference.string());
    ASSERT_TRUE(image && image->bitmap())
        << "no reference " << reference << " (PELLORAN_UPDATE_REFERENCES=1 writes it)";
    std::shared_ptr<pf::Bitmap> difference;
    const Comparison c = compareFrames(frame, *image->bitmap(), &difference);
    if (c.matches()) return;
    writeBytes(artefactDir() / (name + "-drawn.png"), png);
    if (difference) writeBytes(artefactDir() / (name + "-difference.png"), pf::encodeScreenFrame(*difference));
    ADD_FAILURE() << name << ": " << (c.sameSize ? "" : "another size; ") << c.outliers << " of " << c.pixels
                  << " pixels differ by more than " << kChannelTolerance
                  << "/255; the drawn and difference images are in " << artefactDir();
}

}  // namespace screentest
