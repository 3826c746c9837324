#pragma once

// The dark full-screen overlay that says no storage device was found on the
// network: a close button, a title, on a tablet the hint that a tap browses
// local content, and rows of text under the spinner, of which the link rows
// are tappable. Its delegate hides it and opens the links. No screen shows
// it yet. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "app/core/VLActivityOverlayTextItem.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace pf {
class GestureRecognizer;
}

class VLUpdateFirmwareOverlayViewDelegate {
public:
    virtual ~VLUpdateFirmwareOverlayViewDelegate() = default;
    /// False: the delegate does not hide overlays.
    virtual bool hideActivityOverlay() { return false; }
    /// The tap recogniser of a link row (its view is the row's label); false: not answered.
    virtual bool handleLinkTap(const std::shared_ptr<pf::GestureRecognizer>& recognizer) {
        (void)recognizer;
        return false;
    }
};

class VLUpdateFirmwareOverlayView : public VLActivityIOverlayView {
public:
    static constexpr double kRowHeight = 30;
    static constexpr double kCloseButtonSize = 30;
    static constexpr long kPlainTextType = 0;
    static constexpr long kHighlightedTextType = 1;
    static constexpr long kLinkTextType = 2;
    static constexpr long kOverlayStyle = 2;

    using TextItems = std::vector<std::shared_ptr<VLActivityOverlayTextItem>>;

    explicit VLUpdateFirmwareOverlayView(const pf::Rect& frame);
    /// `initWithFrame:andItemArray:`.
    static std::shared_ptr<VLUpdateFirmwareOverlayView> create(const pf::Rect& frame, TextItems items = {});
    ~VLUpdateFirmwareOverlayView() override;

    std::shared_ptr<VLUpdateFirmwareOverlayViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLUpdateFirmwareOverlayViewDelegate>& d) { delegate_ = d; }
    const TextItems& arrayOfTextsToBeDisplay() const { return items_; }
    const std::shared_ptr<pf::Button>& closeOverlayButton() const { return closeButton_; }
    const std::shared_ptr<pf::Label>& closeOverlayLabel() const { return closeLabel_; }
    const std::shared_ptr<pf::Label>& overlayTitleLabel() const { return titleLabel_; }
    /// The text rows, in list order.
    const std::vector<std::shared_ptr<pf::Label>>& textRows() const { return rows_; }

    /// One row per item, made once; later layout passes only move them.
    void populateOverlayWithText(const TextItems& items);
    /// A row at the running position, which then moves down by 30 points.
    void addTextWithTag(const std::string& text, long type);
    void didTapLink(const std::shared_ptr<pf::GestureRecognizer>& recognizer);
    void closeFirmwareUpdateOverlay();
    void layoutSubviews() override;

private:
    void build();
    std::shared_ptr<pf::Label> makeRow(const std::string& text, long type);

    TextItems items_;
    std::weak_ptr<VLUpdateFirmwareOverlayViewDelegate> delegate_;
    std::shared_ptr<pf::Button> closeButton_;
    std::shared_ptr<pf::Label> closeLabel_, titleLabel_;
    std::vector<std::shared_ptr<pf::Label>> rows_;
    double nextRowY_ = 0;
};
