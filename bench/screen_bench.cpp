// Drawing the screen the browser shows, at 375 x 667 points and scale 2
// (750 x 1334 pixels). A B pairs of CPU time:
//   - a full-screen table of 100,000 rows against one of 1,000: frames drawn
//     each after a scroll about the middle of the table. Target: at most 1.2x.
//   - a list screen (a navigation bar, 12 visible cells each with a title, a
//     detail and a 40 x 40 image) drawn by the renderer, against the same
//     fills, images and already shaped glyph runs painted with plain cairo
//     calls on an image surface. Target: at most 1.5x.
//
//   build/plain/bench/bench_screen_bench   (build it first; PELLORAN_BENCH_PAIRS=5)

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Pairs.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/FreeTypeMetrics.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextShaping.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/internal/TextFaces.h"

namespace {

// In points. Below the 64-point bar the screen has 603 points left, so twelve rows take 600 and
// all fit.
constexpr double kRowHeight = 50;
// Both sides of a comparison draw this many frames, so the ratio of their totals is the ratio per
// frame.
constexpr int kFramesPerRun = 40;

void showPhoneScreen() {
    pf::UITestDriver::reset();
    pf::Screen::mainScreen()->setPortraitSize(pf::Size{375, 667});
    pf::Screen::mainScreen()->setScale(2);
    pf::Label::setLayoutMetrics(pf::dejaVuMetrics());
}

// Each pixel is 0xAARRGGBB: red grows with x and shifts with the seed, green grows with y, blue
// stays at 0x80. For seed 1, x 10 and y 5, red is 100 and green 30, giving 0xff641e80. Red wraps
// at 256, yet seeds 0 to 7 still give eight different pictures.
std::shared_ptr<pf::Image> thumbnail(long seed) {
    auto bitmap = pf::Bitmap::create(40, 40);
    for (long y = 0; y < 40; ++y)
        for (long x = 0; x < 40; ++x)
            bitmap->row(y)[x] = 0xff000000u | static_cast<std::uint32_t>(((x * 6 + seed * 40) & 0xff) << 16) |
                                static_cast<std::uint32_t>(((y * 6) & 0xff) << 8) | 0x80u;
    bitmap->setOpaque(true);
    return pf::Image::imageWithBitmap(bitmap);
}

class ListRows : public pf::ViewController, public pf::TableViewDataSource, public pf::TableViewDelegate {
public:
    // The pictures are made here, before any timing, and shared by all rows.
    explicit ListRows(long count) : count_(count) {
        for (long i = 0; i < 8; ++i) images_.push_back(thumbnail(i));
    }
    void viewDidLoad() override {
        setTitle("Videos");
        setEdgesForExtendedLayout(pf::kRectEdgeNone);
        table = pf::TableView::create(view()->bounds());
        table->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
        table->setRowHeight(kRowHeight);
        // Needs a shared_ptr that already owns this object, as make_shared in showList gives; in
        // the constructor shared_from_this() would throw.
        auto me = std::dynamic_pointer_cast<ListRows>(shared_from_this());
        table->setDataSource(me);
        table->setDelegate(me);
        view()->addSubview(table);
    }
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) override { return count_; }
    // A reused cell still holds another row's content, so both texts and the image are set on
    // every call. Row 57 gets "Holiday video 58", "3 min, added in May" (57 % 57 is 0) and image 1
    // (57 % 8).
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& t,
                                                             const pf::IndexPath& p) override {
        auto cell = t->dequeueReusableCellWithIdentifier("item");
        if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Subtitle, "item");
        cell->textLabel()->setText("Holiday video " + std::to_string(p.row + 1));
        cell->detailTextLabel()->setText(std::to_string(3 + p.row % 57) + " min, added in May");
        cell->imageView()->setImage(images_[static_cast<std::size_t>(p.row) % images_.size()]);
        return cell;
    }

    // Null until viewDidLoad has run; the benchmarks read it only after showList has returned.
    std::shared_ptr<pf::TableView> table;

private:
    long count_;
    std::vector<std::shared_ptr<pf::Image>> images_;
};

struct ListScreen {
    std::shared_ptr<ListRows> rows;
    std::shared_ptr<pf::Window> window;
};

// Runs the pending work before returning, so that building the first screen stays out of the
// callers' timings. Callers reset the test driver when done.
ListScreen showList(long count) {
    showPhoneScreen();
    ListScreen s;
    s.rows = std::make_shared<ListRows>(count);
    s.window = pf::UITestDriver::showRoot(pf::NavigationController::create(s.rows));
    pf::UITestDriver::runUntilIdle();
    return s;
}

