#pragma once

// Drawing into bitmaps (Bitmap.h) in points, origin top left, y down. Each
// call is also recorded as one line of text, so tests can check what a
// `drawRect` did without comparing pixels; the lines are written out only
// when asked for, so drawing does not pay for them.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/AffineTransform.h"
#include "platform/ui/Geometry.h"

namespace pf {

class Bitmap;
class Color;
class Font;
class Image;
class View;
struct ShapedGlyph;
enum class ContentMode : long;

enum class BlendMode : int {
    Normal = 0,
    Multiply = 1,
    Screen = 2,
    Overlay = 3,
    Darken = 4,
    Lighten = 5,
    Clear = 16,
    Copy = 17,
    SourceIn = 18,
    SourceOut = 19,
    SourceAtop = 20,
    DestinationOver = 21,
    DestinationIn = 22,
    DestinationOut = 23,
    DestinationAtop = 24,
    Xor = 25,
    PlusLighter = 27,
};

/// One colour of a gradient, at `location` in [0, 1].
struct GradientStop {
    double location = 0;
    double red = 0, green = 0, blue = 0, alpha = 1;
};

class GraphicsContext {
public:
    /// A context over a new bitmap of `size` points at `scale` pixels a
    /// point (0: the main screen's). Null for an empty, negative, NaN or
    /// too large size. An opaque context starts black, else transparent.
    static std::shared_ptr<GraphicsContext> createImageContext(Size size, bool opaque, double scale);
    ~GraphicsContext();

    Size size() const { return size_; }
    double scale() const { return scale_; }
    bool isOpaque() const { return opaque_; }

    void saveGState();
    /// One without a matching save does nothing.
    void restoreGState();

    void translateCTM(double dx, double dy);
    void scaleCTM(double sx, double sy);
    void rotateCTM(double radians);
    void concatCTM(const AffineTransform& transform);
    /// In points, from user space to the context's top-left space.
    AffineTransform currentTransform() const;

    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    void setFillColor(double red, double green, double blue, double alpha);
    void setStrokeColor(double red, double green, double blue, double alpha);
    void setLineWidth(double width);
    void setAlpha(double alpha);
    void setBlendMode(BlendMode mode);
    BlendMode blendMode() const;
    void clipToRect(const Rect& rect);

    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    /// Transparent, whatever the blend mode.
    void clearRect(const Rect& rect);
    void fillEllipseInRect(const Rect& rect);
    void strokeEllipseInRect(const Rect& rect);
    void strokeLine(Point from, Point to);
    /// A rectangle with quarter-circle corners of `radius` (clamped to half the shorter side).
    void fillRoundedRect(const Rect& rect, double radius);
    void strokeRoundedRect(const Rect& rect, double radius);
    /// Joined segments through the points, in the stroke colour and width.
    void strokePolyline(const std::vector<Point>& points);
    void fillTriangle(Point a, Point b, Point c);
    /// From `start` to `end`; the ends' colours carry on past them.
    void drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end);
    void drawRadialGradient(const std::vector<GradientStop>& stops, Point startCenter, double startRadius,
                            Point endCenter, double endRadius);
    /// Scaled into the rectangle; an image without pixels is recorded and skipped.
    void drawImage(const Image& image, const Rect& rect);

    /// A line of text set at a baseline origin in the fill colour: shaped
    /// and drawn with the DejaVu faces (recorded only when they are
    /// missing). Line breaks draw nothing.
    void showText(const std::string& text, Point baselineOrigin, const Font& font);
    /// The same in the system font of the default size.
    void showText(const std::string& text, Point baselineOrigin);
    /// A line already shaped (shapeText of `text` in `font`), drawn without
    /// shaping it again; recorded as showText records it.
    void showShapedText(const std::string& text, const std::vector<ShapedGlyph>& glyphs, Point baselineOrigin,
                        const Font& font);

