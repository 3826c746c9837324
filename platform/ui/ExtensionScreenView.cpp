/*
 * Mirrors the screen of an extension's process into a view laid over the host's sheet, and sends
 * touches and console lines back to it. A detached thread asks the ExtensionHost for the screen
 * text, then for the picture with its labelled parts, and posts both to the main run loop, where
 * mirrored() stores them and asks for a redraw. Touches become command lines and share
 * runCommand(), which waits for the reply on a thread of its own. The threads hold the view
 * weakly, so it can be destroyed while they wait. An unanswered command or first look leads to
 * unanswered(), which kills the process.
 */
#include "platform/ui/ExtensionScreenView.h"

#include <cmath>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/system/ExtensionChannel.h"
#include "platform/system/ExtensionHost.h"
#include "platform/system/ExtensionMain.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"

namespace pf {

namespace {

/// How long one look at the extension's screen waits for a change: long, as
/// a person may take their time; a quiet extension is asked again after it.
constexpr double kMirrorBound = 600;

// In the order the views were shown, and held weakly so that the list keeps none alive. showOver()
// and front() use it without a lock, so both belong on the main thread.
std::vector<std::weak_ptr<ExtensionScreenView>>& shownViews() {
    static std::vector<std::weak_ptr<ExtensionScreenView>> views;
    return views;
}

std::vector<ExtensionScreenView::ShownPart> partsOf(const Dictionary& result) {
    std::vector<ExtensionScreenView::ShownPart> parts;
    const Array* views = result[kExtensionUIViewsKey].array();
    if (!views) return parts;
    for (const Value& view : *views) {
        const Rect frame(view["x"].doubleValue(), view["y"].doubleValue(), view["width"].doubleValue(),
                         view["height"].doubleValue());
        // An entry without string text, or whose width or height is infinite or not a number, is
        // skipped; the others are kept.
        if (view["text"].isString() && std::isfinite(frame.width()) && std::isfinite(frame.height()))
            parts.push_back({view["text"].stringValue(), frame});
    }
    return parts;
}

// Null when the reply has no picture data or no image source can be made from it; mirrored() then
// keeps the previous picture.
std::shared_ptr<Image> frameOf(const Dictionary& result) {
    const Data* png = result[kExtensionUIFrameKey].data();
    if (!png || png->empty()) return nullptr;
    auto source = ImageSource::createWithData(*png);
    return source ? source->createImageAtIndex(0) : nullptr;
}

}  // namespace

// State that outlives the view: the mirroring thread owns a reference, so it can still read the
// flag and use the host after the view is destroyed. The flag is atomic because that thread reads
// it while the view sets it.
struct ExtensionScreenView::Shared {
    std::shared_ptr<ExtensionHost> host;
    std::atomic<bool> stopped{false};
};

ExtensionScreenView::ExtensionScreenView(std::shared_ptr<ExtensionHost> host, std::string title, const Rect& frame)
    : View(frame), shared_(std::make_shared<Shared>()), title_(std::move(title)) {
    shared_->host = std::move(host);
}

ExtensionScreenView::~ExtensionScreenView() {
    shared_->stopped = true;
}

std::shared_ptr<ExtensionScreenView> ExtensionScreenView::showOver(const std::shared_ptr<View>& sheet,
                                                                   std::shared_ptr<ExtensionHost> host,
                                                                   std::string title) {
    if (!sheet || !host) return nullptr;
    auto view = std::make_shared<ExtensionScreenView>(std::move(host), std::move(title), sheet->bounds());
    view->setBackgroundColor(Color::blackColor());
    // Walks a copy of the list, taken before the new view is added, so the cover itself is not
    // hidden.
    for (const auto& part : std::vector<ViewPtr>(sheet->subviews())) part->setHidden(true);
    sheet->addSubview(view);
    auto& shown = shownViews();
    // Entries of destroyed views are dropped here, which keeps the list from growing with each
    // sheet shown.
    std::erase_if(shown, [](const std::weak_ptr<ExtensionScreenView>& gone) { return gone.expired(); });
    shown.push_back(view);
    // Mirroring cannot begin in the constructor: it calls shared_from_this(), which needs the
    // shared_ptr made above.
    view->startMirroring();
    return view;
}

std::shared_ptr<ExtensionScreenView> ExtensionScreenView::front() {
    auto& views = shownViews();
    // Newest first. A view that is alive but stopped, or in no window, is passed over, so an older
    // one can be the answer.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        auto view = it->lock();
        if (view && view->window() && !view->shared_->stopped) return view;
    }
    return nullptr;
}

