// A HEIC photo on the device, as phones take them, seen in the running
// program on its screen page: the photos list shows its thumbnail, and the
// photo viewer the photo, both read in the drawn frame's pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Home.h"
#include "platform/foundation/JSON.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"
#include "tests/app/core/ProgramUnderTest.h"
#include "tests/platform/screen/ScreenClient.h"

#ifndef PELLORAN_APP_BINARY
#error "PELLORAN_APP_BINARY names the application program"
#endif

namespace {

constexpr int kStepBoundMs = 120000;
// The photo's colour, unlike every sample photo's and the screens' own.
constexpr int kRed = 200, kGreen = 40, kBlue = 160;
constexpr int kTolerance = 40;

struct Shown {
    std::string text;
    double x = 0, y = 0, width = 0, height = 0;
};

/// The screen page of the running program: its drawn frame and its views.
class Page {
public:
    explicit Page(int port) : port_(port) {}

    std::shared_ptr<const pf::Bitmap> frame(double* scale) {
        auto reply = screentest::get(port_, "/frame.png", host());
        if (!reply || reply->status != 200) return nullptr;
        auto source =
            pf::ImageSource::createWithData(std::vector<std::uint8_t>(reply->body.begin(), reply->body.end()));
        auto image = source ? source->createImageAtIndex(0) : nullptr;
        if (!image) return nullptr;
        *scale = views_()["screen"]["scale"].doubleValue();
        return image->bitmap();
    }
    std::vector<Shown> views() {
        std::vector<Shown> out;
        const pf::Value all = views_();
        for (std::size_t i = 0; i < all["views"].count(); ++i) {
            const pf::Value v = all["views"][i];
            out.push_back({v["text"].stringValue(), v["frame"]["x"].doubleValue(), v["frame"]["y"].doubleValue(),
                           v["frame"]["width"].doubleValue(), v["frame"]["height"].doubleValue()});
        }
        return out;
    }

private:
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    pf::Value views_() {
        auto reply = screentest::get(port_, "/views.json", host());
        return reply && reply->status == 200 ? pf::JSON::JSONObjectWithString(reply->body) : pf::Value();
    }
    int port_;
};

/// The share of the pixels in the view's frame (points) that show the photo's colour.
double photoShare(const pf::Bitmap& frame, const Shown& view, double scale) {
    const long left = std::lround(view.x * scale), top = std::lround(view.y * scale);
    const long right = std::min(frame.width(), std::lround((view.x + view.width) * scale));
    const long bottom = std::min(frame.height(), std::lround((view.y + view.height) * scale));
    long all = 0, matching = 0;
    for (long y = std::max(0L, top); y < bottom; ++y) {
        for (long x = std::max(0L, left); x < right; ++x) {
            const std::uint32_t p = frame.pixel(x, y);
            ++all;
            if (std::abs(pf::redOf(p) - kRed) <= kTolerance && std::abs(pf::greenOf(p) - kGreen) <= kTolerance &&
                std::abs(pf::blueOf(p) - kBlue) <= kTolerance)
                ++matching;
        }
    }
    return all ? static_cast<double>(matching) / static_cast<double>(all) : 0;
}

/// The share of the photo's colour in the picture above the label `title`
/// (a tile of the photos list), read until it reaches `wanted`; the last share read.
double tileShare(runtest::Program& app, Page& page, const std::string& title, double wanted) {
    double share = 0;
    for (int attempt = 0; attempt < 60; ++attempt) {
        double scale = 1;
        auto frame = page.frame(&scale);
        for (const Shown& view : page.views()) {
            if (!frame || view.text != "label \"" + title + "\"") continue;
            // The tile's picture is the square above its title, inset from its edges.
            const Shown picture{"", view.x + 8, view.y - view.width + 8, view.width - 16, view.width - 16};
            share = photoShare(*frame, picture, scale);
        }
        if (share >= wanted) break;
        (void)app.readUntilLine([](const std::string&) { return false; }, 500);
    }
    return share;
}

/// The share of the photo's colour in a band across the screen's middle, and over the whole screen.
std::pair<double, double> viewerShares(const pf::Bitmap& frame, double scale) {
    const double width = frame.width() / scale, height = frame.height() / scale;
    return {photoShare(frame, Shown{"", 0, height / 2 - 60, width, 120}, scale),
            photoShare(frame, Shown{"", 0, 0, width, height}, scale)};
}

std::optional<int> screenPort(runtest::Program& program) {
    std::optional<int> port;
    const std::string prefix = "pelloran: screen at http://127.0.0.1:";
    program.readUntilLine(
        [&](const std::string& line) {
            if (line.rfind(prefix, 0) != 0) return false;
            port = std::atoi(line.c_str() + prefix.size());
            return true;
        },
        kStepBoundMs);
    return port;
}

class HEICPhotoRunTest : public pftest::HomeTest {};

TEST_F(HEICPhotoRunTest, AHEICPhotoShowsAsAThumbnailAndInTheViewer) {
    // The sample library with a HEIC photo added, made by the packaged encoder.
    pftest::TempDir library;
    { pftest::SimDevice seed(pftest::SimDevice::Options{library.path()}); }
    const std::string photo = library.file("Data/Photos/Dunes.heic");
    pftest::makeSolidImage(
        "480x320", "rgb(" + std::to_string(kRed) + "," + std::to_string(kGreen) + "," + std::to_string(kBlue) + ")",
        photo);
    ASSERT_TRUE(std::filesystem::exists(photo));
    const auto header = pf::ImageSource::headerOfFile(photo);
    ASSERT_TRUE(header && header->type == pf::ImageFileType::HEIC) << "not a HEIC file";
    std::string metadata = pftest::readFile(library.file("library.json"));
    const std::size_t photos = metadata.find("\"photos\": [");
    ASSERT_NE(photos, std::string::npos);
    metadata.insert(photos + std::string("\"photos\": [").size(),
                    "{\"title\": \"Dunes.heic\", \"file\": \"Dunes.heic\", \"album\": \"Summer\", "
                    "\"date\": 1622592000},");
    pftest::writeFile(library.file("library.json"), metadata);

    pftest::SimDevice device(pftest::SimDevice::Options{library.path()});
    ASSERT_TRUE(device.running());
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address(), "--screen", "0"},
                         PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    const auto port = screenPort(app);
    ASSERT_TRUE(port) << app.output;
    Page page(*port);

