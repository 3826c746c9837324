#pragma once

// The translucent layer over an item's thumbnail or list row that shows the
// file operation pending or running on it (move, copy, delete, waiting) or a
// cloud sync; a tap on the waiting sign asks the delegate to cancel.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace pf {
class GestureRecognizer;
class ImageView;
class TapGestureRecognizer;
}  // namespace pf
class VLBaseItem;

class VLMarrowindOverlayViewDelegate {
public:
    virtual ~VLMarrowindOverlayViewDelegate() = default;
    /// Optional: false when not answered.
    virtual bool cancelFileOperation(const std::shared_ptr<VLBaseItem>& item) {
        (void)item;
        return false;
    }
};

class VLMarrowindOverlayView : public pf::View {
public:
    /// The type that shows nothing.
    static constexpr long kVLOverlayTypeNone = 11;
    static constexpr long kVLOverlayTypeWaiting = 13;
    static constexpr long kVLOverlayTypeCloudSync = -1;

    using pf::View::View;
    static std::shared_ptr<VLMarrowindOverlayView> initWithFrame(const pf::Rect& frame);
    static std::shared_ptr<VLMarrowindOverlayView> initWithFrame(const pf::Rect& frame, long type);

    long marrowindOverlayType() const { return type_; }
    void setOperationIconForOverlayType(long type);
    /// The icon name of a type; state 1 is the highlighted one.
    static std::optional<std::string> imageNameForOverlayType(long type, long state);
    static std::shared_ptr<pf::Image> imageForOverlayType(long type, long state);

    bool listStyleOverlay() const { return listStyle_; }
    void setListStyleOverlay(bool list);
    const std::shared_ptr<VLBaseItem>& representedItem() const { return item_; }
    void setRepresentedItem(std::shared_ptr<VLBaseItem> item) { item_ = std::move(item); }
    void setDelegate(const std::shared_ptr<VLMarrowindOverlayViewDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<pf::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<pf::TapGestureRecognizer>& recognizer() const { return recognizer_; }

    void handleGesture(pf::GestureRecognizer& recognizer);
    void waitingFilePressed(const pf::ObjectPtr& sender);
    void layoutSubviews() override;
    void setFrame(const pf::Rect& frame) override;

private:
    void setupDefaults();
    long type_ = kVLOverlayTypeNone;
    bool listStyle_ = true;
    std::shared_ptr<pf::ImageView> imageView_;
    std::shared_ptr<pf::TapGestureRecognizer> recognizer_;
    std::shared_ptr<VLBaseItem> item_;
    std::weak_ptr<VLMarrowindOverlayViewDelegate> delegate_;
};
