#pragma once

#include <cstdint>

namespace Kesp {

class Object;

/// Something delivered to an object on the object's thread. Type 1 is the
/// deferred deletion; receivers choose the other types.
class Event {
public:
    static constexpr uint32_t kDeleteLaterType = 1;

    explicit Event(uint32_t type, void* userData = nullptr) : type_(type), userData_(userData) {}
    virtual ~Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Called after delivery (or instead of it); deletes the event.
    virtual void destroy() { delete this; }

    uint32_t type() const { return type_; }
    void* userData() const { return userData_; }
    Object* target() const { return target_; }
    void setTarget(Object* target) { target_ = target; }

private:
    Object* target_ = nullptr;
    uint32_t type_;
    void* userData_;
};

}  // namespace Kesp
