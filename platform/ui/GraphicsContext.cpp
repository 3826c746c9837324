/*
 * Draws shapes, text, images and whole view trees into a bitmap through cairo, and keeps a list of
 * what was drawn. A shape call builds a path, paints it with the current GraphicsState and records
 * its numbers, which operations() turns into text on demand. A stack of contexts tells drawing
 * code which one is current. renderTree() walks a view and its subviews back to front, reusing a
 * view's kept pixels where they line up with the device grid. Saves and restores must stay paired,
 * since cairo's stack and the states vector move together.
 */
#include "platform/ui/GraphicsContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <mutex>

#include "platform/ui/Application.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextShaping.h"
#include "platform/ui/View.h"
#include "platform/ui/internal/BackingStore.h"
#include "platform/ui/internal/KitDrawing.h"
#include "platform/ui/internal/TextFaces.h"

namespace pf {

namespace {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// Fill and stroke need a state of their own because a cairo context has one source for both. The
// colour, width, alpha and blend setters write here without touching cairo; the values are handed
// over when something is painted, which is why paintPath() sets operator, source and line width
// anew.
struct GraphicsState {
    Rgba fill{0, 0, 0, 1};
    /// A pattern colour's picture, tiled from the origin where the fill goes (fill stays its mean colour).
    std::shared_ptr<const Bitmap> fillPattern;
    double fillPatternScale = 1;
    Rgba stroke{0, 0, 0, 1};
    double lineWidth = 1;
    double alpha = 1;
    BlendMode mode = BlendMode::Normal;
};

cairo_operator_t operatorOf(BlendMode mode) {
    switch (mode) {
        case BlendMode::Multiply:
            return CAIRO_OPERATOR_MULTIPLY;
        case BlendMode::Screen:
            return CAIRO_OPERATOR_SCREEN;
        case BlendMode::Overlay:
            return CAIRO_OPERATOR_OVERLAY;
        case BlendMode::Darken:
            return CAIRO_OPERATOR_DARKEN;
        case BlendMode::Lighten:
            return CAIRO_OPERATOR_LIGHTEN;
        case BlendMode::Clear:
            return CAIRO_OPERATOR_CLEAR;
        case BlendMode::Copy:
            return CAIRO_OPERATOR_SOURCE;
        case BlendMode::SourceIn:
            return CAIRO_OPERATOR_IN;
        case BlendMode::SourceOut:
            return CAIRO_OPERATOR_OUT;
        case BlendMode::SourceAtop:
            return CAIRO_OPERATOR_ATOP;
        case BlendMode::DestinationOver:
            return CAIRO_OPERATOR_DEST_OVER;
        case BlendMode::DestinationIn:
            return CAIRO_OPERATOR_DEST_IN;
        case BlendMode::DestinationOut:
            return CAIRO_OPERATOR_DEST_OUT;
        case BlendMode::DestinationAtop:
            return CAIRO_OPERATOR_DEST_ATOP;
        case BlendMode::Xor:
            return CAIRO_OPERATOR_XOR;
        case BlendMode::PlusLighter:
            return CAIRO_OPERATOR_ADD;
        case BlendMode::Normal:
            break;
    }
    return CAIRO_OPERATOR_OVER;
}

// Written as !(v > 0) so that NaN also gives 0; a plain v < 0 test would let NaN through to cairo.
double clampUnit(double v) {
    if (!(v > 0)) return 0;
    return v > 1 ? 1 : v;
}

/// The mean colour of a pattern's picture (mid grey without one).
Rgba patternMean(const Color& color) {
    const auto& image = color.patternImage();
    const auto pixels = image ? image->bitmap() : nullptr;
    if (!pixels || pixels->width() <= 0 || pixels->height() <= 0) return {0.5, 0.5, 0.5, 1};
    double r = 0, g = 0, b = 0, a = 0;
    for (long y = 0; y < pixels->height(); ++y)
        for (long x = 0; x < pixels->width(); ++x) {
            const std::uint32_t p = pixels->pixel(x, y);
            r += redOf(p), g += greenOf(p), b += blueOf(p), a += alphaOf(p);
        }
    if (!(a > 0)) return {0, 0, 0, 0};
    // Premultiplied: the colour is the sums over alpha's.
    const double n = static_cast<double>(pixels->width() * pixels->height());
    // One pixel with red 64 and alpha 128 gives red 64 / 128 = 0.5 and alpha 128 / 255, about 0.5.
    // The check above keeps a from being zero here: a fully clear picture returns clear black
    // instead.
    return {r / a, g / a, b / a, a / (255 * n)};
}

Rgba rgbaOf(const Color& color) {
    Rgba c;
    // A pattern colour has no components: its picture's mean where it cannot be tiled.
    if (!color.getRed(&c.r, &c.g, &c.b, &c.a)) c = patternMean(color);
    return {clampUnit(c.r), clampUnit(c.g), clampUnit(c.b), clampUnit(c.a)};
}

// %g keeps six significant digits and drops trailing zeros: 320.0 reads 320 and 1.0 / 3 reads
// 0.333333.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// What each recorded kind says: '#' a number, '%' a whole number, '$' the text.
enum Kind : unsigned char {
    // A kind is the index of its pattern in kPatterns, so the two lists must stay in the same
    // order, and a new kind goes into both at the same place.
    kSave,
    kRestore,
    kTranslate,
    kScale,
    kRotate,
    kConcat,
    kBlend,
    kClip,
    kFillRect,
    kStrokeRect,
    kClearRect,
    kFillEllipse,
    kStrokeEllipse,
    kStrokeLine,
    kLinearGradient,
    kRadialGradient,
    kImage,
    kText,
    kBackingStore,
    kFillRoundedRect,
    kStrokeRoundedRect,
    kPolyline,
    kFillTriangle,
};

// Each # or % takes the next recorded value, so the placeholders must match what the call passes
// to record(), in number and order. A save has none; a triangle uses ten, as many as record()
// keeps. A translate by 10 and 2.5 reads "translate 10 2.5".
constexpr const char* kPatterns[] = {
    "save",
    "restore",
    "translate # #",
    "scale # #",
    "rotate #",
    "concat # # # # # #",
    "blend %",
    "clip # # # #",
    "fill rect # # # # color # # # #",
    "stroke rect # # # # color # # # # width #",
    "clear rect # # # #",
    "fill ellipse # # # # color # # # #",
    "stroke ellipse # # # # color # # # # width #",
    "stroke line # # # # color # # # #",
    "linear gradient # # # # stops %",
    "radial gradient # # # # # # stops %",
    "image $ # # # #",
    "text \"$\" # # color # # # #",
    "backing store # # # #",
    "fill rounded rect # # # # radius # color # # # #",
    "stroke rounded rect # # # # radius # color # # # # width #",
    "stroke polyline % points color # # # # width #",
    "fill triangle # # # # # # color # # # #",
};

bool finite(const Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

std::vector<GraphicsContextPtr>& contextStack() {
    static std::vector<GraphicsContextPtr> stack;
    return stack;
}

}  // namespace

// Holds the cairo objects and the state stack beside them. The vector starts with one entry that
// restoreGState() refuses to pop, so state() can call back() without a check. The surface draws
// into memory owned by the Bitmap, which has to outlive any drawing.
struct GraphicsContext::Cairo {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    std::vector<GraphicsState> states{GraphicsState{}};
    int saves = 0;
    ~Cairo() {
        if (cr) cairo_destroy(cr);
        if (surface) cairo_surface_destroy(surface);
    }
    GraphicsState& state() { return states.back(); }
};

// Makes a bitmap of the size in points times the scale, rounded up: 10.2 x 20 at scale 2 gives 21
// x 40 pixels. A scale that is zero, negative, NaN or infinite falls back to the main screen's, or
// to 1 without a screen. An empty, non-finite or too large size gives null, so callers must check.
std::shared_ptr<GraphicsContext> GraphicsContext::createImageContext(Size size, bool opaque, double scale) {
    if (!(scale > 0) || !std::isfinite(scale)) {
        auto screen = Screen::mainScreen();
        scale = screen ? screen->scale() : 1;
    }
    if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return nullptr;
    // Kept as doubles until the limits are checked: a size such as 1e12 points would not fit the
    // int that cairo takes.
    const double w = std::ceil(size.width * scale), h = std::ceil(size.height * scale);
    if (w * h > static_cast<double>(kBitmapMaxPixelCount) || w > 32767 || h > 32767) return nullptr;
    auto bitmap = Bitmap::create(static_cast<long>(w), static_cast<long>(h));
    if (!bitmap) return nullptr;
    std::shared_ptr<GraphicsContext> context(new GraphicsContext());
    context->size_ = size;
    context->scale_ = scale;
    context->opaque_ = opaque;
    context->cairo_ = std::make_unique<Cairo>();
    Cairo& c = *context->cairo_;
    c.surface = cairo_image_surface_create_for_data(bitmap->data(), CAIRO_FORMAT_ARGB32, static_cast<int>(w),
                                                    static_cast<int>(h), static_cast<int>(bitmap->stride()));
    c.cr = cairo_create(c.surface);
    if (cairo_status(c.cr) != CAIRO_STATUS_SUCCESS) return nullptr;
    // This base scale lies under all later transforms, so callers work in points;
    // currentTransform() divides it out and reset() puts it back.
    cairo_scale(c.cr, scale, scale);
    if (opaque) {
        cairo_set_source_rgb(c.cr, 0, 0, 0);
        cairo_paint(c.cr);
        bitmap->setOpaque(true);
    }
    context->bitmap_ = std::move(bitmap);
    return context;
}

GraphicsContext::~GraphicsContext() = default;

// Keeps numbers rather than text, so drawing doesn't pay for formatting until operations() is
// called. Values past the tenth are dropped.
void GraphicsContext::record(unsigned char kind, std::initializer_list<double> values, std::string text) {
    Recorded& r = recorded_.emplace_back();
    r.kind = kind;
    std::copy(values.begin(), values.begin() + std::min<std::size_t>(values.size(), 10), r.values);
    r.text = std::move(text);
}

// Formats just the records added since the last call: operations_ is a cache whose length says how
// far it got. That works because records are appended and clearOperations() empties both vectors
// together; removing a single record would put them out of step.
const std::vector<std::string>& GraphicsContext::operations() const {
    for (std::size_t i = operations_.size(); i < recorded_.size(); ++i) {
        const Recorded& r = recorded_[i];
        std::string line;
        std::size_t next = 0;
        for (const char* p = kPatterns[r.kind]; *p; ++p) {
            if (*p == '#') {
                line += num(r.values[next++]);
            } else if (*p == '%') {
                line += std::to_string(static_cast<long long>(r.values[next++]));
            } else if (*p == '$') {
                line += r.text;
            } else {
                line += *p;
            }
        }
        operations_.push_back(std::move(line));
    }
    return operations_;
}

void GraphicsContext::clearOperations() {
    recorded_.clear();
    operations_.clear();
}

void GraphicsContext::saveGState() {
    cairo_save(cairo_->cr);
    cairo_->states.push_back(cairo_->state());
    record(kSave, {});
}

void GraphicsContext::restoreGState() {
    // An extra restore is ignored: passing it on would put the cairo context into an error state,
    // after which it draws nothing.
    if (cairo_->states.size() <= 1) return;
    cairo_restore(cairo_->cr);
    cairo_->states.pop_back();
    record(kRestore, {});
}

void GraphicsContext::translateCTM(double dx, double dy) {
    cairo_translate(cairo_->cr, dx, dy);
    record(kTranslate, {dx, dy});
}

void GraphicsContext::scaleCTM(double sx, double sy) {
    // A zero scale would leave cairo unable to invert the matrix for good.
    if (sx == 0 || sy == 0 || !std::isfinite(sx) || !std::isfinite(sy)) return;
    cairo_scale(cairo_->cr, sx, sy);
    record(kScale, {sx, sy});
}

void GraphicsContext::rotateCTM(double radians) {
    if (!std::isfinite(radians)) return;
    cairo_rotate(cairo_->cr, radians);
    record(kRotate, {radians});
}

void GraphicsContext::concatCTM(const AffineTransform& t) {
    // A zero determinant flattens the plane to a line or a point, as a = 0, d = 1, b = c = 0 does.
    // cairo cannot invert such a matrix, so the call is dropped and not recorded.
    if (t.a * t.d - t.b * t.c == 0) return;
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cairo_->cr, &m);
    record(kConcat, {t.a, t.b, t.c, t.d, t.tx, t.ty});
}

AffineTransform GraphicsContext::currentTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(cairo_->cr, &m);
    // Dividing by scale_ takes out the base scale: at scale 2, a translate by 10 stands in cairo
    // as x0 = 20 and comes back as 10.
    return {m.xx / scale_, m.yx / scale_, m.xy / scale_, m.yy / scale_, m.x0 / scale_, m.y0 / scale_};
}

