// The running program's screens as a person sees them on its screen page:
// the drawn frame (/frame.png) read in pixels where each button and picture
// stands (/views.json), every button's and picture's glyph compared with its
// image as the build drew it, no button drawing nothing, and the browse menu
// against a reference image within a tolerance. The phone's videos list,
// browse menu, a selected document in the bar's selection mode, and the
// tablet's root. The frames are kept with the test's output.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Home.h"
#include "platform/foundation/JSON.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"
#include "tests/app/core/ProgramUnderTest.h"
#include "tests/app/toolkit/ToolkitSnapshots.h"
#include "tests/platform/screen/ScreenClient.h"

#ifndef PELLORAN_APP_BINARY
#error "PELLORAN_APP_BINARY names the application program"
#endif
#ifndef PELLORAN_DRAWN_IMAGES_DIR
#error "PELLORAN_DRAWN_IMAGES_DIR names the build's drawn images"
#endif

namespace {

constexpr int kDrawnStepBoundMs = 120000;
// A glyph is drawn when this share of its opaque pixels shows its colours,
// each channel within the tolerance.
constexpr double kGlyphShare = 0.85;
constexpr int kGlyphTolerance = 40;
constexpr double kBadgedGlyphShare = 0.6;
// The reference compare: pixels whose channels differ by more than this, at
// most this share of them.
constexpr int kReferenceTolerance = 24;
constexpr double kReferenceShare = 0.02;

struct ShownView {
    std::string text;
    pf::Rect frame;
};

/// The screen page of a running program: its frame in pixels and its views.
class ScreenPage {
public:
    explicit ScreenPage(int port) : port_(port) {}