    // The connection opens Videos; back to the menu, then Photos.
    ASSERT_FALSE(runtest::menuAfterLaunch(app, {"\"Media Libraries\"", "\"Photos\""}, kStepBoundMs).empty())
        << app.output;
    (void)app.readUntilLine([](const std::string&) { return false; }, 1000);  // the menu settles
    const std::string list = runtest::screenAfter(app, "tap Photos", {"Dunes.heic"}, kStepBoundMs);
    ASSERT_FALSE(list.empty()) << app.output;

    // Its thumbnail: the photo's colour fills its tile, and no other tile's.
    EXPECT_GT(tileShare(app, page, "Dunes.heic", 0.9), 0.9) << list;
    EXPECT_LT(tileShare(app, page, "Cliffs.png", 0), 0.05);

    // The viewer: the photo across the screen's width at its own proportions
    // (480 x 320 on a 320 x 568 screen: two thirds of the width high).
    (void)app.readUntilLine([](const std::string&) { return false; }, 1000);
    const std::string viewer =
        runtest::screenAfter(app, "tap Dunes.heic", {"VLImageViewerViewController"}, kStepBoundMs);
    ASSERT_FALSE(viewer.empty()) << app.output;
    std::pair<double, double> shares{0, 0};
    for (int attempt = 0; attempt < 60 && shares.first < 0.95; ++attempt) {
        double scale = 1;
        if (auto frame = page.frame(&scale)) shares = viewerShares(*frame, scale);
        if (shares.first < 0.95) (void)app.readUntilLine([](const std::string&) { return false; }, 500);
    }
    EXPECT_GT(shares.first, 0.95) << viewer;
    EXPECT_NEAR(shares.second, (320.0 * 2 / 3) / 568, 0.03) << viewer;
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

}  // namespace