void GraphicsContext::setFillColor(const Color& color) {
    GraphicsState& state = cairo_->state();
    state.fill = rgbaOf(color);
    // Dropped first, or a plain colour set after a pattern would still tile.
    state.fillPattern.reset();
    if (const auto& image = color.patternImage()) {
        auto pixels = image->bitmap();
        // cairo takes no surface past 32767 pixels a side.
        if (pixels && pixels->width() > 0 && pixels->height() > 0 && pixels->width() <= 32767 &&
            pixels->height() <= 32767) {
            state.fillPattern = std::move(pixels);
            state.fillPatternScale = image->scale() > 0 ? image->scale() : 1;
        }
    }
}
// A pattern colour strokes with its mean colour; only fills tile.
void GraphicsContext::setStrokeColor(const Color& color) {
    cairo_->state().stroke = rgbaOf(color);
}
void GraphicsContext::setFillColor(double red, double green, double blue, double alpha) {
    cairo_->state().fill = {clampUnit(red), clampUnit(green), clampUnit(blue), clampUnit(alpha)};
    cairo_->state().fillPattern.reset();
}
void GraphicsContext::setStrokeColor(double red, double green, double blue, double alpha) {
    cairo_->state().stroke = {clampUnit(red), clampUnit(green), clampUnit(blue), clampUnit(alpha)};
}
void GraphicsContext::setLineWidth(double width) {
    if (!(width >= 0) || !std::isfinite(width)) return;
    cairo_->state().lineWidth = width;
}
void GraphicsContext::setAlpha(double alpha) {
    cairo_->state().alpha = clampUnit(alpha);
}
void GraphicsContext::setBlendMode(BlendMode mode) {
    cairo_->state().mode = mode;
    record(kBlend, {static_cast<double>(static_cast<int>(mode))});
}
BlendMode GraphicsContext::blendMode() const {
    return cairo_->state().mode;
}

