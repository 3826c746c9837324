#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/Object.h"
#include "platform/ui/Geometry.h"

namespace pf {

/// The main screen. Its size follows the device's idiom unless a test sets
/// one; from system version 8 its bounds turn with the interface.
class Screen : public Object {
public:
    static std::shared_ptr<Screen> mainScreen();
    static void resetMainScreen();

    /// In the interface's orientation (portrait before system version 8).
    Rect bounds() const;
    /// Portrait, in points.
    Size portraitSize() const;
    void setPortraitSize(std::optional<Size> size) { size_ = size; }
    double scale() const { return scale_; }
    void setScale(double s) { scale_ = s; }
    double nativeScale() const { return scale_; }
    /// In pixels, portrait.
    Rect nativeBounds() const;
    /// The bounds less the status bar.
    Rect applicationFrame() const;

private:
    std::optional<Size> size_;
    double scale_ = 2;
};

}  // namespace pf
