// The running program's screens as a person sees them on its screen page:
// the drawn frame (/frame.png) read in pixels where each button and picture
// stands (/views.json), every button's and picture's glyph compared with its
// image as the build drew it, no button drawing nothing, and the browse menu
// against a reference image within a tolerance. The phone's videos list,
// browse menu, a selected document in the bar's selection mode, and the
// tablet's root. The labels are read back from the drawn pixels by OCR
// (tesseract), whole and with a readable contrast against what they stand
// on. The frames are kept with the test's output.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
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

// ---- Labels read back from the drawn frame

constexpr const char* kTesseract = "/usr/bin/tesseract";
// The contrast between a text's colour and what it stands on below which it
// is not readable: white on light grey is 1.2, the brand's white on its blue
// (the application's own pair, kept) 2.9, dark grey on the bar's light grey 6.
constexpr double kReadableContrast = 2.5;

double relativeLuminance(std::uint32_t p) {
    const double a = pf::alphaOf(p) > 0 ? pf::alphaOf(p) : 255;
    auto channel = [&](int c) {
        const double v = std::min(1.0, c / a);
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(pf::redOf(p)) + 0.7152 * channel(pf::greenOf(p)) + 0.0722 * channel(pf::blueOf(p));
}

/// What a region of the frame shows as text: what OCR reads there, and the
/// contrast of its ink (the pixel farthest from the region's commonest
/// colour) against that colour.
struct ReadText {
    std::string text;
    double contrast = 0;
};

ReadText readRegion(const pf::Bitmap& screen, double scale, const pf::Rect& frame, const std::string& name) {
    ReadText out;
    const long x0 = std::max(0L, std::lround(frame.origin.x * scale));
    const long y0 = std::max(0L, std::lround(frame.origin.y * scale));
    const long x1 = std::min(screen.width(), std::lround((frame.origin.x + frame.size.width) * scale));
    const long y1 = std::min(screen.height(), std::lround((frame.origin.y + frame.size.height) * scale));
    if (x1 - x0 < 2 || y1 - y0 < 2) return out;
    std::map<std::uint32_t, long> counts;
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x) ++counts[screen.pixel(x, y)];
    std::uint32_t background = 0;
    long most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, background = colour;
    auto distance = [&](std::uint32_t p) {
        return std::abs(pf::redOf(p) - pf::redOf(background)) + std::abs(pf::greenOf(p) - pf::greenOf(background)) +
               std::abs(pf::blueOf(p) - pf::blueOf(background));
    };
    std::uint32_t ink = background;
    int farthest = 0;
    for (const auto& [colour, n] : counts)
        if (distance(colour) > farthest) farthest = distance(colour), ink = colour;
    const double lb = relativeLuminance(background), li = relativeLuminance(ink);
    out.contrast = (std::max(lb, li) + 0.05) / (std::min(lb, li) + 0.05);
    if (farthest == 0) return out;
    // Dark ink on white, twice the size with a margin: what OCR reads best, whatever the colours.
    constexpr long kZoom = 2, kMargin = 16;
    const long w = (x1 - x0) * kZoom + 2 * kMargin, h = (y1 - y0) * kZoom + 2 * kMargin;
    std::string pixels(static_cast<std::size_t>(w * h), static_cast<char>(255));
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x) {
            const int grey = 255 - std::min(255, 255 * distance(screen.pixel(x, y)) / farthest);
            for (long dy = 0; dy < kZoom; ++dy)
                for (long dx = 0; dx < kZoom; ++dx)
                    pixels[static_cast<std::size_t>((kMargin + (y - y0) * kZoom + dy) * w + kMargin + (x - x0) * kZoom +
                                                    dx)] = static_cast<char>(grey);
        }
    const std::string base = (toolkit_test::artefactDir() / ("ocr-" + name)).string();
    {
        std::ofstream pgm(base + ".pgm", std::ios::binary);
        pgm << "P5\n" << w << " " << h << "\n255\n" << pixels;
    }
    const std::string command = std::string(kTesseract) + " '" + base + ".pgm' '" + base + "' --psm 6 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return out;
    std::ifstream got(base + ".txt");
    out.text.assign(std::istreambuf_iterator<char>(got), std::istreambuf_iterator<char>());
    return out;
}

/// Letters and digits only, lower case: what OCR and the screen text are compared on.
std::string lettersOf(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if (std::isalnum(c)) out.push_back(static_cast<char>(std::tolower(c)));
    return out;
}

