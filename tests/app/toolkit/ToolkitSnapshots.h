#pragma once

// PNG snapshots of the widgets, kept as artefacts for people to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/View.h"

namespace toolkit_test {

inline std::filesystem::path artefactDir() {
    const char* dir = std::getenv("PELLORAN_ARTEFACT_DIR");
    std::filesystem::path path = dir && *dir ? dir : "artefacts";
    std::filesystem::create_directories(path);
    return path;
}

inline void keepImage(const pf::Image& image, const std::string& name) {
    auto png = pf::ImagePNGRepresentation(image);
    ASSERT_TRUE(png);
    std::ofstream(artefactDir() / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

/// The view drawn at one pixel a point, kept under `name`; null when it draws nothing.
inline std::shared_ptr<pf::Image> keepSnapshot(pf::View& view, const std::string& name) {
    auto image = pf::snapshotView(view, 1);
    EXPECT_TRUE(image) << name;
    if (image) keepImage(*image, name);
    return image;
}

}  // namespace toolkit_test
