#pragma once

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace pf {

class ViewController;

inline constexpr double kWindowLevelNormal = 0;
inline constexpr double kWindowLevelStatusBar = 1000;
inline constexpr double kWindowLevelAlert = 2000;

/// A window: the root of a view tree on the screen, hidden until shown. It
/// routes the touches injected into it by hit testing, through the gesture
/// recognizers of the touched view and its superviews, to the touched view.
class Window : public View {
public:
    /// A window as large as the main screen.
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;
    static std::shared_ptr<Window> create();
    static std::shared_ptr<Window> create(const Rect& frame);

    const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
    /// Puts the controller's view in the window, sized to it; a visible window
    /// makes the old root disappear and the new one appear.
    void setRootViewController(const std::shared_ptr<ViewController>& controller);

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    /// Called when this window becomes, or stops being, the key window.
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}

    double windowLevel() const { return windowLevel_; }
    void setWindowLevel(double level) { windowLevel_ = level; }

    void setHidden(bool hidden) override;
    std::shared_ptr<Responder> nextResponder() const override;

    // Touch input, as the screen would send it (the test driver's way in).
    /// Fingers down at window points; `tapCount` counts quick taps at one place.
    TouchSet beginTouches(const std::vector<Point>& points, long tapCount = 1);
    void moveTouches(const TouchSet& touches, const std::vector<Point>& points);
    void endTouches(const TouchSet& touches);
    void cancelTouches(const TouchSet& touches);

    /// A recognizer reached Began, or Ended without beginning: let it win over
    /// the others that share its touches, or fail it. False when it failed.
    bool recognizerWillRecognize(const std::shared_ptr<GestureRecognizer>& recognizer);

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    void dispatch(const TouchSet& touches, Phase phase);
    void finishSequenceIfDone();

    std::shared_ptr<ViewController> rootViewController_;
    double windowLevel_ = kWindowLevelNormal;
    TouchSet active_;
    std::vector<std::weak_ptr<GestureRecognizer>> sequence_;
};

using WindowPtr = std::shared_ptr<Window>;

}  // namespace pf