// cairo_clip() intersects with the clip already set, so a clip can only shrink until
// restoreGState() brings back the earlier one. It also uses up the path, which leaves the next
// shape an empty one to start from.
void GraphicsContext::clipToRect(const Rect& rect) {
    if (!finite(rect)) return;
    cairo_rectangle(cairo_->cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cairo_->cr);
    record(kClip, {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height});
}

// Paints the path the caller has just built and uses it up. The state's alpha multiplies the
// colour's: 0.5 on a colour of alpha 0.8 paints at 0.4, while the callers record the colour's own
// 0.8.
void GraphicsContext::paintPath(bool fill) {
    cairo_t* cr = cairo_->cr;
    const GraphicsState& s = cairo_->state();
    const Rgba& c = fill ? s.fill : s.stroke;
    cairo_set_operator(cr, operatorOf(s.mode));
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * s.alpha);
    if (fill && s.fillPattern) {
        // The picture repeated at its own size in points, as a pattern colour tiles.
        const Bitmap& pixels = *s.fillPattern;
        cairo_surface_t* src = cairo_image_surface_create_for_data(
            const_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, static_cast<int>(pixels.width()),
            static_cast<int>(pixels.height()), static_cast<int>(pixels.stride()));
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(src);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m;
        // A pattern matrix goes from user space to pattern space, hence the scale and not its
        // inverse: at scale 2, the point x = 10 reads pixel 20.
        cairo_matrix_init_scale(&m, s.fillPatternScale, s.fillPatternScale);
        cairo_pattern_set_matrix(pattern, &m);
        // The path turns into a clip and the pattern is painted through it. The save and restore
        // pair undoes that clip and makes cr let go of the pattern, whose surface borrows pixels
        // it doesn't own.
        cairo_save(cr);
        cairo_clip(cr);
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, s.alpha);
        cairo_restore(cr);
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(src);
        return;
    }
    if (fill) {
        cairo_fill(cr);
    } else {
        cairo_set_line_width(cr, s.lineWidth);
        cairo_stroke(cr);
    }
}

