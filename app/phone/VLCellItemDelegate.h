#pragma once

// What the list rows and thumbnail tiles report to their screen. The optional
// calls answer false when the receiver does not answer them.

#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"

namespace pf {
class URL;
class View;
}  // namespace pf
class VLBaseItem;

class VLCellItemDelegate {
public:
    virtual ~VLCellItemDelegate() = default;
    /// The view is the tile view, or the list row that reports.
    virtual void cellItemViewItemTapped(const std::shared_ptr<pf::View>& view,
                                        const std::shared_ptr<VLBaseItem>& item) = 0;
    /// No row or tile sends it; the screens answer it for edited lists.
    virtual void cellItemViewItemTappedForDelete(const std::shared_ptr<pf::View>& view,
                                                 const std::shared_ptr<VLBaseItem>& item) = 0;
    virtual bool cancelFileOperation(const std::shared_ptr<VLBaseItem>& item) {
        (void)item;
        return false;
    }
    virtual bool presentTalmetVideoDownloadController(const std::shared_ptr<VLBaseItem>& item) {
        (void)item;
        return false;
    }
    virtual bool cellItemViewRemoteItemLongPressed(const std::shared_ptr<pf::View>& view,
                                                   const std::shared_ptr<VLBaseItem>& item) {
        (void)view;
        (void)item;
        return false;
    }
};

/// The list rows' touch and long-press events.
class VLEventHandlingProtocol {
public:
    virtual ~VLEventHandlingProtocol() = default;
    /// A tap on a row (event type 3), or a cancelled song download of the tablet (type 4). The phone's
    /// screens take row taps from their table instead and leave it unanswered.
    virtual void touchUpEventInView(const std::shared_ptr<pf::View>& view, pf::Dictionary& userInfo) {
        (void)view;
        (void)userInfo;
    }
    virtual bool talmetDownloadFor(const pf::Value& object) {
        (void)object;
        return false;
    }
    virtual bool talmetWaitingFor(const pf::Value& object) {
        (void)object;
        return false;
    }
    virtual bool longPressInViewWithURL(const std::shared_ptr<pf::View>& view, const std::shared_ptr<pf::URL>& url,
                                        const pf::Rect& rect) {
        (void)view;
        (void)url;
        (void)rect;
        return false;
    }
    virtual bool longPressInViewRemoteItemPressed(const std::shared_ptr<pf::View>& view,
                                                  const std::shared_ptr<VLBaseItem>& item) {
        (void)view;
        (void)item;
        return false;
    }
};

/// The event type of a tap on a row.
inline constexpr long kVLEventTypeRowTap = 3;
inline constexpr long kVLEventTypeDownloadCancelled = 4;