// Loops on its own thread because each ui() call may block up to its bound. The first request is
// "screen"; later ones are "changed " and the text last received, for example "changed Hello"
// after a screen that read Hello.
void ExtensionScreenView::startMirroring() {
    std::weak_ptr<ExtensionScreenView> weak = std::static_pointer_cast<ExtensionScreenView>(shared_from_this());
    std::thread([weak, shared = shared_] {
        // The first look is bounded: an extension that hangs from its start is ended.
        bool first = true;
        std::string seen;
        while (!shared->stopped) {
            // A process that ended is not started again by a look at its screen.
            if (!first && !shared->host->isRunning()) return;
            const ExtensionHost::Reply reply =
                first ? shared->host->ui("screen", kStartBound) : shared->host->ui("changed " + seen, kMirrorBound);
            // The view may have been stopped during the wait, so the flag is read again before the
            // reply is used.
            if (shared->stopped) return;
            if (reply.error) {
                const bool timedOut =
                    reply.error->domain() == kExtensionErrorDomain && reply.error->code() == kExtensionErrorTimedOut;
                // A time-out of a later look only means that nothing changed, so the loop asks
                // again. A time-out of the first look has the process ended, and an error of
                // another kind just ends the mirroring.
                if (first || !timedOut) {
                    if (first && timedOut)
                        RunLoop::main().perform([weak] {
                            if (auto me = weak.lock()) me->unanswered();
                        });
                    return;
                }
                continue;
            }
            first = false;
            if (!reply.result) continue;
            // Noted before the picture is asked for: a change made between the two calls still
            // differs from this text when the next look is sent.
            seen = (*reply.result)[kExtensionUIScreenKey].stringValue();
            // The picture as the extension's screen now draws it.
            const ExtensionHost::Reply drawn = shared->host->ui(kExtensionUIFrameCommand, kAnswerBound);
            // A failed drawing does not end the loop: the text is still passed on, with a null
            // frame and no parts.
            std::shared_ptr<Image> frame = drawn.result ? frameOf(*drawn.result) : nullptr;
            std::vector<ShownPart> parts = drawn.result ? partsOf(*drawn.result) : std::vector<ShownPart>{};
            RunLoop::main().perform([weak, seen, frame, parts = std::move(parts)]() mutable {
                if (auto me = weak.lock()) me->mirrored(seen, frame, std::move(parts));
            });
        }
    }).detach();
}

void ExtensionScreenView::mirrored(const std::string& text, std::shared_ptr<Image> frame,
                                   std::vector<ShownPart> parts) {
    // A result queued on the main loop before stop() can arrive after it.
    if (shared_->stopped) return;
    text_ = text;
    // The parts go with the picture they were drawn in.
    if (frame) {
        // Both are replaced or neither: without a new frame the old pair stays, while text_ has
        // already moved on.
        frame_ = std::move(frame);
        parts_ = std::move(parts);
    }
    setNeedsDisplay();
}

std::vector<ExtensionScreenView::ShownPart> ExtensionScreenView::shownParts() const {
    const Size size = bounds().size;
    // Empty until a first frame has arrived. The size checks here and below also keep a zero out
    // of the divisors.
    if (!frame_ || size.width <= 0 || size.height <= 0) return {};
    const Size screen = frame_->size();
    if (screen.width <= 0 || screen.height <= 0) return {};
    // As touchAt scales the other way.
    const double sx = size.width / screen.width, sy = size.height / screen.height;
    // Each axis has its own factor. A picture 400 points wide in a view 200 wide gives sx = 0.5,
    // so a part at x 100 and 80 wide comes out at x 50 and 40 wide.
    std::vector<ShownPart> out;
    out.reserve(parts_.size());
    for (const ShownPart& part : parts_)
        out.push_back({part.text, Rect(part.frame.minX() * sx, part.frame.minY() * sy, part.frame.width() * sx,
                                       part.frame.height() * sy)});
    return out;
}