void GraphicsContext::fillRect(const Rect& rect) {
    if (!finite(rect)) return;
    cairo_rectangle(cairo_->cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    paintPath(true);
    const Rgba& c = cairo_->state().fill;
    record(kFillRect, {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, c.r, c.g, c.b, c.a});
}

void GraphicsContext::strokeRect(const Rect& rect) {
    if (!finite(rect)) return;
    cairo_rectangle(cairo_->cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    paintPath(false);
    const Rgba& c = cairo_->state().stroke;
    record(kStrokeRect, {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, c.r, c.g, c.b, c.a,
                         cairo_->state().lineWidth});
}

// CLEAR wipes to transparent whatever the fill colour, alpha or blend mode. The operator change is
// undone with cairo_restore() directly, which leaves the states vector and the record alone.
// Afterwards the bitmap can no longer claim to be opaque.
void GraphicsContext::clearRect(const Rect& rect) {
    if (!finite(rect)) return;
    cairo_t* cr = cairo_->cr;
    cairo_save(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
    bitmap_->setOpaque(false);
    record(kClearRect, {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height});
}

namespace {
// Scales a unit circle to the rectangle: for 100 x 40, the arc of radius 1 gets half axes of 50
// and 20. The restore comes before painting, because a stroke made under that matrix would be
// thicker along one axis; the path survives, as cairo doesn't restore paths. An empty rectangle
// adds no path, since a zero scale would put the context into an error state.
void ellipsePath(cairo_t* cr, const Rect& r) {
    if (r.size.width == 0 || r.size.height == 0) return;
    cairo_save(cr);
    cairo_translate(cr, r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
    cairo_scale(cr, r.size.width / 2, r.size.height / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}
}  // namespace

void GraphicsContext::fillEllipseInRect(const Rect& rect) {
    if (!finite(rect)) return;
    ellipsePath(cairo_->cr, rect);
    paintPath(true);
    const Rgba& c = cairo_->state().fill;
    record(kFillEllipse, {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, c.r, c.g, c.b, c.a});
}

void GraphicsContext::strokeEllipseInRect(const Rect& rect) {
    if (!finite(rect)) return;
    ellipsePath(cairo_->cr, rect);
    paintPath(false);
    const Rgba& c = cairo_->state().stroke;
    record(kStrokeEllipse, {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, c.r, c.g, c.b, c.a,
                            cairo_->state().lineWidth});
}

void GraphicsContext::fillTriangle(Point a, Point b, Point c) {
    for (const Point& p : {a, b, c})
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    cairo_move_to(cairo_->cr, a.x, a.y);
    cairo_line_to(cairo_->cr, b.x, b.y);
    cairo_line_to(cairo_->cr, c.x, c.y);
    cairo_close_path(cairo_->cr);
    paintPath(true);
    const Rgba& f = cairo_->state().fill;
    record(kFillTriangle, {a.x, a.y, b.x, b.y, c.x, c.y, f.r, f.g, f.b, f.a});
}

void GraphicsContext::strokeLine(Point from, Point to) {
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y)) return;
    cairo_move_to(cairo_->cr, from.x, from.y);
    cairo_line_to(cairo_->cr, to.x, to.y);
    paintPath(false);
    const Rgba& c = cairo_->state().stroke;
    record(kStrokeLine, {from.x, from.y, to.x, to.y, c.r, c.g, c.b, c.a});
}

// Expects a width and height that aren't negative, since std::clamp needs its bounds in order. The
// radius is cut to half the shorter side, so 50 on a 100 x 20 rectangle becomes 10 and the ends
// turn into half circles. The arcs run top right, bottom right, bottom left, top left, and cairo
// adds the straight edges between them.
void GraphicsContext::roundedRectPath(const Rect& r, double radius) {
    cairo_t* cr = cairo_->cr;
    radius = std::clamp(radius, 0.0, std::min(r.size.width, r.size.height) / 2);
    if (!(radius > 0)) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    const double x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void GraphicsContext::fillRoundedRect(const Rect& rect, double radius) {
    if (!finite(rect) || !std::isfinite(radius) || rect.size.width <= 0 || rect.size.height <= 0) return;
    roundedRectPath(rect, radius);
    paintPath(true);
    const Rgba& c = cairo_->state().fill;
    record(kFillRoundedRect,
           {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, radius, c.r, c.g, c.b, c.a});
}

void GraphicsContext::strokeRoundedRect(const Rect& rect, double radius) {
    if (!finite(rect) || !std::isfinite(radius) || rect.size.width <= 0 || rect.size.height <= 0) return;
    roundedRectPath(rect, radius);
    paintPath(false);
    const Rgba& c = cairo_->state().stroke;
    record(kStrokeRoundedRect, {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, radius, c.r, c.g, c.b,
                                c.a, cairo_->state().lineWidth});
}

void GraphicsContext::strokePolyline(const std::vector<Point>& points) {
    if (points.size() < 2) return;
    for (const Point& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    cairo_t* cr = cairo_->cr;
    cairo_move_to(cr, points.front().x, points.front().y);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    // The round joins and caps are for this line alone. Saving after the path is built loses
    // nothing, as cairo keeps the path through save and restore.
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    paintPath(false);
    cairo_restore(cr);
    const Rgba& c = cairo_->state().stroke;
    record(kPolyline, {static_cast<double>(points.size()), c.r, c.g, c.b, c.a, cairo_->state().lineWidth});
}

namespace {
// Takes over the pattern: it adds the stops, paints and destroys it, so callers create one inline
// and don't free it. The paint covers the whole clip, with the end colours carried on past the
// ends, so a caller that wants a bounded gradient clips first.
void paintGradient(cairo_t* cr, cairo_pattern_t* pattern, const std::vector<GradientStop>& stops,
                   const GraphicsState& s) {
    for (const auto& stop : stops) {
        cairo_pattern_add_color_stop_rgba(pattern, clampUnit(stop.location), clampUnit(stop.red), clampUnit(stop.green),
                                          clampUnit(stop.blue), clampUnit(stop.alpha));
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, operatorOf(s.mode));
    cairo_set_source(cr, pattern);
    cairo_paint_with_alpha(cr, s.alpha);
    cairo_pattern_destroy(pattern);
}
}  // namespace

void GraphicsContext::drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end) {
    if (stops.empty()) return;
    paintGradient(cairo_->cr, cairo_pattern_create_linear(start.x, start.y, end.x, end.y), stops, cairo_->state());
    record(kLinearGradient, {start.x, start.y, end.x, end.y, static_cast<double>(stops.size())});
}

void GraphicsContext::drawRadialGradient(const std::vector<GradientStop>& stops, Point startCenter, double startRadius,
                                         Point endCenter, double endRadius) {
    if (stops.empty() || !(startRadius >= 0) || !(endRadius >= 0)) return;
    paintGradient(
        cairo_->cr,
        cairo_pattern_create_radial(startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius),
        stops, cairo_->state());
    record(kRadialGradient, {startCenter.x, startCenter.y, startRadius, endCenter.x, endCenter.y, endRadius,
                             static_cast<double>(stops.size())});
}

// The record is made before the checks, so an image without pixels or with an empty rectangle is
// still listed. An image that isn't upright is redrawn upright first, as the painting below takes
// the pixels as they lie.
void GraphicsContext::drawImage(const Image& image, const Rect& rect) {
    record(kImage, {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}, image.name());
    if (!finite(rect) || rect.size.width <= 0 || rect.size.height <= 0) return;
    std::shared_ptr<const Bitmap> pixels;
    if (image.imageOrientation() == ImageOrientation::Up) {
        pixels = image.bitmap();
    } else if (auto upright = redrawImage(image, image.size(), image.scale(), ImageContentMode::ScaleToFill,
                                          InterpolationQuality::High)) {
        pixels = upright->bitmap();
    }
    // cairo takes no surface past 32767 pixels a side.
    if (!pixels || pixels->width() > 32767 || pixels->height() > 32767) return;
    cairo_t* cr = cairo_->cr;
    cairo_surface_t* src = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(pixels->data()), CAIRO_FORMAT_ARGB32, static_cast<int>(pixels->width()),
        static_cast<int>(pixels->height()), static_cast<int>(pixels->stride()));
    cairo_save(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cr);
    cairo_translate(cr, rect.origin.x, rect.origin.y);
    // Source units are pixels, so 200 pixels across a 100-point rectangle scale by 0.5. The source
    // has to be set after the translate and scale, because cairo fixes its position with the
    // matrix in force at that moment.
    cairo_scale(cr, rect.size.width / static_cast<double>(pixels->width()),
                rect.size.height / static_cast<double>(pixels->height()));
    cairo_set_source_surface(cr, src, 0, 0);
    // Without PAD, smoothing at the borders would mix in transparent pixels from outside the
    // picture and leave soft edges; the clip above stops the padding from spreading.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, operatorOf(cairo_->state().mode));
    cairo_paint_with_alpha(cr, cairo_->state().alpha);
    cairo_restore(cr);
    cairo_surface_destroy(src);
}

void GraphicsContext::showText(const std::string& text, Point origin) {
    showText(text, origin, StringAttributes{}.resolvedFont());
}

// Shapes the text as a single line: line breaks are taken out before shaping, while the record
// keeps the text as given. Without a face, with a size of zero or with a non-finite origin, the
// text is recorded and not drawn.
void GraphicsContext::showText(const std::string& text, Point origin, const Font& font) {
    if (!internal::cairoFaceFor(font) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
        !(font.pointSize() > 0)) {
        const Rgba& c = cairo_->state().fill;
        record(kText, {origin.x, origin.y, c.r, c.g, c.b, c.a}, text);
        return;
    }
    std::u32string chars = AttributedString(text).characters();
    std::erase_if(chars, [](char32_t c) { return c == U'\n' || c == U'\r' || c == U'\u2028' || c == U'\u2029'; });
    showShapedText(text, shapeText(chars, font), origin, font);
}

// Advances move the pen, offsets shift one glyph only: from x = 10 with advances 6 and 7, the
// glyphs stand at 10 and 16 plus their own offsets. Text is painted with the plain fill colour, so
// a pattern fill shows as its mean.
void GraphicsContext::showShapedText(const std::string& text, const std::vector<ShapedGlyph>& shaped, Point origin,
                                     const Font& font) {
    const Rgba& c = cairo_->state().fill;
    record(kText, {origin.x, origin.y, c.r, c.g, c.b, c.a}, text);
    cairo_font_face_t* face = internal::cairoFaceFor(font);
    if (!face || !std::isfinite(origin.x) || !std::isfinite(origin.y) || !(font.pointSize() > 0)) return;
    if (shaped.empty()) return;
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(shaped.size());
    double x = origin.x;
    for (const ShapedGlyph& g : shaped) {
        // Shaping measures y up; the context's y runs down.
        glyphs.push_back({g.glyph, x + g.xOffset, origin.y - g.yOffset});
        x += g.advance;
    }
    cairo_t* cr = cairo_->cr;
    const GraphicsState& st = cairo_->state();
    // The faces are shared by every context; cairo renders their glyphs lazily, while showing.
    static std::mutex faceMutex;
    std::lock_guard lock(faceMutex);
    cairo_save(cr);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, font.pointSize());
    cairo_set_operator(cr, operatorOf(st.mode));
    cairo_set_source_rgba(cr, st.fill.r, st.fill.g, st.fill.b, st.fill.a * st.alpha);
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    cairo_restore(cr);
}

// Hands out the live bitmap, not a copy, so later drawing shows in it. The flush makes cairo
// finish pending work before the pixels are read.
std::shared_ptr<const Bitmap> GraphicsContext::bitmap() const {
    cairo_surface_flush(cairo_->surface);
    return bitmap_;
}

std::shared_ptr<Image> GraphicsContext::makeImage() const {
    cairo_surface_flush(cairo_->surface);
    auto copy = Bitmap::create(bitmap_->width(), bitmap_->height());
    if (!copy) return nullptr;
    for (long y = 0; y < bitmap_->height(); ++y) {
        std::copy(bitmap_->row(y), bitmap_->row(y) + bitmap_->width(), copy->row(y));
    }
    copy->setOpaque(bitmap_->isOpaque());
    return Image::imageWithBitmap(std::move(copy), size_, scale_);
}

void GraphicsBeginImageContextWithOptions(Size size, bool opaque, double scale) {
    // A size that makes no context still takes a place, so begin and end stay paired.
    contextStack().push_back(GraphicsContext::createImageContext(size, opaque, scale));
}

// The pointer is borrowed from the stack, so it must not be kept past the pop of its entry. It is
// also null when the top entry is a begin that made no context.
GraphicsContext* GraphicsGetCurrentContext() {
    auto& stack = contextStack();
    return stack.empty() ? nullptr : stack.back().get();
}

std::shared_ptr<Image> GraphicsGetImageFromCurrentImageContext() {
    auto* context = GraphicsGetCurrentContext();
    return context ? context->makeImage() : nullptr;
}

void GraphicsEndImageContext() {
    auto& stack = contextStack();
    if (!stack.empty()) stack.pop_back();
}

void GraphicsPushContext(const GraphicsContextPtr& context) {
    contextStack().push_back(context);
}

void GraphicsPopContext() {
    GraphicsEndImageContext();
}

// Order matters: the saves are unwound first, then the clip is lifted so that the clear reaches
// every pixel, and the base scale returns last. The bitmap ends up transparent and without its
// opaque mark, as a newly made backing store is.
void GraphicsContext::reset() {
    cairo_t* cr = cairo_->cr;
    for (; cairo_->states.size() > 1; cairo_->states.pop_back()) cairo_restore(cr);
    cairo_->states.front() = GraphicsState{};
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_scale(cr, scale_, scale_);
    bitmap_->setOpaque(false);
    clearOperations();
}

// deviceX and deviceY are the pixel where the store's corner lands; rect is in points and serves
// the record alone. Resetting the matrix leaves the clip where it is, as cairo keeps clips in
// device space.
void GraphicsContext::compositeBackingStore(const GraphicsContext& store, double deviceX, double deviceY,
                                            const Rect& rect) {
    cairo_surface_flush(store.cairo_->surface);
    cairo_t* cr = cairo_->cr;
    const GraphicsState& s = cairo_->state();
    cairo_save(cr);
    // In device pixels, so the kept pixels land one for one.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, store.cairo_->surface, deviceX, deviceY);
    cairo_set_operator(cr, operatorOf(s.mode));
    cairo_paint_with_alpha(cr, s.alpha);
    cairo_restore(cr);
    record(kBackingStore, {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height});
}

namespace {
// Leaves room for rounding: 30.0000001 counts as whole, 30.5 doesn't.
bool wholePixel(double v) {
    return std::abs(v - std::round(v)) < 1e-6;
}
}  // namespace

// Draws a view from its kept pixels, refreshing them first when they are stale. Returns false when
// the caller must run drawRect() itself: no store, a matrix that doesn't fit the pixel grid, or no
// context for the size.
bool GraphicsContext::renderFromBackingStore(View& view, const Rect& bounds) {
    internal::BackingStore* store = view.backingStore();
    if (!store) return false;
    // Kept pixels stand in for a draw only where they fall one for one on
    // whole device pixels: no rotation or skew, the same scale both ways.
    cairo_matrix_t m;
    cairo_get_matrix(cairo_->cr, &m);
    const double scale = m.xx;
    if (m.xy != 0 || m.yx != 0 || m.yy != scale || !(scale > 0)) return false;
    const double deviceX = m.x0 + bounds.origin.x * scale, deviceY = m.y0 + bounds.origin.y * scale;
    if (!wholePixel(deviceX) || !wholePixel(deviceY)) return false;
    // Stale means marked invalid, without a context, or drawn for other bounds or another scale.
    // If size and scale still fit, the old context is wiped and reused instead of allocating a new
    // bitmap.
    if (!store->valid || !store->context || !(store->bounds == bounds) || store->scale != scale) {
        if (store->context && store->context->size() == bounds.size && store->context->scale() == scale) {
            store->context->reset();
        } else {
            store->context = createImageContext(bounds.size, false, scale);
            if (!store->context) return false;
        }
        // Valid from here: a draw that asks for another gets it on the next render.
        store->bounds = bounds;
        store->scale = scale;
        store->valid = true;
        const GraphicsContextPtr drawn = store->context;
        // Goes straight to cairo, so that this shift, which puts the bounds origin at the bitmap's
        // corner, doesn't show up in the record.
        cairo_translate(drawn->cairo_->cr, -bounds.origin.x, -bounds.origin.y);
        GraphicsPushContext(drawn);
        view.drawRect(bounds);
        GraphicsPopContext();
        // The draw really happened, into the store: it is recorded here too.
        recorded_.insert(recorded_.end(), std::make_move_iterator(drawn->recorded_.begin()),
                         std::make_move_iterator(drawn->recorded_.end()));
        drawn->clearOperations();
    }
    compositeBackingStore(*store->context, std::round(deviceX), std::round(deviceY), bounds);
    return true;
}

// The extents are the clip's bounding box in current coordinates, so a rectangle beside a rounded
// or rotated clip may still count as inside; that costs a needless draw, not a lost one. Sharing
// just an edge counts as outside. The size must not be negative.
bool GraphicsContext::outsideClip(const Rect& r) const {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cairo_->cr, &x0, &y0, &x1, &y1);
    return r.origin.x >= x1 || r.origin.y >= y1 || r.origin.x + r.size.width <= x0 || r.origin.y + r.size.height <= y0;
}

Rect rectForContentMode(Size image, const Rect& b, ContentMode mode) {
    const double w = b.size.width, h = b.size.height;
    if (!(image.width > 0) || !(image.height > 0)) return b;
    switch (mode) {
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // For a 200 x 100 image in a 100 x 100 box, sx is 0.5 and sy is 1. Fit takes 0.5 and
            // gives 100 x 50 placed 25 down; fill takes 1 and gives 200 x 100 starting 50 left of
            // the box.
            const double sx = w / image.width, sy = h / image.height;
            const double k = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            const Size s{image.width * k, image.height * k};
            return Rect(b.origin.x + (w - s.width) / 2, b.origin.y + (h - s.height) / 2, s.width, s.height);
        }
        case ContentMode::Center:
        case ContentMode::Top:
        case ContentMode::Bottom:
        case ContentMode::Left:
        case ContentMode::Right:
        case ContentMode::TopLeft:
        case ContentMode::TopRight:
        case ContentMode::BottomLeft:
        case ContentMode::BottomRight: {
            // At its own size, put against the edges the mode names, else centred.
            double x = b.origin.x + (w - image.width) / 2, y = b.origin.y + (h - image.height) / 2;
            if (mode == ContentMode::Left || mode == ContentMode::TopLeft || mode == ContentMode::BottomLeft)
                x = b.origin.x;
            if (mode == ContentMode::Right || mode == ContentMode::TopRight || mode == ContentMode::BottomRight)
                x = b.origin.x + w - image.width;
            if (mode == ContentMode::Top || mode == ContentMode::TopLeft || mode == ContentMode::TopRight)
                y = b.origin.y;
            if (mode == ContentMode::Bottom || mode == ContentMode::BottomLeft || mode == ContentMode::BottomRight)
                y = b.origin.y + h - image.height;
            return Rect(x, y, image.width, image.height);
        }
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw:
            break;
    }
    return b;
}

