#pragma once

// An item that a transfer request can hand its progress to: it answers the
// engine's `setProgress:` with the fraction; other messages go to the
// handlers registered on it, as for any receiver.

#include <memory>
#include <string>

#include "app/http/RQEProgressDelegate.h"

class VLItemProgressReceiver : public RQEProgressDelegate {
public:
    bool respondsToSelector(const std::string& selector) const override;
    bool perform(const std::string& selector, const std::shared_ptr<RQEHTTPRequest>& request,
                 const pf::Value& argument = {}) const override;

protected:
    virtual void receiveProgress(double progress) = 0;
};