    std::shared_ptr<const pf::Bitmap> frame(double* scale) {
        auto reply = screentest::get(port_, "/frame.png", host());
        if (!reply || reply->status != 200) return nullptr;
        auto source =
            pf::ImageSource::createWithData(std::vector<std::uint8_t>(reply->body.begin(), reply->body.end()));
        auto image = source ? source->createImageAtIndex(0) : nullptr;
        if (!image) return nullptr;
        png_ = reply->body;
        const pf::Value views = viewsValue();
        *scale = views["screen"]["scale"].doubleValue();
        return image->bitmap();
    }
    std::vector<ShownView> views() {
        std::vector<ShownView> out;
        const pf::Value all = viewsValue();
        for (std::size_t i = 0; i < all["views"].count(); ++i) {
            const pf::Value v = all["views"][i];
            out.push_back({v["text"].stringValue(),
                           pf::Rect(v["frame"]["x"].doubleValue(), v["frame"]["y"].doubleValue(),
                                    v["frame"]["width"].doubleValue(), v["frame"]["height"].doubleValue())});
        }
        return out;
    }
    void keep(const std::string& name) const {
        std::ofstream(toolkit_test::artefactDir() / (name + ".png"), std::ios::binary) << png_;
    }

private:
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    pf::Value viewsValue() {
        auto reply = screentest::get(port_, "/views.json", host());
        return reply && reply->status == 200 ? pf::JSON::JSONObjectWithString(reply->body) : pf::Value();
    }
    int port_;
    std::string png_;
};

/// The image name a view shows: "button image:NAME ..." or `image "NAME"`.
std::optional<std::string> shownImageName(const std::string& text) {
    for (const std::string prefix : {"button image:", "image \""}) {
        if (text.rfind(prefix, 0) != 0) continue;
        const std::size_t end = text.find_first_of(prefix == "image \"" ? "\"" : " ", prefix.size());
        return text.substr(prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
    }
    return std::nullopt;
}

/// The drawn image of a name as the screen shows it in a frame: at its own
/// size when it fits, else filling the frame.
std::shared_ptr<const pf::Bitmap> expectedGlyph(const std::string& name, const pf::Size& frame, double scale) {
    const int s = static_cast<int>(std::lround(scale));
    const std::string file =
        std::string(PELLORAN_DRAWN_IMAGES_DIR) + "/" + name + (s == 1 ? "" : "@" + std::to_string(s) + "x") + ".png";
    auto image = pf::Image::imageWithContentsOfFile(file);
    if (!image) return nullptr;
    const pf::Size points{image->size().width / scale, image->size().height / scale};
    if (points.width <= frame.width + 0.5 && points.height <= frame.height + 0.5) return image->bitmap();
    auto context = pf::GraphicsContext::createImageContext(frame, false, scale);
    if (!context) return nullptr;
    auto scaled = pf::Image::imageWithBitmap(image->bitmap(), scale);
    context->drawImage(*scaled, pf::Rect({0, 0}, frame));
    auto drawn = context->makeImage();
    return drawn ? drawn->bitmap() : nullptr;
}

/// The share of the glyph's opaque pixels the frame shows in the glyph's
/// colours, at the best place for it within the view's frame.
double glyphShare(const pf::Bitmap& screen, double scale, const pf::Rect& frame, const pf::Bitmap& glyph) {
    const long fx = std::lround(frame.origin.x * scale), fy = std::lround(frame.origin.y * scale);
    const long fw = std::lround(frame.size.width * scale), fh = std::lround(frame.size.height * scale);
    // Where it stands: centred in the frame, give or take a few pixels.
    const long cx = fx + (fw - glyph.width()) / 2, cy = fy + (fh - glyph.height()) / 2;
    double best = 0;
    for (long oy = cy - 3; oy <= cy + 3; ++oy) {
        for (long ox = cx - 3; ox <= cx + 3; ++ox) {
            long opaque = 0, matched = 0;
            for (long y = 0; y < glyph.height(); ++y) {
                for (long x = 0; x < glyph.width(); ++x) {
                    const std::uint32_t want = glyph.pixel(x, y);
                    if (pf::alphaOf(want) < 250) continue;
                    ++opaque;
                    const long sx = ox + x, sy = oy + y;
                    if (sx < 0 || sy < 0 || sx >= screen.width() || sy >= screen.height()) continue;
                    const std::uint32_t got = screen.pixel(sx, sy);
                    if (std::abs(pf::redOf(got) - pf::redOf(want)) <= kGlyphTolerance &&
                        std::abs(pf::greenOf(got) - pf::greenOf(want)) <= kGlyphTolerance &&
                        std::abs(pf::blueOf(got) - pf::blueOf(want)) <= kGlyphTolerance)
                        ++matched;
                }
            }
            if (opaque) best = std::max(best, static_cast<double>(matched) / static_cast<double>(opaque));
        }
    }
    return best;
}

/// Every shown button's and picture's glyph drawn, no button drawing nothing;
/// the names seen, and the frame kept as `snapshot`.
std::map<std::string, double> expectDrawnScreen(ScreenPage& page, const std::string& snapshot) {
    std::map<std::string, double> seen;
    double scale = 0;
    auto screen = page.frame(&scale);
    EXPECT_TRUE(screen && scale > 0) << snapshot;
    if (!screen || !(scale > 0)) return seen;
    page.keep(snapshot);
    const pf::Rect bounds(0, 0, static_cast<double>(screen->width()) / scale,
                          static_cast<double>(screen->height()) / scale);
    for (const ShownView& view : page.views()) {
        EXPECT_NE(view.text, "button") << snapshot << ": a button that draws nothing at " << view.frame.origin.x << ","
                                       << view.frame.origin.y;
        const auto name = shownImageName(view.text);
        if (!name || name->empty()) continue;
        // Only what the screen shows whole.
        if (view.frame.origin.x < 0 || view.frame.origin.y < 0 ||
            view.frame.origin.x + view.frame.size.width > bounds.size.width + 0.5 ||
            view.frame.origin.y + view.frame.size.height > bounds.size.height + 0.5)
            continue;
        auto glyph = expectedGlyph(*name, view.frame.size, scale);
        EXPECT_TRUE(glyph) << snapshot << ": no drawn image " << *name;
        if (!glyph) continue;
        const double share = glyphShare(*screen, scale, view.frame, *glyph);
        seen[*name] = std::max(seen[*name], share);
        // A badge covers a corner of its button's glyph.
        const double wanted = view.text.find(" badge ") != std::string::npos ? kBadgedGlyphShare : kGlyphShare;
        EXPECT_GE(share, wanted) << snapshot << ": " << *name << " is not drawn where it stands";
    }
    return seen;
}

/// The frame's region (in points) against a reference PNG under tests/, within
/// the tolerance; PELLORAN_UPDATE_REFERENCES=1 writes the reference instead.
void expectLikeReference(ScreenPage& page, const pf::Rect& region, const std::string& reference) {
    double scale = 0;
    auto screen = page.frame(&scale);
    ASSERT_TRUE(screen);
    const long x0 = std::lround(region.origin.x * scale), y0 = std::lround(region.origin.y * scale);
    const long w = std::lround(region.size.width * scale), h = std::lround(region.size.height * scale);
    auto cut = pf::Image::imageWithBitmap(screen)->imageByCroppingToRect(pf::Rect(x0, y0, w, h));
    ASSERT_TRUE(cut);
    const std::string path = pftest::sourceDir() + "/tests/app/core/references/" + reference + ".png";
    if (const char* update = std::getenv("PELLORAN_UPDATE_REFERENCES"); update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        auto png = pf::ImagePNGRepresentation(*cut);
        ASSERT_TRUE(png);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        return;
    }
    auto want = pf::Image::imageWithContentsOfFile(path);
    ASSERT_TRUE(want) << "no reference " << path;
    auto a = cut->bitmap(), b = want->bitmap();
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->width(), b->width());
    ASSERT_EQ(a->height(), b->height());
    long off = 0;
    for (long y = 0; y < a->height(); ++y)
        for (long x = 0; x < a->width(); ++x) {
            const std::uint32_t p = a->pixel(x, y), q = b->pixel(x, y);
            if (std::abs(pf::redOf(p) - pf::redOf(q)) > kReferenceTolerance ||
                std::abs(pf::greenOf(p) - pf::greenOf(q)) > kReferenceTolerance ||
                std::abs(pf::blueOf(p) - pf::blueOf(q)) > kReferenceTolerance)
                ++off;
        }
    EXPECT_LE(static_cast<double>(off), kReferenceShare * static_cast<double>(a->width() * a->height()))
        << reference << ": " << off << " pixels differ";
    toolkit_test::keepImage(*cut, reference);
}

/// Each label whose text starts with one of `texts` draws light text (channels
/// all above 200) over a dark ground (most of its frame below 80) in the frame.
/// The page read while the program's output is drained: a program that
/// prints its changing screen would otherwise block on its full pipe, and
/// with it the main loop that answers the page.
void expectLightTextOnDark(runtest::Program& app, ScreenPage& page, const std::vector<std::string>& texts,
                           const std::string& snapshot) {
    double scale = 0;
    auto read = std::async(std::launch::async, [&] {
        auto bitmap = page.frame(&scale);
        return std::make_pair(bitmap, page.views());
    });
    while (read.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        (void)app.readUntilLine([](const std::string&) { return false; }, 100);
    const auto [screen, views] = read.get();
    ASSERT_TRUE(screen && scale > 0) << snapshot;
    page.keep(snapshot);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const ShownView* label = nullptr;
        for (const ShownView& view : views)
            if (view.text.rfind(text, 0) == 0) label = &view;
        ASSERT_TRUE(label) << snapshot << ": not among the views";
        const long x0 = std::lround(label->frame.origin.x * scale), y0 = std::lround(label->frame.origin.y * scale);
        const long x1 = std::min<long>(screen->width(), std::lround(label->frame.maxX() * scale));
        const long y1 = std::min<long>(screen->height(), std::lround(label->frame.maxY() * scale));
        long light = 0, dark = 0, all = 0;
        for (long y = std::max(0L, y0); y < y1; ++y)
            for (long x = std::max(0L, x0); x < x1; ++x) {
                const std::uint32_t p = screen->pixel(x, y);
                const int r = pf::redOf(p), g = pf::greenOf(p), b = pf::blueOf(p);
                ++all;
                if (r > 200 && g > 200 && b > 200) ++light;
                if (r < 80 && g < 80 && b < 80) ++dark;
            }
        ASSERT_GT(all, 0) << snapshot;
        // A line of text at this size draws hundreds of light pixels at the screen's scale.
        EXPECT_GT(light, 20 * static_cast<long>(scale * scale)) << snapshot << ": " << light << " light pixels";
        EXPECT_GT(dark, all / 2) << snapshot << ": the ground is not dark (" << dark << " of " << all << ")";
    }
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
        kDrawnStepBoundMs);
    return port;
}

