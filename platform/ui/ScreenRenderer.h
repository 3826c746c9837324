#pragma once

// The phone's display: what the screen shows, drawn in pixels.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace pf {

class Bitmap;
class GraphicsContext;
class View;

/// Draws one frame of the screen: the key window, the visible windows above
/// it by level, then the alerts on the stack outside every window, into one
/// bitmap at the main screen's bounds and scale. It draws after a display
/// pass that changed something, at most kMaxFramesPerSecond. One at a time,
/// on the main thread, like the rest of the kit.
class ScreenRenderer {
public:
    /// More often than this a person sees no difference.
    static constexpr double kMaxFramesPerSecond = 30;
    /// The frames handed to the screen's page are PNG at this zlib level: time counts more than size.
    static constexpr int kFrameCompressionLevel = 1;

    ScreenRenderer();
    ~ScreenRenderer();
    ScreenRenderer(const ScreenRenderer&) = delete;
    ScreenRenderer& operator=(const ScreenRenderer&) = delete;

    /// Called with each frame drawn; the pixels handed over never change.
    void setFrameHandler(std::function<void(std::shared_ptr<const Bitmap>)> handler);
    /// Lays out and draws a frame now, whatever changed.
    std::shared_ptr<const Bitmap> renderFrame();
    /// The last frame, drawn first when there is none or the screen changed since.
    std::shared_ptr<const Bitmap> currentFrame();
    /// Frames drawn so far.
    long framesDrawn() const { return frames_; }
    /// Whether the last frame showed moving pictures (a playing movie): the
    /// screen's page then gets it in a codec made for motion.
    bool frameShowsMotion() const { return frameMoving_; }
    /// A view that shows moving pictures says so while it does (main thread).
    static void setMovingPictures(const void* source, bool moving);
    static bool movingPicturesShown();
    /// A new picture in `rect` of `view` and nothing else of it changed: the
    /// next frame redraws only there, unless something else changed too.
    static void pictureChanged(const View& view, const Rect& rect);
    /// The part of the screen, in pixels, in which the frame handed over
    /// last differs from the one handed over before it; none when all of it
    /// may differ (null when nothing does).
    std::optional<Rect> frameChangedRect() const { return changedRect_; }
    /// The current frame as a PNG file: the snapshot tests take. False when it cannot be written.
    [[nodiscard]] bool writePNG(const std::string& path);

    /// A view (or an alert's button row) the screen shows, with its text
    /// as the screen text gives it and its frame in screen points.
    struct ShownText {
        std::string text;
        Rect frame;
    };
    /// What the current screen shows, top window first and front-most first;
    /// the alerts on top come first. With `barItems`, also each titled item a
    /// bar draws itself, as a button where it stands (a host shows where to touch).
    std::vector<ShownText> shownTexts(bool barItems = false) const;

private:
    void displayPassEnded();
    void drawFrame();
    /// Whether anything changed since the last frame.
    bool stale() const;
    /// The drawn pixels as a frame to hand over, which never changes once handed.
    std::shared_ptr<const Bitmap> frameCopy(const Bitmap& drawn);
    /// Frames kept to be drawn into again once nobody else holds them.
    static constexpr std::size_t kSpareFrames = 4;
    std::vector<std::shared_ptr<Bitmap>> spares_;

    std::shared_ptr<GraphicsContext> context_;
    std::shared_ptr<const Bitmap> frame_;
    // The last frame given to the handler.
    std::shared_ptr<const Bitmap> handed_;
    std::function<void(std::shared_ptr<const Bitmap>)> handler_;
    std::uint64_t drawnChange_ = 0;
    std::uint64_t drawnPictures_ = 0;
    std::optional<Rect> changedRect_;
    std::optional<Rect> unhandedChange_;
    bool drawnSinceHanded_ = false;
    std::optional<double> lastFrameTime_;
    long frames_ = 0;
    bool frameMoving_ = false;
    std::uint64_t passObserver_ = 0;
};

/// The frame as PNG at the renderer's compression level; empty on failure.
std::vector<std::uint8_t> encodeScreenFrame(const Bitmap& frame);

}  // namespace pf
