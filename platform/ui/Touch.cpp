/*
 * Converts touch positions into view coordinates and filters touches by view. Window, view and
 * recognizers are held weakly, so each is locked before use and may be gone.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace pf {

// Both locations start equal, so there is no movement before the first update.
Touch::Touch(const std::shared_ptr<Window>& window, Point location, long tapCount, double timestamp)
    : window_(window), location_(location), previous_(location), tapCount_(tapCount), timestamp_(timestamp) {}

Point Touch::locationInView(const View* view) const {
    auto w = window_.lock();
    // Without a view or a living window, the stored window coordinates are returned unconverted.
    if (!view || !w) return location_;
    return view->convertPointFromView(location_, w.get());
}

Point Touch::previousLocationInView(const View* view) const {
    auto w = window_.lock();
    if (!view || !w) return previous_;
    return view->convertPointFromView(previous_, w.get());
}

std::vector<std::shared_ptr<GestureRecognizer>> Touch::gestureRecognizers() const {
    std::vector<std::shared_ptr<GestureRecognizer>> out;
    for (auto& r : recognizers_)
        if (auto g = r.lock()) out.push_back(g);
    return out;
}

TouchSet Event::touchesForView(const View* view) const {
    TouchSet out;
    // Touches on descendants count too; a null view matches none.
    for (auto& t : touches_)
        if (auto v = t->view(); v && view && (v.get() == view || v->isDescendantOfView(view))) out.push_back(t);
    return out;
}

}  // namespace pf