namespace {

/// How many rings of falling alpha stand for a shadow's blur.
constexpr int kShadowRings = 4;

ContentMode contentModeOfGravity(const std::string& gravity) {
    if (gravity == kGravityCenter) return ContentMode::Center;
    if (gravity == kGravityResizeAspect) return ContentMode::ScaleAspectFit;
    if (gravity == kGravityResizeAspectFill) return ContentMode::ScaleAspectFill;
    if (gravity == "top") return ContentMode::Top;
    if (gravity == "bottom") return ContentMode::Bottom;
    if (gravity == "left") return ContentMode::Left;
    if (gravity == "right") return ContentMode::Right;
    if (gravity == "topLeft") return ContentMode::TopLeft;
    if (gravity == "topRight") return ContentMode::TopRight;
    if (gravity == "bottomLeft") return ContentMode::BottomLeft;
    if (gravity == "bottomRight") return ContentMode::BottomRight;
    return ContentMode::ScaleToFill;
}

}  // namespace

void GraphicsContext::paintLayerShadow(const View& view, const Rect& bounds, double radius) {
    const Layer& layer = *view.layer();
    // The shape's own pixels cast it: a view with nothing filled casts none.
    if (!view.backgroundColor() && !layer.contents()) return;
    Rgba colour{0, 0, 0, 1};
    if (const auto& c = layer.shadowColor()) colour = rgbaOf(*c);
    const double opacity = clampUnit(layer.shadowOpacity()) * colour.a;
    const double blur = std::max(0.0, std::isfinite(layer.shadowRadius()) ? layer.shadowRadius() : 0);
    const Size offset = layer.shadowOffset();
    if (!std::isfinite(offset.width) || !std::isfinite(offset.height)) return;
    cairo_t* cr = cairo_->cr;
    cairo_save(cr);
    // Each ring gets a quarter of the opacity and they pile up towards the middle: at 0.4 a ring
    // has 0.1, and where all four overlap the shadow reaches 1 - 0.9^4, about 0.34.
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, opacity / kShadowRings * cairo_->state().alpha);
    // Rings from the blurred edge inwards, each adding alpha: a plain stand-in for a blur.
    for (int i = kShadowRings; i >= 1; --i) {
        // With a blur of 8 the rings grow by 4, 2, 0 and -2 points, so the widest reaches half the
        // blur past the shape. On a tiny view the shrunken ring can end up with no size and is
        // skipped.
        const double grow = blur * (static_cast<double>(i) / kShadowRings - 0.5);
        const Rect r(bounds.origin.x + offset.width - grow, bounds.origin.y + offset.height - grow,
                     bounds.size.width + 2 * grow, bounds.size.height + 2 * grow);
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        roundedRectPath(r, radius + std::max(0.0, grow));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void GraphicsContext::paintLayerContents(const View& view, const Rect& bounds) {
    const ImagePtr& contents = view.layer()->contents();
    if (!contents) return;
    Size size = contents->size();
    // The contents scale says how many of its pixels make a point.
    const double scale = view.layer()->contentsScale();
    // A bitmap 200 pixels wide at a contents scale of 2 counts as 100 points. Without a usable
    // scale or a bitmap, the image's own size stands.
    if (scale > 0 && std::isfinite(scale) && contents->bitmap())
        size = {static_cast<double>(contents->bitmap()->width()) / scale,
                static_cast<double>(contents->bitmap()->height()) / scale};
    drawImage(*contents, rectForContentMode(size, bounds, contentModeOfGravity(view.layer()->contentsGravity())));
}

void GraphicsContext::renderSubviews(View& view, const GraphicsContextPtr& shared) {
    // Walks a copy, since a subview's drawRect() may add or remove views; the copy also keeps each
    // one alive while it is drawn.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(view.subviews())) {
        if (sub->isHidden() || sub->alpha() < 0.01) continue;
        const Rect frame = sub->frame();
        // Off the clip: skipped, unless something of it may reach out of its frame.
        if (outsideClip(frame) && sub->layer()->shadowOpacity() <= 0 &&
            (sub->clipsToBounds() || sub->subviews().empty()))
            continue;
        const Rect subBounds = sub->bounds();
        const AffineTransform t = sub->transform();
        saveGState();
        if (t.isIdentity()) {
            // Puts the subview's bounds origin at its frame's corner: a scrolled view with frame x
            // 10 and bounds x 30 is shifted by -20.
            translateCTM(frame.origin.x - subBounds.origin.x, frame.origin.y - subBounds.origin.y);
        } else {
            // About the anchor point, which sits at the position.
            const Point position = sub->center();
            const Point anchor = sub->layer()->anchorPoint();
            // Points go through these calls from last to first: the anchor moves to zero, the
            // transform turns or scales about it, and the result moves to the position. Bounds of
            // 100 x 50 at the origin with an anchor of 0.5, 0.5 are shifted by -50, -25 first.
            translateCTM(position.x, position.y);
            concatCTM(t);
            translateCTM(-(subBounds.origin.x + anchor.x * subBounds.size.width),
                         -(subBounds.origin.y + anchor.y * subBounds.size.height));
        }
        renderTree(*sub, shared);
        restoreGState();
    }
}