/// The fewest edits that turn `needle` into some stretch of `hay`.
std::size_t editsToFind(const std::string& needle, const std::string& hay) {
    std::vector<std::size_t> row(hay.size() + 1, 0), next(hay.size() + 1);
    for (std::size_t i = 1; i <= needle.size(); ++i) {
        next[0] = i;
        for (std::size_t j = 1; j <= hay.size(); ++j)
            next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (needle[i - 1] == hay[j - 1] ? 0 : 1)});
        std::swap(row, next);
    }
    return *std::min_element(row.begin(), row.end());
}

/// The quoted parts of a view's screen text ("row 0.1 \"Photos\" \"6\"" gives Photos and 6).
std::vector<std::string> quotedParts(const std::string& text) {
    std::vector<std::string> parts;
    for (std::size_t at = text.find('"'); at != std::string::npos;) {
        const std::size_t end = text.find('"', at + 1);
        if (end == std::string::npos) break;
        parts.push_back(text.substr(at + 1, end - at - 1));
        at = text.find('"', end + 1);
    }
    return parts;
}

/// Every label, titled button, row and header of the screen read back from
/// the drawn frame: each text it shows is read there (within an OCR slip in
/// six letters), none is cut with an ellipsis, and its ink stands out from
/// what it is drawn on. `whole` are texts that must be read somewhere whole;
/// the views within `skip` are not read.
void expectLabelsWhole(ScreenPage& page, const std::string& snapshot, const std::vector<std::string>& whole = {},
                       const std::optional<pf::Rect>& skip = std::nullopt) {
    ASSERT_EQ(::access(kTesseract, X_OK), 0) << kTesseract << " is missing: scripts/install-deps installs it";
    double scale = 0;
    auto screen = page.frame(&scale);
    ASSERT_TRUE(screen && scale > 0) << snapshot;
    page.keep(snapshot);
    const double width = static_cast<double>(screen->width()) / scale;
    const double height = static_cast<double>(screen->height()) / scale;
    std::string everything;
    int n = 0;
    for (const ShownView& view : page.views()) {
        const std::string& t = view.text;
        const bool texty = t.rfind("label \"", 0) == 0 || t.rfind("button \"", 0) == 0 || t.rfind("row ", 0) == 0 ||
                           t.rfind("cell \"", 0) == 0 || t.rfind("toolbar", 0) == 0;
        if (!texty) continue;
        std::vector<std::string> parts;
        for (std::string part : quotedParts(t)) {
            // A label's lines are one text.
            for (std::size_t at; (at = part.find("\\n")) != std::string::npos;) part.replace(at, 2, " ");
            if (!lettersOf(part).empty()) parts.push_back(part);
        }
        if (t.rfind("toolbar", 0) == 0) {
            // The bar's plain items: "[Done] [label "3-6"] [image:...]".
            for (std::size_t at = t.find('['); at != std::string::npos; at = t.find('[', at + 1)) {
                const std::string item = t.substr(at + 1, t.find(']', at) - at - 1);
                if (item.find(':') == std::string::npos && item.find('"') == std::string::npos) parts.push_back(item);
            }
        }
        if (parts.empty()) continue;
        const pf::Rect f = view.frame;
        if (f.origin.x < 0 || f.origin.y < 0 || f.origin.x + f.size.width > width + 0.5 ||
            f.origin.y + f.size.height > height + 0.5)
            continue;
        if (skip && skip->containsRect(f)) continue;
        const ReadText read = readRegion(*screen, scale, f, snapshot + "-" + std::to_string(n++));
        const std::string got = lettersOf(read.text);
        everything += got + " ";
        for (const std::string& part : parts) {
            EXPECT_EQ(part.find("\u2026"), std::string::npos) << snapshot << ": \"" << part << "\" is cut";
            const std::string want = lettersOf(part);
            EXPECT_LE(editsToFind(want, got), std::max<std::size_t>(1, want.size() / 6))
                << snapshot << ": \"" << part << "\" of " << t << " reads \"" << read.text << "\"";
        }
        EXPECT_GE(read.contrast, kReadableContrast) << snapshot << ": " << t << " stands out by " << read.contrast;
    }
    for (const std::string& text : whole)
        EXPECT_NE(everything.find(lettersOf(text)), std::string::npos)
            << snapshot << ": \"" << text << "\" is not read whole in " << everything;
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
                         PELLORAN_APP_BINARY, true, pftest::GettingStarted::FirstRun);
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

