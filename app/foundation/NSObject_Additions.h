#pragma once

// Additions every object leans on: the application delegate, the
// redirection handler, and a call queued on the shared background queue.

#include <memory>
#include <type_traits>

#include "app/foundation/VLApplicationDelegateServices.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Value.h"

/// The shared application object's delegate, asked anew on every call; none
/// before the application object exists or when its delegate is not the
/// application's.
std::shared_ptr<VLApplicationDelegateServices> appDelegate();

/// The delegate's redirection handler; none without a delegate.
std::shared_ptr<VLRedirectionHandler> redirectionHandler();

/// `performSelectorOnSecondaryThread:withObject:`: queues one call of the
/// receiver's method, with `object` as its one argument, on the delegate's
/// shared operation queue, and returns at once. The queued call holds the
/// receiver and the argument until it has run. Without a delegate or queue
/// nothing is queued.
template <class T, class M>
void performSelectorOnSecondaryThread(const std::shared_ptr<T>& receiver, void (M::*selector)(const pf::Value&),
                                      pf::Value object) {
    static_assert(std::is_base_of_v<M, T>, "the method must be the receiver's");
    auto delegate = appDelegate();
    auto queue = delegate ? delegate->sharedOperationQueue() : nullptr;
    if (!receiver || !selector || !queue) return;
    queue->addOperationWithBlock(
        [receiver, selector, object = std::move(object)] { (receiver.get()->*selector)(object); });
}

/// The same for a method without a parameter: it runs without the argument.
template <class T, class M>
void performSelectorOnSecondaryThread(const std::shared_ptr<T>& receiver, void (M::*selector)(),
                                      const pf::Value& /*object*/) {
    static_assert(std::is_base_of_v<M, T>, "the method must be the receiver's");
    auto delegate = appDelegate();
    auto queue = delegate ? delegate->sharedOperationQueue() : nullptr;
    if (!receiver || !selector || !queue) return;
    queue->addOperationWithBlock([receiver, selector] { (receiver.get()->*selector)(); });
}
