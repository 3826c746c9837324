#pragma once

#include <functional>
#include <memory>

namespace pf {
class BlockOperation;
class Label;
}  // namespace pf

/// What the device-status label asks of a remote device (`VLRemoteAccessDevice` answers it).
class VLDeviceActivity {
public:
    virtual ~VLDeviceActivity() = default;
    /// Calls `completion` exactly once, later, on a background queue, with
    /// whether the device counts as active.
    virtual void isActiveWithCompletionBlock(std::function<void(bool active)> completion) = 0;
};

/// `setLabelColorAccordintToDeviceStatus:andFailedToConnect:`: asks the
/// device whether it is active and colours the label's text on the main
/// thread when the answer comes: the brand red after a failed connection,
/// else the cell text colour when active and the disabled colour when not.
/// Only the label's current fetch colours it: an answer to a fetch that was
/// cancelled or replaced since is dropped.
void setLabelColorAccordintToDeviceStatus(const std::shared_ptr<pf::Label>& label,
                                          const std::shared_ptr<VLDeviceActivity>& device, bool failedToConnect);
/// Cancels and detaches the label's current status fetch, if any.
void cancelCurrentStatusFetch(const std::shared_ptr<pf::Label>& label);
/// The label's current status fetch, or none.
std::shared_ptr<pf::BlockOperation> currentStatusFetch(const std::shared_ptr<pf::Label>& label);