TEST_F(DrawnScreensRunTest, ThePhonesLabelsAreDrawnWholeReadableAndTheirCountsFollowWhatTheyCount) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    // Not reached at first: the menu offers CONNECT.
    device.setRefusing(true);
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address(), "--screen", "0"},
                         PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    const auto port = screenPort(app);
    ASSERT_TRUE(port) << app.output;
    ScreenPage page(*port);
    ASSERT_FALSE(runtest::screenWith(app, {"button \"CONNECT\""}, kDrawnStepBoundMs).empty()) << app.output;
    (void)app.readUntilLine([](const std::string&) { return false; }, 1000);
    expectLabelsWhole(page, "labels-connect", {"CONNECT"});
    device.setRefusing(false);

    // The videos list the connection opens, its titles under their tiles.
    ASSERT_FALSE(
        runtest::screenWith(app, {"VLItemVideosViewControlleriPhone", "Alpine Crossing"}, kDrawnStepBoundMs).empty())
        << app.output;
    (void)app.readUntilLine([](const std::string&) { return false; }, 1500);
    expectLabelsWhole(page, "labels-videos", {"Albums", "Genres", "Years", "Alpine Crossing", "Birthday Party"});

    // The browse menu: nothing viewed yet.
    ASSERT_FALSE(
        runtest::screenAfter(app, "back", {"\"Media Libraries\"", "\"Recent\" \"0\""}, kDrawnStepBoundMs).empty())
        << app.output;
    (void)app.readUntilLine([](const std::string&) { return false; }, 1000);
    expectLabelsWhole(page, "labels-menu", {"Media Libraries", "Documents", "Recent"});

    // A photo opened in the viewer: its bar's Done drawn whole; the photo counts as viewed. The bar hides by
    // itself after a while; a tap on the photo (through the page, as a person's) brings it back.
    screentest::WebSocketClient input;
    const std::string host = "127.0.0.1:" + std::to_string(*port);
    ASSERT_EQ(input.open(*port, host, "http://" + host), 101);
    auto barShown = [&] {
        for (const ShownView& view : page.views())
            if (view.text.rfind("toolbar: [Done]", 0) == 0) return true;
        return false;
    };
    auto revealBar = [&] {
        if (barShown()) return true;
        (void)input.sendText(R"({"type":"down","x":160,"y":300})");
        (void)input.sendText(R"({"type":"up","x":160,"y":300})");
        return !runtest::screenWith(app, {"toolbar: [Done]"}, 10000).empty();
    };
    ASSERT_FALSE(runtest::screenAfter(app, "tap Photos", {"Garden.png"}, kDrawnStepBoundMs).empty()) << app.output;
    (void)app.readUntilLine([](const std::string&) { return false; }, 1500);
    ASSERT_FALSE(
        runtest::screenAfter(app, "tap Garden.png", {"VLImageViewerViewController"}, kDrawnStepBoundMs).empty())
        << app.output;
    // A loaded machine can take long enough between the bar's showing and the frame's read that the
    // bar hides again: such a read is tried again; one made while the bar stayed counts.
    bool read = false;
    for (int attempt = 0; attempt < 5 && !read; ++attempt) {
        if (!revealBar() || !barShown()) continue;
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter quiet(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            expectLabelsWhole(page, "labels-photo-viewer", {"Done"});
        }
        if (failures.size() == 0) {
            read = true;
        } else if (barShown() || attempt == 4) {
            // The bar stayed: what the read found is the screen's own fault.
            expectLabelsWhole(page, "labels-photo-viewer", {"Done"});
            read = true;
        }
    }
    EXPECT_TRUE(read) << "the viewer's bar was never read" << app.output;

    // Back in the menu: Recent counts what it holds.
    bool left = false;
    for (int attempt = 0; attempt < 5 && !left; ++attempt)
        left = revealBar() && !runtest::screenAfter(app, "tap Done", {"VLItemPhotosViewControlleriPhone"}, 10000,
                                                    {"VLImageViewerViewController"})
                                   .empty();
    ASSERT_TRUE(left) << app.output;
    (void)app.readUntilLine([](const std::string&) { return false; }, 1000);
    const std::string menu =
        runtest::screenAfter(app, "back", {"\"Media Libraries\"", "\"Recent\" \"1\""}, kDrawnStepBoundMs);
    ASSERT_FALSE(menu.empty()) << app.output;
    // What Recent holds on the device: the photo viewed.
    const pf::Value recent = device.get("/getRecentItems.psp?type=PHOTO&count=21").json()["data"]["items"];
    ASSERT_EQ(recent.count(), 1u);
    EXPECT_EQ(recent[0]["title"].stringValue(), "Garden.png");
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

