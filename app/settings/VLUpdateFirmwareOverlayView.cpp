/*
 * Builds a dark overlay out of a spinner, a title, a close control and a column of text rows, then
 * places them by hand. The static factory runs the set-up and the building on an object already
 * held by a shared pointer, because the tap handlers take weak references to it. The building
 * creates the labels and rows once, and each layout pass then computes positions from the
 * spinner's centre downwards. A running vertical position is shared by row creation and layout.
 * Taps end in the delegate, which is held weakly and may be absent, in which case nothing happens.
 */
#include "app/settings/VLUpdateFirmwareOverlayView.h"

#include <cmath>

#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/settings/VLSettingsEnvironment.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

constexpr char kOverlayCloseImage[] = "ico_content_overlay_cancel_opaque";
constexpr char kOverlayCloseImageDown[] = "ico_content_overlay_cancel_opaque_down";
constexpr double kOverlayTitleMinimumFont = 7;
constexpr double kOverlayRowMinimumFont = 1;
constexpr long kOverlayRowLines = 10;
// The spinner's centre as a share of the overlay's bottom edge; the title and the rows hang from
// that centre, so changing a factor moves them all.
constexpr double kOverlayPhoneSpinnerFactor = 0.35;
constexpr double kOverlayTabletSpinnerFactor = 0.5;

// The label takes its minimum as a scale of its current font, so the font has to be set before
// this runs: a floor of 7 points on a 14 point font gives 0.5. Without a font, or with a size of
// zero, the scale is left alone, which also avoids a division by zero.
void shrinkDownTo(pf::Label& label, double points) {
    label.setAdjustsFontSizeToFitWidth(true);
    if (const auto& font = label.font(); font && font->pointSize() > 0)
        label.setMinimumScaleFactor(points / font->pointSize());
}

}  // namespace

VLUpdateFirmwareOverlayView::VLUpdateFirmwareOverlayView(const pf::Rect& frame) : VLActivityIOverlayView(frame) {}

// The building cannot move into the constructor: it calls shared_from_this(), which works only
// once a shared pointer owns the view. The items are stored first because build() makes the rows
// from them.
std::shared_ptr<VLUpdateFirmwareOverlayView> VLUpdateFirmwareOverlayView::create(const pf::Rect& frame,
                                                                                 TextItems items) {
    auto view = std::make_shared<VLUpdateFirmwareOverlayView>(frame);
    view->performInitSetup();
    view->items_ = std::move(items);
    view->build();
    return view;
}

VLUpdateFirmwareOverlayView::~VLUpdateFirmwareOverlayView() {
    delegate_.reset();
}