// CPU seconds of frames drawn each after a scroll of a row about the middle of a table of `count` rows.
double framesAfterScrolls(long count) {
    ListScreen s = showList(count);
    pf::ScreenRenderer renderer;
    // Half the largest offset, so that the table has rows above and below at either row count.
    const double middle = s.rows->table->maximumContentOffset().y / 2;
    const double cpu = bench::cpuOf([&] {
        for (int i = 0; i < kFramesPerRun; ++i) {
            // The offset alternates between the middle and 75 points below it. Every frame thus
            // follows a real move, and one and a half rows are enough to bring other rows into
            // view each time.
            s.rows->table->setContentOffset({0, middle + (i % 2 ? kRowHeight * 1.5 : 0)});
            // Inside the timed block on purpose: the work a scroll leaves pending is part of the
            // frame's cost.
            pf::UIRuntime::runUntilIdle();
            if (!renderer.renderFrame()) std::exit(1);
        }
    });
    pf::UITestDriver::reset();
    return cpu;
}

// The list screen's primitives, as plain cairo draws them: rectangles,
// images and glyph runs shaped before the timing.
struct Run {
    cairo_font_face_t* face = nullptr;
    double size = 0;
    double r = 0, g = 0, b = 0;
    std::vector<cairo_glyph_t> glyphs;
};
struct Fill {
    pf::Rect rect;
    double r, g, b;
};
// The surface is made in listPrimitives and destroyed at the end of cairoList.
struct Picture {
    pf::Rect rect;
    cairo_surface_t* surface;
};
// Painted list by list: fills, then pictures, then runs. Within the fills the order counts too, as
// later ones cover earlier ones.
struct Primitives {
    std::vector<Fill> fills;
    std::vector<Picture> pictures;
    std::vector<Run> runs;
    // The surfaces in `pictures` read these bitmaps' pixels in place, so the bitmaps must outlive
    // them.
    std::vector<std::shared_ptr<pf::Bitmap>> keep;
};

Run shapedRun(const std::string& text, const pf::Font& font, pf::Point baseline, double grey) {
    Run run;
    run.face = pf::internal::cairoFaceFor(font);
    run.size = font.pointSize();
    run.r = run.g = run.b = grey;
    // Widens byte by byte, which is right only for ASCII text such as this list's.
    std::u32string wide(text.begin(), text.end());
    double x = baseline.x;
    for (const pf::ShapedGlyph& g : pf::shapeText(wide, font)) {
        // Glyph positions are absolute, from a pen that moves by each advance. The y offset is
        // subtracted because cairo's y axis points down.
        run.glyphs.push_back({g.glyph, x + g.xOffset, baseline.y - g.yOffset});
        x += g.advance;
    }
    return run;
}

pf::Rect inWindow(const std::shared_ptr<pf::View>& v) {
    return v->convertRectToView(v->bounds(), nullptr);
}

// What the renderer draws for the list screen, read off its views once laid out.
Primitives listPrimitives(const ListScreen& s) {
    Primitives p;
    p.fills.push_back({pf::Rect(0, 0, 375, 667), 0, 0, 0});
    p.fills.push_back({pf::Rect(0, 64, 375, 603), 1, 1, 1});
    p.fills.push_back({pf::Rect(0, 0, 375, 64), 0.97, 0.97, 0.97});
    // Half a point is one pixel at scale 2; this line closes the bar, from 63.5 to 64.
    p.fills.push_back({pf::Rect(0, 63.5, 375, 0.5), 0.7, 0.7, 0.7});
    p.runs.push_back(shapedRun("Videos", *pf::Font::boldSystemFontOfSize(17), {160, 48}, 0));
    for (const auto& cell : s.rows->table->visibleCells()) {
        const pf::Rect frame = inWindow(cell);
        // Cells wholly below the screen are left out. The twelfth starts at 64 + 11 * 50 = 614 and
        // is kept.
        if (frame.minY() >= 667) continue;
        p.fills.push_back({frame, 1, 1, 1});
        p.fills.push_back({pf::Rect(15, frame.maxY() - 0.5, 360, 0.5), 0.78, 0.78, 0.78});
        auto bitmap = std::const_pointer_cast<pf::Bitmap>(cell->imageView()->image()->bitmap());
        p.keep.push_back(bitmap);
        // Cairo copies nothing here. RGB24 ignores the top byte of each pixel, which suits these
        // opaque bitmaps.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(bitmap->row(0)), CAIRO_FORMAT_RGB24, static_cast<int>(bitmap->width()),
            static_cast<int>(bitmap->height()), static_cast<int>(bitmap->stride()));
        p.pictures.push_back({inWindow(cell->imageView()), surface});
        for (const auto& [label, grey] : {std::pair{cell->textLabel(), 0.0}, std::pair{cell->detailTextLabel(), 0.5}}) {
            const pf::Rect f = inWindow(label);
            // The baseline lies one ascender below the label's top edge.
            p.runs.push_back(
                shapedRun(label->text(), *label->font(), {f.minX(), f.minY() + label->font()->ascender()}, grey));
        }
    }
    return p;
}

