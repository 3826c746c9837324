#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

/// What a notification centre delivers: a name, the sender and a user-info dictionary.
class Notification : public Object {
public:
    explicit Notification(std::string name, ObjectPtr object = nullptr, Dictionary userInfo = {})
        : name_(std::move(name)), object_(std::move(object)), userInfo_(std::move(userInfo)) {}

    static std::shared_ptr<Notification> notificationWithName(std::string name, ObjectPtr object = nullptr,
                                                              Dictionary userInfo = {}) {
        return std::make_shared<Notification>(std::move(name), std::move(object), std::move(userInfo));
    }

    const std::string& name() const { return name_; }
    /// The sender; null when there is none.
    const ObjectPtr& object() const { return object_; }
    const Dictionary& userInfo() const { return userInfo_; }

private:
    std::string name_;
    ObjectPtr object_;
    Dictionary userInfo_;
};

}  // namespace pf