namespace {

// A bar just under the status bar reaches up under it, as the platform's bars do.
void paintBandAboveBar(GraphicsContext& context, NavigationBar& bar, const Rect& bounds) {
    // Without a window there is no way to tell where the bar stands. With a status bar of 20, a
    // bar at 20 gets a band 20 high; one at 0 has nothing above it, and one at 64 is too far down.
    if (!bar.window()) return;
    const double top = bar.convertRectToView(bounds, nullptr).minY();
    const double statusBar = Application::sharedApplication()->statusBarFrame().height();
    if (top <= 0 || top > statusBar + 0.5) return;
    context.saveGState();
    context.setFillColor(bar.barTintColor() ? *bar.barTintColor() : *internal::barBackgroundColor());
    context.fillRect(Rect(bounds.minX(), bounds.minY() - top, bounds.width(), top));
    context.restoreGState();
}

}  // namespace

// Paints one view in layers: shadow, background, contents, own drawing, bar items, subviews,
// border. The shadow and the band above a bar come before the clip because they reach outside the
// bounds. shared refers to this same context, in the form the context stack takes.
void GraphicsContext::renderTree(View& view, const GraphicsContextPtr& shared) {
    if (view.isHidden() || view.alpha() < 0.01) return;
    const Layer& layer = *view.layer();
    const Rect bounds = view.bounds();
    const double radius = std::isfinite(layer.cornerRadius()) && layer.cornerRadius() > 0
                              ? std::min(layer.cornerRadius(), std::min(bounds.size.width, bounds.size.height) / 2)
                              : 0;
    const bool faded = view.alpha() < 1;
    const bool clips = view.clipsToBounds();
    bool subviewsShown = false;
    for (const auto& sub : view.subviews()) subviewsShown = subviewsShown || !sub->isHidden();
    saveGState();
    cairo_t* cr = cairo_->cr;
    // Draws the whole tree into a group and fades it once at the end. Fading each piece on its own
    // would let the background show through a subview that covers it.
    if (faded) cairo_push_group(cr);
    if (layer.shadowOpacity() > 0) paintLayerShadow(view, bounds, radius);
    if (auto* bar = dynamic_cast<NavigationBar*>(&view)) paintBandAboveBar(*this, *bar, bounds);
    // The view's own pixels stay inside its bounds; its subviews only when it clips.
    const bool ownClip = subviewsShown && !clips;
    // A view that clips keeps its clip for the subviews, until the last restoreGState(). Otherwise
    // this extra save lets the clip end before renderSubviews(); with no subview showing there is
    // nothing to let out, so it is left off.
    if (ownClip) saveGState();
    if (radius > 0 && clips) {
        roundedRectPath(bounds, radius);
        cairo_clip(cr);
        record(kClip, {bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height});
    } else {
        clipToRect(bounds);
    }
    if (const auto& background = view.backgroundColor()) {
        setFillColor(*background);
        if (radius > 0) {
            fillRoundedRect(bounds, radius);
        } else {
            fillRect(bounds);
        }
    }
    paintLayerContents(view, bounds);
    if (!renderFromBackingStore(view, bounds)) {
        GraphicsPushContext(shared);
        view.drawRect(bounds);
        GraphicsPopContext();
    }
    // A bar's title and items stand where the platform's own subviews would.
    if (auto* bar = dynamic_cast<NavigationBar*>(&view)) {
        GraphicsPushContext(shared);
        bar->drawItems();
        GraphicsPopContext();
    }
    if (ownClip) restoreGState();
    renderSubviews(view, shared);
    if (layer.borderWidth() > 0 && std::isfinite(layer.borderWidth())) {
        // Inside the bounds, over the subviews, as the layer draws it.
        const double w = std::min(layer.borderWidth(), std::min(bounds.size.width, bounds.size.height) / 2);
        saveGState();
        if (const auto& c = layer.borderColor()) {
            setStrokeColor(*c);
        } else {
            setStrokeColor(0, 0, 0, 1);
        }
        setLineWidth(w);
        // A stroke straddles its path, so the path moves in by half the width: a border of 4 on a
        // radius of 10 is stroked 2 inside the bounds with a radius of 8, and its outer edge meets
        // the bounds. Capping w at half the shorter side keeps this rectangle from vanishing on a
        // view that has an area.
        const Rect inset(bounds.origin.x + w / 2, bounds.origin.y + w / 2, bounds.size.width - w,
                         bounds.size.height - w);
        if (radius > 0) {
            strokeRoundedRect(inset, std::max(0.0, radius - w / 2));
        } else {
            strokeRect(inset);
        }
        restoreGState();
    }
    if (faded) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, view.alpha());
    }
    restoreGState();
}