// Coordinates are in points and scaled by 2 to pixels. Without the outer save and restore the
// scale would build up, and the second frame would be drawn at 4.
void paint(cairo_t* cr, const Primitives& p) {
    cairo_save(cr);
    cairo_scale(cr, 2, 2);
    for (const Fill& f : p.fills) {
        cairo_set_source_rgb(cr, f.r, f.g, f.b);
        cairo_rectangle(cr, f.rect.minX(), f.rect.minY(), f.rect.width(), f.rect.height());
        cairo_fill(cr);
    }
    for (const Picture& pic : p.pictures) {
        // Keeps this picture's clip and scale from reaching the next one.
        cairo_save(cr);
        cairo_rectangle(cr, pic.rect.minX(), pic.rect.minY(), pic.rect.width(), pic.rect.height());
        cairo_clip(cr);
        cairo_translate(cr, pic.rect.minX(), pic.rect.minY());
        // Maps image pixels to points: 40 pixels across a 40-point rectangle give a factor of 1.
        cairo_scale(cr, pic.rect.width() / cairo_image_surface_get_width(pic.surface),
                    pic.rect.height() / cairo_image_surface_get_height(pic.surface));
        cairo_set_source_surface(cr, pic.surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    for (const Run& run : p.runs) {
        cairo_set_font_face(cr, run.face);
        cairo_set_font_size(cr, run.size);
        cairo_set_source_rgb(cr, run.r, run.g, run.b);
        cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    }
    cairo_restore(cr);
    cairo_surface_flush(cairo_get_target(cr));
}

// The A side: the same still screen drawn again and again, with its set-up and the renderer's
// creation outside the timing.
double renderedList() {
    ListScreen s = showList(12);
    pf::ScreenRenderer renderer;
    const double cpu = bench::cpuOf([&] {
        for (int i = 0; i < kFramesPerRun; ++i)
            if (!renderer.renderFrame()) std::exit(1);
    });
    pf::UITestDriver::reset();
    return cpu;
}

// The B side: lays out the same screen, then reads off and shapes its primitives before the
// timing, so that only painting is measured.
double cairoList() {
    ListScreen s = showList(12);
    Primitives p = listPrimitives(s);
    // Each cell adds one picture, so fewer than 12 would mean less work than intended and a
    // misleading ratio.
    if (p.pictures.size() < 12) {
        std::fprintf(stderr, "the list shows %zu cells, not 12\n", p.pictures.size());
        std::exit(1);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 750, 1334);
    cairo_t* cr = cairo_create(surface);
    const double cpu = bench::cpuOf([&] {
        for (int i = 0; i < kFramesPerRun; ++i) paint(cr, p);
    });
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // `p.keep` still holds the pixels at this point.
    for (const Picture& pic : p.pictures) cairo_surface_destroy(pic.surface);
    pf::UITestDriver::reset();
    return cpu;
}

}  // namespace

int main() {
    if (!pf::textShapingAvailable()) {
        std::fprintf(stderr, "the DejaVu fonts are missing (scripts/install-deps installs them)\n");
        return 1;
    }
    const int n = bench::pairs();
    bool met = bench::report("a frame after a scroll, 100,000 rows vs 1,000",
                             bench::alternate(
                                 n, [] { return framesAfterScrolls(100000); }, [] { return framesAfterScrolls(1000); }),
                             1.2, true);
    // The report stands left of the && so that it runs even when the first target was missed.
    met = bench::report("a list screen's frame, renderer vs plain cairo", bench::alternate(n, renderedList, cairoList),
                        1.5, true) &&
          met;
    return met ? 0 : 1;
}
