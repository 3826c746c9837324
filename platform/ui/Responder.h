#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/Observable.h"

namespace pf {

class Event;
class Touch;
using TouchPtr = std::shared_ptr<Touch>;
using TouchSet = std::vector<TouchPtr>;

/// What receives events: views, view controllers and the application. Touches
/// and remote-control events an object does not handle go to its next
/// responder. Responders are observable, as every object of the platform is,
/// so that subclasses can announce their own properties.
class Responder : public Observable, public std::enable_shared_from_this<Responder> {
public:
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    /// Makes this the first responder once the current one resigns; false when
    /// it cannot become one or the current one refuses to resign.
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    /// The application's first responder, if any.
    static std::shared_ptr<Responder> firstResponder();

    virtual void touchesBegan(const TouchSet& touches, const Event* event);
    virtual void touchesMoved(const TouchSet& touches, const Event* event);
    virtual void touchesEnded(const TouchSet& touches, const Event* event);
    virtual void touchesCancelled(const TouchSet& touches, const Event* event);
    virtual void remoteControlReceivedWithEvent(const Event& event);

protected:
    /// This object as a shared pointer of its own type (null while being built or destroyed).
    template <class T>
    std::shared_ptr<T> self() const {
        return std::dynamic_pointer_cast<T>(std::const_pointer_cast<Responder>(weak_from_this().lock()));
    }
};

}  // namespace pf
