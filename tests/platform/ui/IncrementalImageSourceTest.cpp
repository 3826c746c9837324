/*
 * Feeds growing prefixes of generated pictures to an incremental image source and checks its
 * status, its image count and the rows it can show at that point. An update hands over the bytes
 * from the start of the file, not just the new ones, and its flag says whether the data ends
 * there. The expected pixels come from decoding the same bytes in one go. The later tests cover
 * data that is no image, the pixel limit, very tall pictures and a GIF frame that is too large,
 * with small files made in a temporary folder or bytes built in place.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/ui/Bitmap.h"
#include "platform/ui/GIFFrames.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"

namespace {

using pf::ImageSource;
using pf::ImageSourceStatus;
using Bytes = std::vector<std::uint8_t>;

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A count past the end is cut to the size of the data, so a caller can ask for more bytes than
// there are and get the whole file.
Bytes prefix(const Bytes& data, std::size_t n) {
    return Bytes(data.begin(), data.begin() + static_cast<long>(std::min(n, data.size())));
}

class IncrementalImageSourceTest : public ::testing::Test {
protected:
    // A noisy picture, so that its rows take many bytes and a cut lands mid-image.
    Bytes fixture(const std::string& name, const std::vector<std::string>& options) {
        // The size and the canvas come first because the noise needs an image to work on, and the
        // seed comes before the noise it steers. The fixed seed gives every fixture the same
        // noise, so files in different formats start from one picture. The caller's options come
        // last and shape the encoding.
        std::vector<std::string> args{"-size", "64x48", "xc:gray", "-seed", "5", "+noise", "Random"};
        args.insert(args.end(), options.begin(), options.end());
        pftest::makeImage(args, dir_.file(name));
        return readBytes(dir_.file(name));
    }
    pftest::TempDir dir_;
};

struct Format {
    const char* name;
    std::vector<std::string> options;
    // Whether a partial image covers the whole area (progressive, interlaced).
    bool wholeArea;
    // Largest channel difference between a partial's rows and the final ones.
    int tolerance;
};

// A tolerance of 255 is the full range of a channel, so such a row lets any difference pass and
// leaves the size and status checks to do the work. A tolerance of 0 asks for the final pixels
// exactly.
const Format kFormats[] = {
    {"baseline.jpg", {"-quality", "90"}, false, 0},
    {"progressive.jpg", {"-quality", "90", "-interlace", "JPEG"}, true, 255},
    // The whole-file reader corrects the file's gamma; the row reader does not: a step at most.
    {"plain.png", {}, false, 2},
    {"interlaced.png", {"-interlace", "PNG"}, true, 0},
    {"plain.gif", {}, false, 0},
    {"lossy.webp", {"-quality", "80"}, false, 255},
};

TEST_F(IncrementalImageSourceTest, SizeOnceTheHeaderIsInThenTheRowsSoFarThenTheWholeImage) {
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const Bytes data = fixture(format.name, format.options);
        // The cuts below are fractions of the file, so it has to be large enough for half and two
        // thirds of it to fall well past the header.
        ASSERT_GT(data.size(), 1000u);
        auto whole = ImageSource::createWithData(data)->createImageAtIndex(0);
        ASSERT_NE(whole, nullptr);

        auto source = ImageSource::createIncremental();
        EXPECT_TRUE(source->isIncremental());
        EXPECT_EQ(source->status(), ImageSourceStatus::ReadingHeader);
        source->updateData(prefix(data, 4), false);
        EXPECT_EQ(source->status(), ImageSourceStatus::ReadingHeader);
        EXPECT_EQ(source->count(), 0u);
        EXPECT_EQ(source->createImageAtIndex(0), nullptr);

        // Byte by byte until the size is known: never a wrong size on the way.
        std::size_t headerAt = 4;
        // The count goes up before the prefix is taken, so the first pass hands over five bytes.
        // The bound on the size stops the loop when no header is ever recognised, and the status
        // check after it then reports the failure.
        while (source->status() == ImageSourceStatus::ReadingHeader && headerAt < data.size()) {
            source->updateData(prefix(data, ++headerAt), false);
        }
        ASSERT_EQ(source->status(), ImageSourceStatus::Incomplete);
        // The size has to be known from the first half of the file, or the two-thirds step below
        // would not show a stage of its own.
        EXPECT_LT(headerAt, data.size() / 2);
        EXPECT_EQ(source->count(), 1u);
        auto properties = source->propertiesAtIndex(0);
        ASSERT_TRUE(properties);
        EXPECT_EQ(properties->pixelWidth, 64);
        EXPECT_EQ(properties->pixelHeight, 48);

        // Two thirds in: part of the picture, the rows that are in match the final ones.
        source->updateData(prefix(data, data.size() * 2 / 3), false);
        EXPECT_EQ(source->status(), ImageSourceStatus::Incomplete);
        auto partial = source->createImageAtIndex(0);
        ASSERT_NE(partial, nullptr);
        auto rows = partial->bitmap();
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->width(), 64);
        // A progressive or interlaced file spreads its early data over the full height, so the
        // partial has all 48 rows. The other formats store rows from the top down, so it has some
        // of them but not all.
        if (format.wholeArea) {
            EXPECT_EQ(rows->height(), 48);
        } else {
            EXPECT_GT(rows->height(), 0);
            EXPECT_LT(rows->height(), 48);
        }
        int worst = 0;
        // Whole-area partials skip the comparison, since their rows are still being refined, and
        // `worst` stays 0 for them. For the rest, row y of the partial is row y of the final
        // image, because both start at the top.
        for (long y = 0; y < rows->height() && !format.wholeArea; ++y)
            for (long x = 0; x < 64; ++x) {
                const std::uint32_t a = rows->pixel(x, y), b = whole->bitmap()->pixel(x, y);
                worst = std::max({worst, std::abs(pf::redOf(a) - pf::redOf(b)),
                                  std::abs(pf::greenOf(a) - pf::greenOf(b)), std::abs(pf::blueOf(a) - pf::blueOf(b))});
            }
        EXPECT_LE(worst, format.tolerance);

        source->updateData(data, true);
        EXPECT_EQ(source->status(), ImageSourceStatus::Complete);
        auto final = source->createImageAtIndex(0);
        ASSERT_NE(final, nullptr);
        EXPECT_EQ(final->size(), (pf::Size{64, 48}));
        // Steps of 7 and 5 sample 7 rows and 13 columns, 91 pixels spread over the picture, which
        // is enough to tell a finished decode from a partial one.
        for (long y = 0; y < 48; y += 7)
            for (long x = 0; x < 64; x += 5) EXPECT_EQ(final->bitmap()->pixel(x, y), whole->bitmap()->pixel(x, y));
        // A final update is the last.
        source->updateData(prefix(data, 10), false);
        // Ten bytes would put a source that still listened back to reading the header, so a status
        // that stays complete shows that the update was ignored.
        EXPECT_EQ(source->status(), ImageSourceStatus::Complete);
    }
}

TEST_F(IncrementalImageSourceTest, AProgressiveJPEGShowsItsWholeAreaFromEarlyOn) {
    const Bytes data = fixture("p.jpg", {"-quality", "90", "-interlace", "JPEG"});
    const Bytes base = fixture("b.jpg", {"-quality", "90"});
    auto progressive = ImageSource::createIncremental();
    auto baseline = ImageSource::createIncremental();
    // A third of each: the progressive file has its coarse scans in, the baseline one its top rows.
    progressive->updateData(prefix(data, data.size() / 3), false);
    // Each file is cut at a third of its own length, since the two encodings of the same picture
    // differ in size.
    baseline->updateData(prefix(base, base.size() / 3), false);
    auto coarse = progressive->createImageAtIndex(0);
    auto top = baseline->createImageAtIndex(0);
    ASSERT_NE(coarse, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(coarse->bitmap()->height(), 48);
    EXPECT_LT(top->bitmap()->height(), 48);
}

TEST_F(IncrementalImageSourceTest, DataThatCannotBeAnImage) {
    const Bytes png = fixture("a.png", {});
    // The flag decides between waiting and failing: no bytes at all still count as reading the
    // header while more may come, and as an unexpected end once the data is final.
    struct Case {
        const char* what;
        Bytes data;
        bool final;
        ImageSourceStatus status;
    } cases[] = {
        {"nothing yet", {}, false, ImageSourceStatus::ReadingHeader},
        {"nothing at all", {}, true, ImageSourceStatus::UnexpectedEOF},
        {"a few unknown bytes", {'a', 'b', 'c'}, false, ImageSourceStatus::ReadingHeader},
        {"text", Bytes(std::begin("not an image at all"), std::end("not an image at all")), false,
         ImageSourceStatus::UnknownType},
        {"a header cut short, final", prefix(png, 20), true, ImageSourceStatus::InvalidData},
        {"a PNG signature then rubbish",
         [] {
             // The eight signature bytes are kept and the rest is filled up to 200 with the letter
             // A. The type is therefore recognised and the contents are at fault, which gives
             // invalid data and not an unknown type.
             Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
             b.resize(200, 0x41);
             return b;
         }(),
         true, ImageSourceStatus::InvalidData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto source = ImageSource::createIncremental();
        source->updateData(c.data, c.final);
        EXPECT_EQ(source->status(), c.status);
        EXPECT_EQ(source->count(), 0u);
        EXPECT_EQ(source->createImageAtIndex(0), nullptr);
    }
    // Cut short and then called final: the header stands, the image does not decode.
    auto cut = ImageSource::createIncremental();
    // Half the file holds the complete header, unlike the 20 bytes in the table, so the status
    // says complete although no image can be made. Callers must check the image as well as the
    // status.
    cut->updateData(prefix(png, png.size() / 2), true);
    EXPECT_EQ(cut->status(), ImageSourceStatus::Complete);
    EXPECT_EQ(cut->createImageAtIndex(0), nullptr);
}

TEST_F(IncrementalImageSourceTest, ThePixelLimitHoldsWhileDataArrives) {
    const Bytes data = fixture("big.png", {});
    // The picture has 64 * 48 = 3072 pixels and the limit is 3008, one row less, so it is refused
    // by the smallest whole-row margin.
    ImageSource::setMaxPixelCount(64 * 47);
    auto source = ImageSource::createIncremental();
    source->updateData(prefix(data, data.size() / 2), false);
    EXPECT_EQ(source->status(), ImageSourceStatus::InvalidData);
    EXPECT_EQ(source->createImageAtIndex(0), nullptr);
    // The limit is static and would outlive this test, so it is set back here. The checks above do
    // not return early, so this line is reached even when one of them fails.
    ImageSource::setMaxPixelCount(0);
}

TEST_F(IncrementalImageSourceTest, PicturesTallerThanTheDrawingLimitDecodeButAreNotRedrawn) {
    // 2 x 40000: within the pixel limit, past what the drawing library takes a
    // side (and past what convert's policy lets it make, so encoded here).
    auto tall = pf::Bitmap::create(2, 40000);
    tall->setOpaque(true);
    auto png = pf::ImagePNGRepresentation(*pf::Image::imageWithBitmap(tall));
    ASSERT_TRUE(png);
    auto source = ImageSource::createWithData(*png);
    ASSERT_NE(source, nullptr);
    auto image = source->createImageAtIndex(0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bitmap()->height(), 40000);
    // A thumbnail has to be drawn at a new size, which the long side rules out, so the result is
    // null even though the full decode above worked.
    EXPECT_EQ(source->createThumbnailAtIndex(0, 16), nullptr);
    EXPECT_TRUE(pf::GIFFramesWithData({}).empty());
}

TEST_F(IncrementalImageSourceTest, AGIFFrameAnnouncingMorePixelsThanTheLimitEndsTheFrames) {
    pftest::makeImage({"-delay", "10", "-size", "4x4", "xc:red", "xc:blue"}, dir_.file("two.gif"));
    Bytes gif = readBytes(dir_.file("two.gif"));
    ASSERT_EQ(gif.back(), 0x3B);
    // The trailer ends a GIF, so it has to come off before another frame is appended; the added
    // bytes bring their own.
    gif.pop_back();
    // A third frame of 60000 x 60000 with a few bytes of data, then the trailer.
    const Bytes huge{0x2C, 0, 0, 0, 0, 0x60, 0xEA, 0x60, 0xEA, 0x00, 0x02, 0x03, 0x84, 0x8F, 0x01, 0x00, 0x3B};
    gif.insert(gif.end(), huge.begin(), huge.end());
    auto frames = pf::GIFFramesWithData(gif);
    // The oversized frame ends the list without costing the two frames before it.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].bitmap->pixel(0, 0), 0xFF0000FFu);
    // The delay was given as 10 hundredths of a second, which is 0.1 in the seconds used here.
    EXPECT_EQ(frames[1].unclampedDelayTime, 0.1);
}

}  // namespace