class DrawnScreensRunTest : public pftest::HomeTest {};

TEST_F(DrawnScreensRunTest, ThePhonesScreensDrawEveryGlyphTheirButtonsAndPicturesShow) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address(), "--screen", "0"},
                         PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    const auto port = screenPort(app);
    ASSERT_TRUE(port) << app.output;
    ScreenPage page(*port);

    // The videos list the connection opens: the bar's menu, bell and More.
    ASSERT_FALSE(
        runtest::screenWith(app, {"VLItemVideosViewControlleriPhone", "Alpine Crossing"}, kDrawnStepBoundMs).empty())
        << app.output;
    (void)app.readUntilLine([](const std::string&) { return false; }, 1000);  // the list settles
    auto videos = expectDrawnScreen(page, "drawn-videos-list");
    for (const char* name : {"icon-menu", "icon-notif", "icon-more"}) EXPECT_TRUE(videos.count(name)) << name;

    // The browse menu: the back arrow, and its rows against the reference.
    ASSERT_FALSE(
        runtest::screenAfter(app, "back", {"\"Media Libraries\"", "\"Videos\" \"7\""}, kDrawnStepBoundMs).empty())
        << app.output;
    (void)app.readUntilLine([](const std::string&) { return false; }, 1000);
    auto menu = expectDrawnScreen(page, "drawn-browse-menu");
    EXPECT_TRUE(menu.count("arrow-back"));
    expectLikeReference(page, pf::Rect(0, 160, 320, 270), "browse-menu-rows");

    // A document selected by a long press: the bar in its selection state and the row's mark.
    ASSERT_FALSE(runtest::screenAfter(app, "tap Documents", {"Budget 2021.txt"}, kDrawnStepBoundMs).empty())
        << app.output;
    (void)app.readUntilLine([](const std::string&) { return false; }, 1000);
    ASSERT_FALSE(
        runtest::screenAfter(app, "long Budget 2021.txt", {"\"Select Items - 1 selected\""}, kDrawnStepBoundMs).empty())
        << app.output;
    (void)app.readUntilLine([](const std::string&) { return false; }, 1000);
    auto selection = expectDrawnScreen(page, "drawn-selection-mode");
    EXPECT_TRUE(selection.count("selmark")) << "the selected row shows its mark";
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

