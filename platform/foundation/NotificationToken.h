#pragma once

#include <functional>

#include "platform/foundation/Object.h"

namespace pf {

/// The registration of a block with a notification centre
/// (`NotificationCenter::addObserverForName`). The block is called until the
/// token is destroyed or passed to `NotificationCenter::removeObserver`.
class NotificationToken final : public Object {
public:
    ~NotificationToken() override {
        if (remover_) remover_();
    }
    NotificationToken(const NotificationToken&) = delete;
    NotificationToken& operator=(const NotificationToken&) = delete;

private:
    friend class NotificationCenter;
    NotificationToken() = default;
    std::function<void()> remover_;
};

}  // namespace pf