    /// What was drawn, one line a call, in order. A view keeping a backing
    /// store adds the calls of its draw into the store, then "backing store"
    /// and its rectangle in points where the pixels were composited. Each
    /// call brings the list up to date.
    const std::vector<std::string>& operations() const;
    void clearOperations();
    /// The pixels drawn so far.
    std::shared_ptr<const Bitmap> bitmap() const;
    /// An image of the pixels drawn so far, at the context's scale.
    std::shared_ptr<Image> makeImage() const;

    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

private:
    struct Cairo;
    /// One call as recorded: its kind, numbers and text, formatted later.
    struct Recorded {
        unsigned char kind = 0;
        double values[10] = {};
        std::string text;
    };
    friend void renderView(View& view, GraphicsContext& context);
    GraphicsContext() = default;
    void record(unsigned char kind, std::initializer_list<double> values, std::string text = {});
    void paintPath(bool fill);
    /// Back to a fresh context: transparent, states, clip and transform undone, nothing recorded.
    void reset();
    /// Another context's pixels over these at a whole device pixel offset (the current clip applies).
    void compositeBackingStore(const GraphicsContext& store, double deviceX, double deviceY, const Rect& rect);
    void renderTree(View& view, const std::shared_ptr<GraphicsContext>& shared);
    void renderSubviews(View& view, const std::shared_ptr<GraphicsContext>& shared);
    bool renderFromBackingStore(View& view, const Rect& bounds);
    void roundedRectPath(const Rect& rect, double radius);
    void paintLayerShadow(const View& view, const Rect& bounds, double radius);
    void paintLayerContents(const View& view, const Rect& bounds);
    /// Whether a rectangle of user space misses the current clip.
    bool outsideClip(const Rect& rect) const;

    Size size_;
    double scale_ = 1;
    bool opaque_ = false;
    std::shared_ptr<Bitmap> bitmap_;
    std::unique_ptr<Cairo> cairo_;
    std::vector<Recorded> recorded_;
    /// `recorded_` written out so far.
    mutable std::vector<std::string> operations_;
};

using GraphicsContextPtr = std::shared_ptr<GraphicsContext>;

// The current context, as `drawRect` finds it: a stack per process (main thread).
/// Makes an image context and makes it current.
void GraphicsBeginImageContextWithOptions(Size size, bool opaque, double scale);
/// The current context, or null.
GraphicsContext* GraphicsGetCurrentContext();
/// An image of the current image context, or null.
std::shared_ptr<Image> GraphicsGetImageFromCurrentImageContext();
/// Drops the current context (nothing when there is none).
void GraphicsEndImageContext();
void GraphicsPushContext(const GraphicsContextPtr& context);
void GraphicsPopContext();

/// Draws the view and its visible subviews into the context, each at its
/// position under its transform (about its anchor point): shadow,
/// background colour (with the layer's corner radius), the layer's contents,
/// then `drawRect` with the context current (for a view keeping a backing
/// store: its kept pixels, drawn again first when they were invalidated or
/// were kept at other bounds or another scale), clipped to its bounds; then
/// the subviews, clipped only when it clips to bounds; then the border. A
/// view below full alpha is drawn with its subtree as one group at its alpha.
void renderView(View& view, GraphicsContext& context);

/// Where an image of `imageSize` points goes in `bounds` for a content mode
/// (Redraw and ScaleToFill fill the bounds).
Rect rectForContentMode(Size imageSize, const Rect& bounds, ContentMode mode);
/// The view hierarchy drawn into the current context, its bounds scaled
/// into the rectangle; with `afterScreenUpdates`, pending layout is done
/// first. False when there is no current context or the bounds are empty.
bool drawViewHierarchyInRect(View& view, const Rect& rect, bool afterScreenUpdates);
/// The view drawn into an image of its bounds at `scale` (0: the screen's); null for empty bounds.
std::shared_ptr<Image> snapshotView(View& view, double scale = 0);

}  // namespace pf