// The alias points at the context but owns nothing, so popping it from the stack can't delete the
// caller's object.
void renderView(View& view, GraphicsContext& context) {
    // The current-context stack holds shared owners; the caller keeps this one alive.
    GraphicsContextPtr alias(std::shared_ptr<GraphicsContext>{}, &context);
    context.renderTree(view, alias);
}

bool drawViewHierarchyInRect(View& view, const Rect& rect, bool afterScreenUpdates) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    const Rect bounds = view.bounds();
    if (!context || !(bounds.size.width > 0) || !(bounds.size.height > 0) || !finite(rect)) return false;
    if (afterScreenUpdates) view.layoutIfNeeded();
    context->saveGState();
    // Points go through these from last to first: the bounds origin moves to zero, the size is
    // scaled, then the result moves to rect. Bounds of 100 x 100 drawn into a 50 x 50 rectangle at
    // 10, 10 take the point 100, 100 to 60, 60.
    context->translateCTM(rect.origin.x, rect.origin.y);
    context->scaleCTM(rect.size.width / bounds.size.width, rect.size.height / bounds.size.height);
    context->translateCTM(-bounds.origin.x, -bounds.origin.y);
    renderView(view, *context);
    context->restoreGState();
    return true;
}

std::shared_ptr<Image> snapshotView(View& view, double scale) {
    auto context = GraphicsContext::createImageContext(view.bounds().size, false, scale);
    if (!context) return nullptr;
    // Layout comes before rendering so that subviews are drawn at their current frames; a view
    // with no area has already returned null.
    view.layoutIfNeeded();
    renderView(view, *context);
    return context->makeImage();
}

}  // namespace pf