// Runs on the main thread, so kill() gets a thread of its own rather than holding up the screen.
// That thread owns a reference to the host and does not need the view.
void ExtensionScreenView::unanswered() {
    if (shared_->stopped) return;
    // Its end ends the request, whose sheet then gives the host its screen back.
    std::thread([host = shared_->host] { host->kill(); }).detach();
}

void ExtensionScreenView::runCommand(const std::string& line, std::function<void(const std::string&)> print) {
    std::weak_ptr<ExtensionScreenView> weak = std::static_pointer_cast<ExtensionScreenView>(shared_from_this());
    // The thread keeps the host itself, so a command under way finishes and prints even if the
    // view is destroyed meanwhile; the time-out step alone needs the view.
    std::thread([weak, host = shared_->host, line, print = std::move(print)] {
        // An extension that has ended is not started again by a command; its sheet is closing.
        if (!host->isRunning()) {
            RunLoop::main().perform([print] {
                if (print) print("extension: it has ended");
            });
            return;
        }
        const ExtensionHost::Reply reply = host->ui(line, kAnswerBound);
        std::string printed;
        if (reply.result) {
            printed = (*reply.result)[kExtensionUIOutputKey].stringValue();
            // One trailing newline is taken off. Output of a single newline thus becomes empty,
            // and print is not called for it.
            if (!printed.empty() && printed.back() == '\n') printed.pop_back();
        }
        const bool timedOut = reply.error && reply.error->domain() == kExtensionErrorDomain &&
                              reply.error->code() == kExtensionErrorTimedOut;
        RunLoop::main().perform([weak, printed, timedOut, print] {
            if (!printed.empty() && print) print(printed);
            if (auto me = weak.lock(); me && timedOut) me->unanswered();
        });
    }).detach();
}

void ExtensionScreenView::touchAt(Point point) {
    const Size size = bounds().size;
    if (size.width <= 0 || size.height <= 0) return;
    // The extension's screen is as large as the host's: the view's points scale to it.
    const Size screen = frame_ ? frame_->size() : size;
    // With a 400 by 800 picture in a 200 by 400 view, a touch at (50, 100) is sent as 100 200.
    // Before the first frame the point goes out unscaled.
    std::ostringstream line;
    line << kExtensionUITouchCommand << " " << point.x * screen.width / size.width << " "
         << point.y * screen.height / size.height;
    runCommand(line.str(), nullptr);
}

void ExtensionScreenView::stop() {
    // Set first, so that results still queued are ignored by mirrored() and front() passes this
    // view over.
    shared_->stopped = true;
    removeFromSuperview();
}

std::string ExtensionScreenView::extensionText() const {
    return text_;
}

std::string ExtensionScreenView::screenText() const {
    std::string out = "extension \"" + title_ + "\"";
    std::istringstream lines(text_);
    for (std::string line; std::getline(lines, line);) out += "\n    " + line;
    return out;
}

void ExtensionScreenView::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsGetCurrentContext();
    // Until the first frame arrives the black background from showOver() is what shows. The
    // picture is then stretched to the bounds, the mapping that shownParts() and touchAt() rely
    // on.
    if (!context || !frame_) return;
    context->drawImage(*frame_, bounds());
}

void ExtensionScreenView::touchesEnded(const TouchSet& touches, const Event* event) {
    (void)event;
    // Of several touches that end together, the first in the set is forwarded.
    if (touches.empty() || shared_->stopped) return;
    touchAt(touches.front()->locationInView(this));
}

bool extensionEndedUnexpectedly(const ErrorPtr& error) {
    return error && error->domain() == kExtensionErrorDomain &&
           (error->code() == kExtensionErrorEnded || error->code() == kExtensionErrorTimedOut ||
            error->code() == kExtensionErrorNotStarted);
}

void tellExtensionEnded(const std::shared_ptr<ViewController>& presenter, const std::string& title) {
    if (!presenter) return;
    auto alert = AlertController::alertControllerWithTitle("\"" + title + "\" stopped",
                                                           "It ended before it finished. Nothing you had here is lost.",
                                                           AlertControllerStyle::Alert);
    alert->addAction(AlertAction::actionWithTitle("OK", AlertActionStyle::Cancel));
    presenter->presentViewController(alert, true);
}

}  // namespace pf
