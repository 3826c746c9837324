/*
 * Keeps a single first responder for the whole process and passes events along the nextResponder
 * chain, one link per call, until an override handles them or the chain ends.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/Touch.h"

namespace pf {

namespace {

std::weak_ptr<Responder>& current() {
    // Weak, so being first responder keeps nothing alive; once the object is destroyed,
    // firstResponder() gives null.
    static std::weak_ptr<Responder> responder;
    return responder;
}

}  // namespace

bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    // The previous responder resigns before the place is taken; if it refuses, it stays first
    // responder.
    if (auto previous = current().lock(); previous && !previous->resignFirstResponder()) return false;
    current() = weak_from_this();
    return true;
}

bool Responder::resignFirstResponder() {
    // Resigning without being first leaves the real first responder in place and still succeeds.
    if (isFirstResponder()) current().reset();
    return true;
}

bool Responder::isFirstResponder() const {
    auto c = current().lock();
    return c && c.get() == this;
}

std::shared_ptr<Responder> Responder::firstResponder() {
    return current().lock();
}

void Responder::touchesBegan(const TouchSet& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const TouchSet& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const TouchSet& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const TouchSet& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}
void Responder::remoteControlReceivedWithEvent(const Event& event) {
    if (auto next = nextResponder()) next->remoteControlReceivedWithEvent(event);
}

}  // namespace pf
