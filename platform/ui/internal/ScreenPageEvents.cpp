/*
 * Turns a page's JSON message into a ScreenPageEvent and then into a call on the screen's input.
 * The parser does the checking of types, ranges and names; delivery passes the fields on without
 * looking at them again, so it should get events that came from the parser. A parsed event sets
 * the fields its kind needs and leaves the rest at their defaults. The two functions meet only in
 * Kind, so a new kind needs a branch in both.
 */
#include "platform/ui/internal/ScreenPageEvents.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/ui/HomeScreen.h"

namespace pf::internal {

namespace {

/// UTF-8 without control characters but line breaks and tabs (the parser checked the encoding already; this is the last
/// word).
bool isTypableText(const std::string& s) {
    // Empty text is refused as well, so a Text event has at least one character to type.
    if (s.empty()) return false;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many continuation bytes follow: 0xC3 matches the 110xxxxx
        // pattern, so "é" (0xC3 0xA9) has one extra byte and the loop moves on by two.
        std::size_t extra = 0;
        if (c < 0x80) {
            if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) return false;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
        } else {
            // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a character.
            return false;
        }
        // This must come before the loop below, which reads up to s[i + extra]. The subtraction
        // cannot wrap, since i is less than the size here.
        if (s.size() - i < extra + 1) return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

struct PageKeyName {
    const char* name;
    ScreenInput::Key key;
};
// The page's names, as the browser's KeyboardEvent.key gives them.
constexpr PageKeyName kPageKeys[] = {
    {"Backspace", ScreenInput::Key::Backspace}, {"Delete", ScreenInput::Key::Delete},
    {"ArrowLeft", ScreenInput::Key::Left},      {"ArrowRight", ScreenInput::Key::Right},
    {"ArrowUp", ScreenInput::Key::Up},          {"ArrowDown", ScreenInput::Key::Down},
    {"Home", ScreenInput::Key::Home},           {"End", ScreenInput::Key::End},
    {"Enter", ScreenInput::Key::Enter},         {"Tab", ScreenInput::Key::Tab},
};

struct PageOrientationName {
    const char* name;
    DeviceOrientation orientation;
};
constexpr PageOrientationName kPageOrientations[] = {
    {"portrait", DeviceOrientation::Portrait},
    {"portraitUpsideDown", DeviceOrientation::PortraitUpsideDown},
    {"landscapeLeft", DeviceOrientation::LandscapeLeft},
    {"landscapeRight", DeviceOrientation::LandscapeRight},
};

}  // namespace

// `what` must point to a string, because each refusal writes its reason there; a successful parse
// leaves it untouched.
std::optional<ScreenPageEvent> parseScreenPageEvent(const std::string& message, std::string* what) {
    const nlohmann::json j = nlohmann::json::parse(message, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        *what = "not a JSON object";
        return std::nullopt;
    }
    const auto type = j.find("type");
    if (type == j.end() || !type->is_string()) {
        *what = "no type";
        return std::nullopt;
    }
    // Writes `out` only on success. The limit holds in both directions and is itself allowed: with
    // 100000, -100000 passes and 100000.5 does not. A NaN would get past the comparison alone,
    // hence isfinite.
    auto number = [&](const char* key, double limit, double* out) {
        const auto v = j.find(key);
        if (v == j.end() || !v->is_number()) return false;
        const double d = v->get<double>();
        if (!std::isfinite(d) || std::abs(d) > limit) return false;
        *out = d;
        return true;
    };
    auto point = [&](ScreenPageEvent& e) {
        return number("x", kScreenCoordinateLimit, &e.x) && number("y", kScreenCoordinateLimit, &e.y);
    };
    // The pointer leads into `j` and is good only while this call runs, so whatever the event
    // keeps has to be copied out of it.
    auto name = [&](const char* key) -> const std::string* {
        const auto v = j.find(key);
        return v != j.end() && v->is_string() ? &v->get_ref<const std::string&>() : nullptr;
    };
    ScreenPageEvent e;
    const std::string& t = type->get_ref<const std::string&>();
    if (t == "down" || t == "move" || t == "up" || t == "cancel") {
        e.kind = t == "down"   ? ScreenPageEvent::Kind::Down
                 : t == "move" ? ScreenPageEvent::Kind::Move
                 : t == "up"   ? ScreenPageEvent::Kind::Up
                               : ScreenPageEvent::Kind::Cancel;
        // The first finger when the page names none; a cancel without one lifts them all.
        if (const auto id = j.find("id"); id != j.end()) {
            // Ids run from 0 to kMaxPointers - 1, and a fraction such as 1.5 is refused rather
            // than rounded.
            if (!id->is_number_integer() || id->get<long>() < 0 || id->get<long>() >= ScreenInput::kMaxPointers) {
                *what = "a pointer id out of range";
                return std::nullopt;
            }
            e.pointer = id->get<long>();
        } else if (e.kind == ScreenPageEvent::Kind::Cancel) {
            e.kind = ScreenPageEvent::Kind::CancelAll;
        }
        // Both kinds of cancel are delivered without a position, so only down, move and up must
        // carry one.
        if (e.kind != ScreenPageEvent::Kind::Cancel && e.kind != ScreenPageEvent::Kind::CancelAll && !point(e)) {
            *what = "a pointer event without its point";
            return std::nullopt;
        }
        return e;
    }
    if (t == "wheel" || t == "zoom") {
        e.kind = t == "wheel" ? ScreenPageEvent::Kind::Wheel : ScreenPageEvent::Kind::Zoom;
        // A zoom is delivered with dy alone. The || stops before dx is read, so a zoom that sends
        // a dx, even a bad one, is still taken and e.dx stays 0.
        const bool distance = t == "zoom" || number("dx", kScreenCoordinateLimit, &e.dx);
        if (!point(e) || !distance || !number("dy", kScreenCoordinateLimit, &e.dy)) {
            *what = "a wheel event without its point and distance";
            return std::nullopt;
        }
        return e;
    }
    if (t == "pinch") {
        const std::string* phase = name("phase");
        // A begin without a valid point falls through the other phases, which do not match, to the
        // shared refusal at the end of this branch.
        if (phase && *phase == "begin" && point(e)) {
            e.kind = ScreenPageEvent::Kind::PinchBegin;
            return e;
        }
        // number() limits only the size, so zero and negative scales need their own test. The
        // rotation is required too: a change that leaves it out is refused.
        if (phase && *phase == "change" && number("scale", ScreenInput::kMaxPinchScale * 10, &e.scale) && e.scale > 0 &&
            number("rotation", 1000, &e.rotation)) {
            e.kind = ScreenPageEvent::Kind::PinchChange;
            return e;
        }
        // The last two phases carry nothing but their name, so there is no more to check.
        if (phase && (*phase == "end" || *phase == "cancel")) {
            e.kind = *phase == "end" ? ScreenPageEvent::Kind::PinchEnd : ScreenPageEvent::Kind::PinchCancel;
            return e;
        }
        *what = "a pinch without its phase, point or scale";
        return std::nullopt;
    }
    if (t == "text") {
        const std::string* text = name("text");
        // The limit counts bytes, not characters: 128 two-byte letters fill it. It is tested
        // first, so overlong text is never scanned.
        if (!text || text->size() > kScreenMaxTypedBytes || !isTypableText(*text)) {
            *what = "text that is not printable";
            return std::nullopt;
        }
        e.kind = ScreenPageEvent::Kind::Text;
        e.text = *text;
        return e;
    }
    if (t == "key") {
        // Names must match exactly, including case. A missing name and an unlisted one end in the
        // same refusal.
        if (const std::string* key = name("key"))
            for (const PageKeyName& k : kPageKeys)
                if (*key == k.name) {
                    e.kind = ScreenPageEvent::Kind::Key;
                    e.key = k.key;
                    return e;
                }
        *what = "an unknown key";
        return std::nullopt;
    }
    if (t == "turn") {
        if (const std::string* to = name("orientation"))
            for (const PageOrientationName& o : kPageOrientations)
                if (*to == o.name) {
                    e.kind = ScreenPageEvent::Kind::Turn;
                    e.orientation = o.orientation;
                    return e;
                }
        *what = "an unknown orientation";
        return std::nullopt;
    }
    if (t == "home") {
        e.kind = ScreenPageEvent::Kind::Home;
        return e;
    }
    *what = "an unknown type";
    return std::nullopt;
}

void deliverScreenPageEvent(ScreenInput& input, const ScreenPageEvent& e) {
    using Kind = ScreenPageEvent::Kind;
    // Each case returns, and there is no default to catch a kind that was left out.
    switch (e.kind) {
        case Kind::Down:
            return input.pointerDown({e.x, e.y}, e.pointer);
        case Kind::Move:
            return input.pointerMove({e.x, e.y}, e.pointer);
        case Kind::Up:
            return input.pointerUp({e.x, e.y}, e.pointer);
        case Kind::Cancel:
            return input.pointerCancel(e.pointer);
        case Kind::CancelAll:
            return input.pointerCancel();
        case Kind::Wheel:
            return input.wheel({e.x, e.y}, e.dx, e.dy);
        case Kind::Zoom:
            return input.zoomWheel({e.x, e.y}, e.dy);
        case Kind::PinchBegin:
            return input.pinchBegin({e.x, e.y});
        case Kind::PinchChange:
            return input.pinchChange(e.scale, e.rotation);
        case Kind::PinchEnd:
            return input.pinchEnd();
        // An abandoned pinch ends through the same call without a pointer as CancelAll, not
        // through pinchEnd().
        case Kind::PinchCancel:
            return input.pointerCancel();
        case Kind::Text:
            return input.typeText(e.text);
        case Kind::Key:
            return input.pressKey(e.key);
        case Kind::Turn:
            return input.turnDevice(e.orientation);
        case Kind::Home:
            // The phone's home button: what a finger held is let go first.
            input.pointerCancel();
            return HomeScreen::show();
    }
}

}  // namespace pf::internal
