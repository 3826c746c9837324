#pragma once

// The screen page's input messages: pointers, the wheel, made pinches, keys,
// text, turning the device and its home button, checked and handed to the screen's input.
// Not part of the platform's interface.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/ui/Device.h"
#include "platform/ui/ScreenInput.h"

namespace pf::internal {

/// Points a page event may lie off the screen and still be taken.
inline constexpr double kScreenCoordinateLimit = 100000;
/// Text in one message (a page sends a long paste in parts).
inline constexpr std::size_t kScreenMaxTypedBytes = 256;

/// What a page asked of the kit, checked.
struct ScreenPageEvent {
    enum class Kind {
        Down,
        Move,
        Up,
        Cancel,
        CancelAll,
        Wheel,
        Zoom,
        PinchBegin,
        PinchChange,
        PinchEnd,
        PinchCancel,
        Text,
        Key,
        Turn,
        /// The phone's home button: its home screen comes in front.
        Home
    } kind = Kind::Down;
    long pointer = 0;
    double x = 0, y = 0, dx = 0, dy = 0, scale = 1, rotation = 0;
    std::string text;
    ScreenInput::Key key = ScreenInput::Key::Enter;
    DeviceOrientation orientation = DeviceOrientation::Portrait;
};

/// The event, or none with the reason in `what`.
std::optional<ScreenPageEvent> parseScreenPageEvent(const std::string& message, std::string* what);
/// Hands a checked event to the input; main thread.
void deliverScreenPageEvent(ScreenInput& input, const ScreenPageEvent& event);

}  // namespace pf::internal
