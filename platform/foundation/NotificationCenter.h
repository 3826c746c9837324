#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationToken.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

/// Delivers notifications to the observers registered for them, synchronously
/// on the posting thread, in registration order. Observers are held weakly: one
/// that is destroyed is skipped and dropped. An observer removed while a
/// notification is being delivered is not called for it afterwards (on the
/// removing thread). All members may be called from any thread, also from
/// inside a delivery.
class NotificationCenter : public Object {
public:
    using Handler = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter() override;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static std::shared_ptr<NotificationCenter> defaultCenter();

    /// Calls `(target->*selector)(notification)` for notifications named `name`
    /// (empty: every name) sent by `sender` (null: any sender, also none).
    template <class T, class M>
    void addObserver(const std::shared_ptr<T>& target, void (M::*selector)(const Notification&), std::string name = {},
                     const ObjectPtr& sender = nullptr) {
        static_assert(std::is_base_of_v<M, T>, "the selector must be a member of the target");
        if (!target || !selector) return;
        add(
            identity(target.get()), weakTarget(target),
            [selector](void* t, const Notification& n) { (static_cast<T*>(t)->*selector)(n); }, std::move(name),
            sender);
    }
    /// The same with a callable; `target` gives the registration its identity
    /// and lifetime (the handler is not called once the target is gone).
    template <class T>
    void addObserver(const std::shared_ptr<T>& target, Handler handler, std::string name = {},
                     const ObjectPtr& sender = nullptr) {
        if (!target || !handler) return;
        add(
            identity(target.get()), weakTarget(target),
            [handler = std::move(handler)](void*, const Notification& n) { handler(n); }, std::move(name), sender);
    }
    /// Block form: the registration lasts as long as the returned token.
    [[nodiscard]] std::shared_ptr<NotificationToken> addObserverForName(std::string name, const ObjectPtr& sender,
                                                                        Handler block);

    /// Removes every registration of `target`.
    template <class T>
    void removeObserver(const T* target) {
        remove(identity(target), nullptr, nullptr);
    }
    template <class T>
    void removeObserver(const std::shared_ptr<T>& target) {
        removeObserver(target.get());
    }
    /// Removes the registrations of `target` for `name` (empty: every name) and
    /// `sender` (null: whatever sender they filter on).
    template <class T>
    void removeObserver(const T* target, const std::string& name, const Object* sender = nullptr) {
        remove(identity(target), &name, sender ? identity(sender) : nullptr);
    }
    template <class T>
    void removeObserver(const std::shared_ptr<T>& target, const std::string& name, const Object* sender = nullptr) {
        removeObserver(target.get(), name, sender);
    }

    void postNotification(const Notification& notification);
    void postNotificationName(const std::string& name, const ObjectPtr& object = nullptr,
                              const Dictionary& userInfo = {});

    /// The object a registration or removal refers to (its complete object, so
    /// that a pointer to any of its bases names the same observer).
    template <class T>
    static const void* identity(const T* p) {
        if constexpr (std::is_polymorphic_v<T>) {
            return p ? dynamic_cast<const void*>(p) : nullptr;
        } else {
            return p;
        }
    }

private:
    struct Entry;
    class Registry;
    using Invoke = std::function<void(void* target, const Notification&)>;

    /// The target, typed away; `Invoke` gets back the pointer it was registered with.
    template <class T>
    static std::weak_ptr<void> weakTarget(const std::shared_ptr<T>& target) {
        return std::shared_ptr<void>(target, const_cast<void*>(static_cast<const void*>(target.get())));
    }

    void add(const void* targetId, std::weak_ptr<void> target, Invoke invoke, std::string name,
             const ObjectPtr& sender);
    void remove(const void* targetId, const std::string* name, const void* senderId);

    std::shared_ptr<Registry> registry_;
};

}  // namespace pf