void VLUpdateFirmwareOverlayView::build() {
    // The spinner only: this overlay tells its story in its own rows.
    activityLabel()->setHidden(true);
    const bool tablet = VLSettingsOnTablet();
    closeButton_ = pf::Button::buttonWithType(pf::ButtonType::Custom);
    closeButton_->setFrame(pf::Rect{tablet ? 30.0 : 15.0, 30, kCloseButtonSize, kCloseButtonSize});
    closeButton_->setBackgroundImage(pf::Image::imageNamed(kOverlayCloseImage), pf::kControlStateNormal);
    closeButton_->setBackgroundImage(pf::Image::imageNamed(kOverlayCloseImageDown), pf::kControlStateHighlighted);
    // The button belongs to this view, so a strong reference in its handler would form a cycle and
    // keep both alive.
    std::weak_ptr<VLUpdateFirmwareOverlayView> weak =
        std::static_pointer_cast<VLUpdateFirmwareOverlayView>(shared_from_this());
    closeButton_->addTarget(
        [weak] {
            if (auto self = weak.lock()) self->closeFirmwareUpdateOverlay();
        },
        pf::kControlEventTouchUpInside);

    closeLabel_ = pf::Label::create(pf::Rect{});
    closeLabel_->setText(VLLocalizedString(kVLSBrowseLocalContent));
    closeLabel_->setTextColor(pf::Color::whiteColor());
    closeLabel_->setBackgroundColor(pf::Color::clearColor());
    closeLabel_->setShadowColor(pf::Color::blackColor());
    closeLabel_->setTextAlignment(pf::TextAlignment::Left);
    closeLabel_->setLineBreakMode(pf::LineBreakMode::WordWrapping);
    closeLabel_->setNumberOfLines(0);
    // No font is set on this label, so the scale is worked out from the one it was created with.
    shrinkDownTo(*closeLabel_, kOverlayTitleMinimumFont);
    closeLabel_->setClipsToBounds(true);
    closeLabel_->setBaselineAdjustment(pf::BaselineAdjustment::AlignCenters);

    titleLabel_ = pf::Label::create(pf::Rect{});
    titleLabel_->setText(VLLocalizedString(kVLNoStorageDeviceFound));
    titleLabel_->setFont(defaultHeadlineTextFont());
    titleLabel_->setTextColor(pf::Color::whiteColor());
    titleLabel_->setBackgroundColor(pf::Color::clearColor());
    titleLabel_->setShadowColor(pf::Color::blackColor());
    titleLabel_->setTextAlignment(pf::TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    shrinkDownTo(*titleLabel_, kOverlayTitleMinimumFont);
    titleLabel_->setClipsToBounds(true);
    titleLabel_->setBaselineAdjustment(pf::BaselineAdjustment::AlignCenters);

    addSubview(closeButton_);
    addSubview(titleLabel_);
    // The label exists on phones too, only outside the view tree, so layoutSubviews() can set its
    // frame without a null check.
    if (tablet) addSubview(closeLabel_);
    setStyle(kOverlayStyle);
    if (!items_.empty()) populateOverlayWithText(items_);
}

// Makes a row without placing it; addTextWithTag() gives it a frame and keeps it. An unknown type
// gets the text and font but keeps the label's own colours and takes no taps.
std::shared_ptr<pf::Label> VLUpdateFirmwareOverlayView::makeRow(const std::string& text, long type) {
    auto row = pf::Label::create(pf::Rect{});
    row->setText(text);
    row->setFont(defaultBodyTextFont());
    row->setTextAlignment(pf::TextAlignment::Center);
    row->setLineBreakMode(pf::LineBreakMode::TruncatingMiddle);
    row->setNumberOfLines(kOverlayRowLines);
    shrinkDownTo(*row, kOverlayRowMinimumFont);
    switch (type) {
        // Highlighted rows look the same as plain ones here.
        case kPlainTextType:
        case kHighlightedTextType:
            row->setTextColor(pf::Color::whiteColor());
            row->setShadowColor(pf::Color::blackColor());
            row->setBackgroundColor(pf::Color::clearColor());
            break;
        case kLinkTextType: {
            row->setTextColor(linkColor());
            row->setShadowColor(pf::Color::whiteColor());
            row->setBackgroundColor(pf::Color::clearColor());
            // Labels ignore touches by default, so without this the recogniser below would not
            // fire.
            row->setUserInteractionEnabled(true);
            std::weak_ptr<VLUpdateFirmwareOverlayView> weak =
                std::static_pointer_cast<VLUpdateFirmwareOverlayView>(shared_from_this());
            auto tap = std::make_shared<pf::TapGestureRecognizer>();
            // The handler is stored in the recogniser itself; a strong pointer to it there would
            // keep it alive for good.
            std::weak_ptr<pf::TapGestureRecognizer> weakTap = tap;
            tap->addTarget([weak, weakTap] {
                auto self = weak.lock();
                auto recognizer = weakTap.lock();
                if (self && recognizer) self->didTapLink(recognizer);
            });
            tap->setCancelsTouchesInView(false);
            row->addGestureRecognizer(tap);
            break;
        }
        default:
            break;
    }
    return row;
}

// Null items are skipped and leave no gap. Rows are appended, so a second call adds to those
// already shown, and the list given here is not stored in items_.
void VLUpdateFirmwareOverlayView::populateOverlayWithText(const TextItems& items) {
    for (const auto& item : items)
        if (item) addTextWithTag(item->text(), static_cast<long>(item->textType()));
}

void VLUpdateFirmwareOverlayView::addTextWithTag(const std::string& text, long type) {
    auto row = makeRow(text, type);
    // During build() the position starts at 0, so the first rows sit at 0, 30 and 60 until a
    // layout pass moves them below the spinner. After a pass it points just under the last row,
    // where a row added later continues the column.
    row->setFrame(pf::Rect{0, nextRowY_, bounds().size.width, kRowHeight});
    nextRowY_ += kRowHeight;
    rows_.push_back(row);
    addSubview(row);
}

// Everything is derived from the spinner's centre. On a phone with an overlay at y 0 and 480 high,
// the centre is 480 * 0.35 = 168 and the title starts at 88. With a spinner 20 high the rows start
// at 178, then 208, and so on.
void VLUpdateFirmwareOverlayView::layoutSubviews() {
    VLActivityIOverlayView::layoutSubviews();
    const pf::Rect frame = this->frame();
    const bool tablet = VLSettingsOnTablet();
    const auto& spinner = activityIndicatorView();
    const double centreY =
        (frame.origin.y + frame.size.height) * (tablet ? kOverlayTabletSpinnerFactor : kOverlayPhoneSpinnerFactor);
    spinner->setCenter(pf::Point{bounds().size.width / 2, centreY});
    closeLabel_->setFrame(pf::Rect{70, 30, frame.size.width - 30, 30});
    if (tablet)
        titleLabel_->setFrame(pf::Rect{0, centreY - 80, frame.size.width, 60});
    else
        titleLabel_->setFrame(pf::Rect{20, centreY - 80, frame.size.width - 40, 60});
    // The rows were made once; each pass only moves them.
    nextRowY_ = std::trunc(centreY + spinner->frame().size.height / 2);
    // The position was reset just above; without that each pass would push the rows further down.
    for (const auto& row : rows_) {
        row->setFrame(pf::Rect{0, nextRowY_, frame.size.width, kRowHeight});
        nextRowY_ += kRowHeight;
    }
}

// The recogniser is passed on whole, so the delegate can find out from its view which row was
// tapped.
void VLUpdateFirmwareOverlayView::didTapLink(const std::shared_ptr<pf::GestureRecognizer>& recognizer) {
    if (const auto d = delegate_.lock()) d->handleLinkTap(recognizer);
}

// The overlay does not remove itself; it stays up unless the delegate hides it.
void VLUpdateFirmwareOverlayView::closeFirmwareUpdateOverlay() {
    if (const auto d = delegate_.lock()) d->hideActivityOverlay();
}
