#include "platform/ui/ScreenRenderer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>

#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ExtensionScreenView.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/internal/AlertBase.h"
#include "platform/ui/internal/DisplayPass.h"
#include "platform/ui/internal/ImageCodecs.h"
#include "platform/ui/internal/ToolbarSlots.h"

namespace pf {

namespace {

/// The key window and the visible windows above it, lowest first (all of
/// them when no visible window is key).
std::vector<std::shared_ptr<Window>> drawnWindows() {
    auto app = Application::sharedApplication();
    std::vector<std::shared_ptr<Window>> windows = app->windows();
    std::erase_if(windows, [](const auto& w) { return w->isHidden(); });
    const auto key = app->keyWindow();
    const auto at = std::find(windows.begin(), windows.end(), key);
    if (at != windows.end()) windows.erase(windows.begin(), at);
    return windows;
}

void quoteInto(const std::string& title, std::string& out) {
    out += "button \"" + title + "\"";
}

// Front-most first, as the test driver's visible views.
// Views are visited from the top down: a text wholly under an opaque screen
// met before it is not shown, and is not listed (a side menu under its
// screen). Only a screen's root view covers: within a screen what it shows is listed.
void collectShown(const std::shared_ptr<View>& view, const Window& window, const Rect& screenBounds,
                  std::vector<ScreenRenderer::ShownText>& out, bool barItems, std::vector<Rect>& covering) {
    if (view->isHidden() || view->alpha() < 0.01) return;
    const Rect inWindow = view->convertRectToView(view->bounds(), nullptr);
    const Rect onScreen = inWindow.offsetBy(window.frame().minX(), window.frame().minY());
    if (view->screenTextIncludesSubviews()) {
        const auto subs = view->subviews();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            collectShown(*it, window, screenBounds, out, barItems, covering);
    }
    const bool covered = !onScreen.isEmpty() && std::any_of(covering.begin(), covering.end(), [&](const Rect& above) {
        return above.containsRect(onScreen);
    });
    const ColorPtr& fill = view->backgroundColor();
    const auto owner = view->owningViewController();
    if (owner && owner->view() == view && fill && fill->alpha() >= 0.99 && view->alpha() >= 0.99 && !onScreen.isEmpty())
        covering.push_back(onScreen);
    if (covered) return;
    // An alert's rows are its buttons.
    if (auto alert = std::dynamic_pointer_cast<AlertController>(view->owningViewController());
        alert && alert->view() == view) {
        const std::vector<Rect> rows = alert->actionRowFrames();
        for (std::size_t i = 0; i < rows.size() && i < alert->actions().size(); ++i) {
            std::string text;
            quoteInto(alert->actions()[i]->title(), text);
            out.push_back({text, rows[i].offsetBy(onScreen.minX(), onScreen.minY())});
        }
    }
    // A bar draws its plain items itself: each is listed where it is, as a button a person can find.
    auto listItems = [&](const std::vector<BarButtonItemPtr>& items, auto rectOf) {
        for (const auto& item : items) {
            if (!item || item->customView() || item->isSpace() || item->displayTitle().empty()) continue;
            if (const std::optional<Rect> at = rectOf(item->displayTitle())) {
                std::string text;
                quoteInto(item->displayTitle(), text);
                out.push_back({text, at->offsetBy(onScreen.minX(), onScreen.minY())});
            }
        }
    };
    if (const auto* bar = barItems ? dynamic_cast<const NavigationBar*>(view.get()) : nullptr) {
        auto rectOf = [bar](const std::string& title) { return bar->plainItemRect(title); };
        listItems(bar->displayedRightItems(), rectOf);
        listItems(bar->displayedLeftItems(), rectOf);
    } else if (const auto* toolbar = barItems ? dynamic_cast<const Toolbar*>(view.get()) : nullptr) {
        listItems(toolbar->items(),
                  [toolbar](const std::string& title) { return internal::toolbarPlainItemRect(*toolbar, title); });
    }
    // An extension's screen drawn by its own process: what it shows where, over the host's view.
    if (const auto* extension = dynamic_cast<const ExtensionScreenView*>(view.get()))
        for (const auto& part : extension->shownParts())
            out.push_back({part.text, part.frame.offsetBy(onScreen.minX(), onScreen.minY())});
    const std::string text = view->screenText();
    if (text.empty() || (!onScreen.isEmpty() && !onScreen.intersects(screenBounds))) return;
    out.push_back({text, onScreen});
}

std::vector<const void*>& movingPictureSources() {
    static std::vector<const void*> sources;
    return sources;
}

/// The pictures changed since a renderer last drew: how many, and where on
/// the screen (points). `since` is the count at the last draw; a renderer
/// that drew at another count redraws everything.
struct PictureChanges {
    std::uint64_t count = 0;
    std::uint64_t since = 0;
    Rect dirty;
    bool any = false;
};

PictureChanges& pictureChanges() {
    static PictureChanges changes;
    return changes;
}

}  // namespace

void ScreenRenderer::setMovingPictures(const void* source, bool moving) {
    auto& sources = movingPictureSources();
    std::erase(sources, source);
    if (moving) sources.push_back(source);
}

bool ScreenRenderer::movingPicturesShown() {
    return !movingPictureSources().empty();
}

void ScreenRenderer::pictureChanged(const View& view, const Rect& rect) {
    auto window = view.window();
    if (!window) return;
    const Rect inWindow = view.convertRectToView(rect, nullptr);
    const Rect onScreen = inWindow.offsetBy(window->frame().minX() - window->bounds().minX(),
                                            window->frame().minY() - window->bounds().minY());
    auto& changes = pictureChanges();
    changes.dirty = changes.any ? changes.dirty.unionWith(onScreen) : onScreen;
    changes.any = true;
    ++changes.count;
    // A pass, so that renderers hear of it, without counting as a change of everything.
    internal::requestDisplayPass(false);
}

std::vector<std::uint8_t> encodeScreenFrame(const Bitmap& frame) {
    auto png = internal::encodeFramePNG(frame, ScreenRenderer::kFrameCompressionLevel);
    return png ? std::move(*png) : std::vector<std::uint8_t>{};
}

ScreenRenderer::ScreenRenderer() {
    passObserver_ = internal::addDisplayPassObserver([this] { displayPassEnded(); });
    // Whatever is on screen already is drawn once the next pass has run.
    internal::requestDisplayPass();
}

ScreenRenderer::~ScreenRenderer() {
    internal::removeDisplayPassObserver(passObserver_);
    UIRuntime::cancel(this);
}

void ScreenRenderer::setFrameHandler(std::function<void(std::shared_ptr<const Bitmap>)> handler) {
    handler_ = std::move(handler);
}

void ScreenRenderer::displayPassEnded() {
    // A frame drawn on request (currentFrame) but not handed over yet still goes out.
    if (frame_ && internal::screenChangeCount() == drawnChange_ && pictureChanges().count == drawnPictures_ &&
        handed_ == frame_)
        return;
    const double now = UIRuntime::now();
    const double due = lastFrameTime_ ? *lastFrameTime_ + 1 / kMaxFramesPerSecond : now;
    UIRuntime::cancel(this);
    if (now >= due) {
        drawFrame();
        return;
    }
    // Too soon after the last frame: this one waits, taking in what changes meanwhile.
    UIRuntime::after(due - now, this, [this] { drawFrame(); });
}

bool ScreenRenderer::stale() const {
    return !frame_ || internal::screenChangeCount() != drawnChange_ || pictureChanges().count != drawnPictures_;
}

void ScreenRenderer::drawFrame() {
    if (stale()) renderFrame();
    if (handed_ == frame_) return;
    handed_ = frame_;
    changedRect_ = unhandedChange_;
    drawnSinceHanded_ = false;
    if (handler_) handler_(frame_);
}

std::shared_ptr<const Bitmap> ScreenRenderer::renderFrame() {
    auto screen = Screen::mainScreen();
    const Rect bounds = screen->bounds();
    const double scale = screen->scale();
    auto& pictures = pictureChanges();
    // Only new pictures since the frame before, which this renderer drew: just their part is drawn again.
    std::optional<Rect> only;
    if (context_ && frame_ && context_->size() == bounds.size && context_->scale() == scale &&
        internal::screenChangeCount() == drawnChange_ && drawnPictures_ == pictures.since && pictures.any) {
        // Whole pixels, so that what is drawn again covers its edges.
        only = Rect(pictures.dirty.minX() * scale, pictures.dirty.minY() * scale, pictures.dirty.width() * scale,
                    pictures.dirty.height() * scale)
                   .integral()
                   .intersection(Rect(0, 0, bounds.width() * scale, bounds.height() * scale));
        if (only->isEmpty()) only = Rect::null();
    }
    pictures.dirty = Rect();
    pictures.any = false;
    pictures.since = pictures.count;
    drawnPictures_ = pictures.count;
    if (!context_ || context_->size() != bounds.size || context_->scale() != scale)
        context_ = GraphicsContext::createImageContext(bounds.size, true, scale);
    // A delayed hand-over stays due: this frame may be drawn on request, and the page still wants it.
    lastFrameTime_ = UIRuntime::now();
    ++frames_;
    frameMoving_ = movingPicturesShown();
    // What differs from the frame handed over last, which the frames drawn on request since did not reach.
    if (!drawnSinceHanded_) {
        unhandedChange_ = only;
    } else if (unhandedChange_ && only) {
        unhandedChange_ = unhandedChange_->unionWith(*only);
    } else {
        unhandedChange_.reset();
    }
    drawnSinceHanded_ = true;
    if (!context_) {
        frame_ = nullptr;
        unhandedChange_.reset();
        drawnChange_ = internal::screenChangeCount();
        return frame_;
    }
    GraphicsContext& c = *context_;
    c.clearOperations();
    c.saveGState();
    if (only)
        c.clipToRect(Rect(only->minX() / scale, only->minY() / scale, only->width() / scale, only->height() / scale));
    // Behind every window the screen is black.
    c.setFillColor(0, 0, 0, 1);
    c.fillRect(Rect(0, 0, bounds.width(), bounds.height()));
    for (const auto& window : drawnWindows()) {
        window->layoutIfNeeded();
        const Rect frame = window->frame();
        c.saveGState();
        c.translateCTM(frame.minX() - window->bounds().minX(), frame.minY() - window->bounds().minY());
        renderView(*window, c);
        c.restoreGState();
    }
    // The old-style alerts stand outside every window, over the whole screen.
    for (const auto& alert : internal::AlertBase::visibleAlerts()) {
        alert->placeOverScreen();
        renderView(*alert, c);
    }
    c.restoreGState();
    c.clearOperations();
    frame_ = frameCopy(*c.bitmap());
    // What drawing itself changed (a bar setting its tint as it draws) asks for no frame.
    drawnChange_ = internal::screenChangeCount();
    return frame_;
}

std::shared_ptr<const Bitmap> ScreenRenderer::frameCopy(const Bitmap& drawn) {
    // A frame nobody holds any more takes the next one: no new mapping of a few megabytes, a movie's frame a time.
    for (auto& spare : spares_) {
        if (spare.use_count() != 1 || spare->width() != drawn.width() || spare->height() != drawn.height() ||
            spare->stride() != drawn.stride())
            continue;
        // The last other owner let go on another thread: what it read happens before this writes.
        std::atomic_thread_fence(std::memory_order_acquire);
        std::memcpy(spare->data(), drawn.data(), static_cast<std::size_t>(drawn.stride()) * drawn.height());
        spare->setOpaque(drawn.isOpaque());
        spare->setBitmapInfo(drawn.bitmapInfo());
        return spare;
    }
    std::shared_ptr<Bitmap> copy = drawn.copy();
    if (!copy) return nullptr;
    if (spares_.size() >= kSpareFrames) spares_.erase(spares_.begin());
    spares_.push_back(copy);
    return copy;
}

std::shared_ptr<const Bitmap> ScreenRenderer::currentFrame() {
    if (stale()) renderFrame();
    return frame_;
}

bool ScreenRenderer::writePNG(const std::string& path) {
    auto frame = currentFrame();
    if (!frame) return false;
    const std::vector<std::uint8_t> png = encodeScreenFrame(*frame);
    if (png.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

std::vector<ScreenRenderer::ShownText> ScreenRenderer::shownTexts(bool barItems) const {
    std::vector<ShownText> out;
    const Rect bounds = Screen::mainScreen()->bounds();
    auto alerts = internal::AlertBase::visibleAlerts();
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it) {
        const auto& alert = *it;
        const std::vector<Rect> rows = alert->buttonRowFrames();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::string text;
            quoteInto(alert->buttonTitleAtIndex(static_cast<long>(i)), text);
            out.push_back({text, rows[i]});
        }
        out.push_back({alert->screenText(), bounds});
    }
    auto windows = drawnWindows();
    std::vector<Rect> covering;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const auto subs = (*it)->subviews();
        for (auto s = subs.rbegin(); s != subs.rend(); ++s) collectShown(*s, **it, bounds, out, barItems, covering);
    }
    return out;
}

}  // namespace pf