TEST_F(DrawnScreensRunTest, TheTabletsRootDrawsEveryGlyphItsButtonsAndPicturesShow) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address(), "--tablet", "--screen", "0"},
                         PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    const auto port = screenPort(app);
    ASSERT_TRUE(port) << app.output;
    ScreenPage page(*port);
    // The first run's cards over the root once the device is connected (the cards shown depend on it), walked
    // to their last and closed; the bell's lesson closed.
    ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kDrawnStepBoundMs)) << app.output;
    std::string card =
        runtest::screenWith(app, {"VLGettingStartedViewController", "button \"Next\""}, kDrawnStepBoundMs);
    ASSERT_FALSE(card.empty()) << app.output;
    // The welcome card's title and text are drawn light on its dark backdrop, where a person reads them.
    (void)app.readUntilLine([](const std::string&) { return false; }, 1000);
    expectLightTextOnDark(app, page, {"label \"Welcome to the media app\"", "label \"Make sure your device is"},
                          "drawn-welcome-card");
    for (int taps = 0; taps < 8 && card.find("[Done]") == std::string::npos; ++taps) {
        card = runtest::screenAfter(app, "tap Next", {"VLGettingStartedViewController"}, kDrawnStepBoundMs);
        ASSERT_FALSE(card.empty()) << app.output;
    }
    std::string shown = runtest::screenAfter(app, "tap Done", {"VLMoviesCategoryViewController", "Alpine Crossing"},
                                             kDrawnStepBoundMs, {"VLGettingStartedViewController"});
    ASSERT_FALSE(shown.empty()) << app.output;
    // A screen that has just appeared ignores touches for half a second: the tap is repeated.
    for (int attempt = 0; attempt < 40 && shown.find("VLOpenNotificationsLessonViewController") != std::string::npos;
         ++attempt)
        shown = runtest::screenAfter(app, "tap button", {"VLMoviesCategoryViewController"}, 3000);
    ASSERT_EQ(shown.find("VLOpenNotificationsLessonViewController"), std::string::npos) << shown;
    (void)app.readUntilLine([](const std::string&) { return false; }, 1000);
    auto root = expectDrawnScreen(page, "drawn-tablet-root");
    std::string names;
    for (const auto& [name, share] : root) names += name + " ";
    EXPECT_TRUE(root.count("icon-menu")) << names;
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

}  // namespace