TEST_F(DrawnScreensRunTest, TheTabletsLabelsAreDrawnWholeAndItsHeaderCountsTheListsItems) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address(), "--tablet", "--screen", "0"},
                         PELLORAN_APP_BINARY, true, pftest::GettingStarted::FirstRun);
    ASSERT_TRUE(app.started());
    const auto port = screenPort(app);
    ASSERT_TRUE(port) << app.output;
    ScreenPage page(*port);
    std::string card =
        runtest::screenWith(app, {"VLGettingStartedViewController", "button \"Next\""}, kDrawnStepBoundMs);
    ASSERT_FALSE(card.empty()) << app.output;
    for (int taps = 0; taps < 8 && card.find("[Done]") == std::string::npos; ++taps) {
        card = runtest::screenAfter(app, "tap Next", {"VLGettingStartedViewController"}, kDrawnStepBoundMs);
        ASSERT_FALSE(card.empty()) << app.output;
    }
    std::string shown = runtest::screenAfter(app, "tap Done", {"VLMoviesCategoryViewController", "Alpine Crossing"},
                                             kDrawnStepBoundMs, {"VLGettingStartedViewController"});
    ASSERT_FALSE(shown.empty()) << app.output;
    for (int attempt = 0; attempt < 40 && shown.find("VLOpenNotificationsLessonViewController") != std::string::npos;
         ++attempt)
        shown = runtest::screenAfter(app, "tap button", {"VLMoviesCategoryViewController"}, 3000);
    // The header counts the seven videos the menu counts, not the category tiles above them.
    shown = runtest::screenWith(app, {"VLMoviesCategoryViewController", "button \"1 - 7 of 7\""}, kDrawnStepBoundMs);
    ASSERT_FALSE(shown.empty()) << app.output;
    (void)app.readUntilLine([](const std::string&) { return false; }, 1500);
    expectLabelsWhole(page, "labels-tablet-videos", {"1 - 7 of 7", "Home Videos", "Dinner & Friends"});
    ASSERT_FALSE(
        runtest::screenAfter(app, "tap image:icon-menu", {"\"Videos\" \"7\" (checkmark)"}, kDrawnStepBoundMs).empty())
        << app.output;
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

TEST_F(DrawnScreensRunTest, TheLetterIndexStandsBesideTheVideosGridNotOverItsLastColumn) {
    pftest::SimDevice device(pftest::SimDevice::Options{}, {"videos=300"});
    ASSERT_TRUE(device.running());
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address(), "--screen", "0"},
                         PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    const auto port = screenPort(app);
    ASSERT_TRUE(port) << app.output;
    ScreenPage page(*port);
    ASSERT_FALSE(runtest::screenWith(app, {"VLItemVideosViewControlleriPhone", " Clip\""}, kDrawnStepBoundMs).empty())
        << app.output;
    (void)app.readUntilLine([](const std::string&) { return false; }, 1500);
    // A drag shows the strip, which slides out by itself a while later: read while it stands.
    std::optional<pf::Rect> strip;
    for (int attempt = 0; attempt < 5 && !strip; ++attempt) {
        if (runtest::screenAfter(app, attempt % 2 ? "scroll up" : "scroll down", {"label \"Z\""}, 20000).empty())
            continue;
        for (const ShownView& view : page.views())
            if (view.text == "label \"Z\"") strip = pf::Rect(view.frame.minX(), 0, view.frame.width(), 2000);
        if (!strip) continue;
        // Every title beside it reads whole, the last column's too; the strip's letters are not read.
        expectLabelsWhole(page, "labels-letter-index", {}, strip);
        std::size_t beside = 0;
        for (const ShownView& view : page.views()) {
            if (view.text.rfind("label \"Amber", 0) != 0 && view.text.find(" Clip\"") == std::string::npos) continue;
            EXPECT_LE(view.frame.maxX(), strip->minX() + 0.5) << view.text << " stands under the strip";
            ++beside;
        }
        EXPECT_GE(beside, 3u);
    }
    EXPECT_TRUE(strip) << "the letter index never showed" << app.output;
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

}  // namespace
