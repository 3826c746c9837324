#include "app/core/VLItemProgressReceiver.h"

bool VLItemProgressReceiver::respondsToSelector(const std::string& selector) const {
    return selector == kRQESetProgressSelector || RQEProgressDelegate::respondsToSelector(selector);
}

bool VLItemProgressReceiver::perform(const std::string& selector, const std::shared_ptr<RQEHTTPRequest>& request,
                                     const pf::Value& argument) const {
    if (selector != kRQESetProgressSelector) return RQEProgressDelegate::perform(selector, request, argument);
    // The engine delivers on the main thread, where the item's context is used.
    const_cast<VLItemProgressReceiver*>(this)->receiveProgress(argument.doubleValue());
    return true;
}
